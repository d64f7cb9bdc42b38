#pragma once

#include <cstdint>
#include <cstddef>
#include <optional>
#include <string_view>

#include <sqlite3.h>

namespace cv::ado::sqlite {

// How values that SQLite has no type for are kept in a file, and read back.
//
// Currency: in units as a REAL when the amount has at most 15 significant digits (a double then
// gives back the same decimal), so that hand-written SQL compares and adds amounts as numbers;
// as its exact decimal text ("922337203685477.5807") otherwise. Either form reads back to the
// last ten-thousandth.
//
// Dates in the embedded target: ISO-8601 text, "2004-03-02 00:00:00", with ".fff" when the time
// has milliseconds, which date(), strftime() and every other tool read. Serial numbers written by
// earlier versions still read.

// The largest amount Jet's Currency holds, in ten-thousandths (-9223372036854775808 is the least).
inline constexpr int64_t kMaxCurrencyScaled = INT64_MAX;

// Room for the longest text form of either kind, with its terminating zero.
inline constexpr std::size_t kStoredTextSize = 32;

// The amount as a double when that is exact (see above); nullopt when it needs the text form.
std::optional<double> CurrencyAsReal(int64_t scaled);
// The exact decimal text of an amount into out (kStoredTextSize); gives its length.
int CurrencyText(int64_t scaled, char* out);
// An amount from its stored forms; ComError 6 (overflow) beyond Currency's range, 13 for a text
// that is no number.
int64_t CurrencyFromReal(double units);
int64_t CurrencyFromInteger(int64_t units);
int64_t CurrencyFromText(std::string_view text);

// The ISO text of a date serial into out (kStoredTextSize); gives its length.
int IsoDateText(double serial, char* out);
// The serial of an ISO date text ("yyyy-mm-dd", optionally " hh:nn:ss[.fff]" or with "T");
// nullopt for any other text.
std::optional<double> SerialFromIsoText(std::string_view text);

// The value an SQLite value becomes when stored in a column of the ADO type: what the column
// shows is then what it compares as. Jet rounds to whole numbers (halves to even), keeps Yes/No as
// -1/0 and never Null, and currency to four places; the target (SQL Server's rules) cuts fractions
// off whole numbers, leaves truth values alone and keeps dates as ISO text. Sets an SQL error
// naming field for a value the type cannot hold ("Overflow ..." or "Data type mismatch ...").
void StoreAs(sqlite3_context* context, sqlite3_value* value, int adoType, bool target, std::string_view field);

// Registers cv_store(value, adoType, field) (Jet) and cv_store_target(...) on the connection: the
// conversion the triggers apply to values written by plain SQL.
void RegisterStoreFunctions(sqlite3* db);
inline constexpr std::string_view kStoreFunction = "cv_store";
inline constexpr std::string_view kStoreTargetFunction = "cv_store_target";

}  // namespace cv::ado::sqlite
