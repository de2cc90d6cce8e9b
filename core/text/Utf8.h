// Well-formed UTF-8: the checks that decide whether text can be shown or written as it is.
#pragma once

#include <cstddef>
#include <string_view>

namespace kvaderon {

// The length of the well-formed UTF-8 sequence at the start of AText (not empty), or 0.
std::size_t Utf8SequenceLength(std::string_view AText);

// AText is well-formed UTF-8.
bool IsUtf8(std::string_view AText);

} // namespace kvaderon
