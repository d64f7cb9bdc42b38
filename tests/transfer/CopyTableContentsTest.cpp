#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/StopRequest.h"
#include "platform/variant/Conversions.h"
#include "support/FileBytes.h"
#include "transfer/CopyTableContents.h"
#include "transfer/RejectFile.h"
#include "transfer/SmallDisk.h"
#include "transfer/TransferFixture.h"

namespace cv {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// A Jet-style source file and the embedded target, both open.
class CopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        sourcePath = folder.File("TALDB.MDB");
        targetPath = folder.File("target.db");
        ado::sqlite::CreateJetStyleFile(sourcePath);
        source.SetProvider("Microsoft.Jet.OLEDB.4.0");
        source.Open(sourcePath, "Admin", "");
        target.Open(test::TargetConnectionString(targetPath));
    }

    // Adds source rows through AddNew, one vector of values per row in field order.
    void AddSourceRows(const std::string& table, const std::vector<std::vector<Variant>>& rows) {
        ado::Recordset rs;
        rs.Open("SELECT * FROM [" + table + "]", source, ado::CursorType::Keyset, ado::LockType::Optimistic);
        const bool batched = source.Session()->BeginTransaction();
        for (const auto& row : rows) {
            rs.AddNew();
            for (std::size_t i = 0; i < row.size(); ++i)
                if (!row[i].IsEmpty()) rs.Fields().Item(i) = row[i];
            rs.Update();
        }
        if (batched) source.Session()->CommitTransaction();
    }

    CopyCounts Copy(const std::string& from, const std::string& to) {
        return CopyTableContents(ui, source, target, from, to);
    }

    // Copies as a build does, listing the refused rows in rejects; boxes go to with.
    CopyCounts CopyListingRejects(const std::string& from, const std::string& to, Ui& with) {
        rejects.Start();
        return CopyTableContents(with, source, target, from, to, nullptr, CopyRecords{"TALDB", &rejects});
    }
    CopyCounts CopyListingRejects(const std::string& from, const std::string& to) {
        return CopyListingRejects(from, to, ui);
    }

    Rows Target(const std::string& sql) { return test::ReadRows(test::TargetConnectionString(targetPath), sql); }
    void SourceRowsToATableThatRollsBack(const std::string& moreSql = "");

    test::TempDir folder;
    std::string sourcePath, targetPath;
    ado::Connection source, target;
    ScriptedUi ui;
    RejectFile rejects{folder.File("rejects.tsv")};
};

TEST_F(CopyTest, MissingValuesArriveAsTheirDefaults) {
    source.Execute("CREATE TABLE [Newmain] ([DWGNO] TEXT(20), [SHEETNO] TEXT(5), [REVDESCRIPTION] TEXT(20), "
                   "[TITLE] TEXT(20), [QTY] LONG, [PRICE] CURRENCY, [DRAWN] DATETIME, [NOTES] MEMO)");
    target.Execute("CREATE TABLE [NEWMAIN] ([DWGNO] VARCHAR(20) NULL,[SHEETNO] VARCHAR(5) NULL,"
                   "[REVDESCRIPTION] VARCHAR(20) NULL,[TITLE] VARCHAR(20) NULL,[QTY] Int NULL,[PRICE] MONEY NULL,"
                   "[DRAWN] DATETIME NULL,[NOTES] TEXT NULL)");
    const Variant null = Variant::Null();
    AddSourceRows("Newmain", {
        {Variant("D-1"), null, null, null, null, null, null, null},
        {Variant("D-2"), Variant("A1"), Variant("rev"), Variant("t"), Variant(int32_t{7}), Variant(Currency{25000}),
         Variant(Date{DateSerial(2004, 3, 2)}), Variant("memo")},
        {Variant("D-3"), null, null, null, null, null, Variant(Date{DateSerial(1000, 1, 1)}), null},
        {Variant("D-4"), null, null, null, null, null, Variant(Date{0.0}), null},
    });

    const CopyCounts counts = Copy("Newmain", "NEWMAIN");

    EXPECT_EQ(counts.total, 4);
    EXPECT_EQ(counts.copied, 4);
    EXPECT_TRUE(ui.Boxes().empty());
    const std::string noDate = FormatGeneralDate(DateSerial(1900, 1, 1));
    EXPECT_EQ(Target("SELECT * FROM [NEWMAIN] ORDER BY [DWGNO]"),
              (Rows{{"D-1", "00", "0", "", "0", "<null>", noDate, ""},
                    {"D-2", "A1", "rev", "t", "7", "2.5", FormatGeneralDate(DateSerial(2004, 3, 2)), "memo"},
                    {"D-3", "00", "0", "", "0", "<null>", noDate, ""},
                    {"D-4", "00", "0", "", "0", "<null>", noDate, ""}}));
}

