/*
 * Builds the text of array literals from rows of Variants, one literal per assigned column, for an
 * insert that sends whole columns as parameters. Start opens each literal with a brace, Add
 * appends one element to each for every row, and Literals closes the braces and hands the texts
 * out. The calls must come in that order: once Literals has closed the texts, another Add needs a
 * new Start. TakesArrays tells beforehand whether a column's type suits this form.
 */
#include "platform/ado/odbc/OdbcArrayRows.h"

#include <array>
#include <charconv>
#include <cstdio>

#include "platform/ado/odbc/OdbcValues.h"
#include "platform/variant/Conversions.h"

namespace cv::ado::odbc {

namespace {

// Inside the quotes only a quote and a backslash need escaping, so a"b becomes "a\"b". Commas,
// braces and the word NULL are then plain text, which keeps the text NULL apart from a null
// element.
void AppendQuoted(std::string& out, const std::string& text) {
    out += '"';
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
}

template <class Number>
void AppendNumber(std::string& out, Number number) {
    // A 64-bit integer takes at most 20 characters and the shortest form of a double at most 24,
    // so the buffer cannot run out.
    std::array<char, 32> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr;
    out.append(digits.data(), end);
}

void AppendTimestamp(std::string& out, double serial) {
    const SQL_TIMESTAMP_STRUCT ts = TimestampFromSerial(serial);
    out += '"';
    AppendDateTimeText(out, DateParts{ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second});
    if (ts.fraction != 0) {
        // The fraction is in nanoseconds: 45000000 gives 45 and is written .045, with its leading
        // zero kept.
        const unsigned ms = ts.fraction / 1000000;
        out += '.';
        out += static_cast<char>('0' + ms / 100);
        out += static_cast<char>('0' + ms / 10 % 10);
        out += static_cast<char>('0' + ms % 10);
    }
    out += '"';
}

}  // namespace

bool AppendArrayElement(std::string& out, const Variant& value) {
    switch (value.type()) {
    case Variant::Type::Empty:
    case Variant::Type::Null:
        out += "NULL";
        return true;
    case Variant::Type::Boolean:
        out += value.Get<bool>() ? '1' : '0';
        return true;
    case Variant::Type::Byte:
    case Variant::Type::Integer:
    case Variant::Type::Long:
        AppendNumber(out, value.CLng());
        return true;
    case Variant::Type::Single: {
        // The driver writes a bound float with nine significant digits; the same text is sent
        // here, so a Single stores alike either way (also in a double precision column).
        std::array<char, 32> text{};
        const int length = std::snprintf(text.data(), text.size(), "%.9g", static_cast<double>(value.Get<float>()));
        out.append(text.data(), static_cast<std::size_t>(length));
        return true;
    }
    case Variant::Type::Double:
        // The shortest text that reads back as the same double: the value in full.
        AppendNumber(out, value.Get<double>());
        return true;
    case Variant::Type::Currency:
        out += FormatCurrency(value.Get<Currency>().scaled);
        return true;
    case Variant::Type::Date:
        AppendTimestamp(out, value.Get<Date>().serial);
        return true;
    case Variant::Type::String:
        AppendQuoted(out, value.Get<std::string>());
        return true;
    case Variant::Type::Binary:
        return false;
    }
    return false;
}

void ArrayRows::Start(std::size_t columns) {
    // The vector only grows; columns_ tells how many of its strings are in use.
    if (literals_.size() < columns) literals_.resize(columns);
    columns_ = columns;
    for (std::size_t i = 0; i < columns_; ++i) literals_[i].assign(1, '{');
    rows_ = 0;
    closed_ = false;
}

bool ArrayRows::Add(const std::vector<Variant>& values, const std::vector<bool>& assigned) {
    // The whole row is checked first, because a refusal halfway would leave some columns one
    // element longer than others.
    for (std::size_t i = 0; i < assigned.size() && i < values.size(); ++i)
        if (assigned[i] && values[i].type() == Variant::Type::Binary) return false;
    std::size_t column = 0;
    for (std::size_t i = 0; i < assigned.size() && i < values.size(); ++i) {
        if (!assigned[i]) continue;
        // Counts assigned columns only: with the first and third of three assigned, their values
        // go to literals 0 and 1. Every row must therefore assign the same columns, no more than
        // Start was given.
        std::string& literal = literals_[column++];
        if (rows_ > 0) literal += ',';
        AppendArrayElement(literal, values[i]);
    }
    ++rows_;
    return true;
}

std::span<const std::string> ArrayRows::Literals() {
    // The flag lets a second call return the same texts without another brace.
    if (!closed_) {
        for (std::size_t i = 0; i < columns_; ++i) literals_[i] += '}';
        closed_ = true;
    }
    return std::span<const std::string>(literals_.data(), columns_);
}

bool ArrayRows::TakesArrays(std::string_view elementType) {
    // Types whose input reads what AppendArrayElement writes. Others (binary data, dates without
    // a time, types of the server's own) keep the many-row VALUES statement.
    static constexpr std::array<std::string_view, 11> kTypes = {
        "integer", "smallint", "bigint", "numeric", "real", "double precision", "text",
        "character varying", "character", "timestamp without time zone", "boolean"};
    for (std::string_view type : kTypes)
        if (type == elementType) return true;
    return false;
}

}  // namespace cv::ado::odbc
