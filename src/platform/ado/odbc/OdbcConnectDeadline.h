#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace cv::ado::odbc {

// Bounds a driver's connect by a deadline whatever the driver does with its own time-out: a
// server that accepts the connection and never answers, or a name service that never replies,
// would otherwise hold the call for minutes. When the deadline passes, the sockets opened since
// the deadline was set are shut down, so the driver's blocked read returns and the connect fails
// with the driver's own error (and any socket it opens after that, until it gives up). Sockets
// that existed before are never touched.
class ConnectDeadline {
public:
    explicit ConnectDeadline(std::chrono::seconds limit);
    // Stops watching; the connect has returned.
    ~ConnectDeadline();
    ConnectDeadline(const ConnectDeadline&) = delete;
    ConnectDeadline& operator=(const ConnectDeadline&) = delete;

    // True when the deadline passed before the connect returned.
    bool Expired() const;

private:
    void Watch(std::chrono::seconds limit);

    std::set<int> socketsBefore_;
    mutable std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    bool expired_ = false;
    std::thread watcher_;
};

}  // namespace cv::ado::odbc
