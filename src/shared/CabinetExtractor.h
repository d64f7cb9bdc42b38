#pragma once

#include "platform/os/DriveMap.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cv {

// The system's cabinet extraction program EXTRACT does not exist here; Debian's cabextract stands
// in for it. Command lines keep EXTRACT's form, and the runner translates them just before it starts
// the program, so callers build the same text they always did.

// True for the bare program names "EXTRACT" and "EXTRACT.EXE" (any letter case).
bool IsCabinetExtractorName(std::string_view program);

// The command line that extracts every file of a cabinet into a folder, replacing files that are
// already there: EXTRACT /Y /L "folder" "cabinet". Each path is quoted so that the command-line
// splitter gives it back exactly, whatever blanks, quotes or trailing backslashes it holds.
std::string ExtractCommandLine(std::string_view folder, std::string_view cabinet);

// Translates EXTRACT's arguments (the split command line without the program name; Windows-style
// paths mapped through the drive map) into a cabextract argument vector. Understood: /Y (replace
// without asking), /E (all files), /L folder (destination, default the current folder) and one
// cabinet. Anything else — another switch, a list of file names, no cabinet — gives nothing, so the
// run fails to start rather than doing something the caller did not ask for.
std::optional<std::vector<std::string>> TranslateExtractArguments(const std::vector<std::string>& arguments,
                                                                  const DriveMap& drives);

}  // namespace cv
