#include "platform/ado/sqlite/SqliteFactory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/ErrorNumbers.h"
#include "platform/TextCase.h"
#include "platform/ado/ProviderError.h"
#include "platform/ado/sqlite/SqliteCall.h"
#include "platform/ado/sqlite/SqliteFileHead.h"
#include "platform/ado/sqlite/SqliteMetadata.h"
#include "platform/ado/sqlite/SqlitePassword.h"
#include "platform/ado/sqlite/SqliteSession.h"
#include "platform/variant/Conversions.h"

namespace cv::ado::sqlite {

namespace {

constexpr std::string_view kSqliteMagic{"SQLite format 3\0", 16};

[[noreturn]] void FileError(const std::string& text) { throw ProviderFailure(err::kFail, text); }

std::string Unrecognized(const std::string& shown) { return "Unrecognized database format '" + shown + "'."; }

// A SQLite file whose header promises more pages than the file holds was cut short; SQLite would
// only notice when it reads a missing page, so the header is checked before opening. False when the
// header and the file's size disagree (or there is no SQLite header at all).
bool WholeFileByHeader(const std::string& hostPath) {
    const std::optional<FileHead> head = ReadFileHead(hostPath, 100);
    if (!head || head->bytes.size() < 100 || std::string_view(head->bytes).substr(0, 16) != kSqliteMagic) return false;
    const auto byte = [&](std::size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(head->bytes[i])); };
    uint32_t pageSize = (byte(16) << 8) | byte(17);
    if (pageSize == 1) pageSize = 65536;
    const uint32_t pages = (byte(28) << 24) | (byte(29) << 16) | (byte(30) << 8) | byte(31);
    const uint64_t size = head->size;
    return pageSize >= 512 && size % pageSize == 0 && (pages == 0 || size >= uint64_t{pages} * pageSize);
}

// A writer killed in the middle of a commit leaves the file's header and size out of step, with a
// hot journal (or write-ahead log) beside it that SQLite plays back on the first read. Such a file
// is taken when SQLite opens it, recovers it, and finds every page sound; a file merely cut short
// fails that check. Recovery writes the file, so a file that may not be written cannot be mended.
bool RecoveredBySqlite(const std::string& hostPath, bool writable) {
    sqlite3* raw = nullptr;
    const int flags = (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(hostPath.c_str(), &raw, flags, nullptr);
    DatabaseHandle db(raw);
    if (rc != SQLITE_OK) return false;
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    sqlite3_stmt* rawStmt = nullptr;
    if (sqlite3_prepare_v2(db.get(), "PRAGMA quick_check", -1, &rawStmt, nullptr) != SQLITE_OK) return false;
    StatementHandle stmt(rawStmt);
    if (sqlite3_step(stmt.get()) != SQLITE_ROW) return false;
    const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
    return verdict != nullptr && std::string_view(verdict) == "ok" && sqlite3_step(stmt.get()) == SQLITE_DONE;
}

void CheckWholeFile(const std::string& hostPath, const std::string& shown, bool writable) {
    if (!WholeFileByHeader(hostPath) && !RecoveredBySqlite(hostPath, writable)) FileError(Unrecognized(shown));
}

// NOW() and GETDATE(): the local date and time as a serial.
void NowFunction(sqlite3_context* context, int, sqlite3_value**) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    double serial = DateSerial(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
                    TimeSerial(local.tm_hour, local.tm_min, local.tm_sec);
    sqlite3_result_double(context, serial);
}

DatabaseHandle OpenHandle(const std::string& hostPath, const std::string& shown, int flags, Dialect dialect) {
    // SQLite keeps allocation statistics under one process-wide lock, taken on every allocation of
    // every statement step; nothing here reads them. The setting only takes before SQLite's first use
    // in the process (later it is refused, harmlessly).
    [[maybe_unused]] static const bool statisticsOff = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(hostPath.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    DatabaseHandle db(raw);
    if (rc != SQLITE_OK)
        FileError("The database engine cannot open the file '" + shown +
                  "'. It is already opened exclusively by another user, or you need permission to view its data.");
    sqlite3_extended_result_codes(db.get(), 1);
    RefuseUnknownNames(db.get());
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    for (const char* name : {"NOW", "GETDATE"})
        sqlite3_create_function_v2(db.get(), name, 0, SQLITE_UTF8, nullptr, NowFunction, nullptr, nullptr, nullptr);
    // Reading the schema is where SQLite finds out that a file is not a database after all.
    if (sqlite3_exec(db.get(), "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        int code = sqlite3_errcode(db.get());
        if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) FileError(Unrecognized(shown));
        Run(db.get(), "SELECT count(*) FROM sqlite_master", dialect);
    }
    return db;
}

// A target file whose rule triggers predate the switch still works as it is (its triggers always check);
// rebuilding them only makes prepared inserts faster, so a file that cannot be changed now (busy,
// read-only) is opened all the same.
void UpgradeRulesIfWritable(sqlite3* db, Dialect dialect) {
    if (sqlite3_db_readonly(db, "main") != 0) return;
    try {
        meta::UpgradeRules(db, dialect);
    } catch (const ComError&) {
    }
}

// The length the target's write-ahead log is cut back to once its pages have reached the file.
constexpr long long kLogBytesKept = 32LL * 1024 * 1024;

// ADO's Mode=Read (alone or with share flags: "Read|Share Deny None") opens the file for reading only.
bool ReadOnlyMode(const ConnectionString& properties) {
    const std::string mode = properties.GetOr("Mode", "");
    bool read = false;
    for (std::size_t start = 0; start <= mode.size();) {
        std::size_t end = mode.find('|', start);
        if (end == std::string::npos) end = mode.size();
        const std::string_view flag = TrimSpaces(std::string_view(mode).substr(start, end - start));
        if (EqualsNoCase(flag, "Read")) read = true;
        if (EqualsNoCase(flag, "Write") || EqualsNoCase(flag, "ReadWrite")) return false;
        start = end + 1;
    }
    return read;
}

}  // namespace

std::shared_ptr<engine::Session> OpenSqliteSession(const engine::OpenRequest& request, Dialect dialect) {
    const std::string& path = request.hostPath;
    const std::string shown = request.dataSource.empty() ? path : request.dataSource;
    if (path.empty()) FileError("No database file was named in the connection string.");
    struct stat info {};
    const bool exists = ::stat(path.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) FileError("'" + shown + "' is a folder, not a database file.");
    if (exists && !S_ISREG(info.st_mode)) FileError("'" + shown + "' is not a database file (a pipe or a device).");
    const bool readRequested = ReadOnlyMode(request.properties);
    if (dialect == Dialect::Jet) {
        if (!exists) FileError("Could not find file '" + shown + "'.");
        // A file the user cannot write is opened for reading only too.
        const bool writable = !readRequested && ::access(path.c_str(), W_OK) == 0;
        CheckWholeFile(path, shown, writable);
        DatabaseHandle db = OpenHandle(path, shown, writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY, dialect);
        CheckPassword(db.get(), request.properties.GetOr("Jet OLEDB:Database Password", ""));
        UpgradeRulesIfWritable(db.get(), dialect);
        return std::make_shared<SqliteSession>(std::move(db), dialect);
    }
    if (readRequested) {
        // Only reads: a missing target is not made, and a file found is neither switched to the
        // write-ahead log nor brought up to date.
        if (!exists) FileError("Could not find file '" + shown + "'.");
        CheckWholeFile(path, shown, false);
        return std::make_shared<SqliteSession>(OpenHandle(path, shown, SQLITE_OPEN_READONLY, dialect), dialect);
    }
    const bool fresh = !exists || info.st_size == 0;
    if (!fresh) CheckWholeFile(path, shown, true);
    DatabaseHandle db = OpenHandle(path, shown, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, dialect);
    // The copy commits often (in batches, and before every refusal box); the write-ahead log keeps
    // that affordable. A fresh file has nothing to lose, so switching it to the log writes its first
    // page without waiting for the disk.
    sqlite3_exec(db.get(), fresh ? "PRAGMA synchronous=OFF; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL"
                                 : "PRAGMA synchronous=NORMAL; PRAGMA journal_mode=WAL",
                 nullptr, nullptr, nullptr);
    // One statement that changes a whole table (a build's DBSOURCE stamp) holds every page it
    // changes in the log until it commits; SQLite then reuses the log's file from its start but
    // never makes it shorter. With a limit, the first commit that starts the log again cuts the
    // file back to it. The limit is above what a copy's batches leave (docs/sqlite-target.md), so
    // the copy keeps overwriting the file rather than growing it anew.
    const std::string limit = "PRAGMA journal_size_limit=" + std::to_string(kLogBytesKept);
    sqlite3_exec(db.get(), limit.c_str(), nullptr, nullptr, nullptr);
    // A fresh file has no rules to bring up to date.
    if (!fresh) UpgradeRulesIfWritable(db.get(), dialect);
    return std::make_shared<SqliteSession>(std::move(db), dialect);
}

std::shared_ptr<SqliteSession> OpenSqliteReader(const std::string& hostPath, Dialect dialect) {
    return std::make_shared<SqliteSession>(OpenHandle(hostPath, hostPath, SQLITE_OPEN_READONLY, dialect), dialect);
}

void CreateJetStyleFile(const std::string& hostPath) {
    struct stat info {};
    if (::stat(hostPath.c_str(), &info) == 0)
        throw ProviderFailure(err::kFail, "Database '" + hostPath + "' already exists.");
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(hostPath.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    DatabaseHandle db(raw);
    if (rc != SQLITE_OK) throw ProviderFailure(err::kFail, "The database '" + hostPath + "' could not be created.");
    RefuseUnknownNames(db.get());
    meta::EnsureTables(db.get(), Dialect::Jet);
    meta::WriteSetting(db.get(), "format", std::string("jet-style 1"), Dialect::Jet);
}

}  // namespace cv::ado::sqlite
