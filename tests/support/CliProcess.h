#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace cv::testsupport {

// The command-line program running in the background, so that a test can signal it mid-run. It
// starts with every signal at its default action and none blocked, as from a terminal; its standard
// output and error both go to outputPath, its input is /dev/null. A process still running when the
// object goes is killed.
class CliProcess {
public:
    CliProcess(const std::vector<std::string>& args, const std::string& outputPath) {
        std::vector<std::string> argv{CV_CLI_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> pointers;
        for (auto& arg : argv) pointers.push_back(arg.data());
        pointers.push_back(nullptr);

        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t all, none;
        sigfillset(&all);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        const int rc = posix_spawn(&pid_, CV_CLI_PATH, &files, &attributes, pointers.data(), environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&files);
        if (rc != 0) throw std::runtime_error("cannot start " + std::string(CV_CLI_PATH));
    }
    ~CliProcess() {
        if (Running()) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
    }
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    bool Running() {
        if (status_ != kRunning) return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
        status_ = StatusOf(status);
        return false;
    }
    void Signal(int signal) const { ::kill(pid_, signal); }

    // Waits for the end: the exit status, or minus the number of the signal that killed it.
    int Wait() {
        if (status_ == kRunning) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
            status_ = StatusOf(status);
        }
        return status_;
    }

private:
    static int StatusOf(int status) { return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status); }

    pid_t pid_ = -1;
    int status_ = kRunning;
    static constexpr int kRunning = -1000;
};

}  // namespace cv::testsupport
