/*
 * Reads the driver manager's registrations into two lists, then answers questions from that
 * snapshot: names are matched without regard to ASCII case, and the first match in list order
 * wins. The family of a driver comes from searching its library's file name for known fragments,
 * with the driver's own name as a fallback.
 */
#include "platform/ado/odbc/OdbcDrivers.h"

#include <sql.h>
#include <sqlext.h>

#include <optional>

#include "platform/TextCase.h"
#include "platform/ado/odbc/OdbcSession.h"

namespace cv::ado::odbc {

namespace {

bool SameText(std::string_view a, std::string_view b) { return AsciiLowerCase(a) == AsciiLowerCase(b); }

// The family a library file name or a driver name points to, if any.
std::optional<DriverFamily> FamilyOfText(std::string_view text) {
    const std::string lower = AsciiLowerCase(text);
    // The tests run in order, so a text holding several of these fragments gets the family of the
    // first one tested.
    if (lower.find("tds") != std::string::npos) return DriverFamily::FreeTds;
    if (lower.find("psqlodbc") != std::string::npos || lower.find("postgres") != std::string::npos)
        return DriverFamily::PostgreSql;
    if (lower.find("sqlite") != std::string::npos) return DriverFamily::Sqlite;
    return std::nullopt;
}

}  // namespace

bool InstalledDrivers::HasDriver(std::string_view name) const {
    for (const auto& [registered, library] : drivers)
        if (SameText(registered, name)) return true;
    return false;
}

std::string InstalledDrivers::LibraryOf(std::string_view driver) const {
    // An entry registered without a library is passed over, so such a name stands for itself like
    // an unknown one.
    for (const auto& [registered, library] : drivers)
        if (SameText(registered, driver) && !library.empty()) return library;
    return std::string(driver);
}

std::string InstalledDrivers::DriverOf(std::string_view dataSource) const {
    for (const auto& [dsn, driver] : dataSources)
        if (SameText(dsn, dataSource)) return driver;
    return {};
}

InstalledDrivers ReadInstalledDrivers() {
    InstalledDrivers installed;
    EnvironmentHandle env = NewEnvironment();
    // SQLDrivers and SQLDataSources are called alike: each entry's name and a text that goes with it.
    const auto each = [&env](auto list, auto visit) {
        // A call that does not succeed ends the list, be it the end of the data or an error;
        // entries visited before it are kept.
        for (SQLUSMALLINT direction = SQL_FETCH_FIRST;; direction = SQL_FETCH_NEXT) {
            char name[256] = {};
            char text[4096] = {};
            SQLSMALLINT nameLength = 0, textLength = 0;
            if (!SQL_SUCCEEDED(list(env.get(), direction, reinterpret_cast<SQLCHAR*>(name), sizeof name, &nameLength,
                                    reinterpret_cast<SQLCHAR*>(text), sizeof text, &textLength)))
                return;
            // The whole buffer is handed over, since driver attributes contain NULs; it is zeroed
            // each round, so nothing of the previous entry follows the text.
            visit(name, std::string_view(text, sizeof text));
        }
    };
    each(SQLDrivers, [&](const char* name, std::string_view attributes) {
        // "Key=Value" texts one after the other, each ended by a NUL; a 64-bit library wins.
        std::string library, library64;
        // For "Driver=/a.so", NUL, "Driver64=/b.so", NUL, the first item is 12 long, so the next
        // starts at 13; "/b.so" is kept. An empty item ends the walk, and an item without a NUL
        // runs to the buffer's end.
        for (std::size_t at = 0; at < attributes.size() && attributes[at] != '\0';) {
            const std::string_view item = attributes.substr(at, attributes.find('\0', at) - at);
            if (AsciiLowerCase(item.substr(0, 7)) == "driver=") library = item.substr(7);
            if (AsciiLowerCase(item.substr(0, 9)) == "driver64=") library64 = item.substr(9);
            at += item.size() + 1;
        }
        installed.drivers.emplace_back(name, library64.empty() ? library : library64);
    });
    each(SQLDataSources, [&](const char* dsn, std::string_view driver) {
        installed.dataSources.emplace_back(dsn, driver.substr(0, driver.find('\0')));
    });
    return installed;
}

DriverFamily FamilyOfDriver(std::string_view driver, const InstalledDrivers& installed) {
    const std::string library = installed.LibraryOf(driver);
    // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole text is kept.
    // "/usr/lib/libtdsodbc.so" gives "libtdsodbc.so"; directory names do not count here.
    const std::string_view file = std::string_view(library).substr(library.rfind('/') + 1);
    if (auto family = FamilyOfText(file)) return *family;
    // Must come before the test of the name: a registered driver whose library matched nothing
    // would otherwise be judged by what it is called.
    if (installed.HasDriver(driver)) return DriverFamily::Standard;
    return FamilyOfText(driver).value_or(DriverFamily::Standard);
}

std::string_view FamilyName(DriverFamily family) {
    switch (family) {
        case DriverFamily::FreeTds: return "FreeTDS";
        case DriverFamily::PostgreSql: return "PostgreSQL";
        case DriverFamily::Sqlite: return "SQLite3";
        case DriverFamily::Standard: break;
    }
    return "ODBC";
}

}  // namespace cv::ado::odbc
