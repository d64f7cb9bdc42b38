#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

#include "../AdoTestSupport.h"
#include "platform/ErrorNumbers.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

namespace cv::ado::test {
namespace {

// Record-set inserts inside a transaction run without the connection's triggers and number the
// identity column themselves; what the counting trigger gave must come out the same.

constexpr const char* kTable =
    "CREATE TABLE [T] ([ID] Int IDENTITY(1,1) NOT NULL,[CODE] VARCHAR(5) NOT NULL,[N] SMALLINT NULL)";

std::string ConnectionString(const std::string& path) { return "Provider=SQLite;Data Source=" + path; }

// Adds one row through the record set; a missing id is left to the engine.
void AddRow(Recordset& rs, std::optional<int32_t> id, const std::string& code) {
    rs.AddNew();
    if (id) rs.Fields()["ID"] = Variant(*id);
    rs.Fields()["CODE"] = Variant(code);
    rs.Update();
}

// "code=id" pairs in insertion order.
std::string Rows(Connection& c) {
    Recordset rs;
    rs.Open("SELECT [CODE], [ID] FROM [T] ORDER BY rowid", c);
    std::string out;
    while (!rs.Eof()) {
        out += rs.Fields()["CODE"].Value().CStr() + "=" + rs.Fields()["ID"].Value().CStr() + " ";
        rs.MoveNext();
    }
    return out;
}

TEST(TriggerFreeInsert, IdentityValuesAreKeptOrNumberedAsTheTriggerWouldAcrossEveryKindOfInsert) {
    TempFolder folder;
    const std::string path = folder.File("t.db");
    {
        Connection c;
        c.Open(ConnectionString(path));
        c.Execute(kTable);
        Recordset rs;
        rs.Open("SELECT * FROM [T]", c, CursorType::Keyset, LockType::Optimistic);
        ASSERT_TRUE(c.Session()->BeginTransaction());
        AddRow(rs, 10, "a");             // kept; the counter moves past it
        AddRow(rs, std::nullopt, "b");   // 11
        AddRow(rs, 5, "c");              // kept; the counter stays
        // Plain SQL in the same transaction numbers from what the record set numbered.
        c.Execute("INSERT INTO [T] ([CODE]) VALUES ('d')");  // 12
        AddRow(rs, std::nullopt, "e");   // 13
        // A refused row (CODE missing) numbers nothing.
        rs.AddNew();
        rs.Fields()["N"] = Variant(int32_t{1});
        EXPECT_EQ(ErrorNumberOf([&] { rs.Update(); }), err::kIntegrityViolation);
        AddRow(rs, std::nullopt, "f");   // 14
        c.Session()->CommitTransaction();
        // Without a transaction the triggers number the row.
        AddRow(rs, std::nullopt, "g");   // 15
        EXPECT_EQ(Rows(c), "a=10 b=11 c=5 d=12 e=13 f=14 g=15 ");
    }
    // The counter was saved with the rows: a new connection goes on from it.
    Connection c;
    c.Open(ConnectionString(path));
    Recordset rs;
    rs.Open("SELECT * FROM [T]", c, CursorType::Keyset, LockType::Optimistic);
    ASSERT_TRUE(c.Session()->BeginTransaction());
    AddRow(rs, std::nullopt, "h");  // 16
    c.Session()->CommitTransaction();
    c.Execute("INSERT INTO [T] ([CODE]) VALUES ('i')");  // 17
    EXPECT_EQ(Rows(c), "a=10 b=11 c=5 d=12 e=13 f=14 g=15 h=16 i=17 ");
}

TEST(TriggerFreeInsert, RolledBackRowsLeaveTheCounterAndPlainSqlStaysChecked) {
    TempFolder folder;
    Connection c;
    c.Open(ConnectionString(folder.File("t.db")));
    c.Execute(kTable);
    Recordset rs;
    rs.Open("SELECT * FROM [T]", c, CursorType::Keyset, LockType::Optimistic);
    ASSERT_TRUE(c.Session()->BeginTransaction());
    AddRow(rs, std::nullopt, "a");
    AddRow(rs, 40, "b");
    c.Session()->RollbackTransaction();
    ASSERT_TRUE(c.Session()->BeginTransaction());
    AddRow(rs, std::nullopt, "c");
    // The triggers are back for plain SQL after record-set inserts with them off.
    EXPECT_NE(ErrorNumberOf([&] { c.Execute("INSERT INTO [T] ([CODE]) VALUES ('toolong')"); }), 0);
    EXPECT_NE(ErrorNumberOf([&] { c.Execute("INSERT INTO [T] ([CODE], [N]) VALUES ('a', 99999)"); }), 0);
    EXPECT_NE(ErrorNumberOf([&] { c.Execute("UPDATE [T] SET [CODE] = NULL"); }), 0);
    c.Session()->CommitTransaction();
    EXPECT_EQ(Rows(c), "c=1 ");
}

TEST(TriggerFreeInsert, ATriggerOfAnotherProgramStillRunsForRecordSetInserts) {
    TempFolder folder;
    Connection c;
    c.Open(ConnectionString(folder.File("t.db")));
    c.Execute(kTable);
    c.Execute("CREATE TABLE [LOG] ([CODE] VARCHAR(5) NULL)");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(folder.File("t.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TRIGGER audit AFTER INSERT ON T BEGIN INSERT INTO LOG (CODE) VALUES (NEW.CODE); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    Recordset rs;
    rs.Open("SELECT * FROM [T]", c, CursorType::Keyset, LockType::Optimistic);
    ASSERT_TRUE(c.Session()->BeginTransaction());
    AddRow(rs, std::nullopt, "a");
    AddRow(rs, std::nullopt, "b");
    c.Session()->CommitTransaction();
    EXPECT_EQ(Rows(c), "a=1 b=2 ");
    Recordset log;
    log.Open("SELECT COUNT(*) AS N FROM [LOG]", c);
    EXPECT_EQ(log.Fields()["N"].Value().CLng(), 2);
}

}  // namespace
}  // namespace cv::ado::test
