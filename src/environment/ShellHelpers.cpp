/*
 * Small helpers that write LASTUSER.DAT in the local folder, get the machine name and clean text
 * meant for a field.
 */
#include "environment/ShellHelpers.h"

#include "platform/os/SystemInfo.h"
#include "platform/TextCase.h"
#include "platform/os/TextFile.h"

namespace cv {

void WriteLastUser(const DriveMap& drives, const CodePage& codePage, const WorkstationConfig& config) {
    const std::string userName;  // the program works without a user of its own
    const std::string host = drives.ToHost(std::string(TrimSpaces(config.LocalPath)) + "\\LASTUSER.DAT");
    WriteTextLines(host, {std::string(TrimSpaces(userName))}, codePage);
}

std::string GetMachineName() { return ComputerName(); }

std::string CleanFieldText(std::string_view text) {
    const std::string_view trimmed = TrimSpaces(text);
    // A NUL anywhere empties the whole result: "AB", a NUL and "C" give empty text, not "AB".
    if (trimmed.find('\0') != std::string_view::npos) return {};
    return std::string(trimmed);
}

}  // namespace cv
