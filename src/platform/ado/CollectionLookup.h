#pragma once

#include <string_view>

#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/TextCase.h"

namespace cv::ado {

// Collections (tables, columns, fields, properties) find their items by name without regard to
// case, as the original's collections did.
inline bool SameName(std::string_view a, std::string_view b) { return EqualsNoCase(a, b); }

[[noreturn]] inline void ThrowItemNotFound() {
    throw ComError(err::kItemNotFound,
                   "Item cannot be found in the collection corresponding to the requested name or ordinal.");
}

}  // namespace cv::ado
