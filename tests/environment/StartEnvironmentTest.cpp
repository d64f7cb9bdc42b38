/*
 * Runs the whole start-up against sample installations and checks how it ends: normally, or
 * through ProgramEnded with an exit code. Most tests damage or alter one part of a fresh
 * installation first, such as a configuration line, a database file or the password. They then
 * look at the message boxes, the files left on disk and the state of the program's registry of
 * connections. That state shows how far the start-up came, since the configuration is read before
 * the databases open and the central folder is needed after them.
 */
#include "environment/StartEnvironment.h"

#include "SampleInstallation.h"
#include "environment/DataSetOpening.h"
#include "platform/ado/Recordset.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace cv {
namespace {

namespace fs = std::filesystem;
using testing::SampleInstallation;

// Runs the start-up and returns the exit status it ended with, or -1 when it returned normally.
int Start(Program& program) {
    // Only ProgramEnded is turned into a code; another exception passes through and fails the
    // test.
    try {
        StartEnvironment(program);
        return -1;
    } catch (const ProgramEnded& ended) {
        return ended.ExitCode();
    }
}

// The ASSERT on the count leaves only this helper, which protects the index below it; the calling
// test carries on.
void ExpectOnlyBox(const ScriptedUi& ui, const std::string& text, MsgIcon icon, const std::string& title) {
    ASSERT_EQ(ui.Boxes().size(), 1u) << ::testing::PrintToString(ui.BoxTexts());
    EXPECT_EQ(ui.Boxes()[0].text, text);
    EXPECT_EQ(ui.Boxes()[0].icon, icon);
    EXPECT_EQ(ui.Boxes()[0].title, title);
    EXPECT_EQ(ui.Boxes()[0].buttons, MsgButtons::OkOnly);
}

TEST(StartEnvironment, SucceedsOnSampleInstallation) {
    SampleInstallation s;
    Program& p = *s.program;
    ASSERT_EQ(Start(p), -1) << ::testing::PrintToString(s.ui.BoxTexts());
    EXPECT_TRUE(s.ui.Boxes().empty());
    EXPECT_FALSE(s.ui.IsBusy());

    // The configuration file spells this ADO-ACCESS; the hyphen is gone once it is loaded.
    EXPECT_EQ(p.config.ProviderKind, "ADOACCESS");
    EXPECT_EQ(p.registry.State(RegistryEntry::Main), 1);
    EXPECT_EQ(p.registry.State(RegistryEntry::Desktop), 1);
    // State 1 is an open connection and 0 a closed one. These four are given a provider but are
    // not open after the start-up, though a missing file among them still ends it, as the next
    // test shows.
    for (auto entry : {RegistryEntry::Arch, RegistryEntry::Parts, RegistryEntry::Log, RegistryEntry::Scan}) {
        EXPECT_EQ(p.registry.State(entry), 0);
        EXPECT_EQ(p.registry.Connection(entry).Provider(), "Microsoft.Jet.OLEDB.4.0");
    }
    EXPECT_EQ(p.registry.DatabasePath(RegistryEntry::Parts), "C:\\Corvana\\Central\\data\\TALPART.MDB");
    EXPECT_EQ(p.provider.NumWildCard, "#");
    EXPECT_EQ(p.provider.DateFormat, "DD/MM/YYYY");

    EXPECT_EQ(p.server.MailPrefix, "ML-");
    EXPECT_TRUE(p.server.RealNames);
    EXPECT_EQ(p.serverCopies.Developmentrevisions, "True");
    EXPECT_EQ(p.serverCopies.PartsEnabled, "False");
    EXPECT_EQ(p.server.partslistsheet, "90");
    EXPECT_TRUE(p.server.NamedPlots);
    EXPECT_EQ(p.server.DocExtension, ".HTM");
    EXPECT_EQ(p.serverCopies.TempPrintFile, "C:\\Corvana\\Local\\TEMP\\TEMPPRINT.HTM");
    EXPECT_TRUE(p.server.WorkflowUserFile);
    EXPECT_EQ(p.placement.CentreX, 7500);
    EXPECT_EQ(p.treeDir, "C:");

    // The open main database serves queries with the data set password already given.
    ado::Recordset rows;
    rows.Open("SELECT COUNT(*) AS N FROM [NEWMAIN]", p.registry.Connection(RegistryEntry::Main));
    // Three is the default row count of SampleInstallation.
    EXPECT_EQ(rows.Fields().Item("N").Value().CLng(), 3);
}

TEST(StartEnvironment, MissingDatabaseShowsItsBoxWritesLastUserAndEnds) {
    struct Case {
        std::string file;
        std::string text;
        std::string title;
    };
    const Case cases[] = {
        {"Corvana/Local/DESKTOP2000.MDB", "Main DESKTOP2000 Desktop Database Missing\r\nCheck your Local Configuration",
         "cvSQLBuilder2"},
        {"Corvana/Central/data/ARCHDB.MDB", "Main ARCHDB Database Missing\r\nCheck your Local Configuration",
         "cvSQLBuilder2"},
        {"Corvana/Central/data/TALPART.MDB", "Main TALPART Database Missing", "Unable to Continue"},
        {"Corvana/Central/data/TALLOG.MDB", "Main TALLOG Database Missing", "Unable to Continue"},
        {"Corvana/Central/data/SCANDB.MDB", "Main SCAN Database Missing\r\nCheck your Local Configuration",
         "cvSQLBuilder2"},
    };
    // A new installation for each case means that exactly one file is missing each time, so the
    // box can be tied to that file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        SampleInstallation s;
        fs::remove(s.C() / c.file);
        EXPECT_EQ(Start(*s.program), 3);
        ExpectOnlyBox(s.ui, c.text, MsgIcon::Critical, c.title);
        // The file is written even though the start-up fails, and holds a single empty line.
        EXPECT_EQ(s.ReadC("Corvana/Local/LASTUSER.DAT"), "\r\n");
        EXPECT_FALSE(s.ui.IsBusy());
    }
}

