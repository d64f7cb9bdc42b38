#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "builder/SampleBuild.h"
#include "platform/ado/odbc/OdbcTestSupport.h"
#include "support/CliRunner.h"
#include "support/FileBytes.h"

namespace cv {
namespace {

using testsupport::ShellQuote;

using testsupport::ReadBytes;

// The command-line build on a sample installation, writing through the driver manager and the
// SQLite3 ODBC driver into a SQLite file.
TEST(OdbcTargetCli, BuildThroughOdbcCopiesTheRows) {
    test::TempFolder temp;
    auto run = [&](const std::string& arguments) {
        const std::string command = "env -u MANDISK -u MANNUM -u DISPLAY CV_DRIVE_C=" + ShellQuote(temp / "c") +
                                    " XDG_DATA_HOME=" + ShellQuote(temp / "xdg") + " CV_SETTINGS_FILE=" +
                                    ShellQuote(temp / "settings.ini") + " " + ShellQuote(CV_CLI_PATH) + " " + arguments +
                                    " </dev/null >" + ShellQuote(temp / "out") + " 2>" + ShellQuote(temp / "err");
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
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

}  // namespace
}  // namespace cv
