#pragma once

#include "dbaccess/ConnectionRegistry.h"
#include "dbaccess/DataAccessContext.h"
#include "environment/ProviderFile.h"
#include "environment/ServerSettings.h"
#include "environment/Settings.h"
#include "environment/WindowPlacement.h"
#include "environment/WorkstationConfig.h"
#include "platform/os/CodePage.h"
#include "platform/os/DriveMap.h"
#include "platform/ui/Ui.h"

#include <string>

namespace cv {

// The whole program's state: what the original kept in program-wide variables. One object per
// run (a test builds as many independent ones as it likes), passed by reference; it neither
// copies nor moves, because the data-access context refers into it.
class Program {
public:
    Program(Ui& ui, DriveMap drives, CodePage codePage, UserSettings settings, ScreenSize screen = {});

    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    Ui& ui;
    const DriveMap drives;
    const CodePage codePage;
    const UserSettings settings;
    const ScreenSize screen;

    WorkstationConfig config;       // read at start-up
    ProviderSettings provider;      // Provider.Cfg and the main database's kind
    WindowPlacement placement;      // SCREEN.DAT
    std::string treeDir;            // TREEDIR.DAT's drive
    ServerSettings server;          // SERVERSETTINGS of the main database
    ServerSettingsCopies serverCopies;

    ConnectionRegistry registry;
    DataAccessContext data;         // what the database layer works with
};

}  // namespace cv
