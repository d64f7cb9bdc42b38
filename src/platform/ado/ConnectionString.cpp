/*
 * Reads, edits and writes connection strings. ScanPart is the single scanner beneath Parse,
 * DataSourceOf and MaskConnectionSecrets, so all three agree on where a part and its value end;
 * each resumes one past the part's end. Parse keeps the values as read, while masking works on
 * positions in the original text. QuoteConnectionValue is the counterpart of ScanPart's quote
 * handling, and the two must change together.
 */
#include "platform/ado/ConnectionString.h"

#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"

#include <algorithm>
#include <cctype>

namespace cv::ado {

namespace {

std::string Trim(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return std::string(text.substr(begin, end - begin));
}

// The sizes are compared first because std::equal reads as many characters from b as a holds.
bool SameKey(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// One "Key=Value" part of a connection text: where its value lies in the text and what it reads as.
struct PartSpan {
    std::string key;          // trimmed; for a part without '=', the bare text
    bool hasValue = false;
    size_t valueBegin = 0;    // the value as written, quotes included
    size_t valueEnd = 0;
    std::string value;        // as read: trimmed, or unquoted with doubled quotes made single
    bool unterminated = false;
    size_t end = 0;           // the ';' that ends the part, or the end of the text
};

// Scans the part starting at i. For Data Source="a;b";X=1 from 0, the '=' is at 11, the value
// spans 12 to 17 with its quotes and reads as a;b, and end is 17, the ';' after the closing quote.
PartSpan ScanPart(std::string_view text, size_t i) {
    PartSpan part;
    size_t keyEnd = i;
    while (keyEnd < text.size() && text[keyEnd] != '=' && text[keyEnd] != ';') ++keyEnd;
    part.key = Trim(text.substr(i, keyEnd - i));
    if (keyEnd >= text.size() || text[keyEnd] == ';') {
        part.end = keyEnd;
        return part;
    }
    part.hasValue = true;
    size_t v = keyEnd + 1;
    while (v < text.size() && (text[v] == ' ' || text[v] == '\t')) ++v;
    part.valueBegin = v;
    if (v < text.size() && (text[v] == '"' || text[v] == '\'')) {
        // A quoted value; the quote character doubled stands for itself.
        const char quote = text[v++];
        // Assumed open until a closing quote is met, so running off the end of the text leaves the
        // flag set.
        part.unterminated = true;
        while (v < text.size()) {
            if (text[v] == quote) {
                // A doubled quote adds one character and moves on two, so 'it''s' reads as it's.
                if (v + 1 < text.size() && text[v + 1] == quote) {
                    part.value += quote;
                    v += 2;
                    continue;
                }
                ++v;
                part.unterminated = false;
                break;
            }
            part.value += text[v++];
        }
        part.valueEnd = v;
        while (v < text.size() && text[v] != ';') ++v;
    } else {
        // Quotes inside an unquoted value are ordinary characters. valueEnd takes in trailing
        // blanks that the value itself drops.
        size_t end = v;
        while (end < text.size() && text[end] != ';') ++end;
        part.value = Trim(text.substr(v, end - v));
        part.valueEnd = end;
        v = end;
    }
    part.end = v;
    return part;
}

// A whole path: a drive letter with its root ("Z:/..." or "C:\..."), a host path ("/...") or a share
// ("\\server\..."). A bare relative name could only be a slip, resolved against the current folder.
bool IsAbsolutePath(std::string_view text) {
    const auto separator = [](char c) { return c == '/' || c == '\\'; };
    if (!text.empty() && separator(text[0])) return true;
    // The length test guards the indexing. "C:x.db" fails here because no separator follows the
    // colon: it depends on the drive's current folder.
    return text.size() >= 3 && std::isalpha(static_cast<unsigned char>(text[0])) != 0 && text[1] == ':' &&
           separator(text[2]);
}

}  // namespace

ConnectionString ConnectionString::Parse(std::string_view text) {
    ConnectionString result;
    for (size_t i = 0; i < text.size();) {
        const PartSpan part = ScanPart(text, i);
        if (part.unterminated)
            throw ComError(err::kInvalidArg, "Syntax error in the connection string: the quoted value of '" + part.key +
                                                 "' is not closed.");
        if (!part.hasValue) {
            if (!part.key.empty()) result.bare_.push_back(part.key);
        } else if (!part.key.empty()) {
            // Set makes the last duplicate win: "A=1;a=2" leaves one item, still spelled A, with
            // the value 2. A value with an empty key is dropped.
            result.Set(part.key, part.value);
        }
        i = part.end + 1;
    }
    return result;
}

// A key present with an empty value gives an empty string, not nullopt, so Has is true and
// MergeDefaults won't fill it in.
std::optional<std::string> ConnectionString::Get(std::string_view key) const {
    for (const auto& [k, v] : items_)
        if (SameKey(k, key)) return v;
    return std::nullopt;
}

std::string ConnectionString::GetOr(std::string_view key, std::string_view fallback) const {
    auto value = Get(key);
    return value ? *value : std::string(fallback);
}

void ConnectionString::Set(std::string_view key, std::string value) {
    for (auto& [k, v] : items_)
        if (SameKey(k, key)) {
            v = std::move(value);
            return;
        }
    items_.emplace_back(std::string(key), std::move(value));
}

void ConnectionString::Remove(std::string_view key) {
    std::erase_if(items_, [&](const auto& item) { return SameKey(item.first, key); });
}

void ConnectionString::MergeDefaults(const ConnectionString& defaults) {
    for (const auto& [k, v] : defaults.items_)
        if (!Has(k)) items_.emplace_back(k, v);
    // Bare parts have no key to compare, so they are appended even when the same text is already
    // here.
    for (const auto& bare : defaults.bare_) bare_.push_back(bare);
}

bool IsSecretKey(std::string_view key) {
    std::string lower;
    for (char c : key) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Access tokens and client secrets open a connection as a password does ("AccessToken",
    // "Client Secret", ...).
    return lower.find("password") != std::string::npos || lower == "pwd" || lower.find("token") != std::string::npos ||
           lower.find("secret") != std::string::npos;
}

// Bare parts come first whatever their original place, and values are quoted afresh, so the text
// can differ from what was parsed.
std::string ConnectionString::ToSafeText() const {
    std::string text;
    for (const auto& bare : bare_) text += bare + ";";
    for (const auto& [k, v] : items_)
        text += k + "=" + (IsSecretKey(k) ? std::string("****") : QuoteConnectionValue(v)) + ";";
    return text;
}

std::string QuoteConnectionValue(std::string_view value) {
    // A quote matters only at the front, where ScanPart would take it as an opening one: a"b stays
    // plain, while "hi becomes """hi". An '=' needs no quoting, since the key ends at the first
    // one.
    const bool plain = value.find(';') == std::string_view::npos && Trim(value).size() == value.size() &&
                       (value.empty() || (value.front() != '"' && value.front() != '\''));
    if (plain) return std::string(value);
    std::string quoted = "\"";
    for (const char c : value) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string DataSourceOf(std::string_view connectionText) {
    const ConnectionString parsed = ConnectionString::Parse(connectionText);  // an open quote raises first
    std::size_t keyed = 0;
    std::vector<std::size_t> bare;  // places (from 1) of the parts without '='
    std::string path;
    std::size_t place = 0;
    for (size_t i = 0; i < connectionText.size();) {
        const PartSpan part = ScanPart(connectionText, i);
        i = part.end + 1;
        if (part.key.empty() && !part.hasValue) continue;  // ";;" or a trailing ';'
        // Empty parts are not counted: in "A=1;;x" the x is part 2.
        ++place;
        if (part.hasValue) ++keyed;
        else {
            bare.push_back(place);
            path = part.key;
        }
    }
    // With no keyed parts a single bare part is accepted in any form, even a relative name; beside
    // keys it must pass this test. A Data Source key, even an empty one, rules it out.
    const bool pathBesideKeys = bare.size() == 1 && !parsed.Get("Data Source") && IsAbsolutePath(path);
    if (!bare.empty() && (bare.size() > 1 || (keyed > 0 && !pathBesideKeys)))
        throw ComError(err::kInvalidArg, "Syntax error in the connection string: part " + std::to_string(bare.front()) +
                                             " is not of the form Key=Value.");
    if (!bare.empty()) return path;
    return parsed.GetOr("Data Source", "");
}

std::string DataSourceConnection(std::string_view path) { return "Data Source=" + QuoteConnectionValue(path); }

// Unlike Parse this does not raise on an open quote, so text that Parse refuses can still be
// masked. In "User ID=a;Password=b;X=1" the value spans 19 to 20; the text before it is copied,
// "****" added, and copying resumes at 20 with ";X=1".
std::string MaskConnectionSecrets(std::string_view text) {
    std::string masked;
    size_t copied = 0;
    for (size_t i = 0; i < text.size();) {
        const PartSpan part = ScanPart(text, i);
        // An unclosed value is masked under any key, because it may have swallowed a later
        // password. Empty values are left as written.
        if (part.hasValue && (IsSecretKey(part.key) || part.unterminated) && part.valueEnd > part.valueBegin) {
            masked += text.substr(copied, part.valueBegin - copied);
            masked += "****";
            copied = part.unterminated ? text.size() : part.valueEnd;
        }
        if (part.unterminated) break;
        i = part.end + 1;
    }
    if (copied < text.size()) masked += text.substr(copied);
    return masked;
}

}  // namespace cv::ado
