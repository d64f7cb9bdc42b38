#pragma once

#include "environment/WorkstationConfig.h"
#include "platform/os/CodePage.h"
#include "platform/os/DriveMap.h"

#include <string>
#include <string_view>

namespace cv {

inline constexpr const char* kProviderAccess = "ACCESS";
inline constexpr const char* kProviderAdoAccess = "ADOACCESS";
inline constexpr const char* kProviderAdoSql = "ADOSQL";

// MANDISK + "\MANPATW" + MANNUM + ".CFG", both read from the environment now; MANDISK defaults to
// "C:", MANNUM to nothing.
std::string WorkstationConfigPath();

// The provider kind for line 7 of the file, compared exactly.
std::string ProviderKindFor(std::string_view providerLine);

// The folder of the running executable as a Windows-style path, without a trailing backslash
// unless it is a drive root.
std::string ProgramPath(const DriveMap& drives);

// Reads the workstation configuration into config, writing the default file first when there is
// none. False when the file is still missing after that. A file that cannot be read, holds fewer
// than four values or bytes not valid in the code page, or whose local, central or data folder is
// empty or holds a NUL, raises ComError naming the file.
bool ReadWorkstationConfig(const DriveMap& drives, const CodePage& codePage, WorkstationConfig& config);

// Writes the default configuration (seven lines below ProgramPath), replacing any file there.
void CreateDefaultConfig(const DriveMap& drives, const CodePage& codePage);

// Rewrites the configuration with these values; line 4 keeps what the existing file holds there,
// as it belongs to other programs of the installation. A value holding a comma is written in
// double quotes so that it reads back whole. Errors go to the caller; the old file stays intact.
void WriteWorkstationConfig(const DriveMap& drives, const CodePage& codePage, std::string_view localPath,
                            std::string_view centralPath, std::string_view dataPath, std::string_view tempPath,
                            std::string_view remDrive, std::string_view providerLine);

}  // namespace cv
