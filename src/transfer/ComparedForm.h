#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/variant/Variant.h"

namespace cv {

// The form in which verify compares a value read from (or meant for) a target column of the given
// ADO type, written so that a row's forms can be hashed: values SameStoredValue takes for one have
// one form (Null and Empty; numbers by value, as single precision in a Single column, by truth in a
// Yes/No one; dates to the nearest second; texts exactly). Each form starts with a tag and carries
// its own length, so the forms of a row, written one after another, never run into each other.
void AppendComparedForm(std::string& out, const Variant& value, int columnType);

// A 64-bit fingerprint of a row's forms; every bit depends on every byte.
uint64_t FingerprintOf(std::string_view forms);

}  // namespace cv
