// The behaviour every engine of the data layer shares, written once and run per engine. Another
// engine joins by adding a row to kEngines with a way to open an empty database.
#include <gtest/gtest.h>

#include <functional>

#include "AdoTestSupport.h"
#include "platform/ErrorNumbers.h"
#include "platform/ado/Catalog.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/sqlite/SqliteFactory.h"

namespace cv::ado::test {
namespace {

// The tests see an engine only through these members, so a difference between engines belongs in
// its row and not in a test body.
struct EngineCase {
    // Ends up in the test name, where googletest accepts only ASCII letters, digits and
    // underscores, and two rows may not share one.
    const char* name;
    // Opens a connection on a fresh empty database inside the folder.
    std::function<void(Connection&, const TempFolder&)> openEmpty;
    // DDL text for a table T with a text column A of size 10 that must have a value and a Long B.
    const char* createTable;
};

// The DDL differs by dialect, but each text must give T the same four columns, A to D in this
// order: the tests reach them by name, by position and by count.
const EngineCase kEngines[] = {
    {"JetStyleFile",
     [](Connection& c, const TempFolder& dir) {
         sqlite::CreateJetStyleFile(dir.File("DATA.MDB"));
         c.SetProvider("Microsoft.Jet.OLEDB.4.0");
         c.Open(dir.File("DATA.MDB"), "Admin", "");
     },
     "CREATE TABLE [T] ([A] TEXT(10) NOT NULL, [B] LONG, [C] CURRENCY, [D] DATETIME)"},
    {"EmbeddedTarget",
     [](Connection& c, const TempFolder& dir) { c.Open("Provider=SQLite;Data Source=" + dir.File("target.db")); },
     "CREATE TABLE [T] ([A] VARCHAR(10) NOT NULL,[B] Int NULL,[C] MONEY NULL,[D] DATETIME NULL)"},
};

// googletest finds this through the namespace of EngineCase, so it must stay beside the struct;
// without it a failure would print the parameter as raw bytes.
void PrintTo(const EngineCase& engine, std::ostream* os) { *os << engine.name; }

class EngineContract : public ::testing::TestWithParam<EngineCase> {
protected:
    void SetUp() override {
        GetParam().openEmpty(connection, folder);
        connection.Execute(GetParam().createTable);
    }
    // Declared before the connection and so destroyed after it: the folder object outlives the
    // connection whose file lies inside.
    TempFolder folder;
    Connection connection;
};

TEST_P(EngineContract, RowsWrittenThroughAddNewReadBackExactly) {
    Recordset out;
    out.Open("SELECT * FROM [T]", connection, CursorType::Keyset, LockType::Optimistic);
    const Currency amount{123456789012345};  // 12,345,678,901.2345
    // The fraction 0.4375 is 10.5 of 24 hours and also 7/16, which a double holds exactly, so the
    // value read back can be compared for equality.
    const Date when{38048.4375};             // 2 March 2004 10:30
    out.AddNew();
    out.Fields()["A"] = Variant("text é");
    out.Fields()["B"] = Variant("42");  // converted to the field's type
    out.Fields()["C"] = Variant(amount);
    out.Fields()["D"] = Variant(when);
    out.Update();
    out.AddNew();
    // Only A is set in this row; the untouched B must come back as Null below.
    out.Fields()["A"] = Variant("second");
    out.Update();
    out.Close();

    Recordset in;
    in.Open("SELECT * FROM [T]", connection);
    EXPECT_EQ(in.RecordCount(), 2);
    ASSERT_FALSE(in.Eof());
    EXPECT_EQ(in.Fields()["A"].Value(), Variant("text é"));
    EXPECT_EQ(in.Fields()["B"].Value(), Variant(int32_t{42}));
    EXPECT_EQ(in.Fields()["C"].Value(), Variant(amount));
    EXPECT_EQ(in.Fields()["D"].Value(), Variant(when));
    in.MoveNext();
    EXPECT_TRUE(in.Fields()["B"].Value().IsNull());
    in.MoveNext();
    EXPECT_TRUE(in.Eof());
}

TEST_P(EngineContract, FieldAssignmentRefusesWhatDoesNotConvertFitOrObeyTheRules) {
    Recordset rs;
    rs.Open("SELECT * FROM [T]", connection);
    rs.AddNew();
    // Two kinds of refusal with their own numbers: a value that does not convert or fit, and one
    // that breaks a column rule. 3.0e10 is beyond a Long's 2,147,483,647, and "eleven chrs" has 11
    // characters for a column of 10.
    struct Case {
        const char* field;
        Variant value;
        int32_t expected;
    } cases[] = {
        {"B", Variant("abc"), err::kErrorsOccurred},
        {"B", Variant(3.0e10), err::kErrorsOccurred},
        {"A", Variant("eleven chrs"), err::kErrorsOccurred},
        {"D", Variant("not a date"), err::kErrorsOccurred},
        {"A", Variant::Null(), err::kIntegrityViolation},
    };
    // No case may leave a value in A: the Update that follows is refused because A is still unset.
    for (const auto& c : cases)
        EXPECT_EQ(ErrorNumberOf([&] { rs.Fields()[c.field] = c.value; }), c.expected) << c.field;
    // A row saved without its required field is refused and not kept.
    EXPECT_EQ(ErrorNumberOf([&] { rs.Update(); }), err::kIntegrityViolation);
    // One entry, although five assignments were refused before the Update.
    EXPECT_EQ(connection.Errors().size(), 1u);
    Recordset count;
    count.Open("SELECT * FROM [T]", connection);
    EXPECT_EQ(count.RecordCount(), 0);
}

TEST_P(EngineContract, ExecuteReportsRowsAffectedAndRefusesRuleBreaks) {
    // Starts at a value no statement reports, so a call that leaves the count unwritten shows up.
    int32_t affected = -1;
    connection.Execute("INSERT INTO [T] ([A],[B]) VALUES ('x', 1)", &affected);
    EXPECT_EQ(affected, 1);
    connection.Execute("INSERT INTO [T] ([A],[B]) VALUES ('y', 2)");
    connection.Execute("UPDATE [T] SET [B] = 5", &affected);
    EXPECT_EQ(affected, 2);
    // The text has 13 characters for a column of 10. Only failure is required here, not a
    // particular number.
    EXPECT_NE(ErrorNumberOf([&] { connection.Execute("INSERT INTO [T] ([A]) VALUES ('much too long')"); }), 0);
    EXPECT_EQ(ErrorNumberOf([&] { connection.Execute("INSERT INTO [T] ([B]) VALUES (1)"); }), err::kIntegrityViolation);
    // Two rows deleted also shows that neither refused INSERT left a row behind.
    connection.Execute("DELETE FROM [T]", &affected);
    EXPECT_EQ(affected, 2);
}

TEST_P(EngineContract, ANameHoldingABracketRoundTripsAndCannotInject) {
    // Left as it is, the ] would end the bracketed name after "a" and the rest would run as SQL
    // that drops T. The catalogue must list the name unquoted, and T must still be there.
    const std::string name = "a]b; DROP TABLE [T]; --";
    EXPECT_EQ(connection.QuoteIdentifier("NEWMAIN-ARCH"), "[NEWMAIN-ARCH]");
    const std::string quoted = connection.QuoteIdentifier(name);
    connection.Execute("CREATE TABLE " + quoted + " ([X] Int NULL)");
    connection.Execute("INSERT INTO " + quoted + " ([X]) VALUES (7)");
    Recordset rs;
    rs.Open("SELECT * FROM " + quoted, connection);
    EXPECT_EQ(rs.Fields()["X"].Value(), Variant(int32_t{7}));
    Catalog catalog;
    catalog.SetActiveConnection(connection);
    EXPECT_NE(catalog.Tables().Find(name), nullptr);
    EXPECT_NE(catalog.Tables().Find("T"), nullptr);
}

TEST_P(EngineContract, CatalogListsTablesAndColumnsInOrderAndChangesThem) {
    connection.Execute("CREATE TABLE [Second] ([Z] Int NULL)");
    Catalog catalog;
    catalog.SetActiveConnection(connection);
    // Creation order, not alphabetical order, which would put Second before T.
    ASSERT_EQ(catalog.Tables().Count(), 2u);
    EXPECT_EQ(catalog.Tables()[0].Name(), "T");
    EXPECT_EQ(catalog.Tables()[1].Name(), "Second");
    // The table is asked for as "t" although it was created as T: the lookup ignores case.
    auto& columns = catalog.Tables()["t"].Columns();
    ASSERT_EQ(columns.Count(), 4u);
    EXPECT_EQ(columns[0].Name(), "A");
    EXPECT_EQ(columns[0].DefinedSize(), 10);
    EXPECT_FALSE(columns[0].PropertyItem("Nullable").Value().CBool());
    EXPECT_EQ(columns[2].Type(), type::kCurrency);

    columns.Append("E", type::kVarWChar, 20);
    columns["E"].SetName("E_Old");
    columns.Delete("B");
    // Reads the tables again, so the names checked below come from the database and not from the
    // objects just edited.
    catalog.Tables().Refresh();
    std::vector<std::string> names;
    for (auto& column : catalog.Tables()["T"].Columns()) names.push_back(column.Name());
    EXPECT_EQ(names, (std::vector<std::string>{"A", "C", "D", "E_Old"}));
    EXPECT_EQ(ErrorNumberOf([&] { catalog.Tables()["missing"]; }), err::kItemNotFound);
}

// The second row is first visited after the Close, so the recordset must not need the connection
// to move on.
TEST_P(EngineContract, ARecordsetOutlivesItsConnectionsClose) {
    connection.Execute("INSERT INTO [T] ([A]) VALUES ('x')");
    connection.Execute("INSERT INTO [T] ([A]) VALUES ('y')");
    Recordset rs;
    rs.Open("SELECT [A] FROM [T]", connection);
    connection.Close();
    EXPECT_EQ(connection.State(), kStateClosed);
    EXPECT_EQ(rs.Fields()[0].Value(), Variant("x"));
    rs.MoveNext();
    EXPECT_EQ(rs.Fields()[0].Value(), Variant("y"));
}

INSTANTIATE_TEST_SUITE_P(Engines, EngineContract, ::testing::ValuesIn(kEngines),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cv::ado::test
