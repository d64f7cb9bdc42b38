/*
 * Translates tag and key words into registry entries and back. EntryForTag walks a table whose
 * rows carry one flag per operation, so a word can be known to one operation and unknown to
 * another, while EntryOfTag knows just the plain tags that TagOf returns. Matching ignores letter
 * case, and an unmatched word gives nullopt, which leaves the fallback to the caller.
 */
#include "dbaccess/DataSourceTag.h"

#include "platform/TextCase.h"

namespace cv {
namespace {

// Which literal each operation recognises. The sets differ between operations on purpose: callers
// rely on, for example, "ARCHDB" leaving the archive open after a catalogue is released.
struct TagRow {
    std::string_view literal;
    RegistryEntry entry;
    bool attach;
    bool release;
    bool closeTable;
    bool openTable;
};

// Each literal has a single row, so the order of rows does not affect the result. For example,
// "maindb" gives Main for AttachCatalog, but nullopt for OpenDBTable because that flag is false in
// its row.
constexpr TagRow kTagRows[] = {
    {"MAIN", RegistryEntry::Main, true, true, true, true},
    {"TALDB", RegistryEntry::Main, true, false, true, true},
    {"MAINDB", RegistryEntry::Main, true, false, false, false},
    {"", RegistryEntry::Main, false, false, false, true},
    {"ARCH", RegistryEntry::Arch, true, true, true, true},
    {"ARCHDB", RegistryEntry::Arch, true, false, true, true},
    {"SCAN", RegistryEntry::Scan, true, true, true, true},
    {"SCANDB", RegistryEntry::Scan, true, false, true, true},
    {"LOG", RegistryEntry::Log, true, true, true, true},
    {"LOGDB", RegistryEntry::Log, true, true, true, true},
    {"PARTS", RegistryEntry::Parts, false, false, true, true},
    {"PARTSDB", RegistryEntry::Parts, false, false, true, true},
    {"NIMBO", RegistryEntry::Nimbo, true, true, true, true},
    {"NIMBODB", RegistryEntry::Nimbo, true, true, true, true},
    {"DESKTOP", RegistryEntry::Desktop, true, true, true, false},
    {"DESKTOPDB", RegistryEntry::Desktop, true, false, true, false},
    {"DESKTOP2000", RegistryEntry::Desktop, false, false, true, false},
};

bool Recognises(const TagRow& row, TagUse use) {
    switch (use) {
        case TagUse::AttachCatalog: return row.attach;
        case TagUse::ReleaseCatalog: return row.release;
        case TagUse::CloseDBTable: return row.closeTable;
        case TagUse::OpenDBTable: return row.openTable;
    }
    // Reached just for a value outside the enumerators; such an operation recognises no literal.
    return false;
}

}  // namespace

const char* TagOf(RegistryEntry entry) {
    switch (entry) {
        case RegistryEntry::Main: return "MAIN";
        case RegistryEntry::Arch: return "ARCH";
        case RegistryEntry::Scan: return "SCAN";
        case RegistryEntry::Log: return "LOG";
        case RegistryEntry::Parts: return "PARTS";
        case RegistryEntry::Desktop: return "DESKTOP";
        case RegistryEntry::Nimbo: return "NIMBO";
    }
    return "";
}

std::optional<RegistryEntry> EntryOfTag(std::string_view tag) {
    // Comparing against TagOf keeps both directions in step: "arch" gives Arch, while the key
    // "ARCHDB" gives nullopt here.
    for (RegistryEntry entry : kAllRegistryEntries) {
        if (EqualsNoCase(TagOf(entry), tag)) return entry;
    }
    return std::nullopt;
}

std::optional<RegistryEntry> EntryForTag(TagUse use, std::string_view tagOrKey) {
    for (const TagRow& row : kTagRows) {
        if (Recognises(row, use) && EqualsNoCase(row.literal, tagOrKey)) return row.entry;
    }
    return std::nullopt;
}

bool IsServerMode(std::string_view providerKind) {
    return EqualsNoCase(providerKind, "ADOSQL") || EqualsNoCase(providerKind, "ADO-SQL");
}

}  // namespace cv
