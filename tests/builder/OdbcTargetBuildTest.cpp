#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "builder/SampleBuild.h"
#include "platform/ado/odbc/OdbcTestSupport.h"
#include "support/FileBytes.h"
#include "support/PostgresServer.h"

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
    // A server target's reject file would otherwise go to the current folder.
    odbc.Window().SetRejectFilePath(odbc.temp / "rejects.tsv");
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

// The tables of a PostgreSQL database with their row counts, read in one statement.
std::map<std::string, long> PostgresTableCounts(const testsupport::PostgresServer& server, const std::string& database) {
    const std::string rows = server.Psql(
        database, "SELECT table_name || '|' || (xpath('/row/c/text()', query_to_xml(format('SELECT count(*) AS c FROM %I', "
                  "table_name), false, true, '')))[1]::text FROM information_schema.tables "
                  "WHERE table_schema = 'public' ORDER BY 1");
    std::map<std::string, long> counts;
    std::size_t start = 0;
    while (start < rows.size()) {
        std::size_t end = rows.find('\n', start);
        if (end == std::string::npos) end = rows.size();
        const std::string line = rows.substr(start, end - start);
        const auto bar = line.rfind('|');
        counts[line.substr(0, bar)] = std::stol(line.substr(bar + 1));
        start = end + 1;
    }
    return counts;
}

// Every "Starting Transfer" row of the history: database, table and its "Copy Complete" text.
std::vector<std::string> TransferRows(const HistoryGrid& history) {
    std::vector<std::string> rows;
    for (int r = 1; r <= history.DataRows(); ++r) {
        const auto& cells = history.Row(r).cells;
        if (cells[2] == "Starting Transfer") rows.push_back(cells[0] + "/" + cells[1] + "/" + cells[3]);
    }
    return rows;
}