TEST(StartEnvironment, ConfigurationFailuresEndBeforeTheDatabasesOpen) {
    const std::string failure = "Unable to locate central server files (probably not logged in)\r\n";
    const std::string adoOnly =
        "This version only supports ADO Connections\r\nSet your Database and Provider in Local Configuration";
    {
        SampleInstallation s;
        // The file stops after the three folder lines. The reading fails there with an error,
        // whose description is appended to the fixed text of the box.
        s.WriteC("MANPATW.CFG", "C:\\Corvana\\Local\r\nC:\\Corvana\\Central\r\nC:\\Corvana\\Central\\data\r\n");
        EXPECT_EQ(Start(*s.program), 3);
        ASSERT_EQ(s.ui.Boxes().size(), 1u);
        EXPECT_EQ(s.ui.Boxes()[0].text.rfind(failure, 0), 0u) << s.ui.Boxes()[0].text;
        EXPECT_GT(s.ui.Boxes()[0].text.size(), failure.size());  // the error's description follows
        EXPECT_EQ(s.ui.Boxes()[0].title, "Corvana Error");
        EXPECT_EQ(s.ui.Boxes()[0].icon, MsgIcon::Critical);
    }
    for (const std::string& lines : {std::string("\r\nreserved\r\n"), std::string("\r\n\r\n\r\nado-access\r\n")}) {
        SampleInstallation s;
        s.WriteC("MANPATW.CFG", "C:\\Corvana\\Local\r\nC:\\Corvana\\Central\r\nC:\\Corvana\\Central\\data" + lines);
        EXPECT_EQ(Start(*s.program), 3);
        ExpectOnlyBox(s.ui, adoOnly, MsgIcon::Critical, "cvSQLBuilder2");
        // The provider kind is checked before even the desktop database gets a connection.
        EXPECT_FALSE(s.program->registry.HasConnection(RegistryEntry::Desktop));
    }
}

