/*
 * Converts currency amounts and date serials between their in-memory numbers and the forms SQLite
 * keeps, and offers that conversion as two SQL functions. Amounts are int64 counts of
 * ten-thousandths, dates are doubles. SQLite calls StoreFunction, which hands over to StoreAs;
 * that chooses a conversion by storage class and ADO type and sets the function's result. The
 * helpers throw ComError for a value that does not fit, and StoreAs turns this into an SQL error.
 * RegisterStoreFunctions must run on a connection before its SQL can call either function.
 */
#include "platform/ado/sqlite/SqliteStoredForms.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/ado/DataTypes.h"
#include "platform/variant/Calendar.h"
#include "platform/variant/Conversions.h"

namespace cv::ado::sqlite {

namespace {

[[noreturn]] void ThrowOverflow() { throw ComError(err::kOverflow, "Overflow"); }

// Below this many ten-thousandths, units / 10000 and back by one multiplication is exact.
constexpr double kExactScaled = 2251799813685248.0;  // 2^51

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10,
                                   1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};

int Digits(uint64_t value) {
    int count = 1;
    while (value >= 10) {
        value /= 10;
        ++count;
    }
    return count;
}

// Moves at past the digits it reads. On failure at and out may be left partway, so callers give up
// on the whole text instead of trying another reading.
bool ReadDigits(std::string_view text, std::size_t& at, int count, int& out) {
    if (at + static_cast<std::size_t>(count) > text.size()) return false;
    out = 0;
    for (int k = 0; k < count; ++k) {
        const char c = text[at++];
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    return true;
}

}  // namespace

std::optional<double> CurrencyAsReal(int64_t scaled) {
    if (std::fabs(static_cast<double>(scaled)) < kExactScaled) return static_cast<double>(scaled) / 10000.0;
    // A larger amount is exact as a double when its significant digits are few enough: the digits
    // as a whole number (below 2^53) times or divided by a power of ten, rounded once.
    uint64_t magnitude = scaled < 0 ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
    // Zero has already returned above; here it would loop forever, as 0 % 10 stays 0.
    int zeros = 0;
    while (magnitude % 10 == 0) {
        magnitude /= 10;
        ++zeros;
    }
    // Fifteen digits stay below 2^53, so the cast to double is exact. INT64_MAX has 19 and needs
    // the text form.
    if (Digits(magnitude) > 15) return std::nullopt;
    const double digits = scaled < 0 ? -static_cast<double>(magnitude) : static_cast<double>(magnitude);
    // The value is digits * 10^zeros ten-thousandths, so units need 10^(zeros - 4).
    // 5000000000000000000 gives 5 with 18 zeros, hence 5 * 1e14; 2251799813685250 gives
    // 225179981368525 with one zero, hence a division by 1e3. Dividing by a positive power keeps
    // it to one rounding, since 0.001 is not exact in binary.
    return zeros >= 4 ? digits * kPowersOfTen[zeros - 4] : digits / kPowersOfTen[4 - zeros];
}

int CurrencyText(int64_t scaled, char* out) {
    // Negating in unsigned arithmetic also works for INT64_MIN, whose positive counterpart does
    // not fit int64_t. The sign is printed separately, so -5 becomes "-0.0005" although its whole
    // part is 0.
    const uint64_t magnitude = scaled < 0 ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
    const unsigned long long whole = magnitude / 10000, fraction = magnitude % 10000;
    int length = fraction == 0 ? std::snprintf(out, kStoredTextSize, "%s%llu", scaled < 0 ? "-" : "", whole)
                               : std::snprintf(out, kStoredTextSize, "%s%llu.%04llu", scaled < 0 ? "-" : "", whole,
                                               fraction);
    // 12500 prints as "1.2500" and is cut to "1.25". A fraction other than 0 has a digit that
    // stops the loop before the point; a whole amount must not enter it, or 100 units would lose
    // their own zeros.
    if (fraction != 0)
        while (out[length - 1] == '0') out[--length] = '\0';
    return length;
}

int64_t CurrencyFromReal(double units) {
    const double scaled = units * 10000.0;
    // The range test of the conversions (a NaN fails it too).
    if (!(scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0)) ThrowOverflow();
    // Rounding takes away the noise of the multiplication by 10000 and any digits past the fourth
    // place.
    if (std::fabs(scaled) < kExactScaled) return static_cast<int64_t>(RoundHalfEven(scaled));
    // Beyond that the double stands for the decimal of its first 15 significant digits.
    char text[kStoredTextSize];
    // Units here lie between about 2.25e11 and 9.23e14, so %.15g writes plain digits without an
    // exponent.
    const int length = std::snprintf(text, sizeof text, "%.15g", units);
    return ParseCurrencyText(std::string_view(text, static_cast<std::size_t>(length)));
}

int64_t CurrencyFromInteger(int64_t units) {
    // The limit is 922337203685477 whole units on either side; one more, times 10000, would
    // overflow int64_t. The test therefore comes before the multiplication.
    if (units > kMaxCurrencyScaled / 10000 || units < -(kMaxCurrencyScaled / 10000)) ThrowOverflow();
    return units * 10000;
}

int64_t CurrencyFromText(std::string_view text) { return ParseCurrencyText(text); }

// The whole part of the serial is the day and the size of the fraction is the time, counted
// forward even before day zero: -1.25 is day -1 at 06:00, not 18:00 of the day before.
// SerialFromIsoText mirrors this.
int IsoDateText(double serial, char* out) {
    double days = std::trunc(serial);
    int64_t millis = std::llround(std::fabs(serial - days) * 86400000.0);
    int64_t dayNumber = static_cast<int64_t>(days);
    // Rounding to milliseconds can reach a full day, as with a fraction of 0.9999999999. It is
    // carried into the next day's midnight, since 24:00:00 is no valid time.
    if (millis >= 86400000) {
        millis -= 86400000;
        ++dayNumber;
    }
    const calendar::CivilDay civil = calendar::CivilFromDays(dayNumber);
    // Written by hand rather than with snprintf: the copy writes one for every date it saves.
    char* p = out;
    // Fills the field from its last digit to its first, with leading zeros: 7 in width 2 gives
    // "07". Digits beyond the width are dropped, which is why the year is clamped to four digits.
    auto put = [&p](int64_t value, int width) {
        for (int k = width - 1; k >= 0; --k) {
            p[k] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        p += width;
    };
    const int64_t seconds = millis / 1000, rest = millis % 1000;
    // Field assignment and the conversions keep dates within years 100 to 9999.
    const int64_t year = civil.year < 0 ? 0 : (civil.year > 9999 ? 9999 : civil.year);
    put(year, 4);
    *p++ = '-';
    put(civil.month, 2);
    *p++ = '-';
    put(civil.day, 2);
    *p++ = ' ';
    put(seconds / 3600, 2);
    *p++ = ':';
    put(seconds / 60 % 60, 2);
    *p++ = ':';
    put(seconds % 60, 2);
    if (rest != 0) {
        *p++ = '.';
        put(rest, 3);
    }
    *p = '\0';
    return static_cast<int>(p - out);
}

std::optional<double> SerialFromIsoText(std::string_view text) {
    std::size_t at = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millis = 0;
    // Each position is tested against the length before it is read, and the || chain stops at the
    // first mismatch, so the order of the terms matters.
    if (!ReadDigits(text, at, 4, year) || at >= text.size() || text[at++] != '-' || !ReadDigits(text, at, 2, month) ||
        at >= text.size() || text[at++] != '-' || !ReadDigits(text, at, 2, day))
        return std::nullopt;
    // The month is checked first because DaysInMonth is asked only about a month from 1 to 12.
    if (month < 1 || month > 12 || day < 1 || day > calendar::DaysInMonth(year, month)) return std::nullopt;
    if (at < text.size()) {
        if (text[at] != ' ' && text[at] != 'T') return std::nullopt;
        ++at;
        if (!ReadDigits(text, at, 2, hour) || at >= text.size() || text[at++] != ':' || !ReadDigits(text, at, 2, minute))
            return std::nullopt;
        if (at < text.size()) {
            if (text[at++] != ':' || !ReadDigits(text, at, 2, second)) return std::nullopt;
            if (at < text.size()) {
                if (text[at++] != '.') return std::nullopt;
                // One to three digits of the second's fraction.
                const std::size_t digits = text.size() - at;
                // The fraction must use up the rest of the text, so trailing characters such as a
                // zone letter are refused.
                if (digits < 1 || digits > 3 || !ReadDigits(text, at, static_cast<int>(digits), millis))
                    return std::nullopt;
                // Scales a short fraction to milliseconds: ".5" reads as 5 and becomes 500.
                for (std::size_t k = digits; k < 3; ++k) millis *= 10;
            }
        }
        if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    }
    const double days = static_cast<double>(calendar::DaysFromCivil(year, month, day));
    // The same quotient TimeSerial makes for whole seconds, so a date stored and read is the same.
    const double time = millis == 0 ? (hour * 3600.0 + minute * 60.0 + second) / 86400.0
                                    : ((hour * 3600.0 + minute * 60.0 + second) * 1000.0 + millis) / 86400000.0;
    // Before day zero the time is subtracted, as IsoDateText expects: day -1 at 06:00 is -1 - 0.25
    // = -1.25.
    return days < 0 ? days - time : days + time;
}

namespace {

void ResultCurrency(sqlite3_context* context, int64_t scaled) {
    if (auto real = CurrencyAsReal(scaled)) {
        sqlite3_result_double(context, *real);
        return;
    }
    char text[kStoredTextSize];
    const int length = CurrencyText(scaled, text);
    // SQLITE_TRANSIENT makes SQLite copy the text, which lives in this function's stack buffer.
    sqlite3_result_text(context, text, length, SQLITE_TRANSIENT);
}

// Jet rounds a fraction to the nearest whole number (halves to even); SQL Server cuts it off.
void ResultWhole(sqlite3_context* context, double value, double low, double high, bool truncate) {
    const double rounded = truncate ? std::trunc(value) : RoundHalfEven(value);
    // The range is tested after rounding: for a byte, 255.5 overflows under Jet, where it rounds
    // to 256, but is cut to 255 for the target. NaN needs its own test because its comparisons are
    // false.
    if (std::isnan(rounded) || rounded < low || rounded > high) ThrowOverflow();
    sqlite3_result_int64(context, static_cast<int64_t>(rounded));
}

void ResultDate(sqlite3_context* context, double serial, bool iso) {
    // A serial kept as a number is passed on without a range check; the limits below belong to the
    // text form.
    if (!iso) {
        sqlite3_result_double(context, serial);
        return;
    }
    // Only dates of years 100 to 9999 have a text form.
    if (!(serial >= kMinDateSerial && serial < kMaxDateSerial + 0.00001)) ThrowOverflow();
    char text[kStoredTextSize];
    const int length = IsoDateText(serial, text);
    sqlite3_result_text(context, text, length, SQLITE_TRANSIENT);
}

}  // namespace

void StoreAs(sqlite3_context* context, sqlite3_value* value, int adoType, bool target, std::string_view field) {
    const int storage = sqlite3_value_type(value);
    const bool number = storage == SQLITE_INTEGER || storage == SQLITE_FLOAT;
    const bool isoDates = target;
    try {
        if (adoType == type::kBoolean && !target) {
            // A Yes/No value is never Null.
            if (storage == SQLITE_NULL) return sqlite3_result_int(context, 0);
            // Compared as a double, so 0.5 counts as true and gives -1.
            if (number) return sqlite3_result_int(context, sqlite3_value_double(value) != 0 ? -1 : 0);
        } else if (number) {
            const double d = sqlite3_value_double(value);
            switch (adoType) {
                case type::kUnsignedTinyInt:
                    return ResultWhole(context, d, 0, 255, target);
                case type::kSmallInt:
                    return ResultWhole(context, d, -32768, 32767, target);
                case type::kInteger:
                    if (storage == SQLITE_INTEGER) break;
                    return ResultWhole(context, d, -2147483648.0, 2147483647.0, target);
                case type::kBigInt:
                    // An SQLite integer already fits; going through the double d would lose digits
                    // beyond 2^53.
                    if (storage == SQLITE_INTEGER) break;
                    // The upper bound is 2^63 - 1024, the largest double below 2^63, so the cast
                    // to int64_t cannot overflow.
                    return ResultWhole(context, d, -9223372036854775808.0, 9223372036854774784.0, target);
                case type::kSingle:
                    if (std::isfinite(d) && std::fabs(d) > FLT_MAX) ThrowOverflow();
                    // Narrowing to float and back stores what a Single can hold: 0.1 becomes about
                    // 0.100000001490116.
                    return sqlite3_result_double(context, static_cast<double>(static_cast<float>(d)));
                case type::kCurrency:
                    return ResultCurrency(context, storage == SQLITE_INTEGER
                                                       ? CurrencyFromInteger(sqlite3_value_int64(value))
                                                       : CurrencyFromReal(d));
                case type::kDate:
                case type::kDBDate:
                case type::kDBTime:
                case type::kDBTimeStamp:
                    return ResultDate(context, d, isoDates);
                default:
                    break;
            }
        } else if (storage == SQLITE_TEXT) {
            const std::string_view text(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                                        static_cast<std::size_t>(sqlite3_value_bytes(value)));
            if (adoType == type::kCurrency) return ResultCurrency(context, CurrencyFromText(text));
            // Parsing and writing again gives each moment one spelling, so that stored texts
            // compare as dates: "2004-03-02T10:30" becomes "2004-03-02 10:30:00".
            if (IsDateType(adoType) && isoDates) {
                auto serial = SerialFromIsoText(text);
                if (!serial) throw ComError(err::kTypeMismatch, "Type mismatch");
                return ResultDate(context, *serial, true);
            }
        }
        // Whatever no branch converted is stored unchanged, such as blobs, and Null outside Jet's
        // Yes/No.
        sqlite3_result_value(context, value);
    } catch (const ComError& error) {
        // The exception ends here because it must not pass through SQLite's C code. Any ComError
        // other than overflow is reported as a type mismatch.
        std::string text = error.Number() == err::kOverflow ? "Overflow in the value for field '"
                                                            : "Data type mismatch in the value for field '";
        text.append(field).append("'.");
        sqlite3_result_error(context, text.c_str(), static_cast<int>(text.size()));
    }
}

namespace {

// cv_store(value, adoType, field): field names the column in an error.
void StoreFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    // Both SQL names share this function; a non-null user data pointer marks the target's variant.
    const bool target = sqlite3_user_data(context) != nullptr;
    const unsigned char* field = argc > 2 ? sqlite3_value_text(argv[2]) : nullptr;
    StoreAs(context, argv[0], sqlite3_value_int(argv[1]), target, field ? reinterpret_cast<const char*>(field) : "");
}

}  // namespace

void RegisterStoreFunctions(sqlite3* db) {
    // Only the address matters. It is static because SQLite keeps the pointer for as long as the
    // function is registered.
    static int target = 1;
    // SQLITE_INNOCUOUS lets triggers call the function even when the connection's trusted_schema
    // setting is off.
    sqlite3_create_function_v2(db, std::string(kStoreFunction).c_str(), 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                               nullptr, StoreFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, std::string(kStoreTargetFunction).c_str(), 3,
                               SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, &target, StoreFunction, nullptr,
                               nullptr, nullptr);
}

}  // namespace cv::ado::sqlite
