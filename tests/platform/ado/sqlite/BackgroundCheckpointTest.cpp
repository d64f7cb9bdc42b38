// A long copy into the embedded target commits batch after batch while its log is copied back into
// the file on another thread: the log stays a few megabytes long however much is written, and when
// the connection closes every row is in the file and the log is gone.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>

#include "../AdoTestSupport.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

namespace cv::ado::test {
namespace {

int64_t RowsInFile(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM \"T\"", -1, &stmt, nullptr);
    const int64_t rows = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

TEST(BackgroundCheckpoint, LongCopyKeepsTheLogShortAndEveryRowReachesTheFile) {
    TempFolder folder;
    const std::string path = folder.File("target.db");
    const std::string log = path + "-wal";
    constexpr int kBatches = 50;
    constexpr int kRowsPerBatch = 1000;
    std::uintmax_t longestLog = 0;
    {
        Connection target;
        target.Open("Provider=SQLite;Data Source=" + path);
        target.Execute("CREATE TABLE [T] ([N] Int NULL, [A] VARCHAR(2000) NULL)");
        Recordset out;
        out.Open("SELECT * FROM [T]", target, CursorType::Keyset, LockType::Optimistic);
        const std::string text(1000, 'x');  // 50 MB in all, far more than the log may hold
        for (int batch = 0; batch < kBatches; ++batch) {
            ASSERT_TRUE(target.Session()->BeginTransaction());
            for (int i = 0; i < kRowsPerBatch; ++i) {
                out.AddNew();
                out.Fields()["N"] = Variant(static_cast<int32_t>(batch * kRowsPerBatch + i));
                out.Fields()["A"] = Variant(text);
                out.Update();
            }
            target.Session()->CommitTransaction();
            if (std::filesystem::exists(log)) longestLog = std::max(longestLog, std::filesystem::file_size(log));
        }
        out.Close();
    }
    EXPECT_GT(longestLog, 0u) << "the target keeps a write-ahead log";
    EXPECT_LT(longestLog, 24u * 1024 * 1024) << "the log started again as its pages reached the file";
    EXPECT_FALSE(std::filesystem::exists(log)) << "closing copies the rest of the log and removes it";
    EXPECT_EQ(RowsInFile(path), int64_t{kBatches} * kRowsPerBatch);
}

// One transaction needs all its pages in the log until it commits, however long that makes the log
// (a build's DBSOURCE stamp rewrites a whole table in one statement). Once they have reached the
// file, the next commit starts the log again and cuts its file back, rather than leaving it at its
// longest for as long as the connection stays open.
TEST(BackgroundCheckpoint, TheLogIsCutBackAfterOneLongTransaction) {
    TempFolder folder;
    const std::string path = folder.File("target.db");
    const std::string log = path + "-wal";
    constexpr std::uintmax_t kKept = 32u * 1024 * 1024;
    Connection target;
    target.Open("Provider=SQLite;Data Source=" + path);
    target.Execute("CREATE TABLE [T] ([N] Int NULL, [A] VARCHAR(2000) NULL)");
    {
        Recordset out;
        out.Open("SELECT * FROM [T]", target, CursorType::Keyset, LockType::Optimistic);
        ASSERT_TRUE(target.Session()->BeginTransaction());
        const std::string text(1000, 'x');
        for (int i = 0; i < 40000; ++i) {
            out.AddNew();
            out.Fields()["N"] = Variant(int32_t{i});
            out.Fields()["A"] = Variant(text);
            out.Update();
        }
        target.Session()->CommitTransaction();
    }
    ASSERT_GT(std::filesystem::file_size(log), kKept) << "the transaction's pages were all in the log";
    target.Execute("INSERT INTO [T] ([N]) VALUES (-1)");
    target.Execute("INSERT INTO [T] ([N]) VALUES (-2)");
    EXPECT_LE(std::filesystem::file_size(log), kKept);
    EXPECT_EQ(RowsInFile(path), 40002);
}

}  // namespace
}  // namespace cv::ado::test
