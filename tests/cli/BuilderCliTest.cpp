#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cli/CliInstallation.h"
#include "support/FileBytes.h"
#include "transfer/SmallDisk.h"

namespace cv {
namespace {

using test::CliInstallation;
using test::CountLines;
using test::SummaryTotal;
using testsupport::ReadBytes;
using testsupport::ShellQuote;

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

// The end of a build: the summary on standard output, the reject file beside the target listing
// exactly the refused rows, and each database's history lines before its confirmation box.
TEST(BuilderCli, BuildPrintsItsSummaryAndListsEveryRefusedRow) {
    CliInstallation cli;
    ASSERT_EQ(cli.Run("build --login " + cli.Login()), 0) << cli.Err();
    const std::array<long, 4> total = SummaryTotal(cli.Out());
    ASSERT_GT(total[0], 0) << cli.Out();
    EXPECT_EQ(total[0], total[1] + total[2]);
    EXPECT_EQ(total[3], 0);
    EXPECT_GT(total[2], 0);
    const std::string rejects = ReadBytes(cli.Path("target.db.rejects.tsv"));
    EXPECT_EQ(static_cast<long>(CountLines(rejects, "\n")), total[2] + 1) << rejects;
    EXPECT_NE(cli.Out().find("Refused rows are listed in " + cli.Path("target.db.rejects.tsv")), std::string::npos);

    // Every table TALDB created is reported before the box that confirms its transfer.
    const std::string err = cli.Err();
    const size_t box = err.find("Press Ok to do transfer of TALDB");
    ASSERT_NE(box, std::string::npos);
    const auto createdLines = [](const std::string& text) {
        std::istringstream lines(text);
        size_t count = 0;
        for (std::string line; std::getline(lines, line);)
            count += line.find(" TALDB | ") != std::string::npos && line.find("Table Created") != std::string::npos;
        return count;
    };
    EXPECT_GT(createdLines(err.substr(0, box)), 0u);
    EXPECT_EQ(createdLines(err.substr(box)), 0u) << err;
}

// Copy Standard DB's with its default ticks reaches the Nimbo database (no schema step ran in this
// program) and copies it.
TEST(BuilderCli, CopyStandardCopiesTheNimboDatabase) {
    CliInstallation cli;
    ASSERT_EQ(cli.Run("build --transfer none --login " + cli.Login()), 0) << cli.Err();
    EXPECT_EQ(cli.Run("copy-standard --login " + cli.Login()), 0) << cli.Err();
    EXPECT_NE(cli.Err().find("NIMBODB | NIMBOJOBS | Starting Transfer | Copy Complete"), std::string::npos) << cli.Err();
    EXPECT_NE(cli.Out().find("NIMBODB"), std::string::npos) << cli.Out();
}

// Every file the program writes is checked: on a full disk the command says so and fails.
TEST(BuilderCli, LogsThatCannotBeWrittenFailTheCommand) {
    test::SmallDisk disk("64k");
    if (!disk.Mounted()) GTEST_SKIP() << disk.Reason();
    {
        std::ofstream filler(disk.File("filler"), std::ios::binary);
        const std::string block(4096, 'x');
        for (int i = 0; i < 64 && filler; ++i) filler.write(block.data(), static_cast<std::streamsize>(block.size())).flush();
    }
    CliInstallation cli;
    for (const char* option : {"--history", "--box-log", "--sql-log", "--rejects"}) {
        SCOPED_TRACE(option);
        const std::string file = disk.File(std::string(option + 2) + ".out");
        EXPECT_EQ(cli.Run("build --login " + cli.Login() + " " + option + " " + ShellQuote(file)), 1) << cli.Err();
        EXPECT_NE(cli.Err().find("cannot be written"), std::string::npos) << cli.Err();
    }
}

// A target that fills up: each database's transfer ends at its first failed write with one box,
// and the command fails.
TEST(BuilderCli, FullTargetEndsEachTransferWithOneBox) {
    test::SmallDisk disk("1m");
    if (!disk.Mounted()) GTEST_SKIP() << disk.Reason();
    CliInstallation cli(3000);
    // The empty tables are made elsewhere and brought over as one file.
    ASSERT_EQ(cli.Run("build --transfer none --login " + cli.Login()), 0) << cli.Err();
    std::filesystem::copy_file(cli.Path("target.db"), disk.File("target.db"));
    const std::string login = ShellQuote("Provider=SQLite;Data Source=" + disk.File("target.db"));
    EXPECT_EQ(cli.Run("copy-standard --login " + login + " --history " + ShellQuote(cli.Path("h.tsv"))), 1) << cli.Err();
    const std::string err = cli.Err();
    EXPECT_GE(CountLines(err, "Transfer Aborted"), 1u) << err;
    EXPECT_LE(CountLines(err, "full"), 2 * CountLines(err, "Transfer Aborted")) << err;
    EXPECT_NE(ReadBytes(cli.Path("h.tsv")).find("TransferDb:"), std::string::npos);
}

// SIGINT or SIGTERM during a copy: the build stops at a row boundary, keeps and reports what it
// did, and exits 128 + the signal's number.
TEST(BuilderCli, SignalsStopTheBuildAtARowBoundary) {
    CliInstallation cli(3000);
    for (const auto& [signal, status] : {std::pair{"INT", 130}, std::pair{"TERM", 143}}) {
        SCOPED_TRACE(signal);
        std::filesystem::remove(cli.Path("target.db"));
        EXPECT_EQ(cli.RunAndSignal("build --login " + cli.Login() + " --history " + ShellQuote(cli.Path("h.tsv")),
                                   "Starting Transfer", signal),
                  status)
            << cli.Err();
        EXPECT_NE(cli.Err().find("stopped on request"), std::string::npos) << cli.Err();
        const std::string history = ReadBytes(cli.Path("h.tsv"));
        EXPECT_NE(history.find("\tStopped on request\t"), std::string::npos) << history;
        EXPECT_NE(cli.Out().find("Total"), std::string::npos);
    }
}

}  // namespace
}  // namespace cv
