/*
 * Exercises a Jet-style file through the catalogue, SQL and the opening of connections: what the
 * catalogue reports for each column type, how counters and zero-length texts behave, and which
 * errors a bad file, password, table or provider gives. The fixture creates the file and keeps one
 * connection open. Tests that need a failing or differently configured open use further
 * connections, because an error is checked both by its number and by the entry left in that
 * connection's error list.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "../AdoTestSupport.h"
#include "platform/ErrorNumbers.h"
#include "platform/ado/Catalog.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/sqlite/SqliteFactory.h"

namespace cv::ado::test {
namespace {

class JetStyleFile : public ::testing::Test {
protected:
    void SetUp() override {
        path = folder.File("TALDB.MDB");
        sqlite::CreateJetStyleFile(path);
        Open(connection);
    }
    // The extra text is appended straight to the provider name, so it must begin with a semicolon,
    // as in ";Jet OLEDB:Database Password=...".
    void Open(Connection& c, const std::string& extra = "") {
        c.SetProvider("Microsoft.Jet.OLEDB.4.0" + extra);
        c.Open(path, "Admin", "");
    }
    std::vector<std::string> Column(const std::string& sql) {
        Recordset rs;
        rs.Open(sql, connection);
        std::vector<std::string> values;
        for (; !rs.Eof(); rs.MoveNext()) values.push_back(rs.Fields()[0].Value().CStr());
        return values;
    }
    TempFolder folder;
    std::string path;
    Connection connection;
};

TEST_F(JetStyleFile, CatalogueReportsJetTypeNumbersSizesAndProperties) {
    connection.Execute(
        "CREATE TABLE [ALLTYPES] ([T] TEXT(50), [M] MEMO, [BY] BYTE, [SH] SHORT, [LO] LONG, [CO] COUNTER, "
        "[SI] SINGLE, [DO] DOUBLE, [CU] CURRENCY, [DA] DATETIME, [YN] YESNO, [GU] GUID, [BI] LONGBINARY, "
        "[DE] DECIMAL(10,2), [NN] LONG NOT NULL)");
    // An ordinary CREATE TABLE makes this one, so it is the name that gets it listed as a system
    // table.
    connection.Execute("CREATE TABLE [MSysObjects] ([Id] LONG)");
    Catalog catalog;
    catalog.SetActiveConnection(connection);
    EXPECT_EQ(catalog.Tables()["MSysObjects"].Type(), "SYSTEM TABLE");
    EXPECT_EQ(catalog.Tables()["ALLTYPES"].Type(), "TABLE");
    auto& columns = catalog.Tables()["ALLTYPES"].Columns();
    // The numbers stand in the order of the columns above. LONG and COUNTER share type 3, so only
    // the Autoincrement property checked below tells them apart.
    const int expected[] = {202, 203, 17, 2, 3, 3, 4, 5, 6, 7, 11, 72, 205, 131, 3};
    // The loop uses the column index in the array too, so a differing count must end the test
    // first.
    ASSERT_EQ(columns.Count(), std::size(expected));
    for (size_t i = 0; i < columns.Count(); ++i) EXPECT_EQ(columns[i].Type(), expected[i]) << columns[i].Name();
    EXPECT_EQ(columns["T"].DefinedSize(), 50);
    EXPECT_FALSE(columns["T"].PropertyItem("Jet OLEDB:Allow Zero Length").Value().CBool());
    EXPECT_TRUE(columns["CO"].PropertyItem("Autoincrement").Value().CBool());
    EXPECT_FALSE(columns["LO"].PropertyItem("Autoincrement").Value().CBool());
    EXPECT_FALSE(columns["NN"].PropertyItem("Nullable").Value().CBool());
    // Nullability is reported twice, as a property and as an attribute bit, and the two must
    // agree.
    EXPECT_EQ(columns["NN"].Attributes() & kColNullable, 0);
    EXPECT_EQ(columns["DE"].Precision(), 10);
}

TEST_F(JetStyleFile, ZeroLengthTextIsRefusedUntilAllowedAndCounterNumbersRows) {
    connection.Execute("CREATE TABLE [T] ([ID] COUNTER, [A] TEXT(5))");
    EXPECT_EQ(ErrorNumberOf([&] { connection.Execute("INSERT INTO [T] ([A]) VALUES ('')"); }),
              err::kIntegrityViolation);
    Catalog catalog;
    catalog.SetActiveConnection(connection);
    catalog.Tables()["T"].Columns()["A"].PropertyItem("Jet OLEDB:Allow Zero Length").SetValue(Variant(true));
    connection.Execute("INSERT INTO [T] ([A]) VALUES ('')");
    connection.Execute("INSERT INTO [T] ([ID], [A]) VALUES (10, 'ten')");
    connection.Execute("INSERT INTO [T] ([A]) VALUES ('next')");
    connection.Execute("DELETE FROM [T] WHERE [A] = 'next'");
    connection.Execute("INSERT INTO [T] ([A]) VALUES ('later')");
    // The refused insert used no number, so the first stored row is 1. After the explicit 10,
    // 'next' got 11; deleting it does not free that number, and 'later' gets 12.
    EXPECT_EQ(Column("SELECT [ID] FROM [T]"), (std::vector<std::string>{"1", "10", "12"}));
}

TEST_F(JetStyleFile, JetSqlDatesTruthValuesAndLike) {
    connection.Execute("CREATE TABLE [T] ([N] TEXT(20), [D] DATETIME, [Y] YESNO)");
    connection.Execute("INSERT INTO [T] VALUES ('zero', #12/30/1899#, True)");
    connection.Execute("INSERT INTO [T] VALUES ('old', #01/01/1000#, False)");
    connection.Execute("INSERT INTO [T] VALUES ('Meeting', #03/02/2004 10:30:00#, True)");
    Recordset rs;
    rs.Open("SELECT [D], [Y] FROM [T] WHERE [N] = 'old'", connection);
    // Days before 30 December 1899 have negative serials.
    EXPECT_EQ(rs.Fields()["D"].Value(), Variant(Date{-328716.0}));
    EXPECT_EQ(rs.Fields()["Y"].Value(), Variant(false));
    // Seconds left out count as zero, so this equals the stored 10:30:00.
    EXPECT_EQ(Column("SELECT [N] FROM [T] WHERE [D] = #3/2/2004 10:30#"), std::vector<std::string>{"Meeting"});
    // LIKE ignores case: 'MEET%' finds "Meeting", and '_ER_' finds the four letters of "zero".
    EXPECT_EQ(Column("SELECT [N] FROM [T] WHERE [N] LIKE 'MEET%' OR [N] LIKE '_ER_'"),
              (std::vector<std::string>{"zero", "Meeting"}));
    EXPECT_EQ(Column("SELECT [N] FROM [T] WHERE [Y] = True"), (std::vector<std::string>{"zero", "Meeting"}));
    EXPECT_EQ(Column("SELECT [Y] FROM [T] WHERE [N] = 'zero'"), std::vector<std::string>{"True"});
}

TEST_F(JetStyleFile, DatabasePasswordIsCheckedOnOpenAndNeverStored) {
    connection.Execute("ALTER DATABASE PASSWORD [582916] NULL");
    connection.Close();
    std::ifstream in(path, std::ios::binary);
    // The whole file is read as raw bytes, so the password would be found wherever it stood as
    // plain text.
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes.find("582916"), std::string::npos);

    Connection wrong;
    EXPECT_EQ(ErrorNumberOf([&] { Open(wrong, ";Jet OLEDB:Database Password=nope"); }), -2147217843);
    ASSERT_EQ(wrong.Errors().size(), 1u);
    EXPECT_EQ(wrong.Errors()[0].description, "Not a valid password.");
    Connection none;
    // Giving no password fails with the same number as giving a wrong one.
    EXPECT_EQ(ErrorNumberOf([&] { Open(none); }), -2147217843);
    Connection right;
    Open(right, ";Jet OLEDB:Database Password=582916");
    EXPECT_EQ(right.State(), kStateOpen);
}

TEST_F(JetStyleFile, MissingTableGivesTheJetNumber) {
    EXPECT_EQ(ErrorNumberOf([&] { Recordset rs; rs.Open("SELECT * FROM [SERVERSETTINGS]", connection); }),
              err::kJetInputTableNotFound);
    // The failed open belongs to the Recordset, but its error is also listed on the connection,
    // with the table's name in the text.
    ASSERT_FALSE(connection.Errors().empty());
    EXPECT_NE(connection.Errors()[0].description.find("SERVERSETTINGS"), std::string::npos);
}

TEST_F(JetStyleFile, FileProblemsAndUnknownProvidersGiveClearErrors) {
    {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the file is opened below.
        std::ofstream(folder.File("text.mdb")) << "this is not a database file at all";
    }
    {
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        connection.Execute("CREATE TABLE [T] ([A] TEXT(10))");
        // Keeping the first half and 100 bytes more leaves the start of the file intact, so it
        // still begins like a database and its contents simply end too early.
        std::ofstream(folder.File("cut.mdb"), std::ios::binary) << bytes.substr(0, bytes.size() / 2 + 100);
    }
    struct Case {
        std::string file;
        std::string expectedText;
    } cases[] = {{folder.File("missing.mdb"), "Could not find file"},
                 {folder.File("text.mdb"), "Unrecognized database format"},
                 {folder.File("cut.mdb"), "Unrecognized database format"}};
    for (const auto& c : cases) {
        Connection bad;
        bad.SetProvider("Microsoft.Jet.OLEDB.4.0");
        // The three failures share one number, so only the description, which must also name the
        // file, tells them apart.
        EXPECT_EQ(ErrorNumberOf([&] { bad.Open(c.file); }), err::kFail) << c.file;
        ASSERT_EQ(bad.Errors().size(), 1u);
        EXPECT_NE(bad.Errors()[0].description.find(c.expectedText), std::string::npos) << c.file;
        EXPECT_NE(bad.Errors()[0].description.find(c.file), std::string::npos) << c.file;
    }
    Connection unknown;
    // The path leads to an existing database, which leaves the provider's name as the only cause
    // of failure.
    EXPECT_EQ(ErrorNumberOf([&] { unknown.Open("Provider=Nonsense.1;Data Source=" + path); }), err::kProviderNotFound);
    EXPECT_EQ(unknown.Errors()[0].description, "Provider cannot be found. It may not be properly installed.");
}

}  // namespace
}  // namespace cv::ado::test