// Build Database into a PostgreSQL server over the network gives the tables, rows, refusals and
// history of the embedded build; Copy Standard DB's with Clear Destination Table copies again into
// emptied tables; Test Connection reaches the server.
TEST(OdbcTargetBuild, BuildIntoPostgresMatchesTheEmbeddedBuild) {
    CV_REQUIRE_POSTGRES(server);
    // Enough rows that the copy's batches hold refusals in their middle.
    constexpr int64_t kRows = 400;
    SampleBuild embedded(kRows);
    embedded.NewBoxes();
    ASSERT_EQ(embedded.Window().BuildDatabase(), CommandResult::Done);
    const auto expectedBoxes = embedded.NewBoxes();
    const auto expected = TableCounts(embedded.Target());

    const std::string database = server->CreateDatabase();
    SampleBuild pg(kRows);
    pg.Window().SetLoginScriptBox(server->LoginScript(database) + "\r\n");
    pg.Window().SetRejectFilePath(pg.temp / "rejects.tsv");
    pg.NewBoxes();
    ASSERT_EQ(pg.Window().TestConnection(), CommandResult::Done);
    const auto testBoxes = pg.NewBoxes();
    ASSERT_EQ(testBoxes.size(), 1u);
    EXPECT_EQ(testBoxes[0], "Connection Successfull");

    ASSERT_EQ(pg.Window().BuildDatabase(), CommandResult::Done);
    const auto boxes = pg.NewBoxes();
    // Refused rows, each with its box, as many as the embedded build gave.
    EXPECT_GT(boxes.size(), Confirmations(boxes).size());
    EXPECT_EQ(boxes.size(), expectedBoxes.size()) << ::testing::PrintToString(boxes);
    EXPECT_EQ(Confirmations(boxes), Confirmations(expectedBoxes));
    for (int r = 1; r <= 7; ++r) {
        SCOPED_TRACE(r);
        EXPECT_TRUE(pg.Window().Selections().Ticked(r, kColCreateSuccess));
        EXPECT_TRUE(pg.Window().Selections().Ticked(r, kColXferSuccess));
    }
    EXPECT_EQ(TransferRows(pg.Window().HistoryRows()), TransferRows(embedded.Window().HistoryRows()));
    // Rows refused in the middle of a batch, sent later, are listed as the embedded build lists
    // them: the same rows at the same source positions with the same keys.
    const auto listed = [](const std::string& path) {
        std::vector<std::string> rows;
        std::istringstream in(testsupport::ReadBytes(path));
        for (std::string line; std::getline(in, line);) {
            std::size_t end = 0;
            for (int tab = 0; tab < 5 && end != std::string::npos; ++tab) end = line.find('\t', end + 1);
            rows.push_back(line.substr(0, end));
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    const auto expectedRejects = listed(embedded.Window().RejectFilePath());
    EXPECT_GT(expectedRejects.size(), 1u);
    EXPECT_EQ(listed(pg.Window().RejectFilePath()), expectedRejects);

    const auto counts = PostgresTableCounts(*server, database);
    EXPECT_GE(counts.size(), 20u);
    for (const auto& [table, count] : counts) {
        ASSERT_TRUE(expected.contains(table)) << table;
        EXPECT_EQ(count, expected.at(table)) << table;
    }
    SqliteReader reference(embedded.Target());
    std::string ids;
    for (const std::string& id : reference.Column("SELECT ID FROM [NEWMAIN] ORDER BY ID")) ids += (ids.empty() ? "" : "\n") + id;
    EXPECT_EQ(server->Psql(database, "SELECT \"ID\" FROM \"NEWMAIN\" ORDER BY 1"), ids);
    EXPECT_EQ(server->Psql(database, "SELECT DISTINCT \"DBSOURCE\" FROM \"NEWMAIN-ARCH\""), "ARCH");

    // Copy Standard DB's into the emptied tables gives the same rows again, none twice.
    for (int r = 1; r <= 7; ++r) pg.Window().SetTick(r, kColTransfer, r == 1);
    pg.Window().SetClearDestination(true);
    ASSERT_EQ(pg.Window().CopyStandardDbs(), CommandResult::Done);
    EXPECT_EQ(server->Psql(database, "SELECT \"ID\" FROM \"NEWMAIN\" ORDER BY 1"), ids);
}

// The server ends the build's connections part-way through a large table: the copy stops with one
// box, every table's count of copied rows is what the server really holds, and the build fails.
TEST(OdbcTargetBuild, ConnectionKilledMidCopyGivesOneBoxAndAnHonestCount) {
    CV_REQUIRE_POSTGRES(server);
    const std::string database = server->CreateDatabase();
    SampleBuild pg(30000);
    pg.Window().SetLoginScriptBox(server->LoginScript(database) + "\r\n");
    pg.Window().SetRejectFilePath(pg.temp / "rejects.tsv");
    // A few yields into the first table's copy, so that some of its rows are saved and some not.
    int yieldsIntoCopy = 0;
    bool killed = false;
    pg.ui.OnDoEvents([&] {
        const HistoryGrid& history = pg.Window().HistoryRows();
        if (killed || history.DataRows() == 0 || history.Row(1).cells[2] != "Starting Transfer") return;
        if (++yieldsIntoCopy < 4) return;
        killed = true;
        server->Psql(database, "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = '" +
                                   database + "' AND pid <> pg_backend_pid()");
    });
    pg.NewBoxes();
    EXPECT_EQ(pg.Window().BuildDatabase(), CommandResult::Failed);
    pg.ui.OnDoEvents({});
    ASSERT_TRUE(killed);

    std::vector<std::string> faults;
    for (const std::string& box : pg.NewBoxes())
        // The sample's own refusals (required fields left empty) come with their boxes as usual.
        if (box.rfind("Press Ok to do transfer of ", 0) != 0 && box.find("cannot be Null") == std::string::npos)
            faults.push_back(box);
    ASSERT_EQ(faults.size(), 1u) << ::testing::PrintToString(faults);
    EXPECT_EQ(faults[0].rfind("TransferDb:", 0), 0u) << faults[0];
    EXPECT_NE(faults[0].find("connection"), std::string::npos) << faults[0];

    const auto& tables = pg.Window().Summary().Tables();
    ASSERT_FALSE(tables.empty());
    const TableAccount& cut = tables.back();
    EXPECT_GT(cut.NotCopied(), 0) << cut.sqlTable;
    const auto counts = PostgresTableCounts(*server, database);
    for (const TableAccount& account : tables) {
        SCOPED_TRACE(account.sqlTable);
        ASSERT_TRUE(counts.contains(account.sqlTable));
        EXPECT_EQ(counts.at(account.sqlTable), account.copied);
    }
}

}  // namespace
}  // namespace cv::builder
