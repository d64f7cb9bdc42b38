/*
 * Gathers what a connection passes to its statement log and compares it with the expected text
 * after a catalogue append, two Recordset inserts, a direct Execute and a catalogue delete. The
 * log is cleared between steps, so each count covers one step alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../AdoTestSupport.h"
#include "platform/ado/Catalog.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

namespace cv::ado::test {
namespace {

// The statement log hears catalogue changes and each prepared insert once, as text without values;
// DDL given to Execute is logged once, as written.
TEST(StatementLog, CatalogueStatementsAndEachPreparedInsertOnceWithoutValues) {
    TempFolder folder;
    // The callback refers to this vector, so it is declared before the connection and outlives it.
    std::vector<std::string> log;
    Connection c;
    c.SetStatementLog([&](const std::string& sql) { log.push_back(sql); });
    c.Open("Provider=SQLite;Data Source=" + folder.File("t.db"));

    Catalog catalog;
    catalog.SetActiveConnection(c);
    Table table("LOGGED");
    table.Columns().Append("NAME", type::kVarChar, 20);
    catalog.Tables().Append(std::move(table));
    ASSERT_EQ(log.size(), 1u);
    // rfind from position 0 matches only at the start, leaving the column definitions open.
    EXPECT_EQ(log[0].rfind("CREATE TABLE \"LOGGED\"", 0), 0u) << log[0];

    log.clear();
    Recordset rs;
    rs.Open("SELECT * FROM [LOGGED]", c, CursorType::Keyset, LockType::Optimistic);
    for (const char* name : {"secret-one", "secret-two"}) {
        rs.AddNew();
        rs.Fields()["NAME"] = Variant(name);
        rs.Update();
    }
    rs.Close();
    // Two rows, one entry: the second row reuses the prepared statement.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "INSERT INTO \"LOGGED\" (\"NAME\") VALUES (?)");

    log.clear();
    c.Execute("CREATE TABLE [OTHER] ([A] INT NULL)");
    EXPECT_EQ(log, std::vector<std::string>{"CREATE TABLE [OTHER] ([A] INT NULL)"});

    log.clear();
    catalog.Tables().Delete("LOGGED");
    EXPECT_EQ(log, std::vector<std::string>{"DROP TABLE \"LOGGED\""});
}

}  // namespace
}  // namespace cv::ado::test
