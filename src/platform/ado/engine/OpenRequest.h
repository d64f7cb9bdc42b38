#pragma once

#include <string>

#include "platform/ado/ConnectionString.h"

namespace cv {
class DriveMap;
}

namespace cv::ado::engine {

// What an engine's factory gets to open a session: the provider name, every property of the
// provider text and the connection string merged (the connection string wins), the login, and the
// drive map for turning a Windows-style Data Source into a host path.
struct OpenRequest {
    std::string provider;           // e.g. "Microsoft.Jet.OLEDB.4.0", "SQLite", "SQLOLEDB.1"
    ConnectionString properties;    // "Data Source", "Initial Catalog", "Jet OLEDB:Database Password", ...
    std::string dataSource;         // the Data Source text as given
    std::string hostPath;           // dataSource through the drive map (file engines use this)
    std::string user;
    std::string password;
};

}  // namespace cv::ado::engine
