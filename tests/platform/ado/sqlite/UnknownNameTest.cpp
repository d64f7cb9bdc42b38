// A name that is no column of the tables a statement reads is an error in both dialects. SQLite
// would otherwise read a double-quoted name it cannot find as a text, so that a misspelt column in a
// WHERE clause compared with its own name and an UPDATE or DELETE reached every row.
#include <gtest/gtest.h>

#include <ostream>

#include "../AdoTestSupport.h"
#include "platform/ErrorNumbers.h"
#include "platform/ado/AdoErrors.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/sqlite/SqliteFactory.h"

namespace cv::ado::test {
namespace {

// One row per provider: the same two-column table in that provider's own DDL, plus the error
// number and text that the misspelt column must produce there.
struct DialectCase {
    const char* provider;
    const char* createTable;
    int32_t number;
    const char* description;  // for the misspelt column [ShipCountrry]
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to show the parameter as
// its provider name instead of a dump of the struct's bytes.
void PrintTo(const DialectCase& dialect, std::ostream* out) { *out << dialect.provider; }

// The same mistake surfaces differently: the Jet provider treats the unknown name as a parameter
// without a value, while the SQLite one names the column.
const DialectCase kDialects[] = {
    {"Microsoft.Jet.OLEDB.4.0", "CREATE TABLE [Orders] ([ShipCity] TEXT(20), [ShipCountry] TEXT(20))",
     adoerr::kNoValueGiven, "No value given for one or more required parameters."},
    {"SQLite", "CREATE TABLE [Orders] ([ShipCity] VARCHAR(20) NULL, [ShipCountry] VARCHAR(20) NULL)",
     err::kErrorsInCommand, "Invalid column name 'ShipCountrry'."},
};

// Each test starts from a new file holding three rows that differ in country but share the city
// 'A', so a change to any row shows up in Cities().
class UnknownName : public ::testing::TestWithParam<DialectCase> {
protected:
    void SetUp() override {
        const std::string path = folder.File("orders.db");
        // The Jet case needs its file made before Open. Wrapping the provider in std::string
        // compares the text; two const char* would compare addresses.
        if (std::string(GetParam().provider) != "SQLite") sqlite::CreateJetStyleFile(path);
        connection.SetProvider(GetParam().provider);
        connection.Open("Data Source=" + path);
        connection.Execute(GetParam().createTable);
        for (const char* country : {"USA", "Germany", "France"})
            connection.Execute(std::string("INSERT INTO [Orders] ([ShipCity], [ShipCountry]) VALUES ('A', '") + country +
                               "')");
    }
    // Joins the cities of all rows into one string, \"AAA\" when untouched. An updated row would
    // put an X in it and a deleted row would shorten it.
    std::string Cities() {
        Recordset rs;
        rs.Open("SELECT [ShipCity] FROM [Orders] ORDER BY [ShipCountry]", connection);
        std::string cities;
        for (; !rs.Eof(); rs.MoveNext()) cities += rs.Fields()[0].Value().CStr();
        return cities;
    }
    // Declared before the connection, so it is destroyed after it: the connection goes away before
    // the folder that holds its file.
    TempFolder folder;
    Connection connection;
};

TEST_P(UnknownName, MisspeltColumnIsAnErrorAndChangesNoRow) {
    // Read as a text, the misspelt name would make both WHERE clauses true for every row:
    // 'ShipCountrry' <> 'USA' holds, and so does a text compared with itself. The last statement
    // has no table at all, so there is no column list to check the name against.
    const char* statements[] = {
        "UPDATE [Orders] SET [ShipCity]='X' WHERE [ShipCountrry] <> 'USA'",
        "DELETE FROM [Orders] WHERE [ShipCountrry] = [ShipCountrry]",
        "SELECT [ShipCountrry] FROM [Orders]",
        "SELECT [ShipCountrry]",
    };
    for (const char* sql : statements) {
        SCOPED_TRACE(sql);
        try {
            connection.Execute(sql);
            ADD_FAILURE() << "ran without an error";
        } catch (const ComError& error) {
            EXPECT_EQ(error.Number(), GetParam().number);
            EXPECT_EQ(error.Description(), GetParam().description);
        }
    }
    // Checked once after all the statements, since a failure inside the loop is recorded without
    // ending it.
    EXPECT_EQ(Cities(), "AAA");
}

// The provider name cannot serve as the test suffix because GoogleTest does not allow the dots in
// it.
INSTANTIATE_TEST_SUITE_P(BothDialects, UnknownName, ::testing::ValuesIn(kDialects),
                         [](const auto& info) { return std::string(info.param.provider == std::string("SQLite") ? "Target" : "Jet"); });

// Jet SQL writes texts in double quotes too; T-SQL writes names in them.
TEST(DoubleQuotes, HoldATextInJetSqlAndANameInTSql) {
    TempFolder folder;
    const std::string jetPath = folder.File("TALDB.MDB");
    sqlite::CreateJetStyleFile(jetPath);
    Connection jet;
    jet.SetProvider("Microsoft.Jet.OLEDB.4.0");
    jet.Open(jetPath);
    jet.Execute("CREATE TABLE [T] ([A] TEXT(20), [B] LONG)");
    // Without the C++ escapes the value is \"O'Brien \"\"Jr\"\"\": a doubled quote stands for one
    // quote, and the apostrophe needs no doubling.
    jet.Execute("INSERT INTO [T] ([A], [B]) VALUES (\"O'Brien \"\"Jr\"\"\", 1)");
    jet.Execute("UPDATE [T] SET [B] = 2 WHERE [A] = \"O'Brien \"\"Jr\"\"\"");
    Recordset rs;
    // Column B exists and holds 2, yet the quoted \"B\" must come back as the text B.
    rs.Open("SELECT [A], [B], \"B\" AS [Text] FROM [T]", jet);
    EXPECT_EQ(rs.Fields()["A"].Value(), Variant("O'Brien \"Jr\""));
    EXPECT_EQ(rs.Fields()["B"].Value(), Variant(int32_t{2}));
    EXPECT_EQ(rs.Fields()["Text"].Value(), Variant("B"));
    // The record set is opened again below on the other connection.
    rs.Close();

    Connection target;
    target.Open("Provider=SQLite;Data Source=" + folder.File("target.db"));
    target.Execute("CREATE TABLE [T] ([A] VARCHAR(20) NULL)");
    target.Execute("INSERT INTO \"T\" (\"A\") VALUES ('x')");
    rs.Open("SELECT \"A\" FROM [T]", target);
    EXPECT_EQ(rs.Fields()["A"].Value(), Variant("x"));
}

}  // namespace
}  // namespace cv::ado::test
