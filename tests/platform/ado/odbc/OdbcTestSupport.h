#pragma once

#include "support/LoopbackPort.h"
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


// A loopback listener that takes connections (the system completes them) and never says a word:
// a server that hangs during login.
class SilentListener {
public:
    SilentListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 16);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~SilentListener() { ::close(fd_); }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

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
