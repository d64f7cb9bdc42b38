#pragma once

#include <string>
#include <string_view>

namespace cv {

class Variant;

// Tabs, line ends and backslashes inside a value are written as escapes (\t, \n, \r, \\) so that
// every row stays one TSV line.
std::string TsvCell(const std::string& text);
// The same, appended to out.
void AppendTsvCell(std::string& out, std::string_view text);

// A value as one TSV cell: Null and Empty as \N, dates as yyyy-mm-dd hh:nn:ss, binary as 0x and
// hexadecimal digits, truth values as True/False, anything else as its text, escaped as above.
std::string TsvValue(const Variant& value);
// The same, appended to out (a copy listing thousands of refused rows writes them this way).
void AppendTsvValue(std::string& out, const Variant& value);

}  // namespace cv
