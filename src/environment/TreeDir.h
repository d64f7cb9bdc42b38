#pragma once

#include "environment/WorkstationConfig.h"
#include "platform/os/CodePage.h"
#include "platform/os/DriveMap.h"

#include <string>

namespace cv {

// Reads the first line of TREEDIR.DAT in the central folder, creating the file with the central
// folder's drive (its first two characters, "F:") when it is missing. Errors (an unreachable central
// folder, say) go to the caller as ComError naming the file.
std::string ReadTreeDir(const DriveMap& drives, const CodePage& codePage, const WorkstationConfig& config);

}  // namespace cv
