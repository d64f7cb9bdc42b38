#pragma once

#include <string>

namespace cv::cli {

// Tabs, line ends and backslashes inside a value are written as escapes (\t, \n, \r, \\) so that
// every row stays one TSV line.
inline std::string TsvCell(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\\': out += "\\\\"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace cv::cli