// A quote left open in the provider text would swallow the password that follows it into another
// property's value: the opening fails with a syntax error that names the key and never the password.
TEST(StartEnvironment, AnUnclosedQuoteInTheProviderTextNamesTheKeyNotThePassword) {
    SampleInstallation s;
    // The quote after Mode= is never closed on that line. The remaining three lines are ordinary,
    // so the provider text alone causes the failure.
    s.WriteC("Corvana/Local/Provider.Cfg", "Microsoft.Jet.OLEDB.4.0;Mode=\"Read\r\n%\r\n#\r\nDD/MM/YYYY\r\n");
    EXPECT_EQ(Start(*s.program), 3);
    ASSERT_EQ(s.ui.Boxes().size(), 1u);
    const std::string& box = s.ui.Boxes()[0].text;
    EXPECT_NE(box.find("'Mode'"), std::string::npos) << box;
    EXPECT_EQ(box.find(UserSettings::kFactoryDataSetPassword), std::string::npos) << box;
}

// The three folder lines of the configuration may be host paths joined with "\\name", as a
// configuration written on this machine holds them; the files are found and written in those folders.
TEST(StartEnvironment, ConfigurationFoldersWrittenAsHostPathsAreSplitLikeAnyOther) {
    SampleInstallation s;
    const std::string c = s.C().string();
    // Each folder mixes the separators differently: a backslash before Local, slashes only for
    // Central, and backslashes on both sides of a slash for data.
    s.WriteC("MANPATW.CFG", c + "/Corvana\\Local\r\n" + c + "/Corvana/Central\r\n" + c +
                                "\\Corvana/Central\\data\r\n\r\n" + c + "/Corvana/Local/TEMP\r\nD:\r\nADO-ACCESS\r\n");
    ASSERT_EQ(Start(*s.program), -1) << ::testing::PrintToString(s.ui.BoxTexts());
    EXPECT_EQ(s.program->treeDir, "C:");
    EXPECT_EQ(s.program->registry.State(RegistryEntry::Main), 1);
    // A missing database writes LASTUSER.DAT into the local folder, not beside it.
    fs::remove(s.Data() / "TALPART.MDB");
    // A second program starts over the same files, now without TALPART.MDB, to reach the step that
    // writes LASTUSER.DAT.
    s.MakeProgram(UserSettings{});
    EXPECT_EQ(Start(*s.program), 3);
    EXPECT_EQ(s.ReadC("Corvana/Local/LASTUSER.DAT"), "\r\n");
    // On this platform a backslash is a legal character in a file name. A path that was not split
    // would therefore create a file literally called "Local\LASTUSER.DAT" in the Corvana folder
    // instead of failing.
    for (const auto& entry : fs::recursive_directory_iterator(s.root.Path()))
        EXPECT_EQ(entry.path().filename().string().find('\\'), std::string::npos) << entry.path();
}

// An empty folder line, or one holding a NUL, ends the start-up with a box naming the line; nothing is
// read from or written to the folder the program was started in.
TEST(StartEnvironment, EmptyOrNulFolderLinesAreErrorsNotTheCurrentFolder) {
    const std::string local = "C:\\Corvana\\Local\r\n", central = "C:\\Corvana\\Central\r\n",
                      data = "C:\\Corvana\\Central\\data\r\n", rest = "\r\nC:\\TEMP\r\nD:\r\nADO-ACCESS\r\n";
    // Each entry spoils one of the three folder lines and leaves the others valid. Two blanks
    // count as empty. The line with the NUL is built with its length, 21 bytes, because the
    // literal alone would end at the NUL.
    const struct {
        std::string config;
        const char* line;
    } cases[] = {
        {"\r\n" + central + data + rest, "line 1"},
        {local + "  \r\n" + data + rest, "line 2"},
        {local + central + "\r\n" + rest, "line 3"},
        {local + std::string("C:\\Corvana\0\\Central\r\n", 21) + data + rest, "line 2"},
    };
    testing::TempFolder current;
    const fs::path before = fs::current_path();
    // An empty folder would make relative paths resolve here, so an empty temporary folder is made
    // current and any stray file would show up in it. The current folder belongs to the whole
    // process, hence the change back after the loop.
    fs::current_path(current.Path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        SampleInstallation s;
        s.WriteC("MANPATW.CFG", c.config);
        EXPECT_EQ(Start(*s.program), 3);
        ASSERT_EQ(s.ui.Boxes().size(), 1u);
        EXPECT_NE(s.ui.Boxes()[0].text.find(c.line), std::string::npos) << s.ui.Boxes()[0].text;
        EXPECT_FALSE(s.program->registry.HasConnection(RegistryEntry::Desktop));
    }
    // Restored before the temporary folder is destroyed at the end of the test.
    fs::current_path(before);
    EXPECT_TRUE(fs::is_empty(current.Path()));
}

