/*
 * Creates tables in a Jet file and in an embedded SQLite target, then checks what GetTableColumns
 * reports about their columns. A test runs its CREATE TABLE first, Describe opens the file again
 * through a catalogue, and Texts flattens the result so that a whole table compares as one list of
 * strings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbaccess/DataSetFixture.h"
#include "platform/ado/Catalog.h"
#include "schema/TableColumns.h"

namespace cv::test {
namespace {

class ColumnDescriptionTest : public DataSetFixture {
protected:
    // Opens its own connection for each call, so the description comes from what is stored in the
    // file and not from objects the test used to build the table.
    std::vector<ColumnDescription> Describe(const std::string& file, const std::string& provider, const std::string& table) {
        ado::Connection connection(drives_);
        connection.SetProvider(provider);
        connection.Open(file);
        ado::Catalog catalog;
        catalog.SetActiveConnection(connection);
        return GetTableColumns(catalog.Tables().Item(table));
    }

    // Joins name, type code, size and the two flags with bars: an autoincrement Long named Zeta
    // gives "Zeta|3|4|-|auto".
    static std::string Text(const ColumnDescription& c) {
        return c.Name + "|" + c.TypeCode + "|" + std::to_string(c.Size) + "|" + (c.AllowZeroLength ? "azl" : "-") + "|" +
               (c.Autoincrement ? "auto" : "-");
    }

    static std::vector<std::string> Texts(const std::vector<ColumnDescription>& columns) {
        std::vector<std::string> texts;
        for (const ColumnDescription& c : columns) texts.push_back(Text(c));
        return texts;
    }
};

TEST_F(ColumnDescriptionTest, JetColumnsInCatalogueOrder) {
    CreateJetFile("C:\\data\\TALDB.MDB");
    RunOnFile("C:\\data\\TALDB.MDB",
              {"CREATE TABLE NewMain (Zeta COUNTER, Title TEXT(50), Alpha SHORT, Amount CURRENCY, Due DATETIME, "
               "Done YESNO, Notes MEMO, Ratio DOUBLE)"});
    ado::Connection connection(drives_);
    connection.SetProvider("Microsoft.Jet.OLEDB.4.0");
    connection.Open("C:\\data\\TALDB.MDB");
    {
        // The inner block ends the catalogue's life before the connection it uses is closed.
        ado::Catalog catalog;
        catalog.SetActiveConnection(connection);
        catalog.Tables().Item("NewMain").Columns().Item("Title").PropertyItem("Jet OLEDB:Allow Zero Length").SetValue(true);
    }
    connection.Close();

    // The expected order is the one in CREATE TABLE; sorting by name would put Alpha first.
    EXPECT_EQ(Texts(Describe("C:\\data\\TALDB.MDB", "Microsoft.Jet.OLEDB.4.0", "NewMain")),
              (std::vector<std::string>{"Zeta|3|4|-|auto", "Title|202|50|azl|-", "Alpha|2|2|-|-", "Amount|6|8|-|-",
                                        "Due|7|8|-|-", "Done|11|2|-|-", "Notes|203|0|-|-", "Ratio|5|8|-|-"}));
}

TEST_F(ColumnDescriptionTest, SizesAboveTheSixteenBitRangeAreKeptWhole) {
    const std::string file = "C:\\data\\target.db";
    // 40000 is above 32767, the largest signed 16-bit value, so a size narrowed to that type would
    // not survive.
    RunOnFile(file, {"CREATE TABLE Wide (Body nvarchar(40000), Tag nvarchar(10))"}, "SQLite");
    // The embedded target carries no zero-length property: both flags stay false.
    EXPECT_EQ(Texts(Describe(file, "SQLite", "Wide")), (std::vector<std::string>{"Body|202|40000|-|-", "Tag|202|10|-|-"}));
}

}  // namespace
}  // namespace cv::test
