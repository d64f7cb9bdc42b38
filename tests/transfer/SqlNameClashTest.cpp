#include <gtest/gtest.h>

#include "builder/SampleBuild.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "transfer/SqlNameClash.h"

namespace cv {
namespace {

TEST(SqlNameClash, TablesThatMeetInOneSqlNameAreFound) {
    struct Case {
        const char* name;
        std::vector<KeyedSourceTable> tables;
        const char* clashName;  // nullptr: none
    } cases[] = {
        {"a parts database's register table meets the main one", {{"TALDB", "NEWMAIN"}, {"PARTSDB", "NewMain"}}, "NEWMAIN"},
        {"a log database's register table keeps its name", {{"LOGDB", "History"}, {"TALDB", "HISTORY"}}, "History"},
        {"suffixes keep the archive apart", {{"TALDB", "HISTORY"}, {"ARCHDB", "History"}, {"SCANDB", "history"}}, nullptr},
        {"the parts database's parts tables get their suffix", {{"TALDB", "PARTS"}, {"PARTSDB", "Parts"}}, nullptr},
        {"the scan database's parts table does not", {{"TALDB", "PartsListbl"}, {"SCANDB", "PARTSLISTBL"}}, "PARTSLISTBL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto clash = FindSqlNameClash(c.tables, "ADOACCESS");
        if (c.clashName == nullptr) {
            EXPECT_FALSE(clash) << clash->sqlName;
            continue;
        }
        ASSERT_TRUE(clash);
        EXPECT_EQ(clash->sqlName, c.clashName);
        EXPECT_EQ(clash->first.key, c.tables[0].key);
        EXPECT_EQ(clash->second.table, c.tables[1].table);
    }
}

TEST(SqlNameClash, BuildStopsBeforeTouchingTheTargetAndNamesBothSources) {
    test::SampleBuild s(5, [](const std::filesystem::path& data) {
        ado::Connection parts;
        parts.SetProvider("Microsoft.Jet.OLEDB.4.0");
        parts.Open((data / "TALPART.MDB").string());
        parts.Execute("CREATE TABLE [NewMain] ([ID] COUNTER, [DWGNO] TEXT(50))");
    });
    s.NewBoxes();
    EXPECT_EQ(s.Window().BuildDatabase(), builder::CommandResult::Failed);
    const std::vector<std::string> boxes = s.NewBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    for (const char* named : {"[NEWMAIN]", "NEWMAIN of TALDB", "NewMain of PARTSDB"})
        EXPECT_NE(boxes[0].find(named), std::string::npos) << named << " in " << boxes[0];
    EXPECT_FALSE(std::filesystem::exists(s.Target()));
    EXPECT_TRUE(s.Window().Selections().Ticked(1, builder::kColCreate));

    // Unticking one of the two databases lets the build go.
    s.Window().SetTick(4, builder::kColCreate, false);
    s.Window().SetTick(4, builder::kColTransfer, false);
    EXPECT_EQ(s.Window().BuildDatabase(), builder::CommandResult::Done);
}

}  // namespace
}  // namespace cv
