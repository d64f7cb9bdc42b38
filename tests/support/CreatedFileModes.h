#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace cv::testsupport {

// A file as it was the moment the system call that created it returned.
struct CreatedFile {
    std::string path;
    mode_t mode;  // permission bits
};

// Runs body in a child process, stopping it at the return of every open call that may create a
// file, and returns each file created that way with its permission bits at that moment, before the
// child could change them. The child runs with the given umask. Empty when the child could not be
// traced; failed is set then, or when body threw or the child did not end normally.
inline std::vector<CreatedFile> FilesAsCreated(const std::function<void()>& body, mode_t umaskInChild, bool& failed) {
    failed = false;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::umask(umaskInChild);
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(120);
        ::raise(SIGSTOP);
        try {
            body();
        } catch (...) {
            ::_exit(121);
        }
        ::_exit(0);
    }
    std::vector<CreatedFile> created;
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) {
        failed = true;
        return created;
    }
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    int pass = 0;  // a signal the child received, handed on
    uint64_t flags = 0;
    bool opening = false;
    for (;;) {
        if (::ptrace(PTRACE_SYSCALL, pid, nullptr, pass) != 0) break;
        pass = 0;
        if (::waitpid(pid, &status, 0) != pid || WIFEXITED(status) || WIFSIGNALED(status)) break;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            pass = WSTOPSIG(status);
            continue;
        }
        __ptrace_syscall_info info{};
        if (::ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info) <= 0) continue;
        if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
            opening = info.entry.nr == SYS_openat;
            flags = info.entry.args[2];
        } else if (info.op == PTRACE_SYSCALL_INFO_EXIT && opening && (flags & O_CREAT) != 0 && info.exit.rval >= 0) {
            const std::string fd = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(info.exit.rval);
            char target[PATH_MAX] = {};
            struct stat st {};
            if (::readlink(fd.c_str(), target, sizeof target - 1) > 0 && ::stat(fd.c_str(), &st) == 0)
                created.push_back({target, st.st_mode & 07777});
            opening = false;
        }
    }
    if (!WIFEXITED(status) && !WIFSIGNALED(status)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    failed = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    return created;
}

}  // namespace cv::testsupport