TEST_F(CopyTest, EmptySourceCopiesNothingAndShowsNothing) {
    source.Execute("CREATE TABLE [T] ([A] LONG)");
    target.Execute("CREATE TABLE [T] ([A] Int NOT NULL)");
    const CopyCounts counts = Copy("T", "T");
    EXPECT_EQ(counts.total, 0);
    EXPECT_EQ(counts.copied, 0);
    EXPECT_TRUE(ui.Boxes().empty());
    EXPECT_TRUE(Target("SELECT * FROM [T]").empty());
}

TEST_F(CopyTest, RefusedRowsAreCountedAndEachIntegrityMessageShownOnce) {
    source.Execute("CREATE TABLE [T] ([DWGNO] TEXT(10), [B] TEXT(10), [C] TEXT(10))");
    target.Execute("CREATE TABLE [T] ([DWGNO] VARCHAR(10) NULL,[B] Int NOT NULL,[C] Int NOT NULL)");
    std::vector<std::vector<Variant>> rows;
    for (int i = 1; i <= 12; ++i) {
        // Rows 4 and 9 hold a B that no Int takes, row 11 such a C: the destination refuses them.
        const std::string b = (i == 4 || i == 9) ? "x" : std::to_string(i);
        const std::string c = i == 11 ? "y" : std::to_string(i);
        rows.push_back({Variant("D" + std::to_string(i)), Variant(b), Variant(c)});
    }
    AddSourceRows("T", rows);

    const CopyCounts counts = Copy("T", "T");

    EXPECT_EQ(counts.total, 12);
    EXPECT_EQ(counts.copied, 9);
    ASSERT_EQ(ui.Boxes().size(), 2u);
    EXPECT_EQ(ui.Boxes()[0].text, "CopyTableContents:The value of field 'B' cannot be Null (the field is required).");
    EXPECT_EQ(ui.Boxes()[1].text, "CopyTableContents:The value of field 'C' cannot be Null (the field is required).");
    EXPECT_EQ(ui.Boxes()[0].title, kProgramTitle);
    EXPECT_EQ(ui.Boxes()[0].buttons, MsgButtons::OkOnly);
    EXPECT_EQ(Target("SELECT [DWGNO] FROM [T] WHERE [B] IN (4, 9) OR [C] = 11").size(), 0u);
    EXPECT_EQ(Target("SELECT [DWGNO] FROM [T]").size(), 9u);
}

TEST_F(CopyTest, IdentityColumnsKeepTheirSourceValues) {
    source.Execute("CREATE TABLE [History] ([ID] DOUBLE, [DWGNO] TEXT(10))");
    target.Execute("CREATE TABLE [HISTORY] ([ID] Int IDENTITY(1,1) NOT NULL,[DWGNO] VARCHAR(10) NULL)");
    AddSourceRows("History", {{Variant(5.0), Variant("a")}, {Variant(9.0), Variant("b")}, {Variant(20.0), Variant("c")}});
    EXPECT_EQ(Copy("History", "HISTORY").copied, 3);
    EXPECT_EQ(Target("SELECT [ID], [DWGNO] FROM [HISTORY] ORDER BY [ID]"),
              (Rows{{"5", "a"}, {"9", "b"}, {"20", "c"}}));
}

