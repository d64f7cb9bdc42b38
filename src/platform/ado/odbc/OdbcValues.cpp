/*
 * Moves values between Variants and ODBC in both directions. ReadValue chooses by ADO type how a
 * column is fetched: fixed-size values go straight into a C variable, while texts, binaries and
 * exact numbers arrive through ReadPieces and are parsed where needed. BindValue places a Variant
 * in the caller's ParameterBuffer and describes that place to the driver, skipping the call when
 * the description equals the one already in force. Timestamps pass through the two serial
 * functions, one for each direction.
 */
#include "platform/ado/odbc/OdbcValues.h"

#include <bit>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/ado/odbc/OdbcCall.h"
#include "platform/ado/odbc/OdbcTypes.h"
#include "platform/variant/Conversions.h"

namespace cv::ado::odbc {

namespace {

namespace t = cv::ado::type;

constexpr double kMsPerDay = 86400000.0;

// Reads a column in pieces until the driver has given all of it; nullopt for SQL NULL.
std::optional<std::string> ReadPieces(const StatementHandle& stmt, SQLUSMALLINT column, SQLSMALLINT cType) {
    // Repeated SQLGetData calls on one column continue where the last one stopped, and the
    // indicator tells how many bytes were left before the call. A text of 20000 bytes reports
    // 20000, 11809 and 3618, so the loop appends 8191, 8191 and 3618 bytes. An empty value appends
    // nothing and comes back as an empty string, distinct from NULL.
    std::string out;
    char piece[8192];
    // A text piece ends in a terminating zero the driver writes into the buffer.
    const SQLLEN room = cType == SQL_C_BINARY ? static_cast<SQLLEN>(sizeof piece) : static_cast<SQLLEN>(sizeof piece) - 1;
    for (;;) {
        SQLLEN indicator = 0;
        SQLRETURN rc = SQLGetData(stmt.get(), column, cType, piece, sizeof piece, &indicator);
        if (!Check(rc, stmt.kType, stmt.get(), "SQLGetData")) break;  // no more data
        if (indicator == SQL_NULL_DATA) return std::nullopt;
        // SQL_NO_TOTAL means the driver cannot say how much is left, so the piece is taken as
        // full. SQL_SUCCESS_WITH_INFO alone does not prove a cut, as it can also carry an
        // unrelated warning.
        bool more = rc == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator > room);
        out.append(piece, static_cast<std::size_t>(more ? room : std::min(indicator, room)));
        if (!more) break;
    }
    return out;
}

// Reads a fixed-size value; false for SQL NULL.
template <class T>
bool ReadFixed(const StatementHandle& stmt, SQLUSMALLINT column, SQLSMALLINT cType, T& value) {
    // NULL shows only in the indicator, so callers must test the result before they use the value.
    SQLLEN indicator = 0;
    CV_ODBC_CALL(stmt, SQLGetData, stmt.get(), column, cType, &value, sizeof value, &indicator);
    return indicator != SQL_NULL_DATA;
}

Variant TextOrNull(std::optional<std::string> text) { return text ? Variant(std::move(*text)) : Variant::Null(); }

Variant WholeNumber(const std::string& text) {
    // Gives a 32-bit integer where the number fits and a double otherwise: 2147483647 stays whole,
    // 2147483648 becomes a double. The range is tested before the cast because converting an
    // out-of-range double to an integer is undefined.
    double value = ParseNumber(text);
    if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max())
        return Variant(static_cast<int32_t>(value));
    return Variant(value);
}

}  // namespace

