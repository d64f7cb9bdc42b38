#pragma once

#include "platform/os/DriveMap.h"
#include "platform/os/Process.h"
#include "platform/ui/Ui.h"

#include <string_view>

namespace cv {

// Starts the program of a Windows-style command line (its program name mapped through the drive
// map when it is a Windows path; a bare name is searched in PATH) and waits for its end while the
// caller's window keeps repainting. A program that cannot be started returns at once, silently.
void RunAndWait(std::string_view commandLine, const DriveMap& drives, Ui& ui);

// Waits until the process has ended: polls every few milliseconds, yielding to the message loop
// between polls so the window stays responsive without keeping a core busy. Takes the process over.
void WaitForProgram(Process process, Ui& ui);

}  // namespace cv