TEST_F(CopyTest, SourceFieldWithoutCounterpartIsLeftOut) {
    source.Execute("CREATE TABLE [T] ([A] LONG, [GONE] TEXT(10))");
    target.Execute("CREATE TABLE [T] ([A] Int NULL)");
    AddSourceRows("T", {{Variant(int32_t{1}), Variant("x")}});
    EXPECT_EQ(Copy("T", "T").copied, 1);
    EXPECT_EQ(Target("SELECT * FROM [T]"), (Rows{{"1"}}));
    EXPECT_TRUE(ui.Boxes().empty());
}

TEST_F(CopyTest, MissingTableShowsTheOpenFailure) {
    target.Execute("CREATE TABLE [T] ([A] Int NULL)");
    const CopyCounts counts = Copy("Absent", "T");
    EXPECT_EQ(counts.total, 0);
    EXPECT_EQ(counts.copied, 0);
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.Boxes()[0].text.rfind("CopyTableContents:", 0), 0u) << ui.Boxes()[0].text;
}

TEST_F(CopyTest, OtherRefusalNamesTheRowsDrawingNumber) {
    source.Execute("CREATE TABLE [T] ([DWGNO] TEXT(10))");
    target.Execute("CREATE TABLE [T] ([DWGNO] VARCHAR(10) NULL)");
    // A trigger that fails at run time with an error that is no column rule.
    test::RawSqlite(targetPath, "CREATE TRIGGER t_fail BEFORE INSERT ON \"T\" WHEN NEW.DWGNO = 'BAD' "
                                "BEGIN SELECT abs(-9223372036854775807 - 1); END;");
    target.Close();
    target.Open(test::TargetConnectionString(targetPath));
    AddSourceRows("T", {{Variant("OK1")}, {Variant("BAD")}, {Variant("OK2")}});

    const CopyCounts counts = Copy("T", "T");

    EXPECT_EQ(counts.copied, 2);
    ASSERT_EQ(ui.Boxes().size(), 1u);
    const std::string& text = ui.Boxes()[0].text;
    EXPECT_EQ(text.substr(text.size() - 4), "-BAD") << text;
    EXPECT_EQ(text.find("CopyTableContents:"), std::string::npos) << text;
}

// A box that waits for a person (a window) finds the rows saved before it committed, so the
// destination is not held locked while the box is up; boxes that do not wait leave the batch open.
TEST_F(CopyTest, RowsSavedBeforeAWaitingBoxAreCommittedFirst) {
    source.Execute("CREATE TABLE [T] ([N] TEXT(12))");
    target.Execute("CREATE TABLE [T] ([N] Int NOT NULL)");
    AddSourceRows("T", {{Variant("1")}, {Variant("2")}, {Variant("x")}, {Variant("4")}});

    struct WindowUi : ScriptedUi {
        std::string targetPath;
        std::vector<std::size_t> visibleAtBox;
        bool OkBoxesWait() const override { return true; }
        MsgAnswer MsgBox(const std::string& text, MsgButtons buttons, MsgIcon icon, const std::string& title) override {
            visibleAtBox.push_back(
                test::ReadRows(test::TargetConnectionString(targetPath), "SELECT [N] FROM [T]").size());
            return ScriptedUi::MsgBox(text, buttons, icon, title);
        }
    } window;
    window.targetPath = targetPath;
    const CopyCounts counts = CopyTableContents(window, source, target, "T", "T");
    EXPECT_EQ(counts.copied, 3);
    EXPECT_EQ(window.visibleAtBox, std::vector<std::size_t>{2});
    EXPECT_EQ(Target("SELECT [N] FROM [T]").size(), 3u);

    // The command line's boxes only report: the same rows arrive, committed at the end.
    target.Execute("DELETE FROM [T]");
    const CopyCounts scripted = Copy("T", "T");
    EXPECT_EQ(scripted.copied, 3);
    EXPECT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(Target("SELECT [N] FROM [T]").size(), 3u);
}

