#include "platform/ado/sqlite/SqliteCheckpointer.h"

#include <cstring>
#include <system_error>

namespace cv::ado::sqlite {

namespace {

// The log length, in pages, past which SQLite's automatic checkpoint runs.
constexpr int kPagesBeforeCheckpoint = 1000;
// The log starts again from its beginning only once a checkpoint has copied all of it; a writer
// that commits faster than the file takes the pages would make it grow without end. Past this
// length the writer checkpoints itself after waiting for the thread's checkpoint, as the automatic
// checkpoint does, so the log stays within a few megabytes.
constexpr int kPagesBeforeWriterCheckpoints = 4 * kPagesBeforeCheckpoint;

// Whether the writer's file keeps a write-ahead log.
bool KeepsLog(sqlite3* writer) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(writer, "PRAGMA journal_mode", -1, &raw, nullptr) != SQLITE_OK) return false;
    StatementHandle stmt(raw);
    if (sqlite3_step(stmt.get()) != SQLITE_ROW) return false;
    const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
    return mode != nullptr && std::strcmp(mode, "wal") == 0;
}

}  // namespace

std::unique_ptr<SqliteCheckpointer> SqliteCheckpointer::Start(sqlite3* writer) {
    const char* path = sqlite3_db_filename(writer, "main");
    if (path == nullptr || *path == '\0' || !KeepsLog(writer)) return nullptr;
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path, &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    DatabaseHandle own(raw);
    if (rc != SQLITE_OK) return nullptr;
    // The file's durability, as the writer keeps it: the log is synced before it is copied, the
    // file after.
    sqlite3_exec(own.get(), "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    std::unique_ptr<SqliteCheckpointer> checkpointer(new SqliteCheckpointer(writer, std::move(own)));
    try {
        checkpointer->thread_ = std::thread(&SqliteCheckpointer::Run, checkpointer.get());
    } catch (const std::system_error&) {
        return nullptr;
    }
    // Replaces the automatic checkpoint's hook.
    sqlite3_wal_hook(writer, &SqliteCheckpointer::Committed, checkpointer.get());
    return checkpointer;
}

SqliteCheckpointer::SqliteCheckpointer(sqlite3* writer, DatabaseHandle own) : writer_(writer), own_(std::move(own)) {}

SqliteCheckpointer::~SqliteCheckpointer() {
    if (thread_.joinable()) {
        sqlite3_wal_autocheckpoint(writer_, kPagesBeforeCheckpoint);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
}

int SqliteCheckpointer::Committed(void* self, sqlite3* writer, const char* database, int pages) {
    auto* checkpointer = static_cast<SqliteCheckpointer*>(self);
    if (pages < kPagesBeforeCheckpoint) return SQLITE_OK;
    if (pages >= kPagesBeforeWriterCheckpoints) {
        std::lock_guard<std::mutex> copying(checkpointer->copying_);
        sqlite3_wal_checkpoint_v2(writer, database, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        return SQLITE_OK;
    }
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(checkpointer->mutex_);
        wake = !checkpointer->wanted_;
        checkpointer->wanted_ = true;
    }
    if (wake) checkpointer->wake_.notify_one();
    return SQLITE_OK;
}

void SqliteCheckpointer::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return wanted_ || stopping_; });
        if (stopping_) return;
        wanted_ = false;
        lock.unlock();
        {
            // A failure (a full disk, say) leaves the pages in the log; the writer's own writes
            // report such faults where they matter.
            std::lock_guard<std::mutex> copying(copying_);
            sqlite3_wal_checkpoint_v2(own_.get(), "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        }
        lock.lock();
    }
}

}  // namespace cv::ado::sqlite
