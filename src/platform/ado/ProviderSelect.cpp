#include "platform/ado/ProviderSelect.h"

#include <optional>

#include "platform/ErrorNumbers.h"
#include "platform/TextCase.h"
#include "platform/ado/ProviderError.h"
#include "platform/ado/mdb/MdbFactory.h"
#include "platform/ado/odbc/OdbcFactory.h"
#include "platform/ado/sqlite/SqliteFactory.h"
#include "platform/ado/sqlite/SqliteFileHead.h"
#include "platform/os/FileSystem.h"

namespace cv::ado {

namespace {

bool StartsWith(std::string_view text, std::string_view opening) { return text.substr(0, opening.size()) == opening; }

// Which engine reads a Jet provider's file: decided by its first bytes, not its name.
EngineKind JetFileEngine(const engine::OpenRequest& request) {
    const std::string shown = request.dataSource.empty() ? request.hostPath : request.dataSource;
    // Opening a pipe would wait for a writer, a device never ends: only a regular file is a database.
    if (KindOf(request.hostPath) == FileKind::Other)
        throw ProviderFailure(err::kFail, "'" + shown + "' is not a database file (a pipe or a device).");
    // Read through SQLite's file layer: a plain descriptor closed here would drop the locks this
    // program's open connections hold on the same file.
    const std::optional<sqlite::FileHead> head = sqlite::ReadFileHead(request.hostPath, 32);
    if (!head) throw ProviderFailure(err::kFail, "Could not find file '" + shown + "'.");
    const std::string_view bytes = head->bytes;
    if (StartsWith(bytes, std::string_view("SQLite format 3\0", 16))) return EngineKind::SqliteJet;
    if (bytes.size() >= 19 && (bytes.substr(4, 15) == "Standard Jet DB" || bytes.substr(4, 15) == "Standard ACE DB"))
        return EngineKind::Mdb;
    throw ProviderFailure(err::kFail, "Unrecognized database format '" + shown + "'.");
}

[[noreturn]] void NotInThisBuild(std::string_view what) {
    throw ProviderFailure(err::kProviderNotFound,
                          "Provider cannot be found. It may not be properly installed. (" + std::string(what) + ")");
}

}  // namespace

std::optional<EngineKind> EngineForProvider(std::string_view provider) {
    const std::string p = AsciiLowerCase(provider);
    if (StartsWith(p, "microsoft.jet.oledb.") || StartsWith(p, "microsoft.ace.oledb.")) return EngineKind::SqliteJet;
    if (p == "sqlite") return EngineKind::SqliteTarget;
    if (StartsWith(p, "sqloledb") || StartsWith(p, "sqlncli") || StartsWith(p, "msoledbsql") || StartsWith(p, "msdasql"))
        return EngineKind::Odbc;
    return std::nullopt;
}

std::shared_ptr<engine::Session> OpenEngineSession(const engine::OpenRequest& request) {
    auto kind = EngineForProvider(request.provider);
    if (!kind)
        throw ProviderFailure(err::kProviderNotFound, "Provider cannot be found. It may not be properly installed.");
    if (*kind == EngineKind::SqliteJet) kind = JetFileEngine(request);
    switch (*kind) {
        case EngineKind::SqliteJet:
            return sqlite::OpenSqliteSession(request, sqlite::Dialect::Jet);
        case EngineKind::SqliteTarget:
            return sqlite::OpenSqliteSession(request, sqlite::Dialect::Target);
        case EngineKind::Mdb:
            return mdb::OpenMdbSession(request);
        case EngineKind::Odbc:
            return odbc::OpenOdbcSession(request, odbc::OdbcSettingsFromEnvironment());
    }
    NotInThisBuild(request.provider);
}

}  // namespace cv::ado
