#pragma once

#include "support/LoopbackPort.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ComError.h"
#include "platform/ado/odbc/OdbcDrivers.h"
#include "platform/ado/odbc/OdbcSession.h"

namespace cv::ado::odbc::test {

inline constexpr const char* kSqliteDriverLibrary = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

// Debian's SQLite3 ODBC driver by its registered name, or by its library when it is not registered,
// so the tests need no odbcinst.ini entry and no DSN.
inline std::string SqliteDriver() {
    return ReadInstalledDrivers().HasDriver("SQLite3") ? "SQLite3" : kSqliteDriverLibrary;
}

using TempFolder = cv::testsupport::TempFolder;

// Runs an action and gives back the ComError it raised (number 0 when none).
template <class F>
ComError ErrorOf(F&& action) {
    try {
        action();
    } catch (const ComError& error) {
        return error;
    }
    return ComError(0, "");
}

}  // namespace cv::ado::odbc::test
