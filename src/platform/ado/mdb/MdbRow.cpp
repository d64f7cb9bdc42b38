#include "platform/ado/mdb/MdbRow.h"

#include "platform/ado/mdb/MdbErrors.h"
#include "platform/ado/mdb/MdbValues.h"

#include <algorithm>
#include <climits>

namespace cv::ado::mdb {

namespace {

// The row offset in a page's row table carries flags in its top bits.
constexpr int kRowOffsetMask = 0x1fff;
constexpr int kDeletedRow = 0x4000;

// A page map opens with its kind: a bitmap of pages from a first page (a 4-byte page number, then
// the bits), or a list of 4-byte numbers of pages that each hold such a bitmap.
constexpr unsigned char kInlineMap = 0;
constexpr unsigned char kPagedMap = 1;
constexpr size_t kInlineMapHeader = 5;
constexpr size_t kPagedMapHeader = 4;  // each map page: a 4-byte header, then its bitmap
constexpr unsigned char kDefinitionPage = 0x02;
constexpr unsigned char kDataPage = 0x01;
constexpr size_t kDataPageOwnerOffset = 4;  // a data page names its table's definition page here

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

// "row 3 on page 18 of table 'Orders'": where a damaged row lies.
std::string RowPlace(const MdbTableDef& table, int row) {
    return "row " + std::to_string(row) + " on page " + std::to_string(table.cur_phys_pg) + " of table '" +
           std::string(table.name) + "'";
}

uint16_t Read16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Rows from..to-1 of a data page (to past the page's row count: to its end) that the scan passed
// over. Only a deleted row may be passed over; any other is a row libmdb could not find or crack.
void CheckRowsPassedOver(MdbHandle* mdb, const MdbTableDef& table, const unsigned char* page, uint32_t pageNumber,
                         int from, int to, const std::string& shown) {
    const size_t countOffset = mdb->fmt->row_count_offset;
    const int rows = Read16(page + countOffset);
    for (int row = from; row < std::min(to, rows); ++row) {
        const size_t at = countOffset + 2 + 2 * static_cast<size_t>(row);
        if (at + 2 > static_cast<size_t>(mdb->fmt->pg_size) || (Read16(page + at) & kDeletedRow) == 0)
            ThrowMdb(MdbFailure::Damaged, shown,
                     "row " + std::to_string(row) + " on page " + std::to_string(pageNumber) + " of table '" +
                         std::string(table.name) + "' cannot be read");
    }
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
    if (row < 0 || mdb_find_row(mdb, row, &start, &size) != 0)
        ThrowMdb(MdbFailure::Damaged, shown, RowPlace(table, row) + " cannot be found");
    start &= kRowOffsetMask;
    if (static_cast<size_t>(start) + size > static_cast<size_t>(mdb->fmt->pg_size))
        ThrowMdb(MdbFailure::Damaged, shown, RowPlace(table, row) + " runs past its page");
    const int cracked = mdb_crack_row(&table, start, size, fields.data());
    if (cracked < 0) ThrowMdb(MdbFailure::Damaged, shown, RowPlace(table, row) + " cannot be read");
    // Each value is written over the one of the row before, so a text column reuses its buffer.
    values.resize(table.num_cols);
    const auto* page = mdb->pg_buf;
    for (guint i = 0; i < table.num_cols; ++i) {
        if (i < wanted.size() && !wanted[i]) {
            values[i] = Variant();
            continue;
        }
        MdbField& field = fields[i];
        const auto* column = static_cast<const MdbColumn*>(g_ptr_array_index(table.columns, i));
        if (!field.is_null && column->col_type != MDB_BOOL) {
            const auto* value = static_cast<const unsigned char*>(field.value);
            if (field.siz < 0 || !value || value < page ||
                value + field.siz > page + static_cast<size_t>(mdb->fmt->pg_size))
                ThrowMdb(MdbFailure::Damaged, shown,
                         "column '" + std::string(column->name) + "' of " + RowPlace(table, row));
        }
        ReadFieldValue(mdb, *column, field, shown, values[i]);
    }
}

void ScanWatch::AfterRow(MdbHandle* mdb, MdbTableDef& table, const std::string& shown) {
    const auto page = static_cast<uint32_t>(table.cur_phys_pg);
    const int row = static_cast<int>(table.cur_row) - 1;
    if (page != page_) {
        if (page_ != 0 && row_ + 1 < rows_) ReadAgainAndCheckRows(mdb, table, page_, row_ + 1, shown);
        PagesPassedOver(mdb, table, page_, page, shown);
        CheckRowsPassedOver(mdb, table, mdb->pg_buf, page, 0, row, shown);
        page_ = page;
        rows_ = Read16(mdb->pg_buf + mdb->fmt->row_count_offset);
    } else {
        CheckRowsPassedOver(mdb, table, mdb->pg_buf, page, row_ + 1, row, shown);
    }
    row_ = row;
    ++given_;
}

void ScanWatch::AtEnd(MdbHandle* mdb, MdbTableDef& table, const std::string& shown) {
    if (page_ != 0 && row_ + 1 < rows_) ReadAgainAndCheckRows(mdb, table, page_, row_ + 1, shown);
    PagesPassedOver(mdb, table, page_, 0, shown);
    CheckScanReachedEnd(mdb, table, shown);
}

void ScanWatch::CheckRowCount(MdbTableDef& table, const std::string& shown) const {
    if (given_ < table.num_rows)
        ThrowMdb(MdbFailure::Damaged, shown,
                 "the rows of table '" + std::string(table.name) + "' end early: " + std::to_string(given_) + " of " +
                     std::to_string(table.num_rows) + " rows could be read");
}

void ScanWatch::ReadAgainAndCheckRows(MdbHandle* mdb, MdbTableDef& table, uint32_t page, int from,
                                      const std::string& shown) {
    if (mdb_read_alt_pg(mdb, page) != mdb->fmt->pg_size)
        ThrowMdb(MdbFailure::Damaged, shown,
                 "page " + std::to_string(page) + " of table '" + std::string(table.name) + "' cannot be read");
    CheckRowsPassedOver(mdb, table, mdb->alt_pg_buf, page, from, INT_MAX, shown);
}

void ScanWatch::PagesPassedOver(MdbHandle* mdb, MdbTableDef& table, uint32_t after, uint32_t before,
                                const std::string& shown) {
    if (!table.usage_map || !table.entry) return;
    const auto owner = static_cast<uint32_t>(table.entry->table_pg);
    const auto mapSize = static_cast<unsigned int>(table.map_sz);
    for (gint32 next = mdb_map_find_next(mdb, table.usage_map, mapSize, after);
         next > 0 && (before == 0 || static_cast<uint32_t>(next) < before);
         next = mdb_map_find_next(mdb, table.usage_map, mapSize, static_cast<uint32_t>(next))) {
        const auto page = static_cast<uint32_t>(next);
        const bool read = mdb_read_alt_pg(mdb, page) == mdb->fmt->pg_size;
        if (!read || mdb->alt_pg_buf[0] != kDataPage || Read32(mdb->alt_pg_buf + kDataPageOwnerOffset) != owner)
            ThrowMdb(MdbFailure::Damaged, shown,
                     "page " + std::to_string(page) + " of table '" + std::string(table.name) + "' " +
                         (read ? "does not belong to it" : "cannot be read"));
        // A page of the table that gave no row may only hold deleted ones.
        CheckRowsPassedOver(mdb, table, mdb->alt_pg_buf, page, 0, INT_MAX, shown);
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
