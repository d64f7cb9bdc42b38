/*
 * Runs TransferDb end to end on real database files: Jet-style sources in a temporary folder, a
 * SQLite file in the place of SQL Server, and fakes that record history rows, message boxes and
 * calls on the sources. A test prepares what source and target tables it needs, calls TransferDb
 * with a database key, then compares those records and the target's rows. Target tables have to
 * exist before the run, because a source table without a counterpart is passed over. Rows are
 * counted through a separate connection, so they reflect what the run committed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "transfer/CopySummary.h"
#include "transfer/SmallDisk.h"
#include "transfer/TransferDb.h"
#include "transfer/TransferFixture.h"

namespace cv {
namespace {

using test::HistoryRow;

// Jet-style source files, the embedded target as the SQL Server database, and the window.
class TransferDbTest : public ::testing::Test {
public:
    void SetUp() override {
        targetPath = folder.File("target.db");
        window.loginScript = test::TargetConnectionString(targetPath);
        window.login.password = "582916";
        // The run opens the same file through the window's login script, so tables created on this
        // connection are the ones the transfer finds.
        target.Open(window.loginScript);
    }

    // FakeSources looks the path up under the exact tag, case included, and throws for a tag that
    // was never added here.
    void AddSource(const std::string& tag, const std::string& file, const std::vector<std::string>& statements) {
        test::MakeJetFile(folder.File(file), statements);
        sources.paths[tag] = folder.File(file);
    }

    // The history oldest first, each row as "table|action|comment" plus "|red" when coloured.
    std::vector<std::string> History(const std::string& database) {
        std::vector<std::string> out;
        for (auto row = window.rows.rbegin(); row != window.rows.rend(); ++row) {
            // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
            // returning void.
            EXPECT_EQ(row->database, database);
            out.push_back(row->table + "|" + row->action + "|" + row->comment + (row->red ? "|red" : ""));
        }
        return out;
    }

    // Reads through the window's current login script, so the count follows a test that points the
    // run at another target.
    std::size_t TargetRows(const std::string& table) {
        return test::ReadRows(window.loginScript, "SELECT * FROM [" + table + "]").size();
    }

    // Declared first so that it is destroyed last, after the connections that use files in it.
    test::TempDir folder;
    std::string targetPath;
    ado::Connection target;
    ScriptedUi ui;
    test::FakeSources sources;
    test::FakeWindow window;
    // Declared last because it is built from the members above, which are initialised in
    // declaration order.
    RunContext run{ui, sources, window, "ADOACCESS"};
};

// Table names are matched without regard to case once the source's tag is appended: Newmain goes
// to NEWMAIN-ARCH and Users to users-arch. Orphan has no counterpart, so it leaves neither a
// history row nor a box.
TEST_F(TransferDbTest, CopiesEveryTableThatExistsInSqlServer) {
    AddSource("ARCH", "ARCHDB.MDB",
              {"CREATE TABLE [Newmain] ([DWGNO] TEXT(10))", "INSERT INTO [Newmain] ([DWGNO]) VALUES ('A')",
               "INSERT INTO [Newmain] ([DWGNO]) VALUES ('B')", "CREATE TABLE [Orphan] ([X] LONG)",
               "INSERT INTO [Orphan] ([X]) VALUES (1)", "CREATE TABLE [Users] ([NAME] TEXT(10))",
               "INSERT INTO [Users] ([NAME]) VALUES ('u')"});
    target.Execute("CREATE TABLE [NEWMAIN-ARCH] ([DWGNO] VARCHAR(10) NULL)");
    target.Execute("CREATE TABLE [users-arch] ([NAME] VARCHAR(10) NULL)");
    target.Execute("INSERT INTO [users-arch] ([NAME]) VALUES ('kept')");

    TransferDb(run, "ARCHDB");

    EXPECT_EQ(History("ARCHDB"), (std::vector<std::string>{
                                     "n/a|About to open input Database|",
                                     "n/a|About to set active connection|",
                                     "Newmain|Starting Transfer|Copy Complete 2  of 2",
                                     "Users|Starting Transfer|Copy Complete 1  of 1",
                                 }));
    EXPECT_EQ(TargetRows("NEWMAIN-ARCH"), 2u);
    EXPECT_EQ(TargetRows("USERS-ARCH"), 2u);  // added to the rows already there
    EXPECT_TRUE(ui.Boxes().empty());
    // One open and one close serve both tables; the source is not reopened for each.
    EXPECT_EQ(sources.calls, (std::vector<std::string>{"Open ARCH", "Close ARCH"}));
    EXPECT_EQ(ui.BusyChanges(), (std::vector<bool>{true, false}));
    // Fatal, since the next line dereferences the slot.
    ASSERT_TRUE(window.slot);
    EXPECT_EQ(window.slot->State(), ado::kStateOpen);  // the build closes the slot's connection
}

TEST_F(TransferDbTest, ClearDestinationEmptiesTheTableAndShortCopiesAreRed) {
    // N is text here but a required Int in the target, so a row whose N is no number cannot be
    // stored.
    AddSource("MAIN", "TALDB.MDB", {"CREATE TABLE [T] ([DWGNO] TEXT(10), [N] TEXT(10))"});
    for (int i = 1; i <= 12; ++i) {
        ado::Connection& main = sources.Connection("MAIN");
        // The first pass opens the connection and it stays open: FakeSources never closes MAIN and
        // skips opening what is already open, so the run reads through this same connection.
        if (main.State() == ado::kStateClosed) main.Open(sources.paths["MAIN"], "Admin", "");
        // Rows 3 and 8 get 'x' and are refused, which leaves 10 of 12.
        main.Execute("INSERT INTO [T] ([DWGNO], [N]) VALUES ('D" + std::to_string(i) + "', '" +
                     (i == 3 || i == 8 ? std::string("x") : std::to_string(i)) + "')");
    }
    target.Execute("CREATE TABLE [T] ([DWGNO] VARCHAR(10) NULL,[N] Int NOT NULL)");
    // Would make the final count 11 if the destination were not cleared first.
    target.Execute("INSERT INTO [T] ([DWGNO],[N]) VALUES ('old', 0)");
    window.clearDestination = true;

    TransferDb(run, "TALDB");

    EXPECT_EQ(History("TALDB").back(), "T|Starting Transfer|Copy Complete 10  of 12|red");
    EXPECT_EQ(TargetRows("T"), 10u);
    // Two rows are refused, but only one box appears for the table.
    EXPECT_EQ(ui.BoxTexts(),
              (std::vector<std::string>{"CopyTableContents:The value of field 'N' cannot be Null (the field is required)."}));
}

// Both keys read the source tagged MAIN and write to the table without a suffix. Nothing is
// cleared between the runs, so the single row arrives twice.
TEST_F(TransferDbTest, MainKeysCopyTheSameMainDatabase) {
    AddSource("MAIN", "TALDB.MDB", {"CREATE TABLE [Newmain] ([DWGNO] TEXT(10))",
                                    "INSERT INTO [Newmain] ([DWGNO]) VALUES ('A')"});
    target.Execute("CREATE TABLE [NEWMAIN] ([DWGNO] VARCHAR(10) NULL)");
    EXPECT_TRUE(TransferDb(run, "MAINDB"));
    EXPECT_TRUE(TransferDb(run, "TALDB"));
    EXPECT_EQ(TargetRows("NEWMAIN"), 2u);
    EXPECT_TRUE(ui.Boxes().empty());
}

// Renewing replaces the SCAN entry with a new, closed connection, so it has to come before the
// open. An empty table still gets its row, 0 of 0, and is not red because nothing fell short.
TEST_F(TransferDbTest, ScanGetsAFreshConnectionBeforeItOpens) {
    AddSource("SCAN", "SCANDB.MDB", {"CREATE TABLE [Newmain] ([DWGNO] TEXT(10))"});
    target.Execute("CREATE TABLE [NEWMAIN-SCAN] ([DWGNO] VARCHAR(10) NULL)");
    TransferDb(run, "SCAN");
    EXPECT_EQ(sources.calls, (std::vector<std::string>{"RenewScan", "Open SCAN", "Close SCAN"}));
    EXPECT_EQ(History("SCAN").back(), "Newmain|Starting Transfer|Copy Complete 0  of 0");
}

// A key without a source is reported in the history only: no box, and no call on the sources.
TEST_F(TransferDbTest, KeyWithoutSourceDatabaseCopiesNothing) {
    TransferDb(run, "KELMSDB");
    EXPECT_EQ(History("KELMSDB"), (std::vector<std::string>{"n/a|About to open input Database|",
                                                            "n/a|No source database|Nothing copied"}));
    EXPECT_TRUE(ui.Boxes().empty());
    EXPECT_TRUE(sources.calls.empty());
    EXPECT_FALSE(ui.IsBusy());
}

TEST_F(TransferDbTest, FailuresEndTheRunWithOneBoxAndAFailureRow) {
    struct Case {
        const char* name;
        std::function<void(TransferDbTest&)> arrange;
    } cases[] = {
        {"sql connection", [](TransferDbTest& t) { t.window.loginScript = "Provider=NoSuchProvider;Data Source=x"; }},
        {"source database", [](TransferDbTest& t) { t.sources.paths["LOG"] = t.folder.File("missing.mdb"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorders are emptied so that the checks below count this case alone.
        ui = ScriptedUi();
        window.rows.clear();
        sources.calls.clear();
        c.arrange(*this);

        // Neither is a fault of a target the transfer had reached: the run may go on.
        EXPECT_TRUE(TransferDb(run, "LOGDB"));

        ASSERT_EQ(ui.Boxes().size(), 1u);
        const RecordedBox& box = ui.Boxes()[0];
        EXPECT_EQ(box.title, "CV SQL Builder Error");
        EXPECT_EQ(box.icon, MsgIcon::Exclamation);
        EXPECT_EQ(box.buttons, MsgButtons::OkOnly);
        // The ending cut off below is 18 characters, the line break plus "Transfer Aborted"; a
        // shorter text would make the subtraction wrap around.
        ASSERT_GE(box.text.size(), 20u);
        EXPECT_EQ(box.text.rfind("TransferDb:", 0), 0u);
        EXPECT_EQ(box.text.substr(box.text.size() - 18), "\r\nTransfer Aborted");
        ASSERT_FALSE(window.rows.empty());
        EXPECT_EQ(window.rows[0].table, "");
        // The newest history row repeats the box text without its ending, and its table is blank
        // because no table had been started.
        EXPECT_EQ(window.rows[0].action, box.text.substr(0, box.text.size() - 18));
        EXPECT_FALSE(ui.IsBusy());
        EXPECT_EQ(std::count(sources.calls.begin(), sources.calls.end(), "Close LOG"), 0);
    }
}

// A target that fills up mid-table: one box for the whole run, the table's row red with the rows
// the target really holds, the run ended on its failure path, no later table started.
TEST_F(TransferDbTest, FullTargetEndsTheRunWithOneBoxAndHonestCounts) {
    test::SmallDisk disk("1m");
    if (!disk.Mounted()) GTEST_SKIP() << disk.Reason();
    // Only the run moves to the small disk; the fixture's own target connection stays on the
    // temporary folder.
    window.loginScript = test::TargetConnectionString(disk.File("target.db"));
    {
        // Scoped so that this connection is gone before the run opens the same file.
        ado::Connection full;
        full.Open(window.loginScript);
        full.Execute("CREATE TABLE [A_BIG] ([DWGNO] VARCHAR(20) NULL,[TITLE] VARCHAR(255) NULL)");
        full.Execute("CREATE TABLE [B_SMALL] ([N] Int NULL)");
    }
    AddSource("MAIN", "TALDB.MDB", {"CREATE TABLE [A_BIG] ([DWGNO] TEXT(20), [TITLE] TEXT(255))",
                                   "CREATE TABLE [B_SMALL] ([N] LONG)", "INSERT INTO [B_SMALL] ([N]) VALUES (1)"});
    {
        ado::Connection source;
        source.SetProvider("Microsoft.Jet.OLEDB.4.0");
        source.Open(folder.File("TALDB.MDB"), "Admin", "");
        ado::Recordset rs;
        rs.Open("SELECT * FROM [A_BIG]", source, ado::CursorType::Keyset, ado::LockType::Optimistic);
        // One transaction around all the inserts spares a commit for each row; it is committed
        // below only if it was really begun.
        const bool batched = source.Session()->BeginTransaction();
        for (int i = 1; i <= 20000; ++i) {
            rs.AddNew();
            rs.Fields().Item(0) = Variant("D" + std::to_string(i));
            // 20000 rows of 200 characters come to about 4 MB of text, more than the small disk
            // can take.
            rs.Fields().Item(1) = Variant(std::string(200, 'x'));
            rs.Update();
        }
        if (batched) source.Session()->CommitTransaction();
    }
    CopySummary summary;
    run.summary = &summary;

    // The run is told the target failed, so that it ends without a box of its own.
    EXPECT_FALSE(TransferDb(run, "TALDB"));

    ASSERT_EQ(ui.Boxes().size(), 1u) << ::testing::PrintToString(History("TALDB"));
    EXPECT_EQ(ui.Boxes()[0].text.rfind("TransferDb:", 0), 0u) << ui.Boxes()[0].text;
    // RawCount returns -1 when it cannot read the table; the cast turns that into a huge number,
    // which fails the next check.
    const auto held = static_cast<std::size_t>(test::RawCount(disk.File("target.db"), "A_BIG"));
    EXPECT_LT(held, 20000u);
    const auto history = History("TALDB");
    // Two opening rows, the row of A_BIG and the failure row; B_SMALL has none because it was
    // never started.
    ASSERT_EQ(history.size(), 4u) << ::testing::PrintToString(history);
    EXPECT_EQ(history[2], "A_BIG|Starting Transfer|Copy Complete " + std::to_string(held) + "  of 20000|red");
    EXPECT_EQ(history[3], "A_BIG|" + ui.Boxes()[0].text.substr(0, ui.Boxes()[0].text.size() - 18) + "|");
    ASSERT_EQ(summary.Tables().size(), 1u);
    EXPECT_EQ(summary.Tables()[0].copied, static_cast<int64_t>(held));
    // With 3000 rows held, for example, 17000 must be reported as not copied.
    EXPECT_EQ(summary.Tables()[0].NotCopied(), 20000 - static_cast<int64_t>(held));
}

}  // namespace
}  // namespace cv
