#pragma once

#include <string>

namespace cv {

// What the workstation configuration file says, read once at start-up and read-only afterwards.
// The paths are Windows-style texts as the file holds them (untrimmed); users trim them before
// joining a file name.
struct WorkstationConfig {
    std::string LocalPath;    // line 1: Provider.Cfg, DESKTOP2000.MDB, SCREEN.DAT, LASTUSER.DAT
    std::string CentralPath;  // line 2: TREEDIR.DAT and the error log
    std::string DataPath;     // line 3: the data set's databases
    std::string ProgramPath;  // the folder of the running executable, as a Windows-style path
    std::string ProviderKind;  // "ACCESS", "ADOACCESS" or "ADOSQL", from line 7
};

}  // namespace cv