// A long copy commits in batches; neither a refused row nor an engine that rolls back a whole
// transaction may take saved rows with it.
TEST_F(CopyTest, BatchedCopyNeverLosesSavedRows) {
    source.Execute("CREATE TABLE [T] ([N] TEXT(12), [DWGNO] TEXT(10))");
    target.Execute("CREATE TABLE [T] ([N] Int NOT NULL,[DWGNO] VARCHAR(10) NULL)");
    test::RawSqlite(targetPath, "CREATE TRIGGER t_undo BEFORE INSERT ON \"T\" WHEN NEW.N = 7777 "
                                "BEGIN SELECT RAISE(ROLLBACK, 'whole transaction undone'); END;");
    target.Close();
    target.Open(test::TargetConnectionString(targetPath));
    const int kRows = 12000;
    std::vector<std::vector<Variant>> rows;
    for (int i = 1; i <= kRows; ++i)
        rows.push_back({Variant(std::to_string(i)), i == 2500 ? Variant::Null() : Variant("D" + std::to_string(i))});
    rows[2999][0] = Variant("not a number");  // row 3000: refused by the column rule
    AddSourceRows("T", rows);

    struct Progress : CopyProgress {
        int64_t lastDone = -1, lastTotal = -1;
        bool done = false;
        void TableProgress(const std::string&, int64_t d, int64_t t) override { lastDone = d, lastTotal = t; }
        void TableDone(const std::string&) override { done = true; }
    } progress;
    const CopyCounts counts = CopyTableContents(ui, source, target, "T", "T", &progress);

    EXPECT_EQ(counts.total, kRows);
    EXPECT_EQ(counts.copied, kRows - 2);
    EXPECT_EQ(progress.lastDone, kRows - 2);
    EXPECT_EQ(progress.lastTotal, kRows);
    EXPECT_TRUE(progress.done);
    // Everything saved is committed and visible to another connection.
    EXPECT_EQ(Target("SELECT [N] FROM [T]").size(), static_cast<std::size_t>(kRows - 2));
    EXPECT_TRUE(Target("SELECT [N] FROM [T] WHERE [N] IN (3000, 7777)").empty());
    EXPECT_EQ(Target("SELECT [N] FROM [T] WHERE [N] IN (7776, 7778)").size(), 2u);
    EXPECT_FALSE(target.Session()->InTransaction());
    // The window is yielded to at a bounded rate, not once per row.
    EXPECT_GE(ui.DoEventsCount(), 1);
    EXPECT_LT(ui.DoEventsCount(), kRows / 10);
}

// The lines of a reject file after its header, each split at its tabs.
std::vector<std::vector<std::string>> RejectLines(const std::string& path) {
    std::istringstream in(testsupport::ReadBytes(path));
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line + "\n", RejectFile::HeaderLine());
    std::vector<std::vector<std::string>> lines;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::istringstream cellsIn(line);
        std::string cell;
        while (std::getline(cellsIn, cell, '\t')) cells.push_back(cell);
        lines.push_back(std::move(cells));
    }
    return lines;
}

// Rows 1 to 300 of T go to a target table T whose repeated DWGNO rolls the transaction back: row 200
// repeats row 150's. moreSql runs on the target after the table is made.
void CopyTest::SourceRowsToATableThatRollsBack(const std::string& moreSql) {
    source.Execute("CREATE TABLE [T] ([N] TEXT(12), [DWGNO] TEXT(10))");
    target.Execute("CREATE TABLE [T] ([N] Int NOT NULL,[DWGNO] VARCHAR(10) NULL)");
    test::RawSqlite(targetPath, "ALTER TABLE \"T\" RENAME TO \"T_old\"; "
                                "CREATE TABLE \"T\" (\"N\" INTEGER NOT NULL, "
                                "\"DWGNO\" VARCHAR(10) UNIQUE ON CONFLICT ROLLBACK); DROP TABLE \"T_old\"; " +
                                    moreSql);
    target.Close();
    target.Open(test::TargetConnectionString(targetPath));
    std::vector<std::vector<Variant>> rows;
    for (int i = 1; i <= 300; ++i)
        rows.push_back({Variant(std::to_string(i)), Variant("D" + std::to_string(i == 200 ? 150 : i))});
    AddSourceRows("T", rows);
}

