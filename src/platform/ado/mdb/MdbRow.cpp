#include "platform/ado/mdb/MdbRow.h"

#include "platform/ado/mdb/MdbErrors.h"
#include "platform/ado/mdb/MdbValues.h"

namespace cv::ado::mdb {

namespace {

// The row offset in a page's row table carries flags in its top bits.
constexpr int kRowOffsetMask = 0x1fff;

// A page map opens with its kind: a bitmap of pages from a first page (a 4-byte page number, then
// the bits), or a list of 4-byte numbers of pages that each hold such a bitmap.
constexpr unsigned char kInlineMap = 0;
constexpr unsigned char kPagedMap = 1;
constexpr size_t kInlineMapHeader = 5;
constexpr size_t kPagedMapHeader = 4;  // each map page: a 4-byte header, then its bitmap
constexpr unsigned char kDefinitionPage = 0x02;

uint32_t Read32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// True when any bit of bitmap is set for a page at or past pageCount; bit i stands for page
// firstPage + i.
bool NamesPagePastEnd(const unsigned char* bitmap, size_t bytes, uint64_t firstPage, uint64_t pageCount) {
    for (size_t i = 0; i < bytes; ++i) {
        if (bitmap[i] == 0) continue;
        for (int bit = 0; bit < 8; ++bit)
            if ((bitmap[i] >> bit & 1) && firstPage + i * 8 + static_cast<uint64_t>(bit) >= pageCount) return true;
    }
    return false;
}

}  // namespace

void CheckTableDefinition(MdbHandle* mdb, unsigned long page, uint64_t pageCount, const std::string& name,
                          const std::string& shown) {
    const std::string subject = "the definition of table '" + name + "'";
    if (page >= pageCount || mdb_read_pg(mdb, page) != mdb->fmt->pg_size || mdb->pg_buf[0] != kDefinitionPage)
        ThrowMdb(MdbFailure::Damaged, shown, subject);
    // Each map is named by a 4-byte page-and-row: the page in the upper three bytes.
    for (const uint16_t offset : {mdb->fmt->tab_usage_map_offset, mdb->fmt->tab_free_map_offset}) {
        if (static_cast<size_t>(offset) + 4 > static_cast<size_t>(mdb->fmt->pg_size) ||
            (Read32(mdb->pg_buf + offset) >> 8) >= pageCount)
            ThrowMdb(MdbFailure::Damaged, shown, subject);
    }
}

void CheckPageMap(MdbHandle* mdb, const MdbTableDef& table, uint64_t pageCount, const std::string& shown) {
    const std::string subject = "the page map of table '" + std::string(table.name) + "'";
    const unsigned char* map = table.usage_map;
    const size_t size = table.map_sz;
    if (!map || size == 0) ThrowMdb(MdbFailure::Damaged, shown, subject);
    // A page the map names past the end of the file reads as empty, and libmdb would pass over it
    // in silence: the rows it held would go missing without a word.
    if (map[0] == kInlineMap) {
        if (size < kInlineMapHeader) ThrowMdb(MdbFailure::Damaged, shown, subject);
        if (NamesPagePastEnd(map + kInlineMapHeader, size - kInlineMapHeader, Read32(map + 1), pageCount))
            ThrowMdb(MdbFailure::Damaged, shown, subject);
    } else if (map[0] == kPagedMap) {
        for (size_t at = 1, index = 0; at + 4 <= size; at += 4, ++index) {
            const uint32_t page = Read32(map + at);
            if (page == 0) continue;
            if (page >= pageCount || mdb_read_alt_pg(mdb, page) != mdb->fmt->pg_size)
                ThrowMdb(MdbFailure::Damaged, shown, subject);
            const size_t bitmapBytes = static_cast<size_t>(mdb->fmt->pg_size) - kPagedMapHeader;
            if (NamesPagePastEnd(mdb->alt_pg_buf + kPagedMapHeader, bitmapBytes, index * bitmapBytes * 8, pageCount))
                ThrowMdb(MdbFailure::Damaged, shown, subject);
        }
    }
}

// libmdb's row scan leaves the row's page in the handle's buffer but tells a null from an empty
// text only in the row's null mask, so the row is cracked again here to read the mask.
void ReadScannedRow(MdbHandle* mdb, MdbTableDef& table, std::vector<MdbField>& fields, const std::string& shown,
                    std::vector<Variant>& values, const std::vector<bool>& wanted) {
    // libmdb cracks a row into as many fields as the format allows, whatever the table holds.
    if (fields.size() < MDB_MAX_COLS) fields.resize(MDB_MAX_COLS);
    const int row = static_cast<int>(table.cur_row) - 1;
    int start = 0;
    size_t size = 0;
    if (row < 0 || mdb_find_row(mdb, row, &start, &size) != 0) ThrowMdb(MdbFailure::Damaged, shown, "a row cannot be found");
    start &= kRowOffsetMask;
    if (static_cast<size_t>(start) + size > static_cast<size_t>(mdb->fmt->pg_size))
        ThrowMdb(MdbFailure::Damaged, shown, "a row runs past its page");
    const int cracked = mdb_crack_row(&table, start, size, fields.data());
    if (cracked < 0) ThrowMdb(MdbFailure::Damaged, shown, "a row cannot be read");
    values.clear();
    values.reserve(table.num_cols);
    const auto* page = mdb->pg_buf;
    for (guint i = 0; i < table.num_cols; ++i) {
        if (i < wanted.size() && !wanted[i]) {
            values.emplace_back();
            continue;
        }
        MdbField& field = fields[i];
        const auto* column = static_cast<const MdbColumn*>(g_ptr_array_index(table.columns, i));
        if (!field.is_null && column->col_type != MDB_BOOL) {
            const auto* value = static_cast<const unsigned char*>(field.value);
            if (field.siz < 0 || !value || value < page ||
                value + field.siz > page + static_cast<size_t>(mdb->fmt->pg_size))
                ThrowMdb(MdbFailure::Damaged, shown, "a value of column '" + std::string(column->name) + "'");
        }
        values.push_back(ReadFieldValue(mdb, *column, field, shown));
    }
}

void CheckScanReachedEnd(MdbHandle* mdb, MdbTableDef& table, const std::string& shown) {
    if (!table.usage_map) return;
    const gint32 next = mdb_map_find_next(mdb, table.usage_map, static_cast<unsigned int>(table.map_sz), table.cur_phys_pg);
    if (next > 0)
        ThrowMdb(MdbFailure::Damaged, shown,
                 "the rows of table '" + std::string(table.name) + "' end early: page " + std::to_string(next) +
                     " cannot be read");
}

}  // namespace cv::ado::mdb
