/*
 * Turns a connection value into the text one driver family reads back as that same value, or
 * refuses it. EncodeConnectValue turns away a NUL, then lets the family, and for PostgreSQL the
 * key as well, choose between bare and braced text. ConnectValueRule branches the same way to word
 * the refusal, so a change to one switch needs the matching change in the other.
 */
#include "platform/ado/odbc/OdbcConnectValue.h"

#include <initializer_list>

#include "platform/TextCase.h"

namespace cv::ado::odbc {

namespace {

bool CanBeBare(std::string_view value) {
    return value.find(';') == std::string_view::npos && !value.starts_with('{');
}

// Bare is the plain form where it reads safely; blanks at the ends and the characters of the
// string's own syntax are braced where braces are read, so no driver trims or misreads them.
bool WantsBraces(std::string_view value) {
    return value.find_first_of(";{}=") != std::string_view::npos ||
           (!value.empty() && (value.front() == ' ' || value.back() == ' '));
}

// With doubleClosing, "a;b}" becomes "{a;b}}}": the value's own "}" is written twice, then the
// closing brace follows. Without it the value must hold no "}", which the FreeTDS branch checks
// before calling.
std::string Braced(std::string_view value, bool doubleClosing) {
    std::string out = "{";
    for (char c : value) {
        out += c;
        if (doubleClosing && c == '}') out += '}';
    }
    return out + "}";
}

// The PostgreSQL driver's keywords whose value it unbraces and decodes.
bool IsPostgresDecodedKey(std::string_view key) {
    const std::string k = AsciiLowerCase(key);
    for (std::string_view decoded : {"pwd", "password", "connsettings", "a6", "pqopt", "d5"})
        if (k == decoded) return true;
    return false;
}

}  // namespace

std::optional<std::string> EncodeConnectValue(DriverFamily family, std::string_view key, std::string_view value) {
    if (value.find('\0') != std::string_view::npos) return std::nullopt;
    switch (family) {
        case DriverFamily::FreeTds:
            if (value.find('}') == std::string_view::npos)
                return WantsBraces(value) ? Braced(value, false) : std::string(value);
            // "x}y" goes out bare here, while "x}y;z" is refused: bare it would end at the ";",
            // and braces are ruled out once the value holds "}".
            if (CanBeBare(value)) return std::string(value);
            return std::nullopt;
        case DriverFamily::PostgreSql:
            if (IsPostgresDecodedKey(key)) return Braced(value, true);
            if (CanBeBare(value)) return std::string(value);
            return std::nullopt;
        case DriverFamily::Sqlite:
            if (CanBeBare(value)) return std::string(value);
            return std::nullopt;
        case DriverFamily::Standard:
            break;
    }
    return WantsBraces(value) ? Braced(value, true) : std::string(value);
}

std::string ConnectValueRule(DriverFamily family, std::string_view key) {
    const std::string any = "No value may hold a NUL character";
    switch (family) {
        case DriverFamily::FreeTds:
            return any + "; for FreeTDS a value that holds \"}\" may neither hold \";\" nor begin with \"{\".";
        case DriverFamily::PostgreSql:
            if (!IsPostgresDecodedKey(key))
                return any + "; for the PostgreSQL driver a value other than the password may neither hold \";\" "
                             "nor begin with \"{\".";
            // These keys are braced with "}" doubled, which carries ";" and "{" too, so only the
            // NUL rule is left to state.
            break;
        case DriverFamily::Sqlite:
            return any + "; for the SQLite3 driver a value may neither hold \";\" nor begin with \"{\".";
        case DriverFamily::Standard:
            break;
    }
    return any + ".";
}

}  // namespace cv::ado::odbc
