#include "platform/ado/odbc/OdbcErrors.h"

#include <sqlext.h>

#include <algorithm>
#include <array>

#include "platform/ErrorNumbers.h"

namespace cv::ado::odbc {

namespace {

// SQLSTATEs and the OLE DB numbers the SQL Server provider reported for the same failures. A
// two-character entry matches a whole class; the first matching entry wins.
struct StateRule {
    std::string_view state;
    int32_t number;
    bool targetFault = false;  // the server or the link failed, not the statement
};

constexpr std::array kStateRules{
    StateRule{"28000", cv::err::kAuthFailed},          // login failed
    StateRule{"08", cv::err::kFail, true},             // no connection, link failure, server rejected us
    StateRule{"HYT0", cv::err::kFail, true},           // HYT00 / HYT01: a query or connection time-out
    StateRule{"57P", cv::err::kFail, true},            // PostgreSQL: the server ended the session
    StateRule{"53", cv::err::kFail, true},             // PostgreSQL: disk full, out of memory
    StateRule{"58", cv::err::kFail, true},             // PostgreSQL: I/O error on the server
    StateRule{"25006", cv::err::kFail, true},          // read-only transaction: the target takes no writes
    StateRule{"42S02", cv::err::kNoTable},             // no such table or view
    StateRule{"23", cv::err::kIntegrityViolation},     // constraint, duplicate key, NULL into NOT NULL
    StateRule{"22001", cv::err::kDataOverflow},        // string data right truncation
    StateRule{"22", cv::err::kCantConvertValue},       // other data exceptions: range, date, cast
    StateRule{"42000", cv::err::kErrorsInCommand},     // syntax error or access rule violation
    StateRule{"37000", cv::err::kErrorsInCommand},     // the same in ODBC 2 drivers
    StateRule{"42", cv::err::kErrorsInCommand},        // other compile errors: unknown column, table exists
};

std::string TrimTrailing(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

bool IsWarning(const ProviderError& e) { return e.sqlState.starts_with("01"); }

const StateRule* RuleFor(std::string_view sqlState) {
    for (const StateRule& rule : kStateRules)
        if (sqlState.starts_with(rule.state)) return &rule;
    return nullptr;
}

}  // namespace

int32_t NumberForSqlState(std::string_view sqlState) {
    const StateRule* rule = RuleFor(sqlState);
    return rule ? rule->number : cv::err::kFail;
}

bool IsTargetFaultState(std::string_view sqlState) {
    const StateRule* rule = RuleFor(sqlState);
    return rule && rule->targetFault;
}

std::string RedactSecrets(std::string text, std::string_view secret) {
    // Short secrets would blank ordinary words; the PWD= rule below still covers quoted strings.
    if (secret.size() >= 4) {
        for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 4))
            text.replace(at, secret.size(), "****");
    }
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (std::size_t at = lower.find("pwd="); at != std::string::npos; at = lower.find("pwd=", at + 1)) {
        std::size_t begin = at + 4;
        std::size_t end = begin;
        if (end < text.size() && text[end] == '{') {
            // A braced value ends at a "}" that is not doubled.
            for (++end; end < text.size(); ++end) {
                if (text[end] != '}') continue;
                if (end + 1 < text.size() && text[end + 1] == '}') {
                    ++end;
                    continue;
                }
                ++end;
                break;
            }
        } else {
            while (end < text.size() && text[end] != ';' && text[end] != ' ') ++end;
        }
        text.replace(begin, end - begin, "****");
        lower.replace(begin, end - begin, "****");
    }
    return text;
}

std::vector<ProviderError> ReadDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle, std::string_view secret) {
    std::vector<ProviderError> records;
    if (handle == SQL_NULL_HANDLE) return records;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        std::string message(512, '\0');
        SQLRETURN rc = SQLGetDiagRec(handleType, handle, i, state, &native,
                                     reinterpret_cast<SQLCHAR*>(message.data()),
                                     static_cast<SQLSMALLINT>(message.size()), &length);
        if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(message.size())) {
            message.assign(static_cast<std::size_t>(length) + 1, '\0');
            rc = SQLGetDiagRec(handleType, handle, i, state, &native, reinterpret_cast<SQLCHAR*>(message.data()),
                               static_cast<SQLSMALLINT>(message.size()), &length);
        }
        if (!SQL_SUCCEEDED(rc)) break;
        message.resize(std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)), message.size()));
        std::string sqlState(reinterpret_cast<const char*>(state));
        records.push_back(ProviderError{NumberForSqlState(sqlState), RedactSecrets(TrimTrailing(message), secret),
                                        sqlState, static_cast<int32_t>(native), IsTargetFaultState(sqlState)});
    }
    std::stable_partition(records.begin(), records.end(), [](const ProviderError& e) { return !IsWarning(e); });
    return records;
}

void ThrowOdbcError(SQLSMALLINT handleType, SQLHANDLE handle, std::string_view function, std::string_view secret) {
    std::vector<ProviderError> records = ReadDiagnostics(handleType, handle, secret);
    if (records.empty()) throw ProviderFailure(cv::err::kFail, std::string(function) + " failed.");
    // A driver manager that could not load the driver leaves only a warning-class record; the call
    // still failed, so the failure keeps E_FAIL.
    if (IsWarning(records.front())) records.front().number = cv::err::kFail;
    throw ProviderFailure(std::move(records));
}

void ThrowConnectionLost(const ComError* cause) {
    std::vector<ProviderError> records;
    if (const auto* failure = dynamic_cast<const ProviderFailure*>(cause)) records = failure->Errors();
    std::string lead = "The connection to the server was lost";
    lead += cause != nullptr && !cause->Description().empty() ? ": " + cause->Description() : ".";
    records.insert(records.begin(), ProviderError{cv::err::kFail, std::move(lead), "08S01", 0});
    for (ProviderError& record : records) record.targetFault = true;
    throw ProviderFailure(std::move(records));
}

}  // namespace cv::ado::odbc
