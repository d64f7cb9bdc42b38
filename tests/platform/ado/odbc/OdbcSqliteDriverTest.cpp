// The engine through the real unixODBC driver manager and Debian's SQLite3 ODBC driver.
#include <gtest/gtest.h>

#include <algorithm>

#include "OdbcTestSupport.h"
#include "platform/ErrorNumbers.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/odbc/OdbcFactory.h"
#include "platform/ado/odbc/OdbcInserter.h"

namespace cv::ado::odbc::test {
namespace {

// Runs statements, cursors, prepared inserts and catalogue calls on an SQLite file and checks the
// values, types, counts and errors that come back. Before each fixture test, SetUp opens an engine
// session on a database in the fixture's own folder, so the tests create their own tables and can
// reuse names such as T. The last test goes through Connection instead, where failures arrive as
// ComError and the provider's records are read from the connection.
class OdbcSqliteDriver : public ::testing::Test {
protected:
    void SetUp() override {
        engine::OpenRequest request;
        request.provider = "MSDASQL";
        request.properties = ConnectionString::Parse("Driver=" + SqliteDriver() + ";Database=" + folder.File("x.db"));
        session = OpenOdbcSession(request, OdbcSettings{});
    }

    // Flattens the result row after row into one vector: column c of row r is at r * column count
    // + c, so with six columns index 7 is the second value of the second row. The column count is
    // written before the first fetch, so it is set even when no row comes back.
    std::vector<Variant> ReadAll(const std::string& sql, std::size_t* columnCount = nullptr) {
        auto cursor = session->OpenCursor(sql);
        if (columnCount) *columnCount = cursor->Columns().size();
        std::vector<Variant> values;
        while (cursor->Fetch())
            for (std::size_t i = 0; i < cursor->Columns().size(); ++i) values.push_back(cursor->Value(i));
        return values;
    }

