#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ado/odbc/OdbcDrivers.h"

namespace cv::ado::odbc {

// How a value is written into an ODBC connection string so that it stays one value. The driver
// manager reads the string first (for DRIVER, DSN and keywords of its own) by ODBC's rules, then
// the driver reads it again by its own, and the two must agree:
// - ODBC's rules: a value runs to the next ";", or is enclosed in braces with "}" doubled inside;
// - FreeTDS takes what lies between the braces as it is, up to the first "};", and doubles
//   nothing: a value that holds "}" can be written only bare;
// - the PostgreSQL driver removes the braces (and undoes the doubling) only from the password and
//   its option strings, whose bare form it decodes ("+" as a blank, "%xx" as a byte): those are
//   always braced, every other value must be bare;
// - the SQLite3 driver knows no braces at all: a value runs to the next ";".
// A bare value may hold neither ";" nor a leading "{"; no value may hold a NUL.

// The text to write after "KEY=" for `value`, or nullopt when no text reads as that one value to
// both the driver manager and a driver of this family.
std::optional<std::string> EncodeConnectValue(DriverFamily family, std::string_view key, std::string_view value);

// Why a value for `key` cannot be given to a driver of this family: the rule it breaks, without
// the value.
std::string ConnectValueRule(DriverFamily family, std::string_view key);

}  // namespace cv::ado::odbc
