#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cv::ado {

// "Key=Value;Key=Value" text as ADO writes connection strings. Keys are matched without regard to
// case and surrounding blanks; a value may be quoted with ' or " to hold ';'. A part without '='
// is kept with an empty key (a bare provider name or file path).
class ConnectionString {
public:
    ConnectionString() = default;
    static ConnectionString Parse(std::string_view text);

    std::optional<std::string> Get(std::string_view key) const;
    std::string GetOr(std::string_view key, std::string_view fallback) const;
    bool Has(std::string_view key) const { return Get(key).has_value(); }
    void Set(std::string_view key, std::string value);  // replaces a key of any case
    void Remove(std::string_view key);

    // Parts without a key, in order.
    const std::vector<std::string>& BareParts() const { return bare_; }

    // Properties of another string are added where this one has none.
    void MergeDefaults(const ConnectionString& defaults);

    const std::vector<std::pair<std::string, std::string>>& Items() const { return items_; }

    // The text again, with any password-like value replaced by "****" (for logs and messages).
    std::string ToSafeText() const;

private:
    std::vector<std::pair<std::string, std::string>> items_;
    std::vector<std::string> bare_;
};

// True for keys whose value is a secret ("Password", "Pwd", "Jet OLEDB:Database Password", ...).
bool IsSecretKey(std::string_view key);

}  // namespace cv::ado
