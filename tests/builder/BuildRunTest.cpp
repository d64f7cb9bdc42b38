#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "builder/SampleBuild.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/StopRequest.h"

namespace cv::builder {
namespace {

using test::SampleBuild;
using test::SqliteReader;

std::vector<std::string> TransferBoxes() {
    std::vector<std::string> boxes;
    for (const char* key : {"TALDB", "ARCHDB", "SCANDB", "PARTSDB", "LOGDB", "KELMSDB", "NIMBODB"})
        boxes.push_back(std::string("Press Ok to do transfer of ") + key);
    return boxes;
}

std::vector<std::string> Only(std::vector<std::string> texts, const std::string& prefix) {
    std::erase_if(texts, [&](const std::string& t) { return t.rfind(prefix, 0) != 0; });
    return texts;
}

// The copied and total counts of the newest "Starting Transfer" row of a table.
std::pair<long, long> CopyCounts(const HistoryGrid& history, const std::string& database, const std::string& table) {
    for (int r = 1; r <= history.DataRows(); ++r) {
        const auto& cells = history.Row(r).cells;
        if (cells[0] == database && cells[1] == table && cells[2] == "Starting Transfer") {
            long copied = 0, total = 0;
            if (std::sscanf(cells[3].c_str(), "Copy Complete %ld of %ld", &copied, &total) == 2) return {copied, total};
        }
    }
    return {-1, -1};
}

TEST(BuildDatabase, FullBuildCreatesCopiesStampsAndFlipsTheTicks) {
    SampleBuild s;
    s.NewBoxes();
    // The build yields while it works; a command pressed meanwhile is refused.
    std::vector<CommandResult> pressed;
    s.ui.OnDoEvents([&] {
        if (pressed.empty()) pressed = {s.Window().TestConnection(), s.Window().BuildDatabase()};
    });
    ASSERT_EQ(s.Window().BuildDatabase(), CommandResult::Done);
    s.ui.OnDoEvents({});
    EXPECT_EQ(pressed, std::vector<CommandResult>(2, CommandResult::Refused));
    EXPECT_EQ(Only(s.NewBoxes(), "Press Ok"), TransferBoxes());
    for (int r = 1; r <= 7; ++r) {
        SCOPED_TRACE(r);
        EXPECT_FALSE(s.Window().Selections().Ticked(r, kColCreate));
        EXPECT_FALSE(s.Window().Selections().Ticked(r, kColTransfer));
        EXPECT_TRUE(s.Window().Selections().Ticked(r, kColCreateSuccess));
        EXPECT_TRUE(s.Window().Selections().Ticked(r, kColXferSuccess));
    }
    EXPECT_FALSE(s.ui.IsBusy());
    EXPECT_EQ(s.Window().SlotConnection(), nullptr);

    SqliteReader target(s.Target());
    SqliteReader main(s.DataFile("TALDB.MDB"));
    for (const char* table : {"NEWMAIN", "NEWMAIN-ARCH", "NEWMAIN-SCAN", "HISTORY-ARCH", "PARTSLISTBL-PARTS", "PARTS-PARTS"})
        EXPECT_TRUE(target.HasTable(table)) << table;
    // Every source row is either copied or refused with a box, and the history says which.
    const auto [copied, total] = CopyCounts(s.Window().HistoryRows(), "TALDB", "NEWMAIN");
    EXPECT_EQ(target.Count("NEWMAIN"), copied);
    EXPECT_EQ(total, main.Count("NEWMAIN"));
    EXPECT_EQ(target.Column("SELECT DISTINCT DBSOURCE FROM [NEWMAIN]"), std::vector<std::string>{"MAIN"});
    EXPECT_EQ(target.Column("SELECT DISTINCT DBSOURCE FROM [NEWMAIN-ARCH]"), std::vector<std::string>{"ARCH"});
    // The source markers were filled before the copy.
    EXPECT_EQ(main.Column("SELECT COUNT(*) FROM FOLDERTBL WHERE CDBSOURCE IS NULL OR CDBSOURCE='' "
                          "OR FDBSOURCE IS NULL OR FDBSOURCE=''"),
              std::vector<std::string>{"0"});
    EXPECT_EQ(main.Column("SELECT COUNT(*) FROM USERSETTINGS WHERE TRAYRECENT=''"), std::vector<std::string>{"0"});
    SqliteReader arch(s.DataFile("ARCHDB.MDB"));
    EXPECT_EQ(arch.Column("SELECT DISTINCT CDBSOURCE FROM FOLDERTBL WHERE CDBSOURCE IN ('', 'MAIN')"),
              std::vector<std::string>{"MAIN"});

    // The history was written by the runs, newest on top.
    ASSERT_GT(s.Window().HistoryRows().DataRows(), 7);
    EXPECT_EQ(s.Window().HistoryRows().Row(s.Window().HistoryRows().DataRows()).cells[0], "TALDB");

    // Pressing again without re-ticking still confirms every row and stamps the sources.
    ASSERT_EQ(s.Window().BuildDatabase(), CommandResult::Done);
    EXPECT_EQ(Only(s.NewBoxes(), "Press Ok"), TransferBoxes());
}

TEST(BuildDatabase, AfterScanPresetOnlyScanIsTransferredAndEveryRowIsConfirmed) {
    SampleBuild s;
    for (int r = 1; r <= 7; ++r) s.Window().SetTick(r, kColTransfer, r == 1 || r == 2 || r == 3);
    ASSERT_EQ(s.Window().BuildDatabase(), CommandResult::Done);  // creates every table, copies three
    SqliteReader target(s.Target());
    const long scanRows = target.Count("NEWMAIN-SCAN");
    s.NewBoxes();

    ASSERT_EQ(s.Window().PrepareForScanUpdate(), CommandResult::Done);
    const int historyBefore = s.Window().HistoryRows().DataRows();
    ASSERT_EQ(s.Window().BuildDatabase(), CommandResult::Done);
    EXPECT_EQ(Only(s.NewBoxes(), "Press Ok"), TransferBoxes());
    for (int r = 1; r <= s.Window().HistoryRows().DataRows() - historyBefore; ++r)
        EXPECT_EQ(s.Window().HistoryRows().Row(r).cells[0], "SCANDB") << r;
    EXPECT_EQ(target.Count("NEWMAIN-SCAN"), 2 * scanRows);  // added to what was there
    EXPECT_TRUE(s.Window().Selections().Ticked(3, kColXferSuccess));
    EXPECT_FALSE(s.Window().Selections().Ticked(3, kColTransfer));
}

TEST(BuildDatabase, OnlyTransferTickedRowIsCopiedWithoutCreateSuccess) {
    SampleBuild s;
    for (int r = 1; r <= 7; ++r) s.Window().SetTick(r, kColTransfer, false);
    ASSERT_EQ(s.Window().BuildDatabase(), CommandResult::Done);  // creates the tables only
    for (int r = 1; r <= 7; ++r) s.Window().SetTick(r, kColCreate, false);
    s.Window().SetTick(4, kColTransfer, true);
    s.Window().SetTick(4, kColCreateSuccess, false);
    ASSERT_EQ(s.Window().BuildDatabase(), CommandResult::Done);
    EXPECT_FALSE(s.Window().Selections().Ticked(4, kColCreateSuccess));
    EXPECT_TRUE(s.Window().Selections().Ticked(4, kColXferSuccess));
    EXPECT_FALSE(s.Window().Selections().Ticked(4, kColTransfer));
    SqliteReader target(s.Target());
    SqliteReader parts(s.DataFile("TALPART.MDB"));
    const auto [copied, total] = CopyCounts(s.Window().HistoryRows(), "PARTSDB", "PARTS");
    EXPECT_EQ(target.Count("PARTS-PARTS"), copied);
    EXPECT_EQ(total, parts.Count("PARTS"));
    EXPECT_EQ(target.Count("NEWMAIN"), 0);
}

TEST(BuildDatabase, FailingConnectionStopsTheBuildReportsItAndKeepsTheTicks) {
    SampleBuild s;
    std::filesystem::create_directories(s.temp / "folder.db");
    s.Window().SetLoginScriptBox("Provider=SQLite;Data Source=" + (s.temp / "folder.db"));
    s.NewBoxes();
    EXPECT_EQ(s.Window().BuildDatabase(), CommandResult::Failed);
    const auto boxes = s.NewBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Build Database stopped: ", 0), 0u) << boxes[0];
    EXPECT_EQ(s.ui.Boxes().back().title, "CV SQL Builder Error");
    EXPECT_TRUE(s.Window().Selections().Ticked(1, kColCreate));
    EXPECT_FALSE(s.Window().Selections().Ticked(1, kColCreateSuccess));
    EXPECT_FALSE(s.ui.IsBusy());
    EXPECT_FALSE(s.Window().IsRunning());
    // The fix-ups ran before the connection was tried.
    SqliteReader main(s.DataFile("TALDB.MDB"));
    EXPECT_EQ(main.Column("SELECT COUNT(*) FROM USERSETTINGS WHERE TRAYRECENT=''"), std::vector<std::string>{"0"});
    // The program goes on: a working target builds.
    s.Window().SetLoginScriptBox("Provider=SQLite;Data Source=" + s.Target());
    EXPECT_EQ(s.Window().BuildDatabase(), CommandResult::Done);
}

// A build of some databases into a new target has no NEWMAIN tables of the others: their stamps are
// skipped, each with a history row, and the build ends well. A stamp that fails for any other reason
// (a NEWMAIN-SCAN without the column) still stops the build with its box.
TEST(BuildDatabase, StampOfATableTheTargetLacksIsSkippedAnyOtherStampFailureStops) {
    SampleBuild s;
    for (int r = 2; r <= 7; ++r) {
        s.Window().SetTick(r, kColCreate, false);
        s.Window().SetTick(r, kColTransfer, false);
    }
    s.NewBoxes();
    EXPECT_EQ(s.Window().BuildDatabase(), CommandResult::Done);
    auto boxes = s.NewBoxes();
    EXPECT_EQ(Only(boxes, "Press Ok").size(), 7u);
    EXPECT_TRUE(Only(boxes, "Build Database stopped: ").empty());
    EXPECT_TRUE(s.Window().Selections().Ticked(1, kColXferSuccess));
    std::vector<std::string> skipped;
    for (int r = 1; r <= s.Window().HistoryRows().DataRows(); ++r) {
        const HistoryRow& row = s.Window().HistoryRows().Row(r);
        if (row.cells[2] != "DBSOURCE stamp skipped") continue;
        skipped.push_back(row.cells[1]);
        EXPECT_EQ(row.cells[3], "No such table in the target");
        EXPECT_FALSE(row.IsRed());
    }
    EXPECT_EQ(skipped, (std::vector<std::string>{"NEWMAIN-SCAN", "NEWMAIN-ARCH"}));  // newest on top
    {
        SqliteReader target(s.Target());
        EXPECT_EQ(target.Column("SELECT DISTINCT DBSOURCE FROM [NEWMAIN]"), std::vector<std::string>{"MAIN"});
        EXPECT_FALSE(target.HasTable("NEWMAIN-ARCH"));
    }

    {
        ado::Connection target;
        target.SetProvider("SQLite");
        target.Open("Data Source=" + s.Target());
        target.Execute("CREATE TABLE [NEWMAIN-SCAN] ([DWGNO] VARCHAR(50))");
    }
    EXPECT_EQ(s.Window().BuildDatabase(), CommandResult::Failed);
    boxes = Only(s.NewBoxes(), "Build Database stopped: ");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("DBSOURCE"), std::string::npos) << boxes[0];
    EXPECT_FALSE(s.ui.IsBusy());
}

TEST(CopyStandardDbs, CopiesTickedRowsUnderTheFixedKeysWithoutBoxesOrTickChanges) {
    SampleBuild s;
    for (int r = 1; r <= 7; ++r) s.Window().SetTick(r, kColTransfer, false);
    ASSERT_EQ(s.Window().BuildDatabase(), CommandResult::Done);  // the tables, empty
    s.Window().SetTick(1, kColTransfer, true);
    s.NewBoxes();
    const int historyBefore = s.Window().HistoryRows().DataRows();
    ASSERT_EQ(s.Window().CopyStandardDbs(), CommandResult::Done);
    EXPECT_TRUE(Only(s.NewBoxes(), "Press Ok").empty());
    ASSERT_GT(s.Window().HistoryRows().DataRows(), historyBefore);
    for (int r = 1; r <= s.Window().HistoryRows().DataRows() - historyBefore; ++r)
        EXPECT_EQ(s.Window().HistoryRows().Row(r).cells[0], "MAINDB") << r;
    EXPECT_TRUE(s.Window().Selections().Ticked(1, kColTransfer));
    EXPECT_FALSE(s.Window().Selections().Ticked(1, kColXferSuccess));
    EXPECT_EQ(s.Window().SlotConnection(), nullptr);
    SqliteReader target(s.Target());
    EXPECT_EQ(target.Count("NEWMAIN"), CopyCounts(s.Window().HistoryRows(), "MAINDB", "NEWMAIN").first);
    EXPECT_GT(target.Count("NEWMAIN"), 0);
}

// The refused rows of a reject file, as "database|sql table|row" (the header left out).
std::vector<std::string> RejectedRows(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    std::vector<std::string> rows;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        for (size_t at = 0, tab = 0; tab != std::string::npos; at = tab + 1) {
            tab = line.find('\t', at);
            cells.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
        }
        rows.push_back(cells.at(0) + "|" + cells.at(2) + "|" + cells.at(3));
    }
    return rows;
}

