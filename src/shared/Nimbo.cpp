/*
 * Splits a Windows-style command line into host arguments, starts them as a process and kills it
 * if it outlasts the time allowed. HostArguments decides what is started; when it yields nothing,
 * no process exists and the wait is skipped. The outcome is kept in terminated_, which changes
 * only after a wait and is copied to the caller's flag at the end in either case.
 */
#include "shared/Nimbo.h"

#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/os/CommandLine.h"
#include "platform/os/StepRetry.h"
#include "platform/os/Process.h"
#include "shared/CabinetExtractor.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace cv {

namespace {

// The longest time whose milliseconds still fit a signed 32-bit number.
constexpr int32_t kMaxSeconds = 2147483;

// The host argument vector for a command line, or nothing when there is nothing to start.
std::optional<std::vector<std::string>> HostArguments(std::string_view commandLine, const DriveMap& drives) {
    auto argv = SplitCommandLine(commandLine);
    if (argv.empty()) return std::nullopt;
    if (IsCabinetExtractorName(argv[0]))
        return TranslateExtractArguments(std::vector<std::string>(argv.begin() + 1, argv.end()), drives);
    // Only the program name is mapped here; the other arguments stay as they were split.
    if (LooksLikeWindowsPath(argv[0])) argv[0] = drives.ToHost(argv[0]);
    return argv;
}

}  // namespace

void cvNimbo::RunapCompletelySilentTimeOut(std::string_view C, std::string_view /*CMD2*/, int32_t NumofSeconds,
                                           bool& Terminated) {
    if (NumofSeconds > kMaxSeconds) throw ComError(err::kOverflow, "Overflow");
    // The check above has to precede this multiplication: 2147483 seconds give 2147483000
    // milliseconds, just below the limit of 2147483647.
    timeOut_ = NumofSeconds < 0 ? 0 : NumofSeconds * 1000;

    const auto argv = Retried(ui_, [&] { return HostArguments(C, drives_); });
    std::optional<Process> process;
    if (argv) process = Process::Start(*argv);
    Retried(ui_, [&] { ui_.DoEvents(); });

    if (process) {
        process->WaitUntilReady();
        if (process->Wait(std::chrono::milliseconds(timeOut_))) {
            terminated_ = false;
        } else {
            process->Kill();
            terminated_ = true;
        }
    }
    Terminated = terminated_;
}

}  // namespace cv
