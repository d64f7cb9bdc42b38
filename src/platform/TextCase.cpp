/*
 * Changes and compares letter case in UTF-8 texts. ASCII texts take a short path without a locale;
 * others are decoded letter by letter, mapped through a wide-character facet and encoded again,
 * with undecodable bytes copied unchanged. Comparison ends in the same upper-case mapping, so both
 * agree on what counts as equal.
 */
#include "platform/TextCase.h"

#include <cctype>
#include <cwctype>
#include <locale>

#include "platform/Utf8.h"

namespace cv {
namespace {

// Decodes one UTF-8 sequence starting at text[i]; invalid bytes come back as themselves so a text
// that is not valid UTF-8 still round-trips byte for byte.
char32_t DecodeOne(std::string_view text, size_t& i, bool& valid) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char c = byte(i);
    // The lead byte's high bits give the number of continuation bytes, -1 for a byte that cannot
    // start a sequence.
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    // A sequence cut off by the end of the text is invalid, which also keeps the reads below
    // inside it. The caller must pass i below text.size().
    valid = extra >= 0 && i + extra < text.size();
    if (!valid) {
        ++i;
        return c;
    }
    // The mask keeps the lead byte's payload: for C3 BC, extra is 1, C3 & 1F is 3, and (3 << 6) |
    // 3C gives FC, the letter ü.
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            valid = false;
            // Only the lead byte is skipped, so the byte that broke the sequence is decoded afresh
            // as a possible start.
            ++i;
            return c;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    i += extra + 1;
    return cp;
}

const std::ctype<wchar_t>& WideCtype() {
    // The locale is static because the returned facet reference is valid only while a locale
    // holding it exists. It is built once, on first use.
    static const std::locale utf8 = [] {
        try {
            return std::locale("C.UTF-8");
        } catch (const std::exception&) {
            return std::locale::classic();
        }
    }();
    return std::use_facet<std::ctype<wchar_t>>(utf8);
}

bool IsAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

template <class Map>
std::string MapLetters(std::string_view text, Map map) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t start = i;
        bool valid = true;
        char32_t cp = DecodeOne(text, i, valid);
        if (!valid) {
            // The original bytes are copied, since encoding the returned value would turn one
            // stray byte into two.
            out.append(text.substr(start, i - start));
            continue;
        }
        if (cp < 0x80) {
            out += static_cast<char>(map(static_cast<wchar_t>(cp)));
        } else {
            AppendUtf8(out, static_cast<uint32_t>(map(static_cast<wchar_t>(cp))));
        }
    }
    return out;
}

}  // namespace

// Names and keywords are nearly always ASCII, whose letters every locale maps alike: they need no
// locale (whose first use reads the system's locale files).
std::string UpperCase(std::string_view text) {
    if (IsAscii(text)) {
        std::string out(text);
        for (char& c : out) c = AsciiUpper(c);
        return out;
    }
    const auto& ct = WideCtype();
    return MapLetters(text, [&](wchar_t c) { return ct.toupper(c); });
}

std::string AsciiLowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string LowerCase(std::string_view text) {
    if (IsAscii(text)) return AsciiLowerCase(text);
    const auto& ct = WideCtype();
    return MapLetters(text, [&](wchar_t c) { return ct.tolower(c); });
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a == b) return true;
    if (IsAscii(a) && IsAscii(b)) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
        return true;
    }
    // Lengths are not compared on this path, because mapping a letter's case can change its number
    // of UTF-8 bytes.
    return UpperCase(a) == UpperCase(b);
}

// The result is a view into the caller's text, which must outlive it. A text of spaces only gives
// an empty view.
std::string_view TrimSpaces(std::string_view text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

}  // namespace cv
