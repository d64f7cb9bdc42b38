/*
 * Runs the command-line program as a child process through the shell and checks its exit status
 * and what it prints. The usage and help tests go through one helper, which captures the two
 * output streams in separate files so that a message on the wrong stream fails the test. The
 * progress test uses that helper only to make a sample dataset, then builds its own pipeline with
 * both streams merged. Each run gets fresh temporary folders, so no test depends on another.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/CliRunner.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"

namespace cv {
namespace {

using testsupport::ReadBytes;
using testsupport::ShellQuote;

// What one run left behind; status is -1 when the shell did not exit normally, which matches none
// of the expected statuses.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Runs the program with standard output and standard error kept apart.
Outcome RunSeparately(const std::vector<std::string>& args) {
    // Removed on return, after both output files have been read into the result.
    testsupport::TempFolder temp;
    std::string command = ShellQuote(CV_CLI_PATH);
    // Each argument is quoted separately, so a login script with spaces and semicolons reaches the
    // program as a single argument.
    for (const auto& arg : args) command += " " + ShellQuote(arg);
    command += " </dev/null >" + ShellQuote(temp.Str() + "/out") + " 2>" + ShellQuote(temp.Str() + "/err");
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadBytes(temp.Str() + "/out"), ReadBytes(temp.Str() + "/err")};
}

TEST(CommandLine, UsageErrorsExitTwoWithTheReasonOnStandardError) {
    testsupport::TempFolder temp;
    // Only named here, not created, so its existence at the end would mean that a rejected command
    // had started writing.
    const std::string folder = temp.Str() + "/c";
    const std::vector<std::vector<std::string>> cases = {
        {},                                            // no command at all
        {"frobnicate"},                                // an unknown command
        {"build", "--bogus"},                          // an unknown option
        {"build", "--login"},                          // an option without its value
        {"exec"},                                      // missing arguments
        {"exec", "Provider=SQLite;Data Source=x.db"},  // a missing argument
        {"sample-dataset", folder, "--rows", "1e20"},  // out of range
        {"sample-dataset", folder, "--rows", "-1"},
        {"sample-dataset", folder, "--rows", "10000001"},
        {"sample-dataset", folder, "--rows", "many"},  // not a number
    };
    for (const auto& args : cases) {
        // The arguments joined for the failure message, since the cases carry no names.
        std::string shown;
        for (const auto& arg : args) shown += " " + arg;
        const Outcome run = RunSeparately(args);
        EXPECT_EQ(run.status, 2) << shown << "\n" << run.err;
        EXPECT_EQ(run.out, "") << shown;
        EXPECT_NE(run.err, "") << shown;
    }
    EXPECT_FALSE(std::filesystem::exists(folder)) << "a rejected --rows wrote nothing";
    EXPECT_NE(RunSeparately({}).err.find("Usage: cvsqlbuilder"), std::string::npos);
}

TEST(CommandLine, HelpListsCommandsEnvironmentDatabasesAndExitStatuses) {
    const Outcome help = RunSeparately({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* text : {"build", "copy-standard", "test-connection", "save-settings", "load-settings",
                             "copy-to-clipboard", "exec", "describe", "set-property", "convert-mdb", "sample-dataset",
                             "--version", "CV_DRIVE_A .. CV_DRIVE_Z", "CV_UNC_ROOT", "CV_CODEPAGE", "MANDISK, MANNUM",
                             "CV_ODBC_DRIVER", "CV_DATASET_PASSWORD", "CV_TEST_PASSWORD", "CV_SETTINGS_FILE",
                             "TALDB,ARCHDB,SCANDB,PARTSDB,LOGDB,KELMSDB,NIMBODB", "Exit status:", "130", "143"})
        EXPECT_NE(help.out.find(text), std::string::npos) << text;

    const Outcome buildHelp = RunSeparately({"build", "--help"});
    EXPECT_EQ(buildHelp.status, 0);
    EXPECT_NE(buildHelp.out.find("--transfer"), std::string::npos);

    const Outcome version = RunSeparately({"--version"});
    EXPECT_EQ(version.status, 0);
    // rfind from position 0 matches only at the start, so 2.0 and 2.7 both pass while 3.0 fails.
    EXPECT_EQ(version.out.rfind("cvsqlbuilder 2.", 0), 0u) << version.out;
}

TEST(CommandLine, ProgressOnAPipeHasNoCarriageReturnsOrTerminalControls) {
    testsupport::TempFolder temp;
    const std::string c = temp.Str() + "/c";
    ASSERT_EQ(RunSeparately({"sample-dataset", c, "--rows", "50"}).status, 0);
    // The redirection comes before the pipe, so standard output and standard error both reach cat
    // and neither is a terminal. The unset variables keep the caller's environment out of the run.
    const std::string command = "env -u MANDISK -u MANNUM -u DISPLAY CV_DRIVE_C=" + ShellQuote(c) + " XDG_DATA_HOME=" +
                                ShellQuote(temp.Str() + "/xdg") + " CV_SETTINGS_FILE=" + ShellQuote(temp.Str() + "/s.ini") +
                                " " + ShellQuote(CV_CLI_PATH) + " build --login " +
                                ShellQuote("Provider=SQLite;Data Source=" + temp.Str() + "/target.db") +
                                " </dev/null 2>&1 | cat >" + ShellQuote(temp.Str() + "/err");
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string err = ReadBytes(temp.Str() + "/err");
    // Shows that progress was really captured; without it, empty output would satisfy the two
    // checks below.
    EXPECT_NE(err.find("TALDB | NEWMAIN | Starting Transfer"), std::string::npos) << err;
    EXPECT_EQ(err.find('\r'), std::string::npos) << err;
    EXPECT_EQ(err.find('\x1b'), std::string::npos) << err;
}

}  // namespace
}  // namespace cv
