// The catalogue of genuine Access files: table types from MSysObjects, column types and properties.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RealMdb.h"
#include "support/CliRunner.h"
#include "platform/ado/Catalog.h"
#include "platform/ado/DataTypes.h"
#include "platform/ado/mdb/MdbCatalog.h"

namespace cv::ado::test {
namespace {

// Calls the classifying function directly with made-up catalogue rows, so this test opens no
// database file.
TEST(MdbCatalog, TableTypeFollowsObjectTypeAndFlags) {
    struct Case {
        int objectType;
        // Unsigned, because 0x80000000 does not fit a signed 32-bit integer.
        uint32_t flags;
        const char* name;
        // An empty text means that the object is not listed as a table at all.
        const char* expected;
    };
    // For object type 1 the flags and the name both count. The rows with 0x2, 0xA and 0x4000A
    // share the bit 0x2 and are all ACCESS TABLE. With flags 0 the name alone decides: Table1 is a
    // user's table, while msysLeftOver, in lower case, and ~TMPCLP123451 are not. Types 6 and 4
    // are links of two kinds, and the remaining types give no table.
    const Case cases[] = {
        {1, 0, "Table1", "TABLE"},
        {1, 0x1, "HiddenByUser", "TABLE"},  // a table the user hid is still the user's
        {1, 0x80000000u, "MSysObjects", "SYSTEM TABLE"},
        // The storage of an attachment or multi-valued column belongs to its column, not listed.
        {1, 0x800A0000u, "f_B2444F72C17C49C3B2E92EED7C2E6EF3_Data", ""},
        {1, 0x80000000u, "f_NotHex_Data", "SYSTEM TABLE"},
        {1, 0x2, "MSysAccessObjects", "ACCESS TABLE"},
        {1, 0xA, "MSysNavPaneGroups", "ACCESS TABLE"},
        {1, 0x4000A, "MSysResources", "ACCESS TABLE"},
        {1, 0, "msysLeftOver", "ACCESS TABLE"},
        {1, 0, "~TMPCLP123451", "ACCESS TABLE"},
        {6, 0, "LinkedJet", "LINK"},
        {4, 0, "LinkedOdbc", "PASS-THROUGH"},
        {5, 0, "Query1", ""},
        {-32764, 0, "Report1", ""},
        {3, 0, "Tables", ""},
    };
    // The name goes into the message, since the loop would otherwise not tell which row failed.
    for (const Case& c : cases) EXPECT_EQ(mdb::TableTypeOf(c.objectType, c.flags, c.name), c.expected) << c.name;
}

// Lists a file's tables as name and type, in the order the catalogue gives them. The texts are
// copied into the pairs because the catalogue and the connection end with this function.
std::vector<std::pair<std::string, std::string>> TablesOf(const std::string& file) {
    Connection connection;
    OpenRealMdb(connection, file);
    Catalog catalog;
    catalog.SetActiveConnection(connection);
    std::vector<std::pair<std::string, std::string>> tables;
    for (Table& table : catalog.Tables()) tables.emplace_back(table.Name(), table.Type());
    return tables;
}

TEST(MdbCatalog, GenuineFilesListEngineAccessAndUserTablesInCatalogueOrder) {
    CV_REQUIRE_REALMDB();
    using Tables = std::vector<std::pair<std::string, std::string>>;
    // Vectors are compared, so a table out of place fails as surely as a missing one. The order is
    // the file's own and not alphabetical: MSysObjects comes before MSysACEs, and MSysModules2
    // before MSysModules.
    EXPECT_EQ(TablesOf("jackcess/V1997_testV1997.mdb"),
              (Tables{{"MSysObjects", "SYSTEM TABLE"}, {"MSysACEs", "SYSTEM TABLE"}, {"MSysQueries", "SYSTEM TABLE"},
                      {"MSysRelationships", "SYSTEM TABLE"}, {"MSysModules2", "ACCESS TABLE"},
                      {"MSysModules", "ACCESS TABLE"}, {"Table1", "TABLE"}, {"Table2", "TABLE"},
                      {"Table3", "TABLE"}, {"Table4", "TABLE"}}));
    EXPECT_EQ(TablesOf("jackcess/V2003_testUnicodeCompV2003.mdb"),
              (Tables{{"MSysObjects", "SYSTEM TABLE"}, {"MSysACEs", "SYSTEM TABLE"}, {"MSysQueries", "SYSTEM TABLE"},
                      {"MSysRelationships", "SYSTEM TABLE"},
                      {"MSysAccessStorage", "ACCESS TABLE"}, {"MSysNameMap", "ACCESS TABLE"},
                      {"MSysNavPaneGroupCategories", "ACCESS TABLE"}, {"MSysNavPaneGroups", "ACCESS TABLE"},
                      {"MSysNavPaneGroupToObjects", "ACCESS TABLE"}, {"MSysNavPaneObjectIDs", "ACCESS TABLE"},
                      {"Table", "TABLE"}}));
    // ACE files add the complex-type tables (engine) and MSysResources (application).
    int system = 0, access = 0, user = 0;
    // Only types and totals are checked for this file, not the order of its tables.
    for (const auto& [name, type] : TablesOf("jackcess/V2007_oldDatesV2007.accdb")) {
        // These two checks pass unnoticed if no table bears the name; the totals after the loop
        // are what require the tables to be there.
        if (name.starts_with("MSysComplexType_")) {
            EXPECT_EQ(type, "SYSTEM TABLE") << name;
        }
        if (name == "MSysResources") {
            EXPECT_EQ(type, "ACCESS TABLE");
        }
        // Each comparison adds 1 or 0, so a table counts towards the one total its type matches.
        system += type == "SYSTEM TABLE";
        access += type == "ACCESS TABLE";
        user += type == "TABLE";
    }
    EXPECT_EQ(system, 14);  // the attachment storage table is not listed
    EXPECT_EQ(access, 7);
    EXPECT_EQ(user, 1);
}

// What the catalogue must report for one column. A case names its file as well, so it stands alone
// and can be added or removed without touching the others.
struct ColumnCase {
    const char* file;
    const char* table;
    const char* column;
    int type;
    // Characters for text columns, bytes for numbers, dates and GUIDs, and 0 for long text and
    // long binary, which have no declared size.
    int32_t size;
    // Decimal digits, and 0 for types that are not numbers: a Byte has 3, a Long 10, a Currency
    // 19. For a Numeric it is the column's own, 18 for col2 and 12 for num.
    int precision;
    int scale;
    // The flags must match exactly, not merely include the expected ones. c_user_name expects 0,
    // being neither fixed in length nor nullable, while i_user_id is fixed but not nullable.
    int32_t attributes;
    bool autoIncrement;
    // Repeats the kColNullable bit of the attributes as a property; the two are read separately
    // from the column and have to agree.
    bool nullable;
    const char* allowZeroLength;  // "True", "False", or "" when the column has no such property
};

// Each case is a column of a genuine file whose catalogue carries the detail concerned.
const ColumnCase kColumns[] = {
    // Jet 4 text: the file stores the size in bytes, the catalogue shows characters.
    {"jackcess/V2003_testV2003.mdb", "Table1", "A", type::kVarWChar, 50, 0, 0, kColNullable, false, true, "False"},
    {"jackcess/V2003_testV2003.mdb", "Table2", "column1", type::kVarWChar, 50, 0, 0, kColNullable, false, true, "True"},
    // Jet 3 text: one byte per character.
    {"jackcess/V1997_testV1997.mdb", "Table1", "B", type::kVarWChar, 100, 0, 0, kColNullable, false, true, "False"},
    {"jackcess/V2003_testV2003.mdb", "Table1", "C", type::kUnsignedTinyInt, 1, 3, 0, kColFixed | kColNullable, false,
     true, ""},
    {"jackcess/V2003_testV2003.mdb", "Table1", "H", type::kCurrency, 8, 19, 0, kColFixed | kColNullable, false, true,
     ""},
    {"jackcess/V2003_testV2003.mdb", "Table1", "I", type::kBoolean, 2, 0, 0, kColFixed | kColNullable, false, true, ""},
    {"jackcess/V2003_testV2003.mdb", "Table3", "a", type::kInteger, 4, 10, 0, kColFixed | kColNullable, true, true, ""},
    {"jackcess/V2003_testV2003.mdb", "Table4", "data", type::kGuid, 16, 0, 0, kColFixed | kColNullable, true, true, ""},
    {"jackcess/V1997_testIndexCodesV1997.mdb", "Table13", "data", type::kGuid, 16, 0, 0, kColFixed | kColNullable,
     true, true, ""},
    // A Long that is not an AutoNumber, in a table created with NOT NULL columns.
    {"jackcess/V2003_fixedTextTestV2003.mdb", "users", "i_user_id", type::kInteger, 4, 10, 0, kColFixed, false, false,
     ""},
    // Required text without an AllowZeroLength property; a fixed-length text column.
    {"jackcess/V2003_fixedTextTestV2003.mdb", "users", "c_user_name", type::kVarWChar, 200, 0, 0, 0, false, false,
     "False"},
    {"jackcess/V2003_fixedTextTestV2003.mdb", "users", "c_flag_", type::kWChar, 1, 0, 0, kColFixed, false, false,
     "False"},
    {"jackcess/V2003_fixedNumericTestV2003.mdb", "test", "col2", type::kNumeric, 16, 18, 0, kColFixed | kColNullable,
     false, true, ""},
    {"ucanaccess/functionsV2003.mdb", "t_funcs", "num", type::kNumeric, 16, 12, 3, kColFixed | kColNullable, false,
     true, ""},
    {"ucanaccess/functionsV2003.mdb", "t_funcs", "descr", type::kLongVarWChar, 0, 0, 0, kColNullable, false, true,
     "False"},
    {"jackcess/V2003_test2V2003.mdb", "MSP_PROJECTS", "PROJ_NAME", type::kVarWChar, 255, 0, 0, kColNullable, false,
     true, "False"},
    {"jackcess/V2003_test2V2003.mdb", "MSP_PROJECTS", "RESERVED_BINARY_DATA", type::kLongVarBinary, 0, 0, 0,
     kColNullable, false, true, ""},
    {"jackcess/V1997_testIndexCodesV1997.mdb", "Table5", "data", type::kSingle, 4, 7, 0, kColFixed | kColNullable,
     false, true, ""},
    {"jackcess/V2007_testV2007.accdb", "Table1", "G", type::kDate, 8, 0, 0, kColFixed | kColNullable, false, true, ""},
};

TEST(MdbCatalog, ColumnsCarryAdoTypesSizesAndProperties) {
    CV_REQUIRE_REALMDB();
    // Each case opens its file anew, even when the one before used the same file, so no case
    // depends on what another has loaded.
    for (const ColumnCase& c : kColumns) {
        SCOPED_TRACE(std::string(c.file) + " " + c.table + "." + c.column);
        Connection connection;
        OpenRealMdb(connection, c.file);
        Catalog catalog;
        catalog.SetActiveConnection(connection);
        Column& column = catalog.Tables()[c.table].Columns()[c.column];
        EXPECT_EQ(column.Type(), c.type);
        EXPECT_EQ(column.DefinedSize(), c.size);
        EXPECT_EQ(column.Precision(), c.precision);
        EXPECT_EQ(column.NumericScale(), c.scale);
        EXPECT_EQ(column.Attributes(), c.attributes);
        EXPECT_EQ(column.PropertyItem(kPropAutoincrement).Value(), Variant(c.autoIncrement));
        EXPECT_EQ(column.PropertyItem(kPropNullable).Value(), Variant(c.nullable));
        // The properties are walked instead of asking for this one by name, because a column may
        // not have it. The text then stays empty and matches the "" of its case, which keeps a
        // missing property apart from one that is False.
        std::string allowZeroLength;
        for (Property& property : column.Properties())
            if (property.Name() == kPropAllowZeroLength) allowZeroLength = property.Value().CStr();
        EXPECT_EQ(allowZeroLength, c.allowZeroLength);
    }
}

TEST(MdbCatalog, OnlyLongAndGuidColumnsAreAutoNumbersAndColumnsKeepDefinitionOrder) {
    CV_REQUIRE_REALMDB();
    Connection connection;
    OpenRealMdb(connection, "jackcess/V2003_test2V2003.mdb");
    Catalog catalog;
    catalog.SetActiveConnection(connection);
    Columns& columns = catalog.Tables()["MSP_PROJECTS"].Columns();
    // Stops the test here if the count is wrong, because the index 73 used below exists only with
    // 74 columns.
    ASSERT_EQ(columns.Count(), 74u);
    EXPECT_EQ(columns[0].Name(), "PROJ_ID");
    EXPECT_EQ(columns[73].Name(), "RESERVED_BINARY_DATA");
    for (Column& column : columns) {
        const bool autoIncrement = column.PropertyItem(kPropAutoincrement).Value().CBool();
        // The check runs one way: an AutoNumber must be a Long or a GUID, but a Long need not be
        // an AutoNumber, as i_user_id in the cases above shows.
        if (autoIncrement) {
            EXPECT_TRUE(column.Type() == type::kInteger || column.Type() == type::kGuid) << column.Name();
        }
    }
}

}  // namespace
}  // namespace cv::ado::test

