/*
 * Runs the command-line tool with argument lists and checks its exit status, its tab-separated
 * output and the files it leaves. The commands of a test work in sequence on one database file, so
 * later calls depend on the table and rows made by earlier ones.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "AdoTestSupport.h"
#include "support/CliRunner.h"

namespace cv::ado::test {
namespace {

using testsupport::CliRun;

CliRun Cli(const std::vector<std::string>& args) { return testsupport::RunCli(args); }

TEST(AdminCommands, ExecDescribeAndSetPropertyOnANewJetStyleFile) {
    TempFolder folder;
    const std::string c = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + folder.File("NEW.MDB");
    ASSERT_EQ(Cli({"exec", "--new-database", c, "CREATE TABLE [T] ([A] TEXT(50), [B] LONG, [C] COUNTER, [D] MEMO)"}).status, 0);
    // Changes only column A, which is why it alone shows True for allow_zero_length below.
    ASSERT_EQ(Cli({"set-property", c, "T", "A", "Jet OLEDB:Allow Zero Length", "True"}).status, 0);
    EXPECT_EQ(Cli({"describe", c, "T"}).out,
              "table\tcolumn\ttype\tsize\tallow_zero_length\tautoincrement\tnullable\n"
              "T\tA\t202\t50\tTrue\tFalse\tTrue\n"
              "T\tB\t3\t4\tFalse\tFalse\tTrue\n"
              "T\tC\t3\t4\tFalse\tTrue\tTrue\n"
              "T\tD\t203\t0\tFalse\tFalse\tTrue\n");
    EXPECT_EQ(Cli({"describe", c}).out, "table\ttype\nT\tTABLE\n");

    // The date literal is month first: 2 March 2004 is day 38048, and 10:30 adds 0.4375. C is left
    // out of the insert and counts itself to 1.
    CliRun rows = Cli({"exec", c, "INSERT INTO [T] ([A],[B],[D]) VALUES ('tab\there', 1, NULL)",
                    "SELECT [A], [B], [C], [D], #03/02/2004 10:30:00# AS [W] FROM [T]"});
    EXPECT_EQ(rows.status, 0);
    EXPECT_EQ(rows.out, "A\tB\tC\tD\tW\ntab\\there\t1\t1\t\\N\t38048.4375\n");

    CliRun failure = Cli({"exec", c, "SELECT * FROM [Nowhere]"});
    EXPECT_EQ(failure.status, 1);
    // rfind from position 0 tests for a prefix: the output must begin with the error number and a
    // tab.
    EXPECT_EQ(failure.out.rfind("3078\t", 0), 0u) << failure.out;
}

// A part without '=' beside Key=Value parts names no file: the command fails before it creates one
// (the bare part could be a password typed without its key).
TEST(AdminCommands, NewDatabaseCreatesNoFileFromAStrayPart) {
    // The process id keeps test runs in the same folder from meeting each other's file.
    const std::string stray = "stray-" + std::to_string(::getpid()) + ".mdb";  // in the current folder
    CliRun run = Cli({"exec", "--new-database", "Provider=Microsoft.Jet.OLEDB.4.0;" + stray, "SELECT 1"});
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(std::filesystem::exists(stray));
    // Cleans up when the check above has failed; otherwise it removes nothing.
    std::filesystem::remove(stray);
}

}  // namespace
}  // namespace cv::ado::test
