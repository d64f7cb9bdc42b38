#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cv::ado::mdb {

// Text as Jet compares it: without regard to letter case. The UTF-8 text is decoded and folded to
// lower case for the Latin, Greek and Cyrillic letters of the data sets we read; a byte that is not
// valid UTF-8 stands for itself.
std::u32string FoldText(std::string_view utf8);

// Orders two folded texts: negative, zero or positive.
int CompareFolded(const std::u32string& a, const std::u32string& b);

// A LIKE pattern with the ANSI wildcards the OLE DB provider takes: % any run of characters, _ one
// character, [abc] / [a-z] one of a list or range, [!abc] one character not in it. Matching is
// case-blind; an unclosed "[" is an ordinary character.
class LikePattern {
public:
    explicit LikePattern(std::string_view utf8Pattern);

    bool Matches(std::string_view utf8Text) const;

private:
    struct Element {
        enum class Kind { Character, AnyOne, AnyRun, Set };
        Kind kind = Kind::Character;
        char32_t character = 0;
        bool negated = false;
        std::vector<std::pair<char32_t, char32_t>> ranges;  // Set: inclusive, folded

        bool MatchesOne(char32_t c) const;
    };

    std::vector<Element> elements_;
};

}  // namespace cv::ado::mdb
