// The libmdb engine against genuine Access files: catalogue, rows, refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../AdoTestSupport.h"
#include "RealMdb.h"
#include "platform/ErrorNumbers.h"
#include "platform/ado/Catalog.h"
#include "platform/ado/DataTypes.h"
#include "platform/ado/Recordset.h"

namespace cv::ado::test {
namespace {

// Runs the Jet provider against genuine Access files and compares table lists, column
// descriptions, values and error texts with fixed expectations. Each test opens its own
// connections after CV_REQUIRE_REALMDB, so no state passes from one test to the next. Rows come
// through ReadAll, and an error that a test does not expect escapes as an exception and fails it.
// The parameterised test passes the strings it reads to ValidUtf8, which walks the text one
// sequence at a time and accepts an empty string.
bool ValidUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits give the sequence length: 0xE2 >> 4 is 14, so three bytes. A
        // stray continuation byte such as 0x80 matches no pattern and gives 0.
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // A length of 0 must end the walk here, since i would never advance. The size test also
        // keeps the loop below from reading past the end when the text stops inside a sequence.
        if (n == 0 || i + n > text.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// Reads every row of a table, giving the count read (and the rows, when asked for).
int32_t ReadAll(Connection& connection, const std::string& table, std::vector<std::vector<Variant>>* rows = nullptr) {
    std::vector<std::vector<Variant>> all = ReadAllRows(connection, table);
    // Counted before the move below, which may leave the vector empty. The cast lets callers
    // compare the count with plain int literals.
    const auto read = static_cast<int32_t>(all.size());
    if (rows) *rows = std::move(all);
    return read;
}

// The expectations for one file. The names may be fewer than the tables: V1997_testV1997.mdb names
// two and counts four. They must never outnumber userTableCount, because the test indexes the
// tables found by their position here.
struct FileCase {
    const char* file;
    std::vector<std::string> userTables;  // the first user tables in catalogue order
    size_t userTableCount;
};

// Needs no set-up of its own; it exists to carry a FileCase into the test through GetParam().
class MdbFiles : public ::testing::TestWithParam<FileCase> {};

TEST_P(MdbFiles, ListsTablesAndReadsEveryRowOfEveryUserTable) {
    CV_REQUIRE_REALMDB();
    Connection connection;
    OpenRealMdb(connection, GetParam().file);
    const std::vector<std::string> tables = UserTables(connection);
    // Stops the test on a wrong count, so that the indexing on the next line stays inside the
    // list.
    ASSERT_EQ(tables.size(), GetParam().userTableCount);
    for (size_t i = 0; i < GetParam().userTables.size(); ++i) EXPECT_EQ(tables[i], GetParam().userTables[i]);
    for (const std::string& table : tables) {
        std::vector<std::vector<Variant>> rows;
        // The row count is not compared, since FileCase holds none. A table that cannot be read
        // throws from here and fails the test.
        ReadAll(connection, table, &rows);
        for (const auto& row : rows)
            for (const Variant& value : row) {
                // Nulls and values of other types carry no text to check.
                if (value.type() == Variant::Type::String) {
                    EXPECT_TRUE(ValidUtf8(value.Get<std::string>())) << table;
                }
            }
    }
}

// An entry with no names and a count of 0, as for main_empty.mdb, still tests that the file opens
// and that its catalogue shows no user tables.
const FileCase kFiles[] = {
    {"jackcess/V2003_testV2003.mdb", {"Table1", "Table2", "Table3", "Table4"}, 4},
    {"jackcess/V1997_testV1997.mdb", {"Table1", "Table2"}, 4},
    {"jackcess/V2007_testV2007.accdb", {"Table1", "Table2"}, 4},
    {"jackcess/V2003_testUnicodeCompV2003.mdb", {"Table"}, 1},
    {"jackcess/V2003_overflowTestV2003.mdb", {"Table1"}, 1},
    {"jackcess/V2003_test2V2003.mdb", {"MSP_PROJECTS"}, 1},
    {"jackcess/V2010_testEmoticonsV2010.accdb", {"data"}, 1},
    {"ucanaccess/functionsV2003.mdb", {"t_funcs"}, 1},
    {"jackcess/main_empty.mdb", {}, 0},
    // Damaged files: what libmdb can read of them is read, and nothing crashes.
    {"ucanaccess/corrupted.accdb", {"NotNull", "Daddy", "Baby", "UK", "UKBaby"}, 5},
};

// The last argument builds each test's name from its file. GoogleTest takes only letters, digits
// and underscores there, so "jackcess/main_empty.mdb" becomes "jackcess_main_empty_mdb". Names
// must also be unique, so two files may not differ in punctuation alone.
INSTANTIATE_TEST_SUITE_P(Genuine, MdbFiles, ::testing::ValuesIn(kFiles), [](const auto& info) {
    std::string name = info.param.file;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

TEST(MdbEngine, DescribesColumnsWithAdoTypesSizesAndProperties) {
    CV_REQUIRE_REALMDB();
    // The three files hold the same Table1 in different Access formats, so a single set of
    // expectations must fit them all.
    for (const char* file : {"jackcess/V2003_testV2003.mdb", "jackcess/V1997_testV1997.mdb", "jackcess/V2007_testV2007.accdb"}) {
        SCOPED_TRACE(file);
        Connection connection;
        OpenRealMdb(connection, file);
        Catalog catalog;
        catalog.SetActiveConnection(connection);
        Table& table = catalog.Tables()["Table1"];
        struct Expected { const char* name; int type; int32_t size; };
        // Types are ADO's DataTypeEnum numbers: 202 is wide text, 17 an unsigned byte, 2 and 3 the
        // 16-bit and 32-bit integers, 5 a double, 7 a date, 6 currency and 11 a boolean. The size
        // of a text column is its declared length; a boolean counts as 2.
        const Expected expected[] = {{"A", 202, 50}, {"B", 202, 100}, {"C", 17, 1}, {"D", 2, 2}, {"E", 3, 4},
                                     {"F", 5, 8},    {"G", 7, 8},     {"H", 6, 8},  {"I", 11, 2}};
        ASSERT_EQ(table.Columns().Count(), std::size(expected));
        for (size_t i = 0; i < std::size(expected); ++i) {
            Column& column = table.Columns()[i];
            EXPECT_EQ(column.Name(), expected[i].name);
            EXPECT_EQ(column.Type(), expected[i].type) << expected[i].name;
            EXPECT_EQ(column.DefinedSize(), expected[i].size) << expected[i].name;
            EXPECT_EQ(column.PropertyItem("Nullable").Value(), Variant(true));
            EXPECT_EQ(column.PropertyItem("Autoincrement").Value(), Variant(false));
        }
        // The two tables differ in this property, so a constant answer would fail one of these two
        // checks.
        EXPECT_EQ(table.Columns()["A"].PropertyItem(kPropAllowZeroLength).Value(), Variant(false));
        EXPECT_EQ(catalog.Tables()["Table2"].Columns()[0].PropertyItem(kPropAllowZeroLength).Value(), Variant(true));
    }
}

TEST(MdbEngine, AutoNumberDecimalAndMissingZeroLengthProperty) {
    CV_REQUIRE_REALMDB();
    Connection jet;
    OpenRealMdb(jet, "jackcess/V2003_testV2003.mdb");
    Catalog catalog;
    catalog.SetActiveConnection(jet);
    Column& counter = catalog.Tables()["Table3"].Columns()[0];
    // An AutoNumber column has the type of an ordinary integer column; the Autoincrement property
    // alone tells them apart.
    EXPECT_EQ(counter.Type(), type::kInteger);
    EXPECT_EQ(counter.PropertyItem("Autoincrement").Value(), Variant(true));
    bool hasGuid = false;
    // Looks through all the columns, so the GUID column's position in Table4 does not matter.
    for (Column& column : catalog.Tables()["Table4"].Columns()) hasGuid = hasGuid || column.Type() == type::kGuid;
    EXPECT_TRUE(hasGuid);

    Connection functions;
    OpenRealMdb(functions, "ucanaccess/functionsV2003.mdb");
    Catalog numeric;
    numeric.SetActiveConnection(functions);
    Column& num = numeric.Tables()["t_funcs"].Columns()["num"];
    EXPECT_EQ(num.Type(), type::kNumeric);
    // Precision counts all the digits and scale those after the point, so 12 and 3 leave nine
    // before it.
    EXPECT_EQ(num.Precision(), 12);
    EXPECT_EQ(num.NumericScale(), 3);
    EXPECT_EQ(numeric.Tables()["t_funcs"].Columns()["descr"].Type(), type::kLongVarWChar);

    // Text columns that carry no AllowZeroLength at all read as False.
    Connection project;
    OpenRealMdb(project, "jackcess/V2003_test2V2003.mdb");
    Catalog projects;
    projects.SetActiveConnection(project);
    for (Column& column : projects.Tables()["MSP_PROJECTS"].Columns()) {
        if (column.Type() == type::kVarWChar) {
            EXPECT_EQ(column.PropertyItem(kPropAllowZeroLength).Value(), Variant(false)) << column.Name();
        }
    }
}

TEST(MdbEngine, ReadsValuesAsVariantsOfTheColumnType) {
    CV_REQUIRE_REALMDB();
    Connection connection;
    OpenRealMdb(connection, "jackcess/V2003_testV2003.mdb");
    std::vector<std::vector<Variant>> rows;
    ASSERT_EQ(ReadAll(connection, "Table1", &rows), 2);
    // Each value is built with the C++ type its column should give, such as uint8_t for the byte
    // column C and int16_t for D. Dates are days counted from 30 December 1899, which makes 27293
    // 21 September 1974.
    const std::vector<Variant> first = {Variant("abcdefg"), Variant("hijklmnop"), Variant(uint8_t{2}),
                                        Variant(int16_t{222}), Variant(int32_t{333333333}), Variant(444.555),
                                        Variant(Date{27293.0}), Variant(Currency{35000}), Variant(true)};
    // Nothing sorts the rows: "abcdefg" comes first although the other row holds "a" in this
    // column.
    EXPECT_EQ(rows[0], first);
    EXPECT_EQ(rows[1][8], Variant(false));
    EXPECT_EQ(rows[1][6], Variant(Date{29932.0}));  // 12 December 1981

    Connection functions;
    OpenRealMdb(functions, "ucanaccess/functionsV2003.mdb");
    std::vector<std::vector<Variant>> funcs;
    ASSERT_EQ(ReadAll(functions, "t_funcs", &funcs), 1);
    EXPECT_EQ(funcs[0][0], Variant(int16_t{1234}));
    EXPECT_EQ(funcs[0][1], Variant("Show must go off"));
    EXPECT_EQ(funcs[0][2], Variant(-1110.554));
    EXPECT_EQ(funcs[0][3].type(), Variant::Type::Date);
}

TEST(MdbEngine, NamesWithSpacesAndPunctuationOpenThroughBrackets) {
    CV_REQUIRE_REALMDB();
    for (const char* file : {"ucanaccess/weirdObjectNames.mdb", "ucanaccess/badDb.accdb"}) {
        SCOPED_TRACE(file);
        Connection connection;
        OpenRealMdb(connection, file);
        // The test lies in each read returning at all: a name that broke the query would throw.
        for (const std::string& table : UserTables(connection)) EXPECT_GE(ReadAll(connection, table), 0) << table;
    }
}

TEST(MdbEngine, WritesAreRefusedNamingTheFile) {
    CV_REQUIRE_REALMDB();
    Connection connection;
    OpenRealMdb(connection, "jackcess/V2003_testV2003.mdb");
    const std::string file = RealMdb("jackcess/V2003_testV2003.mdb");
    // Runs one write and expects a ComError with this exact number and text, including the file's
    // path. ADD_FAILURE records a write that went through without throwing, so the remaining cases
    // still run.
    auto expectReadOnly = [&](auto&& action, const char* what) {
        try {
            action();
            ADD_FAILURE() << what << " was not refused";
        } catch (const ComError& error) {
            EXPECT_EQ(error.Number(), err::kFail) << what;
            EXPECT_EQ(error.Description(), "Cannot update. Database or object is read-only. (" + file +
                                              ": genuine Access files are read-only here; convert-mdb makes a writable copy)")
                << what;
        }
    };
    // The last statement starts as a SELECT but would create a table, so it must be refused along
    // with the plain writes.
    for (const char* sql : {"INSERT INTO [Table1] ([A]) VALUES ('x')", "UPDATE Table1 SET A = 'x'", "DELETE FROM Table1",
                            "DROP TABLE Table1", "CREATE TABLE T (A TEXT(5))", "ALTER TABLE Table1 ADD COLUMN Z LONG",
                            "SELECT * INTO Copy FROM Table1"})
        expectReadOnly([&] { connection.Execute(sql); }, sql);
    // The whole sequence is one action, so the refusal may come at any step from Open to Update.
    expectReadOnly([&] {
        Recordset rs;
        rs.Open("SELECT * FROM [Table1]", connection, CursorType::Keyset, LockType::Optimistic);
        rs.AddNew();
        rs.Fields()["A"] = Variant("x");
        rs.Update();
    }, "AddNew/Update");
    Catalog catalog;
    catalog.SetActiveConnection(connection);
    expectReadOnly([&] { catalog.Tables().Append("New"); }, "Append");
    expectReadOnly([&] { catalog.Tables().Delete("Table1"); }, "Delete");
    expectReadOnly([&] { catalog.Tables()["Table1"].Columns()["A"].PropertyItem("Nullable").SetValue(Variant(false)); },
                   "SetColumnProperty");
    // The same connection still reads both rows, so the refused DELETE and DROP changed nothing
    // and left it usable.
    EXPECT_EQ(ReadAll(connection, "Table1"), 2);
}

TEST(MdbEngine, OtherQueriesAndUnknownTablesAreRefused) {
    CV_REQUIRE_REALMDB();
    Connection connection;
    OpenRealMdb(connection, "jackcess/V2003_testV2003.mdb");
    // The table and column both exist; it is the form of the query that is refused. The next line
    // has an accepted form but an unknown table, which gives a different error number.
    EXPECT_EQ(ErrorNumberOf([&] { connection.Execute("SELECT A FROM Table1 ORDER BY A"); }), err::kErrorsInCommand);
    EXPECT_EQ(ErrorNumberOf([&] { connection.Execute("SELECT * FROM [Nowhere]"); }), err::kJetInputTableNotFound);
    EXPECT_EQ(ReadAll(connection, "table1"), 2);  // names match without regard to case
    // Lower-case keywords, a name without brackets and a closing semicolon are all accepted. Eof
    // is false because the recordset opens on its first row.
    Recordset plain = connection.Execute("select * from Table1;");
    EXPECT_FALSE(plain.Eof());
}

TEST(MdbEngine, FilesThatAreNotDatabasesGiveAnErrorNamingThem) {
    CV_REQUIRE_REALMDB();
    TempFolder folder;
    // Only a path is made here; nothing writes the file, and the fresh folder cannot already hold
    // one.
    const std::string missing = folder.File("NOFILE.MDB");
    Connection connection;
    connection.SetProvider("Microsoft.Jet.OLEDB.4.0");
    try {
        connection.Open("Data Source=" + missing);
        ADD_FAILURE() << "a missing file opened";
    } catch (const ComError& error) {
        EXPECT_NE(error.Description().find(missing), std::string::npos) << error.Description();
    }
}

}  // namespace
}  // namespace cv::ado::test
