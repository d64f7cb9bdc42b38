#pragma once

#include <cstdint>
#include <string_view>

#include "dbaccess/DataAccessContext.h"

namespace cv {

namespace ado {
class Catalog;
}

// Binds the caller's catalogue to the connection of the database a tag or key names, opening that
// connection when it is closed. serverMode is set first: true for provider kind ADOSQL, where the
// catalogue goes to the data-set server connection whatever the tag, except for the desktop
// database, which is a local Jet file in every mode (serverMode then false). previousState gets
// the State of the bound connection before the call and is left as the caller set it when the tag
// names no entry (the catalogue then stays unbound). Failures pass to the caller; the outputs keep
// what they had been set to when the failure happened.
void AttachCatalog(DataAccessContext& context, std::string_view tag, std::string_view providerKind,
                   ado::Catalog& catalog, int32_t& previousState, bool& serverMode);

// Closes the connection that the matching AttachCatalog opened: nothing when previousState is not
// 0, nothing in server mode, and only for the tags that name an entry whose closer this is
// ("ARCHDB", "SCANDB" and "TALDB" leave their entry open). Call it after releasing the catalogue.
void ReleaseCatalog(DataAccessContext& context, std::string_view providerKind, std::string_view tag,
                    int32_t previousState);

}  // namespace cv