    // Declared before the session because members are destroyed in reverse order: the fixture lets
    // go of its session before the folder goes.
    TempFolder folder;
    std::shared_ptr<engine::Session> session;
};

TEST_F(OdbcSqliteDriver, ExecuteCountsRowsAndCursorsGiveTypedValues) {
    int32_t affected = 0;
    // A statement without a result set gives back a null cursor, unlike the SELECT further down.
    EXPECT_EQ(session->Execute("CREATE TABLE [T] ([ID] int NOT NULL, [NAME] nvarchar(50) NULL, [AMOUNT] money NULL, "
                               "[WHEN] datetime NULL, [FLAG] bit NULL, [RATE] float NULL)",
                               &affected),
              nullptr);
    session->Execute("INSERT INTO [T] VALUES (1, 'Åse ø', 12.3456, '2004-03-02 10:30:00', 1, 2.5)", &affected);
    EXPECT_EQ(affected, 1);
    session->Execute("INSERT INTO [T] VALUES (2, NULL, NULL, NULL, 0, NULL)", nullptr);
    // With no WHERE clause this reaches both rows, replacing 2.5 in the first and NULL in the
    // second.
    session->Execute("UPDATE [T] SET [RATE] = 0.25", &affected);
    EXPECT_EQ(affected, 2);
    // The variable still holds 2 from the update, so reading 0 proves that a count of zero is
    // written too.
    session->Execute("DELETE FROM [T] WHERE [ID] = 99", &affected);
    EXPECT_EQ(affected, 0);

    auto cursor = session->Execute("SELECT * FROM [T] ORDER BY [ID]", nullptr);
    ASSERT_NE(cursor, nullptr);
    std::vector<int> types;
    for (const ColumnInfo& c : cursor->Columns()) types.push_back(c.type);
    // One type code per column in declared order: int gives 3, nvarchar 202, money 6, datetime
    // 135, bit 11 and float 5.
    EXPECT_EQ(types, (std::vector<int>{3, 202, 6, 135, 11, 5}));
    EXPECT_EQ(cursor->Columns()[1].baseTable, "T");
    EXPECT_EQ(cursor->Columns()[1].definedSize, 50);
    // This driver cannot say whether a result column takes NULL; the catalogue tells.
    EXPECT_FALSE(cursor->Columns()[0].nullable);
    EXPECT_TRUE(cursor->Columns()[1].nullable);
    ASSERT_TRUE(cursor->Fetch());
    EXPECT_EQ(cursor->Value(0), Variant(int32_t{1}));
    EXPECT_EQ(cursor->Value(1), Variant("Åse ø"));
    // Currency counts ten-thousandths, so 12.3456 is held as 123456.
    EXPECT_EQ(cursor->Value(2), Variant(Currency{123456}));
    // The whole part counts days and the fraction is the time of day: 0.4375 of 24 hours is 10.5
    // hours, or 10:30.
    EXPECT_EQ(cursor->Value(3), Variant(Date{38048.4375}));
    EXPECT_EQ(cursor->Value(4), Variant(true));
    EXPECT_EQ(cursor->Value(5), Variant(0.25));
    ASSERT_TRUE(cursor->Fetch());
    EXPECT_TRUE(cursor->Value(1).IsNull());
    EXPECT_TRUE(cursor->Value(3).IsNull());
    EXPECT_FALSE(cursor->Fetch());
    // Fetching again past the end must keep answering false.
    EXPECT_FALSE(cursor->Fetch());
    EXPECT_EQ(session->CountRows("SELECT * FROM [T] ORDER BY [ID]"), 2);
}

TEST_F(OdbcSqliteDriver, PreparedInsertKeepsEveryValueAndLeavesUnassignedColumnsToTheEngine) {
    session->Execute("CREATE TABLE [T] ([ID] INTEGER PRIMARY KEY AUTOINCREMENT, [NAME] nvarchar(50) NULL, "
                     "[MEMO] ntext NULL, [DATA] image NULL, [WHEN] datetime NULL, [AMOUNT] money NULL)",
                     nullptr);
    std::vector<ColumnInfo> columns = session->Catalog().Columns("T");
    ASSERT_EQ(columns.size(), 6u);
    auto inserter = session->PrepareInsert("T", columns);
    const std::string longText(20000, 'x');  // beyond one read piece
    const Bytes blob{0, 1, 2, 255, 0, 7};
    inserter->Insert({Variant(), Variant("first é"), Variant(longText), Variant(blob), Variant(Date{38048.5}),
                      Variant(Currency{-15000})});
    // Only the key is left unassigned here, so it is numbered 2; the other columns are given an
    // explicit NULL.
    inserter->Insert({Variant(), Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null()});
    inserter->Insert({Variant(int32_t{10}), Variant("it's [quoted]"), Variant(), Variant(), Variant(), Variant()});
    // These rows carry two values for six columns: a row may be shorter than the column list.
    // Their keys follow the given 10, so they start at 11 and stay out of the read below.
    for (int i = 0; i < 200; ++i) inserter->Insert({Variant(), Variant(std::to_string(i))});
    inserter.reset();

    // Keys 1, 2 and 10 match, and three rows of six columns make the 18 values.
    std::vector<Variant> v = ReadAll("SELECT * FROM [T] WHERE [ID] <= 10 ORDER BY [ID]");
    ASSERT_EQ(v.size(), 18u);
    EXPECT_EQ(v[0], Variant(int32_t{1}));  // numbered by the engine
    EXPECT_EQ(v[1], Variant("first é"));
    EXPECT_EQ(v[2], Variant(longText));
    EXPECT_EQ(v[3], Variant(blob));
    EXPECT_EQ(v[4], Variant(Date{38048.5}));
    EXPECT_EQ(v[5], Variant(Currency{-15000}));
    // Index 6 is the second row's key, so the NULL check covers 7 to 11, the rest of that row.
    for (int i = 7; i < 12; ++i) EXPECT_TRUE(v[i].IsNull()) << i;
    EXPECT_EQ(v[12], Variant(int32_t{10}));
    EXPECT_EQ(v[13], Variant("it's [quoted]"));
    EXPECT_EQ(session->CountRows("SELECT * FROM [T]"), 203);
}

TEST_F(OdbcSqliteDriver, CatalogueListsUserTablesAndColumnsInOrder) {
    session->Execute("CREATE TABLE [A_B] ([Z] int, [Y] varchar(20) NOT NULL, [X] decimal(12,3))", nullptr);
    session->Execute("CREATE TABLE [AXB] ([OTHER] int)", nullptr);
    session->Execute("CREATE TABLE [C] ([ID] INTEGER PRIMARY KEY AUTOINCREMENT)", nullptr);
    session->Execute("INSERT INTO [C] DEFAULT VALUES", nullptr);  // makes SQLite's own sqlite_sequence
    session->Execute("CREATE VIEW [V] AS SELECT [Z] FROM [A_B]", nullptr);

    std::vector<std::string> names;
    for (const TableInfo& t : session->Catalog().Tables()) names.push_back(t.name + ":" + t.type);
    // Sorted so that the check does not depend on the catalogue's order; in byte order X comes
    // before the underscore, which puts AXB ahead of A_B.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"AXB:TABLE", "A_B:TABLE", "C:TABLE", "V:VIEW"}));

    // In an ODBC search pattern an underscore matches any single character, so an unescaped lookup
    // could bring in AXB's column as well. Exactly three columns must come back, and the
    // lower-case name must still find the table.
    std::vector<ColumnInfo> columns = session->Catalog().Columns("a_b");
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0].name, "Z");
    EXPECT_EQ(columns[1].name, "Y");
    EXPECT_EQ(columns[1].type, 200);
    EXPECT_EQ(columns[1].definedSize, 20);
    EXPECT_FALSE(columns[1].nullable);
    EXPECT_EQ(columns[2].type, 131);

