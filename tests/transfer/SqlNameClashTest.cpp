#include <gtest/gtest.h>

#include <filesystem>

#include "builder/SampleBuild.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "transfer/SqlNameClash.h"

namespace cv {
namespace {

// A pair of tables that meet in one SQL name matters when the run touches either of them: the
// other's table may already be in the target, and the run would drop or fill it.
TEST(SqlNameClash, TablesThatMeetInOneSqlNameAreFoundWhenTheRunTouchesOne) {
    const std::vector<std::string> all{"TALDB", "ARCHDB", "SCANDB", "PARTSDB", "LOGDB"};
    struct Case {
        const char* name;
        std::vector<KeyedSourceTable> tables;
        std::vector<std::string> touched;
        const char* clashName;  // nullptr: none
    } cases[] = {
        {"a parts database's register table meets the main one", {{"TALDB", "NEWMAIN"}, {"PARTSDB", "NewMain"}}, all, "NEWMAIN"},
        {"a log database's register table keeps its name", {{"LOGDB", "History"}, {"TALDB", "HISTORY"}}, all, "History"},
        {"suffixes keep the archive apart", {{"TALDB", "HISTORY"}, {"ARCHDB", "History"}, {"SCANDB", "history"}}, all, nullptr},
        {"the parts database's parts tables get their suffix", {{"TALDB", "PARTS"}, {"PARTSDB", "Parts"}}, all, nullptr},
        {"the scan database's parts table does not", {{"TALDB", "PartsListbl"}, {"SCANDB", "PARTSLISTBL"}}, all, "PARTSLISTBL"},
        {"an untouched database's table counts", {{"TALDB", "HISTORY"}, {"LOGDB", "History"}}, {"LOGDB"}, "HISTORY"},
        {"so does one listed before the touched pair",
         {{"TALDB", "HISTORY"}, {"SCANDB", "Parts"}, {"LOGDB", "History"}}, {"LOGDB"}, "HISTORY"},
        {"two untouched databases are no concern of the run",
         {{"TALDB", "HISTORY"}, {"LOGDB", "History"}, {"SCANDB", "NEWMAIN"}}, {"SCANDB"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto clash = FindSqlNameClash(c.tables, c.touched, "ADOACCESS");
        if (c.clashName == nullptr) {
            EXPECT_FALSE(clash) << clash->sqlName;
            continue;
        }
        ASSERT_TRUE(clash);
        EXPECT_EQ(clash->sqlName, c.clashName);
        EXPECT_EQ(clash->first.key, c.tables[0].key);
        EXPECT_EQ(clash->second.table, c.tables.back().table);
    }
}

void AddTable(const std::filesystem::path& file, const std::string& createSql) {
    ado::Connection connection;
    connection.SetProvider("Microsoft.Jet.OLEDB.4.0");
    connection.Open(file.string());
    connection.Execute(createSql);
}

TEST(SqlNameClash, BuildStopsBeforeTouchingTheTargetAndNamesBothSources) {
    test::SampleBuild s(5, [](const std::filesystem::path& data) {
        AddTable(data / "TALPART.MDB", "CREATE TABLE [NewMain] ([ID] COUNTER, [DWGNO] TEXT(50))");
    });
    s.NewBoxes();
    EXPECT_EQ(s.Window().BuildDatabase(), builder::CommandResult::Failed);
    const std::vector<std::string> boxes = s.NewBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    for (const char* named : {"[NEWMAIN]", "NEWMAIN of TALDB", "NewMain of PARTSDB"})
        EXPECT_NE(boxes[0].find(named), std::string::npos) << named << " in " << boxes[0];
    EXPECT_FALSE(std::filesystem::exists(s.Target()));
    EXPECT_TRUE(s.Window().Selections().Ticked(1, builder::kColCreate));

    // Unticking one of the two is not enough: TALDB's NEWMAIN would still replace PARTSDB's.
    s.Window().SetTick(4, builder::kColCreate, false);
    s.Window().SetTick(4, builder::kColTransfer, false);
    EXPECT_EQ(s.Window().BuildDatabase(), builder::CommandResult::Failed);
    EXPECT_FALSE(std::filesystem::exists(s.Target()));
    // A run that touches neither goes ahead.
    s.Window().SetTick(1, builder::kColCreate, false);
    s.Window().SetTick(1, builder::kColTransfer, false);
    EXPECT_EQ(s.Window().BuildDatabase(), builder::CommandResult::Done);
}

// Databases built at different times: once TALDB's HISTORY is in the target, neither a build nor
// Copy Standard DB's of LOGDB, whose History has the same SQL name, may drop or fill it, though
// TALDB is not ticked; a run of a third database goes ahead.
TEST(SqlNameClash, ALaterRunOfAnotherDatabaseLeavesAnEarlierOnesTableAlone) {
    test::SampleBuild s;
    for (int r = 2; r <= 7; ++r) {
        s.Window().SetTick(r, builder::kColCreate, false);
        s.Window().SetTick(r, builder::kColTransfer, false);
    }
    ASSERT_EQ(s.Window().BuildDatabase(), builder::CommandResult::Done);
    const auto historyRows = [&] { return test::SqliteReader(s.Target()).Count("HISTORY"); };
    const long rows = historyRows();
    ASSERT_GT(rows, 0);
    AddTable(s.DataFile("TALLOG.MDB"), "CREATE TABLE [History] ([ID] LONG, [NOTE] TEXT(50))");

    const auto only = [&](int row, bool create) {
        for (int r = 1; r <= 7; ++r) {
            s.Window().SetTick(r, builder::kColCreate, create && r == row);
            s.Window().SetTick(r, builder::kColTransfer, r == row);
        }
    };
    s.NewBoxes();
    only(5, true);
    EXPECT_EQ(s.Window().BuildDatabase(), builder::CommandResult::Failed);
    only(5, false);
    EXPECT_EQ(s.Window().CopyStandardDbs(), builder::CommandResult::Failed);
    const std::vector<std::string> boxes = s.NewBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (const std::string& box : boxes) {
        EXPECT_NE(box.find("HISTORY of "), std::string::npos) << box;
        EXPECT_NE(box.find("History of LOGDB"), std::string::npos) << box;
    }
    EXPECT_EQ(historyRows(), rows);
    EXPECT_EQ(test::SqliteReader(s.Target()).Column("SELECT COUNT(*) FROM sqlite_master WHERE name='HISTORY' "
                                                    "AND sql LIKE '%NOTE%'"),
              std::vector<std::string>{"0"});

    only(3, true);
    EXPECT_EQ(s.Window().BuildDatabase(), builder::CommandResult::Done);
    EXPECT_EQ(historyRows(), rows);
}

}  // namespace
}  // namespace cv
