#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "builder/SampleBuild.h"
#include "platform/ado/odbc/OdbcTestSupport.h"

namespace cv::builder {
namespace {

using test::SampleBuild;
using test::SqliteReader;

// The tables a build made, each with its row count: the engine's own bookkeeping tables left out.
std::map<std::string, long> TableCounts(const std::string& path) {
    SqliteReader db(path);
    std::map<std::string, long> counts;
    for (const std::string& name : db.Column("SELECT name FROM sqlite_master WHERE type='table' "
                                             "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"))
        counts[name] = db.Count(name);
    return counts;
}

std::vector<std::string> Confirmations(const std::vector<std::string>& boxes) {
    std::vector<std::string> found;
    for (const std::string& text : boxes)
        if (text.rfind("Press Ok to do transfer of ", 0) == 0) found.push_back(text);
    return found;
}

// A login script that reaches a SQLite file through the driver manager and the SQLite3 ODBC driver.
std::string OdbcLogin(const std::string& file) {
    return "Provider=MSDASQL;Driver=" + ado::odbc::test::SqliteDriver() + ";Database=" + file;
}

// The same sample built twice, once into the embedded target and once through ODBC: both targets
// must hold the same tables with the same rows, keys included.
TEST(OdbcTargetBuild, BuildThroughOdbcMatchesTheEmbeddedBuild) {
    SampleBuild embedded;
    ASSERT_EQ(embedded.Window().BuildDatabase(), CommandResult::Done);
    const auto expected = TableCounts(embedded.Target());

    SampleBuild odbc;
    const std::string target = odbc.Target();
    std::vector<std::string> sqlLog;
    odbc.model = std::make_unique<ProgramWindow>(*odbc.program,
                                                 [&](const std::string& sql) { sqlLog.push_back(sql); });
    odbc.Window().SetLoginScriptBox(OdbcLogin(target) + "\r\n");
    odbc.NewBoxes();
    ASSERT_EQ(odbc.Window().BuildDatabase(), CommandResult::Done);
    const auto boxes = odbc.NewBoxes();
    EXPECT_EQ(Confirmations(boxes).size(), 7u);
    for (const char* key : {"TALDB", "ARCHDB", "SCANDB", "PARTSDB", "LOGDB", "KELMSDB", "NIMBODB"})
        EXPECT_NE(std::find(boxes.begin(), boxes.end(), std::string("Press Ok to do transfer of ") + key), boxes.end())
            << key;
    for (int r = 1; r <= 7; ++r) {
        SCOPED_TRACE(r);
        EXPECT_TRUE(odbc.Window().Selections().Ticked(r, kColCreateSuccess));
        EXPECT_TRUE(odbc.Window().Selections().Ticked(r, kColXferSuccess));
    }

    const auto counts = TableCounts(target);
    for (const char* table : {"NEWMAIN", "NEWMAIN-ARCH", "NEWMAIN-SCAN", "HISTORY-ARCH", "PARTSLISTBL-PARTS", "PARTS-PARTS"})
        EXPECT_TRUE(counts.contains(table)) << table;
    // Every table of the ODBC target was built by the embedded run too, with as many rows; the
    // embedded target alone also holds its engine's bookkeeping tables.
    for (const auto& [table, count] : counts) {
        ASSERT_TRUE(expected.contains(table)) << table;
        EXPECT_EQ(count, expected.at(table)) << table;
    }
    EXPECT_GE(counts.size(), 20u);
    EXPECT_GT(counts.at("NEWMAIN"), 0);

    SqliteReader built(target), reference(embedded.Target());
    EXPECT_EQ(built.Column("SELECT ID FROM [NEWMAIN] ORDER BY ID"),
              reference.Column("SELECT ID FROM [NEWMAIN] ORDER BY ID"));
    EXPECT_EQ(built.Column("SELECT DISTINCT DBSOURCE FROM [NEWMAIN]"), std::vector<std::string>{"MAIN"});
    EXPECT_EQ(built.Column("SELECT DISTINCT DBSOURCE FROM [NEWMAIN-ARCH]"), std::vector<std::string>{"ARCH"});

    // The SQL log heard the table creation and the prepared inserts, never a value or the password.
    auto logged = [&](const std::string& prefix) {
        return std::any_of(sqlLog.begin(), sqlLog.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
    };
    EXPECT_TRUE(logged("CREATE TABLE [NEWMAIN] ("));
    EXPECT_TRUE(logged("INSERT INTO [NEWMAIN] ("));
    for (const std::string& s : sqlLog) EXPECT_EQ(s.find("582916"), std::string::npos) << s;
}

}  // namespace
}  // namespace cv::builder
