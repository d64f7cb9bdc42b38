#pragma once

#include "platform/ado/odbc/OdbcDialect.h"

namespace cv::ado::odbc {

// Any other ODBC source (the SQLite3 driver in particular): it reads bracketed names, and gives
// given values to an autoincrement column without being asked.
class GenericDialect : public DialectRules {
public:
    std::string QuoteIdentifier(std::string_view name) const override;
};

}  // namespace cv::ado::odbc
