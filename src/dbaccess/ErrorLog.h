#pragma once

#include "platform/ComError.h"
#include "platform/os/CodePage.h"
#include "platform/os/DriveMap.h"

#include <ctime>
#include <string>
#include <string_view>

namespace cv {

// One entry of ErrorLog.txt: 'time','computer','procedure','message','number','description'.
// Apostrophes inside a field are written as they are; no error gives 0 and "Not an error".
std::string ErrorLogLine(std::time_t when, std::string_view machine, std::string_view procedureName,
                         const ComError* error, std::string_view message);

// Appends one entry to ErrorLog.txt in the central folder (one open-append-close, so several
// workstations can share the file). Nothing is written when the central folder is empty or the
// local "C:" drive. Never fails toward its caller: logging must not turn one failure into two.
void WriteErrorLog(const DriveMap& drives, const CodePage& codePage, std::string_view centralPath,
                   std::string_view procedureName, const ComError* error, std::string_view message) noexcept;

}  // namespace cv