TEST(StartEnvironment, UnreachableCentralFolderFailsAfterTheDatabasesOpened) {
    SampleInstallation s;
    s.WriteC("MANPATW.CFG",
             "C:\\Corvana\\Local\r\nQ:\\Central\r\nC:\\Corvana\\Central\\data\r\n\r\nC:\\T\r\nD:\r\nADO-ACCESS\r\n");
    // Q: is not a mapped drive. The local and data folders are valid, so the databases open first
    // and the failure comes when the central files are needed.
    EXPECT_EQ(Start(*s.program), 3);
    ASSERT_EQ(s.ui.Boxes().size(), 1u);
    EXPECT_EQ(s.ui.Boxes()[0].title, "Corvana Error");
    EXPECT_EQ(s.program->registry.State(RegistryEntry::Main), 1);
}

TEST(StartEnvironment, WrongDataSetPasswordListsTheProviderErrors) {
    SampleInstallation s;
    UserSettings settings;
    settings.DataSetPassword = Secret("not-the-password");
    // The settings are handed over when the program is constructed, so a changed password needs a
    // new program.
    s.MakeProgram(settings);
    EXPECT_EQ(Start(*s.program), 3);
    // The same error appears twice: first as the error that was caught, then as an entry in the
    // provider's own list.
    ExpectOnlyBox(s.ui,
                  "An error occurred connecting to the main TALDB Database\r\n"
                  "Corvana Reported -2147217843\r\nNot a valid password.\r\n"
                  "If the Data Provider reported errors then they are listed below\r\n"
                  "-2147217843-Not a valid password.",
                  MsgIcon::Critical, "cvSQLBuilder2");
    EXPECT_EQ(s.ui.Boxes()[0].text.find("not-the-password"), std::string::npos);
}

// A data set password is one value whatever it holds: it opens the data set built with it, and it
// never adds properties of its own (another file, another provider that skips the password check).
TEST(StartEnvironment, DataSetPasswordsHoldingQuotesAndSemicolonsStayOneValue) {
    // Each password would break out of a carelessly quoted value. The second would add another
    // Data Source and the third another Provider, and the third also begins and ends with a blank
    // that must survive.
    const char* const passwords[] = {"a'b\"c;d", "a'b\";Data Source=Z:\\etc\\passwd", " 'x\";Provider=SQLite;y=\"' "};
    for (const char* password : passwords) {
        SCOPED_TRACE(password);
        SampleInstallation s;
        // The constructor has already written a data set with the factory password, so the whole
        // drive is cleared before it is built again with this one.
        fs::remove_all(s.C());
        sample::WriteSampleDataset(s.C().string(), 3, Secret(password));
        UserSettings settings;
        settings.DataSetPassword = Secret(password);
        s.MakeProgram(settings);
        ASSERT_EQ(Start(*s.program), -1) << ::testing::PrintToString(s.ui.BoxTexts());
        ado::Recordset rows;
        rows.Open("SELECT COUNT(*) AS N FROM [NEWMAIN]", s.program->registry.Connection(RegistryEntry::Main));
        EXPECT_EQ(rows.Fields().Item("N").Value().CLng(), 3);

        // The same text against a data set with another password is refused by the password check.
        SampleInstallation other;
        // This installation keeps the factory password, so only the program's side differs.
        // Reaching the password error shows that the text was taken as a password and did not
        // redirect the connection.
        other.MakeProgram(settings);
        EXPECT_EQ(Start(*other.program), 3);
        ASSERT_EQ(other.ui.Boxes().size(), 1u);
        EXPECT_NE(other.ui.Boxes()[0].text.find("Not a valid password."), std::string::npos) << other.ui.Boxes()[0].text;
        // Only the second password contains this word; its absence shows that the box does not
        // repeat that password.
        EXPECT_EQ(other.ui.Boxes()[0].text.find("passwd"), std::string::npos);
    }
}