// A table whose refused row rolls back the whole transaction (a conflict clause that says so) has
// its rows inserted one at a time, so the rows saved before a refusal are written again, as ever.
TEST_F(CopyTest, ATargetThatRollsBackOnARefusalStillKeepsEverySavedRow) {
    SourceRowsToATableThatRollsBack();

    const CopyCounts counts = Copy("T", "T");

    EXPECT_FALSE(counts.fault) << *counts.fault;
    EXPECT_EQ(counts.copied, 299);
    EXPECT_EQ(counts.refused, 1);
    EXPECT_EQ(Target("SELECT [N] FROM [T]").size(), 299u);
    EXPECT_TRUE(Target("SELECT [N] FROM [T] WHERE [N] = 200").empty());
}

// A row saved before such a refusal that the target refuses when it is written again is counted
// out and listed in its place, ahead of the refusal that rolled the transaction back; whether that
// second refusal undoes only itself or, again, the whole transaction.
class RewriteRefusalTest : public CopyTest, public ::testing::WithParamInterface<const char*> {};

INSTANTIATE_TEST_SUITE_P(CopyTest, RewriteRefusalTest, ::testing::Values("ABORT", "ROLLBACK"));

TEST_P(RewriteRefusalTest, ARowRefusedWhenWrittenAgainIsCountedOutAndListedInItsPlace) {
    // Row 150 goes in the first time only: the connection's count of the changes it made, which a
    // rollback does not take back, is past 250 when the row is written again.
    SourceRowsToATableThatRollsBack("CREATE TRIGGER \"T_once\" BEFORE INSERT ON \"T\" "
                                    "WHEN NEW.\"N\" = 150 AND total_changes() > 250 "
                                    "BEGIN SELECT RAISE(" + std::string(GetParam()) + ", 'written once only'); END;");

    const CopyCounts counts = CopyListingRejects("T", "T");

    EXPECT_FALSE(counts.fault) << *counts.fault;
    EXPECT_EQ(counts.copied, 298);
    EXPECT_EQ(counts.refused, 2);
    EXPECT_EQ(Target("SELECT [N] FROM [T]").size(), 298u);
    EXPECT_TRUE(Target("SELECT [N] FROM [T] WHERE [N] IN (150, 200)").empty());
    const auto lines = RejectLines(rejects.Path());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0][3], "150");
    EXPECT_NE(lines[0][6].find("written once only"), std::string::npos) << lines[0][6];
    EXPECT_EQ(std::vector<std::string>(lines[0].begin() + 7, lines[0].end()), (std::vector<std::string>{"150", "D150"}));
    EXPECT_EQ(lines[1][3], "200");
    EXPECT_EQ(std::vector<std::string>(lines[1].begin() + 7, lines[1].end()), (std::vector<std::string>{"200", "D150"}));
}


