#pragma once

// EqualsNoCase and TrimSpaces are the program-wide ones of platform/TextCase.h.
#include "platform/TextCase.h"

#include <string>
#include <string_view>

namespace cv {

// Upper case of a UTF-8 text as the ANSI code page knows it: ASCII letters and the accented
// letters of Latin-1 (a-z, à-þ, ÿ). Other characters are kept as they are.
std::string ToUpperText(std::string_view text);

}  // namespace cv
