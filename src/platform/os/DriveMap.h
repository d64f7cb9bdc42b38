#pragma once

#include <map>
#include <string>
#include <string_view>

namespace cv {

// Turns the Windows-style paths the program and its configuration files use ("C:\Corvana\data\TALDB.MDB",
// "\\server\share\x") into host paths, and back.
//  - a drive letter X maps to the folder in CV_DRIVE_X; letters without one map under a per-user
//    default folder; Z: maps to / unless set;
//  - \\server\share\... maps under the UNC root (CV_UNC_ROOT, default a per-user folder);
//  - each existing component is looked up without regard to case; new components keep their case.
// A path that already is a host path (starts with '/') is taken as it is.
class DriveMap {
public:
    // Reads CV_DRIVE_A..CV_DRIVE_Z and CV_UNC_ROOT from the environment.
    static DriveMap FromEnvironment();

    void MapDrive(char letter, std::string hostFolder);
    void SetUncRoot(std::string hostFolder);

    // Host path for a Windows-style path.
    std::string ToHost(std::string_view windowsPath) const;

    // Windows-style path for a host path: under a mapped drive when one holds it, otherwise Z:\...
    std::string ToWindows(std::string_view hostPath) const;

private:
    std::map<char, std::string> drives_;  // upper-case letter -> host folder
    std::string uncRoot_;
    std::string defaultRoot_;
};

}  // namespace cv