// After a build every table's source rows are copied or refused, the target holds exactly the
// copied rows, and the reject file (beside the target by default) lists exactly the refused ones.
TEST(BuildDatabase, SummaryAndRejectFileAccountForEveryRow) {
    SampleBuild s;
    ASSERT_EQ(s.Window().BuildDatabase(), CommandResult::Done);

    const std::string rejectPath = s.Target() + ".rejects.tsv";
    EXPECT_EQ(s.Window().RejectFilePath(), rejectPath);
    const std::vector<std::string> rejected = RejectedRows(rejectPath);
    SqliteReader target(s.Target());
    const CopySummary& summary = s.Window().Summary();
    ASSERT_FALSE(summary.Tables().empty());
    for (const TableAccount& table : summary.Tables()) {
        SCOPED_TRACE(table.database + " " + table.sqlTable);
        EXPECT_EQ(table.NotCopied(), 0);
        const auto listed = std::count_if(rejected.begin(), rejected.end(), [&](const std::string& row) {
            return row.rfind(table.database + "|" + table.sqlTable + "|", 0) == 0;
        });
        EXPECT_EQ(listed, table.refused);
    }
    // Each SQL table is filled by one database, so its rows are that database's copied rows.
    for (const TableAccount& table : summary.Tables()) EXPECT_EQ(target.Count(table.sqlTable), table.copied) << table.sqlTable;
    EXPECT_GT(summary.Total().refused, 0);
    EXPECT_EQ(static_cast<int64_t>(rejected.size()), summary.Total().refused);
    EXPECT_NE(summary.Text().find("Total"), std::string::npos);
    bool named = false;
    for (int r = 1; r <= s.Window().HistoryRows().DataRows(); ++r)
        named = named || (s.Window().HistoryRows().Row(r).cells[2] == "Refused rows are listed in" &&
                          s.Window().HistoryRows().Row(r).cells[3] == rejectPath);
    EXPECT_TRUE(named);
}

