#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cv::testsupport {

// A TCP listener on 127.0.0.1 that accepts every connection and records, per connection and in
// order, every byte the client sends, until the client closes or the listener ends. What it says
// back depends on how it is made:
// - Silent: never a word (a server that hangs during login);
// - ClosingAtOnce: ends its side of each connection as soon as it is accepted, so the client reads
//   end of stream at once; whatever the client still sends is recorded;
// - Answering: after each read, the responder sees everything this connection has sent so far and
//   says what to send back (nothing: wait for more) and whether to end its side of the connection
//   then.
class RecordingListener {
public:
    struct Reply {
        std::string bytes;
        bool close = false;
    };
    using Responder = std::function<Reply(const std::string& received)>;
    enum class Mode { Silent, ClosingAtOnce, Answering };

    explicit RecordingListener(Mode mode, Responder responder = {}) : mode_(mode), responder_(std::move(responder)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 16);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        [[maybe_unused]] int rc = ::pipe2(stop_, O_CLOEXEC);
        thread_ = std::thread([this] { Serve(); });
    }
    RecordingListener(const RecordingListener&) = delete;
    RecordingListener& operator=(const RecordingListener&) = delete;
    ~RecordingListener() {
        if (stop_[1] >= 0) {
            const char byte = 0;
            [[maybe_unused]] ssize_t n = ::write(stop_[1], &byte, 1);
        }
        if (thread_.joinable()) thread_.join();
        for (const Client& client : clients_) ::close(client.fd);
        if (fd_ >= 0) ::close(fd_);
        if (stop_[0] >= 0) ::close(stop_[0]);
        if (stop_[1] >= 0) ::close(stop_[1]);
    }

    int Port() const { return port_; }

    // What each connection has sent so far, in the order they were accepted.
    std::vector<std::string> Received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }

    // Waits until every accepted connection has been closed by its client (or `limit` passed), so
    // that Received() holds all they sent.
    void WaitUntilClientsClosed(std::chrono::milliseconds limit = std::chrono::seconds(5)) const {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, limit, [this] { return open_ == 0; });
    }

private:
    struct Client {
        int fd;
        std::size_t index;  // into received_
    };

    void Serve() {
        for (;;) {
            std::vector<pollfd> polled{{stop_[0], POLLIN, 0}, {fd_, POLLIN, 0}};
            for (const Client& client : clients_) polled.push_back({client.fd, POLLIN, 0});
            if (::poll(polled.data(), polled.size(), -1) < 0) continue;
            if (polled[0].revents) return;
            if (polled[1].revents & POLLIN) Accept();
            for (std::size_t i = 2; i < polled.size(); ++i)
                if (polled[i].revents) Read(polled[i].fd);
        }
    }

    void Accept() {
        const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;
        if (mode_ == Mode::ClosingAtOnce) ::shutdown(client, SHUT_WR);
        std::lock_guard lock(mutex_);
        clients_.push_back({client, received_.size()});
        received_.emplace_back();
        ++open_;
        changed_.notify_all();
    }

    void Read(int fd) {
        auto client = std::find_if(clients_.begin(), clients_.end(), [fd](const Client& c) { return c.fd == fd; });
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        std::unique_lock lock(mutex_);
        if (n <= 0) {
            ::close(fd);
            clients_.erase(client);
            --open_;
            changed_.notify_all();
            return;
        }
        std::string& received = received_[client->index];
        received.append(buffer, static_cast<std::size_t>(n));
        if (mode_ != Mode::Answering) return;
        const std::string seen = received;
        lock.unlock();
        const Reply reply = responder_(seen);
        if (!reply.bytes.empty())
            [[maybe_unused]] ssize_t sent = ::send(fd, reply.bytes.data(), reply.bytes.size(), MSG_NOSIGNAL);
        // The client reads end of stream; what it still sends is recorded until it closes too.
        if (reply.close) ::shutdown(fd, SHUT_WR);
    }

    Mode mode_;
    Responder responder_;
    int fd_ = -1;
    int port_ = 0;
    int stop_[2] = {-1, -1};
    std::vector<Client> clients_;  // the listener thread's own
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> received_;
    int open_ = 0;
    std::thread thread_;
};

}  // namespace cv::testsupport