// Two refusals share one integrity message and so one box; the reject file still lists all three
// refused rows, and source rows = copied + refused = what the target holds + the listed rows.
TEST_F(CopyTest, EveryRefusedRowIsCountedAndListedWhetherOrNotABoxShowsIt) {
    source.Execute("CREATE TABLE [T] ([DWGNO] TEXT(10), [B] TEXT(10), [C] TEXT(10))");
    target.Execute("CREATE TABLE [T2] ([DWGNO] VARCHAR(10) NULL,[B] Int NOT NULL,[C] Int NOT NULL)");
    std::vector<std::vector<Variant>> rows;
    for (int i = 1; i <= 12; ++i) {
        const std::string b = (i == 4 || i == 9) ? "x" : std::to_string(i);
        // Row 4's C is taken by the target as the number 4: the reject file lists it as the
        // target holds it.
        const std::string c = i == 11 ? "y\tz" : (i == 4 ? "04" : std::to_string(i));
        rows.push_back({Variant("D" + std::to_string(i)), Variant(b), Variant(c)});
    }
    AddSourceRows("T", rows);

    const CopyCounts counts = CopyListingRejects("T", "T2");

    EXPECT_EQ(counts.total, 12);
    EXPECT_EQ(counts.copied, 9);
    EXPECT_EQ(counts.refused, 3);
    EXPECT_FALSE(counts.fault);
    EXPECT_EQ(ui.Boxes().size(), 2u);
    EXPECT_EQ(Target("SELECT * FROM [T2]").size(), 9u);
    EXPECT_EQ(rejects.Rows(), 3);
    const auto lines = RejectLines(rejects.Path());
    ASSERT_EQ(lines.size(), 3u);
    const std::string reasonB = "CopyTableContents:The value of field 'B' cannot be Null (the field is required).";
    EXPECT_EQ(lines[0], (std::vector<std::string>{"TALDB", "T", "T2", "4", "D4", "B", reasonB, "D4", "x", "4"}));
    EXPECT_EQ(lines[1][3], "9");
    EXPECT_EQ(lines[1][6], reasonB);
    EXPECT_EQ(lines[2][3], "11");
    EXPECT_EQ(lines[2][5], "C");
    EXPECT_EQ(lines[2][9], "y\\tz");
}

// A box that waits commits what is saved, also while refusals made after the rows were saved are
// being reported: each later refusal still names its own row and is counted once.
TEST_F(CopyTest, WaitingBoxesBetweenLaterRefusalsKeepEachRefusalWithItsRow) {
    source.Execute("CREATE TABLE [T] ([DWGNO] TEXT(10), [N] TEXT(10))");
    target.Execute("CREATE TABLE [T] ([DWGNO] VARCHAR(10) NULL,[N] Int NOT NULL)");
    target.Execute("CREATE UNIQUE INDEX [T_N] ON [T] ([N])");
    std::vector<std::vector<Variant>> rows;
    // Rows 30, 31 and 40 repeat an earlier N; all three are found in one statement of held rows.
    for (int i = 1; i <= 100; ++i)
        rows.push_back({Variant("D" + std::to_string(i)), Variant(std::to_string(i == 30 || i == 31 || i == 40 ? i - 20 : i))});
    AddSourceRows("T", rows);
    struct WindowUi : ScriptedUi {
        bool OkBoxesWait() const override { return true; }
    } window;

    const CopyCounts counts = CopyListingRejects("T", "T", window);

    EXPECT_FALSE(counts.fault);
    EXPECT_EQ(counts.copied, 97);
    EXPECT_EQ(counts.refused, 3);
    EXPECT_EQ(Target("SELECT [N] FROM [T]").size(), 97u);
    const auto lines = RejectLines(rejects.Path());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ((std::vector<std::string>{lines[0][3], lines[0][7], lines[1][3], lines[1][7], lines[2][3], lines[2][7]}),
              (std::vector<std::string>{"30", "D30", "31", "D31", "40", "D40"}));
}

