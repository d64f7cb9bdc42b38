#pragma once

#include <memory>
#include <string_view>

#include "platform/ado/engine/OpenRequest.h"
#include "platform/ado/engine/Session.h"

namespace cv::ado {

// Which engine serves a provider: the Jet providers go to the file's engine by the file's first
// bytes, "SQLite" to the embedded target, the SQL Server and ODBC providers to odbc. An unknown
// provider raises 3706 "Provider cannot be found. It may not be properly installed.".
enum class EngineKind { SqliteJet, SqliteTarget, Mdb, Odbc };

// Classifies a provider name (without regard to case); nullopt for an unknown one.
std::optional<EngineKind> EngineForProvider(std::string_view provider);

// Opens a session with the engine the request's provider (and, for Jet, its file) calls for.
std::shared_ptr<engine::Session> OpenEngineSession(const engine::OpenRequest& request);

}  // namespace cv::ado
