// What the command line tells its caller: standard output that could not be written, rows left
// behind, a reject file cut short, output files that are not files, and names that try to forge
// lines.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "cli/CliInstallation.h"
#include "support/FileBytes.h"
#include "support/PipeInTheWay.h"
#include "transfer/SmallDisk.h"
#include "../platform/ado/mdb/RealMdb.h"

namespace cv {
namespace {

using test::CliInstallation;
using test::CountLines;
using test::SummaryTotal;
using testsupport::ReadBytes;

const char* const kStandardOutputFull = "could not write to standard output: No space left on device";

TEST(CliOutputs, StandardOutputThatCannotBeWrittenFailsEveryCommand) {
    CliInstallation cli;
    ASSERT_EQ(cli.Run("build --transfer NIMBODB --login " + cli.Login()), 0) << cli.Err();
    const std::string login = cli.Login();
    const struct {
        const char* name;
        std::string arguments;
    } commands[] = {
        {"exec", "exec " + login + " 'SELECT * FROM [NEWMAIN]' 'SELECT * FROM [NIMBOJOBS-NIMBO]'"},
        {"describe", "describe --columns " + login},
        {"build", "build --create none --transfer NIMBODB --login " + login},
        {"verify", "verify --transfer NIMBODB --login " + login},
        {"convert-mdb", "convert-mdb " + CliInstallation::Quote(cli.DataFile("TALLOG.MDB")) + " " +
                            CliInstallation::Quote(cli.Path("log.db"))},
        {"help", "--help"},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.name);
        EXPECT_EQ(cli.Run(command.arguments, "/dev/full"), 1) << cli.Err();
        EXPECT_NE(cli.Err().find(kStandardOutputFull), std::string::npos) << cli.Err();
    }
}

// Rows the target refused are listed and leave the status alone; rows left behind do not.
TEST(CliOutputs, RowsNotCopiedFailTheBuildOrCopy) {
    CliInstallation cli;
    ASSERT_EQ(cli.Run("build --transfer none --login " + cli.Login()), 0) << cli.Err();

    // A destination that is there but cannot be opened: a view over a table that is not.
    ASSERT_EQ(cli.Run("exec " + cli.Login() +
                      " 'DROP TABLE [NIMBOJOBS-NIMBO]' 'CREATE VIEW [NIMBOJOBS-NIMBO] AS SELECT * FROM [GONE]'"),
              0)
        << cli.Err();
    EXPECT_EQ(cli.Run("copy-standard --transfer NIMBODB --login " + cli.Login()), 1) << cli.Err();
    EXPECT_EQ(SummaryTotal(cli.Out())[3], 12) << cli.Out();
    EXPECT_NE(cli.Err().find("12 source rows were not copied"), std::string::npos) << cli.Err();

    // A genuine source whose table ends at a damaged page: page 18 is the second of Table1's four.
    CV_REQUIRE_REALMDB();
    std::string damaged = ReadBytes(ado::test::RealMdb("jackcess/V2003_compIndexTestV2003.mdb"));
    damaged.replace(18 * 4096, 4096, 4096, '\0');
    testsupport::WriteBytes(cli.DataFile("Nimbo.mdb"), damaged);
    EXPECT_EQ(cli.Run("build --create NIMBODB --transfer NIMBODB --login " + cli.Login()), 1) << cli.Err();
    const auto total = SummaryTotal(cli.Out());
    EXPECT_EQ(total[0], 512) << cli.Out();
    EXPECT_GT(total[3], 0) << cli.Out();
    EXPECT_NE(cli.Err().find(std::to_string(total[3]) + " source rows were not copied"), std::string::npos)
        << cli.Err();
}

// The reject file shares a disk with the target, which fills: the lines that did not fit are
// counted and reported, and the file keeps the others whole.
TEST(CliOutputs, ARejectFileCutShortByAFullDiskIsReported) {
    test::SmallDisk disk("1m");
    if (!disk.Mounted()) GTEST_SKIP() << disk.Reason();
    CliInstallation cli(3000);
    ASSERT_EQ(cli.Run("build --transfer none --login " + cli.Login()), 0) << cli.Err();
    std::filesystem::copy_file(cli.Path("target.db"), disk.File("target.db"));
    const std::string login = CliInstallation::Quote("Provider=SQLite;Data Source=" + disk.File("target.db"));
    EXPECT_EQ(cli.Run("copy-standard --login " + login), 1) << cli.Err();

    const std::string err = cli.Err();
    const size_t at = err.find("error 75: ");
    ASSERT_NE(at, std::string::npos) << err;
    long lost = -1, refused = -1;
    ASSERT_EQ(std::sscanf(err.c_str() + at, "error 75: %ld of %ld refused rows could not be listed in", &lost, &refused),
              2)
        << err;
    EXPECT_NE(err.find("(No space left on device)", at), std::string::npos) << err;
    EXPECT_GT(lost, 0);
    EXPECT_EQ(refused, SummaryTotal(cli.Out())[2]) << cli.Out();
    const std::string rejects = ReadBytes(disk.File("target.db.rejects.tsv"));
    ASSERT_FALSE(rejects.empty());
    EXPECT_EQ(rejects.back(), '\n');
    EXPECT_EQ(static_cast<long>(CountLines(rejects, "\n")) - 1 + lost, refused);
    EXPECT_NE(err.find("! n/a | n/a | Reject file incomplete | " + std::to_string(lost) + " of "), std::string::npos)
        << err;
}

// A pipe (or a device) named for an output file is refused before anything runs, and the pipe
// stays; the reject file's default place is checked when the run opens it.
TEST(CliOutputs, OutputFilesThatAreNotRegularFilesAreRefused) {
    CliInstallation cli;
    const testsupport::PipeInTheWay pipe(cli.Path("pipe"));
    std::filesystem::create_symlink("/dev/null", cli.Path("null"));
    for (const char* option : {"--box-log", "--sql-log", "--history", "--rejects"}) {
        for (const char* file : {"pipe", "null"}) {
            SCOPED_TRACE(std::string(option) + " " + file);
            EXPECT_EQ(cli.Run("copy-standard --transfer NIMBODB --login " + cli.Login() + " " + option + " " +
                              CliInstallation::Quote(cli.Path(file))),
                      2)
                << cli.Err();
            EXPECT_NE(cli.Err().find(std::string(option) + ": '" + cli.Path(file) + "' is not a regular file"),
                      std::string::npos)
                << cli.Err();
        }
    }
    EXPECT_TRUE(pipe.StillAPipe());
    EXPECT_TRUE(std::filesystem::is_symlink(cli.Path("null")));
    EXPECT_FALSE(std::filesystem::exists(cli.Path("target.db"))) << "the run started";

    const testsupport::PipeInTheWay defaultRejects(cli.Path("target.db.rejects.tsv"));
    EXPECT_EQ(cli.Run("copy-standard --transfer NIMBODB --login " + cli.Login()), 1) << cli.Err();
    EXPECT_NE(cli.Err().find(cli.Path("target.db.rejects.tsv") + " is not a regular file"), std::string::npos)
        << cli.Err();
    EXPECT_TRUE(defaultRejects.StillAPipe());
}

// A table named with a line end, a carriage return and an escape sequence: the summary and
// describe print it escaped, so it can neither add a line of its own nor drive the terminal.
TEST(CliOutputs, NamesWithControlCharactersArePrintedEscaped) {
    CliInstallation cli;
    ASSERT_EQ(cli.Run("build --transfer none --login " + cli.Login()), 0) << cli.Err();
    const std::string name = "EVIL\nTotal 9 9 0 0\r\x1b[2J";
    const std::string nimbo =
        CliInstallation::Quote("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\Corvana\\Central\\data\\Nimbo.mdb");
    ASSERT_EQ(cli.Run("exec " + nimbo + " " + CliInstallation::Quote("CREATE TABLE [" + name + "] (X INTEGER)") + " " +
                      CliInstallation::Quote("INSERT INTO [" + name + "] (X) VALUES (1)")),
              0)
        << cli.Err();
    ASSERT_EQ(cli.Run("build --create NIMBODB --transfer NIMBODB --login " + cli.Login()), 0) << cli.Err();
    const std::string out = cli.Out();
    EXPECT_NE(out.find("EVIL\\nTotal 9 9 0 0\\r\\x1b[2J  EVIL\\nTOTAL 9 9 0 0\\r\\x1b[2J-NIMBO"), std::string::npos)
        << out;
    EXPECT_EQ(CountLines(out, "\nTotal"), 1u) << out;
    EXPECT_EQ(out.find_first_of("\r\x1b"), std::string::npos) << out;

    ASSERT_EQ(cli.Run("describe " + cli.Login()), 0) << cli.Err();
    EXPECT_NE(cli.Out().find("\nEVIL\\nTOTAL 9 9 0 0\\r\\x1b[2J-NIMBO\tTABLE\n"), std::string::npos) << cli.Out();
    EXPECT_EQ(cli.Out().find_first_of("\r\x1b"), std::string::npos);
}

}  // namespace
}  // namespace cv
