#pragma once

#include <optional>
#include <string_view>

namespace cv {

// The source databases the connection registry keeps one connection for. KELMS has none.
enum class RegistryEntry { Main, Arch, Scan, Log, Parts, Desktop, Nimbo };

inline constexpr RegistryEntry kAllRegistryEntries[] = {RegistryEntry::Main,  RegistryEntry::Arch,
                                                       RegistryEntry::Scan,  RegistryEntry::Log,
                                                       RegistryEntry::Parts, RegistryEntry::Desktop,
                                                       RegistryEntry::Nimbo};

// The data source tag of an entry ("MAIN", "ARCH", ...), as stored in DBSOURCE columns.
const char* TagOf(RegistryEntry entry);

// The entry whose data source tag is the given word ("MAIN" ... "NIMBO", any letter case); nullopt
// for any other word, KELMS included.
std::optional<RegistryEntry> EntryOfTag(std::string_view tag);

// The operations that take a tag or database key. Each recognises its own set of literals; a
// literal it does not recognise takes the operation's "any other" case.
enum class TagUse { AttachCatalog, ReleaseCatalog, CloseDBTable, OpenDBTable };

// The entry a tag or key names for the given operation, compared without regard to case;
// nullopt when that operation does not recognise the literal.
std::optional<RegistryEntry> EntryForTag(TagUse use, std::string_view tagOrKey);

// Server mode: the data set lives on SQL Server and is reached through the data-set server
// connection. Provider kind "ADOSQL" (or its hyphenated spelling), in any letter case.
bool IsServerMode(std::string_view providerKind);

}  // namespace cv
