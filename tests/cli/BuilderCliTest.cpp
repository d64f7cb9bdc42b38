#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/os/OsTestSupport.h"
#include "support/CliRunner.h"
#include "support/FileBytes.h"

namespace cv {
namespace {

using testsupport::ShellQuote;

using testsupport::ReadBytes;

// The command-line program on a sample installation in a temporary folder that serves as drive C:,
// with its own settings and data folders, no display and no terminal.
class CliInstallation {
public:
    CliInstallation() {
        EXPECT_EQ(Run("sample-dataset " + ShellQuote(temp_ / "c") + " --rows 5"), 0);
    }

    int Run(const std::string& arguments) {
        const std::string command = "env -u MANDISK -u MANNUM -u DISPLAY CV_DRIVE_C=" + ShellQuote(temp_ / "c") +
                                    " XDG_DATA_HOME=" + ShellQuote(temp_ / "xdg") + " CV_SETTINGS_FILE=" +
                                    ShellQuote(temp_ / "settings.ini") + " " + ShellQuote(CV_CLI_PATH) + " " + arguments +
                                    " </dev/null >" + ShellQuote(temp_ / "out") + " 2>" + ShellQuote(temp_ / "err");
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Path(const std::string& name) const { return temp_ / name; }
    std::string Out() const { return ReadBytes(temp_ / "out"); }
    std::string Err() const { return ReadBytes(temp_ / "err"); }
    std::string Login() const { return ShellQuote("Provider=SQLite;Data Source=" + (temp_ / "target.db")); }

private:
    test::TempFolder temp_;
};

TEST(BuilderCli, BuildWritesHistorySqlAndBoxLogs) {
    CliInstallation cli;
    const int status = cli.Run("build --login " + cli.Login() + " --transfer TALDB,scandb --history " +
                               ShellQuote(cli.Path("h.tsv")) + " --sql-log " + ShellQuote(cli.Path("sql.log")) + " --box-log " +
                               ShellQuote(cli.Path("boxes.jsonl")));
    ASSERT_EQ(status, 0) << cli.Err();

    const std::string history = ReadBytes(cli.Path("h.tsv"));
    EXPECT_EQ(history.rfind("Database\tTable\tAction\tComment\tRed\n", 0), 0u);
    // Newest first: the last table created (NIMBODB's) is on top; a table copied with refusals is red.
    const std::string first = history.substr(history.find('\n') + 1, history.find('\n', history.find('\n') + 1) - history.find('\n') - 1);
    EXPECT_EQ(first, "NIMBODB\tNIMBOJOBS\tTable Creation in progress\tTable Created\t0");
    EXPECT_NE(history.find("\tCopy Complete "), std::string::npos);
    EXPECT_NE(history.find("\t1\n"), std::string::npos);
    EXPECT_EQ(history.find("ARCHDB\tNEWMAIN\tStarting Transfer"), std::string::npos);

    const std::string sql = ReadBytes(cli.Path("sql.log"));
    EXPECT_NE(sql.find("CREATE TABLE [NEWMAIN-ARCH] ("), std::string::npos);
    EXPECT_NE(sql.find("UPDATE [NEWMAIN-SCAN] SET [DBSOURCE]='SCAN'\n"), std::string::npos);
    EXPECT_EQ(sql.find("582916"), std::string::npos);

    const std::string boxes = ReadBytes(cli.Path("boxes.jsonl"));
    size_t confirmations = 0;
    for (size_t at = boxes.find("Press Ok to do transfer of "); at != std::string::npos;
         at = boxes.find("Press Ok to do transfer of ", at + 1))
        ++confirmations;
    EXPECT_EQ(confirmations, 7u);
    EXPECT_EQ(cli.Err().find("582916"), std::string::npos);
    EXPECT_NE(cli.Err().find("SCANDB | NEWMAIN | Starting Transfer | Copy Complete"), std::string::npos) << cli.Err();
}

TEST(BuilderCli, ExitStatusesForFailureUsageAndEndedProgram) {
    CliInstallation cli;
    std::filesystem::create_directories(cli.Path("folder.db"));
    EXPECT_EQ(cli.Run("test-connection --login " + ShellQuote("Provider=SQLite;Data Source=" + cli.Path("folder.db"))), 1);
    EXPECT_NE(cli.Err().find("Connection failed -Opening Connection"), std::string::npos) << cli.Err();

    EXPECT_EQ(cli.Run("test-connection --login " + cli.Login()), 0) << cli.Err();
    EXPECT_NE(cli.Err().find("Connection Successfull"), std::string::npos);

    EXPECT_EQ(cli.Run("build --create TALDB,BOGUS --login " + cli.Login()), 2);
    EXPECT_NE(cli.Err().find("BOGUS"), std::string::npos);
    EXPECT_EQ(cli.Run("build --answer maybe"), 2);

    // A closed port on the local machine: the SQL Server driver cannot connect.
    EXPECT_EQ(cli.Run("test-connection --login " +
                      ShellQuote("Provider=SQLOLEDB.1;Initial Catalog=Ru2ROred;Data Source=127.0.0.1,1")), 1);
    EXPECT_NE(cli.Err().find("Connection failed -Opening Connection\n-"), std::string::npos) << cli.Err();

    std::filesystem::remove(cli.Path("c/Corvana/Central/data/TALPART.MDB"));
    EXPECT_EQ(cli.Run("build --login " + ShellQuote("Provider=SQLite;Data Source=" + cli.Path("other.db"))), 3);
    EXPECT_FALSE(std::filesystem::exists(cli.Path("other.db")));
}

TEST(BuilderCli, AbortedTransferMakesTheBuildFailWhileTheOtherDatabasesAreCopied) {
    CliInstallation cli;
    // Start-up only checks that the scan database exists; its transfer cannot open it and is aborted.
    std::ofstream(cli.Path("c/Corvana/Central/data/SCANDB.MDB"), std::ios::trunc) << "not a database";
    // The stamps at the end of a build need the three NEWMAIN tables; the scan one cannot be created
    // from the damaged source, so it is there already.
    ASSERT_EQ(cli.Run("exec " + cli.Login() + " " + ShellQuote("CREATE TABLE [NEWMAIN-SCAN] ([DBSOURCE] VARCHAR(10) NULL)")), 0)
        << cli.Err();
    const int status = cli.Run("build --create TALDB,ARCHDB --transfer TALDB,SCANDB --login " + cli.Login() +
                               " --history " + ShellQuote(cli.Path("h.tsv")));
    EXPECT_EQ(status, 1) << cli.Err();
    EXPECT_NE(cli.Err().find("a transfer was aborted"), std::string::npos) << cli.Err();
    const std::string history = ReadBytes(cli.Path("h.tsv"));
    EXPECT_NE(history.find("SCANDB\t\tTransferDb:"), std::string::npos) << history;
    EXPECT_NE(history.find("TALDB\tNEWMAIN\tStarting Transfer\tCopy Complete"), std::string::npos) << history;
}

TEST(BuilderCli, SettingsRoundTripAndClipboardWithoutDisplay) {
    CliInstallation cli;
    EXPECT_EQ(cli.Run("save-settings --login " + ShellQuote("Provider=SQLite;Data Source=x.db")), 0) << cli.Err();
    EXPECT_EQ(ReadBytes(cli.Path("c/sqlset.ini")), "Provider=SQLite;Data Source=x.db\r\n");
    EXPECT_EQ(cli.Run("load-settings"), 0) << cli.Err();
    EXPECT_EQ(cli.Out(), "Provider=SQLite;Data Source=x.db\n");

    // A script with a password is printed with the value masked.
    EXPECT_EQ(cli.Run("save-settings --login " + ShellQuote("Provider=SQLOLEDB.1;Password='s3;cret';Data Source=db")), 0)
        << cli.Err();
    EXPECT_EQ(cli.Run("load-settings"), 0) << cli.Err();
    EXPECT_EQ(cli.Out(), "Provider=SQLOLEDB.1;Password=****;Data Source=db\n");

    EXPECT_EQ(cli.Run("copy-to-clipboard"), 1);
    EXPECT_NE(cli.Err().find("no clipboard"), std::string::npos) << cli.Err();
}

}  // namespace
}  // namespace cv