// A stop asked for during the first transfer ends the build at a row boundary: what was copied is
// committed and counted, the history says what was not reached, and the source stamps do not run.
TEST(BuildDatabase, StopRequestEndsTheBuildAtARowBoundary) {
    SampleBuild s(200);
    StopRequest stop;
    s.Window().SetStopRequest(&stop);
    s.ui.OnDoEvents([&] {
        const auto& history = s.Window().HistoryRows();
        if (history.DataRows() > 0 && history.Row(1).cells[2] == "Starting Transfer") stop.Request(2);
    });
    EXPECT_EQ(s.Window().BuildDatabase(), CommandResult::Failed);
    s.ui.OnDoEvents({});

    const HistoryGrid& history = s.Window().HistoryRows();
    ASSERT_GE(history.DataRows(), 2);
    EXPECT_EQ(history.Row(1).cells[2], "Stopped on request");
    EXPECT_NE(history.Row(1).cells[3].find("NIMBODB"), std::string::npos) << history.Row(1).cells[3];
    EXPECT_TRUE(history.Row(1).IsRed());
    // The stop came as the first table's copy yielded: that table is copied, the rest are not.
    ASSERT_EQ(s.Window().Summary().Tables().size(), 1u);
    const TableAccount& copied = s.Window().Summary().Tables()[0];
    SqliteReader target(s.Target());
    EXPECT_EQ(target.Count(copied.sqlTable), copied.copied);
    EXPECT_GT(copied.copied, 0);
    EXPECT_FALSE(target.HasTable("NEWMAIN-ARCH"));
    EXPECT_NE(history.Row(2).cells[2], "Starting Transfer");
}

