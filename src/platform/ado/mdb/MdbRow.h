#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ado/mdb/MdbHandle.h"
#include "platform/variant/Variant.h"

namespace cv::ado::mdb {

// Checks a table's page map before libmdb scans by it: libmdb reads a map that is missing or too
// short for its kind past its end, and ends the whole program when a page the map names cannot be
// read. Raises the damaged-file error naming shown.
void CheckPageMap(const MdbTableDef& table, uint64_t pageCount, const std::string& shown);

// Reads the row libmdb's scan (mdb_fetch_row) last stopped on: every column of table, in
// definition order, into values. fields is scratch space the caller keeps between rows. Raises the
// damaged-file error naming shown when the row or a value lies outside its page.
void ReadScannedRow(MdbHandle* mdb, MdbTableDef& table, std::vector<MdbField>& fields, const std::string& shown,
                    std::vector<Variant>& values);

// Called once libmdb's scan of table has stopped. libmdb ends a scan quietly when the next page of
// the table's page map cannot be read (it lies past the end of a cut file, say); that raises the
// damaged-file error here, rather than passing a partial table off as a whole one.
void CheckScanReachedEnd(MdbHandle* mdb, MdbTableDef& table, const std::string& shown);

}  // namespace cv::ado::mdb
