// Another process writing to the same file holds its write lock for a moment. A copy's transaction
// waits for it, up to the connection's busy time-out, instead of failing at once with "database is
// locked"; a lock held longer ends the wait with the lock message, as a fault of the target.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <ostream>

#include "../AdoTestSupport.h"
#include "support/HoldingChild.h"
#include "platform/ErrorNumbers.h"
#include "platform/ado/Connection.h"
#include "platform/ado/ProviderError.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/sqlite/SqliteFactory.h"

namespace cv::ado::test {
namespace {

using Clock = std::chrono::steady_clock;

// A writer in another program: opens the file with SQLite's own API, takes the write lock and
// writes a row into a table of its own, then commits after holdMs, or once released (holdMs < 0).
cv::testsupport::HoldingChild LockHolder(const std::string& path, int holdMs) {
    auto db = std::make_shared<sqlite3*>(nullptr);
    return cv::testsupport::HoldingChild(
        [path, db] {
            sqlite3_open_v2(path.c_str(), db.get(), SQLITE_OPEN_READWRITE, nullptr);
            sqlite3_busy_timeout(*db, 10000);
            return sqlite3_exec(*db, "BEGIN IMMEDIATE; CREATE TABLE \"Other\" (\"N\"); INSERT INTO \"Other\" VALUES (1)",
                                nullptr, nullptr, nullptr) == SQLITE_OK;
        },
        [db] { return sqlite3_exec(*db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK; }, holdMs);
}

struct Dialect {
    const char* provider;
    const char* createTable;  // the copy's destination, numbered by the engine
};

void PrintTo(const Dialect& dialect, std::ostream* out) { *out << dialect.provider; }

const Dialect kDialects[] = {
    {"Microsoft.Jet.OLEDB.4.0", "CREATE TABLE [T] ([ID] COUNTER, [A] TEXT(10))"},
    {"SQLite", "CREATE TABLE [T] ([ID] Int IDENTITY(1,1) NOT NULL, [A] VARCHAR(10) NULL)"},
};

class WriteLockWait : public ::testing::TestWithParam<Dialect> {
protected:
    void SetUp() override {
        path = folder.File("target.db");
        if (std::string(GetParam().provider) != "SQLite") sqlite::CreateJetStyleFile(path);
        connection.SetProvider(GetParam().provider);
        connection.Open("Data Source=" + path);
        connection.Execute(GetParam().createTable);
    }
    // What a copy does with each batch: a transaction of rows added through a record set, each
    // numbered by the engine (which reads the counter before the first row is written).
    void CopyRows(int rows) {
        Recordset out;
        out.Open("SELECT * FROM [T]", connection, CursorType::Keyset, LockType::Optimistic);
        ASSERT_TRUE(connection.Session()->BeginTransaction());
        for (int i = 0; i < rows; ++i) {
            out.AddNew();
            out.Fields()["A"] = Variant("row");
            out.Update();
        }
        connection.Session()->CommitTransaction();
    }
    int64_t Count(const char* table) {
        Recordset rs;
        rs.Open(std::string("SELECT COUNT(*) FROM [") + table + "]", connection);
        return rs.Fields()[0].Value().CLng();
    }
    TempFolder folder;
    std::string path;
    Connection connection;
};

TEST_P(WriteLockWait, ACopyWaitsForAShortLockOfAnotherProcess) {
    auto holder = LockHolder(path, 1000);
    ASSERT_TRUE(holder.Took());
    const auto start = Clock::now();
    ASSERT_NO_THROW(CopyRows(3));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(800)) << "it waited for the holder";
    EXPECT_TRUE(holder.Finished()) << "the holder committed";
    EXPECT_EQ(Count("T"), 3);
    EXPECT_EQ(Count("Other"), 1);
}

INSTANTIATE_TEST_SUITE_P(BothDialects, WriteLockWait, ::testing::ValuesIn(kDialects),
                         [](const auto& info) { return std::string(info.param.provider == std::string("SQLite") ? "Target" : "Jet"); });

TEST(WriteLockWaitTarget, ALockHeldLongerEndsTheWaitWithTheLockMessage) {
    TempFolder folder;
    const std::string path = folder.File("target.db");
    Connection connection;
    connection.Open("Provider=SQLite;Data Source=" + path);
    connection.Execute("CREATE TABLE [T] ([A] VARCHAR(10) NULL)");
    auto holder = LockHolder(path, -1);
    ASSERT_TRUE(holder.Took());
    const auto start = Clock::now();
    try {
        connection.Session()->BeginTransaction();
        ADD_FAILURE() << "the lock was taken";
    } catch (const ComError& error) {
        EXPECT_EQ(error.Number(), err::kFail);
        EXPECT_EQ(error.Description(), "Lock request time out period exceeded.");
        EXPECT_TRUE(IsTargetFault(error)) << "a copy ends rather than refusing row after row";
    }
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(4500)) << "it waited the busy time-out";
    EXPECT_LT(waited, std::chrono::seconds(10));
    holder.Release();
    EXPECT_TRUE(holder.Finished());
}

}  // namespace
}  // namespace cv::ado::test
