// Every readable genuine Access file read whole through the engine, its values checked where the
// files carry something worth checking, and whole files copied into the embedded target.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "RealMdb.h"
#include "platform/ado/Catalog.h"
#include "platform/ado/Recordset.h"
#include "schema/ColumnDescription.h"
#include "schema/ColumnTypeMap.h"
#include "schema/TableColumns.h"
#include "transfer/CopyTableContents.h"
#include "transfer/TransferFixture.h"

namespace cv::ado::test {
namespace {

using TableRows = std::vector<std::pair<std::string, int32_t>>;

// The file path doubles as a key: the transfer test looks its expected tables up by it, so the
// spelling must be the same in both places.
struct RealFile {
    const char* file;
    TableRows tables;  // the user tables in catalogue order, with their row counts
};

// Catalogue order is not alphabetical: Table10_desc comes near the end of the first file, long
// after Table10. An empty list states that the file has no user tables, which the listing test
// still checks. The counts serve both the reading test and the transfer test.
const RealFile kRealFiles[] = {
    {"jackcess/V1997_testIndexCodesV1997.mdb",
     {{"Table1", 275},       {"Table1_desc", 275},  {"Table10", 5},         {"Table11", 52},
      {"Table12", 10},       {"Table12_asc_desc", 10}, {"Table12_desc_asc", 10}, {"Table13", 20},
      {"Table13_desc", 20},  {"Table14", 256},      {"Table14_desc", 256},  {"Table15", 52},
      {"Table15_desc", 52},  {"Table2", 9},         {"Table2_desc", 9},     {"Table3", 11},
      {"Table3_desc", 11},   {"Table4", 20},        {"Table4_desc", 20},    {"Table5", 20},
      {"Table5_desc", 20},   {"Table6", 23},        {"Table6_desc", 23},    {"Table8", 20},
      {"Table8_desc", 20},   {"Table9", 11},        {"Table9_desc", 11},    {"Table10_desc", 5},
      {"Table12_desc_desc", 10}}},
    {"jackcess/V1997_testV1997.mdb", {{"Table1", 2}, {"Table2", 0}, {"Table3", 0}, {"Table4", 0}}},
    {"jackcess/V2003_compIndexTestV2003.mdb", {{"Table1", 512}}},
    {"jackcess/V2003_delColTestV2003.mdb", {{"Table1", 2}}},
    {"jackcess/V2003_fixedNumericTestV2003.mdb", {{"test", 1}}},
    {"jackcess/V2003_fixedTextTestV2003.mdb", {{"users", 2}}},
    {"jackcess/V2003_overflowTestV2003.mdb", {{"Table1", 7}}},
    {"jackcess/V2003_test2V2003.mdb", {{"MSP_PROJECTS", 1}}},
    {"jackcess/V2003_testUnicodeCompV2003.mdb", {{"Table", 8}}},
    {"jackcess/V2003_testV2003.mdb", {{"Table1", 2}, {"Table2", 0}, {"Table3", 0}, {"Table4", 0}}},
    {"jackcess/V2007_oldDatesV2007.accdb", {{"Table1", 4}}},
    {"jackcess/V2007_testV2007.accdb", {{"Table1", 2}, {"Table2", 0}, {"Table3", 0}, {"Table4", 0}}},
    {"jackcess/V2010_testEmoticonsV2010.accdb", {{"data", 80}}},
    {"jackcess/adox_jet4.mdb", {}},
    {"jackcess/main_empty.mdb", {}},
    {"meza/test.mdb", {{"merchant_taylors", 20}}},
    {"ucanaccess/accessLike.mdb", {{"t_like1", 0}, {"t_like2", 2}}},
    {"ucanaccess/charsetGBK.mdb", {{"table1", 1}}},
    {"ucanaccess/functionsV2003.mdb", {{"t_funcs", 1}}},
    {"ucanaccess/noRoman.mdb", {{"t_noroman", 0}}},
    {"ucanaccess/reservedWordLeave.mdb", {{"t_leave", 0}}},
    {"ucanaccess/weirdObjectNames.mdb", {{"19 MB 01 BEZAHLT ???", 1}}},
    {"ucanaccess/badDb.accdb",
     {{"6666&&&&&", 1}, {"Father", 1}, {"noroman", 1}, {"Sample", 1}, {"Son", 1}, {"t t", 1}, {"T3", 1},
      {"T4", 1}, {"Tab>\"e@ll/a'2;*,", 1}, {"Tabella1", 13}, {"Tabella2", 3}, {"Table1", 2}, {"TX", 0},
      {"\xCE\xA0\xCE\xBB\xCE\xAE\xCE\xB8\xCE\xBF\xCF\x82", 1}, {"??###", 1}}},
    {"ucanaccess/corrupted.accdb", {{"NotNull", 3}, {"Daddy", 3}, {"Baby", 2}, {"UK", 2}, {"UKBaby", 2}}},
};

class MdbRealFiles : public ::testing::TestWithParam<RealFile> {};

TEST_P(MdbRealFiles, ListsItsUserTablesAndStreamsEveryRowOfEach) {
    CV_REQUIRE_REALMDB();
    Connection connection;
    OpenRealMdb(connection, GetParam().file);
    std::vector<std::string> expected;
    for (const auto& [table, rows] : GetParam().tables) expected.push_back(table);
    // Stops here when the names differ, so that the loop below does not go on to open tables that
    // the file does not list.
    ASSERT_EQ(UserTables(connection), expected);
    for (const auto& [table, rows] : GetParam().tables)
        EXPECT_EQ(ReadAllRows(connection, table).size(), static_cast<size_t>(rows)) << table;
}

// Test names may hold only letters, digits and underscores, so "meza/test.mdb" becomes
// "meza_test_mdb". Names must also be unique: two paths that differ only in punctuation would
// clash.
INSTANTIATE_TEST_SUITE_P(Genuine, MdbRealFiles, ::testing::ValuesIn(kRealFiles), [](const auto& info) {
    std::string name = info.param.file;
    // The cast below is needed because isalnum is undefined for negative values, which a plain
    // char can have outside ASCII.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

// Reads the whole table and picks the column by name, giving the values in row order with nulls
// included. Two calls on the same table can therefore be matched up by index.
std::vector<Variant> Column(Connection& connection, const std::string& table, const std::string& column) {
    Recordset rs;
    rs.Open("SELECT * FROM " + connection.QuoteIdentifier(table), connection);
    std::vector<Variant> values;
    for (; !rs.Eof(); rs.MoveNext()) values.push_back(rs.Fields()[column].Value());
    return values;
}

// Opens a connection of its own for each call, so a setting that is read when a file is opened,
// such as the code page below, takes effect on every call.
std::vector<Variant> ColumnOf(const std::string& file, const std::string& table, const std::string& column) {
    Connection connection;
    OpenRealMdb(connection, file);
    return Column(connection, table, column);
}

TEST(MdbRealValues, NullAndEmptyTextStayApart) {
    CV_REQUIRE_REALMDB();
    // The only zero-length text among the files, in a column that allows it.
    EXPECT_EQ(ColumnOf("ucanaccess/badDb.accdb", "6666&&&&&", "Campo1"), std::vector<Variant>{Variant("")});
    // Rows that moved to other pages keep their nulls and values.
    const std::vector<Variant> data3 = ColumnOf("jackcess/V2003_overflowTestV2003.mdb", "Table1", "data3");
    // Nulls are expected at positions 0 and 4 as nulls, not as empty text, and the order is that
    // of the table, not that of the numbers in the texts.
    const std::vector<Variant> expected = {Variant::Null(), Variant("row2col3"), Variant("row4col2"),
                                           Variant("row6col2"), Variant::Null(), Variant("row3col3"),
                                           Variant("row5col2")};
    EXPECT_EQ(data3, expected);
    const std::vector<Variant> keywords = ColumnOf("jackcess/V2003_test2V2003.mdb", "MSP_PROJECTS", "PROJ_PROP_KEYWORDS");
    EXPECT_EQ(keywords, std::vector<Variant>{Variant::Null()});
}

TEST(MdbRealValues, MemoAndOleValuesComeBackWhole) {
    CV_REQUIRE_REALMDB();
    Connection connection;
    OpenRealMdb(connection, "jackcess/V2003_test2V2003.mdb");
    // at() throws when the table gives no row, where indexing would read past the end of an empty
    // vector.
    const std::string author = Column(connection, "MSP_PROJECTS", "PROJ_PROP_AUTHOR").at(0).Get<std::string>();
    // Longer than the 255 characters that a Jet text column can hold, so the value really comes
    // from memo storage. The two checks below confirm that both its beginning and its end are
    // there.
    EXPECT_EQ(author.size(), 348u);
    EXPECT_TRUE(author.starts_with("Jon Iles this is a a vawesrasoih"));
    EXPECT_TRUE(author.ends_with("fj lkasj dlkfslkd jflksjadf as"));
    // An OLE value of about 23 KB runs over several pages.
    const Bytes ole = Column(connection, "MSP_PROJECTS", "RESERVED_BINARY_DATA").at(0).Get<Bytes>();
    // With pages of 4096 bytes, 22970 bytes need at least six pages. The size is asserted because
    // the next line steps back four bytes from the end. Those last bytes show that the final piece
    // was read and not just allowed for.
    ASSERT_EQ(ole.size(), 22970u);
    EXPECT_EQ((Bytes(ole.end() - 4, ole.end())), (Bytes{0xe2, 0xad, 0x05, 0xfe}));
}

TEST(MdbRealValues, DatesAreTheStoredSerials) {
    CV_REQUIRE_REALMDB();
    // Before the Gregorian reform and before 1753: days counted back from 30 December 1899.
    const std::vector<Variant> old = ColumnOf("jackcess/V2007_oldDatesV2007.accdb", "Table1", "DateField");
    // -115858 is 15 October 1582, the first day of the Gregorian calendar, and -115859 is the day
    // before by plain counting. The serials must stay neighbours: a reader that switched to the
    // Julian calendar at that point would shift the older values.
    EXPECT_EQ(old, (std::vector<Variant>{Variant(Date{-115858.0}), Variant(Date{-115859.0}), Variant(Date{-149008.0}),
                                         Variant(Date{-185532.0})}));
    // Time-only values and times on days before day 0, in a Jet 3 file.
    const std::vector<Variant> times = ColumnOf("jackcess/V1997_testIndexCodesV1997.mdb", "Table6", "data");
    auto has = [&](double serial) {
        for (const Variant& value : times)
            if (value == Variant(Date{serial})) return true;
        return false;
    };
    bool timeOnly = false;
    bool negativeWithTime = false;
    for (const Variant& value : times) {
        // A null row holds no Date to take a serial from.
        if (value.IsNull()) continue;
        const double serial = value.Get<Date>().serial;
        // Day 0 with a fraction is a time alone: 0.5 is noon.
        timeOnly = timeOnly || (serial > 0.0 && serial < 1.0);
        // The cast cuts towards zero, so a difference means that a time is present: -23.0 stays
        // equal, while -23.5 becomes -23 and differs. Below zero the fraction still counts forward
        // within its day, so -1.25 is 06:00 on day -1.
        negativeWithTime = negativeWithTime || (serial < -1.0 && serial != static_cast<int64_t>(serial));
    }
    EXPECT_TRUE(timeOnly);
    EXPECT_TRUE(negativeWithTime);
    EXPECT_TRUE(has(-23.0));
}

TEST(MdbRealValues, CurrencyYesNoAndDecimalAreExact) {
    CV_REQUIRE_REALMDB();
    for (const char* file : {"jackcess/V1997_testV1997.mdb", "jackcess/V2003_testV2003.mdb",
                             "jackcess/V2007_testV2007.accdb"}) {
        SCOPED_TRACE(file);
        Connection connection;
        OpenRealMdb(connection, file);
        // The files keep the two rows in different orders: each is found by its text.
        const std::vector<Variant> a = Column(connection, "Table1", "A");
        // Three separate reads of one table in one row order, so index i means the same row in all
        // of them.
        const std::vector<Variant> money = Column(connection, "Table1", "H");
        const std::vector<Variant> yesNo = Column(connection, "Table1", "I");
        ASSERT_EQ(a.size(), 2u);
        for (size_t i = 0; i < a.size(); ++i) {
            const bool first = a[i] == Variant("abcdefg");
            // Currency is held as a whole number of ten-thousandths, so 35000 is 3.5. Comparing
            // the integer avoids any rounding.
            EXPECT_EQ(money[i], Variant(Currency{first ? 35000 : 0}));
            EXPECT_EQ(yesNo[i], Variant(first));
            // True converts to -1, as in Visual Basic, not to 1.
            EXPECT_EQ(yesNo[i].CLng(), first ? -1 : 0);
        }
    }
    const std::vector<Variant> decimals = ColumnOf("jackcess/V2003_fixedNumericTestV2003.mdb", "test", "col6");
    EXPECT_EQ(decimals, std::vector<Variant>{Variant(-1.0)});
}

// Sets an environment variable for the life of the object; libmdb reads it when a file is opened.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copied into a string at once, because the setenv that follows may invalidate the pointer
        // that getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value, 1);
    }
    ~ScopedEnv() {
        // A variable that did not exist before is removed, not set to empty, since libmdb could
        // tell the two apart.
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }
    // A copy would restore the variable a second time, possibly over a newer value.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Not owned: the text must outlive the object, which holds for the string literals passed
    // here.
    const char* name_;
    // Empty when the variable was not set before, which differs from having been set to "".
    std::optional<std::string> old_;
};

TEST(MdbRealValues, Jet3TextReadsThroughTheChosenCodePage) {
    CV_REQUIRE_REALMDB();
    {
        // The header says 1252 even in a file written in GBK: without a choice, 1252 it is.
        ScopedEnv western("MDB_JET3_CHARSET", "CP1252");
        EXPECT_EQ(ColumnOf("ucanaccess/charsetGBK.mdb", "table1", "field1"),
                  std::vector<Variant>{Variant("GBK\xC2\xB1\xC3\xA0\xC3\x82\xC3\xAB")});
        const std::vector<Variant> latin = ColumnOf("jackcess/V1997_testIndexCodesV1997.mdb", "Table1", "data");
        bool pound = false;
        // The literal is split in two because a hex escape takes in every hex digit after it:
        // written as one, the letters AA would become part of the escape. Nulls are passed over
        // before the conversion to text.
        for (const Variant& value : latin) pound = pound || (!value.IsNull() && value.CStr() == "AA\xC2\xA3" "AA");
        EXPECT_TRUE(pound);
    }
    // Set before ColumnOf opens the file, as it would have no effect afterwards. The block above
    // has ended, so its own setting is already undone.
    ScopedEnv gbk("MDB_JET3_CHARSET", "GBK");
    // The same stored bytes as in the first check: single-byte reading makes four accented or
    // symbol characters of them, GBK pairs them into two.
    EXPECT_EQ(ColumnOf("ucanaccess/charsetGBK.mdb", "table1", "field1"),
              std::vector<Variant>{Variant("GBK\xE7\xBC\x96\xE7\xA0\x81")});
}

// Creates the destination of one source table with the builder's type map, every column nullable so
// that the copy shows what the reading gives; types the builder does not map get a type that holds
// them. Then copies the table.
struct TableResult {
    CopyCounts counts;
    // Counts every box that the scripted user interface showed during the copy, so zero means that
    // it ran without a word to the user.
    size_t refusalBoxes = 0;
};

// The builder's own mapping comes first, so the extra list serves only the codes that it leaves
// out. The extra texts start with a space because the caller appends them straight after the
// column name.
std::string TargetType(const ColumnDescription& column) {
    if (auto text = ColumnTypeText(column.TypeCode, column.Size, false)) return *text;
    const std::pair<const char*, const char*> extra[] = {{"17", " TINYINT"}, {"4", " REAL"},         {"131", " FLOAT"},
                                                         {"72", " VARCHAR(38)"}, {"205", " IMAGE"}, {"130", " VARCHAR(255)"}};
    for (const auto& [code, type] : extra)
        if (column.TypeCode == code) return type;
    // Records a failure but does not stop: the column is then declared without a type, and the
    // message names the column and code to add.
    ADD_FAILURE() << "no target type for " << column.Name << " of type " << column.TypeCode;
    return {};
}

TableResult CopyIntoTarget(Connection& source, Connection& target, const std::string& table) {
    Catalog catalog;
    catalog.SetActiveConnection(source);
    std::string create = "CREATE TABLE " + target.QuoteIdentifier(table) + " (";
    // Empty for the first column and a comma from then on, so the list has no leading or trailing
    // comma.
    const char* separator = "";
    for (const ColumnDescription& column : GetTableColumns(catalog.Tables()[table])) {
        create += separator + target.QuoteIdentifier(column.Name) + TargetType(column) + " NULL";
        separator = ",";
    }
    target.Execute(create + ")");
    // A new one for each table, so the boxes counted below belong to this copy alone.
    ScriptedUi ui;
    TableResult result;
    result.counts = CopyTableContents(ui, source, target, table, table);
    result.refusalBoxes = ui.Boxes().size();
    return result;
}

TEST(MdbRealTransfer, WholeGenuineFilesArriveInTheEmbeddedTarget) {
    CV_REQUIRE_REALMDB();
    for (const char* file : {"jackcess/V2003_testV2003.mdb", "jackcess/V1997_testIndexCodesV1997.mdb",
                             "jackcess/V2003_test2V2003.mdb", "jackcess/V2007_oldDatesV2007.accdb",
                             "jackcess/V2010_testEmoticonsV2010.accdb", "meza/test.mdb", "ucanaccess/badDb.accdb"}) {
        SCOPED_TRACE(file);
        // Each file gets its own target, because names such as Table1 occur in several files and a
        // second CREATE TABLE would clash. The folder is declared before the connections, so they
        // are destroyed first and the database is closed when the folder goes.
        cv::test::TempDir folder;
        const std::string targetPath = folder.File("target.db");
        Connection source, target;
        OpenRealMdb(source, file);
        target.Open(cv::test::TargetConnectionString(targetPath));
        const RealFile* expected = nullptr;
        for (const RealFile& real : kRealFiles)
            if (std::string(real.file) == file) expected = &real;
        // Catches a file that is listed in this test but has no entry in kRealFiles, before the
        // pointer is used.
        ASSERT_NE(expected, nullptr);
        for (const auto& [table, rows] : expected->tables) {
            SCOPED_TRACE(table);
            const TableResult result = CopyIntoTarget(source, target, table);
            EXPECT_EQ(result.counts.total, rows);
            // Every row is either in the target or was reported.
            EXPECT_EQ(result.counts.copied, rows);
            EXPECT_EQ(result.refusalBoxes, 0u);
            // Counts the rows afresh through a connection string instead of the target connection,
            // so the copy's own tally is checked against what the database file gives back.
            EXPECT_EQ(cv::test::ReadRows(cv::test::TargetConnectionString(targetPath),
                                         "SELECT * FROM " + target.QuoteIdentifier(table))
                          .size(),
                      static_cast<size_t>(result.counts.copied));
        }
    }
}

}  // namespace
}  // namespace cv::ado::test
