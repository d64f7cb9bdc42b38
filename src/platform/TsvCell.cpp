/*
 * Turns values into cells of a tab-separated listing by appending to a caller's string, which
 * spares a temporary for each cell. Variant values are written by type, and text goes through the
 * one escaping routine.
 */
#include "platform/TsvCell.h"

#include "platform/variant/Conversions.h"
#include "platform/variant/Variant.h"

namespace cv {

void AppendTsvCell(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            // Escaping the backslash keeps the text \N apart from the marker for Null: the text is
            // written as \\N.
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
            // Null and Empty share this marker, whereas an empty string adds nothing, so those two
            // stay distinguishable.
            out += "\\N";
            return;
        case Variant::Type::Boolean:
            out += BoolToText(value.Get<bool>());
            return;
        case Variant::Type::Date:
            // As the general date format writes yyyy-mm-dd hh:nn:ss.
            AppendDateTimeText(out, SplitDateSerial(value.Get<Date>().serial));
            return;
        case Variant::Type::Binary: {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += "0x";
            for (uint8_t b : value.Get<Bytes>()) {
                // High half first: the byte AF gives index 10, then 15, so "AF". Empty binary
                // leaves just "0x".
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
