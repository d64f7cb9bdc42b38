#include "platform/ado/mdb/MdbObjects.h"

#include <strings.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "platform/ado/mdb/MdbErrors.h"
#include "platform/ado/mdb/MdbRow.h"

namespace cv::ado::mdb {

namespace {

constexpr unsigned long kObjectTablePage = 2;
// Object ids keep the table's definition page in their low 24 bits.
constexpr uint32_t kObjectPageMask = 0x00FFFFFF;

// Property block layout: a 4-byte signature, then records of a 32-bit length (header included)
// and a 16-bit type.
constexpr size_t kBlockSignature = 4;
constexpr size_t kRecordHeader = 6;
constexpr uint16_t kNamesRecord = 0x80;
// Inside a property record: a 4-byte length and type, a 16-bit name length, the name, then values
// of a 16-bit length, a byte, a type byte, a 16-bit name index and a 16-bit data length.
constexpr size_t kPropertyRecordHead = 6;
constexpr size_t kValueHeader = 8;

uint32_t Read16(const unsigned char* p) { return static_cast<uint32_t>(p[0] | p[1] << 8); }
uint32_t Read32(const unsigned char* p) { return Read16(p) | Read16(p + 2) << 16; }

// The least data a property value of each type must carry. libmdb reads some types through the
// page buffer rather than the block; those are accepted only where that read stays inside the
// buffer, and types it does not know it skips.
bool ValueIsSound(int type, size_t dataSize, size_t offsetInRecord) {
    switch (type) {
        case MDB_BOOL:
        case MDB_BYTE:
            return dataSize >= 1;
        case MDB_INT:
            return dataSize >= 2;
        case MDB_LONGINT:
        case MDB_COMPLEX:
        case MDB_FLOAT:
            return dataSize >= 4;
        case MDB_DOUBLE:
        case MDB_DATETIME:
            return dataSize >= 8;
        case MDB_REPID:
            return dataSize >= 16;
        case MDB_TEXT:
        case MDB_MEMO:
        case MDB_BINARY:
            return true;
        default:
            return offsetInRecord + 32 <= static_cast<size_t>(MDB_PGSIZE);
    }
}

using Names = std::vector<std::string_view>;

// The names of a names record (each a 16-bit length and its bytes), or nullopt when one runs past
// the record.
std::optional<Names> NamesInRecord(std::span<const unsigned char> body) {
    Names names;
    for (size_t pos = 0; pos < body.size();) {
        if (pos + 2 > body.size()) return std::nullopt;
        const size_t length = Read16(&body[pos]);
        if (pos + 2 + length > body.size()) return std::nullopt;
        names.emplace_back(reinterpret_cast<const char*>(&body[pos + 2]), length);
        pos += 2 + length;
    }
    return names;
}

// Every value names a property by its index in the names record before it, and names each
// property once (libmdb loses track of memory when a property comes twice).
bool PropertyRecordIsSound(std::span<const unsigned char> body, const Names& names) {
    if (body.size() < kPropertyRecordHead) return false;
    size_t pos = kPropertyRecordHead + Read16(&body[4]);
    if (pos > body.size()) return false;
    std::set<std::string_view> seen;
    while (pos < body.size()) {
        if (pos + kValueHeader > body.size()) return false;
        const size_t length = Read16(&body[pos]);
        const size_t dataSize = Read16(&body[pos + 6]);
        if (length < kValueHeader || pos + length > body.size() || kValueHeader + dataSize > length) return false;
        const size_t name = Read16(&body[pos + 4]);
        if (name >= names.size() || !seen.insert(names[name]).second) return false;
        if (!ValueIsSound(body[pos + 3], dataSize, pos + kValueHeader)) return false;
        pos += length;
    }
    return true;
}

// The integer in a catalogue column; a null or non-numeric value reads as 0.
int32_t IntegerOf(const Variant& value) {
    if (value.IsNull() || !value.IsNumeric()) return 0;
    return value.CLng();
}

std::optional<size_t> FindColumn(const MdbTableDef& table, const char* name) {
    for (guint i = 0; i < table.num_cols; ++i) {
        const auto* column = static_cast<const MdbColumn*>(g_ptr_array_index(table.columns, i));
        if (strcasecmp(column->name, name) == 0) return i;
    }
    return std::nullopt;
}

}  // namespace

bool PropertyBlockIsSound(std::span<const unsigned char> block) {
    if (block.size() < kBlockSignature) return false;
    if (std::memcmp(block.data(), "KKD", 4) != 0 && std::memcmp(block.data(), "MR2", 4) != 0) return false;
    std::optional<Names> names;  // none until a names record has been read
    for (size_t pos = kBlockSignature; pos < block.size();) {
        if (pos + kRecordHeader > block.size()) return false;
        const size_t length = Read32(&block[pos]);
        if (length < kRecordHeader || length > block.size() - pos) return false;
        const uint32_t type = Read16(&block[pos + 4]);
        const auto body = block.subspan(pos + kRecordHeader, length - kRecordHeader);
        if (type == kNamesRecord) {
            names = NamesInRecord(body);
            if (!names) return false;
        } else if (type <= 2) {
            if (!names || !PropertyRecordIsSound(body, *names)) return false;
        }
        pos += length;
    }
    return true;
}

void ReadTableCatalogue(MdbHandle* mdb, uint64_t pageCount, const std::string& shown) {
    mdb_free_catalog(mdb);
    mdb->catalog = g_ptr_array_new();
    mdb->num_catalog = 0;

    // The object table describes itself on a fixed page; a stand-in entry lets libmdb read it.
    MdbCatalogEntry objects{};
    objects.mdb = mdb;
    objects.object_type = MDB_TABLE;
    objects.table_pg = kObjectTablePage;
    std::snprintf(objects.object_name, sizeof objects.object_name, "%s", "MSysObjects");
    CheckTableDefinition(mdb, kObjectTablePage, pageCount, objects.object_name, shown);
    TableDefHandle table(mdb_read_table(&objects));
    if (!table || table->num_cols > MDB_MAX_COLS || !mdb_read_columns(table.get()) || !table->columns ||
        table->columns->len != table->num_cols)
        ThrowMdb(MdbFailure::Damaged, shown, "the catalogue cannot be read");
    CheckPageMap(mdb, *table, pageCount, shown);
    const auto id = FindColumn(*table, "Id");
    const auto name = FindColumn(*table, "Name");
    const auto type = FindColumn(*table, "Type");
    const auto flags = FindColumn(*table, "Flags");
    const auto properties = FindColumn(*table, "LvProp");  // absent in some older files
    if (!id || !name || !type || !flags) ThrowMdb(MdbFailure::Damaged, shown, "the catalogue lacks its columns");

    // No page holds more rows than its row table can list; a scan beyond that is going round.
    const uint64_t maxRows = pageCount * (static_cast<uint64_t>(mdb->fmt->pg_size) / 2);
    std::vector<MdbField> fields;
    std::vector<Variant> values;
    mdb_rewind_table(table.get());
    ScanWatch watch;
    for (uint64_t rows = 0; mdb_fetch_row(table.get()); ++rows) {
        if (rows >= maxRows) ThrowMdb(MdbFailure::Damaged, shown, "the catalogue does not end");
        watch.AfterRow(mdb, *table, shown);
        ReadScannedRow(mdb, *table, fields, shown, values);
        if (IntegerOf(values[*type]) != MDB_TABLE) continue;
        auto* entry = static_cast<MdbCatalogEntry*>(g_malloc0(sizeof(MdbCatalogEntry)));
        entry->mdb = mdb;
        entry->object_type = MDB_TABLE;
        const std::string objectName = values[*name].IsNull() ? std::string() : values[*name].CStr();
        std::snprintf(entry->object_name, sizeof entry->object_name, "%s", objectName.c_str());
        entry->table_pg = static_cast<uint32_t>(IntegerOf(values[*id])) & kObjectPageMask;
        entry->flags = IntegerOf(values[*flags]);
        // Added before its properties are read, so the handle releases it whatever happens next.
        g_ptr_array_add(mdb->catalog, entry);
        ++mdb->num_catalog;
        if (!properties || values[*properties].type() != Variant::Type::Binary) continue;
        Bytes block = values[*properties].Get<Bytes>();
        if (block.empty()) continue;
        if (!PropertyBlockIsSound(block))
            ThrowMdb(MdbFailure::Damaged, shown, "the properties of '" + objectName + "'");
        entry->props = mdb_kkd_to_props(mdb, block.data(), block.size());
    }
    watch.AtEnd(mdb, *table, shown);
    // A catalogue always lists the file's own tables: one that reads empty lost its page map.
    if (mdb->num_catalog == 0) ThrowMdb(MdbFailure::Damaged, shown, "the catalogue's rows end early: none could be read");
}

}  // namespace cv::ado::mdb
