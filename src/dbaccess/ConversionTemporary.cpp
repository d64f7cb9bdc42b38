#include "dbaccess/ConversionTemporary.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <random>

#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"

namespace cv {

namespace fs = std::filesystem;

namespace {

constexpr const char* kMarker = ".converting-";
constexpr size_t kRandomDigits = 8;
// What SQLite may keep beside the copy while it writes.
constexpr const char* kSideFiles[] = {"-journal", "-wal", "-shm"};
// A copy is unlocked only while its conversion makes it (milliseconds); one younger than this whose
// writer may still run is left alone.
constexpr time_t kBeingMadeSeconds = 60;

bool SameFile(int fd, const std::string& path) {
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

void RemoveWithSideFiles(const std::string& path) {
    ::unlink(path.c_str());
    for (const char* side : kSideFiles) ::unlink((path + side).c_str());
}

bool IsHex(std::string_view text) {
    return text.size() == kRandomDigits && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// What follows the marker in a copy's name: "<pid>-<8 hex digits>", or the 8 hex digits alone as
// earlier versions wrote it. The writer's process id, when the name has one.
struct CopyName {
    std::optional<pid_t> writer;
};

std::optional<CopyName> ParseCopyName(std::string_view rest) {
    if (IsHex(rest)) return CopyName{};
    const auto dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > 9 || !IsHex(rest.substr(dash + 1))) return std::nullopt;
    const std::string_view digits = rest.substr(0, dash);
    if (digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    return CopyName{static_cast<pid_t>(std::stol(std::string(digits)))};
}

// True when a process of that id runs here (possibly another user's).
bool ProcessRuns(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// Removes path when no process holds its lock and it is not being made. The lock is taken before
// the name is checked again, so a conversion that locks its copy after this look cannot lose it.
bool RemoveIfAbandoned(const std::string& path, const CopyName& name) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd) return false;
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) return false;  // held, or no locks here: keep it
    if (!SameFile(fd.Get(), path)) return false;
    // Between its creation and its lock a copy is unheld; its writer is then alive and the copy new.
    // A writer known to be gone (its id runs no process here) settles it at once.
    const bool young = std::time(nullptr) - st.st_mtime < kBeingMadeSeconds;
    if (young && (!name.writer || ProcessRuns(*name.writer))) return false;
    RemoveWithSideFiles(path);
    return true;
}

}  // namespace

ConversionTemporary::ConversionTemporary(const std::string& destinationHost,
                                         const std::function<void(const std::string& hostPath)>& create) {
    std::random_device random;
    const std::string stem = destinationHost + kMarker + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[kRandomDigits + 1];
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
        const std::string candidate = stem + suffix;
        std::error_code error;
        if (fs::exists(candidate, error) || error) continue;
        create(candidate);
        UniqueFd fd(::open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!fd && errno == ENOENT) continue;  // taken for a leftover by a conversion elsewhere
        if (!fd) {
            const int failure = errno;
            RemoveWithSideFiles(candidate);
            throw ComError(err::kFail, "Could not open '" + candidate + "': " + std::strerror(failure));
        }
        if (::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0) {
            if (!SameFile(fd.Get(), candidate)) continue;
        } else if (errno == EWOULDBLOCK) {
            // Another conversion is looking at it as a possible leftover: start afresh elsewhere.
            RemoveWithSideFiles(candidate);
            continue;
        }
        // (Without locks on this file system the copy is written unprotected; conversions here
        // cannot lock it either, so none of them takes it for a leftover.)
        path_ = candidate;
        lock_ = std::move(fd);
        return;
    }
    throw ComError(err::kFail, "Could not find a free temporary name beside '" + destinationHost + "'.");
}

ConversionTemporary::~ConversionTemporary() {
    // Removed while still locked, so no other conversion sees it unheld in between.
    if (!path_.empty()) RemoveWithSideFiles(path_);
}

std::vector<std::string> RemoveAbandonedConversions(const std::string& destinationHost) {
    const fs::path destination(destinationHost);
    const std::string prefix = destination.filename().string() + kMarker;
    const fs::path folder = destination.has_parent_path() ? destination.parent_path() : fs::path(".");
    std::vector<std::pair<std::string, CopyName>> copies;
    std::vector<std::string> sideFiles;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string_view rest = std::string_view(name).substr(prefix.size());
        if (const auto copy = ParseCopyName(rest)) {
            copies.emplace_back(it->path().string(), *copy);
            continue;
        }
        for (const std::string_view side : kSideFiles)
            if (rest.ends_with(side) && ParseCopyName(rest.substr(0, rest.size() - side.size())))
                sideFiles.push_back(it->path().string());
    }
    std::vector<std::string> removed;
    for (const auto& [path, name] : copies)
        if (RemoveIfAbandoned(path, name)) removed.push_back(path);
    // A journal whose copy is gone belongs to nobody (a kill while a copy was being removed).
    for (const std::string& side : sideFiles) {
        const std::string copy = side.substr(0, side.rfind('-'));
        std::error_code ignored;
        if (!fs::exists(copy, ignored)) fs::remove(side, ignored);
    }
    return removed;
}

}  // namespace cv
