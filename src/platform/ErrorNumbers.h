/*
 * Names the error numbers that ComError carries, so that code can raise and compare them without
 * literals; small runtime numbers and provider HRESULTs share one signed 32-bit range.
 */
#pragma once

#include <cstdint>

namespace cv::err {

// Runtime error numbers.
inline constexpr int32_t kInvalidCall = 5;
inline constexpr int32_t kOverflow = 6;
inline constexpr int32_t kTypeMismatch = 13;
inline constexpr int32_t kInvalidUseOfNull = 94;
// The workstation configuration code takes only this number as "no such file" and passes other
// errors on.
inline constexpr int32_t kFileNotFound = 53;
inline constexpr int32_t kBadFileNameOrNumber = 52;
inline constexpr int32_t kInputPastEnd = 62;
inline constexpr int32_t kPermissionDenied = 70;
inline constexpr int32_t kPathNotFound = 76;
inline constexpr int32_t kPathFileAccess = 75;
inline constexpr int32_t kObjectNotSet = 91;
inline constexpr int32_t kItemNotFound = 3265;
inline constexpr int32_t kProviderNotFound = 3706;
inline constexpr int32_t kJetInputTableNotFound = 3078;

// Provider HRESULTs as signed 32-bit numbers.
inline constexpr int32_t kFail = static_cast<int32_t>(0x80004005u);
inline constexpr int32_t kInvalidArg = static_cast<int32_t>(0x80070057u);
// The top bit is set, so the cast gives a negative number: 0x80040E21 becomes -2147217887.
inline constexpr int32_t kErrorsOccurred = static_cast<int32_t>(0x80040E21u);
inline constexpr int32_t kIntegrityViolation = static_cast<int32_t>(0x80040E2Fu);
inline constexpr int32_t kNoTable = static_cast<int32_t>(0x80040E37u);
// The same value as adoerr::kJetNotValidPassword, so the number alone cannot tell the two apart.
inline constexpr int32_t kAuthFailed = static_cast<int32_t>(0x80040E4Du);
inline constexpr int32_t kErrorsInCommand = static_cast<int32_t>(0x80040E14u);
inline constexpr int32_t kCantConvertValue = static_cast<int32_t>(0x80040E07u);
inline constexpr int32_t kDataOverflow = static_cast<int32_t>(0x80040E57u);

}  // namespace cv::err
