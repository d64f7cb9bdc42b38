#pragma once

#include "dbaccess/DataAccessContext.h"
#include "dbaccess/DataSourceTag.h"

namespace cv {

// The opener of an entry: opens its connection with the entry's database path, user "Admin" and
// an empty password when it is closed. MAIN's opener does nothing (start-up keeps it open);
// NIMBO's is OpenNimbo. No handling of its own: failures reach the caller.
void OpenEntry(DataAccessContext& context, RegistryEntry entry);

// The closer of an entry: closes its connection when it is open. The closers of MAIN and DESKTOP
// do nothing, as those stay open for the whole run; NIMBO's creates the object first if needed.
void CloseEntry(DataAccessContext& context, RegistryEntry entry);

// Opens the Nimbo database when it is closed, in provider kind ADOACCESS only. A general provider
// failure (E_FAIL) shows the provider's messages and ends the program; any other failure shows an
// "OpenNimbo:" box and returns with the entry closed.
void OpenNimbo(DataAccessContext& context);

// Sets the Nimbo database path (DataPath + "\Nimbo.mdb") and opens it. A missing file shows
// "Main Nimbo Database Missing", records the last user and ends the program.
void InitNimbo(DataAccessContext& context);

}  // namespace cv
