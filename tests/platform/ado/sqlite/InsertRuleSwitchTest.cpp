/*
 * Checks when inserts into an embedded file may skip the rule checks done by the table's triggers.
 * A record set's prepared inserts may do so if its columns carry all the table's rules; plain SQL
 * on the same connection must still be refused when it breaks one. The tests cover the switch
 * through record sets, the comparison of column descriptions behind it, and files whose insert
 * trigger lacks the switch. Raw SQLite handles are used beside the connection to read and alter
 * what is really in the file.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "../AdoTestSupport.h"
#include "platform/ErrorNumbers.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/sqlite/SqliteMetadata.h"

namespace cv::ado::test {
namespace {

// The columns supply the rules the tests break: a length of 5 and a required value on CODE, and a
// 16-bit range and a number type on N.
constexpr const char* kTable =
    "CREATE TABLE [T] ([ID] Int IDENTITY(1,1) NOT NULL,[CODE] VARCHAR(5) NOT NULL,[N] SMALLINT NULL,"
    "[PRICE] MONEY NULL)";

std::string ConnectionString(const std::string& path) { return "Provider=SQLite;Data Source=" + path; }

// Runs SQL on the file below the data-access layer, as another program would.
std::string RawSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    std::string out;
    char* message = nullptr;
    // The callback runs once for each row and appends only its first column, with Null as nothing.
    // It must return 0, since any other value makes sqlite3_exec stop.
    sqlite3_exec(
        db, sql.c_str(),
        [](void* text, int, char** values, char**) {
            *static_cast<std::string*>(text) += values[0] ? values[0] : "";
            return 0;
        },
        &out, &message);
    // An error replaces whatever rows were gathered, so a caller expecting an empty string also
    // learns that the statement succeeded.
    if (message) out = std::string("error: ") + message;
    sqlite3_free(message);
    sqlite3_close(db);
    return out;
}

int64_t RowCount(Connection& c) {
    Recordset rs;
    rs.Open("SELECT COUNT(*) AS N FROM [T]", c);
    return rs.Fields()["N"].Value().CLng();
}

// Rules checked by plain SQL, whatever prepared inserts ran on the connection before.
void ExpectPlainSqlChecked(Connection& c) {
    // Each statement is meant to break one rule: seven characters for a length of 5, no CODE,
    // 99999 against a SMALLINT's limit of 32767, and text in a number column. None may leave a
    // row, which the callers confirm by counting rows afterwards.
    EXPECT_NE(ErrorNumberOf([&] { c.Execute("INSERT INTO [T] ([CODE]) VALUES ('toolong')"); }), 0)
        << "too long";
    EXPECT_NE(ErrorNumberOf([&] { c.Execute("INSERT INTO [T] ([N]) VALUES (1)"); }), 0) << "required";
    EXPECT_NE(ErrorNumberOf([&] { c.Execute("INSERT INTO [T] ([CODE], [N]) VALUES ('a', 99999)"); }), 0) << "range";
    EXPECT_NE(ErrorNumberOf([&] { c.Execute("INSERT INTO [T] ([CODE], [N]) VALUES ('a', 'x')"); }), 0) << "type";
}

TEST(InsertRuleSwitch, PreparedInsertsPassAndPlainSqlStaysChecked) {
    TempFolder folder;
    Connection c;
    c.Open(ConnectionString(folder.File("t.db")));
    c.Execute(kTable);
    Recordset rs;
    rs.Open("SELECT * FROM [T]", c, CursorType::Keyset, LockType::Optimistic);
    rs.AddNew();
    rs.Fields()["CODE"] = Variant("abcde");
    rs.Fields()["N"] = Variant(int32_t{7});
    rs.Update();
    // A refused row in between: the checks must come back on after it.
    rs.AddNew();
    rs.Fields()["N"] = Variant(int32_t{8});
    // CODE was left out, so the row is refused with the same number an integrity error has
    // elsewhere, even though this record set knows all the table's columns.
    EXPECT_EQ(ErrorNumberOf([&] { rs.Update(); }), err::kIntegrityViolation);
    ExpectPlainSqlChecked(c);
    rs.Close();
    EXPECT_EQ(RowCount(c), 1);
}

TEST(InsertRuleSwitch, ARecordsetMissingARequiredColumnKeepsTheEngineChecks) {
    TempFolder folder;
    Connection c;
    c.Open(ConnectionString(folder.File("t.db")));
    c.Execute(kTable);
    Recordset rs;
    // The record set knows only N, so it cannot notice by itself that CODE is missing; the refusal
    // has to come from the table's own checks.
    rs.Open("SELECT [N] FROM [T]", c, CursorType::Keyset, LockType::Optimistic);
    rs.AddNew();
    rs.Fields()["N"] = Variant(int32_t{1});
    EXPECT_NE(ErrorNumberOf([&] { rs.Update(); }), 0);  // CODE is required and was never given
    rs.Close();
    EXPECT_EQ(RowCount(c), 0);
}

TEST(InsertRuleSwitch, OnlyColumnsDescribedAsTheTableHasThemMaySkipTheChecks) {
    TempFolder folder;
    const std::string path = folder.File("t.db");
    Connection c;
    c.Open(ConnectionString(path));
    c.Execute(kTable);
    c.Close();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    using sqlite::Dialect;
    // The columns come in table order, ID, CODE, N, PRICE, so index 1 below is CODE and the last
    // one is PRICE. Unchanged, they cover the table's rules.
    auto columns = sqlite::meta::ReadColumns(db, "T", Dialect::Target);
    EXPECT_TRUE(sqlite::meta::InsertRulesCover(db, "T", columns, Dialect::Target));
    auto wider = columns;
    wider[1].definedSize = 50;  // CODE described wider than the table holds it
    // A text of, say, 20 characters would fit this description but not the table's five, so the
    // checks may not be skipped.
    EXPECT_FALSE(sqlite::meta::InsertRulesCover(db, "T", wider, Dialect::Target));
    auto withoutCode = columns;
    withoutCode.erase(withoutCode.begin() + 1);
    EXPECT_FALSE(sqlite::meta::InsertRulesCover(db, "T", withoutCode, Dialect::Target));
    auto withoutPrice = columns;
    withoutPrice.pop_back();  // PRICE may be Null and has no other rule than its type
    EXPECT_FALSE(sqlite::meta::InsertRulesCover(db, "T", withoutPrice, Dialect::Target));
    sqlite3_close(db);
}

TEST(InsertRuleSwitch, TriggersOfOlderFilesAreRebuiltOnOpenAndStillCheck) {
    TempFolder folder;
    const std::string path = folder.File("t.db");
    {
        // The inner scope closes this connection before the trigger is replaced below, so that the
        // later Open meets the altered file afresh.
        Connection c;
        c.Open(ConnectionString(path));
        c.Execute(kTable);
    }
    // An older file: the same insert trigger, always on.
    const std::string sql = RawSql(path, "SELECT sql FROM sqlite_master WHERE name = '__cv_ins_T'");
    const auto when = sql.find(" WHEN NOT cv_checks_off()");
    ASSERT_NE(when, std::string::npos) << sql;
    // Cuts the WHEN clause out and joins what stands before and after it, leaving a trigger that
    // is otherwise the same.
    const std::string old = sql.substr(0, when) + sql.substr(when + std::string(" WHEN NOT cv_checks_off()").size());
    EXPECT_EQ(RawSql(path, "DROP TRIGGER __cv_ins_T; " + old), "");
    EXPECT_EQ(RawSql(path, "SELECT instr(sql, 'cv_checks_off') > 0 FROM sqlite_master WHERE name = '__cv_ins_T'"),
              "0");

    Connection c;
    c.Open(ConnectionString(path));
    // Opening alone must have rebuilt the trigger: no statement has run on the connection yet, and
    // a separate handle already reads the clause in the file.
    EXPECT_EQ(RawSql(path, "SELECT instr(sql, 'cv_checks_off') > 0 FROM sqlite_master WHERE name = '__cv_ins_T'"),
              "1");
    ExpectPlainSqlChecked(c);
    Recordset rs;
    rs.Open("SELECT * FROM [T]", c, CursorType::Keyset, LockType::Optimistic);
    rs.AddNew();
    rs.Fields()["CODE"] = Variant("x");
    rs.Update();
    rs.Close();
    // Only the record set's row is there; the four plain inserts refused before it left nothing.
    EXPECT_EQ(RowCount(c), 1);
}

}  // namespace
}  // namespace cv::ado::test
