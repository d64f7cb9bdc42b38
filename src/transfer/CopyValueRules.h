#pragma once

#include <string_view>

#include "platform/variant/Variant.h"

namespace cv {

// The value a missing source value of this ADO type becomes: 0 for the numbers and Yes/No,
// "01/01/1900" for the dates, "00" for a text field named SHEETNO, "0" for REVDESCRIPTION, the
// empty text otherwise (Memo and Currency included).
Variant CopyTypeDefault(int adoType, std::string_view fieldName);

// The value written after the destination refused a value for breaking a column rule: the type
// default, except that text fields always get the empty text.
Variant CopyFailureDefault(int adoType);

// The value to write for a source value: a missing date, the old no-date value 1 January 1000 and
// the zero date become "01/01/1900"; any other missing value (Null, Empty, empty text) becomes the
// type default; everything else is written unchanged.
Variant CopyValueFor(const Variant& value, int adoType, std::string_view fieldName);

// The same rule without copying: gives back value itself, typeDefault (the field's CopyTypeDefault,
// worked out once per table) or the no-date text.
const Variant& CopyValueRef(const Variant& value, int adoType, const Variant& typeDefault);

}  // namespace cv
