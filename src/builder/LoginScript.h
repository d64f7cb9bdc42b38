#pragma once

#include <string>
#include <string_view>

namespace cv::builder {

// The SQL Server instance the default login script names: the local server, by the name both the
// SQL Server client and the ODBC driver resolve.
inline constexpr const char* kDefaultSqlInstance = "localhost";

// The login script box's text at start: the target database on the default instance, ending with a
// line end as the multi-line box holds it.
std::string DefaultLoginScript();

// The text a connection is opened with: leading and trailing blanks and line ends removed, so the
// line end the box keeps after the instance name does not become part of the server name.
std::string ConnectionText(std::string_view boxText);

// True when the login script gives a password (or another secret) a value: such a script is saved
// readable by its owner only.
bool LoginScriptHoldsSecret(std::string_view boxText);

// The login script for showing: every secret's value replaced by "****", the rest as written.
std::string MaskedLoginScript(std::string_view boxText);

}  // namespace cv::builder
