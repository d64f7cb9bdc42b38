/*
 * Starts child processes and follows each until its exit status is collected. Poll collects
 * without blocking, and Wait, the destructor and move assignment go through it, while Kill blocks
 * until the process is gone. Once exitCode_ is set the pid is not waited on again, since the
 * system may have given it to another process.
 */
#include "platform/os/Process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>
#include <utility>

extern char** environ;

namespace cv {

std::optional<Process> Process::Start(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) {
        errno = ENOENT;
        return std::nullopt;
    }
    std::vector<char*> args;
    // The pointers borrow from argv, which outlives the spawn call.
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const bool searchPath = argv[0].find('/') == std::string::npos;
    const int rc = searchPath ? ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ)
                              : ::posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (rc != 0) {
        // posix_spawn returns its error code rather than setting errno, so it is copied there for
        // the caller.
        errno = rc;
        return std::nullopt;
    }
    return Process(pid);
}

Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), exitCode_(std::exchange(other.exitCode_, std::nullopt)) {}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        // Reaps the process being replaced if it has ended; one still running is left alone.
        if (pid_ > 0 && !exitCode_) Poll();
        pid_ = std::exchange(other.pid_, -1);
        exitCode_ = std::exchange(other.exitCode_, std::nullopt);
    }
    return *this;
}

Process::~Process() {
    if (pid_ > 0 && !exitCode_) Poll();
}

bool Process::Poll() {
    if (exitCode_) return true;
    int status = 0;
    pid_t rc;
    do {
        rc = ::waitpid(pid_, &status, WNOHANG);
    } while (rc < 0 && errno == EINTR);
    if (rc == 0) return false;
    if (rc < 0) {
        // Nothing left to wait for (already reaped elsewhere): count it as ended.
        exitCode_ = -1;
        return true;
    }
    // An exit with code 3 gives 3; an end by SIGKILL (9) gives 137, the value Kill records.
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return true;
}

bool Process::Wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (Poll()) return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        // Sleeps 10 ms at most and less near the deadline. A zero timeout returns before this,
        // after one Poll.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(deadline - now,
                                                                                  std::chrono::milliseconds(10)));
    }
}

void Process::Kill() {
    if (pid_ <= 0 || exitCode_) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    exitCode_ = 128 + SIGKILL;
}

}  // namespace cv
