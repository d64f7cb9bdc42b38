#pragma once

#include <string>
#include <string_view>

#include "platform/ado/mdb/MdbHandle.h"
#include "platform/variant/Variant.h"

namespace cv::ado::mdb {

// Decodes stored text to UTF-8: Jet 4/ACE text is UTF-16LE, possibly in the compressed form that
// starts with FF FE; Jet 3 text is in the file's code page (libmdb's converter does that one).
std::string DecodeText(MdbHandle* mdb, std::string_view stored);
// The same into out, replacing what it held but keeping its buffer.
void DecodeTextInto(MdbHandle* mdb, std::string_view stored, std::string& out);

// The value of one field of the row libmdb last read into the handle's page buffer, as the
// Variant of the column's ADO type, written over out (a text keeps out's string buffer). The field's bounds were checked against the page by the caller.
// A long value (memo, OLE) is followed across its pages whole; a chain that leaves the file or
// loops raises the damaged-file error naming shown.
void ReadFieldValue(MdbHandle* mdb, const MdbColumn& column, const MdbField& field, const std::string& shown,
                    Variant& out);

}  // namespace cv::ado::mdb
