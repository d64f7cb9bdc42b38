#pragma once

#include "platform/os/DriveMap.h"
#include "platform/ui/Ui.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace cv {

// Tests for a plain file (not hidden, not a folder) matching path; present becomes the length of
// the first name found, or 0 when there is none. When the listing itself fails, present is 0 too:
// a caller that reuses one holder for several tests must not see an earlier file as this one.
void IsFilePresent(std::string_view path, int16_t& present, const DriveMap& drives);

// Creates every missing folder of a Windows-style file path (split at '\\' and '/' alike); the last component is a file name and
// is never created. In a \\server\share path the server and share are never created. On failure a
// box ("Unable create path ...") says which folder and why, and nothing reaches the caller.
void CreatePath(std::string_view filePath, const DriveMap& drives, Ui& ui);

// Splits at the last separator ('\\' or '/') into folder and file name, both in upper case; a path
// without one leaves both unchanged.
void SplitPath(std::string_view path, std::string& folder, std::string& fileName);

}  // namespace cv
