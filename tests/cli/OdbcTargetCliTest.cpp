#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "builder/SampleBuild.h"
#include "platform/ado/Connection.h"
#include "platform/ado/odbc/OdbcTestSupport.h"
#include "support/CliRunner.h"
#include "support/FileBytes.h"
#include "support/PostgresServer.h"

namespace cv {
namespace {

using testsupport::ShellQuote;

using testsupport::ReadBytes;

// The command-line build on a sample installation, writing through the driver manager and the
// SQLite3 ODBC driver into a SQLite file.
// Runs the command-line program on a scratch drive C: in `temp`; its output goes to temp/out and
// temp/err. Gives back its exit status.
int RunCli(const test::TempFolder& temp, const std::string& arguments) {
    const std::string command = "env -u MANDISK -u MANNUM -u DISPLAY CV_DRIVE_C=" + ShellQuote(temp / "c") +
                                " XDG_DATA_HOME=" + ShellQuote(temp / "xdg") + " CV_SETTINGS_FILE=" +
                                ShellQuote(temp / "settings.ini") + " " + ShellQuote(CV_CLI_PATH) + " " + arguments +
                                " </dev/null >" + ShellQuote(temp / "out") + " 2>" + ShellQuote(temp / "err");
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(OdbcTargetCli, BuildThroughOdbcCopiesTheRows) {
    test::TempFolder temp;
    auto run = [&](const std::string& arguments) { return RunCli(temp, arguments); };
    ASSERT_EQ(run("sample-dataset " + ShellQuote(temp / "c") + " --rows 5"), 0) << ReadBytes(temp / "err");

    const std::string target = temp / "target.db";
    const std::string login = "Provider=MSDASQL;Driver=" + ado::odbc::test::SqliteDriver() + ";Database=" + target;
    ASSERT_EQ(run("build --login " + ShellQuote(login) + " --sql-log " + ShellQuote(temp / "sql.log")), 0) << ReadBytes(temp / "err");

    test::SqliteReader built(target);
    test::SqliteReader source(temp / "c/Corvana/Central/data/TALDB.MDB");
    EXPECT_GT(built.Count("NEWMAIN"), 0);
    EXPECT_LE(built.Count("NEWMAIN"), source.Count("NEWMAIN"));
    EXPECT_TRUE(built.HasTable("NEWMAIN-ARCH"));
    EXPECT_EQ(built.Column("SELECT DISTINCT DBSOURCE FROM [NEWMAIN]"), std::vector<std::string>{"MAIN"});

    const std::string sql = ReadBytes(temp / "sql.log");
    EXPECT_NE(sql.find("CREATE TABLE [NEWMAIN-ARCH] ("), std::string::npos);
    EXPECT_NE(sql.find("INSERT INTO [NEWMAIN] ("), std::string::npos);
    EXPECT_EQ(sql.find("582916"), std::string::npos);
}

// A second build into a PostgreSQL database another build is writing into is refused with its box
// and exit status 1, and creates nothing there.
TEST(OdbcTargetCli, SecondBuildIntoOnePostgresDatabaseIsRefused) {
    CV_REQUIRE_POSTGRES(server);
    test::TempFolder temp;
    ASSERT_EQ(RunCli(temp, "sample-dataset " + ShellQuote(temp / "c") + " --rows 5"), 0) << ReadBytes(temp / "err");
    const std::string database = server->CreateDatabase();
    ado::Connection firstBuild;
    firstBuild.Open(server->LoginScript(database), testsupport::PostgresServer::kUser,
                    testsupport::PostgresServer::kPassword);
    ASSERT_TRUE(firstBuild.TryLockTarget());

    EXPECT_EQ(RunCli(temp, "build --login " + ShellQuote(server->LoginScript(database))), 1);
    const std::string said = ReadBytes(temp / "out") + ReadBytes(temp / "err");
    EXPECT_NE(said.find("Build Database stopped: another build is writing into this target"), std::string::npos) << said;
    EXPECT_EQ(server->Psql(database, "SELECT count(*) FROM information_schema.tables WHERE table_schema = 'public'"), "0");

    // Once the first build ends, the same command builds.
    firstBuild.Close();
    EXPECT_EQ(RunCli(temp, "build --login " + ShellQuote(server->LoginScript(database))), 0) << ReadBytes(temp / "err");
    EXPECT_NE(server->Psql(database, "SELECT count(*) FROM \"NEWMAIN\""), "0");
}

}  // namespace
}  // namespace cv
