#include "platform/ado/mdb/MdbTextMatch.h"

namespace cv::ado::mdb {

namespace {

char32_t FoldCharacter(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 32;
    if (c < 0x80) return c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;  // Latin-1 capitals
    if (c == 0x178) return 0xFF;                              // Y with diaeresis
    // Latin Extended-A pairs its capitals and small letters; the pairs start on an even code
    // point except in two runs that start on an odd one.
    if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return (c % 2 == 0) ? c + 1 : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 1) ? c + 1 : c;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;  // Greek
    if (c == 0x386) return 0x3AC;                              // Greek capitals with tonos
    if (c >= 0x388 && c <= 0x38A) return c + 37;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 63;
    if (c == 0x3C2) return 0x3C3;  // final sigma is the same letter as sigma
    if (c >= 0x410 && c <= 0x42F) return c + 32;                // Cyrillic
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}

// Decodes one character at text[at], moving at past it. A malformed sequence yields its first byte.
char32_t NextCharacter(std::string_view text, size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length <= 1 || at + length > text.size()) {
        ++at;
        return lead;
    }
    char32_t c = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) {
            ++at;
            return lead;
        }
        c = (c << 6) | (next & 0x3F);
    }
    at += length;
    return c;
}

}  // namespace

std::u32string FoldText(std::string_view utf8) {
    std::u32string folded;
    folded.reserve(utf8.size());
    for (size_t at = 0; at < utf8.size();) folded += FoldCharacter(NextCharacter(utf8, at));
    return folded;
}

int CompareFolded(const std::u32string& a, const std::u32string& b) { return a.compare(b); }

LikePattern::LikePattern(std::string_view utf8Pattern) {
    const std::u32string pattern = FoldText(utf8Pattern);
    for (size_t i = 0; i < pattern.size(); ++i) {
        Element element;
        const char32_t c = pattern[i];
        if (c == U'%') {
            element.kind = Element::Kind::AnyRun;
        } else if (c == U'_') {
            element.kind = Element::Kind::AnyOne;
        } else if (c == U'[' && pattern.find(U']', i + 1) != std::u32string::npos) {
            // A list runs to the first "]" after its first character, so "[]]" lists "]".
            size_t at = i + 1;
            element.kind = Element::Kind::Set;
            if (pattern[at] == U'!' && pattern.find(U']', at + 1) != std::u32string::npos) {
                element.negated = true;
                ++at;
            }
            const size_t close = pattern.find(U']', at + 1);
            if (close == std::u32string::npos) {
                element.kind = Element::Kind::Character;
                element.character = c;
                elements_.push_back(std::move(element));
                continue;
            }
            for (; at < close; ++at) {
                if (at + 2 < close && pattern[at + 1] == U'-') {
                    element.ranges.emplace_back(pattern[at], pattern[at + 2]);
                    at += 2;
                } else {
                    element.ranges.emplace_back(pattern[at], pattern[at]);
                }
            }
            i = close;
        } else {
            element.character = c;
        }
        elements_.push_back(std::move(element));
    }
}

bool LikePattern::Element::MatchesOne(char32_t c) const {
    switch (kind) {
        case Kind::Character:
            return c == character;
        case Kind::AnyOne:
            return true;
        case Kind::Set: {
            bool listed = false;
            for (const auto& [low, high] : ranges) listed = listed || (c >= low && c <= high);
            return listed != negated;
        }
        case Kind::AnyRun:
            break;
    }
    return false;
}

// The usual wildcard walk: remember the last "%" and, on a mismatch, let it take one more
// character. Linear in practice, never exponential.
bool LikePattern::Matches(std::string_view utf8Text) const {
    const std::u32string text = FoldText(utf8Text);
    size_t t = 0, p = 0;
    size_t runAt = std::u32string::npos, runText = 0;
    while (t < text.size()) {
        if (p < elements_.size() && elements_[p].kind == Element::Kind::AnyRun) {
            runAt = p++;
            runText = t;
        } else if (p < elements_.size() && elements_[p].MatchesOne(text[t])) {
            ++p;
            ++t;
        } else if (runAt != std::u32string::npos) {
            p = runAt + 1;
            t = ++runText;
        } else {
            return false;
        }
    }
    while (p < elements_.size() && elements_[p].kind == Element::Kind::AnyRun) ++p;
    return p == elements_.size();
}

}  // namespace cv::ado::mdb
