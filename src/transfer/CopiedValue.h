#pragma once

#include <optional>

#include "platform/ado/ColumnInfo.h"
#include "platform/variant/Variant.h"

namespace cv {

// How the copy treats one source column, worked out once per table.
struct CopiedColumn {
    int sourceType = 0;       // the source field's ADO type
    Variant typeDefault;      // CopyTypeDefault of the field
    Variant failureDefault;   // CopyFailureDefault of the field
};

// CopiedColumn for a source field.
CopiedColumn CopiedColumnFor(int sourceType, std::string_view fieldName);

// The value the copy writes into the destination column for a source value: the copy's value rules,
// then the destination's field assignment with the copy's second try (the empty text for a value that
// does not convert, the failure default for one that breaks a column rule). nullopt when the copy
// leaves the field unassigned (both tries refused).
std::optional<Variant> CopiedValue(const Variant& sourceValue, const CopiedColumn& column,
                                   const ado::ColumnInfo& destination);

// Whether a value read back from the destination is the value written. Null and Empty are one;
// numbers compare by value (as single precision where either side is one, by truth where either is
// a Yes/No); dates compare to the second, since a target may keep them as text without fractions;
// texts compare exactly.
bool SameStoredValue(const Variant& written, const Variant& stored);

}  // namespace cv
