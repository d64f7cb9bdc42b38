/*
 * Tests for files, creates missing folders and splits Windows-style paths. Paths keep their
 * Windows form here and are mapped by DriveMap::ToHost just before the file system is asked.
 * CreatePath walks the separators from left to right, so a parent is dealt with before its child,
 * and the first ComError stops the walk and ends in a message box.
 */
#include "platform/os/PathHelpers.h"

#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/os/FileSystem.h"
#include "platform/TextCase.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace cv {

namespace {

// Either separator: a folder joined from a host path ("/srv/corvana") and "\\name" holds both.
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDriveOnly(std::string_view prefix) {
    return prefix.size() == 2 && prefix[1] == ':' && std::isalpha(static_cast<unsigned char>(prefix[0]));
}

// Makes sure one folder of the path exists. A bare drive ("C:") is never created: a drive whose
// folder is missing is a drive that is not there.
void EnsureFolder(std::string_view prefix, const DriveMap& drives) {
    const std::string host = drives.ToHost(prefix);
    if (IsDriveOnly(prefix)) {
        if (!IsDirectory(host)) throw ComError(err::kPathNotFound, "Path not found: " + std::string(prefix));
        return;
    }
    // A listing that is not empty is taken as proof that the folder exists, hidden or not.
    if (!ListDirectory(host, attr::kDirectory | attr::kHidden).empty()) return;
    CreateFolder(host);
}

}  // namespace

void IsFilePresent(std::string_view path, int16_t& present, const DriveMap& drives) {
    try {
        const auto names = ListDirectory(drives.ToHost(path), attr::kNormal);
        // The length is capped at 32767, so a longer name cannot wrap to zero or below and read as
        // absent.
        present = names.empty() ? 0
                                : static_cast<int16_t>(std::min<size_t>(names.front().size(),
                                                                        std::numeric_limits<int16_t>::max()));
    } catch (const ComError&) {
        present = 0;
    }
}

void CreatePath(std::string_view filePath, const DriveMap& drives, Ui& ui) {
    const std::string_view path = TrimSpaces(filePath);
    const bool network = path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]);
    int handled = 0;
    std::string_view prefix;
    try {
        // Index 2 lies past a drive's letter and colon, or past the two leading separators of a
        // network path. C:\A\B\f.txt gives the prefixes C:, C:\A and C:\A\B.
        for (size_t j = 2; j < path.size(); ++j) {
            if (!IsSeparator(path[j])) continue;
            // In \\srv\share\a\f.txt the separators after srv and share are passed over, so the
            // first folder tried is \\srv\share\a.
            if (network && handled < 2) {
                ++handled;
                continue;
            }
            prefix = path.substr(0, j);
            EnsureFolder(prefix, drives);
            ++handled;
        }
    } catch (const ComError& e) {
        ui.MsgBox("Unable create path " + std::string(prefix) + "\r\n" + e.Description() + "\r\n" +
                      "You may not have the rights",
                  MsgButtons::OkOnly, MsgIcon::None, kProgramTitle);
    }
}

void SplitPath(std::string_view path, std::string& folder, std::string& fileName) {
    const auto slash = path.find_last_of("\\/");
    if (slash == std::string_view::npos) return;
    // The separator goes to neither part: c:\a\f.txt gives C:\A and F.TXT.
    fileName = UpperCase(path.substr(slash + 1));
    folder = UpperCase(path.substr(0, slash));
}

}  // namespace cv
