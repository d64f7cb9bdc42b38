#pragma once

#include "platform/os/DriveMap.h"
#include "platform/ui/Ui.h"

#include <cstdint>
#include <string_view>

namespace cv {

// Runs another program from a Windows-style command line without showing anything, waits a limited
// time for it to finish and ends it by force when the time runs out. One object may run several
// programs in turn; it remembers whether the last run that started had to be ended.
class cvNimbo {
public:
    cvNimbo(const DriveMap& drives, Ui& ui) : drives_(drives), ui_(ui) {}

    // C is the complete command line (program and arguments); a Windows path as the program name is
    // mapped through the drive map, a bare name is searched in PATH, and EXTRACT runs the cabinet
    // extractor's stand-in. CMD2 is not used. NumofSeconds is the time allowed; more than 2,147,483
    // seconds (the milliseconds would not fit 32 bits) raises the overflow error, a negative time
    // counts as none. Terminated receives the object's terminated flag: true when this run was ended
    // because its time ran out, and the previous run's outcome when the program could not be started.
    // The exit code is not read. The pending window messages are processed once, after the start.
    void RunapCompletelySilentTimeOut(std::string_view C, std::string_view CMD2, int32_t NumofSeconds,
                                      bool& Terminated);

private:
    const DriveMap& drives_;
    Ui& ui_;
    bool terminated_ = false;
    int32_t timeOut_ = 0;  // milliseconds of the current run
};

}  // namespace cv