SQL_TIMESTAMP_STRUCT TimestampFromSerial(double serial) {
    // The whole part counts days (back, for a negative serial); the fraction is always time forward.
    double days = std::trunc(serial);
    // Rounded rather than truncated, because most times of day have no exact binary fraction and
    // would otherwise lose a millisecond. Serial -1.25 gives day -1 and 21600000 ms, which is
    // 06:00 on that day.
    auto ms = static_cast<int64_t>(std::llround(std::fabs(serial - days) * kMsPerDay));
    if (ms >= static_cast<int64_t>(kMsPerDay)) {
        days += serial < 0 ? -1 : 1;
        ms = 0;
    }
    DateParts date = SplitDateSerial(days);
    SQL_TIMESTAMP_STRUCT ts{};
    ts.year = static_cast<SQLSMALLINT>(date.year);
    ts.month = static_cast<SQLUSMALLINT>(date.month);
    ts.day = static_cast<SQLUSMALLINT>(date.day);
    ts.hour = static_cast<SQLUSMALLINT>(ms / 3600000);
    ts.minute = static_cast<SQLUSMALLINT>(ms / 60000 % 60);
    ts.second = static_cast<SQLUSMALLINT>(ms / 1000 % 60);
    // ODBC counts the fraction in nanoseconds, so 250 ms is stored as 250000000.
    ts.fraction = static_cast<SQLUINTEGER>(ms % 1000 * 1000000);
    return ts;
}

// Time is subtracted for days before day zero, matching how TimestampFromSerial reads a negative
// serial: day -1 at 06:00 gives -1.25, while day 2 at 06:00 gives 2.25.
double SerialFromTimestamp(const SQL_TIMESTAMP_STRUCT& ts) {
    double days = DateSerial(ts.year, ts.month, ts.day);
    double ms = ((ts.hour * 60.0 + ts.minute) * 60.0 + ts.second) * 1000.0 + std::round(ts.fraction / 1e6);
    double time = ms / kMsPerDay;
    return days < 0 ? days - time : days + time;
}

Variant ReadValue(const StatementHandle& stmt, SQLUSMALLINT column, int adoType) {
    switch (adoType) {
    case t::kSmallInt: {
        SQLSMALLINT v = 0;
        return ReadFixed(stmt, column, SQL_C_SSHORT, v) ? Variant(static_cast<int16_t>(v)) : Variant::Null();
    }
    case t::kInteger: {
        SQLINTEGER v = 0;
        return ReadFixed(stmt, column, SQL_C_SLONG, v) ? Variant(static_cast<int32_t>(v)) : Variant::Null();
    }
    case t::kUnsignedTinyInt: {
        // SQL Server's tinyint runs from 0 to 255, so the unsigned C type is needed; a signed one
        // could not hold values above 127.
        SQLCHAR v = 0;
        return ReadFixed(stmt, column, SQL_C_UTINYINT, v) ? Variant(static_cast<uint8_t>(v)) : Variant::Null();
    }
    case t::kBoolean: {
        SQLCHAR v = 0;
        return ReadFixed(stmt, column, SQL_C_BIT, v) ? Variant(v != 0) : Variant::Null();
    }
    case t::kSingle: {
        float v = 0;
        return ReadFixed(stmt, column, SQL_C_FLOAT, v) ? Variant(v) : Variant::Null();
    }
    case t::kDouble: {
        double v = 0;
        return ReadFixed(stmt, column, SQL_C_DOUBLE, v) ? Variant(v) : Variant::Null();
    }
    case t::kDate:
    case t::kDBDate:
    case t::kDBTimeStamp: {
        // The driver widens a plain date to a timestamp at midnight, which lets the date types
        // share this path.
        SQL_TIMESTAMP_STRUCT v{};
        return ReadFixed(stmt, column, SQL_C_TYPE_TIMESTAMP, v) ? Variant(Date{SerialFromTimestamp(v)}) : Variant::Null();
    }
    case t::kDBTime: {
        SQL_TIME_STRUCT v{};
        if (!ReadFixed(stmt, column, SQL_C_TYPE_TIME, v)) return Variant::Null();
        return Variant(Date{TimeSerial(v.hour, v.minute, v.second)});
    }
    case t::kCurrency: {
        // Fetched as text so that the decimal digits reach the parser without passing through
        // binary floating point.
        auto text = ReadPieces(stmt, column, SQL_C_CHAR);
        return text ? Variant(Currency{ParseCurrencyText(*text)}) : Variant::Null();
    }
    case t::kBigInt: {
        auto text = ReadPieces(stmt, column, SQL_C_CHAR);
        return text ? WholeNumber(*text) : Variant::Null();
    }
    case t::kNumeric:
    case t::kDecimal: {
        // Read as text so that the driver's own decimal rendering is parsed without a locale.
        auto text = ReadPieces(stmt, column, SQL_C_CHAR);
        return text ? Variant(ParseNumber(*text)) : Variant::Null();
    }
    case t::kGuid: {
        auto text = ReadPieces(stmt, column, SQL_C_CHAR);
        if (!text) return Variant::Null();
        // The result has braces whether or not the driver wrote them; text without an opening
        // brace gets both.
        return Variant(text->starts_with('{') ? *text : "{" + *text + "}");
    }
    case t::kBinary:
    case t::kVarBinary:
    case t::kLongVarBinary: {
        auto data = ReadPieces(stmt, column, SQL_C_BINARY);
        return data ? Variant(Bytes(data->begin(), data->end())) : Variant::Null();
    }
    default:
        return TextOrNull(ReadPieces(stmt, column, SQL_C_CHAR));
    }
}

