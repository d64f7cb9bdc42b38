/*
 * Keeps one connection slot per registry entry and a separate slot for the server, and opens or
 * closes the objects on demand. Opening and closing test State first, so repeating either call
 * changes nothing. The references handed out point into the slots, so creating a connection again
 * for the same slot leaves earlier references dangling.
 */
#include "dbaccess/ConnectionRegistry.h"

#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/ado/ConnectionString.h"

namespace cv {
namespace {

[[noreturn]] void ObjectNotSet() {
    throw ComError(err::kObjectNotSet, "Object variable or With block variable not set");
}

}  // namespace

ado::Connection& ConnectionRegistry::CreateConnection(RegistryEntry entry) {
    auto& slot = connections_[Index(entry)];
    // Closing comes before the replacement, so if Close throws, the slot still holds the old
    // object.
    if (slot && slot->State() != ado::kStateClosed) slot->Close();
    slot = std::make_unique<ado::Connection>(*drives_);
    return *slot;
}

ado::Connection& ConnectionRegistry::Connection(RegistryEntry entry) {
    if (ado::Connection* connection = Slot(entry)) return *connection;
    if (entry == RegistryEntry::Nimbo) return CreateConnection(entry);
    ObjectNotSet();
}

ado::Connection& ConnectionRegistry::CreateServerConnection() {
    if (server_ && server_->State() != ado::kStateClosed) server_->Close();
    server_ = std::make_unique<ado::Connection>(*drives_);
    return *server_;
}

ado::Connection& ConnectionRegistry::ServerConnection() {
    if (!server_) ObjectNotSet();
    return *server_;
}

void ConnectionRegistry::OpenIfClosed(RegistryEntry entry, std::string_view password) {
    ado::Connection& connection = Connection(entry);
    // The password matters just when the connection is closed; one that is already open is not
    // checked against it.
    if (connection.State() == ado::kStateClosed) connection.Open(ado::DataSourceConnection(DatabasePath(entry)), "Admin", password);
}

void ConnectionRegistry::CloseIfOpen(RegistryEntry entry) {
    // For an entry other than Nimbo an empty slot gives null here and the call ends quietly, where
    // Connection would raise 91.
    ado::Connection* connection = entry == RegistryEntry::Nimbo ? &Connection(entry) : Slot(entry);
    if (connection && connection->State() != ado::kStateClosed) connection->Close();
}

void ConnectionRegistry::OpenServerIfClosed() {
    ado::Connection& server = ServerConnection();
    // Empty string, user and password: the connection reuses what start-up set on it.
    if (server.State() == ado::kStateClosed) server.Open("", "", "");
}

}  // namespace cv
