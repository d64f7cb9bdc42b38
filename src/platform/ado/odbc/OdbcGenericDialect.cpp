#include "platform/ado/odbc/OdbcGenericDialect.h"

namespace cv::ado::odbc {

std::string GenericDialect::QuoteIdentifier(std::string_view name) const {
    // Brackets as our SQL is written; a name holding "]" gets the standard double quotes, since
    // these engines end a bracketed name at the first "]".
    const bool bracket = name.find(']') == std::string_view::npos;
    std::string out = bracket ? "[" : "\"";
    for (char c : name) {
        if (!bracket && c == '"') out += '"';
        out += c;
    }
    return out + (bracket ? "]" : "\"");
}

}  // namespace cv::ado::odbc