namespace cv::ado::test {
namespace {

// The command line's describe on a genuine file, through a real process; stderr joins stdout.
std::string Describe(std::vector<std::string> args) {
    // The arguments are taken by value, so putting the subcommand in front leaves the caller's
    // list alone.
    args.insert(args.begin(), "describe");
    const testsupport::CliRun run = testsupport::RunCli(args);
    // A failed run does not stop here; its output is still returned, so the caller's own checks
    // report as well. As stderr is part of that output, a stray warning would break the exact
    // comparisons.
    EXPECT_EQ(run.status, 0) << run.out;
    return run.out;
}

TEST(MdbCatalogCli, DescribePrintsTablesAndColumnsOfAGenuineFile) {
    CV_REQUIRE_REALMDB();
    const std::string connection = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + RealMdb("jackcess/V2003_testV2003.mdb");
    const std::string tables = Describe({connection});
    // Header and first row are tested as one text, so nothing may be printed before or between
    // them, and MSysObjects must lead the listing.
    EXPECT_TRUE(tables.starts_with("table\ttype\nMSysObjects\tSYSTEM TABLE\n")) << tables;
    // The newlines and the tab tie the match to a whole line, so a longer name that contains
    // Table1 cannot satisfy it.
    EXPECT_NE(tables.find("\nTable1\tTABLE\n"), std::string::npos) << tables;
    EXPECT_NE(tables.find("\nMSysAccessStorage\tACCESS TABLE\n"), std::string::npos) << tables;
    // The whole output is compared, so an extra line or another column order fails. Types are
    // printed as ADO's numbers: A is 202, a variable-length Unicode text of 50 characters, and H
    // is 6, a Currency of 8 bytes. C has no AllowZeroLength property according to the cases above,
    // yet its line prints False: here a missing property and a False one look the same.
    EXPECT_EQ(Describe({connection, "Table1"}),
              "table\tcolumn\ttype\tsize\tallow_zero_length\tautoincrement\tnullable\n"
              "Table1\tA\t202\t50\tFalse\tFalse\tTrue\n"
              "Table1\tB\t202\t100\tFalse\tFalse\tTrue\n"
              "Table1\tC\t17\t1\tFalse\tFalse\tTrue\n"
              "Table1\tD\t2\t2\tFalse\tFalse\tTrue\n"
              "Table1\tE\t3\t4\tFalse\tFalse\tTrue\n"
              "Table1\tF\t5\t8\tFalse\tFalse\tTrue\n"
              "Table1\tG\t7\t8\tFalse\tFalse\tTrue\n"
              "Table1\tH\t6\t8\tFalse\tFalse\tTrue\n"
              "Table1\tI\t11\t2\tFalse\tFalse\tTrue\n");
    // Table3 has the AutoNumber that Table1 lacks: column a is a Long, type 3, with True under
    // autoincrement.
    EXPECT_EQ(Describe({connection, "Table3"}),
              "table\tcolumn\ttype\tsize\tallow_zero_length\tautoincrement\tnullable\n"
              "Table3\ta\t3\t4\tFalse\tTrue\tTrue\n"
              "Table3\tb\t202\t50\tFalse\tFalse\tTrue\n");
    // --columns: every table's columns in one listing, system tables included.
    const std::string all = Describe({connection, "--columns"});
    // The column header is followed directly by MSysObjects, so system tables come in the same
    // listing and no table list precedes it.
    EXPECT_TRUE(all.starts_with("table\tcolumn\ttype\tsize\tallow_zero_length\tautoincrement\tnullable\nMSysObjects\t"))
        << all;
    EXPECT_NE(all.find("\nTable1\tC\t17\t1\tFalse\tFalse\tTrue\n"), std::string::npos) << all;
    EXPECT_NE(all.find("\nTable3\tb\t202\t50\tFalse\tFalse\tTrue\n"), std::string::npos) << all;
    // One line is looked for from each of three tables, which shows that the listing goes on past
    // the first user table.
    EXPECT_NE(all.find("\nTable4\t"), std::string::npos) << all;
}

}  // namespace
}  // namespace cv::ado::test
