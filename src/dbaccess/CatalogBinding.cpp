/*
 * Binds a catalogue to the connection behind a tag and later decides whether that connection is
 * closed again. The caller carries previousState from AttachCatalog to ReleaseCatalog, where only
 * a closed state lets the close go ahead.
 */
#include "dbaccess/CatalogBinding.h"

#include "dbaccess/ConnectionRegistry.h"
#include "dbaccess/EntryOpeners.h"
#include "platform/ado/Catalog.h"

namespace cv {

void AttachCatalog(DataAccessContext& context, std::string_view tag, std::string_view providerKind,
                   ado::Catalog& catalog, int32_t& previousState, bool& serverMode) {
    ConnectionRegistry& registry = context.registry;
    serverMode = IsServerMode(providerKind);
    if (const auto entry = EntryForTag(TagUse::AttachCatalog, tag)) {
        const bool desktop = *entry == RegistryEntry::Desktop;
        // In server mode any entry but the desktop's skips this block and is bound to the server
        // connection below.
        if (desktop || !serverMode) {
            // Read before OpenEntry, since afterwards the state no longer tells whether this call
            // opened the connection.
            previousState = registry.Connection(*entry).State();
            if (previousState == ado::kStateClosed) OpenEntry(context, *entry);
            catalog.SetActiveConnection(registry.Connection(*entry));
        }
        // Keeps the block below from rebinding the desktop catalogue to the server connection.
        if (desktop) serverMode = false;
    }
    if (serverMode) {
        previousState = registry.ServerConnection().State();
        registry.OpenServerIfClosed();
        catalog.SetActiveConnection(registry.ServerConnection());
    }
}

void ReleaseCatalog(DataAccessContext& context, std::string_view providerKind, std::string_view tag,
                    int32_t previousState) {
    if (previousState != ado::kStateClosed) return;
    if (IsServerMode(providerKind)) return;
    if (const auto entry = EntryForTag(TagUse::ReleaseCatalog, tag)) CloseEntry(context, *entry);
}

}  // namespace cv
