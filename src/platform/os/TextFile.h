#pragma once

#include "platform/os/CodePage.h"
#include "platform/os/SafeFileWrite.h"

#include <string>
#include <vector>

namespace cv {

// Writes lines (UTF-8) to hostPath in the code page, each ended by CR LF, replacing the file as a
// whole (see ReplaceFileContents): a value the code page cannot hold raises ComError before anything
// is written.
void WriteTextLines(const std::string& hostPath, const std::vector<std::string>& lines, const CodePage& codePage,
                    FileAccess access = FileAccess::AsBefore);

// Appends one line and its CR LF to hostPath (created when missing), in one write.
void AppendTextLine(const std::string& hostPath, const std::string& line, const CodePage& codePage);

// The whole file decoded from the code page to UTF-8; only a regular file of a sane length is read
// (see ReadFileBytes).
std::string ReadTextFile(const std::string& hostPath, const CodePage& codePage);

}  // namespace cv
