/*
 * Turns an image role into its English keyword and into its Russian phrase for the report.
 */
#include "core/tiff/TiffImageMap.h"

namespace kvaderon {

std::string_view RoleWord(TImageRole ARole) {
    switch (ARole) {
    case TImageRole::irMain:
        return "main";
    case TImageRole::irReduced:
        return "reduced";
    case TImageRole::irPage:
        return "page";
    case TImageRole::irMask:
        return "mask";
    }
    // Reached only by a value outside the four enumerators, which falls back to "page".
    return "page";
}

std::string_view RoleText(TImageRole ARole) {
    switch (ARole) {
    case TImageRole::irMain:
        return "основное изображение";
    case TImageRole::irReduced:
        return "уменьшенная копия";
    case TImageRole::irPage:
        return "другая страница";
    case TImageRole::irMask:
        return "маска прозрачности";
    }
    // Here such a value gives an empty view.
    return {};
}

} // namespace kvaderon
