/*
 * Exercises opening, closing and looking up tables by database tag, first on Jet files and then in
 * server mode. The fixture adds an archive database to the base data set, and the tests call
 * OpenDBTable or DoesTableExist on the shared context. They then check the effects left behind:
 * connection states in the registry, message boxes, log lines and the tables present in the
 * archive file.
 */
#include <gtest/gtest.h>

#include <string>

#include "dbaccess/DataSetFixture.h"
#include "dbaccess/TableAccess.h"
#include "platform/ComError.h"
#include "platform/ado/Catalog.h"

namespace cv::test {
namespace {

using E = RegistryEntry;

class TableAccessTest : public DataSetFixture {
protected:
    void SetUp() override {
        SetUpJetDataSet();
        // The tables differ in column count (2 and 1) and in the casing of their names, so a
        // listing tells them apart and lookups can be tried in the opposite case.
        RunOnFile("C:\\data\\ARCHDB.MDB", {"CREATE TABLE FolderTbl (ID COUNTER, CDBSOURCE TEXT(10))",
                                           "CREATE TABLE HISTORY (ID LONG)"});
    }

    // Lists the archive's tables as name:column count, so a table without columns reads NewMain:0.
    // It opens a connection of its own, which keeps the listing apart from the registry connection
    // whose state the tests assert.
    std::vector<std::string> ArchTables() {
        std::vector<std::string> names;
        ado::Connection connection(drives_);
        connection.SetProvider("Microsoft.Jet.OLEDB.4.0");
        connection.Open("C:\\data\\ARCHDB.MDB");
        ado::Catalog catalog;
        catalog.SetActiveConnection(connection);
        for (ado::Table& table : catalog.Tables()) names.push_back(table.Name() + ":" + std::to_string(table.Columns().Count()));
        return names;
    }
};

TEST_F(TableAccessTest, OpenDBTableGivesTheEntryConnectionAndItsPreviousState) {
    // Main is already open, so its previous state is 1 and it has to stay open. Arch and Parts
    // start closed and report 0.
    const struct {
        const char* tag;
        RegistryEntry entry;
        int16_t previousState;
    } cases[] = {{"", E::Main, 1}, {"taldb", E::Main, 1}, {"ARCHDB", E::Arch, 0}, {"Parts", E::Parts, 0}};
    for (const auto& c : cases) {
        // The name is passed as a variable because OpenDBTable can rewrite it: it stays FolderTbl
        // here, but becomes FOLDERTBL-ARCH in server mode.
        std::string table = "FolderTbl";
        const OpenedTable opened = OpenDBTable(context_, table, c.tag);
        EXPECT_EQ(opened.connection, &registry_->Connection(c.entry)) << c.tag;
        EXPECT_EQ(opened.previousState, c.previousState) << c.tag;
        EXPECT_EQ(table, "FolderTbl") << c.tag;
        EXPECT_EQ(State(c.entry), 1) << c.tag;
        // The previous state tells the caller whether to close. Closing only what was 0 before
        // brings the entry back to the state it had.
        if (opened.previousState == 0) CloseDBTable(context_, c.tag);
        EXPECT_EQ(State(c.entry), c.previousState) << c.tag;
    }
    EXPECT_TRUE(ui_.Boxes().empty());
}

TEST_F(TableAccessTest, OpenDBTableWithADesktopTagGivesNothingOutsideServerMode) {
    std::string table = "DataSet2K";
    const OpenedTable opened = OpenDBTable(context_, table, "DESKTOP");
    EXPECT_EQ(opened.connection, nullptr);
    EXPECT_TRUE(ui_.Boxes().empty());
    // An empty result is silent until it is used: asking it for its connection raises error 91.
    try {
        opened.Connection();
        FAIL() << "no error";
    } catch (const ComError& error) {
        EXPECT_EQ(error.Number(), 91);
    }
}

TEST_F(TableAccessTest, OpenDBTableInServerModeGivesTheServerConnectionAndTheSqlName) {
    UseServerMode();
    // Starting from a closed server connection shows that OpenDBTable opens it itself, as the
    // state of 1 after the loop confirms.
    registry_->ServerConnection().Close();
    const struct {
        const char* tag;
        const char* table;
        const char* sqlName;
    } cases[] = {{"ARCHDB", "FolderTbl", "FOLDERTBL-ARCH"}, {"DESKTOP", "DataSet2K", "DataSet2K"},
                 {"TALDB", "ServerSettings", "SERVERSETTINGS"}};
    for (const auto& c : cases) {
        std::string table = c.table;
        const OpenedTable opened = OpenDBTable(context_, table, c.tag);
        EXPECT_EQ(opened.connection, &registry_->ServerConnection()) << c.tag;
        EXPECT_EQ(table, c.sqlName) << c.tag;
    }
    EXPECT_EQ(registry_->ServerConnection().State(), 1);
    // The archive file is left closed, since the server connection stands in for it.
    EXPECT_EQ(State(E::Arch), 0);
}

TEST_F(TableAccessTest, OpenDBTableFailureIsLoggedAndShown) {
    // Pointing the entry at a file that does not exist makes the open fail. The caller then gets a
    // null connection instead of an exception, along with one box and one log line.
    registry_->SetDatabasePath(E::Arch, "C:\\data\\MISSING.MDB");
    std::string table = "FolderTbl";
    const OpenedTable opened = OpenDBTable(context_, table, "ARCHDB");
    EXPECT_EQ(opened.connection, nullptr);
    ASSERT_EQ(ui_.Boxes().size(), 1u);
    const std::string expectedStart = "OpenDBTable:Unable top open database ARCHDB:FolderTbl Could not find file '";
    // Only the start is compared; the text after the opening quote is left unchecked.
    EXPECT_EQ(ui_.Boxes()[0].text.substr(0, expectedStart.size()), expectedStart);
    EXPECT_EQ(ui_.Boxes()[0].icon, MsgIcon::Critical);
    EXPECT_EQ(ui_.Boxes()[0].title, kProgramTitle);
    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("','OpenDBTable','','-2147467259','Could not find file '"), std::string::npos) << lines[0];
}

TEST_F(TableAccessTest, DoesTableExistFindsATableWithoutRegardToCase) {
    EXPECT_TRUE(DoesTableExist(context_, "ARCH", "history", false));
    EXPECT_TRUE(DoesTableExist(context_, "ARCHDB", "FOLDERTBL", true));
    EXPECT_FALSE(DoesTableExist(context_, "ARCH", "NewMain", false));
    // ARCH was closed: "ARCH" closes it again after each look; "ARCHDB" leaves it open.
    EXPECT_EQ(State(E::Arch), 1);
    // The second lookup asked for creation, yet the archive still holds its two original tables,
    // so an existing name is not added again.
    EXPECT_EQ(ArchTables(), (std::vector<std::string>{"FolderTbl:2", "HISTORY:1"}));
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(TableAccessTest, DoesTableExistWithCreateAppendsAnEmptyTable) {
    // The result says whether the table was there before the call. It is false although NewMain is
    // appended, and the next lookup, spelled NEWMAIN, returns true.
    EXPECT_FALSE(DoesTableExist(context_, "ARCH", "NewMain", true));
    EXPECT_EQ(State(E::Arch), 0);
    EXPECT_EQ(ArchTables(), (std::vector<std::string>{"FolderTbl:2", "HISTORY:1", "NewMain:0"}));
    EXPECT_TRUE(DoesTableExist(context_, "ARCH", "NEWMAIN", true));
}

TEST_F(TableAccessTest, DoesTableExistLogsAFailureWithTheSourceName) {
    // PARTS names no catalogue entry: nothing is bound, and the append fails.
    EXPECT_FALSE(DoesTableExist(context_, "PARTS", "Parts", true));
    // Unlike a failed OpenDBTable, a failed lookup is only logged; no box appears.
    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("','cvDBFunctions.DoesTableExist','Checking for table Parts in PARTS','"), std::string::npos)
        << lines[0];
    EXPECT_TRUE(ui_.Boxes().empty());
}

TEST_F(TableAccessTest, DoesTableExistInServerModeLooksUpTheSqlName) {
    UseServerMode();
    RunOnServer({"CREATE TABLE [HISTORY-ARCH] (ID int)"});
    EXPECT_TRUE(DoesTableExist(context_, "ARCHDB", "History", false));
    // FolderTbl exists in the archive file, but the lookup is for FOLDERTBL-ARCH on the server,
    // where only HISTORY-ARCH was created.
    EXPECT_FALSE(DoesTableExist(context_, "ARCHDB", "FolderTbl", false));
}

TEST_F(TableAccessTest, AnUnpopulatedNimboServerDatabaseAsksWhetherToContinue) {
    UseServerMode();
    const std::string question =
        "The SQL database you have connected to, is not populated for Nimbo Server\r\nContinue ? (Many errors)";

    // Each answer is queued before the call that shows the box. Yes lets the call return false, No
    // ends the program through ProgramEnded, and the tag is recognised in either casing.
    ui_.QueueAnswer(MsgAnswer::Yes);
    EXPECT_FALSE(DoesTableExist(context_, "Nimbo", "TransTbl", true));
    ui_.QueueAnswer(MsgAnswer::No);
    EXPECT_THROW(DoesTableExist(context_, "NIMBO", "TransTbl", true), ProgramEnded);

    ASSERT_EQ(ui_.Boxes().size(), 2u);
    for (const RecordedBox& box : ui_.Boxes()) {
        EXPECT_EQ(box.text, question);
        EXPECT_EQ(box.buttons, MsgButtons::YesNo);
        EXPECT_EQ(box.icon, MsgIcon::Exclamation);
        EXPECT_EQ(box.title, kProgramTitle);
    }
    const auto lines = LogLines();
    // Both calls leave a log line, so the failure is recorded even when the user chooses to end
    // the program.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("','cvDBFunctions.DoesTableExist','Checking for table TransTbl in NIMBO','-2147024809','"),
              std::string::npos)
        << lines[1];

    // The same refusal for another database is passed over in silence.
    EXPECT_FALSE(DoesTableExist(context_, "ARCH", "TransTbl", true));
    EXPECT_EQ(ui_.Boxes().size(), 2u);
    EXPECT_EQ(LogLines().size(), 2u);
}

}  // namespace
}  // namespace cv::test
