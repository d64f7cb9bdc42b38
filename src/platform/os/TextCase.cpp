/*
 * Upper-cases ASCII and accented Latin-1 letters in UTF-8 text without a locale, copying other
 * bytes unchanged and keeping the length.
 */
#include "platform/os/TextCase.h"

namespace cv {

std::string ToUpperText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 'a' && c <= 'z') {
            out += static_cast<char>(c - 'a' + 'A');
            continue;
        }
        // é is C3 A9 and becomes C3 89; ß (C3 9F) lies below the range and stays. A C3 at the very
        // end has no second byte and is copied alone.
        if (c == 0xC3 && i + 1 < text.size()) {
            // U+00E0..U+00FE (except the division sign U+00F7) are C3 A0..C3 BE; ÿ is C3 BF.
            const auto d = static_cast<unsigned char>(text[++i]);
            if (d == 0xBF) {
                out += "\xC5\xB8";
            } else {
                out += static_cast<char>(c);
                out += static_cast<char>((d >= 0xA0 && d <= 0xBE && d != 0xB7) ? d - 0x20 : d);
            }
            continue;
        }
        out += static_cast<char>(c);
    }
    return out;
}

}  // namespace cv
