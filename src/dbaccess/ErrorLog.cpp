#include "dbaccess/ErrorLog.h"

#include "platform/os/FileSystem.h"
#include "platform/os/SystemInfo.h"
#include "platform/TextCase.h"

namespace cv {

std::string ErrorLogLine(std::time_t when, std::string_view machine, std::string_view procedureName,
                         const ComError* error, std::string_view message) {
    std::tm local{};
    ::localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%d/%m/%y %H:%M:%S", &local);

    const std::string number = error ? std::to_string(error->Number()) : "0";
    const std::string description = error ? error->Description() : "Not an error";
    std::string line = "'";
    line += stamp;
    for (std::string_view field : {machine, procedureName, message, std::string_view(number),
                                   std::string_view(description)}) {
        line += "','";
        line += field;
    }
    line += "'";
    return line;
}

void WriteErrorLog(const DriveMap& drives, const CodePage& codePage, std::string_view centralPath,
                   std::string_view procedureName, const ComError* error, std::string_view message) noexcept {
    try {
        const std::string line = ErrorLogLine(std::time(nullptr), ComputerName(), procedureName, error, message);
        const std::string_view trimmed = TrimSpaces(centralPath);
        if (trimmed.empty() || UpperCase(trimmed) == "C:") return;
        // Trimmed, as every other user of the configured paths does: a stray space must not lose the log.
        const std::string path = std::string(trimmed) + "\\ErrorLog.txt";
        // A character the code page cannot hold becomes '?' rather than losing the whole entry.
        const std::string bytes = codePage.FromUtf8Replacing(line + "\r\n");
        // Appending creates a missing file; anything but a regular file (a pipe would hold the
        // program in the open) is left alone. The entry is one write, so workstations sharing the
        // file do not interleave inside it.
        const UniqueFd file = OpenRegularFileForWriting(drives.ToHost(path), WriteMode::Append);
        WriteFully(file.Get(), bytes);
    } catch (...) {
        // Deliberately silent: see the header.
    }
}

}  // namespace cv
