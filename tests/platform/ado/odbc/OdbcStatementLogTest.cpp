// The statement log on the odbc engine, through the real driver manager and the SQLite3 ODBC driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OdbcTestSupport.h"
#include "platform/ado/Catalog.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

namespace cv::ado::odbc::test {
namespace {

// Catalogue changes are logged as run; each prepared insert once per set of assigned columns, with
// ? for the values; DDL given to Execute once, as written.
TEST(OdbcStatementLog, CatalogueStatementsAndEachPreparedInsertOnceWithoutValues) {
    TempFolder folder;
    std::vector<std::string> log;
    Connection c;
    c.SetStatementLog([&](const std::string& sql) { log.push_back(sql); });
    c.Open("Provider=MSDASQL;Driver=" + SqliteDriver() + ";Database=" + folder.File("t.db"));

    Catalog catalog;
    catalog.SetActiveConnection(c);
    Table table("LOGGED");
    table.Columns().Append("NAME", type::kVarChar, 20);
    table.Columns().Append("NOTE", type::kVarChar, 20);
    catalog.Tables().Append(std::move(table));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("CREATE TABLE [LOGGED] (", 0), 0u) << log[0];

    log.clear();
    Recordset rs;
    rs.Open("SELECT * FROM [LOGGED]", c, CursorType::Keyset, LockType::Optimistic);
    for (const char* name : {"secret-one", "secret-two"}) {
        rs.AddNew();
        rs.Fields()["NAME"] = Variant(name);
        rs.Update();
    }
    rs.AddNew();
    rs.Fields()["NAME"] = Variant("secret-three");
    rs.Fields()["NOTE"] = Variant("secret-four");
    rs.Update();
    rs.Close();
    EXPECT_EQ(log, (std::vector<std::string>{"INSERT INTO [LOGGED] ([NAME]) VALUES (?)",
                                             "INSERT INTO [LOGGED] ([NAME], [NOTE]) VALUES (?, ?)"}));

    log.clear();
    c.Execute("CREATE TABLE [OTHER] ([A] INT NULL)");
    EXPECT_EQ(log, std::vector<std::string>{"CREATE TABLE [OTHER] ([A] INT NULL)"});

    log.clear();
    catalog.Tables()["LOGGED"].Columns().Append("EXTRA", type::kInteger);
    catalog.Tables().Delete("LOGGED");
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].rfind("ALTER TABLE [LOGGED] ADD [EXTRA] ", 0), 0u) << log[0];
    EXPECT_EQ(log[1], "DROP TABLE [LOGGED]");
}

}  // namespace
}  // namespace cv::ado::odbc::test
