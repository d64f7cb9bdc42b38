/*
 * Runs real child programs to check two layers: starting, waiting for and killing a process, and
 * the blocking run that takes a Windows-style command line. The blocking run gets a drive map that
 * turns C: paths into paths under a temporary folder, and a scripted Ui that counts how often it
 * yields. Small shell scripts leave files behind, which show what was started and with which
 * arguments.
 */
#include "platform/ComError.h"
#include "platform/os/CommandLine.h"
#include "platform/os/OsTestSupport.h"
#include "platform/os/Process.h"
#include "platform/os/RunAndWait.h"
#include "platform/ui/ScriptedUi.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>

namespace cv {

namespace {

using namespace std::chrono_literals;

TEST(Process, StartWaitExitCodeAndForcedEnd) {
    auto done = Process::Start({"/bin/sh", "-c", "exit 7"});
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->Wait(5s));
    EXPECT_EQ(done->ExitCode(), 7);

    auto sleeper = Process::Start({"sleep", "30"});  // found through PATH
    ASSERT_TRUE(sleeper);
    const auto start = std::chrono::steady_clock::now();
    // A wait that times out returns false and leaves the child running, so the Kill below still
    // has a process to end.
    EXPECT_FALSE(sleeper->Wait(100ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
    sleeper->Kill();
    // A child ended by a signal reports 128 plus the signal number, as shells do: SIGKILL is 9,
    // which gives 137.
    EXPECT_EQ(sleeper->ExitCode(), 128 + 9);

    EXPECT_FALSE(Process::Start({"/no/such/program"}));
    EXPECT_FALSE(Process::Start({"no-such-program-cv"}));
    EXPECT_FALSE(Process::Start({}));
}

TEST(RunAndWait, AProgramThatCannotStartReturnsAtOnceSilently) {
    ScriptedUi ui;
    const DriveMap drives("/nonexistent", "/nonexistent");
    const auto start = std::chrono::steady_clock::now();
    RunAndWait("COPY C:\\a.mdb,D:\\b.mdb", drives, ui);
    RunAndWait("C:\\Corvana\\Plimset.Exe", drives, ui);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_TRUE(ui.Boxes().empty());
    // Two calls give two yields, so a run yields once even when nothing could be started.
    EXPECT_EQ(ui.DoEventsCount(), 2);
}

TEST(RunAndWait, WaitsForTheEndYieldingWithoutSpinning) {
    test::TempFolder temp;
    DriveMap drives(temp / "drives", temp / "unc");
    drives.MapDrive('C', temp.Path());
    // A program named by a Windows path, with a quoted argument holding a space.
    test::WriteBytes(temp / "Tools/mark.sh", "#!/bin/sh\nsleep 0.4\nprintf '%s' \"$1\" > \"$2\"\n");
    ::chmod((temp / "Tools/mark.sh").c_str(), 0755);

    ScriptedUi ui;
    const auto start = std::chrono::steady_clock::now();
    // C: stands for the temporary folder, and TOOLS\MARK.SH finds Tools/mark.sh although the case
    // differs. The script gets the quoted words as one argument, without the quotes.
    RunAndWait("C:\\TOOLS\\MARK.SH \"two words\" " + (temp / "out.txt"), drives, ui);
    const auto elapsed = std::chrono::steady_clock::now() - start;

    EXPECT_GE(elapsed, 400ms);
    EXPECT_EQ(test::ReadBytes(temp / "out.txt"), "two words");
    EXPECT_GT(ui.DoEventsCount(), 4) << "the window keeps repainting while it waits";
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    // For a wait of 400 ms the bound is 80 yields, an average of at least 5 ms for each.
    EXPECT_LT(ui.DoEventsCount(), ms / 5) << "polls with a sleep, not in a tight loop";
}

// The configuration program is started by its path alone; a program folder with blanks (or other
// characters a command line treats specially) must still name that one program.
TEST(RunAndWait, AQuotedProgramPathInAFolderWithBlanksIsStarted) {
    for (const char* folder : {"Program Files", "Corvana  Two  Blanks", "A&B (x86)", "tab\tin name"}) {
        SCOPED_TRACE(folder);
        test::TempFolder temp;
        DriveMap drives(temp / "drives", temp / "unc");
        drives.MapDrive('C', temp.Path());
        const std::string program = temp / (std::string(folder) + "/Plimset.Exe");
        test::WriteBytes(program, "#!/bin/sh\ntouch \"$(dirname \"$0\")/ran\"\n");
        ::chmod(program.c_str(), 0755);
        ScriptedUi ui;
        RunAndWait(QuoteProgramName("C:\\" + std::string(folder) + "\\Plimset.Exe"), drives, ui);
        EXPECT_TRUE(std::filesystem::exists(temp / (std::string(folder) + "/ran")));
    }
    // A double quote inside the name would end the quoted part early, so such a name is refused.
    EXPECT_THROW(QuoteProgramName("C:\\a\"b\\Plimset.Exe"), ComError);
}

}  // namespace

}  // namespace cv
