/*
 * Runs the program of a command line and keeps the message loop going until it ends, with Retried
 * around the steps that may throw. The started process is moved into WaitForProgram, which owns it
 * from then on.
 */
#include "platform/os/RunAndWait.h"

#include "platform/ComError.h"
#include "platform/os/CommandLine.h"
#include "platform/os/StepRetry.h"

#include <chrono>
#include <thread>

namespace cv {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(20);

}  // namespace

void RunAndWait(std::string_view commandLine, const DriveMap& drives, Ui& ui) {
    auto argv = Retried(ui, [&] { return SplitCommandLine(commandLine); });
    if (argv.empty()) return;
    if (LooksLikeWindowsPath(argv[0])) argv[0] = Retried(ui, [&] { return drives.ToHost(argv[0]); });
    // Starting stays outside Retried, so one call cannot launch the program twice.
    auto process = Process::Start(argv);
    Retried(ui, [&] { ui.DoEvents(); });
    if (!process) return;
    WaitForProgram(std::move(*process), ui);
}

void WaitForProgram(Process process, Ui& ui) {
    process.WaitUntilReady();
    for (;;) {
        Retried(ui, [&] { ui.DoEvents(); });
        if (process.Wait(std::chrono::milliseconds(0))) break;
        Retried(ui, [&] { ui.DoEvents(); });
        std::this_thread::sleep_for(kPollInterval);
    }
}

}  // namespace cv
