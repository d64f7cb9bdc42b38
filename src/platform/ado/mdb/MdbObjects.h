#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/ado/mdb/MdbHandle.h"

namespace cv::ado::mdb {

// Fills the handle's catalogue with the file's tables (not its queries, forms or links), each with
// its properties, as libmdb's own catalogue read would, but checking what that read trusts: the
// rows of the object table are read through our bounded row and long-value readers, and a
// property block is handed to libmdb only once its lengths hold together. pageCount bounds the
// scan. Raises the damaged-file error naming shown when the object table cannot be read.
void ReadTableCatalogue(MdbHandle* mdb, uint64_t pageCount, const std::string& shown);

// True when a stored property block ("KKD"/"MR2") can be parsed without reading outside it or
// looping: every record's length is at least its header and ends inside the block.
bool PropertyBlockIsSound(std::span<const unsigned char> block);

}  // namespace cv::ado::mdb
