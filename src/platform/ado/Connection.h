#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ado/DataTypes.h"
#include "platform/ado/ProviderError.h"
#include "platform/ado/engine/Session.h"

namespace cv {
class DriveMap;
}

namespace cv::ado {

class Recordset;

// A connection as the program's callers know it. The Provider text may carry further properties
// after the provider name ("Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=x") or be a whole
// connection string; the string given to Open may be a whole connection string or just the path of
// a database file. Opening with an empty string reuses the last one.
class Connection {
public:
    // Without a drive map, Data Source paths are taken as host paths.
    Connection() = default;
    explicit Connection(const DriveMap& drives) : drives_(&drives) {}

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Connection(Connection&&) = default;
    Connection& operator=(Connection&&) = default;

    const std::string& Provider() const { return provider_; }
    void SetProvider(std::string provider) { provider_ = std::move(provider); }
    int CursorLocation() const { return cursorLocation_; }
    void SetCursorLocation(int location) { cursorLocation_ = location; }
    const std::string& ConnectionString() const { return connectionString_; }
    void SetConnectionString(std::string text) { connectionString_ = std::move(text); }
    int State() const { return session_ ? kStateOpen : kStateClosed; }

    // Raises ComError; the provider records of the failure stay in Errors().
    void Open(std::string_view connectionString = "", std::string_view user = "", std::string_view password = "");

    // Runs a statement; recordsAffected gets the rows changed. A statement that returns rows gives
    // an open Recordset, any other a closed one.
    Recordset Execute(std::string_view sql, int32_t* recordsAffected = nullptr);

    void Close();

    // Hears the text of every statement Execute runs, before it runs (an audit log of the SQL
    // side); row values of prepared inserts never pass through here.
    void SetStatementLog(std::function<void(const std::string&)> log) {
        statementLog_ = std::move(log);
        if (session_) session_->SetStatementLog(statementLog_);
    }

    // The provider errors of the last failure (cleared by the next successful Open or Execute).
    const std::vector<ProviderError>& Errors() const { return *errors_; }

    // Writes a table or column name into SQL for this connection's engine: "[name]"; a name holding
    // "]" gets the engine's safe form. Raises 3709 when the connection is closed.
    std::string QuoteIdentifier(std::string_view name) const;

    // True when the open connection cannot write (see engine::Session::IsReadOnly); false when closed.
    bool IsReadOnly() const { return session_ && session_->IsReadOnly(); }

    // Takes the target for this connection alone until it closes (see engine::Session::TryLockTarget):
    // false when another connection holds it. Raises 3709 when the connection is closed.
    bool TryLockTarget();

    // The open engine session (nullptr when closed); Recordset and Catalog share it.
    const std::shared_ptr<engine::Session>& Session() const { return session_; }

    // The error collection, shared with the record sets and catalogues working through this
    // connection so that their failures are listed here too.
    const std::shared_ptr<std::vector<ProviderError>>& ErrorCollection() const { return errors_; }

private:
    const DriveMap* drives_ = nullptr;
    std::string provider_ = "MSDASQL";
    std::string connectionString_;
    int cursorLocation_ = kUseServer;
    std::shared_ptr<engine::Session> session_;
    std::function<void(const std::string&)> statementLog_;
    std::shared_ptr<std::vector<ProviderError>> errors_ = std::make_shared<std::vector<ProviderError>>();
};

// Called inside a catch block: puts the exception being handled into the error collection (a
// ProviderFailure with all its records, a ComError as one record) and rethrows it.
[[noreturn]] void RecordFailureAndRethrow(std::vector<ProviderError>& errors);

}  // namespace cv::ado