TEST(StartEnvironment, ReadOnlyDesktopIsUsedThroughALocalCopy) {
    SampleInstallation s;
    const auto desktop = s.Local() / "DESKTOP2000.MDB";
    ::chmod(desktop.c_str(), 0444);
    ASSERT_EQ(Start(*s.program), -1) << ::testing::PrintToString(s.ui.BoxTexts());
    const auto copy = s.C() / "CvTemp/Desk2000.mdb";
    ASSERT_TRUE(fs::exists(copy));
    // The copy must be writable although its source is not, because a plain file copy would carry
    // the read-only mode along.
    EXPECT_NE(fs::status(copy).permissions() & fs::perms::owner_write, fs::perms::none);
    // The registry goes on reporting the configured path, not the path of the copy, although the
    // connection is open.
    EXPECT_EQ(s.program->registry.DatabasePath(RegistryEntry::Desktop), "C:\\Corvana\\Local\\DESKTOP2000.MDB");
    EXPECT_EQ(s.program->registry.State(RegistryEntry::Desktop), 1);

    // An existing copy is used as it is, not copied again.
    s.ui.Boxes();
    // Taken after the first start, so a second copy would change it.
    const auto stamp = fs::last_write_time(copy);
    s.MakeProgram(UserSettings{});
    ASSERT_EQ(Start(*s.program), -1);
    EXPECT_EQ(fs::last_write_time(copy), stamp);
}

TEST(StartEnvironment, AutoDateFormatFollowsTheMainDatabase) {
    SampleInstallation s;
    // The reader leaves the word auto in place; the start-up replaces it with a real format once
    // the main database is known, here the one for Jet.
    s.WriteC("Corvana/Local/Provider.Cfg", "Microsoft.Jet.OLEDB.4.0\r\n%\r\n_\r\nauto\r\n");
    ASSERT_EQ(Start(*s.program), -1);
    EXPECT_EQ(s.program->provider.DateFormat, "DD/MM/YYYY");
    // The provider text is also held in the program's data, and has to agree with the file.
    EXPECT_EQ(s.program->data.providerString, "Microsoft.Jet.OLEDB.4.0");
}

TEST(StartEnvironment, MissingMainDatabaseFallsBackToTheLocalDataSet) {
    SampleInstallation s;
    fs::remove(s.Data() / "TALDB.MDB");
    // The program ends even though a replacement was found, because the new configuration only
    // takes effect at the next start.
    EXPECT_EQ(Start(*s.program), 3);
    ExpectOnlyBox(s.ui,
                  "The DataSet you were logged into is no longer accessible\r\nso a local data set has been located\r\n"
                  "Corvana has now reconfigured to a local Data Set\r\nYou will now need to restart Corvana !",
                  MsgIcon::Exclamation, "cvSQLBuilder2");
    EXPECT_EQ(s.ReadC("MANPATW.CFG"),
              "C:\\Corvana\\Local\r\nC:\\Corvana\\Central\r\nC:\\Corvana\\LocalData\r\n\r\nC:\\Corvana\\TEMP\r\nD:\r\n"
              "ADO-ACCESS\r\n");
    EXPECT_EQ(s.ReadC("Corvana/Local/Provider.Cfg"), "Microsoft.Jet.OLEDB.4.0\r\n%\r\n#\r\nDD/MM/YYYY\r\n");
}

