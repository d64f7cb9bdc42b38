#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ado/engine/OpenRequest.h"
#include "platform/ado/odbc/OdbcDrivers.h"

namespace cv::ado::odbc {

// Which SQL the other side speaks: SQL Server (brackets, IDENTITY_INSERT), PostgreSQL (our SQL
// carried over by the engine), or any other ODBC source. The rules of each are in its own file.
enum class Dialect { SqlServer, PostgreSql, Generic };

// The library of Debian's FreeTDS driver, used when no driver of that name is registered.
inline constexpr std::string_view kFreeTdsLibrary = "/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so";
inline constexpr std::string_view kFreeTdsName = "FreeTDS";
// The environment variable naming the ODBC driver for SQL Server connections: a registered driver
// name or a driver library path.
inline constexpr const char* kDriverVariable = "CV_ODBC_DRIVER";

// The environment variable giving FreeTDS's TDS protocol version ("7.4", "7.3", ...) for SQL
// Server connections that do not name one (TDS_Version in the login script).
inline constexpr const char* kTdsVersionVariable = "CV_TDS_VERSION";
// The version FreeTDS is given when neither names one. Left to choose, FreeTDS tries TDS 7.4 and
// then TDS 5.0, whose login carries the password in clear; 7.4 is also what SQL Server 2012 and
// later speak, and an older server answers with its own version.
inline constexpr std::string_view kDefaultTdsVersion = "7.4";

// The engine's settings, read once by whoever routes providers to the engine.
struct OdbcSettings {
    std::string driver;      // empty: FreeTDS, by its registered name when there is one
    std::string tdsVersion;  // empty: kDefaultTdsVersion
};
OdbcSettings OdbcSettingsFromEnvironment();

// The driver to name in the connection string: the setting when given, else FreeTDS by its
// registered name when the driver manager has one, else by its library path.
std::string ResolveDriver(std::string_view setting, const InstalledDrivers& installed);

// What SQLDriverConnect gets for an OLE DB request.
struct OdbcTarget {
    Dialect dialect = Dialect::Generic;
    std::string connectString;  // holds the password: never logged or shown
    std::string safeText;       // the same with the password as "****"
    int loginTimeoutSeconds = 15;
    // Bounds each statement ("Query Timeout" in the login script; 0: none). Generous, so that
    // only a server that stopped answering reaches it.
    int queryTimeoutSeconds = 600;
    // The server tried, for error texts: "host, port 1433", "host\\instance"; empty when the
    // string names a DSN only.
    std::string where;
    // Keywords of the request that could not be carried to the driver, one text each.
    std::vector<std::string> warnings;
};

// True for the providers that mean SQL Server (SQLOLEDB, SQLOLEDB.1, SQLNCLI*, MSOLEDBSQL*).
bool IsSqlServerProvider(std::string_view provider);

// Translates a SQL Server provider's properties for `driver` (Data Source "host", "host\\instance",
// "tcp:host,port", "host\\instance,port"; Initial Catalog; the login; encryption, packet size,
// application and workstation names), or passes an MSDASQL string's DSN or Driver through.
// `tdsVersion` is FreeTDS's protocol version when the request names none. Every value is written
// the way the driver that will read it takes it as one value (OdbcConnectValue.h); one that cannot
// be raises ComError E_INVALIDARG naming its keyword, never the value. `installed` tells which
// driver a name or a data source stands for.
OdbcTarget TranslateRequest(const engine::OpenRequest& request, std::string_view driver,
                            std::string_view tdsVersion = {}, const InstalledDrivers& installed = {});

}  // namespace cv::ado::odbc
