#include "platform/ado/mdb/MdbFile.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ado/mdb/MdbErrors.h"
#include "platform/ado/mdb/MdbObjects.h"
#include "platform/ado/mdb/MdbPassword.h"
#include "platform/ado/mdb/MdbRow.h"
#include "platform/ado/mdb/MdbTypes.h"
#include "platform/ado/mdb/MdbValues.h"
#include "platform/os/UniqueFd.h"

namespace cv::ado::mdb {

namespace {

constexpr size_t kSignatureOffset = 4;
constexpr size_t kVersionOffset = 0x14;
// The catalogue's table definition is on page 2, so anything shorter than three pages cannot be read.
constexpr unsigned long kCataloguePage = 2;
constexpr uint64_t kMinimumPages = kCataloguePage + 1;
constexpr unsigned char kTableDefinitionPage = 0x02;

// What the first page says, read by us before libmdb sees the file.
struct Header {
    uint64_t pageSize = 0;
    uint64_t pageCount = 0;
    bool jet3 = false;
    bool ace = false;
    HeaderProtection protection;
};

// Reads up to size bytes from the start of the file into into; how many it read (0 when the file
// cannot be opened).
std::size_t ReadFileStart(const std::string& hostPath, char* into, std::size_t size) {
    UniqueFd fd(::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return 0;
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd.Get(), into + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

// Checks the first page ourselves: libmdb reports a foreign or cut-short file only on stderr, and
// reads whatever page numbers it is given.
Header ReadHeader(const std::string& hostPath, const std::string& shown) {
    struct stat info {};
    if (::stat(hostPath.c_str(), &info) != 0 || S_ISDIR(info.st_mode) || ::access(hostPath.c_str(), R_OK) != 0)
        ThrowMdb(MdbFailure::CannotOpen, shown);
    // A pipe would block the read below, a device never end: neither is a database.
    if (!S_ISREG(info.st_mode)) ThrowMdb(MdbFailure::NotJetFile, shown);
    std::string page(MDB_PGSIZE, '\0');
    page.resize(ReadFileStart(hostPath, page.data(), page.size()));
    if (page.size() < kVersionOffset + 1 || page[0] != '\0') ThrowMdb(MdbFailure::NotJetFile, shown);
    const std::string_view signature = std::string_view(page).substr(kSignatureOffset, 15);
    if (signature != "Standard Jet DB" && signature != "Standard ACE DB") ThrowMdb(MdbFailure::NotJetFile, shown);
    const auto version = static_cast<unsigned char>(page[kVersionOffset]);
    if (version > MDB_VER_ACCDB_2019) ThrowMdb(MdbFailure::NotJetFile, shown);

    Header header;
    header.jet3 = version == MDB_VER_JET3;
    header.ace = version >= MDB_VER_ACCDB_2007;
    header.pageSize = header.jet3 ? 2048 : 4096;
    const auto size = static_cast<uint64_t>(info.st_size);
    if (size < kMinimumPages * header.pageSize) ThrowMdb(MdbFailure::Damaged, shown, "the file is shorter than its catalogue");
    // Every page is written whole; a file that ends inside one has been cut short.
    if (size % header.pageSize != 0) ThrowMdb(MdbFailure::Damaged, shown, "the file ends inside a page");
    header.pageCount = size / header.pageSize;
    const auto* bytes = reinterpret_cast<const unsigned char*>(page.data());
    header.protection = ReadHeaderProtection({bytes, page.size()}, header.jet3);
    return header;
}

bool IsSystemTable(const MdbCatalogEntry& entry) {
    return mdb_is_system_table(const_cast<MdbCatalogEntry*>(&entry)) ||
           strncasecmp(entry.object_name, "MSys", 4) == 0;
}

}  // namespace

MdbFile::MdbFile(const std::string& hostPath, std::string shown, std::optional<std::string_view> password)
    : shown_(std::move(shown)) {
    Header header = ReadHeader(hostPath, shown_);
    pageCount_ = header.pageCount;
    const bool protectedFile = !header.protection.storedPassword.empty() || header.protection.encodingKey != 0;
    handle_.reset(mdb_open(hostPath.c_str(), MDB_NOFLAGS));
    if (!handle_) ThrowMdb(MdbFailure::NotJetFile, shown_);
    // libmdb decodes pages under the file's own key; a later format's real encryption it cannot
    // undo, and the catalogue then reads as noise.
    if (mdb_read_pg(handle_.get(), kCataloguePage) <= 0 || handle_->pg_buf[0] != kTableDefinitionPage) {
        if (header.ace && protectedFile) ThrowMdb(MdbFailure::Encrypted, shown_);
        ThrowMdb(MdbFailure::Damaged, shown_, "the catalogue page is not a table definition");
    }
    if (password) CheckPassword(header.protection.storedPassword, *password);

    ReadTableCatalogue(handle_.get(), pageCount_, shown_);
    GPtrArray* catalogue = handle_->catalog;
    for (guint i = 0; i < catalogue->len; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(catalogue, i));
        if (entry && entry->object_type == MDB_TABLE) tables_.push_back(entry);
    }
}

// Jet compares passwords exactly, letter case included. A file without a password opens with any.
void MdbFile::CheckPassword(const std::string& stored, std::string_view given) const {
    if (stored.empty()) return;
    std::string expected = DecodeText(handle_.get(), stored);
    const bool matches = SameSecret(expected, given);
    WipeSecret(expected);
    if (!matches) ThrowMdb(MdbFailure::BadPassword, shown_);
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
    const std::string subject = "table '" + std::string(name) + "'";
    if (entry->table_pg < kCataloguePage) ThrowMdb(MdbFailure::Damaged, shown_, subject);
    CheckTableDefinition(handle_.get(), entry->table_pg, pageCount_, entry->object_name, shown_);
    TableDefHandle table(mdb_read_table(entry));
    if (!table) ThrowMdb(MdbFailure::Damaged, shown_, subject);
    CheckPageMap(handle_.get(), *table, pageCount_, shown_);
    if (table->num_cols > MDB_MAX_COLS || !mdb_read_columns(table.get()) || !table->columns ||
        table->columns->len != table->num_cols)
        ThrowMdb(MdbFailure::Damaged, shown_, "columns of " + subject);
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
