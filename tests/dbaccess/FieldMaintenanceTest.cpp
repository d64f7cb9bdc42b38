/*
 * Exercises the helpers that check, add, resize, rename, copy and set properties on table columns,
 * using temporary databases behind drive-letter paths. A test calls a helper with the fixture's
 * context_, then compares the schema or the values read back, and often the message boxes and log
 * lines the call left behind. The same helpers run against the desktop file, the ARCH file and,
 * after UseServerMode, a server database where the tables carry different names.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "dbaccess/DataSetFixture.h"
#include "dbaccess/FieldMaintenance.h"
#include "platform/ado/Catalog.h"

namespace cv::test {
namespace {

using E = RegistryEntry;

class FieldMaintenanceTest : public DataSetFixture {
protected:
    // The rows are chosen for the resize tests: 'abcde' fills TEXT(5) exactly, so it cannot fit a
    // smaller column, and the NULL shows whether a missing value stays missing. Code numbers the
    // rows so that they can be read back in a fixed order.
    void SetUp() override {
        SetUpJetDataSet();
        RunOnFile("C:\\local\\DESKTOP2000.MDB",
                  {"CREATE TABLE DataSet2K (ID COUNTER, Name TEXT(5), Code LONG, Notes MEMO)",
                   "INSERT INTO DataSet2K (Name, Code) VALUES ('abc', 1)",
                   "INSERT INTO DataSet2K (Name, Code) VALUES ('abcde', 2)",
                   "INSERT INTO DataSet2K (Name, Code) VALUES (NULL, 3)"});
    }

    // "name:type:size" of every column, read through a connection of its own.
    std::vector<std::string> ColumnsOf(const std::string& table, const std::string& file = "C:\\local\\DESKTOP2000.MDB",
                                       const std::string& provider = "Microsoft.Jet.OLEDB.4.0") {
        ado::Connection connection(drives_);
        connection.SetProvider(provider);
        connection.Open(file);
        ado::Catalog catalog;
        catalog.SetActiveConnection(connection);
        std::vector<std::string> columns;
        // For Name TEXT(5) this gives "Name:202:5", 202 being ADO's type number for
        // variable-length Unicode text. Columns keep the catalogue's order, so comparing two
        // results also catches a column that moved.
        for (ado::Column& column : catalog.Tables().Item(table).Columns())
            columns.push_back(column.Name() + ":" + std::to_string(column.Type()) + ":" +
                              std::to_string(column.DefinedSize()));
        return columns;
    }

    // Reads through the registry's own desktop connection instead of a new one, so it also shows
    // that this connection still works after a resize.
    std::vector<std::string> DesktopValues(const std::string& sql) {
        return Values(registry_->Connection(E::Desktop), sql);
    }
};

TEST_F(FieldMaintenanceTest, AnExistingColumnIsReportedAndLeftAlone) {
    const auto before = ColumnsOf("DataSet2K");
    // Three ways to change nothing: the size already matches, size 0 asks for no particular size,
    // and with the flag false the difference between 40 and 5 is ignored. The column is found
    // whatever the case of its name.
    EXPECT_TRUE(fnDoesFieldExist(context_, "DESKTOP", "DataSet2K", "name", "STRING", 5, true, 3));
    EXPECT_TRUE(fnDoesFieldExist(context_, "DESKTOP", "DataSet2K", "NAME", "STRING", 0, true, 3));
    EXPECT_TRUE(fnDoesFieldExist(context_, "DESKTOP", "DataSet2K", "Name", "STRING", 40, false, 3));
    EXPECT_EQ(ColumnsOf("DataSet2K"), before);
    EXPECT_TRUE(ui_.Boxes().empty());
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(FieldMaintenanceTest, AMissingColumnIsAddedOnlyWhenAsked) {
    EXPECT_FALSE(fnDoesFieldExist(context_, "DESKTOP", "DataSet2K", "WildCard", "STRING", 50, false, 3));
    EXPECT_EQ(ColumnsOf("DataSet2K").size(), 4u);

    // Type words match without regard to case. INTEGER gives the same four-byte column as LONG,
    // and CURRENCY ends up as text of the size passed, so 20 gives "Anything:202:20".
    const struct {
        const char* column;
        const char* typeWord;
        int16_t size;
        const char* expected;
    } cases[] = {
        {"WildCard", "String", 50, "WildCard:202:50"},  {"Remarks", "MEMO", 0, "Remarks:203:0"},
        {"Count", "LONG", 0, "Count:3:4"},              {"Flag", "boolean", 0, "Flag:11:2"},
        {"Number", "INTEGER", 0, "Number:3:4"},         {"Stamp", "DATE", 0, "Stamp:7:8"},
        {"Anything", "CURRENCY", 20, "Anything:202:20"},
    };
    for (const auto& c : cases) {
        // The result says whether the column was there before the call, so it is false even when
        // the column has just been added. Only a later call, such as the one for "wildcard" below,
        // returns true.
        EXPECT_FALSE(fnDoesFieldExist(context_, "DESKTOP", "DataSet2K", c.column, c.typeWord, c.size, true, 3)) << c.column;
        // A new column goes to the end of the table, which is why looking at the last one is
        // enough.
        EXPECT_EQ(ColumnsOf("DataSet2K").back(), c.expected);
    }
    EXPECT_TRUE(fnDoesFieldExist(context_, "DESKTOP", "DataSet2K", "wildcard", "STRING", 50, true, 3));
    EXPECT_TRUE(ui_.Boxes().empty());
}

TEST_F(FieldMaintenanceTest, AColumnOfAMissingTableIsAddedToANewTable) {
    EXPECT_FALSE(fnDoesFieldExist(context_, "DESKTOP", "Settings", "Value", "STRING", 20, true, 3));
    // The table did not exist either; it is created with the requested column as its only one.
    EXPECT_EQ(ColumnsOf("Settings"), std::vector<std::string>{"Value:202:20"});
}

TEST_F(FieldMaintenanceTest, ResizingKeepsEveryValueUnderTheSameName) {
    EXPECT_TRUE(fnDoesFieldExist(context_, "DESKTOP", "DataSet2K", "Name", "STRING", 10, true, 3));
    // The resized column ends up last: Name was second and is now fourth. Code that works on a
    // table after a resize has to address its columns by name, not by position.
    EXPECT_EQ(ColumnsOf("DataSet2K"),
              (std::vector<std::string>{"ID:3:4", "Code:3:4", "Notes:203:0", "Name:202:10"}));
    EXPECT_EQ(DesktopValues("SELECT Name FROM DataSet2K ORDER BY Code"),
              (std::vector<std::string>{"abc", "abcde", "<null>"}));
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(FieldMaintenanceTest, ResizingOnAnOpenedEntryClosesItAgain) {
    RunOnFile("C:\\data\\ARCHDB.MDB", {"CREATE TABLE FolderTbl (Path TEXT(5))", "INSERT INTO FolderTbl VALUES ('x:\\a')"});
    fnRedefineFieldSize(context_, "ARCH", "FolderTbl", "Path", 100);
    // Whatever the resize opened must be closed when it returns; 0 is ADO's closed state.
    EXPECT_EQ(State(E::Arch), 0);
    EXPECT_EQ(ColumnsOf("FolderTbl", "C:\\data\\ARCHDB.MDB"), std::vector<std::string>{"Path:202:100"});
}

TEST_F(FieldMaintenanceTest, AResizeThatCannotCopyTheValuesPutsTheColumnBack) {
    // Three characters are enough for 'abc' but not for 'abcde', so the copying of the values
    // fails partway.
    fnRedefineFieldSize(context_, "DESKTOP", "DataSet2K", "Name", 3);
    const auto columns = ColumnsOf("DataSet2K");
    // Unlike after a successful resize, Name is still second and still of size 5, so a failed
    // attempt cannot be told from the schema.
    EXPECT_EQ(columns, (std::vector<std::string>{"ID:3:4", "Name:202:5", "Code:3:4", "Notes:203:0"}));
    EXPECT_EQ(DesktopValues("SELECT Name FROM DataSet2K ORDER BY Code"),
              (std::vector<std::string>{"abc", "abcde", "<null>"}));
    const auto lines = LogLines();
    ASSERT_FALSE(lines.empty());
    // The number of lines is left open, but each must name the database key, table and column
    // being resized, which is what lets a reader of the log find the column.
    for (const std::string& line : lines)
        EXPECT_NE(line.find("','fnRedefineFieldSize','Resizing DESKTOP-DataSet2K-Name','"), std::string::npos) << line;
    EXPECT_TRUE(ui_.Boxes().empty());
}

TEST_F(FieldMaintenanceTest, ResizingIsRefusedInServerMode) {
    UseServerMode();
    RunOnServer({"CREATE TABLE [DATASET2K] (Name nvarchar(5) NULL)"});
    const auto before = ColumnsOf("DATASET2K", "C:\\data\\server.db", "SQLite");
    // The answer is still true because the column exists. The refused resize has to be read from
    // the log, where it stands as a single entry with number 5.
    EXPECT_TRUE(fnDoesFieldExist(context_, "MAIN", "DataSet2K", "Name", "STRING", 10, true, 3));
    EXPECT_EQ(ColumnsOf("DATASET2K", "C:\\data\\server.db", "SQLite"), before);
    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("','fnRedefineFieldSize','Resizing MAIN-DataSet2K-Name','5','"), std::string::npos)
        << lines[0];
}

TEST_F(FieldMaintenanceTest, AFailingStepIsShownAndLoggedAndTheRestRuns) {
    // PARTS names no catalogue entry, so the catalogue stays unbound and its connection is missing.
    EXPECT_FALSE(fnDoesFieldExist(context_, "PARTS", "Parts", "Qty", "LONG", 0, true, 3));
    // Two failures are logged below but just one box appears, so the user is not asked to dismiss
    // the same trouble twice.
    ASSERT_EQ(ui_.Boxes().size(), 1u);
    EXPECT_EQ(ui_.Boxes()[0].text,
              "Error checking if field Qty from Table Parts Exists\r\n"
              "Object variable or With block variable not set");
    EXPECT_EQ(ui_.Boxes()[0].buttons, MsgButtons::OkOnly);
    EXPECT_EQ(ui_.Boxes()[0].title, kProgramTitle);
    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 2u);  // the existence check's own line, then this one
    EXPECT_NE(lines[1].find("','fnDoesFieldExist','Resuming next','91','"), std::string::npos) << lines[1];
}

TEST_F(FieldMaintenanceTest, AColumnThatCannotBeAddedAsksTheUserToAddItManually) {
    // Another program holds the write lock on the file, so the provider's general failure comes back.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(Host("C:\\local\\DESKTOP2000.MDB").c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock but still lets others read. The existence check
    // therefore succeeds and finds no column, and it is the adding that fails.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(fnDoesFieldExist(context_, "DESKTOP", "DataSet2K", "WildCard", "STRING", 50, true, 3));
    // The lock and the handle are given up before the assertions, because a failing ASSERT leaves
    // the test at once and would skip this.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    ASSERT_EQ(ui_.Boxes().size(), 1u);
    EXPECT_EQ(ui_.Boxes()[0].text,
              "An attempt to add Field WildCard\r\nto table DataSet2K\r\nof Type STRING\r\nLength 50\r\n"
              "failed. As this could not be performed you may need to add it manually");
    EXPECT_EQ(ui_.Boxes()[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(ui_.Boxes()[0].title, kProgramTitle);
    // This failure is put to the user, who can act on it, and leaves no entry in the log.
    EXPECT_TRUE(LogLines().empty());
    EXPECT_EQ(ColumnsOf("DataSet2K").size(), 4u);
}

TEST_F(FieldMaintenanceTest, SetColumnPropertySetsTheNamedProperty) {
    SetColumnProperty(context_, "DESKTOP", "dataset2k", "name", "Jet OLEDB:Allow Zero Length", Variant(true));
    // A missing column or property changes nothing and shows nothing.
    SetColumnProperty(context_, "DESKTOP", "DataSet2K", "NoSuchColumn", "Nullable", Variant(false));
    SetColumnProperty(context_, "DESKTOP", "DataSet2K", "Name", "No Such Property", Variant(false));
    EXPECT_TRUE(ui_.Boxes().empty());

    // A new catalogue is bound here so that the value comes from the database and not from column
    // objects the helper worked with.
    ado::Catalog catalog;
    catalog.SetActiveConnection(registry_->Connection(E::Desktop));
    EXPECT_TRUE(catalog.Tables().Item("DataSet2K").Columns().Item("Name").PropertyItem("Jet OLEDB:Allow Zero Length")
                    .Value()
                    .CBool());
}

TEST_F(FieldMaintenanceTest, SetColumnPropertyInServerModeWritesAllowZeroLengthToNullable) {
    UseServerMode();
    // In server mode the ARCH key and DataSet2K together lead to the table DATASET2K-ARCH. The
    // column starts as NOT NULL, so a Nullable of true further down can only come from the call.
    RunOnServer({"CREATE TABLE [DATASET2K-ARCH] (Name nvarchar(5) NOT NULL)"});
    SetColumnProperty(context_, "ARCH", "DataSet2K", "Name", "Jet OLEDB:Allow Zero Length", Variant(true));
    ado::Catalog catalog;
    catalog.SetActiveConnection(registry_->ServerConnection());
    EXPECT_TRUE(catalog.Tables().Item("DATASET2K-ARCH").Columns().Item("Name").PropertyItem("Nullable").Value().CBool());
}

TEST_F(FieldMaintenanceTest, RenameAndCopyColumnValues) {
    RenameColumn(context_, "DESKTOP", "DATASET2K", "code", "Kind");
    // Index 2 is the third column, formerly Code: renaming keeps its place, type and size.
    EXPECT_EQ(ColumnsOf("DataSet2K")[2], "Kind:3:4");

    // The desktop database is not one of OpenDBTable's databases outside server mode.
    bool failed = false;
    EXPECT_FALSE(CopyColumnValues(context_, "DESKTOP", "DataSet2K", "Name", "Notes", failed));
    EXPECT_TRUE(failed);

    RunOnFile("C:\\data\\ARCHDB.MDB", {"CREATE TABLE T (A TEXT(5), B TEXT(5))", "INSERT INTO T (A) VALUES ('one')",
                                       "INSERT INTO T (A) VALUES ('two')", "CREATE TABLE Empty (A TEXT(5), B TEXT(5))"});
    // failed is still true from the call before, so the helper has to clear it itself. The return
    // value is false for an empty table and for a failure alike; the flag is what tells them
    // apart.
    EXPECT_FALSE(CopyColumnValues(context_, "ARCH", "Empty", "A", "B", failed));
    EXPECT_FALSE(failed);  // an empty table is not a failure
    EXPECT_TRUE(CopyColumnValues(context_, "ARCHDB", "T", "A", "B", failed));
    EXPECT_FALSE(failed);
    EXPECT_EQ(State(E::Arch), 0);
    // ARCH and ARCHDB both lead to the same file. An unknown source column counts as a failure,
    // and the values copied by the call before must survive it, as the last query checks.
    EXPECT_FALSE(CopyColumnValues(context_, "ARCHDB", "T", "NoSuch", "B", failed));
    EXPECT_TRUE(failed);
    // The copies leave the entry closed, so it has to be opened again before its connection can be
    // queried.
    registry_->OpenIfClosed(E::Arch);
    EXPECT_EQ(Values(registry_->Connection(E::Arch), "SELECT B FROM T ORDER BY A"),
              (std::vector<std::string>{"one", "two"}));
    EXPECT_TRUE(ui_.Boxes().empty());
}

}  // namespace
}  // namespace cv::test
