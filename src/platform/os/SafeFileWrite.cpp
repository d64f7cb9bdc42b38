#include "platform/os/SafeFileWrite.h"

#include "platform/ErrorNumbers.h"
#include "platform/os/OsError.h"
#include "platform/os/UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

namespace cv {

namespace {

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void WriteAll(int fd, std::string_view bytes, const std::string& what) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw OsError(errno, what);
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

// Refuses to replace what the original platform would not have replaced.
void CheckReplaceable(const std::string& hostPath) {
    struct stat st {};
    if (::stat(hostPath.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) throw ComError(err::kPathFileAccess, "Path/File access error: " + hostPath);
    if ((st.st_mode & S_IWUSR) == 0) throw ComError(err::kPermissionDenied, "Permission denied: " + hostPath);
}

// The file a path leads to through any symbolic links, so that replacing it keeps the links (a
// configuration shared by linking to one file stays shared). A link to a file not there yet leads to
// the name it holds. A path that is no link is returned unchanged.
std::string LinkTarget(const std::string& hostPath) {
    std::string path = hostPath;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0) throw OsError(errno, hostPath);
        target.resize(static_cast<size_t>(n));
        path = target.starts_with('/') ? target : FolderOf(path) + "/" + target;
    }
    throw OsError(ELOOP, hostPath);
}

// Writes bytes into the file itself: used only where a replacement could not keep the file's owner.
// The mode is set before the bytes go in; a secret is not written into a file whose mode still lets
// others read it.
void RewriteInPlace(const std::string& hostPath, std::string_view bytes, mode_t mode, FileAccess access) {
    UniqueFd fd(::open(hostPath.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd) throw OsError(errno, hostPath);
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) throw OsError(errno, hostPath);
    if (!S_ISREG(st.st_mode)) throw ComError(err::kPathFileAccess, "Path/File access error: " + hostPath);
    if (::fchmod(fd.Get(), mode) != 0 && access == FileAccess::OwnerOnly && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        throw ComError(err::kPermissionDenied, "Permission denied: " + hostPath + " may be read by other users");
    WriteAll(fd.Get(), bytes, hostPath);
    if (::ftruncate(fd.Get(), static_cast<off_t>(bytes.size())) != 0 || ::fsync(fd.Get()) != 0)
        throw OsError(errno, hostPath);
    if (!fd.Close()) throw OsError(errno, hostPath);
}

// A temporary file beside the destination, removed again unless Commit renamed it into place. It is
// created with the given mode (less the umask), so bytes meant for its owner alone are never readable
// by others, not even between its creation and a later change of mode.
class TemporarySibling {
public:
    TemporarySibling(const std::string& destination, mode_t createMode) : destination_(destination) {
        const std::string stem = FolderOf(destination) + "/." + BaseName(destination) + ".cvtmp" +
                                 std::to_string(::getpid()) + "-";
        for (int attempt = 0; attempt < 100; ++attempt) {
            path_ = stem + std::to_string(attempt);
            fd_ = UniqueFd(::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode));
            if (fd_) return;
            if (errno != EEXIST) break;
        }
        const int e = errno;
        path_.clear();
        if (e == ENOENT || e == ENOTDIR) throw ComError(err::kPathNotFound, "Path not found: " + destination);
        throw OsError(e, destination);
    }
    ~TemporarySibling() {
        fd_.Reset();
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    TemporarySibling(const TemporarySibling&) = delete;
    TemporarySibling& operator=(const TemporarySibling&) = delete;

    int Fd() const { return fd_.Get(); }

    void Commit() {
        if (::fsync(fd_.Get()) != 0 || !fd_.Close()) throw OsError(errno, destination_);
        if (::rename(path_.c_str(), destination_.c_str()) != 0) throw OsError(errno, destination_);
        path_.clear();
    }

private:
    std::string destination_;
    std::string path_;
    UniqueFd fd_;
};

}  // namespace

void ReplaceFileContents(const std::string& hostPath, std::string_view bytes, FileAccess access) {
    const std::string target = LinkTarget(hostPath);
    CheckReplaceable(target);
    struct stat st {};
    const bool existing = ::stat(target.c_str(), &st) == 0;
    const auto modeFor = [access](mode_t mode) {
        return access == FileAccess::OwnerOnly ? mode & ~mode_t{S_IRWXG | S_IRWXO} : mode;
    };
    // The temporary copy starts readable by its owner only whenever its final mode is set
    // afterwards; only a new file of the usual mode is created with it straight away.
    const mode_t createMode = existing || access == FileAccess::OwnerOnly ? 0600 : 0666;
    if (existing && (st.st_uid != ::geteuid() || st.st_gid != ::getegid())) {
        // The new file would belong to us; keep the existing owner by giving it to the copy, or,
        // where that is not allowed, by writing into the file itself.
        TemporarySibling temp(target, createMode);
        if (::fchown(temp.Fd(), st.st_uid, st.st_gid) == 0) {
            WriteAll(temp.Fd(), bytes, target);
            ::fchmod(temp.Fd(), modeFor(st.st_mode & 07777));
            temp.Commit();
            return;
        }
        RewriteInPlace(target, bytes, modeFor(st.st_mode & 07777), access);
        return;
    }
    TemporarySibling temp(target, createMode);
    WriteAll(temp.Fd(), bytes, target);
    if (existing)
        ::fchmod(temp.Fd(), modeFor(st.st_mode & 07777));
    else if (access == FileAccess::OwnerOnly)
        ::fchmod(temp.Fd(), 0600);
    temp.Commit();
}

void AppendToFile(const std::string& hostPath, std::string_view bytes) {
    UniqueFd fd(::open(hostPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666));
    if (!fd) {
        if (errno == ENOENT || errno == ENOTDIR) throw ComError(err::kPathNotFound, "Path not found: " + hostPath);
        throw OsError(errno, hostPath);
    }
    WriteAll(fd.Get(), bytes, hostPath);
    if (!fd.Close()) throw OsError(errno, hostPath);
}

void SafeFileCopy(const std::string& hostSource, const std::string& hostDestination, bool overwrite) {
    UniqueFd source(::open(hostSource.c_str(), O_RDONLY | O_CLOEXEC));
    if (!source) throw OsError(errno, hostSource);
    struct stat sourceStat {};
    if (::fstat(source.Get(), &sourceStat) != 0) throw OsError(errno, hostSource);
    if (S_ISDIR(sourceStat.st_mode)) throw ComError(err::kPathFileAccess, "Path/File access error: " + hostSource);

    struct stat destStat {};
    if (::stat(hostDestination.c_str(), &destStat) == 0) {
        if (sourceStat.st_dev == destStat.st_dev && sourceStat.st_ino == destStat.st_ino)
            throw ComError(err::kPathFileAccess, "Cannot copy a file onto itself: " + hostDestination);
        if (!overwrite) throw ComError(58, "File already exists: " + hostDestination);
    }
    CheckReplaceable(hostDestination);

    TemporarySibling temp(hostDestination, 0600);
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(source.Get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw OsError(errno, hostSource);
        }
        if (n == 0) break;
        WriteAll(temp.Fd(), std::string_view(buffer, static_cast<size_t>(n)), hostDestination);
    }
    ::fchmod(temp.Fd(), sourceStat.st_mode & 07777);
    const decltype(sourceStat.st_mtim) times[2] = {sourceStat.st_atim, sourceStat.st_mtim};
    ::futimens(temp.Fd(), times);
    temp.Commit();
}

}  // namespace cv
