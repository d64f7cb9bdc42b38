#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

namespace cv::testsupport {

// Another process that takes something (a lock, a file) and holds it: the child runs `take`, tells
// the parent whether it succeeded, holds for holdMs (or, with holdMs < 0, until the parent calls
// Release or ends), then runs `finish` and exits 0 when that succeeded. The destructor releases
// the child and waits for it.
class HoldingChild {
public:
    HoldingChild(const std::function<bool()>& take, const std::function<bool()>& finish, int holdMs = -1) {
        int ready[2], release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork");
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            const char verdict = take() ? '1' : '0';
            (void)!::write(ready[1], &verdict, 1);
            if (holdMs >= 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
            } else {
                char ignored;
                (void)!::read(release[0], &ignored, 1);  // until the parent closes its end
            }
            ::_exit(!finish || finish() ? 0 : 1);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char verdict = '0';
        took_ = ::read(ready[0], &verdict, 1) == 1 && verdict == '1';
        ::close(ready[0]);
    }
    ~HoldingChild() {
        Release();
        Wait();
    }
    HoldingChild(const HoldingChild&) = delete;
    HoldingChild& operator=(const HoldingChild&) = delete;

    bool Took() const { return took_; }
    void Release() {
        if (release_ >= 0) ::close(release_);
        release_ = -1;
    }
    void Kill() { ::kill(pid_, SIGKILL); }
    // The child's wait status (as waitpid gives it); 0 when it was already waited for.
    int Wait() {
        int status = 0;
        if (pid_ > 0) ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }
    // True when the child ran `finish` to success.
    bool Finished() {
        const int status = Wait();
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool took_ = false;
};

}  // namespace cv::testsupport