// A binding joins two separate choices: the value's Variant type selects the C type and the
// storage, and the column selects the SQL type, size and digits. The driver converts between them
// at execution, so a Long for a kDecimal column goes as SQL_C_SLONG to SQL_DECIMAL.
void BindValue(const StatementHandle& stmt, SQLUSMALLINT number, const ColumnInfo& column, const Variant& value,
               ParameterBuffer& buffer, ParameterBinding& bound) {
    const TypeTraits& traits = TraitsOf(column.type);
    SQLSMALLINT sqlType = traits.sqlType;
    SQLULEN columnSize = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLPOINTER data = nullptr;
    SQLLEN length = 0;

    switch (value.type()) {
    case Variant::Type::Empty:
    case Variant::Type::Null:
        // With this indicator the driver ignores the data pointer, so the text buffer merely fills
        // the place. The column's own SQL type is still declared below.
        buffer.indicator = SQL_NULL_DATA;
        data = buffer.text.data();
        break;
    case Variant::Type::Boolean:
        buffer.bit = value.Get<bool>() ? 1 : 0;
        cType = SQL_C_BIT;
        data = &buffer.bit;
        break;
    case Variant::Type::Byte:
    case Variant::Type::Integer:
    case Variant::Type::Long:
        // The three integer widths share one 32-bit slot, so a Byte followed by a Long needs no
        // new binding.
        buffer.integer = value.CLng();
        cType = SQL_C_SLONG;
        data = &buffer.integer;
        break;
    case Variant::Type::Single:
        buffer.real4 = value.Get<float>();
        cType = SQL_C_FLOAT;
        data = &buffer.real4;
        break;
    case Variant::Type::Double:
        buffer.real8 = value.Get<double>();
        cType = SQL_C_DOUBLE;
        data = &buffer.real8;
        break;
    case Variant::Type::Currency:
        buffer.text = FormatCurrency(value.Get<Currency>().scaled);
        data = buffer.text.data();
        buffer.indicator = static_cast<SQLLEN>(buffer.text.size());
        break;
    case Variant::Type::Date:
        buffer.timestamp = TimestampFromSerial(value.Get<Date>().serial);
        cType = SQL_C_TYPE_TIMESTAMP;
        data = &buffer.timestamp;
        break;
    case Variant::Type::String:
        // Copied because the driver reads it at execution, after this function has returned. The
        // length is kept apart from the indicator to choose the declared size below.
        buffer.text = value.Get<std::string>();
        data = buffer.text.data();
        buffer.indicator = static_cast<SQLLEN>(buffer.text.size());
        length = buffer.indicator;
        break;
    case Variant::Type::Binary:
        buffer.bytes = value.Get<Bytes>();
        cType = SQL_C_BINARY;
        data = buffer.bytes.data();
        buffer.indicator = static_cast<SQLLEN>(buffer.bytes.size());
        length = buffer.indicator;
        break;
    }

    switch (sqlType) {
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        // Money has 19 digits with 4 after the point. Other exact numbers use the column's own
        // precision, or 18 if none is set.
        columnSize = column.type == t::kCurrency ? 19 : static_cast<SQLULEN>(column.precision > 0 ? column.precision : 18);
        digits = static_cast<SQLSMALLINT>(column.type == t::kCurrency ? 4 : column.numericScale);
        break;
    case SQL_TYPE_TIMESTAMP:
        // The width of "yyyy-mm-dd hh:mm:ss.fff"; its three decimals match the milliseconds
        // TimestampFromSerial produces.
        columnSize = 23;
        digits = 3;
        break;
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_BINARY:
    case SQL_VARBINARY: {
        // A value beyond the largest sized parameter travels as the long type of its kind.
        SQLLEN limit = sqlType == SQL_WCHAR || sqlType == SQL_WVARCHAR ? 4000 : 8000;
        if (length > limit) {
            sqlType = sqlType == SQL_WCHAR || sqlType == SQL_WVARCHAR ? SQL_WLONGVARCHAR
                      : sqlType == SQL_BINARY || sqlType == SQL_VARBINARY ? SQL_LONGVARBINARY
                                                                          : SQL_LONGVARCHAR;
        }
        // Varying parameters are declared in steps (a power of two up to the limit) rather than at
        // each value's length, so values of similar lengths share one binding; a declared size
        // never falls below the value's length, so nothing is cut. Fixed-length ones keep the
        // value's length, as a larger size would pad it.
        const bool fixed = sqlType == SQL_CHAR || sqlType == SQL_WCHAR || sqlType == SQL_BINARY;
        // The length is compared again because sqlType may have become a long type above, which
        // leaves fixed false. For varchar, 50 bytes declare 64, 5000 round up to 8192 and are
        // lowered to 8000, and an empty value declares 1.
        columnSize = length > limit || fixed ? static_cast<SQLULEN>(std::max<SQLLEN>(length, 1))
                                    : std::min<SQLULEN>(std::bit_ceil(static_cast<SQLULEN>(std::max<SQLLEN>(length, 1))),
                                                        static_cast<SQLULEN>(limit));
        break;
    }
    case SQL_WLONGVARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_LONGVARBINARY:
        // An empty value still declares a size of 1, as for the sized types.
        columnSize = static_cast<SQLULEN>(std::max<SQLLEN>(length, 1));
        break;
    default:
        break;
    }

    // The texts' buffers are reused from row to row, so their storage, named as the buffer length,
    // rarely changes; the value's own length travels in the indicator.
    if (data == buffer.text.data()) length = static_cast<SQLLEN>(buffer.text.capacity());
    else if (data == buffer.bytes.data()) length = static_cast<SQLLEN>(buffer.bytes.capacity());
    // By now the length of a text or binary holds the buffer's capacity instead of the value's
    // length, so columnSize has to be settled before this point.
    const ParameterBinding binding{cType, sqlType, columnSize, digits, data, length, &buffer.indicator};
    // The comparison includes the data address. When a longer text makes the string reallocate,
    // the address changes and the parameter is bound again; otherwise the driver would read
    // storage that has been freed.
    if (binding == bound) return;
    CV_ODBC_CALL(stmt, SQLBindParameter, stmt.get(), number, SQL_PARAM_INPUT, cType, sqlType, columnSize, digits, data,
                 length, &buffer.indicator);
    // Recorded only after the call, so that it describes what the driver was told.
    bound = binding;
}

}  // namespace cv::ado::odbc
