#pragma once

#include "environment/Program.h"

namespace cv {

// Prepares the environment the builder works in, once per run, before any window or command:
// reads the workstation configuration, insists on an ADO provider kind, opens the data set, reads
// the window placement and the tree directory, and loads the server settings. Returns only when
// all of that succeeded; any failure shows one box and ends the program (exit status 3).
void StartEnvironment(Program& program);

}  // namespace cv
