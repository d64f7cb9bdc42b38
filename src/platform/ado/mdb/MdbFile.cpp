#include "platform/ado/mdb/MdbFile.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <fstream>

#include "platform/ado/mdb/MdbErrors.h"
#include "platform/ado/mdb/MdbTypes.h"

namespace cv::ado::mdb {

namespace {

constexpr size_t kSignatureOffset = 4;
constexpr size_t kVersionOffset = 0x14;
// The catalogue starts on page 2, so anything shorter than three pages cannot be read.
constexpr uint64_t kMinimumPages = 3;

// Checks the file header ourselves: libmdb reports a foreign or cut-short file only on stderr.
void CheckHeader(const std::string& hostPath, const std::string& shown) {
    struct stat info {};
    if (::stat(hostPath.c_str(), &info) != 0 || S_ISDIR(info.st_mode) || ::access(hostPath.c_str(), R_OK) != 0)
        ThrowMdb(MdbFailure::CannotOpen, shown);
    std::ifstream in(hostPath, std::ios::binary);
    std::array<char, 32> head{};
    in.read(head.data(), head.size());
    if (in.gcount() < static_cast<std::streamsize>(head.size())) ThrowMdb(MdbFailure::NotJetFile, shown);
    const std::string_view signature(head.data() + kSignatureOffset, 15);
    if (signature != "Standard Jet DB" && signature != "Standard ACE DB") ThrowMdb(MdbFailure::NotJetFile, shown);
    const auto version = static_cast<unsigned char>(head[kVersionOffset]);
    if (version > MDB_VER_ACCDB_2019) ThrowMdb(MdbFailure::NotJetFile, shown);
    const uint64_t pageSize = version == MDB_VER_JET3 ? 2048 : 4096;
    if (static_cast<uint64_t>(info.st_size) < kMinimumPages * pageSize)
        ThrowMdb(MdbFailure::Damaged, shown, "the file is shorter than its catalogue");
}

bool IsSystemTable(const MdbCatalogEntry& entry) {
    return mdb_is_system_table(const_cast<MdbCatalogEntry*>(&entry)) ||
           strncasecmp(entry.object_name, "MSys", 4) == 0;
}

}  // namespace

MdbFile::MdbFile(const std::string& hostPath, std::string shown) : shown_(std::move(shown)) {
    CheckHeader(hostPath, shown_);
    handle_.reset(mdb_open(hostPath.c_str(), MDB_NOFLAGS));
    if (!handle_) ThrowMdb(MdbFailure::NotJetFile, shown_);
    GPtrArray* catalogue = mdb_read_catalog(handle_.get(), MDB_TABLE);
    if (!catalogue) ThrowMdb(MdbFailure::Damaged, shown_, "the catalogue cannot be read");
    for (guint i = 0; i < catalogue->len; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(catalogue, i));
        if (entry && entry->object_type == MDB_TABLE) tables_.push_back(entry);
    }
}

bool MdbFile::IsJet3() const { return handle_->f->jet_version == MDB_VER_JET3; }

std::vector<TableInfo> MdbFile::Tables() const {
    std::vector<TableInfo> tables;
    for (const MdbCatalogEntry* entry : tables_)
        tables.push_back({entry->object_name, IsSystemTable(*entry) ? "SYSTEM TABLE" : "TABLE"});
    return tables;
}

MdbCatalogEntry* MdbFile::FindEntry(std::string_view name) const {
    for (MdbCatalogEntry* entry : tables_) {
        std::string_view candidate(entry->object_name);
        if (candidate.size() == name.size() && strncasecmp(candidate.data(), name.data(), name.size()) == 0)
            return entry;
    }
    ThrowMdb(MdbFailure::NoTable, shown_, name);
}

std::string MdbFile::CatalogueName(std::string_view name) const { return FindEntry(name)->object_name; }

TableDefHandle MdbFile::ReadTable(std::string_view name) const {
    MdbCatalogEntry* entry = FindEntry(name);
    TableDefHandle table(mdb_read_table(entry));
    if (!table) ThrowMdb(MdbFailure::Damaged, shown_, "table '" + std::string(name) + "'");
    if (table->num_cols > MDB_MAX_COLS || !mdb_read_columns(table.get()) || !table->columns ||
        table->columns->len != table->num_cols)
        ThrowMdb(MdbFailure::Damaged, shown_, "columns of table '" + std::string(name) + "'");
    return table;
}

std::vector<ColumnInfo> MdbFile::Columns(const MdbTableDef& table) const {
    std::vector<ColumnInfo> columns;
    for (guint i = 0; i < table.num_cols; ++i) {
        ColumnInfo info = DescribeColumn(*static_cast<MdbColumn*>(g_ptr_array_index(table.columns, i)), IsJet3());
        info.baseTable = table.name;
        info.baseColumn = info.name;
        columns.push_back(std::move(info));
    }
    return columns;
}

}  // namespace cv::ado::mdb
