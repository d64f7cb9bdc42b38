/*
 * Takes the build lock without waiting and keeps it as an open descriptor, where -1 stands for an
 * object that holds nothing.
 */
#include "platform/ado/sqlite/SqliteTargetLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace cv::ado::sqlite {

SqliteTargetLock::~SqliteTargetLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the descriptor releases the lock
}

std::unique_ptr<SqliteTargetLock> SqliteTargetLock::TryTake(const std::string& databasePath) {
    const int fd = ::open(LockFilePath(databasePath).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return std::unique_ptr<SqliteTargetLock>(new SqliteTargetLock(-1));
    int rc = 0;
    // A signal can interrupt flock, so EINTR means another try, not a failure.
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Read before close, which may overwrite errno.
        const bool heldElsewhere = errno == EWOULDBLOCK;
        ::close(fd);
        if (heldElsewhere) return nullptr;
        // A file system without flock: there is nothing to hold.
        return std::unique_ptr<SqliteTargetLock>(new SqliteTargetLock(-1));
    }
    return std::unique_ptr<SqliteTargetLock>(new SqliteTargetLock(fd));
}

}  // namespace cv::ado::sqlite
