#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/ado/sqlite/SqliteHandle.h"

namespace cv::ado::sqlite {

// Copies a target file's write-ahead log back into the file on a thread of its own, so that a long
// copy's commits do not wait for it. It does the work SQLite's automatic checkpoint would do on
// the committing thread: the writer's connection reports the log's length after each commit, and
// past the same length as the automatic checkpoint's the checkpointer is woken. It copies the log
// through a connection of its own in the passive mode, which neither blocks the writer nor waits
// for it; what it has not copied yet stays in the log, as safe there as in the file.
class SqliteCheckpointer {
public:
    // Takes over the writer connection's checkpoints; nullptr (the writer keeps checkpointing as
    // before) when the file has no log or no connection or thread can be had.
    static std::unique_ptr<SqliteCheckpointer> Start(sqlite3* writer);
    SqliteCheckpointer(const SqliteCheckpointer&) = delete;
    SqliteCheckpointer& operator=(const SqliteCheckpointer&) = delete;
    // Stops the thread and gives the writer its automatic checkpoint back. The writer's connection
    // must still be open; it is used from the thread that owns it.
    ~SqliteCheckpointer();

private:
    SqliteCheckpointer(sqlite3* writer, DatabaseHandle own);
    // The writer's hook, called after each commit with the log's length in pages.
    static int Committed(void* self, sqlite3* writer, const char* database, int pages);
    void Run();

    sqlite3* writer_;
    DatabaseHandle own_;
    std::mutex copying_;  // held while a checkpoint runs, by the thread or the writer
    std::mutex mutex_;
    std::condition_variable wake_;
    bool wanted_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace cv::ado::sqlite
