#pragma once

#include <string>

#include "environment/WorkstationConfig.h"

namespace cv {

class CodePage;
class ConnectionRegistry;
class DriveMap;
class Ui;

// What the database access layer works with: the user interface for its boxes, the drive map and
// code page for its files and error log, the workstation configuration (paths and the stored
// provider kind), the data set's settings and the connection registry. The whole-program context
// holds one and passes it by reference.
struct DataAccessContext {
    DataAccessContext(Ui& ui, const DriveMap& drives, const CodePage& codePage, const WorkstationConfig& config,
                      ConnectionRegistry& registry)
        : ui(ui), drives(drives), codePage(codePage), config(config), registry(registry) {}

    Ui& ui;
    const DriveMap& drives;
    const CodePage& codePage;
    const WorkstationConfig& config;
    ConnectionRegistry& registry;
    // The Jet provider of the data set (the first line of the provider file).
    std::string providerString = "Microsoft.Jet.OLEDB.4.0";
    // The data set password: the main database's password and the SQL login's. It comes from the
    // program's settings, and is never written to a log, a box or a file.
    std::string dataSetPassword;

    const std::string& ProviderKind() const { return config.ProviderKind; }
};

}  // namespace cv
