/*
 * Runs VerifySQLDatabase from source files to an embedded target database and checks the tables
 * and the progress rows it leaves behind. AddSource builds a Jet-style file and registers it under
 * a tag, a database key such as "ARCHDB" selects that source, and the tables appear in the target
 * under upper-cased names with a suffix. Fakes record the source calls, history rows and message
 * boxes. The target connection and its catalogue are shared by the test body and the code it
 * calls.
 */
#include <gtest/gtest.h>

#include "platform/ErrorNumbers.h"
#include "schema/SqlSchema.h"
#include "transfer/TransferFixture.h"

namespace cv {
namespace {

using test::FakeSources;
using test::FakeWindow;
using test::HistoryRow;

// A build connection and catalogue on the embedded target, and Jet-style source files.
class SqlSchemaTest : public ::testing::Test {
protected:
    // The catalogue needs an open connection, so build is opened before it is attached.
    void SetUp() override {
        target = folder.File("target.db");
        build.Open(test::TargetConnectionString(target));
        catalog.SetActiveConnection(build);
    }

    // Both steps belong together: the file must exist on disk, and its path must be listed under
    // the tag by which the fake sources find it.
    void AddSource(const std::string& tag, const std::string& file, const std::vector<std::string>& statements) {
        test::MakeJetFile(folder.File(file), statements);
        sources.paths[tag] = folder.File(file);
    }

    // Columns of a target table: name, ADO type, size, nullable, identity.
    std::vector<std::string> TargetColumns(const std::string& table) {
        ado::Catalog fresh;
        // A separate catalogue reads the table back, so the answer does not depend on the state of
        // the one handed to VerifySQLDatabase.
        fresh.SetActiveConnection(build);
        std::vector<std::string> out;
        for (ado::Column& c : fresh.Tables().Item(table).Columns())
            out.push_back(c.Name() + " " + std::to_string(c.Type()) + " " + std::to_string(c.DefinedSize()) +
                          (c.Info().nullable ? " NULL" : " NOT NULL") + (c.Info().autoIncrement ? " IDENTITY" : ""));
        return out;
    }

