#include "builder/RegistrySources.h"

#include <string>

#include "dbaccess/ConnectionRegistry.h"
#include "dbaccess/EntryOpeners.h"
#include "dbaccess/TableAccess.h"
#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "environment/WorkstationConfig.h"
#include "platform/ado/DataTypes.h"

namespace cv::builder {

namespace {

// The runs only pass the registry's own tags; anything else is a fault of the caller, reported as
// the unset object it would have met.
RegistryEntry EntryOf(std::string_view tag) {
    if (auto entry = EntryOfTag(tag)) return *entry;
    throw ComError(err::kObjectNotSet, "Object variable or With block variable not set");
}

}  // namespace

ado::Connection& RegistrySources::Connection(std::string_view tag) {
    const RegistryEntry entry = EntryOf(tag);
    if (!context_.registry.HasConnection(entry)) return context_.registry.CreateConnection(entry);
    return context_.registry.Connection(entry);
}

void RegistrySources::Open(std::string_view tag) {
    const RegistryEntry entry = EntryOf(tag);
    if (entry == RegistryEntry::Nimbo) {
        OpenNimboSource();
        return;
    }
    OpenEntry(context_, entry);
}

// The Nimbo database is found where InitNimbo looks for it (DataPath + "\Nimbo.mdb"), so a
// transfer reaches it without the schema step having run first. Unlike start-up's opener, a
// failure to open it is an error of the caller's step, never the end of the program.
void RegistrySources::OpenNimboSource() {
    ado::Connection& nimbo = Connection("NIMBO");
    if (nimbo.State() != ado::kStateClosed) return;
    if (context_.registry.DatabasePath(RegistryEntry::Nimbo).empty()) {
        context_.registry.SetDatabasePath(RegistryEntry::Nimbo, context_.config.DataPath + "\\Nimbo.mdb");
        nimbo.SetProvider(context_.providerString);
    }
    nimbo.Open(context_.registry.DatabasePath(RegistryEntry::Nimbo), "Admin", "");
}

void RegistrySources::Close(std::string_view tag) { CloseEntry(context_, EntryOf(tag)); }

void RegistrySources::InitNimbo() { cv::InitNimbo(context_); }

void RegistrySources::RenewScanConnection() {
    const std::string provider = context_.providerString;
    ado::Connection& scan = context_.registry.CreateConnection(RegistryEntry::Scan);
    scan.SetProvider(provider);
    scan.SetCursorLocation(ado::kUseClient);
}

OpenedTable RegistrySources::OpenDBTable(std::string_view table, std::string_view key) {
    std::string name(table);
    const cv::OpenedTable opened = cv::OpenDBTable(context_, name, key);
    return OpenedTable{opened.Connection(), name, opened.previousState == 0};
}

void RegistrySources::CloseDBTable(std::string_view key) { cv::CloseDBTable(context_, key); }

}  // namespace cv::builder
