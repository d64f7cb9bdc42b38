#include "platform/TsvCell.h"

#include <array>

#include "platform/variant/Conversions.h"
#include "platform/variant/Variant.h"

namespace cv {

namespace {

// A number of at least `width` digits, zero-padded (non-negative values).
void AppendPadded(std::string& out, int value, int width) {
    std::array<char, 12> digits{};
    int n = 0;
    do {
        digits[static_cast<std::size_t>(n++)] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && n < static_cast<int>(digits.size()));
    for (int k = n; k < width; ++k) out += '0';
    while (n > 0) out += digits[static_cast<std::size_t>(--n)];
}

// yyyy-mm-dd hh:nn:ss, as the general date format writes that pattern.
void AppendDate(std::string& out, double serial) {
    const DateParts parts = SplitDateSerial(serial);
    AppendPadded(out, parts.year, 4);
    out += '-';
    AppendPadded(out, parts.month, 2);
    out += '-';
    AppendPadded(out, parts.day, 2);
    out += ' ';
    AppendPadded(out, parts.hour, 2);
    out += ':';
    AppendPadded(out, parts.minute, 2);
    out += ':';
    AppendPadded(out, parts.second, 2);
}

}  // namespace

void AppendTsvCell(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\\': out += "\\\\"; break;
            default: out += c;
        }
    }
}

std::string TsvCell(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    AppendTsvCell(out, text);
    return out;
}

void AppendTsvValue(std::string& out, const Variant& value) {
    switch (value.type()) {
        case Variant::Type::Empty:
        case Variant::Type::Null:
            out += "\\N";
            return;
        case Variant::Type::Boolean:
            out += BoolToText(value.Get<bool>());
            return;
        case Variant::Type::Date:
            AppendDate(out, value.Get<Date>().serial);
            return;
        case Variant::Type::Binary: {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += "0x";
            for (uint8_t b : value.Get<Bytes>()) {
                out += kHex[b >> 4];
                out += kHex[b & 15];
            }
            return;
        }
        case Variant::Type::String:
            AppendTsvCell(out, value.Get<std::string>());
            return;
        default:
            AppendTsvCell(out, value.CStr());
            return;
    }
}

std::string TsvValue(const Variant& value) {
    std::string out;
    AppendTsvValue(out, value);
    return out;
}

}  // namespace cv
