#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cv::ado {

// "Key=Value;Key=Value" text as ADO writes connection strings. Keys are matched without regard to
// case and surrounding blanks; a value may be quoted with ' or " to hold ';', the quote character
// doubled standing for itself. A part without '=' is kept with an empty key (a bare provider name or
// file path).
class ConnectionString {
public:
    ConnectionString() = default;
    // A quote that is never closed raises ComError naming the key (never the value, which may be a
    // password): read on, it would swallow every later property into the value.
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

// The database a connection string names: its "Data Source", or its one part without '=' (which ADO
// takes as the data source) when that part is the whole text or, beside Key=Value parts and no Data
// Source, a whole path ("Provider=SQLite;Z:/data/target.db"). Any other part without '=' names
// nothing and raises E_INVALIDARG: taken for a file, a slip such as "Provider=SQLite;Data Sourcex.db"
// would open, or create, a file of that name in the current folder.
// The error gives the part's place, never its text, which may be a password typed without its key.
std::string DataSourceOf(std::string_view connectionText);

// The value as it must be written after "Key=" so that Parse reads back exactly this text as one
// value, whatever it holds (';', either quote, blanks at its ends): plain when it needs nothing,
// else in double quotes with any double quote doubled. Every connection string built from a value
// goes through here.
std::string QuoteConnectionValue(std::string_view value);

// "Data Source=<path>" with the path quoted as above: a path holding ';' or '=' stays one path.
std::string DataSourceConnection(std::string_view path);

// The connection text with the value of every secret key replaced by "****", everything else as it
// was written. A value whose quote is never closed is masked to the end of the text.
std::string MaskConnectionSecrets(std::string_view text);

// True for keys whose value is a secret ("Password", "Pwd", "Jet OLEDB:Database Password", "Token",
// "AccessToken", "Secret", "Client Secret", ...).
bool IsSecretKey(std::string_view key);

}  // namespace cv::ado
