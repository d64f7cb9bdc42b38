#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace cv {

// A started child process (posix_spawn). Move-only; the owner either waits for it or ends it.
// Dropping a Process that is still running leaves the program running on its own, as closing a
// process handle did on the original platform; one that has ended is reaped.
class Process {
public:
    // Starts argv[0] with the given arguments, the caller's environment and current folder. A
    // program name without '/' is searched in PATH. Returns nothing when the program cannot be
    // started (missing, not executable); errno then tells why.
    static std::optional<Process> Start(const std::vector<std::string>& argv);

    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    pid_t Id() const { return pid_; }

    // Readiness: a started program on this platform has no window input to wait for, so it counts
    // as ready once it has been started. Kept so that callers read like the original's sequence.
    void WaitUntilReady() const {}

    // Tests (timeout zero) or waits up to timeout for the end; true once the process has ended.
    bool Wait(std::chrono::milliseconds timeout);

    // Ends the process at once (SIGKILL) and reaps it.
    void Kill();

    // The exit status once ended: the exit code, or 128 + signal number for a killed process.
    std::optional<int> ExitCode() const { return exitCode_; }

private:
    explicit Process(pid_t pid) : pid_(pid) {}
    bool Poll();

    pid_t pid_ = -1;
    std::optional<int> exitCode_;
};

}  // namespace cv
