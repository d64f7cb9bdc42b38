#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "support/CliRunner.h"
#include "support/FileBytes.h"
#include "support/PostgresServer.h"
#include "support/TempFolder.h"

namespace cv {
namespace {

using testsupport::ReadBytes;
using testsupport::ShellQuote;

// The command-line program on a sample installation in a temporary folder that serves as drive C:.
class Installation {
public:
    Installation() { EXPECT_EQ(Run("sample-dataset " + ShellQuote(temp_ / "c") + " --rows 5"), 0); }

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
    std::string Target() const { return temp_ / "target.db"; }
    std::string Login() const { return ShellQuote("Provider=SQLite;Data Source=" + Target()); }

private:
    testsupport::TempFolder temp_;
};

std::vector<std::string> Column(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    std::vector<std::string> values;
    sqlite3_exec(
        db, sql.c_str(),
        [](void* out, int, char** row, char**) {
            static_cast<std::vector<std::string>*>(out)->push_back(row[0] ? row[0] : "");
            return 0;
        },
        &values, nullptr);
    sqlite3_close(db);
    return values;
}

TEST(VerifyCli, PassesOnAGoodBuildLessItsRejectsAndFailsOnAChangedValue) {
    Installation cli;
    ASSERT_EQ(cli.Run("build --login " + cli.Login()), 0) << cli.Err();

    // The refused rows, worked out from the files themselves: the source positions whose key the
    // target lacks.
    const std::string source = cli.Path("c/Corvana/Central/data/TALPART.MDB");
    const std::vector<std::string> keys = Column(source, "SELECT PARTID FROM PARTS ORDER BY rowid");
    const std::vector<std::string> copied = Column(cli.Target(), "SELECT PARTID FROM [PARTS-PARTS]");
    const std::set<std::string> inTarget(copied.begin(), copied.end());
    ASSERT_LT(inTarget.size(), keys.size());  // the sample has rows the target refuses
    const std::string rejects = cli.Path("rejects.tsv");
    {
        std::ofstream out(rejects, std::ios::binary);
        out << "Database\tSource table\tSQL table\tRow\tKey\tColumn\tReason\tValues\n";
        for (size_t i = 0; i < keys.size(); ++i) {
            if (!inTarget.count(keys[i])) out << "PARTSDB\tPARTS\tPARTS-PARTS\t" << i + 1 << "\tPARTID=" << keys[i] << "\t\t\t\n";
        }
    }
    const std::string verify = "verify --login " + cli.Login() + " --transfer PARTSDB --rejects " + ShellQuote(rejects);
    ASSERT_EQ(cli.Run(verify), 0) << cli.Out() << cli.Err();
    EXPECT_NE(cli.Out().find("PARTSDB | PARTS -> PARTS-PARTS | equal | 40 source rows, " +
                             std::to_string(keys.size() - inTarget.size()) + " refused"),
              std::string::npos)
        << cli.Out();
    EXPECT_NE(cli.Out().find("verify: 2 tables equal, 0 differ, 0 missing"), std::string::npos) << cli.Out();

    // Without the reject file the refused rows are missing.
    EXPECT_EQ(cli.Run("verify --login " + cli.Login() + " --transfer PARTSDB --rejects " + ShellQuote(cli.Path("none.tsv"))), 1);
    EXPECT_NE(cli.Out().find("): not in the target"), std::string::npos) << cli.Out();

    // One changed value in the target.
    // (through our engine: the target's store rules run SQL functions of its own.)
    ASSERT_EQ(cli.Run("exec " + ShellQuote("Provider=SQLite;Data Source=" + cli.Target()) +
                      " " + ShellQuote("UPDATE [PARTSLISTBL-PARTS] SET [QUANTITY] = 999 WHERE [LISTID] = 3")),
              0)
        << cli.Err();
    EXPECT_EQ(cli.Run(verify), 1);
    EXPECT_NE(cli.Out().find("PARTSDB | PARTSLISTBL -> PARTSLISTBL-PARTS | differs"), std::string::npos) << cli.Out();
    EXPECT_NE(cli.Out().find("row 3 (LISTID 3): QUANTITY should hold '3' (source '3'), the target holds '999'"),
              std::string::npos)
        << cli.Out();
    EXPECT_EQ(cli.Run("verify --transfer NOSUCHDB"), 2);
    EXPECT_EQ(cli.Run(verify + " --differences -1"), 2);
    EXPECT_NE(cli.Err().find("--differences"), std::string::npos) << cli.Err();
}

// The build and verify find the default reject file in one place, however the login script names
// the embedded target file: here as a bare path on drive Z:, without "Data Source=".
TEST(VerifyCli, FindsTheBuildsRejectFileWhenTheLoginGivesTheTargetAsABarePath) {
    Installation cli;
    const std::string login = ShellQuote("Provider=SQLite;Z:" + cli.Target());
    ASSERT_EQ(cli.Run("build --login " + login), 0) << cli.Err();
    ASSERT_NE(ReadBytes(cli.Target() + ".rejects.tsv").find("PARTSDB\tPARTS\t"), std::string::npos);
    EXPECT_EQ(cli.Run("verify --login " + login), 0) << cli.Out() << cli.Err();
    EXPECT_NE(cli.Out().find(" refused rows listed in " + cli.Target() + ".rejects.tsv)"), std::string::npos)
        << cli.Out();
}

// Names read from a database reach the report escaped: a line end cannot forge a line of the
// report, nor an escape sequence drive the terminal.
TEST(VerifyCli, EscapesControlCharactersInTableNames) {
    Installation cli;
    const std::string source = cli.Path("c/Corvana/Central/data/TALPART.MDB");
    ASSERT_EQ(cli.Run("exec " + ShellQuote("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + source) + " " +
                      ShellQuote("CREATE TABLE [BAD\nNAME\x1b[2J\r] ([X] LONG)")),
              0)
        << cli.Err();
    EXPECT_EQ(cli.Run("verify --login " + cli.Login() + " --transfer PARTSDB"), 1) << cli.Err();
    EXPECT_NE(cli.Out().find("PARTSDB | BAD\\nNAME\\x1b[2J\\r -> BAD\\nNAME\\x1b[2J\\r-PARTS | missing\n"),
              std::string::npos)
        << cli.Out();
    EXPECT_EQ(cli.Out().find('\x1b'), std::string::npos);
    EXPECT_EQ(cli.Out().find('\r'), std::string::npos);
}

TEST(VerifyCli, ASecondBuildIntoAHeldTargetExitsOneWithoutTouchingIt) {
    Installation cli;
    ado::Connection otherBuild;
    otherBuild.SetProvider("SQLite");
    otherBuild.Open(cli.Target());
    ASSERT_TRUE(otherBuild.TryLockTarget());
    EXPECT_EQ(cli.Run("build --login " + cli.Login()), 1);
    EXPECT_NE(cli.Err().find("another build is writing into this target"), std::string::npos) << cli.Err();
    EXPECT_TRUE(Column(cli.Target(), "SELECT name FROM sqlite_master WHERE name = 'NEWMAIN'").empty());
    otherBuild.Close();
    EXPECT_EQ(cli.Run("build --login " + cli.Login() + " --transfer none"), 0) << cli.Err();
}

// A server returns the rows of a table without a key in an order of its own, which need not be the
// order they were written in: rows written anew move to the end of a PostgreSQL table.
TEST(VerifyCli, PostgresRowsInAnotherOrderAreEqualAndAChangedRowIsNamed) {
    CV_REQUIRE_POSTGRES(server);
    Installation cli;
    const std::string database = server->CreateDatabase();
    const std::string login = ShellQuote(server->LoginScript(database));
    const std::string verify = "verify --login " + login + " --rejects " + ShellQuote(cli.Path("rejects.tsv"));
    ASSERT_EQ(cli.Run("build --login " + login + " --rejects " + ShellQuote(cli.Path("rejects.tsv"))), 0) << cli.Err();

    const std::string rows = "SELECT h::text FROM \"HISTORY\" h";
    const std::string before = server->Psql(database, rows);
    server->Psql(database, "UPDATE \"HISTORY\" SET \"ACTION\" = \"ACTION\" WHERE ctid IN (SELECT ctid FROM \"HISTORY\" LIMIT 2)");
    ASSERT_NE(server->Psql(database, rows), before);
    // Every table of the build, those matched by key included.
    EXPECT_EQ(cli.Run(verify), 0) << cli.Out() << cli.Err();
    EXPECT_NE(cli.Out().find("TALDB | HISTORY -> HISTORY | equal | 5 source rows, 1 refused, 4 in the target | matched by content"),
              std::string::npos)
        << cli.Out();

    server->Psql(database, "UPDATE \"HISTORY\" SET \"ACTION\" = 'changed' WHERE ctid = (SELECT ctid FROM \"HISTORY\" LIMIT 1)");
    EXPECT_EQ(cli.Run(verify + " --transfer TALDB"), 1) << cli.Out() << cli.Err();
    EXPECT_NE(cli.Out().find("TALDB | HISTORY -> HISTORY | differs | 5 source rows, 1 refused, 4 in the target, 1 rows "
                             "differ, 1 target rows match no source row | matched by content\n    row "),
              std::string::npos)
        << cli.Out();
    EXPECT_NE(cli.Out().find("    a target row matches no source row: "), std::string::npos) << cli.Out();
    EXPECT_NE(cli.Out().find("ACTION 'changed'"), std::string::npos) << cli.Out();
    EXPECT_NE(cli.Out().find("verify: 12 tables equal, 1 differ, 0 missing"), std::string::npos) << cli.Out();
}

}  // namespace
}  // namespace cv
