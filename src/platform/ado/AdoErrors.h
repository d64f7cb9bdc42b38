#pragma once

#include <cstdint>

namespace cv::ado::adoerr {

// Numbers the object model itself raises (the provider numbers are in platform/ErrorNumbers.h).
inline constexpr int32_t kObjectOpen = 3705;      // "Operation is not allowed when the object is open."
inline constexpr int32_t kObjectClosed = 3704;    // "Operation is not allowed when the object is closed."
inline constexpr int32_t kConnectionClosed = 3709;
inline constexpr int32_t kNoCurrentRecord = 3021;
inline constexpr int32_t kNotUpdatable = 3251;    // "Current Recordset does not support updating."
inline constexpr int32_t kJetNotValidPassword = static_cast<int32_t>(0x80040E4Du);
inline constexpr int32_t kNoValueGiven = static_cast<int32_t>(0x80040E10u);

}  // namespace cv::ado::adoerr
