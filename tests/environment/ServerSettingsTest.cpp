/*
 * Checks how the SERVERSETTINGS table is turned into settings, using a fresh Jet-style database
 * for each test. A test creates the table with just the columns it needs, inserts rows and loads
 * them into a record and a set of copies. It then checks the converted values, the message boxes
 * for steps that failed, and the cases where nothing is read or the program ends.
 */
#include "environment/ServerSettingsLoad.h"

#include "TempFolder.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/sqlite/SqliteFactory.h"
#include "platform/ui/ScriptedUi.h"

#include <gtest/gtest.h>

namespace cv {
namespace {

struct ServerSettingsTest : ::testing::Test {
    testing::TempFolder root;
    ScriptedUi ui;
    ado::Connection connection;
    ServerSettings record;
    ServerSettingsCopies copies;
    // Built from the record and the copies, so it has to be declared after them. The blanks around
    // the local path must not reach TempPrintFile, which the tests expect to begin with
    // "C:\Local".
    ServerSettingsTarget target{record, copies, " C:\\Local "};

    ServerSettingsTest() {
        const std::string path = root.Str() + "/TALDB.MDB";
        // The file must exist as a Jet-style database before the connection opens it.
        ado::sqlite::CreateJetStyleFile(path);
        connection.SetProvider("Microsoft.Jet.OLEDB.4.0");
        connection.Open(path);
    }
    void Run(const std::string& sql) { connection.Execute(sql); }
    void Load(std::string_view mode = "SET") { ReadServerSettingsTable(ui, connection, "SERVERSETTINGS", mode, target); }
};

TEST_F(ServerSettingsTest, ReadingRulesCopiesAndDocumentFormat) {
    Run("CREATE TABLE [SERVERSETTINGS] ([RealNames] YESNO, [Developmentrevisions] YESNO, [PartsEnabled] YESNO, "
        "[MailPrefix] TEXT(10), [partslistsheet] TEXT(10), [NamedPlots] TEXT(10), [InternalDocFormat] TEXT(10), "
        "[PrinterFontSize] TEXT(10), [Owners] LONG)");
    // The values exercise one rule each: blanks around plain text, a Null, blanks around a yes/no
    // word, and a number used as yes/no. ' True ' is trimmed before it is converted, while ' M- '
    // and ' 10 ' keep their blanks.
    Run("INSERT INTO [SERVERSETTINGS] VALUES (True, True, False, ' M- ', NULL, ' True ', 'HTM', ' 10 ', 7)");
    Load();
    EXPECT_TRUE(ui.Boxes().empty()) << ::testing::PrintToString(ui.BoxTexts());
    EXPECT_TRUE(record.RealNames);
    EXPECT_TRUE(copies.RealNames);
    EXPECT_EQ(copies.Developmentrevisions, "True");
    EXPECT_EQ(copies.PartsEnabled, "False");
    EXPECT_EQ(record.MailPrefix, " M- ");  // plain text is taken unchanged
    EXPECT_EQ(record.partslistsheet, "");  // a null trimmed text is empty, without a box
    EXPECT_TRUE(record.NamedPlots);
    EXPECT_TRUE(record.Owners);  // a non-zero number is true
    EXPECT_EQ(record.PrinterFontSize, " 10 ");
    // The extension is the document format with a dot in front, and the name of the temporary
    // print file ends with it.
    EXPECT_EQ(record.DocExtension, ".HTM");
    EXPECT_EQ(copies.TempPrintFile, "C:\\Local\\TEMP\\TEMPPRINT.HTM");
    EXPECT_FALSE(record.WindowsLogin);  // no such column: skipped silently
}

TEST_F(ServerSettingsTest, FailedStepsAreBoxedAndTheLastRowStands) {
    Run("CREATE TABLE [SERVERSETTINGS] ([MailPrefix] TEXT(10), [NamedPlots] TEXT(10), [InternalDocFormat] TEXT(10))");
    Run("INSERT INTO [SERVERSETTINGS] VALUES ('A-', 'False', 'RTF')");
    Run("INSERT INTO [SERVERSETTINGS] VALUES (NULL, '  ', 'html')");
    // Starts as true, so that the false expected below can only come from the first row.
    record.NamedPlots = true;
    Load();
    EXPECT_EQ(record.MailPrefix, "A-");       // the second row's Null failed and kept the first's
    EXPECT_FALSE(record.NamedPlots);          // blanks trim to the empty text, which failed and kept "False"
    EXPECT_EQ(record.DocExtension, ".RTF");   // "html" in lower case changes nothing
    EXPECT_EQ(copies.TempPrintFile, "C:\\Local\\TEMP\\TEMPPRINT.RTF");
    // Rows are applied in turn onto the same record. The first loads without a box. In the second,
    // the Null prefix gives one box with error 94 and the blank NamedPlots another with error 13,
    // while 'html' is passed over silently. A failed step does not stop the steps after it.
    ASSERT_EQ(ui.Boxes().size(), 2u);
    EXPECT_EQ(ui.Boxes()[0].text, "Error Loading Server Settings \r\nInvalid use of Null\r\n94");
    EXPECT_EQ(ui.Boxes()[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(ui.Boxes()[0].title, "cvSQLBuilder2");
    // A result of 0 means that the text begins with this heading; the error number is its last
    // line.
    EXPECT_EQ(ui.Boxes()[1].text.rfind("Error Loading Server Settings \r\n", 0), 0u);
    EXPECT_TRUE(ui.Boxes()[1].text.ends_with("\r\n13")) << ui.Boxes()[1].text;
}

TEST_F(ServerSettingsTest, OtherModeWordsReadNothing) {
    Run("CREATE TABLE [SERVERSETTINGS] ([MailPrefix] TEXT(10))");
    Run("INSERT INTO [SERVERSETTINGS] VALUES ('A-')");
    // The mode word is matched with regard to case, so "set" is not "SET" and the row is left
    // unread without a box.
    Load("set");
    EXPECT_EQ(record.MailPrefix, "");
    EXPECT_TRUE(ui.Boxes().empty());
}

TEST_F(ServerSettingsTest, MissingTableShowsTheBoxAndEndsTheProgram) {
    try {
        Load();
        // Reached only when loading returns normally. FAIL leaves the test at once, so the box
        // checks below are then skipped.
        FAIL() << "the program should have ended";
    } catch (const ProgramEnded& ended) {
        EXPECT_EQ(ended.ExitCode(), 3);
    }
    ASSERT_EQ(ui.Boxes().size(), 1u);
    // A missing table is fatal, unlike a missing column, which is skipped without a box.
    EXPECT_TRUE(ui.Boxes()[0].text.ends_with("\r\n3078")) << ui.Boxes()[0].text;
}

}  // namespace
}  // namespace cv
