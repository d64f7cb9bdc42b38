#include "environment/WorkstationConfigFile.h"

#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/TextCase.h"
#include "platform/os/FileSystem.h"
#include "platform/os/SystemInfo.h"
#include "platform/os/TextFile.h"
#include "platform/os/TextReader.h"

#include <cstdlib>
#include <vector>

namespace cv {

namespace {

std::string EnvironmentText(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// True when the file's length can be read (an empty file counts). Only a missing file is "not
// present"; a file that exists but cannot be reached is an error, so that it is never replaced.
bool IsPresent(const std::string& hostPath) {
    try {
        FileLength(hostPath);
        return true;
    } catch (const ComError& e) {
        if (e.Number() == err::kFileNotFound) return false;
        throw;
    }
}

// One value per line; a comma inside a value would split it on reading, so such a value is quoted.
std::string ConfigLine(std::string_view value, const std::string& file) {
    if (value.find_first_of("\r\n") != std::string_view::npos ||
        (value.find(',') != std::string_view::npos && value.find('"') != std::string_view::npos))
        throw ComError(err::kInvalidCall,
                       "Value cannot be written to the workstation configuration " + file + ": " + std::string(value));
    if (value.find(',') != std::string_view::npos) return "\"" + std::string(value) + "\"";
    return std::string(value);
}

void WriteConfigLines(const DriveMap& drives, const CodePage& codePage, const std::vector<std::string_view>& values,
                      const std::string& line4) {
    const std::string path = WorkstationConfigPath();
    std::vector<std::string> lines;
    for (size_t i = 0; i < values.size(); ++i) lines.push_back(i == 3 ? line4 : ConfigLine(values[i], path));
    WriteTextLines(drives.ToHost(path), lines, codePage);
}

// Line 4 of the current file, kept so that it still reads back as one value: an unquoted comma
// would split it and shift lines 5 to 7, so such a line is quoted (or dropped when it cannot be).
// Empty when there is no readable file or no such line.
std::string ExistingLine4(const std::string& hostPath, const CodePage& codePage) {
    std::string line;
    try {
        TextReader reader(hostPath, codePage);
        for (int i = 0; i < 4; ++i) line = reader.ReadLine();
    } catch (const ComError&) {
        return {};
    }
    const auto first = line.find_first_not_of(' ');
    if (first != std::string::npos && line[first] == '"') return line;
    if (line.find(',') == std::string::npos) return line;
    if (line.find('"') != std::string::npos) return {};
    return "\"" + line + "\"";
}

}  // namespace

std::string WorkstationConfigPath() {
    std::string disk = EnvironmentText("MANDISK");
    if (disk.empty()) disk = "C:";
    return disk + "\\MANPATW" + EnvironmentText("MANNUM") + ".CFG";
}

std::string ProviderKindFor(std::string_view providerLine) {
    if (providerLine == "ADO-ACCESS" || providerLine == "ADOACCESS") return kProviderAdoAccess;
    if (providerLine == "ADO-SQL" || providerLine == "ADO-SQLSERVER") return kProviderAdoSql;
    return kProviderAccess;
}

std::string ProgramPath(const DriveMap& drives) {
    std::string exe = ExecutablePath();
    const auto slash = exe.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : slash == 0 ? "/" : exe.substr(0, slash);
    return drives.ToWindows(folder);
}

bool ReadWorkstationConfig(const DriveMap& drives, const CodePage& codePage, WorkstationConfig& config) {
    const std::string path = WorkstationConfigPath();
    if (!IsPresent(drives.ToHost(path))) CreateDefaultConfig(drives, codePage);
    const std::string host = drives.ToHost(path);
    if (!IsPresent(host)) return false;

    TextReader reader(host, codePage);
    std::string values[7];
    for (int i = 0; i < 4; ++i) values[i] = reader.ReadField();
    for (int i = 4; i < 7 && !reader.AtEnd(); ++i) values[i] = reader.ReadField();

    // The three folders name where the program's files go: an empty one would put them in whatever
    // folder the program was started from, and a NUL would cut the path short.
    static constexpr const char* kFolderLines[] = {"local", "central", "data"};
    for (int i = 0; i < 3; ++i) {
        if (values[i].find('\0') != std::string::npos || TrimSpaces(values[i]).empty())
            throw ComError(err::kBadFileNameOrNumber, "Bad file name or number: line " + std::to_string(i + 1) + " of " +
                                                          host + " (the " + kFolderLines[i] + " folder) " +
                                                          (TrimSpaces(values[i]).empty() ? "is empty" : "holds a NUL character"));
    }
    config.ProgramPath = ProgramPath(drives);
    config.ProviderKind = ProviderKindFor(values[6]);
    config.LocalPath = values[0];
    config.CentralPath = values[1];
    config.DataPath = values[2];
    return true;
}

void CreateDefaultConfig(const DriveMap& drives, const CodePage& codePage) {
    // A drive root already ends in a backslash; do not double it.
    const std::string program = ProgramPath(drives);
    const std::string base = program.ends_with('\\') ? program.substr(0, program.size() - 1) : program;
    const std::string central = base + "\\Central";
    const std::string data = central + "\\data";
    const std::string temp = base + "\\TEMP";
    WriteConfigLines(drives, codePage, {program, central, data, "", temp, "D:", "ADO-ACCESS"}, "");
}

void WriteWorkstationConfig(const DriveMap& drives, const CodePage& codePage, std::string_view localPath,
                            std::string_view centralPath, std::string_view dataPath, std::string_view tempPath,
                            std::string_view remDrive, std::string_view providerLine) {
    const std::string line4 = ExistingLine4(drives.ToHost(WorkstationConfigPath()), codePage);
    WriteConfigLines(drives, codePage, {localPath, centralPath, dataPath, "", tempPath, remDrive, providerLine},
                     line4);
}

}  // namespace cv
