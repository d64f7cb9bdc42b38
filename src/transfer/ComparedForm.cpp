#include "transfer/ComparedForm.h"

#include <cmath>
#include <cstring>
#include <functional>

#include "platform/ComError.h"
#include "platform/ado/DataTypes.h"

namespace cv {

namespace {

enum class Kind { Truth, Single, Date, Number, Text, AsGiven };

Kind KindOfColumn(int type) {
    namespace t = ado::type;
    switch (type) {
        case t::kBoolean: return Kind::Truth;
        case t::kSingle: return Kind::Single;
        case t::kDate:
        case t::kDBDate:
        case t::kDBTime:
        case t::kDBTimeStamp: return Kind::Date;
        case t::kSmallInt:
        case t::kInteger:
        case t::kDouble:
        case t::kCurrency:
        case t::kDecimal:
        case t::kUnsignedTinyInt:
        case t::kBigInt:
        case t::kNumeric:
        case 16:   // tiny integer
        case 18:   // unsigned small integer
        case 19:   // unsigned integer
        case 21:   // unsigned big integer
        case 139:  // variable numeric
            return Kind::Number;
        case t::kChar:
        case t::kWChar:
        case t::kVarChar:
        case t::kLongVarChar:
        case t::kVarWChar:
        case t::kLongVarWChar: return Kind::Text;
        default: return Kind::AsGiven;
    }
}

template <class T>
void AppendRaw(std::string& out, T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

void AppendBytes(std::string& out, char tag, std::string_view bytes) {
    out += tag;
    AppendRaw(out, static_cast<uint64_t>(bytes.size()));
    out += bytes;
}

// Dates to the nearest second: a target may keep them as text without fractions of a second.
void AppendDate(std::string& out, const Variant& value) {
    out += 'D';
    AppendRaw(out, static_cast<int64_t>(std::llround(value.CDate().serial * 86400.0)));
}

void AppendNumber(std::string& out, const Variant& value) {
    const double number = value.CDbl();
    out += 'R';
    AppendRaw(out, number == 0.0 ? 0.0 : number);  // -0 and 0 are one value
}

void AppendForm(std::string& out, const Variant& value, Kind kind) {
    using Type = Variant::Type;
    switch (kind) {
        case Kind::Truth: out += value.CBool() ? "B1" : "B0"; return;
        case Kind::Single: {
            const float number = value.CSng();
            out += 'F';
            AppendRaw(out, number == 0.0f ? 0.0f : number);
            return;
        }
        case Kind::Date: AppendDate(out, value); return;
        case Kind::Number: AppendNumber(out, value); return;
        case Kind::Text:
            // A value of another type compares by its text, as it would be stored here.
            AppendBytes(out, 'S', value.type() == Type::String ? value.Get<std::string>() : value.CStr());
            return;
        case Kind::AsGiven: break;
    }
    switch (value.type()) {
        case Type::String: AppendBytes(out, 'S', value.Get<std::string>()); return;
        case Type::Binary: {
            const Bytes& bytes = value.Get<Bytes>();
            AppendBytes(out, 'X', std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            return;
        }
        case Type::Date: AppendDate(out, value); return;
        case Type::Boolean: out += value.CBool() ? "B1" : "B0"; return;
        default: AppendNumber(out, value); return;
    }
}

}  // namespace

void AppendComparedForm(std::string& out, const Variant& value, int columnType) {
    if (value.IsNull() || value.IsEmpty()) {
        out += 'N';
        return;
    }
    const std::size_t start = out.size();
    try {
        AppendForm(out, value, KindOfColumn(columnType));
    } catch (const ComError&) {
        // A value the column's kind cannot take (a text in a number column) is kept as its text.
        out.resize(start);
        std::string text;
        try {
            text = value.CStr();
        } catch (const ComError&) {
        }
        AppendBytes(out, '?', text);
    }
}

uint64_t FingerprintOf(std::string_view forms) {
    // The final mix of a 64-bit murmur hash over the library's hash: the comparison takes bucket
    // numbers from the top bits and sums whole fingerprints, so every bit must be well mixed.
    uint64_t h = std::hash<std::string_view>{}(forms);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

}  // namespace cv
