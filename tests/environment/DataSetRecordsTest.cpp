/*
 * Tests how a DATASET2K row is loaded into a DataSetRecord, and how character codes stored as text
 * are decoded. In the fixture, Make has to run first, because it builds the database file and
 * opens the connection that Insert and Load use. Load hands LoadDataSet a callback that brings an
 * older table up to date. The record, the message and the boxes live in the fixture, so they carry
 * over from one load to the next within a test.
 */
#include "environment/DataSetRecords.h"

#include "TempFolder.h"
#include "dbaccess/FieldMaintenance.h"
#include "environment/Program.h"
#include "platform/ado/Catalog.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/sqlite/SqliteFactory.h"
#include "platform/ui/ScriptedUi.h"

#include <gtest/gtest.h>

namespace cv {
namespace {

// The leading number counts and the rest is ignored, so "37abc" gives % and "36.5" gives $, which
// is code 36. Text without a number gives a NUL character, not an empty string. The codes 256 and
// -1, just outside one byte, throw.
TEST(DataSetRecords, CharacterCodesAreReadLeniently) {
    const CodePage codePage;
    const std::pair<std::string, std::string> cases[] = {
        {"37", "%"}, {" 37 ", "%"}, {"37abc", "%"}, {"36.5", "$"}, {"35", "#"}, {"39", "'"},
        {"0", std::string(1, '\0')}, {"abc", std::string(1, '\0')}, {"", std::string(1, '\0')}, {"233", "é"},
    };
    for (const auto& [code, character] : cases) EXPECT_EQ(CharacterFromCode(codePage, code), character) << code;
    EXPECT_THROW(CharacterFromCode(codePage, "256"), ComError);
    EXPECT_THROW(CharacterFromCode(codePage, "-1"), ComError);
}

// A desktop database with a DATASET2K table of the given columns, opened as the program's DESKTOP.
struct DataSetRecordsTest : ::testing::Test {
    testing::TempFolder root;
    ScriptedUi ui;
    std::unique_ptr<Program> program;
    // Points into the registry owned by program: null until Make has run, and valid only while
    // program lives.
    ado::Connection* desktop = nullptr;
    DataSetRecord record;
    // Starts with text in it, so a later check for an empty message proves that the load cleared
    // it.
    std::string message = "stale";

    void Make(const std::string& createTable) {
        const std::string path = root.Str() + "/DESKTOP2000.MDB";
        // The file has to exist before the connection below can open it.
        ado::sqlite::CreateJetStyleFile(path);
        DriveMap drives(root.Str() + "/drives", root.Str() + "/unc");
        program = std::make_unique<Program>(ui, std::move(drives), CodePage(), UserSettings{});
        program->config.ProviderKind = "ADOACCESS";
        program->registry.SetDatabasePath(RegistryEntry::Desktop, path);
        desktop = &program->registry.CreateConnection(RegistryEntry::Desktop);
        desktop->SetProvider("Microsoft.Jet.OLEDB.4.0");
        desktop->Open(path, "Admin", "");
        desktop->Execute(createTable);
    }

    void Insert(const std::string& sql) { desktop->Execute(sql); }

