/*
 * Opens an engine session from the Provider text and the connection string, runs statements
 * through it and hands their cursors to Recordsets. session_ doubles as the open/closed state:
 * Open refuses while it is set, the other methods here while it is null. ComErrors raised while
 * opening or executing go through RecordFailureAndRethrow into the shared errors_ list; the
 * wrong-state refusals are thrown outside those try blocks and leave the list as it was.
 */
#include "platform/ado/Connection.h"

#include "platform/ErrorNumbers.h"
#include "platform/ado/AdoErrors.h"
#include "platform/ado/ConnectionString.h"
#include "platform/ado/ProviderSelect.h"
#include "platform/ado/Recordset.h"
#include "platform/os/DriveMap.h"

namespace cv::ado {

namespace {

// The provider name and its extra properties from the Provider text, which may be a bare name,
// a name followed by properties, or a whole connection string.
void SplitProviderText(const std::string& text, std::string& name, ado::ConnectionString& properties) {
    properties = ado::ConnectionString::Parse(text);
    // An explicit Provider key wins over a bare name; with neither, name stays as the caller
    // passed it.
    if (auto provider = properties.Get("Provider")) name = *provider;
    else if (!properties.BareParts().empty()) name = properties.BareParts().front();
    properties.Remove("Provider");
}

}  // namespace

// The bare rethrow picks up the exception in flight so that its type selects the handler; with
// none in flight it would end in std::terminate. Exceptions of other types pass through with the
// list unchanged.
void RecordFailureAndRethrow(std::vector<ProviderError>& errors) {
    try {
        throw;
    } catch (const ProviderFailure& failure) {
        errors = failure.Errors();
        throw;
    } catch (const ComError& error) {
        errors = {ProviderError{error.Number(), error.Description(), {}, 0}};
        throw;
    }
}

void Connection::Open(std::string_view connectionString, std::string_view user, std::string_view password) {
    if (session_) throw ComError(adoerr::kObjectOpen, "Operation is not allowed when the object is open.");
    try {
        // Stored before parsing, so even a failed Open leaves this text for a later Open with an
        // empty string.
        if (!connectionString.empty()) connectionString_ = std::string(connectionString);
        std::string providerName;
        ado::ConnectionString providerProperties;
        SplitProviderText(provider_, providerName, providerProperties);

        ado::ConnectionString properties = ado::ConnectionString::Parse(connectionString_);
        if (auto provider = properties.Get("Provider")) providerName = *provider;
        properties.Remove("Provider");
        // Merged last, so the connection string's own keys win over the same keys in the Provider
        // text.
        properties.MergeDefaults(providerProperties);

        engine::OpenRequest request;
        request.provider = providerName;
        request.dataSource = ado::DataSourceOf(connectionString_);
        if (request.dataSource.empty()) request.dataSource = properties.GetOr("Data Source", "");
        request.hostPath = drives_ ? drives_->ToHost(request.dataSource) : request.dataSource;
        request.user = user.empty() ? properties.GetOr("User ID", "") : std::string(user);
        request.password = password.empty() ? properties.GetOr("Password", "") : std::string(password);
        request.properties = std::move(properties);
        // Assigned once the engine has opened, so a failure there leaves the connection closed and
        // Open can be tried again.
        session_ = OpenEngineSession(request);
        session_->SetStatementLog(statementLog_);
        errors_->clear();
    } catch (const ComError&) {
        RecordFailureAndRethrow(*errors_);
    }
}

Recordset Connection::Execute(std::string_view sql, int32_t* recordsAffected) {
    if (!session_)
        throw ComError(adoerr::kConnectionClosed, "The connection cannot be used to perform this operation. It is "
                                               "either closed or invalid in this context.");
    Recordset result;
    // Logged ahead of the try block, so a statement that then fails has been logged too.
    if (statementLog_) statementLog_(std::string(sql));
    try {
        auto cursor = session_->Execute(std::string(sql), recordsAffected);
        errors_->clear();
        if (cursor) result.Attach(*this, std::move(cursor), std::string(sql));
    } catch (const ComError&) {
        RecordFailureAndRethrow(*errors_);
    }
    return result;
}

void Connection::Close() {
    if (!session_) throw ComError(adoerr::kObjectClosed, "Operation is not allowed when the object is closed.");
    // Gives up this connection's share; another holder of the shared_ptr keeps the session alive.
    session_.reset();
}

std::string Connection::QuoteIdentifier(std::string_view name) const {
    if (!session_)
        throw ComError(adoerr::kConnectionClosed, "The connection cannot be used to perform this operation. It is "
                                               "either closed or invalid in this context.");
    return session_->QuoteIdentifier(name);
}

bool Connection::TryLockTarget() {
    if (!session_)
        throw ComError(adoerr::kConnectionClosed, "The connection cannot be used to perform this operation. It is "
                                               "either closed or invalid in this context.");
    return session_->TryLockTarget();
}

}  // namespace cv::ado