// Copy Standard DB's in a program whose schema step never ran finds the Nimbo database itself; one
// that cannot be opened fails that database's step and the program goes on.
TEST(CopyStandardDbs, FindsTheNimboDatabaseWithoutTheSchemaStep) {
    // The SQL tables, made by another program whose build did run the schema step.
    testsupport::TempFolder kept;
    const std::string tables = kept.File("tables.db");
    {
        SampleBuild creator;
        for (int r = 1; r <= 7; ++r) creator.Window().SetTick(r, kColTransfer, false);
        ASSERT_EQ(creator.Window().BuildDatabase(), CommandResult::Done);
        std::filesystem::copy_file(creator.Target(), tables);
    }
    for (bool nimboPresent : {true, false}) {
        SCOPED_TRACE(nimboPresent);
        SampleBuild s;
        std::filesystem::copy_file(tables, s.Target());
        for (int r = 1; r <= 7; ++r) s.Window().SetTick(r, kColTransfer, r == 7);
        if (!nimboPresent) {
            for (const auto& entry : std::filesystem::directory_iterator(s.DataFile("")))
                if (entry.path().filename().string().find("imbo") != std::string::npos) std::filesystem::remove(entry.path());
        }
        ASSERT_EQ(s.Window().CopyStandardDbs(), CommandResult::Done);
        const HistoryGrid& history = s.Window().HistoryRows();
        ASSERT_GT(history.DataRows(), 0);
        EXPECT_EQ(history.Row(1).cells[0], "NIMBODB");
        if (nimboPresent) {
            ASSERT_FALSE(s.Window().Summary().Tables().empty());
            for (const TableAccount& table : s.Window().Summary().Tables()) {
                EXPECT_EQ(table.database, "NIMBODB");
                EXPECT_EQ(SqliteReader(s.Target()).Count(table.sqlTable), table.copied) << table.sqlTable;
            }
            EXPECT_GT(s.Window().Summary().Total().copied, 0);
        } else {
            EXPECT_EQ(history.Row(1).cells[2].rfind("TransferDb:", 0), 0u) << history.Row(1).cells[2];
        }
    }
}

}  // namespace
}  // namespace cv::builder
