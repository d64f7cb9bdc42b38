#pragma once

#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ComError.h"
#include "platform/ado/odbc/OdbcSession.h"

namespace cv::ado::odbc::test {

inline constexpr const char* kSqliteDriverLibrary = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

// Debian's SQLite3 ODBC driver by its registered name, or by its library when it is not registered,
// so the tests need no odbcinst.ini entry and no DSN.
inline std::string SqliteDriver() {
    auto names = RegisteredDriverNames();
    return std::find(names.begin(), names.end(), "SQLite3") != names.end() ? "SQLite3" : kSqliteDriverLibrary;
}

using TempFolder = cv::testsupport::TempFolder;

// A TCP port on 127.0.0.1 with nothing listening: bound by the system, then released.
inline int ClosedLocalPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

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
