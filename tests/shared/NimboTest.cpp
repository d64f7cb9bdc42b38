/*
 * Runs real programs through cvNimbo with a time limit and checks the terminated flag it hands
 * back. The fixture supplies the drive map and a scripted user interface, and Run() measures how
 * long a call blocks. Tests preset the flag to the opposite of the expected value where they must
 * prove that the call wrote it.
 */
#include "shared/Nimbo.h"

#include "platform/ComError.h"
#include "platform/os/OsTestSupport.h"
#include "platform/ui/ScriptedUi.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>

namespace cv {
namespace {

using Clock = std::chrono::steady_clock;

class NimboTest : public ::testing::Test {
protected:
    NimboTest() : drives_(temp_ / "default", temp_ / "unc") {}

    // Runs a command line and returns the seconds the call took.
    double Run(cvNimbo& runner, const std::string& commandLine, int32_t seconds, bool& terminated) {
        const auto start = Clock::now();
        runner.RunapCompletelySilentTimeOut(commandLine, "ignored", seconds, terminated);
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    // Must stay declared before drives_, whose initialiser uses this folder; members are built in
    // declaration order.
    test::TempFolder temp_;
    DriveMap drives_;
    ScriptedUi ui_;
};

TEST_F(NimboTest, ProgramThatEndsInTimeIsNotTerminated) {
    cvNimbo runner(drives_, ui_);
    bool terminated = true;
    EXPECT_LT(Run(runner, "Z:\\bin\\true", 5, terminated), 4.0);
    EXPECT_FALSE(terminated);
    EXPECT_EQ(ui_.DoEventsCount(), 1);

    // A bare name is searched in PATH; a quoted argument with blanks reaches the program whole,
    // and nothing in it is read by a shell.
    const std::string marker = temp_ / "out file.txt";
    terminated = true;
    // With sh -c, the arguments after the script become $0 and $1, so the text with the semicolon
    // is $0 and the marker path is $1. The escaped quotes inside the script must arrive as plain
    // quotes.
    Run(runner, "sh -c \"printf '%s' \\\"$0\\\" > \\\"$1\\\"\" \"a; touch x\" \"" + marker + "\"", 5, terminated);
    EXPECT_FALSE(terminated);
    EXPECT_EQ(test::ReadBytes(marker), "a; touch x");
    EXPECT_FALSE(std::filesystem::exists(temp_ / "x"));
    EXPECT_TRUE(ui_.Boxes().empty());
}

TEST_F(NimboTest, ProgramThatOutrunsItsTimeIsEnded) {
    cvNimbo runner(drives_, ui_);
    const std::string pidFile = temp_ / "pid";
    bool terminated = false;
    const double took =
        Run(runner, "Z:\\bin\\sh -c \"echo $$ > '" + pidFile + "'; exec sleep 30\"", 1, terminated);
    EXPECT_TRUE(terminated);
    EXPECT_GE(took, 0.9);
    EXPECT_LT(took, 10.0);
    const pid_t pid = std::stoi(test::ReadBytes(pidFile));
    // Signal 0 only probes for existence. An ended process that nobody waited for would still be
    // found, so ESRCH also proves the reaping.
    EXPECT_EQ(::kill(pid, 0), -1);  // ended and reaped, not left running
    EXPECT_EQ(errno, ESRCH);
}

// The outcome is kept per runner: a fresh one reports false, and a start that fails repeats the
// last result until another program runs. An empty command line counts as such a failure.
TEST_F(NimboTest, MissingProgramReportsThePreviousOutcome) {
    bool terminated = true;
    cvNimbo fresh(drives_, ui_);
    Run(fresh, "Z:\\no\\such\\program.exe /q", 5, terminated);
    EXPECT_FALSE(terminated);

    // No time at all: a program still running once started is ended at once.
    cvNimbo runner(drives_, ui_);
    EXPECT_LT(Run(runner, "Z:\\bin\\sleep 5", 0, terminated), 4.0);
    EXPECT_TRUE(terminated);
    terminated = false;
    Run(runner, "Z:\\no\\such\\program.exe", 5, terminated);
    EXPECT_TRUE(terminated);
    Run(runner, "", 5, terminated);
    EXPECT_TRUE(terminated);
    Run(runner, "Z:\\bin\\true", 5, terminated);
    EXPECT_FALSE(terminated);
    EXPECT_TRUE(ui_.Boxes().empty());
}

TEST_F(NimboTest, TimeWhoseMillisecondsDoNotFitIsAnOverflow) {
    cvNimbo runner(drives_, ui_);
    bool terminated = true;
    try {
        // 2147484 seconds are 2147484000 ms, above the 32-bit limit of 2147483647; 2147483 seconds
        // give 2147483000 and still fit.
        runner.RunapCompletelySilentTimeOut("Z:\\bin\\true", "", 2147484, terminated);
        FAIL() << "no overflow";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number(), 6);
    }
    runner.RunapCompletelySilentTimeOut("Z:\\bin\\true", "", 2147483, terminated);
    EXPECT_FALSE(terminated);
    terminated = false;
    // A negative time raises no error and ends the running program, as zero does.
    runner.RunapCompletelySilentTimeOut("Z:\\bin\\sleep 5", "", -1, terminated);
    EXPECT_TRUE(terminated);
}

}  // namespace
}  // namespace cv
