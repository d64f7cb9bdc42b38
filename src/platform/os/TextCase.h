#pragma once

#include <string>
#include <string_view>

namespace cv {

// Upper case of a UTF-8 text as the ANSI code page knows it: ASCII letters and the accented
// letters of Latin-1 (a-z, à-þ, ÿ). Other characters are kept as they are.
std::string ToUpperText(std::string_view text);

// Comparison without regard to case, by the same rule.
bool EqualsNoCase(std::string_view a, std::string_view b);

// Leading and trailing spaces removed (spaces only, as the original's Trim: not tabs).
std::string_view TrimSpaces(std::string_view text);

}  // namespace cv
