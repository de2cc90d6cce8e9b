/*
 * Decides whether text is well-formed UTF-8: Utf8SequenceLength checks one sequence's lead byte
 * and continuation bytes, and IsUtf8 steps through the text by those lengths, refusing at the
 * first length of 0.
 */
#include "core/text/Utf8.h"

namespace kvaderon {

std::size_t Utf8SequenceLength(std::string_view AText) {
    const auto byte = [&](std::size_t AIndex) { return static_cast<unsigned char>(AText[AIndex]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    // F0 and F4 bound the second byte in the same way, keeping four-byte sequences between U+10000
    // and U+10FFFF.
    unsigned low = 0x80, high = 0xBF; // the allowed range of the second byte
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else
        return 0;
    // The size test comes first, so a sequence cut off by the end of the text returns 0 before any
    // byte past the end is read.
    if (AText.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return length;
}

bool IsUtf8(std::string_view AText) {
    while (!AText.empty()) {
        const std::size_t length = Utf8SequenceLength(AText);
        if (length == 0)
            return false;
        AText.remove_prefix(length);
    }
    return true;
}

} // namespace kvaderon
