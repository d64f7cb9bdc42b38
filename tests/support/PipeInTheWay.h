#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>

namespace cv::testsupport {

// A named pipe where a program expects to write a file. Done() runs an action that should refuse
// it at once; should the action wait in the pipe's open instead (the fault such a test looks for),
// the pipe is opened for reading after a few seconds, which lets the open return, and Done() then
// reports that it hung rather than holding the test for ever.
class PipeInTheWay {
public:
    explicit PipeInTheWay(std::string path) : path_(std::move(path)) {
        if (::mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + path_);
    }

    // True when the action ended by itself; its exception, if any, is passed on.
    bool Done(const std::function<void()>& action) const {
        std::future<void> done = std::async(std::launch::async, action);
        if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) {
            done.get();
            return true;
        }
        const int reader = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        char buffer[4096];
        // Whatever the released writer sends is read, so that it never meets a closed pipe.
        while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
            if (reader < 0) continue;
            [[maybe_unused]] const ssize_t n = ::read(reader, buffer, sizeof buffer);
        }
        if (reader >= 0) ::close(reader);
        try {
            done.get();
        } catch (...) {
        }
        return false;
    }

    // Still a pipe: nothing replaced it.
    bool StillAPipe() const {
        struct stat st {};
        return ::lstat(path_.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
    }

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace cv::testsupport
