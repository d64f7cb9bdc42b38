#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

#include "platform/ado/ProviderError.h"
#include "platform/ado/sqlite/SqliteFactory.h"

namespace cv::ado::sqlite {

// Maps a SQLite failure (result code and message) to our error number and a description in the
// words of the database the dialect stands in for. The table is in SqliteErrors.cpp.
ProviderError MapSqliteError(int resultCode, std::string_view message, Dialect dialect);

// Raises the mapped failure of the last call on db.
[[noreturn]] void ThrowSqliteError(sqlite3* db, int resultCode, Dialect dialect);

// Messages raised by our rule triggers; the mapping recognises them by these openings.
namespace message {
inline constexpr std::string_view kZeroLength = "Field '";  // "Field 'T.A' cannot be a zero-length string."
inline constexpr std::string_view kRequired = "The field '";  // "... cannot contain a Null value ..."
inline constexpr std::string_view kTooLong = "The field is too small";
inline constexpr std::string_view kMismatch = "Data type mismatch";
inline constexpr std::string_view kOverflow = "Overflow";
inline constexpr std::string_view kTruncated = "String or binary data would be truncated.";
inline constexpr std::string_view kTargetNull = "Cannot insert the value NULL";

// What a statement that waited for another connection's lock in vain reports, in the words of the
// database each dialect stands in for.
inline constexpr std::string_view kJetLocked = "Could not update; currently locked.";
inline constexpr std::string_view kTargetLocked = "Lock request time out period exceeded.";
}  // namespace message

}  // namespace cv::ado::sqlite
