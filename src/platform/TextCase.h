#pragma once

#include <string>
#include <string_view>

namespace cv {

// Letter case of UTF-8 texts, as the original compared tags, keys and table names: every letter,
// not only ASCII, so "Führung" and "FÜHRUNG" are the same name.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);

// Only the letters A to Z lowered: for keywords, attribute names and month names, which are ASCII
// by definition and must not depend on the locale.
std::string AsciiLowerCase(std::string_view text);

// Removes leading and trailing spaces (only spaces, as the original's Trim did).
std::string_view TrimSpaces(std::string_view text);

}  // namespace cv
