/*
 * Wraps POSIX file calls behind functions that take host paths and report most failures as runtime
 * errors with the number a caller expects. IsDirectory, PathExists and KindOf answer without
 * throwing. Reading and writing whole files is limited to regular files, which is checked on the
 * open descriptor, and WriteFully then works on such a descriptor and reports through its count
 * and errno.
 */
#include "platform/os/FileSystem.h"

#include "platform/ErrorNumbers.h"
#include "platform/os/OsError.h"
#include "platform/TextCase.h"
#include "platform/os/UniqueFd.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace cv {

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// A path ending in '/' gives an empty name, which ListDirectory answers with an empty list.
std::string BaseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Only '*' and '?' are wildcards in a file name; '[' is an ordinary character there.
std::string WildcardPattern(const std::string& name) {
    std::string pattern;
    // A bracket set holding just '[' matches that character literally: "a[1].txt" becomes
    // "A[[]1].TXT". Upper case here pairs with the upper-cased entry names in ListDirectory.
    for (const char c : UpperCase(name)) pattern += c == '[' ? std::string("[[]") : std::string(1, c);
    return pattern;
}

// A bare name belongs to ".", and "/name" to "/" rather than to an empty string.
std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

int64_t FileLength(const std::string& hostPath) {
    struct stat st {};
    if (::stat(hostPath.c_str(), &st) != 0) {
        const int e = errno;
        // ENOTDIR is passed on as ENOENT because the error table would otherwise report "Path not
        // found" where callers of this function expect "File not found".
        if (e == ENOENT || e == ENOTDIR) throw OsError(ENOENT, hostPath);
        throw OsError(err::kInvalidCall, e, hostPath);
    }
    // stat succeeds on a folder, so it has to be turned away explicitly.
    if (S_ISDIR(st.st_mode)) throw OsError(ENOENT, hostPath);
    return static_cast<int64_t>(st.st_size);
}

uint32_t GetAttributes(const std::string& hostPath) {
    struct stat st {};
    if (::stat(hostPath.c_str(), &st) != 0) throw OsError(errno, hostPath);
    uint32_t bits = 0;
    // Looks at the owner's permission bit alone, not at whether this process could really write.
    if ((st.st_mode & S_IWUSR) == 0) bits |= attr::kReadOnly;
    if (BaseName(hostPath).starts_with('.')) bits |= attr::kHidden;
    // Exactly one of the two is set, so the result is never zero.
    bits |= S_ISDIR(st.st_mode) ? attr::kDirectory : attr::kArchive;
    return bits;
}

void SetReadOnly(const std::string& hostPath, bool readOnly) {
    struct stat st {};
    if (::stat(hostPath.c_str(), &st) != 0) throw OsError(errno, hostPath);
    // Setting takes write permission from everyone, clearing gives it back to the owner alone:
    // mode 0664 becomes 0444 and then 0644.
    const mode_t mode = readOnly ? (st.st_mode & ~mode_t{S_IWUSR | S_IWGRP | S_IWOTH}) : (st.st_mode | S_IWUSR);
    // st_mode also holds the file type; the mask leaves just the permission bits chmod takes.
    if (::chmod(hostPath.c_str(), mode & 07777) != 0) throw OsError(errno, hostPath);
}

bool IsDirectory(const std::string& hostPath) {
    struct stat st {};
    return ::stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PathExists(const std::string& hostPath) {
    struct stat st {};
    return ::stat(hostPath.c_str(), &st) == 0;
}

std::vector<std::string> ListDirectory(const std::string& hostPattern, uint32_t attributes) {
    const std::string folder = FolderOf(hostPattern);
    const std::string pattern = WildcardPattern(BaseName(hostPattern));
    std::vector<std::string> names;
    if (pattern.empty()) return names;
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir) {
        // Must look at errno before another call can change it. A missing folder is an ordinary
        // empty result, other failures are raised.
        if (errno == ENOENT || errno == ENOTDIR) return names;
        throw OsError(errno, folder);
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // FNM_NOESCAPE makes a backslash in the pattern an ordinary character.
        if (::fnmatch(pattern.c_str(), UpperCase(name).c_str(), FNM_NOESCAPE) != 0) continue;
        if (name.starts_with('.') && (attributes & attr::kHidden) == 0) continue;
        const std::string full = folder == "/" ? "/" + name : folder + "/" + name;
        // IsDirectory follows links, so a link to a folder is filtered like a folder, while one
        // with a missing target is listed like a file.
        if (IsDirectory(full) && (attributes & attr::kDirectory) == 0) continue;
        names.push_back(name);
    }
    // readdir returns entries in no defined order.
    std::sort(names.begin(), names.end());
    return names;
}