TEST(StartEnvironment, MissingMainDatabaseWithoutLocalDataSetAsks) {
    // Both answers lead to the same exit code and leave the configuration alone, so one set of
    // checks serves for both.
    for (MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
        SampleInstallation s;
        fs::remove(s.Data() / "TALDB.MDB");
        {
            // The block closes this connection before the start-up opens the same file.
            ado::Connection desktop;
            desktop.SetProvider("Microsoft.Jet.OLEDB.4.0");
            desktop.Open((s.Local() / "DESKTOP2000.MDB").string());
            // The local data set is looked up in this table. With the rows named LOCAL gone there
            // is nothing to fall back on, and the question is asked instead.
            desktop.Execute("DELETE FROM [DATASET2K] WHERE [NAME] LIKE '%LOCAL%'");
        }
        const std::string before = s.ReadC("MANPATW.CFG");
        // Queued before the start, since the box is answered from the script while the start-up
        // runs.
        s.ui.QueueAnswer(answer);
        // Yes runs Plimset.Exe from the program folder; there is none beside the tests, so the
        // program ends without a further message.
        EXPECT_EQ(Start(*s.program), 3);
        ASSERT_EQ(s.ui.Boxes().size(), 1u);
        EXPECT_EQ(s.ui.Boxes()[0].text,
                  "Main TALDB Database Missing or unable to connect to\r\n"
                  "This usually means your local settings are set incorrectly\r\nCheck your Local Configuration (Y/N) ?");
        EXPECT_EQ(s.ui.Boxes()[0].buttons, MsgButtons::YesNo);
        EXPECT_EQ(s.ui.Boxes()[0].title, "Unable to Continue");
        EXPECT_EQ(s.ReadC("MANPATW.CFG"), before);
    }
}

}  // namespace
}  // namespace cv

namespace cv {
namespace {

TEST(StartEnvironment, ServerModeOpensTheDataSetServerConnection) {
    SampleInstallation s;
    s.WriteC("MANPATW.CFG",
             "C:\\Corvana\\Local\r\nC:\\Corvana\\Central\r\nC:\\Corvana\\Central\\data\r\n\r\nC:\\T\r\nD:\r\nADO-SQL\r\n");
    const std::string server = (s.C() / "server.db").string();
    {
        // The block ends before the start-up, so the table is complete and this connection closed
        // when the program opens the file.
        ado::Connection target;
        target.SetProvider("SQLite");
        target.Open("Data Source=" + server);
        // One column is enough, because settings without a column are skipped silently.
        target.Execute("CREATE TABLE [SERVERSETTINGS] ([MailPrefix] VARCHAR(10) NULL)");
        target.Execute("INSERT INTO [SERVERSETTINGS] ([MailPrefix]) VALUES ('SRV-')");
    }
    s.WriteC("Corvana/Local/Provider.Cfg", "Provider=SQLite;Data Source=" + server + "\r\n");
    fs::remove(s.Data() / "ARCHDB.MDB");  // not needed when the data set lives on the server
    ASSERT_EQ(Start(*s.program), -1) << ::testing::PrintToString(s.ui.BoxTexts());
    Program& p = *s.program;
    // The server connection takes the place of the main database, which gets no entry in the
    // registry at all; neither does the archive database removed above.
    EXPECT_EQ(p.registry.ServerConnection().State(), 1);
    EXPECT_FALSE(p.registry.HasConnection(RegistryEntry::Main));
    EXPECT_FALSE(p.registry.HasConnection(RegistryEntry::Arch));
    EXPECT_EQ(p.provider.NumWildCard, "'");
    // No date line is given and the provider is not Jet, so the month comes first, as for
    // SQLOLEDB.
    EXPECT_EQ(p.provider.DateFormat, "MM/DD/YYYY");
    // This value exists only in the SQLite file, so it proves that the settings were read over the
    // server connection and not from TALDB.MDB.
    EXPECT_EQ(p.server.MailPrefix, "SRV-");
}

}  // namespace
}  // namespace cv