    // An unknown table raises an error rather than giving an empty column list.
    EXPECT_EQ(ErrorOf([&] { session->Catalog().Columns("MISSING"); }).Number(), cv::err::kNoTable);

    ColumnInfo added;
    added.name = "NOTE";
    added.type = 202;
    added.definedSize = 30;
    session->Catalog().AppendColumn("AXB", added);
    session->Catalog().AppendTable("NEW", {added});
    EXPECT_EQ(session->Catalog().Columns("AXB").back().name, "NOTE");
    session->Catalog().DeleteTable("NEW");
    EXPECT_EQ(ErrorOf([&] { session->Catalog().Columns("NEW"); }).Number(), cv::err::kNoTable);
}

TEST_F(OdbcSqliteDriver, FailuresKeepTheDriversRecords) {
    // This driver reports every failure as HY000 with SQLite's own code as the native error, so the
    // SQLSTATE table gives E_FAIL; the text and the native code still reach the caller.
    session->Execute("CREATE TABLE [T] ([ID] int NOT NULL UNIQUE)", nullptr);
    session->Execute("INSERT INTO [T] VALUES (1)", nullptr);
    struct Row {
        const char* sql;
        int32_t native;
        const char* words;
    };
    // The last two statements share native code 1, so only the message text tells a missing table
    // from a syntax error.
    for (Row row : {Row{"INSERT INTO [T] VALUES (1)", 19, "UNIQUE constraint failed"},
                    Row{"SELECT * FROM [NOPE]", 1, "no such table"}, Row{"SELEKT 1", 1, "syntax error"}}) {
        try {
            session->Execute(row.sql, nullptr);
            // Reached only when the statement did not throw, which would otherwise pass unnoticed.
            ADD_FAILURE() << row.sql;
        } catch (const ProviderFailure& failure) {
            EXPECT_EQ(failure.Number(), cv::err::kFail) << row.sql;
            ASSERT_FALSE(failure.Errors().empty());
            EXPECT_EQ(failure.Errors().front().sqlState, "HY000");
            EXPECT_EQ(failure.Errors().front().nativeError, row.native) << row.sql;
            EXPECT_NE(failure.Description().find(row.words), std::string::npos) << failure.Description();
        }
    }
    // The connection stays usable after a failure.
    EXPECT_EQ(session->CountRows("SELECT * FROM [T]"), 1);
}

TEST(OdbcConnection, OpensAnMsdasqlStringAndRecordsTheProviderErrorsOfAFailure) {
    TempFolder folder;
    Connection connection;
    connection.Open("Provider=MSDASQL;Driver=" + SqliteDriver() + ";Database=" + folder.File("c.db"));
    EXPECT_EQ(connection.State(), kStateOpen);
    // The name is wrapped in double quotes, so the closing bracket inside it stays single.
    EXPECT_EQ(connection.QuoteIdentifier("A]B"), "\"A]B\"");
    connection.Execute("CREATE TABLE [T] ([A] int)");
    int32_t affected = 0;
    connection.Execute("INSERT INTO [T] VALUES (5)", &affected);
    EXPECT_EQ(affected, 1);
    EXPECT_NE(ErrorOf([&] { connection.Execute("SELECT * FROM [NOPE]"); }).Number(), 0);
    ASSERT_FALSE(connection.Errors().empty());
    EXPECT_FALSE(connection.Errors().front().sqlState.empty());
    connection.Close();

    Connection missingDriver;
    ComError error = ErrorOf([&] { missingDriver.Open("Provider=MSDASQL;Driver=/nonexistent/libnone.so;PWD=hunter22"); });
    EXPECT_EQ(error.Number(), cv::err::kFail);
    EXPECT_EQ(missingDriver.State(), kStateClosed);
    // Without at least one record the loop below would pass without checking anything.
    ASSERT_FALSE(missingDriver.Errors().empty());
    for (const ProviderError& e : missingDriver.Errors()) EXPECT_EQ(e.description.find("hunter22"), std::string::npos);
}

}  // namespace
}  // namespace cv::ado::odbc::test
