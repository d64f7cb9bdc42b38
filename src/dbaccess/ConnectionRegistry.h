#pragma once

#include <array>
#include <memory>
#include <string>

#include "dbaccess/DataSourceTag.h"
#include "platform/ado/Connection.h"

namespace cv {

class DriveMap;

// The program's long-lived connections to the data set: one per source database (the registry
// entries) and, in server mode, the data-set server connection. Start-up creates the connection
// objects, sets their providers and paths and opens MAIN and DESKTOP; everything later reaches a
// source database only through here. An entry's object may be absent (start-up creates only those
// its provider kind needs); asking for an absent one raises 91, as using an unset object did.
class ConnectionRegistry {
public:
    explicit ConnectionRegistry(const DriveMap& drives) : drives_(&drives) {}

    ConnectionRegistry(const ConnectionRegistry&) = delete;
    ConnectionRegistry& operator=(const ConnectionRegistry&) = delete;

    // Puts a new, closed connection object into the entry in place of any held there (which is
    // closed first) and returns it.
    ado::Connection& CreateConnection(RegistryEntry entry);
    bool HasConnection(RegistryEntry entry) const { return Slot(entry) != nullptr; }
    // The entry's object; 91 when there is none. NIMBO's object is created the first time it is
    // asked for.
    ado::Connection& Connection(RegistryEntry entry);
    // The State of the entry's connection (91 when there is no object).
    int State(RegistryEntry entry) { return Connection(entry).State(); }

    // The full file name passed as the connection string whenever the entry is opened.
    const std::string& DatabasePath(RegistryEntry entry) const { return paths_[Index(entry)]; }
    void SetDatabasePath(RegistryEntry entry, std::string path) { paths_[Index(entry)] = std::move(path); }

    // The data-set server connection of server mode; start-up creates it and sets its properties.
    ado::Connection& CreateServerConnection();
    bool HasServerConnection() const { return server_ != nullptr; }
    ado::Connection& ServerConnection();  // 91 when there is none

    // Opens the entry's connection with its database path when it is closed, with user "Admin" and
    // the given password (empty for every opener; the main database takes the data set password).
    // Failures pass to the caller.
    void OpenIfClosed(RegistryEntry entry, std::string_view password = "");
    // Closes the entry's connection when it is open (an absent object is left absent).
    void CloseIfOpen(RegistryEntry entry);

    // Opens the server connection when it is closed, reusing the properties set at start-up.
    void OpenServerIfClosed();

    const DriveMap& Drives() const { return *drives_; }

private:
    static std::size_t Index(RegistryEntry entry) { return static_cast<std::size_t>(entry); }
    ado::Connection* Slot(RegistryEntry entry) const { return connections_[Index(entry)].get(); }

    const DriveMap* drives_;
    std::array<std::unique_ptr<ado::Connection>, std::size(kAllRegistryEntries)> connections_;
    std::array<std::string, std::size(kAllRegistryEntries)> paths_;
    std::unique_ptr<ado::Connection> server_;
};

}  // namespace cv