// Rows the target refuses only when they are sent (a repeated key; rows go many to a statement)
// are reported as the rows refused at once are: in the order of the rows, each box and reject line
// as it would have been, the line listing the values the source held.
TEST_F(CopyTest, RefusalsOfRowsSentLaterAreReportedInRowOrderAsTheyWouldBeAtOnce) {
    source.Execute("CREATE TABLE [T] ([DWGNO] TEXT(10), [B] TEXT(10), [C] TEXT(10))");
    target.Execute("CREATE TABLE [T] ([DWGNO] VARCHAR(10) NULL,[B] Int NOT NULL,[C] VARCHAR(10) NULL)");
    target.Execute("CREATE UNIQUE INDEX [T_DWGNO] ON [T] ([DWGNO])");
    std::vector<std::vector<Variant>> rows;
    for (int i = 1; i <= 150; ++i) {
        // Rows 20 and 101 repeat an earlier DWGNO; row 21's B is no number (refused at once).
        const int key = (i == 20 || i == 101) ? i - 15 : i;
        rows.push_back({Variant("D" + std::to_string(key)), Variant(i == 21 ? "x" : std::to_string(i)),
                        i % 2 ? Variant::Null() : Variant("c")});
    }
    AddSourceRows("T", rows);

    const CopyCounts counts = CopyListingRejects("T", "T");

    EXPECT_EQ(counts.total, 150);
    EXPECT_EQ(counts.copied, 147);
    EXPECT_EQ(counts.refused, 3);
    EXPECT_EQ(Target("SELECT * FROM [T]").size(), 147u);
    // A box whenever the integrity message changes: the repeated key's, B's, the key's again.
    const std::string reasonKey = "CopyTableContents:UNIQUE constraint failed: T.DWGNO";
    const std::string reasonB = "CopyTableContents:The value of field 'B' cannot be Null (the field is required).";
    ASSERT_EQ(ui.Boxes().size(), 3u);
    EXPECT_EQ(ui.Boxes()[0].text, reasonKey);
    EXPECT_EQ(ui.Boxes()[1].text, reasonB);
    EXPECT_EQ(ui.Boxes()[2].text, reasonKey);
    const auto lines = RejectLines(rejects.Path());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0][3], "20");
    EXPECT_EQ(lines[1][3], "21");
    EXPECT_EQ(lines[2][3], "101");
    // Row 101's C was Null in the source (the target was given its default): listed as Null.
    EXPECT_EQ(std::vector<std::string>(lines[2].begin() + 7, lines[2].end()),
              (std::vector<std::string>{"D86", "101", "\\N"}));
    EXPECT_EQ(std::vector<std::string>(lines[0].begin() + 7, lines[0].end()),
              (std::vector<std::string>{"D5", "20", "c"}));
}

// A destination table that cannot be opened takes none of the source's rows: they count as rows
// not copied, so the table cannot look complete.
TEST_F(CopyTest, DestinationThatCannotBeOpenedLeavesEverySourceRowUncopied) {
    source.Execute("CREATE TABLE [T] ([A] LONG)");
    AddSourceRows("T", {{Variant(int32_t{1})}, {Variant(int32_t{2})}, {Variant(int32_t{3})}});
    const CopyCounts counts = Copy("T", "NoSuchTable");
    EXPECT_EQ(counts.total, 3);
    EXPECT_EQ(counts.copied, 0);
    EXPECT_TRUE(counts.notOpened);
    EXPECT_EQ(ui.Boxes().size(), 1u);
}

// A stop asked for while the copy runs (here from the box of row 3) ends it at the next row
// boundary: the rows saved are committed, nothing after is begun.
TEST_F(CopyTest, StopRequestEndsTheCopyAtARowBoundaryWithTheSavedRowsCommitted) {
    source.Execute("CREATE TABLE [T] ([DWGNO] TEXT(10), [N] TEXT(10))");
    target.Execute("CREATE TABLE [T] ([DWGNO] VARCHAR(10) NULL,[N] Int NOT NULL)");
    AddSourceRows("T", {{Variant("a"), Variant("1")}, {Variant("b"), Variant("2")}, {Variant("c"), Variant("x")},
                        {Variant("d"), Variant("4")}, {Variant("e"), Variant("5")}});
    StopRequest stop;
    struct StoppingUi : ScriptedUi {
        StopRequest* stop = nullptr;
        MsgAnswer MsgBox(const std::string& text, MsgButtons buttons, MsgIcon icon, const std::string& title) override {
            stop->Request(15);
            return ScriptedUi::MsgBox(text, buttons, icon, title);
        }
    } stopping;
    stopping.stop = &stop;

    const CopyCounts counts = CopyTableContents(stopping, source, target, "T", "T", nullptr, CopyRecords{"K", nullptr, &stop});

    EXPECT_TRUE(counts.stopped);
    EXPECT_EQ(counts.total, 5);
    EXPECT_EQ(counts.copied, 2);
    EXPECT_EQ(counts.refused, 1);
    EXPECT_EQ(Target("SELECT [DWGNO] FROM [T] ORDER BY [DWGNO]"), (Rows{{"a"}, {"b"}}));
    EXPECT_EQ(stop.Reason(), 15);
}

