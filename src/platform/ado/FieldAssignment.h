#pragma once

#include "platform/ComError.h"
#include "platform/ado/ColumnInfo.h"
#include "platform/variant/Variant.h"

namespace cv::ado {

// Why field assignment refused a value.
enum class Refusal {
    None,
    DoesNotFit,   // 0x80040E21: does not convert, or does not fit the type or the defined size
    BreaksRule,   // 0x80040E2F: Null where the column requires a value, or a forbidden empty text
};

// Converts a value for a field of the given column the way ADO does on assignment, the same on
// every engine: a value that does not convert, or does not fit the type or the defined size,
// raises 0x80040E21 (DB_E_ERRORSOCCURRED); a Null for a column that is not nullable, or a
// zero-length text for a column that does not allow one, raises 0x80040E2F
// (DB_E_INTEGRITYVIOLATION). Empty counts as Null.
Variant ConvertForField(const Variant& value, const ColumnInfo& column);

// The same conversion without raising: a bulk copy refuses many values, and an exception per
// refusal would cost more than the conversion itself. out is changed only when None is returned.
Refusal TryConvertForField(const Variant& value, const ColumnInfo& column, Variant& out);
// The same, taking the value over (without a copy) when the field takes it as it is; value is left
// unchanged on a refusal.
Refusal TryConvertForField(Variant&& value, const ColumnInfo& column, Variant& out);

// The rule check alone, for a row about to be saved: an unassigned value of a column that is not
// nullable and not autoincrement raises 0x80040E2F.
void CheckColumnRules(const Variant& value, const ColumnInfo& column, bool assigned);
// The same check without raising: the text that completes "The value of field '<name>' ...", or
// nullptr when the value keeps the rules.
const char* BrokenColumnRule(const Variant& value, const ColumnInfo& column, bool assigned);
// The error CheckColumnRules raises for a broken rule.
ComError ColumnRuleError(const ColumnInfo& column, const char* rule);

}  // namespace cv::ado
