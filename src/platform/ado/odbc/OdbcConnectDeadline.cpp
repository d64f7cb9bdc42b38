#include "platform/ado/odbc/OdbcConnectDeadline.h"

#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

namespace cv::ado::odbc {

namespace {

// The descriptors of this process that are sockets.
std::set<int> OpenSockets() {
    std::set<int> sockets;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        const int fd = std::atoi(entry.path().filename().c_str());
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode)) sockets.insert(fd);
    }
    return sockets;
}

}  // namespace

ConnectDeadline::ConnectDeadline(std::chrono::seconds limit) : socketsBefore_(OpenSockets()) {
    // 0 means "no limit", as the connection property reads.
    if (limit.count() > 0) watcher_ = std::thread([this, limit] { Watch(limit); });
}

ConnectDeadline::~ConnectDeadline() {
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    done_.notify_all();
    if (watcher_.joinable()) watcher_.join();
}

bool ConnectDeadline::Expired() const {
    std::lock_guard lock(mutex_);
    return expired_;
}

void ConnectDeadline::Watch(std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    if (done_.wait_for(lock, limit, [this] { return finished_; })) return;
    expired_ = true;
    // A driver may try again on a new socket (another protocol version, the next address of the
    // name): those are shut down too until the connect gives up.
    do {
        for (int fd : OpenSockets())
            if (!socketsBefore_.contains(fd)) ::shutdown(fd, SHUT_RDWR);
    } while (!done_.wait_for(lock, std::chrono::milliseconds(100), [this] { return finished_; }));
}

}  // namespace cv::ado::odbc
