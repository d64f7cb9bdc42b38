#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace cv {

// A currency amount: a 64-bit count of ten-thousandths.
struct Currency {
    int64_t scaled = 0;
    friend bool operator==(Currency, Currency) = default;
};

// A date as a serial: whole days since 30 December 1899, the fraction is the time of day.
struct Date {
    double serial = 0.0;
    friend bool operator==(Date, Date) = default;
};

using Bytes = std::vector<uint8_t>;

// The value a field, a setting or a grid cell holds. Strings are UTF-8.
// Conversions follow the original platform's rules (see the C-prefixed members); a value that does
// not convert raises ComError 13 (type mismatch), one that does not fit raises ComError 6 (overflow).
class Variant {
public:
    enum class Type { Empty, Null, Boolean, Byte, Integer, Long, Single, Double, Currency, Date, String, Binary };

    Variant() = default;  // Empty
    Variant(bool v) : value_(v) {}
    Variant(uint8_t v) : value_(v) {}
    Variant(int16_t v) : value_(v) {}
    Variant(int32_t v) : value_(v) {}
    Variant(float v) : value_(v) {}
    Variant(double v) : value_(v) {}
    Variant(cv::Currency v) : value_(v) {}
    Variant(cv::Date v) : value_(v) {}
    Variant(std::string v) : value_(std::move(v)) {}
    Variant(const char* v) : value_(std::string(v)) {}
    Variant(Bytes v) : value_(std::move(v)) {}

    static Variant Null() {
        Variant v;
        v.value_ = NullValue{};
        return v;
    }

    Type type() const { return static_cast<Type>(value_.index()); }
    bool IsEmpty() const { return type() == Type::Empty; }
    bool IsNull() const { return type() == Type::Null; }
    bool IsNumeric() const;  // Boolean, Byte, Integer, Long, Single, Double, Currency

    // Raw access to the stored alternative (std::bad_variant_access when it is another).
    template <class T>
    const T& Get() const {
        return std::get<T>(value_);
    }

    // Exchanges two values, buffers and all.
    friend void swap(Variant& a, Variant& b) noexcept { a.value_.swap(b.value_); }

    // Storage reused from row to row keeps the room of the longest text it ever held: a text
    // whose buffer is larger than `room` is let go (the value becomes Empty).
    void ReleaseRoomOver(std::size_t room) {
        if (type() == Type::String && std::get<std::string>(value_).capacity() > room) value_ = EmptyValue{};
    }
    // The room storage reused from row to row keeps for a text: more than most texts need, so that
    // only long memos give theirs back and are allocated again.
    static constexpr std::size_t kReusedTextRoom = 4096;

    // The text this value holds, emptied but keeping its buffer, to be written in place (the
    // value becomes an empty String first when it holds another kind): a text column read row
    // after row into the same value then allocates only for a value longer than any before it.
    std::string& TextToFill() {
        if (type() != Type::String) value_ = std::string();
        std::string& text = std::get<std::string>(value_);
        text.clear();
        return text;
    }

    // Conversions as the original's CBool, CByte, CInt, CLng, CSng, CDbl, CCur, CDate, CStr.
    // Null raises 94 ("Invalid use of Null") except where noted; Empty converts to 0, False or "".
    bool CBool() const;
    uint8_t CByte() const;
    int16_t CInt() const;
    int32_t CLng() const;
    float CSng() const;
    double CDbl() const;
    cv::Currency CCur() const;
    cv::Date CDate() const;
    std::string CStr() const;  // booleans as "True"/"False", dates in the general date form

    friend bool operator==(const Variant&, const Variant&) = default;

private:
    struct EmptyValue {
        friend bool operator==(EmptyValue, EmptyValue) = default;
    };
    struct NullValue {
        friend bool operator==(NullValue, NullValue) = default;
    };
    std::variant<EmptyValue, NullValue, bool, uint8_t, int16_t, int32_t, float, double, cv::Currency,
                 cv::Date, std::string, Bytes>
        value_;
};

const char* TypeName(Variant::Type type);

}  // namespace cv
