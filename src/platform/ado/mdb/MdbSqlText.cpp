#include "platform/ado/mdb/MdbSqlText.h"

#include <cctype>
#include <strings.h>

namespace cv::ado::mdb {

namespace {

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

void SkipSpace(std::string_view& text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
}

// Takes a keyword that must be followed by a space, "*" or "[" (or the end).
bool TakeWord(std::string_view& text, std::string_view word) {
    SkipSpace(text);
    if (text.size() < word.size() || strncasecmp(text.data(), word.data(), word.size()) != 0) return false;
    std::string_view rest = text.substr(word.size());
    if (!rest.empty() && (std::isalnum(static_cast<unsigned char>(rest.front())) || rest.front() == '_')) return false;
    text = rest;
    return true;
}

}  // namespace

std::optional<std::string> SelectAllTable(std::string_view sql) {
    std::string_view text = sql;
    if (!TakeWord(text, "SELECT")) return std::nullopt;
    SkipSpace(text);
    if (text.empty() || text.front() != '*') return std::nullopt;
    text.remove_prefix(1);
    if (!TakeWord(text, "FROM")) return std::nullopt;
    SkipSpace(text);
    std::string name;
    if (!text.empty() && text.front() == '[') {
        text.remove_prefix(1);
        for (;;) {
            if (text.empty()) return std::nullopt;
            if (text.front() == ']') {
                if (text.size() > 1 && text[1] == ']') {
                    name += ']';
                    text.remove_prefix(2);
                    continue;
                }
                text.remove_prefix(1);
                break;
            }
            name += text.front();
            text.remove_prefix(1);
        }
    } else {
        while (!text.empty() && (std::isalnum(static_cast<unsigned char>(text.front())) || text.front() == '_' ||
                                 static_cast<unsigned char>(text.front()) >= 0x80))
            name += text.front(), text.remove_prefix(1);
    }
    SkipSpace(text);
    if (!text.empty() && text.front() == ';') text.remove_prefix(1);
    SkipSpace(text);
    if (name.empty() || !text.empty()) return std::nullopt;
    return name;
}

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