void CreateFolder(const std::string& hostPath) {
    if (::mkdir(hostPath.c_str(), 0777) == 0) return;
    // Saved at once, since building the messages below may change errno.
    const int e = errno;
    if (e == EEXIST) throw ComError(err::kPathFileAccess, "Path/File access error: " + hostPath);
    if (e == ENOENT || e == ENOTDIR) throw ComError(err::kPathNotFound, "Path not found: " + hostPath);
    throw OsError(e, hostPath);
}

FileKind KindOf(const std::string& hostPath) {
    struct stat st {};
    // Any failure of stat counts as missing, not only an absent entry; an open that follows
    // reports the real cause.
    if (::stat(hostPath.c_str(), &st) != 0) return FileKind::Missing;
    if (S_ISREG(st.st_mode)) return FileKind::Regular;
    return S_ISDIR(st.st_mode) ? FileKind::Folder : FileKind::Other;
}

std::string ReadFileBytes(const std::string& hostPath, int64_t maxBytes) {
    // Non-blocking, so that opening a pipe nobody writes to returns at once and is refused below.
    UniqueFd fd(::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd) throw OsError(errno, hostPath);
    struct stat st {};
    // Asks the open descriptor rather than the path, so the answer is about the very file that
    // will be read.
    if (::fstat(fd.Get(), &st) != 0) throw OsError(errno, hostPath);
    if (!S_ISREG(st.st_mode))
        throw ComError(err::kPathFileAccess, "Path/File access error: " + hostPath + " is not a regular file");
    const auto tooLong = [&] {
        return ComError(err::kPathFileAccess, "Path/File access error: " + hostPath + " is longer than " +
                                                  std::to_string(maxBytes) + " bytes");
    };
    // Rejects a long file before reading any of it. A file of exactly maxBytes is accepted.
    if (st.st_size > maxBytes) throw tooLong();
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0) {
            // A signal interrupted the read before any data came, so it is simply tried again.
            if (errno == EINTR) continue;
            throw OsError(errno, hostPath);
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
        // A file that grows while it is read is held to the same limit.
        if (static_cast<int64_t>(bytes.size()) > maxBytes) throw tooLong();
    }
    return bytes;
}

UniqueFd OpenRegularFileForWriting(const std::string& hostPath, WriteMode mode) {
    const auto notRegular = [&] {
        return ComError(err::kPathFileAccess, "Path/File access error: " + hostPath + " is not a regular file");
    };
    // Refused before it is opened where possible: opening some devices does something by itself.
    const FileKind kind = KindOf(hostPath);
    // Missing passes because the open creates the file.
    if (kind != FileKind::Missing && kind != FileKind::Regular) throw notRegular();
    const int flags =
        O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (mode == WriteMode::Append ? O_APPEND : O_TRUNC);
    UniqueFd fd(::open(hostPath.c_str(), flags, 0666));
    if (!fd) {
        const int e = errno;
        // ENXIO: a pipe with no reader put there since the check; EISDIR: a folder.
        if (e == ENXIO || e == EISDIR) throw notRegular();
        // O_CREAT would have made the file itself, so ENOENT here points to a missing folder and
        // gets the path error instead of the table's "File not found".
        if (e == ENOENT || e == ENOTDIR) throw ComError(err::kPathNotFound, "Path not found: " + hostPath);
        throw OsError(e, hostPath);
    }
    // What was opened is what counts: the path may have changed since it was looked at.
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) throw OsError(errno, hostPath);
    if (!S_ISREG(st.st_mode)) throw notRegular();
    // Non-blocking mode was wanted for the open alone; it is cleared so that later writes behave
    // as usual.
    const int status = ::fcntl(fd.Get(), F_GETFL);
    if (status != -1) ::fcntl(fd.Get(), F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

std::size_t WriteFully(int fd, std::string_view bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        // If 6 of 10 bytes are taken, the next round offers the remaining 4 from offset 6.
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Nothing taken and no reason given would otherwise loop for ever.
            if (n == 0) errno = EIO;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    return written;
}

}  // namespace cv