    // Members are built in this order and destroyed in reverse. The folder therefore outlives the
    // connection to the file inside it, and run comes last because it is initialised from ui,
    // sources and window.
    test::TempDir folder;
    std::string target;
    ado::Connection build;
    ado::Catalog catalog;
    ScriptedUi ui;
    FakeSources sources;
    FakeWindow window;
    RunContext run{ui, sources, window, "ADOACCESS"};
};

TEST_F(SqlSchemaTest, CreatesEveryUserTableUnderItsSqlServerName) {
    AddSource("ARCH", "ARCHDB.MDB",
              {"CREATE TABLE [Newmain] ([DWGNO] TEXT(50), [SCALE] TEXT(10), [CHECKED] DATETIME, [NOTES] MEMO, "
               "[DONE] YESNO, [QTY] SHORT, [PRICE] CURRENCY, [WEIGHT] DOUBLE)",
               "CREATE TABLE [History] ([ID] DOUBLE, [SHORTDWGNO] TEXT(20), [AT] DATETIME)",
               "CREATE TABLE [XmsysTemp] ([A] LONG)", "CREATE TABLE [Users] ([N] COUNTER, [NAME] TEXT(30))"});
    {
        // A text column that allows zero-length strings becomes nullable.
        ado::Connection jet;
        jet.SetProvider("Microsoft.Jet.OLEDB.4.0");
        jet.Open(sources.paths["ARCH"], "Admin", "");
        ado::Catalog c;
        c.SetActiveConnection(jet);
        c.Tables().Item("Newmain").Columns().Item("DWGNO").PropertyItem(ado::kPropAllowZeroLength).SetValue(true);
    }
    // A table of the same name in another letter case is dropped with its rows.
    build.Execute("CREATE TABLE [newmain-arch] ([OLD] Int NULL)");
    // The row makes the later emptiness check meaningful: had the old table been kept, the row
    // would still be there.
    build.Execute("INSERT INTO [newmain-arch] ([OLD]) VALUES (1)");

    VerifySQLDatabase(run, "ARCHDB", catalog, build);

    // DWGNO is nullable through its zero-length flag. CHECKED never had that flag and is nullable
    // through the override for this table, while NOTES has neither and stays NOT NULL.
    EXPECT_EQ(TargetColumns("NEWMAIN-ARCH"),
              (std::vector<std::string>{"DWGNO 200 50 NULL", "SCALE 200 10 NULL", "CHECKED 135 8 NULL",
                                        "NOTES 201 0 NOT NULL", "DONE 2 2 NOT NULL", "QTY 3 4 NOT NULL",
                                        "PRICE 6 8 NOT NULL", "WEIGHT 5 8 NOT NULL"}));
    // ID was a DOUBLE in the source, and the override for HISTORY-ARCH makes it an Int identity.
    EXPECT_EQ(TargetColumns("HISTORY-ARCH"),
              (std::vector<std::string>{"ID 3 4 NOT NULL IDENTITY", "SHORTDWGNO 200 20 NULL", "AT 135 8 NOT NULL"}));
    EXPECT_EQ(TargetColumns("USERS-ARCH").front(), "N 3 4 NOT NULL IDENTITY");
    EXPECT_TRUE(test::ReadRows(test::TargetConnectionString(target), "SELECT * FROM [NEWMAIN-ARCH]").empty());

    // One history row per created table, newest first, with the upper-cased source name; the
    // MSYS table has none.
    ASSERT_EQ(window.rows.size(), 3u);
    // The newest row comes first, so reading from index 2 down to 0 restores the order in which
    // the tables were created.
    const std::vector<std::string> tables = {window.rows[2].table, window.rows[1].table, window.rows[0].table};
    EXPECT_EQ(tables, (std::vector<std::string>{"NEWMAIN", "HISTORY", "USERS"}));
    for (const HistoryRow& row : window.rows) {
        EXPECT_EQ(row.database, "ARCHDB");
        EXPECT_EQ(row.action, "Table Creation in progress");
        EXPECT_EQ(row.comment, "Table Created");
    }
    EXPECT_EQ(sources.calls, (std::vector<std::string>{"Open ARCH"}));
    EXPECT_TRUE(ui.Boxes().empty());
}

TEST_F(SqlSchemaTest, MainKeysReadTheMainConnectionAndNimboIsInitialised) {
    AddSource("MAIN", "TALDB.MDB", {"CREATE TABLE [Newmain] ([SCALE] TEXT(10))"});
    AddSource("NIMBO", "Nimbo.mdb", {"CREATE TABLE [Links] ([A] LONG)"});
    // MAIN is opened in advance and the call log is then emptied. What the log holds at the end
    // comes from VerifySQLDatabase, and it must not include a second opening of MAIN.
    sources.Open("MAIN");
    sources.calls.clear();

    VerifySQLDatabase(run, "MAINDB", catalog, build);
    VerifySQLDatabase(run, "nimbodb", catalog, build);

    // Tables from the main database keep their plain name, while those from NIMBO get the suffix.
    // The key is also accepted in lower case.
    EXPECT_EQ(TargetColumns("NEWMAIN"), (std::vector<std::string>{"SCALE 200 10 NULL"}));
    EXPECT_EQ(TargetColumns("LINKS-NIMBO"), (std::vector<std::string>{"A 3 4 NOT NULL"}));
    // The order matters here: InitNimbo has to come before the source is opened.
    EXPECT_EQ(sources.calls, (std::vector<std::string>{"InitNimbo", "Open NIMBO"}));
}

TEST_F(SqlSchemaTest, KeyWithoutSourceDatabaseCreatesNothingAndSaysSo) {
    // A key without a source is no error: the call returns normally, leaves one history row and
    // opens nothing.
    VerifySQLDatabase(run, "KELMSDB", catalog, build);
    ASSERT_EQ(window.rows.size(), 1u);
    EXPECT_EQ(window.rows[0].database, "KELMSDB");
    EXPECT_EQ(window.rows[0].action, "No source database");
    catalog.Tables().Refresh();
    EXPECT_EQ(catalog.Tables().Count(), 0u);
    EXPECT_TRUE(sources.calls.empty());
}

TEST_F(SqlSchemaTest, RefusedCreateStopsTheDatabaseAndKeepsEarlierTables) {
    AddSource("LOG", "TALLOG.MDB",
              {"CREATE TABLE [Good] ([A] LONG)", "CREATE TABLE [Odd] ([B] BYTE)", "CREATE TABLE [Later] ([C] LONG)"});
    // A BYTE column has type 17, which maps to no SQL type. The box appears first, then the create
    // statement without a type fails and the error reaches the caller.
    EXPECT_THROW(VerifySQLDatabase(run, "LOGDB", catalog, build), ComError);
    ASSERT_EQ(ui.BoxTexts(), (std::vector<std::string>{"Type 17 encountered"}));
    catalog.Tables().Refresh();
    EXPECT_TRUE(DoesTableExist1("GOOD-LOG", catalog.Tables()));
    EXPECT_FALSE(DoesTableExist1("LATER-LOG", catalog.Tables()));
    // Rows exist for GOOD and ODD but not for LATER, which was never reached. The row for ODD is
    // there with an empty comment, so a row is added before its table is created and gets "Table
    // Created" only on success.
    ASSERT_EQ(window.rows.size(), 2u);
    EXPECT_EQ(window.rows[0].table, "ODD");
    EXPECT_EQ(window.rows[0].comment, "");
}

TEST_F(SqlSchemaTest, TableExistenceIgnoresCase) {
    catalog.Tables().Refresh();
    EXPECT_FALSE(DoesTableExist1("NEWMAIN", catalog.Tables()));
    build.Execute("CREATE TABLE [NewMain-Scan] ([A] Int NULL)");
    catalog.Tables().Refresh();
    EXPECT_TRUE(DoesTableExist1("NEWMAIN-SCAN", catalog.Tables()));
    EXPECT_TRUE(DoesTableExist1("newmain-scan", catalog.Tables()));
    // The whole name has to match: NEWMAIN is not found merely because NewMain-Scan begins with
    // it.
    EXPECT_FALSE(DoesTableExist1("NEWMAIN", catalog.Tables()));
}

}  // namespace
}  // namespace cv
