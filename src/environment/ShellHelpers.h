#pragma once

// The small shell and file helpers of the start-up and the database layer. RunAndWait, CreatePath,
// SplitPath and IsFilePresent live in the platform layer because the error log and file utilities
// below the environment need them too; they are included here so callers find them in one place.
#include "environment/WorkstationConfig.h"
#include "platform/os/CodePage.h"
#include "platform/os/DriveMap.h"
#include "platform/os/PathHelpers.h"
#include "platform/os/RunAndWait.h"

#include <string>
#include <string_view>

namespace cv {

// Creates or replaces LASTUSER.DAT in the local folder with the last user's name; this program has
// no user of its own, so the one line is empty. Errors go to the caller.
void WriteLastUser(const DriveMap& drives, const CodePage& codePage, const WorkstationConfig& config);

// The computer's name, or the empty text when the system cannot tell.
std::string GetMachineName();

// A text read from a database field, with leading and trailing spaces removed; a text holding a
// NUL character anywhere is treated as garbage and gives the empty text.
std::string CleanFieldText(std::string_view text);

}  // namespace cv
