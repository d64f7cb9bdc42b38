#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ado/mdb/MdbHandle.h"
#include "platform/variant/Variant.h"

namespace cv::ado::mdb {

// Checks a table's definition page before libmdb reads it: it must be a definition, and the rows
// holding its page maps must lie inside the file (libmdb reads a map from a page it failed to read
// as whatever its buffer last held, and a table would then read as empty). Raises the
// damaged-file error naming shown, with name as the table concerned.
void CheckTableDefinition(MdbHandle* mdb, unsigned long page, uint64_t pageCount, const std::string& name,
                          const std::string& shown);

// Checks a table's page map before libmdb scans by it: libmdb reads a map that is missing or too
// short for its kind past its end, ends the whole program when a map page cannot be read, and
// skips a listed page past the end of the file without a word. Raises the damaged-file error
// naming shown. Uses the handle's second page buffer, which a scan does not keep.
void CheckPageMap(MdbHandle* mdb, const MdbTableDef& table, uint64_t pageCount, const std::string& shown);

// Reads the row libmdb's scan (mdb_fetch_row) last stopped on: every column of table, in
// definition order, into values. fields is scratch space the caller keeps between rows. When
// wanted is not empty, a column it marks false is not read and stays Empty. Raises the
// damaged-file error naming shown when the row or a value lies outside its page.
void ReadScannedRow(MdbHandle* mdb, MdbTableDef& table, std::vector<MdbField>& fields, const std::string& shown,
                    std::vector<Variant>& values, const std::vector<bool>& wanted = {});

// Follows libmdb's row scan (mdb_fetch_row) of one table and checks what it passed over. libmdb
// passes over, with at most a warning on stderr, a page of the table's page map that is not a data
// page of the table (overwritten, or one byte of its header flipped) and a row it cannot find or
// crack, and with them their rows. Only deleted rows may be passed over; anything else raises the
// damaged-file error naming shown, the table and the page. Uses the handle's second page buffer.
class ScanWatch {
public:
    // After each row the scan gives.
    void AfterRow(MdbHandle* mdb, MdbTableDef& table, const std::string& shown);
    // Once the scan has ended; includes CheckScanReachedEnd.
    void AtEnd(MdbHandle* mdb, MdbTableDef& table, const std::string& shown);
    // Once the scan of a user table has ended: the table definition counts the table's rows, and a
    // damaged page map (its usage map wiped, say) gives libmdb fewer pages to scan, ending the scan
    // early without a word. The system catalogue is left out: files that read soundly elsewhere
    // count its rows loosely.
    void CheckRowCount(MdbTableDef& table, const std::string& shown) const;

private:
    static void ReadAgainAndCheckRows(MdbHandle* mdb, MdbTableDef& table, uint32_t page, int from,
                                      const std::string& shown);
    static void PagesPassedOver(MdbHandle* mdb, MdbTableDef& table, uint32_t after, uint32_t before,
                                const std::string& shown);

    uint32_t page_ = 0;  // the page of the last row given
    int64_t given_ = 0;  // the rows the scan gave
    int row_ = -1;       // its number there
    int rows_ = 0;       // the rows that page lists
};

// Called once libmdb's scan of table has stopped. libmdb ends a scan quietly when the next page of
// the table's page map cannot be read (it lies past the end of a cut file, say); that raises the
// damaged-file error here, rather than passing a partial table off as a whole one.
void CheckScanReachedEnd(MdbHandle* mdb, MdbTableDef& table, const std::string& shown);

}  // namespace cv::ado::mdb
