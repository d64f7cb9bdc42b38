#pragma once

#include "platform/ComError.h"

#include <string_view>

namespace cv {

// Builds the error the original platform would have reported for a failed file-system call, from
// the errno of the failing call: "File not found" (53), "Permission denied" (70), "Path not found"
// (76) and so on. The description names the path so that a user can see which file was meant.
ComError OsError(int errnum, std::string_view path);

// The same with a number chosen by the caller and the system's own text appended.
ComError OsError(int32_t number, int errnum, std::string_view path);

}  // namespace cv
