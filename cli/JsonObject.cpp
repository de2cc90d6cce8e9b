/*
 * Encodes text for the JSON output. HexBytes writes each byte as two lowercase hex digits, high
 * half first, so 0xC3 becomes c3. JsonString quotes and escapes a string one UTF-8 sequence at a
 * time.
 */
#include "cli/JsonObject.h"

#include "core/text/Utf8.h"

namespace kvaderon::cli {

std::string HexBytes(std::string_view AText) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : AText) {
        hex += digits[static_cast<unsigned char>(c) >> 4];
        hex += digits[static_cast<unsigned char>(c) & 15];
    }
    return hex;
}

std::string JsonString(std::string_view AText) {
    std::string out = "\"";
    while (!AText.empty()) {
        const std::size_t length = Utf8SequenceLength(AText);
        // A byte that starts no valid sequence is replaced by the UTF-8 bytes of U+FFFD, and only
        // that one byte is skipped, so the next byte is tried afresh.
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            AText.remove_prefix(1);
            continue;
        }
        const char c = AText[0];
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
                out += escaped;
            } else
                out.append(AText.substr(0, length));
        }
        AText.remove_prefix(length);
    }
    return out + "\"";
}

} // namespace kvaderon::cli
