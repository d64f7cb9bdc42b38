#include "platform/TsvCell.h"

#include "platform/variant/Conversions.h"
#include "platform/variant/Variant.h"

namespace cv {

std::string TsvCell(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\\': out += "\\\\"; break;
            default: out += c;
        }
    }
    return out;
}

std::string TsvValue(const Variant& value) {
    switch (value.type()) {
        case Variant::Type::Empty:
        case Variant::Type::Null:
            return "\\N";
        case Variant::Type::Boolean:
            return BoolToText(value.Get<bool>());
        case Variant::Type::Date:
            return FormatDate(value.Get<Date>().serial, "yyyy-mm-dd hh:nn:ss");
        case Variant::Type::Binary: {
            static constexpr char kHex[] = "0123456789ABCDEF";
            std::string out = "0x";
            for (uint8_t b : value.Get<Bytes>()) {
                out += kHex[b >> 4];
                out += kHex[b & 15];
            }
            return out;
        }
        default:
            return TsvCell(value.CStr());
    }
}

}  // namespace cv
