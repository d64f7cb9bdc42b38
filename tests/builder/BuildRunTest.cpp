#include <gtest/gtest.h>

#include <cstdio>

#include "builder/SampleBuild.h"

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

TEST(BuildDatabase, MissingPostBuildTableIsReportedAfterTheRowsAreDone) {
    SampleBuild s;
    for (int r = 2; r <= 7; ++r) {
        s.Window().SetTick(r, kColCreate, false);
        s.Window().SetTick(r, kColTransfer, false);
    }
    s.NewBoxes();
    EXPECT_EQ(s.Window().BuildDatabase(), CommandResult::Failed);
    const auto boxes = s.NewBoxes();
    EXPECT_EQ(Only(boxes, "Press Ok").size(), 7u);
    ASSERT_EQ(Only(boxes, "Build Database stopped: ").size(), 1u);
    EXPECT_NE(boxes.back().find("NEWMAIN-ARCH"), std::string::npos) << boxes.back();
    EXPECT_TRUE(s.Window().Selections().Ticked(1, kColXferSuccess));
    SqliteReader target(s.Target());
    EXPECT_EQ(target.Column("SELECT DISTINCT DBSOURCE FROM [NEWMAIN]"), std::vector<std::string>{"MAIN"});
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

}  // namespace
}  // namespace cv::builder
