/*
 * Converts between UTF-8 in memory and a code page on disk, leaving the file work to
 * ReplaceFileContents, AppendToFile and ReadFileBytes.
 */
#include "platform/os/TextFile.h"

#include "platform/os/FileSystem.h"
#include "platform/os/SafeFileWrite.h"

namespace cv {

void WriteTextLines(const std::string& hostPath, const std::vector<std::string>& lines, const CodePage& codePage,
                    FileAccess access) {
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += "\r\n";
    }
    ReplaceFileContents(hostPath, codePage.FromUtf8(text, hostPath), access);
}

void AppendTextLine(const std::string& hostPath, const std::string& line, const CodePage& codePage) {
    // Line and line end are joined first, so a single AppendToFile call carries both.
    AppendToFile(hostPath, codePage.FromUtf8(line + "\r\n", hostPath));
}

std::string ReadTextFile(const std::string& hostPath, const CodePage& codePage) {
    return codePage.ToUtf8(ReadFileBytes(hostPath), hostPath);
}

}  // namespace cv
