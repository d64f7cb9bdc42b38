#pragma once

#include <map>
#include <string>
#include <string_view>

namespace cv {

// Turns the Windows-style paths the program and its configuration files use ("C:\Corvana\data\TALDB.MDB",
// "\\server\share\x") into host paths, and back.
//  - a drive letter X maps to the folder in CV_DRIVE_X; letters without one map under a per-user
//    default folder (<default root>/x); Z: maps to / unless set;
//  - \\server\share\... maps under the UNC root (CV_UNC_ROOT, default a per-user folder);
//  - each existing component is looked up without regard to case; new components keep their case.
// A path that already is a host path (starts with '/') is taken from the root; like every other path
// it is split at both '\' and '/'. An empty path maps to an empty host path (which names no file, so
// nothing is read or created in the current folder); a path holding a NUL raises ComError 52. A drive whose folder does
// not exist behaves as a drive that is not there: its files are not found and cannot be created.
class DriveMap {
public:
    // Unmapped letters go under defaultRoot, UNC paths under uncRoot; Z: is mapped to /.
    DriveMap(std::string defaultRoot, std::string uncRoot);

    // Reads CV_DRIVE_A..CV_DRIVE_Z and CV_UNC_ROOT from the environment. The default root is
    // $XDG_DATA_HOME/cvSQLBuilder2/drives (or ~/.local/share/...), the UNC root defaults to
    // $XDG_DATA_HOME/cvSQLBuilder2/unc.
    static DriveMap FromEnvironment();

    void MapDrive(char letter, std::string hostFolder);
    void SetUncRoot(std::string hostFolder);

    // The host folder a drive letter stands for.
    std::string DriveFolder(char letter) const;

    // Host path for a Windows-style path.
    std::string ToHost(std::string_view windowsPath) const;

    // Windows-style path for a host path: under a mapped drive when one holds it, otherwise Z:\...
    // (or the host path itself when Z: has been mapped elsewhere and no drive holds it).
    std::string ToWindows(std::string_view hostPath) const;

private:
    std::map<char, std::string> drives_;  // upper-case letter -> host folder
    std::string uncRoot_;
    std::string defaultRoot_;
};

}  // namespace cv
