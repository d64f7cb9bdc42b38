#pragma once

#include <sql.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ado/ProviderError.h"

namespace cv::ado::odbc {

// The error number an SQLSTATE stands for (the table is in OdbcErrors.cpp); E_FAIL for a state
// the table does not name.
int32_t NumberForSqlState(std::string_view sqlState);

// True for the states of a failed server or link (08xxx, HYT00, HYT01, a server that ended the
// session, a full disk): the statement itself was not at fault, and the next one will fail too.
bool IsTargetFaultState(std::string_view sqlState);

// Every diagnostic record of a handle, in the driver's order but with errors before warnings
// (a "01xxx" warning that precedes the error must not give the failure its number). A secret
// (the password of a connection being opened) and any "PWD=" value are blanked in the texts.
std::vector<ProviderError> ReadDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle, std::string_view secret = {});

// Blanks a secret and "PWD=..." values in a text that may quote a connection string.
std::string RedactSecrets(std::string text, std::string_view secret);

// Raises the failure of the last call on a handle; `function` names the call when the driver left
// no record.
[[noreturn]] void ThrowOdbcError(SQLSMALLINT handleType, SQLHANDLE handle, std::string_view function,
                                 std::string_view secret = {});

// Raises a failure met on a connection the driver reports dead as a fault of the target, led by a
// record that says the connection was lost (the driver's own text may only name the statement
// that failed); the records of `cause`, when given, follow.
[[noreturn]] void ThrowConnectionLost(const ComError* cause);

}  // namespace cv::ado::odbc
