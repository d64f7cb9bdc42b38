#pragma once

#include <exception>
#include <string>

#include "platform/ComError.h"
#include "platform/ui/Ui.h"

namespace cv {

// A step that fails unexpectedly (a yield that throws, say) is yielded over and tried again, but
// only a few times: past that the fault is real and goes to the caller rather than looping forever.
// Ending the program is never retried.
inline constexpr int kStepAttempts = 3;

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

// A program named by a Windows-style path goes through the drive map; a bare name is found on PATH.
inline bool LooksLikeWindowsPath(const std::string& program) {
    return program.find('\\') != std::string::npos || (program.size() >= 2 && program[1] == ':');
}

}  // namespace cv