    void Load() {
        // Ensures the three newer columns exist with their sizes and accept zero-length text. It
        // reaches the table by the tag DESKTOP, whereas LoadDataSet is given the connection
        // directly.
        auto upgrade = [this] {
            for (auto [column, size] : {std::pair<const char*, int16_t>{"WILDCARD", 5}, {"NUMWILDCARD", 5}, {"DATEFORMAT", 10}}) {
                fnDoesFieldExist(program->data, "DESKTOP", "DATASET2K", column, "STRING", size, true, 3);
                SetColumnProperty(program->data, "DESKTOP", "DATASET2K", column, "Jet OLEDB:Allow Zero Length",
                                  Variant(true));
            }
        };
        LoadDataSet(ui, program->codePage, *desktop, upgrade, "", record, message);
    }
};

// The newer columns already exist here, so tests on this table meet Null values rather than
// missing columns. The column order matters, because one test inserts a row without naming
// columns.
constexpr const char* kFullTable =
    "CREATE TABLE [DATASET2K] ([NAME] TEXT(50), [PROVIDER] TEXT(255), [DATABASE] TEXT(50), [DATAPATH] TEXT(255), "
    "[CENTRALPATH] TEXT(255), [TEMP] TEXT(255), [REMDRIVE] TEXT(10), [WILDCARD] TEXT(5), [NUMWILDCARD] TEXT(5), "
    "[DATEFORMAT] TEXT(10))";

TEST_F(DataSetRecordsTest, DefaultsFollowTheDatabaseKind) {
    struct Case {
        std::string database;
        std::string wild, num, date;
    };
    // The comparison is case-sensitive: ADO-ACCESS gives # and DD/MM/YYYY, while ado-access gets
    // the same defaults as ADOSQL.
    const Case cases[] = {{"ADO-ACCESS", "%", "#", "DD/MM/YYYY"},
                          {"ADOSQL", "%", "'", "MM/DD/YYYY"},
                          {"ado-access", "%", "'", "MM/DD/YYYY"}};
    Make(kFullTable);
    for (const Case& c : cases) {
        Insert("DELETE FROM [DATASET2K]");
        // The row is found although its name is "my local", so the name need not equal LOCAL. The
        // spaces around the data path are there to be trimmed, and the three Nulls call for the
        // defaults.
        Insert("INSERT INTO [DATASET2K] VALUES ('my local', 'P', '" + c.database +
               "', '  D:\\Data  ', 'F:\\C', 'T', 'R', NULL, NULL, NULL)");
        // Without this reset, values from the previous case could hide a field that the load
        // failed to set.
        record = {};
        Load();
        EXPECT_EQ(record.WILDCARD, c.wild) << c.database;
        EXPECT_EQ(record.NUMWILDCARD, c.num) << c.database;
        EXPECT_EQ(record.DATEFORMAT, c.date) << c.database;
        EXPECT_EQ(record.DATAPATH, "D:\\Data");
        EXPECT_EQ(message, "");
    }
    // Stored values win over the defaults: 37 and 35 are decoded to % and #, while the date format
    // is taken as plain text.
    Insert("UPDATE [DATASET2K] SET [WILDCARD]='37', [NUMWILDCARD]='35', [DATEFORMAT]='DD/MM/YYYY', [DATABASE]='X'");
    Load();
    EXPECT_EQ(record.WILDCARD + record.NUMWILDCARD + record.DATEFORMAT, "%#DD/MM/YYYY");
    EXPECT_TRUE(ui.Boxes().empty());
}

TEST_F(DataSetRecordsTest, NoLocalRowLeavesTheRecordAndSaysSo) {
    Make(kFullTable);
    // A row named Central does not count as the local one, so its data path must not reach the
    // record. The wildcard and date defaults are filled in all the same.
    Insert("INSERT INTO [DATASET2K] ([NAME], [DATAPATH]) VALUES ('Central', 'X:\\Data')");
    record.TEMP = "kept";
    Load();
    EXPECT_EQ(message, "Data Set  does not exist");
    EXPECT_EQ(record.TEMP, "kept");
    EXPECT_EQ(record.DATAPATH, "");
    EXPECT_EQ(record.WILDCARD + record.NUMWILDCARD + record.DATEFORMAT, "%'MM/DD/YYYY");
}

TEST_F(DataSetRecordsTest, NullInAnOlderColumnIsBoxedAndTheLoadGoesOn) {
    Make(kFullTable);
    Insert("INSERT INTO [DATASET2K] ([NAME], [PROVIDER], [DATABASE], [DATAPATH]) VALUES ('LOCAL', NULL, 'ADOACCESS', 'D:\\L')");
    // A Null does not overwrite the field, so the earlier value is still there after the load.
    record.PROVIDER = "previous";
    Load();
    EXPECT_EQ(record.PROVIDER, "previous");
    // DATAPATH is read after the Null PROVIDER was reported, which shows that one bad column does
    // not stop the rest. The three newer columns are Null as well, but they take defaults without
    // a box.
    EXPECT_EQ(record.DATAPATH, "D:\\L");
    // PROVIDER, CENTRALPATH, TEMP and REMDRIVE are Null: one box each.
    ASSERT_EQ(ui.Boxes().size(), 4u);
    EXPECT_EQ(ui.Boxes()[0].text.rfind("Error Loading Dataset ", 0), 0u);
    EXPECT_EQ(ui.Boxes()[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(ui.Boxes()[0].title, "cvSQLBuilder2");
}

TEST_F(DataSetRecordsTest, OlderTableGainsTheNewerColumnsAndIsReadInFull) {
    // This table lacks the three newer columns. They have to be in place by the time they are
    // read, or the load could not finish without a box.
    Make("CREATE TABLE [DATASET2K] ([NAME] TEXT(50), [PROVIDER] TEXT(255), [DATABASE] TEXT(50), [DATAPATH] TEXT(255), "
         "[CENTRALPATH] TEXT(255), [TEMP] TEXT(255), [REMDRIVE] TEXT(10))");
    Insert("INSERT INTO [DATASET2K] VALUES ('Local set', 'Microsoft.Jet.OLEDB.4.0', 'ADO-ACCESS', 'D:\\L', 'F:\\C', "
           "'C:\\T', 'E:')");
    Load();
    EXPECT_TRUE(ui.Boxes().empty()) << ::testing::PrintToString(ui.BoxTexts());
    EXPECT_EQ(record.REMDRIVE, "E:");
    EXPECT_EQ(record.WILDCARD + record.NUMWILDCARD + record.DATEFORMAT, "%#DD/MM/YYYY");

    // The schema is read back through a catalog to confirm that the columns were really added to
    // the table, with sizes 5, 5 and 10, and not just defaulted in the record.
    ado::Catalog catalog;
    catalog.SetActiveConnection(*desktop);
    auto& columns = catalog.Tables().Item("DATASET2K").Columns();
    for (auto [name, size] : {std::pair<const char*, int>{"WILDCARD", 5}, {"NUMWILDCARD", 5}, {"DATEFORMAT", 10}}) {
        auto& column = columns.Item(name);
        EXPECT_EQ(column.DefinedSize(), size) << name;
        EXPECT_EQ(column.PropertyItem("Jet OLEDB:Allow Zero Length").Value(), Variant(true)) << name;
    }
}

}  // namespace
}  // namespace cv
