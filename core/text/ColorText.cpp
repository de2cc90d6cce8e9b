/*
 * Checks at compile time that ColorRoles is indexed by role value, then looks role colours up
 * through it.
 */
#include "core/text/ColorText.h"

namespace kvaderon {

namespace {

constexpr bool RolesInOrder() {
    for (std::size_t i = 0; i < ColorRoles.size(); ++i)
        if (ColorRoles[i].Role != TColorRole(i))
            return false;
    return true;
}
static_assert(RolesInOrder(), "ColorRoles[i] is the entry of role i");

} // namespace

TColor RoleColor(const TOutputColors& AColors, TColorRole ARole) {
    const auto index = std::size_t(ARole);
    // A role value outside the table falls back to the Names colour.
    return index < ColorRoles.size() ? AColors.*ColorRoles[index].Color : AColors.Names;
}

std::string PlainText(const TTextRuns& ARuns) {
    std::string text;
    for (const auto& run : ARuns)
        text += run.Text;
    return text;
}

} // namespace kvaderon
