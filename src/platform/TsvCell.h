#pragma once

#include <string>

namespace cv {

class Variant;

// Tabs, line ends and backslashes inside a value are written as escapes (\t, \n, \r, \\) so that
// every row stays one TSV line.
std::string TsvCell(const std::string& text);

// A value as one TSV cell: Null and Empty as \N, dates as yyyy-mm-dd hh:nn:ss, binary as 0x and
// hexadecimal digits, truth values as True/False, anything else as its text, escaped as above.
std::string TsvValue(const Variant& value);

}  // namespace cv
