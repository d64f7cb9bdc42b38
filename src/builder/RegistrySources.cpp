#include "builder/RegistrySources.h"

#include <string>

#include "dbaccess/ConnectionRegistry.h"
#include "dbaccess/EntryOpeners.h"
#include "dbaccess/TableAccess.h"
#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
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

void RegistrySources::Open(std::string_view tag) { OpenEntry(context_, EntryOf(tag)); }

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
