#include "platform/ado/ConnectionString.h"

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

bool SameKey(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

ConnectionString ConnectionString::Parse(std::string_view text) {
    ConnectionString result;
    size_t i = 0;
    while (i < text.size()) {
        // Key up to '=' or ';'.
        size_t keyEnd = i;
        while (keyEnd < text.size() && text[keyEnd] != '=' && text[keyEnd] != ';') ++keyEnd;
        if (keyEnd >= text.size() || text[keyEnd] == ';') {
            std::string bare = Trim(text.substr(i, keyEnd - i));
            if (!bare.empty()) result.bare_.push_back(bare);
            i = keyEnd + 1;
            continue;
        }
        std::string key = Trim(text.substr(i, keyEnd - i));
        size_t v = keyEnd + 1;
        while (v < text.size() && (text[v] == ' ' || text[v] == '\t')) ++v;
        std::string value;
        if (v < text.size() && (text[v] == '"' || text[v] == '\'')) {
            // A quoted value; the quote character doubled stands for itself.
            char quote = text[v++];
            while (v < text.size()) {
                if (text[v] == quote) {
                    if (v + 1 < text.size() && text[v + 1] == quote) {
                        value += quote;
                        v += 2;
                        continue;
                    }
                    ++v;
                    break;
                }
                value += text[v++];
            }
            while (v < text.size() && text[v] != ';') ++v;
        } else {
            size_t end = v;
            while (end < text.size() && text[end] != ';') ++end;
            value = Trim(text.substr(v, end - v));
            v = end;
        }
        if (!key.empty()) result.Set(key, value);
        i = v + 1;
    }
    return result;
}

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
    for (const auto& bare : defaults.bare_) bare_.push_back(bare);
}

bool IsSecretKey(std::string_view key) {
    std::string lower;
    for (char c : key) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("password") != std::string::npos || lower == "pwd";
}

std::string ConnectionString::ToSafeText() const {
    std::string text;
    for (const auto& bare : bare_) text += bare + ";";
    for (const auto& [k, v] : items_) text += k + "=" + (IsSecretKey(k) ? std::string("****") : v) + ";";
    return text;
}

}  // namespace cv::ado
