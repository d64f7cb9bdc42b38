#include "platform/os/RunAndWait.h"

#include "platform/ComError.h"
#include "platform/os/CommandLine.h"

#include <chrono>
#include <thread>

namespace cv {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(20);

// A step that fails unexpectedly (a yield that throws, say) is yielded over and tried again, but
// only a few times: past that the fault is real and goes to the caller rather than looping forever.
// Ending the program is never retried.
constexpr int kStepAttempts = 3;

template <typename Step>
auto Retried(Ui& ui, Step step) {
    for (int attempt = 1;; ++attempt) {
        try {
            return step();
        } catch (const ProgramEnded&) {
            throw;
        } catch (const std::exception&) {
            if (attempt >= kStepAttempts) throw;
            ui.DoEvents();
        }
    }
}

bool LooksLikeWindowsPath(const std::string& program) {
    return program.find('\\') != std::string::npos ||
           (program.size() >= 2 && program[1] == ':');
}

}  // namespace

void RunAndWait(std::string_view commandLine, const DriveMap& drives, Ui& ui) {
    auto argv = Retried(ui, [&] { return SplitCommandLine(commandLine); });
    if (argv.empty()) return;
    if (LooksLikeWindowsPath(argv[0])) argv[0] = Retried(ui, [&] { return drives.ToHost(argv[0]); });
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
