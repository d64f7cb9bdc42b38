/*
 * Takes one table written in SQL Server's dialect through its whole life on the SQLite provider:
 * created, described by the catalogue, filled through a record set, updated and read back by SQL,
 * then emptied and dropped. The steps share one connection and build on each other, so their order
 * matters.
 */
#include <gtest/gtest.h>

#include "../AdoTestSupport.h"
#include "platform/ado/Catalog.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

namespace cv::ado::test {
namespace {

TEST(EmbeddedTarget, BuilderStatementsRunUnchangedAndTheCatalogueMapsTheirTypes) {
    TempFolder folder;
    Connection c;
    c.Open("Provider=SQLite;Data Source=" + folder.File("target.db"));
    c.Execute("CREATE TABLE [NEWMAIN-ARCH] ([ID] Int IDENTITY(1,1) NOT NULL,[DWGNO] VARCHAR(50) NULL,"
              "[NOTES] TEXT NULL,[DATED] DATETIME NOT NULL,[FLAG] SMALLINT NOT NULL,[PRICE] MONEY NULL,"
              "[SIZE] FLOAT NULL,[DBSOURCE] VARCHAR(10) NULL)");
    Catalog catalog;
    catalog.SetActiveConnection(c);
    auto& columns = catalog.Tables()["NEWMAIN-ARCH"].Columns();
    // ADO type numbers in the order of the CREATE TABLE: Int 3, VARCHAR 200, TEXT 201, DATETIME
    // 135, SMALLINT 2, MONEY 6, FLOAT 5.
    const int expected[] = {3, 200, 201, 135, 2, 6, 5, 200};
    ASSERT_EQ(columns.Count(), std::size(expected));
    for (size_t i = 0; i < columns.Count(); ++i) EXPECT_EQ(columns[i].Type(), expected[i]) << columns[i].Name();
    EXPECT_TRUE(columns["ID"].PropertyItem("Autoincrement").Value().CBool());
    EXPECT_EQ(columns["DWGNO"].DefinedSize(), 50);
    // SQL Server columns have no zero-length property.
    EXPECT_THROW(columns["DWGNO"].PropertyItem("Jet OLEDB:Allow Zero Length"), ComError);

    Recordset rs;
    rs.Open("SELECT * FROM [NEWMAIN-ARCH]", c, CursorType::Keyset, LockType::Optimistic);
    // The larger number goes in first, so reading 7 back first shows that rows come in the order
    // of insertion, not of ID.
    for (int id : {7, 3}) {
        rs.AddNew();
        rs.Fields()["ID"] = Variant(int32_t{id});  // identity values given on insert are kept
        rs.Fields()["DATED"] = Variant("01/01/1900");
        rs.Fields()["FLAG"] = Variant(true);
        rs.Update();
    }
    rs.Close();
    c.Execute("UPDATE [NEWMAIN-ARCH] SET [DBSOURCE]='MAIN'");
    Recordset in;
    in.Open("SELECT [ID], [FLAG], [DBSOURCE], [DATED] FROM [NEWMAIN-ARCH]", c);
    EXPECT_EQ(in.Fields()["ID"].Value(), Variant(int32_t{7}));
    // True is stored in a SMALLINT as -1, the Variant convention, not as 1.
    EXPECT_EQ(in.Fields()["FLAG"].Value(), Variant(int16_t{-1}));
    EXPECT_EQ(in.Fields()["DBSOURCE"].Value(), Variant("MAIN"));
    // The text date comes back as a real date: 1 January 1900 is two days after 30 December 1899,
    // hence 2.0.
    EXPECT_EQ(in.Fields()["DATED"].Value(), Variant(Date{2.0}));
    in.Close();  // SQLite cannot drop a table while a statement still reads it
    c.Execute("DELETE FROM [NEWMAIN-ARCH]");
    c.Execute("DROP TABLE [NEWMAIN-ARCH]");
    // The drop went through the connection, not the catalogue, so the table list has to be read
    // again.
    catalog.Tables().Refresh();
    EXPECT_EQ(catalog.Tables().Count(), 0u);
}

}  // namespace
}  // namespace cv::ado::test
