#include "platform/ado/sqlite/SqliteErrors.h"

#include <array>

#include "platform/ErrorNumbers.h"
#include "platform/ado/AdoErrors.h"

namespace cv::ado::sqlite {

namespace {

// Our trigger messages first (they arrive as SQLITE_CONSTRAINT), then SQLite's own texts, then
// result codes. The first matching row wins.
struct MessageRule {
    std::string_view opening;
    int32_t number;
};
constexpr std::array kMessageRules{
    MessageRule{message::kTooLong, err::kDataOverflow},
    MessageRule{message::kTruncated, err::kDataOverflow},
    MessageRule{message::kMismatch, err::kCantConvertValue},
    MessageRule{message::kOverflow, err::kDataOverflow},
    MessageRule{message::kZeroLength, err::kIntegrityViolation},
    MessageRule{message::kRequired, err::kIntegrityViolation},
    MessageRule{message::kTargetNull, err::kIntegrityViolation},
};

struct CodeRule {
    int primaryCode;
    int32_t number;
};
constexpr std::array kCodeRules{
    CodeRule{SQLITE_CONSTRAINT, err::kIntegrityViolation},
    CodeRule{SQLITE_MISMATCH, err::kCantConvertValue},
    CodeRule{SQLITE_TOOBIG, err::kDataOverflow},
    CodeRule{SQLITE_AUTH, err::kAuthFailed},
    CodeRule{SQLITE_NOTADB, err::kFail},
    CodeRule{SQLITE_CORRUPT, err::kFail},
    CodeRule{SQLITE_CANTOPEN, err::kFail},
    CodeRule{SQLITE_READONLY, err::kFail},
    CodeRule{SQLITE_LOCKED, err::kFail},
};

// Result codes that say the target itself cannot take the write (storage full, I/O failure, a
// read-only or damaged file, a file that cannot be opened, a lock another process held for longer
// than the connection waits), whatever the row being written.
constexpr std::array kTargetFaultCodes{SQLITE_FULL,     SQLITE_IOERR,  SQLITE_READONLY, SQLITE_CORRUPT, SQLITE_NOTADB,
                                       SQLITE_CANTOPEN, SQLITE_NOLFS,  SQLITE_PERM,     SQLITE_BUSY};

bool IsTargetFaultCode(int primaryCode) {
    for (int code : kTargetFaultCodes)
        if (code == primaryCode) return true;
    return false;
}

bool StartsWith(std::string_view text, std::string_view opening) {
    return text.substr(0, opening.size()) == opening;
}

// The name between the first pair of quotes or after a colon in "no such table: T".
std::string NameAfterColon(std::string_view message) {
    auto colon = message.find(": ");
    return colon == std::string_view::npos ? std::string() : std::string(message.substr(colon + 2));
}

}  // namespace

ProviderError MapSqliteError(int resultCode, std::string_view message, Dialect dialect) {
    ProviderError error;
    error.nativeError = resultCode;
    error.description = std::string(message);
    const int primary = resultCode & 0xff;
    error.targetFault = IsTargetFaultCode(primary);

    if (StartsWith(message, "no such table")) {
        std::string name = NameAfterColon(message);
        if (dialect == Dialect::Jet) {
            error.number = err::kJetInputTableNotFound;
            error.description = "The database engine cannot find the input table or query '" + name +
                                "'.  Make sure it exists and that its name is spelled correctly.";
        } else {
            error.number = err::kNoTable;
            error.description = "Invalid object name '" + name + "'.";
        }
        return error;
    }
    if (primary == SQLITE_BUSY) {
        // Another connection held the lock for longer than this one waits (kBusyTimeoutMs).
        error.number = err::kFail;
        error.description = std::string(dialect == Dialect::Jet ? message::kJetLocked : message::kTargetLocked);
        return error;
    }
    if (StartsWith(message, "no such column")) {
        error.number = dialect == Dialect::Jet ? adoerr::kNoValueGiven : err::kErrorsInCommand;
        error.description = dialect == Dialect::Jet ? "No value given for one or more required parameters."
                                                    : "Invalid column name '" + NameAfterColon(message) + "'.";
        return error;
    }
    if (primary == SQLITE_ERROR && (message.find("syntax error") != std::string_view::npos ||
                                    message.find("incomplete input") != std::string_view::npos ||
                                    message.find("unrecognized token") != std::string_view::npos)) {
        error.number = err::kErrorsInCommand;
        error.description = dialect == Dialect::Jet ? "Syntax error in SQL statement: " + std::string(message)
                                                    : "Incorrect syntax: " + std::string(message);
        return error;
    }
    for (const auto& rule : kMessageRules)
        if (StartsWith(message, rule.opening)) {
            error.number = rule.number;
            return error;
        }
    for (const auto& rule : kCodeRules)
        if (primary == rule.primaryCode) {
            error.number = rule.number;
            return error;
        }
    error.number = primary == SQLITE_ERROR ? err::kErrorsInCommand : err::kFail;
    return error;
}

void ThrowSqliteError(sqlite3* db, int resultCode, Dialect dialect) {
    const char* text = db ? sqlite3_errmsg(db) : sqlite3_errstr(resultCode);
    int code = db ? sqlite3_extended_errcode(db) : resultCode;
    throw ProviderFailure({MapSqliteError(code, text ? text : "", dialect)});
}

}  // namespace cv::ado::sqlite