// A target that fills up ends the copy at once: no box per remaining row, and copied is what the
// target really holds (the rows of a transaction that could not be committed are not counted).
TEST_F(CopyTest, FullTargetEndsTheCopyWithOnlyTheRowsItHoldsCounted) {
    test::SmallDisk disk("1m");
    if (!disk.Mounted()) GTEST_SKIP() << disk.Reason();
    const std::string fullPath = disk.File("target.db");
    ado::Connection full;
    full.Open(test::TargetConnectionString(fullPath));
    full.Execute("CREATE TABLE [T] ([DWGNO] VARCHAR(255) NULL,[TITLE] VARCHAR(255) NULL)");
    source.Execute("CREATE TABLE [T] ([DWGNO] TEXT(255), [TITLE] TEXT(255))");
    const int kRows = 20000;
    std::vector<std::vector<Variant>> rows;
    for (int i = 1; i <= kRows; ++i)
        rows.push_back({Variant("D" + std::to_string(i)), Variant(std::string(200, static_cast<char>('a' + i % 26)))});
    AddSourceRows("T", rows);

    const CopyCounts counts = CopyTableContents(ui, source, full, "T", "T");

    ASSERT_TRUE(counts.fault.has_value());
    EXPECT_NE(counts.fault->find("full"), std::string::npos) << *counts.fault;
    EXPECT_EQ(counts.total, kRows);
    EXPECT_EQ(counts.refused, 0);
    EXPECT_LT(counts.copied, kRows);
    EXPECT_TRUE(ui.Boxes().empty());
    full.Close();
    EXPECT_EQ(test::RawCount(fullPath, "T"), counts.copied);
}

// A row refused after it was saved (a repeated key, found when its statement was sent) and then a
// full target in the same transaction: the transaction's rows are counted out once each, the
// refused one among them only as refused.
TEST_F(CopyTest, ARowRefusedLaterIsNotCountedOutTwiceWhenItsTransactionIsLost) {
    test::SmallDisk disk("1m");
    if (!disk.Mounted()) GTEST_SKIP() << disk.Reason();
    const std::string fullPath = disk.File("target.db");
    ado::Connection full;
    full.Open(test::TargetConnectionString(fullPath));
    full.Execute("CREATE TABLE [T] ([DWGNO] VARCHAR(255) NULL,[TITLE] VARCHAR(255) NULL)");
    full.Execute("CREATE UNIQUE INDEX [T_DWGNO] ON [T] ([DWGNO])");
    source.Execute("CREATE TABLE [T] ([DWGNO] TEXT(255), [TITLE] TEXT(255))");
    const int kRows = 20000;
    std::vector<std::vector<Variant>> rows;
    for (int i = 1; i <= kRows; ++i)
        rows.push_back({Variant("D" + std::to_string(i == 10 ? 5 : i)), Variant(std::string(200, 'a'))});
    AddSourceRows("T", rows);

    const CopyCounts counts = CopyTableContents(ui, source, full, "T", "T");

    ASSERT_TRUE(counts.fault.has_value());
    EXPECT_EQ(counts.refused, 1);
    EXPECT_GE(counts.copied, 0);
    full.Close();
    EXPECT_EQ(test::RawCount(fullPath, "T"), counts.copied);
}

}  // namespace
}  // namespace cv
