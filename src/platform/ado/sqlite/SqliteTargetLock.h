#pragma once

#include <memory>
#include <string>

namespace cv::ado::sqlite {

// An exclusive lock on a database file for one build: flock(2) on "<file>.lock" beside it, held
// until the object goes (or the process ends, however it ends). The lock is advisory: readers
// and SQLite's own locking are unaffected, and only a session that asks for it is kept out. A
// separate file is locked because closing any descriptor of the database file itself would drop
// SQLite's own POSIX locks on it.
class SqliteTargetLock {
public:
    ~SqliteTargetLock();
    SqliteTargetLock(const SqliteTargetLock&) = delete;
    SqliteTargetLock& operator=(const SqliteTargetLock&) = delete;

    // The lock on the database file at databasePath; nullptr when another holder has it. A lock
    // file that cannot be made (a read-only folder) leaves nothing to lock and gives an empty lock:
    // the target cannot be written there either, and its writes fail with their own error.
    static std::unique_ptr<SqliteTargetLock> TryTake(const std::string& databasePath);

    static std::string LockFilePath(const std::string& databasePath) { return databasePath + ".lock"; }

private:
    explicit SqliteTargetLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace cv::ado::sqlite
