#pragma once

#include <string>

namespace cv {

// The computer's name: the host name up to its first dot (a workstation name has no domain part).
// Empty when the system cannot tell.
std::string ComputerName();

// The host path of the running executable; empty when it cannot be read.
std::string ExecutablePath();

}  // namespace cv
