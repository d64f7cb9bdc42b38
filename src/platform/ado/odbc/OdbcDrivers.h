#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cv::ado::odbc {

// The drivers whose own reading of a connection string the engine knows. Any other driver is taken
// to read it by ODBC's rules, as the driver manager itself does.
enum class DriverFamily { FreeTds, PostgreSql, Sqlite, Standard };

// What the driver manager has registered: each driver name with its library (odbcinst.ini), each
// data source with its driver (odbc.ini).
struct InstalledDrivers {
    std::vector<std::pair<std::string, std::string>> drivers;      // name, library
    std::vector<std::pair<std::string, std::string>> dataSources;  // DSN, driver name or library

    bool HasDriver(std::string_view name) const;
    // The library a registered driver name stands for; a path or an unknown name stands for itself.
    std::string LibraryOf(std::string_view driver) const;
    // The driver (a name or a library) of a data source; empty for an unknown one.
    std::string DriverOf(std::string_view dataSource) const;
};

// Asks the driver manager what it has registered.
InstalledDrivers ReadInstalledDrivers();

// The family of a driver given by its registered name or its library path: told by the library's
// file name, so that FreeTDS registered as "SQL Server" is still FreeTDS, and a registered driver
// with another library is Standard whatever its name; a name the driver manager does not know is
// told by the name itself.
DriverFamily FamilyOfDriver(std::string_view driver, const InstalledDrivers& installed);

// The driver's name for messages ("FreeTDS", "PostgreSQL", ...).
std::string_view FamilyName(DriverFamily family);

}  // namespace cv::ado::odbc
