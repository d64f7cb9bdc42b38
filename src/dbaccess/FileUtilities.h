#pragma once

#include "platform/os/DriveMap.h"
#include "platform/ui/Ui.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cv {

// True when the file's length can be read (an empty file exists). errorText stays empty for a
// missing file; it explains a file that exists but cannot be reached ("Unable to access file:" +
// path, or the system's description). Yields to the message loop while it works; never throws
// ComError.
bool FileExists(const DriveMap& drives, Ui& ui, std::string_view path, std::string& errorText);

// Copies source to destination (Windows-style paths). createDirectories makes a missing destination
// folder; overwrite allows replacing an existing destination. The copy never leaves a half-written
// destination. A destination that cannot be written ("in use") asks "Unable to copy file" with
// Retry/Cancel; other errors show "Corvana File Error". Returns false when no copy was attempted,
// otherwise whether the destination exists afterwards.
bool subFileCopy(const DriveMap& drives, Ui& ui, std::string_view source, std::string_view destination,
                 bool createDirectories, bool overwrite);

// The extension with its dot ("file.txt" -> ".txt"), or empty when the last component has none.
std::string FileExtension(std::string_view path);

// Splits text at every separator (letters compared without regard to case). An empty last piece
// after a final separator is dropped; a text without separators is one element. The original's
// array counted from 1; element 1 is [0] here.
std::vector<std::string> SplitString(std::string_view text, std::string_view separator);

// Adds value to a separated list unless it is empty or already there (without regard to case).
// With maxLength not 0, a value that would make the list reach maxLength characters is refused
// with the box "Addition will make entry too long" and the list stays as it was.
void AddToList(Ui& ui, std::string& list, std::string_view value, std::string_view separator, int16_t maxLength);

}  // namespace cv
