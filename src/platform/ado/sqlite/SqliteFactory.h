#pragma once

#include <memory>

#include "platform/ado/engine/OpenRequest.h"
#include "platform/ado/engine/Session.h"

namespace cv::ado::sqlite {

// The two dialects the sqlite engine serves on the same machinery.
enum class Dialect {
    Jet,     // a Jet-style data set file: Jet SQL and DDL, Jet column rules and properties
    Target,  // the embedded SQL Server stand-in: T-SQL as the builder writes it
};

// Opens a session on request.hostPath. A Jet-style file must exist; the target file is created
// when it is missing.
std::shared_ptr<engine::Session> OpenSqliteSession(const engine::OpenRequest& request, Dialect dialect);

class SqliteSession;

// A second session on a file a session of this process already opened (and checked the password
// of), through a connection of its own that only reads. Raises when the file cannot be opened.
std::shared_ptr<SqliteSession> OpenSqliteReader(const std::string& hostPath, Dialect dialect);

// Creates an empty Jet-style file (refuses to overwrite an existing one).
void CreateJetStyleFile(const std::string& hostPath);

}  // namespace cv::ado::sqlite
