/*
 * Parses exactly four dot-separated unsigned numbers with std::from_chars, each at most 65535 and
 * with no text left over, then formats the first three plus the fourth as a build number; any
 * other input gives "Unknown".
 */
#include "core/text/VersionText.h"

#include "core/text/TextFormat.h"

#include <array>
#include <charconv>

namespace kvaderon {

std::string FormatVersionText(std::string_view AFourPartVersion) {
    std::array<unsigned, 4> parts{};
    const char* position = AFourPartVersion.data();
    const char* end = position + AFourPartVersion.size();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            if (position == end || *position != '.')
                return "Unknown";
            ++position;
        }
        const auto [next, error] = std::from_chars(position, end, parts[i]);
        // from_chars also fails on an empty field, e.g. "1..0.1".
        if (error != std::errc() || parts[i] > 0xFFFF)
            return "Unknown";
        position = next;
    }
    if (position != end)
        return "Unknown";
    return FormatText("%d.%d.%d (сборка %d)", {parts[0], parts[1], parts[2], parts[3]});
}

} // namespace kvaderon
