#include "platform/ado/mdb/MdbCatalog.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/ado/mdb/MdbErrors.h"
#include "platform/ado/mdb/MdbRow.h"

namespace cv::ado::mdb {

namespace {

// "f_" + 32 hexadecimal digits + "_Data": where the engine keeps the values of an attachment or
// multi-valued column. Such a table is part of its column, not a table of its own: Access never
// shows it and it cannot be read or copied apart from the table that owns the column.
bool IsComplexColumnStorage(std::string_view name) {
    if (name.size() != 2 + 32 + 5 || !name.starts_with("f_") || !name.ends_with("_Data")) return false;
    return std::all_of(name.begin() + 2, name.begin() + 34, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

std::string TableTypeOf(int objectType, uint32_t flags, std::string_view name) {
    switch (objectType) {
        case kObjectLocalTable:
            if (flags & kFlagEngineSystem) return IsComplexColumnStorage(name) ? std::string() : "SYSTEM TABLE";
            // Access hides every MSys* name, and keeps tables it has dropped or uses as scratch under
            // "~" names until the file is compacted: all of them are its own, flagged or not.
            if ((flags & kFlagApplicationSystem) || name.starts_with('~') ||
                (name.size() >= 4 && strncasecmp(name.data(), "MSys", 4) == 0))
                return "ACCESS TABLE";
            return "TABLE";
        case kObjectJetLink:
            return "LINK";
        case kObjectOdbcLink:
            return "PASS-THROUGH";
        default:
            return {};
    }
}

// libmdb's own catalogue keeps local tables only and folds the Type values of forms and reports
// onto those of linked tables, so the object table is read here with the values as stored.
std::vector<TableInfo> MdbCatalog::Tables() {
    TableDefHandle objects = file_.ReadTable("MSysObjects");
    // libmdb writes up to its bind size into every bound buffer.
    const size_t bindSize = file_.Handle()->bind_size;
    std::string name(bindSize + 1, '\0'), type(bindSize + 1, '\0'), flags(bindSize + 1, '\0');
    if (mdb_bind_column_by_name(objects.get(), const_cast<char*>("Name"), name.data(), nullptr) < 0 ||
        mdb_bind_column_by_name(objects.get(), const_cast<char*>("Type"), type.data(), nullptr) < 0)
        ThrowMdb(MdbFailure::Damaged, file_.Shown(), "the catalogue cannot be read");
    const bool haveFlags = mdb_bind_column_by_name(objects.get(), const_cast<char*>("Flags"), flags.data(), nullptr) >= 0;
    std::vector<TableInfo> tables;
    mdb_rewind_table(objects.get());
    while (mdb_fetch_row(objects.get())) {
        const std::string rowName(name.c_str());
        // Flags is a signed Long as stored; the bits are what count.
        const auto rowFlags = haveFlags ? static_cast<uint32_t>(std::strtoll(flags.c_str(), nullptr, 10)) : 0u;
        std::string rowType = TableTypeOf(std::atoi(type.c_str()), rowFlags, rowName);
        if (!rowType.empty() && !rowName.empty()) tables.push_back({rowName, std::move(rowType)});
    }
    CheckScanReachedEnd(file_.Handle(), *objects, file_.Shown());
    return tables;
}

std::vector<ColumnInfo> MdbCatalog::Columns(const std::string& table) {
    TableDefHandle definition = file_.ReadTable(table);
    return file_.Columns(*definition);
}

void MdbCatalog::Refuse() const { ThrowMdb(MdbFailure::ReadOnly, file_.Shown()); }

void MdbCatalog::AppendTable(const std::string&, const std::vector<ColumnInfo>&) { Refuse(); }
void MdbCatalog::DeleteTable(const std::string&) { Refuse(); }
void MdbCatalog::AppendColumn(const std::string&, const ColumnInfo&) { Refuse(); }
void MdbCatalog::DeleteColumn(const std::string&, const std::string&) { Refuse(); }
void MdbCatalog::RenameColumn(const std::string&, const std::string&, const std::string&) { Refuse(); }
void MdbCatalog::SetColumnProperty(const std::string&, const std::string&, const std::string&, const Variant&) {
    Refuse();
}

}  // namespace cv::ado::mdb
