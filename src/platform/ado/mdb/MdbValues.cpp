#include "platform/ado/mdb/MdbValues.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "platform/Utf8.h"
#include "platform/ado/DataTypes.h"
#include "platform/ado/mdb/MdbErrors.h"

namespace cv::ado::mdb {

namespace {

constexpr size_t kLongValueHeader = 12;  // length and flags, page and row, unused
constexpr uint32_t kInlineFlag = 0x80000000u;
constexpr uint32_t kSinglePageFlag = 0x40000000u;
constexpr uint32_t kLengthMask = 0x3fffffffu;

uint64_t LittleEndian(const unsigned char* p, size_t bytes) {
    uint64_t value = 0;
    for (size_t i = bytes; i-- > 0;) value = (value << 8) | p[i];
    return value;
}

// Writes UTF-16 units as UTF-8 as they come, pairing surrogate halves; a lone half becomes U+FFFD.
class Utf8Writer {
public:
    explicit Utf8Writer(std::string& out) : out_(out) {}
    Utf8Writer(const Utf8Writer&) = delete;
    Utf8Writer& operator=(const Utf8Writer&) = delete;
    ~Utf8Writer() {
        if (high_) AppendUtf8(out_, 0xFFFD);
    }

    void Unit(uint32_t unit) {
        if (high_) {
            const uint32_t high = high_;
            high_ = 0;
            if (unit >= 0xDC00 && unit < 0xE000) {
                AppendUtf8(out_, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
                return;
            }
            AppendUtf8(out_, 0xFFFD);
        }
        if (unit < 0x80) out_.push_back(static_cast<char>(unit));
        else if (unit >= 0xD800 && unit < 0xDC00) high_ = unit;
        else if (unit >= 0xDC00 && unit < 0xE000) AppendUtf8(out_, 0xFFFD);
        else AppendUtf8(out_, unit);
    }

private:
    std::string& out_;
    uint32_t high_ = 0;  // a high surrogate waiting for its low half
};

// Stored Jet 4 text to UTF-8, appended to out in one pass. Compressed text (it opens with FF FE):
// single bytes stand for characters below 256; a zero byte switches between that and plain
// two-byte units.
void AppendUtf16Text(std::string_view stored, std::string& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(stored.data());
    const size_t n = stored.size();
    out.reserve(out.size() + n);
    Utf8Writer writer(out);
    if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
        bool compressed = true;
        for (size_t i = 2; i < n;) {
            if (p[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                writer.Unit(p[i++]);
            } else if (i + 1 < n) {
                writer.Unit(static_cast<uint32_t>(p[i] | (p[i + 1] << 8)));
                i += 2;
            } else {
                break;
            }
        }
        return;
    }
    for (size_t i = 0; i + 1 < n; i += 2) writer.Unit(static_cast<uint32_t>(p[i] | (p[i + 1] << 8)));
}

// The size of the file behind the handle; unknown (a stream in memory) gives no limit.
uint64_t FileSize(MdbHandle* mdb) {
    struct stat info {};
    if (!mdb->f || !mdb->f->stream || ::fstat(::fileno(mdb->f->stream), &info) != 0) return UINT64_MAX;
    return static_cast<uint64_t>(info.st_size);
}

// One row of a long-value page: where libmdb finds it, checked against the page.
std::string_view LongValueRow(MdbHandle* mdb, uint32_t pageRow, const std::string& shown) {
    void* buffer = nullptr;
    int offset = 0;
    size_t length = 0;
    if (mdb_find_pg_row(mdb, static_cast<int>(pageRow), &buffer, &offset, &length) != 0 || !buffer || offset < 0 ||
        static_cast<size_t>(offset) + length > static_cast<size_t>(mdb->fmt->pg_size))
        ThrowMdb(MdbFailure::Damaged, shown, "a long value points outside the file");
    return {static_cast<const char*>(buffer) + offset, length};
}

// The whole stored bytes of a memo or OLE value, whatever pages it spans.
std::string ReadLongValue(MdbHandle* mdb, const unsigned char* field, size_t fieldSize, const std::string& shown) {
    if (fieldSize < kLongValueHeader) ThrowMdb(MdbFailure::Damaged, shown, "a long value is cut short");
    const auto lengthAndFlags = static_cast<uint32_t>(LittleEndian(field, 4));
    const size_t length = lengthAndFlags & kLengthMask;
    uint32_t pageRow = static_cast<uint32_t>(LittleEndian(field + 4, 4));
    if (lengthAndFlags & kInlineFlag) {
        const size_t here = fieldSize - kLongValueHeader;
        return std::string(reinterpret_cast<const char*>(field) + kLongValueHeader, std::min(length, here));
    }
    if (lengthAndFlags & kSinglePageFlag) {
        std::string_view row = LongValueRow(mdb, pageRow, shown);
        return std::string(row.substr(0, std::min(length, row.size())));
    }
    // A chain of pages: each row opens with the page and row of the next part. Its parts are
    // distinct rows of the file, so a value longer than the file or a part met twice is damage.
    if (length > FileSize(mdb)) ThrowMdb(MdbFailure::Damaged, shown, "a long value is longer than the file");
    std::string value;
    std::set<uint32_t> visited;
    while (value.size() < length) {
        if (pageRow == 0 || !visited.insert(pageRow).second)
            ThrowMdb(MdbFailure::Damaged, shown, "a long value's pages end early or go round");
        std::string_view row = LongValueRow(mdb, pageRow, shown);
        if (row.size() < 4) ThrowMdb(MdbFailure::Damaged, shown, "a long value's page is empty");
        pageRow = static_cast<uint32_t>(LittleEndian(reinterpret_cast<const unsigned char*>(row.data()), 4));
        value.append(row.substr(4));
    }
    value.resize(length);
    return value;
}

// A Decimal value: a sign byte, then a 128-bit whole number as four little-endian 32-bit words,
// the most significant first.
double DecimalValue(const unsigned char* p, int scale) {
    // The value ends as a Double; a whole number of up to 15 digits is summed exactly.
    double value = 0.0;
    for (int word = 0; word < 4; ++word) value = value * 4294967296.0 + static_cast<double>(LittleEndian(p + 1 + 4 * word, 4));
    // One division by an exact power of ten rounds once, so 1234567 with scale 3 gives 1234.567.
    double divisor = 1.0;
    for (int i = 0; i < scale && i < 28; ++i) divisor *= 10.0;
    value /= divisor;
    return (p[0] & 0x80) ? -value : value;
}

std::string GuidText(const unsigned char* p) {
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(LittleEndian(p, 4)), static_cast<unsigned>(LittleEndian(p + 4, 2)),
                  static_cast<unsigned>(LittleEndian(p + 6, 2)), p[8], p[9], p[10], p[11], p[12], p[13], p[14], p[15]);
    return text;
}

template <class T>
T Raw(const unsigned char* p) {
    T value;
    std::memcpy(&value, p, sizeof value);  // the file is little-endian, as is every host we build for
    return value;
}

}  // namespace

void DecodeTextInto(MdbHandle* mdb, std::string_view stored, std::string& out) {
    out.clear();
    if (mdb->f->jet_version != MDB_VER_JET3) {
        AppendUtf16Text(stored, out);
        return;
    }
    // A code-page byte becomes at most three UTF-8 bytes (four for a double-byte code page pair).
    out.resize(stored.size() * 4 + 16);
    int written = mdb_unicode2ascii(mdb, stored.data(), stored.size(), out.data(), out.size() - 1);
    out.resize(written > 0 ? static_cast<size_t>(written) : 0);
}

std::string DecodeText(MdbHandle* mdb, std::string_view stored) {
    std::string out;
    DecodeTextInto(mdb, stored, out);
    return out;
}

void ReadFieldValue(MdbHandle* mdb, const MdbColumn& column, const MdbField& field, const std::string& shown,
                    Variant& out) {
    // A Yes/No column keeps its value in the row's null mask: "null" there means No.
    if (column.col_type == MDB_BOOL) {
        out = Variant(!field.is_null);
        return;
    }
    if (field.is_null) {
        out = Variant::Null();
        return;
    }
    const auto* p = static_cast<const unsigned char*>(field.value);
    const auto size = static_cast<size_t>(field.siz);
    auto need = [&](size_t bytes) {
        if (size < bytes || !p) ThrowMdb(MdbFailure::Damaged, shown, "a value of column '" + std::string(column.name) + "'");
    };
    switch (column.col_type) {
        case MDB_BYTE:
            need(1);
            out = Variant(static_cast<uint8_t>(p[0]));
            return;
        case MDB_INT:
            need(2);
            out = Variant(Raw<int16_t>(p));
            return;
        case MDB_LONGINT:
        case MDB_COMPLEX:
            need(4);
            out = Variant(Raw<int32_t>(p));
            return;
        case MDB_MONEY:
            need(8);
            out = Variant(Currency{Raw<int64_t>(p)});
            return;
        case MDB_FLOAT:
            need(4);
            out = Variant(Raw<float>(p));
            return;
        case MDB_DOUBLE:
            need(8);
            out = Variant(Raw<double>(p));
            return;
        case MDB_DATETIME:
            need(8);
            out = Variant(Date{Raw<double>(p)});
            return;
        case MDB_REPID:
            need(16);
            out = Variant(GuidText(p));
            return;
        case MDB_NUMERIC:
            need(17);
            // libmdb keeps the scale in the precision field.
            out = Variant(DecimalValue(p, column.col_prec));
            return;
        case MDB_TEXT:
            // Decoded straight into the string the value already holds, which keeps its buffer
            // from the row before.
            DecodeTextInto(mdb, std::string_view(reinterpret_cast<const char*>(p), size), out.TextToFill());
            return;
        case MDB_MEMO:
            DecodeTextInto(mdb, ReadLongValue(mdb, p, size, shown), out.TextToFill());
            return;
        case MDB_OLE: {
            std::string bytes = ReadLongValue(mdb, p, size, shown);
            out = Variant(Bytes(bytes.begin(), bytes.end()));
            return;
        }
        default:
            break;
    }
    out = Variant(Bytes(p, p + size));
}

}  // namespace cv::ado::mdb
