/*
 * Puts text on the X clipboard by running an external tool with the text as its standard input.
 * SetText looks for a tool with FindProgram and passes it to RunWithInput, which fills a memory
 * file through TextAsInput, spawns the tool with an adjusted environment and waits for it to end.
 * A step that fails ends the attempt, and SetText returns false. The small owner classes release
 * the descriptor and the spawn actions on each return path.
 */
#include "platform/ui/SystemClipboard.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <vector>

extern char** environ;

namespace cv {
namespace {

// An owned file descriptor, closed when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

// The file actions of one spawn, destroyed with it.
class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

std::optional<std::string> FindProgram(const std::string& searchPath, const std::string& name) {
    size_t start = 0;
    while (start <= searchPath.size()) {
        size_t colon = searchPath.find(':', start);
        if (colon == std::string::npos) colon = searchPath.size();
        std::string folder = searchPath.substr(start, colon - start);
        // An empty entry, as in "/bin::/usr/bin", is skipped; it does not stand for the current
        // folder as it would in a shell.
        if (!folder.empty()) {
            std::string candidate = folder + "/" + name;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        start = colon + 1;
    }
    return std::nullopt;
}

// Writes the text into an anonymous in-memory file, so it never lands on disk under a name (a
// login script can carry a password) and the tool can read it at its own pace.
FileDescriptor TextAsInput(const std::string& text) {
    FileDescriptor fd(::memfd_create("clipboard-text", MFD_CLOEXEC));
    if (!fd.valid()) return fd;
    size_t written = 0;
    while (written < text.size()) {
        ssize_t n = ::write(fd.get(), text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes counts as failure too, since retrying it could loop forever.
        if (n <= 0) return FileDescriptor(-1);
        written += static_cast<size_t>(n);
    }
    // Writing left the offset at the end, and the tool inherits that same offset; without the
    // rewind it would read nothing.
    if (::lseek(fd.get(), 0, SEEK_SET) != 0) return FileDescriptor(-1);
    return fd;
}

bool RunWithInput(const std::string& program, std::vector<std::string> args,
                  const std::string& text, const std::string& display) {
    FileDescriptor input = TextAsInput(text);
    if (!input.valid()) return false;
    SpawnActions actions;
    // The copy on standard input does not carry the close-on-exec flag, so it stays open in the
    // tool while the original descriptor is closed at exec.
    posix_spawn_file_actions_adddup2(actions.get(), input.get(), STDIN_FILENO);
    // The tool may leave a helper behind to serve the selection; it must not hold our output.
    posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        // The inherited DISPLAY is dropped so that the child sees the value given to this object
        // and not two competing entries.
        if (std::string_view(*entry).substr(0, 8) != "DISPLAY=") environment.emplace_back(*entry);
    }
    environment.push_back("DISPLAY=" + display);
    std::vector<char*> envp;
    // Pointers are taken after the last push_back, because growing the vector could move the
    // strings and leave them dangling.
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), actions.get(), nullptr, argv.data(), envp.data()) != 0) {
        return false;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    // A tool killed by a signal counts as failure, like a non-zero exit status.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

SystemClipboard::SystemClipboard(std::string display, std::string searchPath)
    : display_(std::move(display)), searchPath_(std::move(searchPath)) {}

SystemClipboard SystemClipboard::FromEnvironment() {
    const char* display = std::getenv("DISPLAY");
    const char* path = std::getenv("PATH");
    return SystemClipboard(display ? display : "", path ? path : "");
}

bool SystemClipboard::SetText(const std::string& text) const {
    if (display_.empty()) return false;
    // xclip wins wherever it stands on the path, even after a folder holding xsel; if it runs and
    // fails, xsel is not tried.
    if (std::optional<std::string> xclip = FindProgram(searchPath_, "xclip")) {
        return RunWithInput(*xclip, {"-selection", "clipboard", "-i"}, text, display_);
    }
    if (std::optional<std::string> xsel = FindProgram(searchPath_, "xsel")) {
        return RunWithInput(*xsel, {"--clipboard", "--input"}, text, display_);
    }
    return false;
}

}  // namespace cv
