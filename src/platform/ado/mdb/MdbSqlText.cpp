#include "platform/ado/mdb/MdbSqlText.h"

#include <cctype>
#include <strings.h>

namespace cv::ado::mdb {

namespace {

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

void SkipSpace(std::string_view& text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
}

// Takes a keyword that must not run on into a longer word.
bool TakeWord(std::string_view& text, std::string_view word) {
    SkipSpace(text);
    if (text.size() < word.size() || strncasecmp(text.data(), word.data(), word.size()) != 0) return false;
    std::string_view rest = text.substr(word.size());
    if (!rest.empty() && (std::isalnum(static_cast<unsigned char>(rest.front())) || rest.front() == '_')) return false;
    text = rest;
    return true;
}

}  // namespace

bool IsQueryText(std::string_view sql) {
    std::string_view text = sql;
    SkipSpace(text);
    while (!text.empty() && text.front() == '(') {
        text.remove_prefix(1);
        SkipSpace(text);
    }
    std::string_view start = text;
    if (!TakeWord(text, "SELECT") && !TakeWord(start, "TRANSFORM")) return false;
    // SELECT ... INTO makes a table. A word "into" inside a literal is taken as that too, which
    // only changes which refusal the caller sees.
    for (size_t at = 0; at + 4 <= sql.size(); ++at) {
        if (strncasecmp(sql.data() + at, "INTO", 4) != 0) continue;
        const bool before = at == 0 || IsSpace(sql[at - 1]) || sql[at - 1] == ']';
        const bool after = at + 4 == sql.size() || IsSpace(sql[at + 4]) || sql[at + 4] == '[';
        if (before && after) return false;
    }
    return true;
}

}  // namespace cv::ado::mdb
