#pragma once

#include "platform/ado/ColumnInfo.h"
#include "platform/variant/Variant.h"

namespace cv::ado {

// Converts a value for a field of the given column the way ADO does on assignment, the same on
// every engine: a value that does not convert, or does not fit the type or the defined size,
// raises 0x80040E21 (DB_E_ERRORSOCCURRED); a Null for a column that is not nullable, or a
// zero-length text for a column that does not allow one, raises 0x80040E2F
// (DB_E_INTEGRITYVIOLATION). Empty counts as Null.
Variant ConvertForField(const Variant& value, const ColumnInfo& column);

// The rule check alone, for a row about to be saved: an unassigned value of a column that is not
// nullable and not autoincrement raises 0x80040E2F.
void CheckColumnRules(const Variant& value, const ColumnInfo& column, bool assigned);

}  // namespace cv::ado
