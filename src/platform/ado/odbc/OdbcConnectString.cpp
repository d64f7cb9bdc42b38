#include "platform/ado/odbc/OdbcConnectString.h"

#include <charconv>
#include <cstdlib>
#include <utility>

#include "platform/TextCase.h"

namespace cv::ado::odbc {

namespace {

bool SameText(std::string_view a, std::string_view b) { return AsciiLowerCase(a) == AsciiLowerCase(b); }

bool IsFreeTds(std::string_view driver) { return AsciiLowerCase(driver).find("tds") != std::string::npos; }

// Builds "KEY=value;" lists, keeping a parallel copy with the password blanked.
class Builder {
public:
    void Add(std::string_view key, std::string_view value, bool secret = false) {
        std::string item = std::string(key) + "=";
        text_ += item + OdbcValue(value) + ";";
        safe_ += item + (secret ? std::string("****") : OdbcValue(value)) + ";";
    }
    // A Driver value: braces always, so that a name with blanks or a path reads as one value.
    void AddDriver(std::string_view driver) {
        std::string value = driver.starts_with('{') ? std::string(driver) : "{" + std::string(driver) + "}";
        text_ += "DRIVER=" + value + ";";
        safe_ += "DRIVER=" + value + ";";
    }
    std::string text_;
    std::string safe_;
};

struct ServerAddress {
    std::string host;
    std::string port;      // empty: the default or the instance's port
    std::string instance;  // empty: the default instance
};

// "tcp:host,1433", "host\instance", "(local)": the parts of an OLE DB Data Source.
ServerAddress ParseDataSource(std::string_view text) {
    std::string source(text);
    if (AsciiLowerCase(source).starts_with("tcp:")) source.erase(0, 4);
    ServerAddress address;
    if (auto comma = source.find(','); comma != std::string::npos) {
        address.port = source.substr(comma + 1);
        source.erase(comma);
    }
    if (auto slash = source.find('\\'); slash != std::string::npos) {
        address.instance = source.substr(slash + 1);
        source.erase(slash);
    }
    // The local server of a Windows machine is reached over TCP here.
    if (source.empty() || source == "." || SameText(source, "(local)")) source = "localhost";
    address.host = source;
    return address;
}

int LoginTimeout(const ConnectionString& properties) {
    for (const char* key : {"Connect Timeout", "Connection Timeout", "Timeout"}) {
        if (auto value = properties.Get(key)) {
            int seconds = 0;
            auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), seconds);
            if (ec == std::errc() && end == value->data() + value->size() && seconds >= 0) return seconds;
        }
    }
    return 15;
}

// The login given to Open wins over one written into the string.
std::pair<std::string, std::string> Login(const engine::OpenRequest& request) {
    const ConnectionString& p = request.properties;
    std::string user = !request.user.empty() ? request.user : p.GetOr("User ID", p.GetOr("UID", ""));
    std::string password = !request.password.empty() ? request.password : p.GetOr("Password", p.GetOr("PWD", ""));
    return {user, password};
}

OdbcTarget TranslateSqlServer(const engine::OpenRequest& request, std::string_view driver) {
    const ConnectionString& p = request.properties;
    Builder b;
    b.AddDriver(driver);
    ServerAddress address = ParseDataSource(p.GetOr("Data Source", p.GetOr("Server", request.dataSource)));
    if (IsFreeTds(driver)) {
        // FreeTDS finds a named instance itself from "host\instance" and takes the port apart.
        b.Add("SERVER", address.instance.empty() ? address.host : address.host + "\\" + address.instance);
        if (!address.port.empty()) b.Add("PORT", address.port);
        // Texts travel as UTF-8 through the narrow calls, as the rest of the program keeps them.
        b.Add("ClientCharset", "UTF-8");
    } else {
        std::string server = address.host;
        if (!address.instance.empty()) server += "\\" + address.instance;
        if (!address.port.empty()) server += "," + address.port;
        b.Add("SERVER", server);
    }
    if (auto database = p.Get("Initial Catalog"); database && !database->empty()) b.Add("DATABASE", *database);
    if (auto app = p.Get("Application Name"); app && !app->empty()) b.Add("APP", *app);
    std::string integrated = AsciiLowerCase(p.GetOr("Integrated Security", p.GetOr("Trusted_Connection", "")));
    if (integrated == "sspi" || integrated == "true" || integrated == "yes") {
        b.Add("Trusted_Connection", "Yes");
    } else {
        auto [user, password] = Login(request);
        b.Add("UID", user);
        b.Add("PWD", password, true);
    }
    std::string where = address.host + (address.instance.empty() ? "" : "\\" + address.instance);
    if (!address.port.empty()) where += ", port " + address.port;
    return OdbcTarget{Dialect::SqlServer, b.text_, b.safe_, LoginTimeout(p), where};
}

// OLE DB words with an ODBC meaning, and those that mean nothing to a driver.
bool IsOleDbOnlyKey(std::string_view key) {
    for (std::string_view k : {"Provider", "Persist Security Info", "Connect Timeout", "Connection Timeout",
                               "Data Source", "Initial Catalog", "User ID", "Password", "Extended Properties"})
        if (SameText(key, k)) return true;
    return false;
}

OdbcTarget TranslatePassThrough(const engine::OpenRequest& request) {
    const ConnectionString& p = request.properties;
    Builder b;
    // An OLE DB Data Source names the DSN when the string names neither a DSN nor a driver.
    if (!p.Has("DSN") && !p.Has("Driver") && !p.Has("FileDSN")) {
        std::string dsn = p.GetOr("Data Source", request.dataSource);
        if (!dsn.empty()) b.Add("DSN", dsn);
    }
    for (const auto& [key, value] : p.Items()) {
        if (IsOleDbOnlyKey(key) || SameText(key, "UID") || SameText(key, "PWD")) continue;
        if (SameText(key, "Driver"))
            b.AddDriver(value);
        else
            b.Add(key, value);
    }
    if (auto database = p.Get("Initial Catalog"); database && !p.Has("Database")) b.Add("DATABASE", *database);
    auto [user, password] = Login(request);
    if (!user.empty()) b.Add("UID", user);
    if (!password.empty()) b.Add("PWD", password, true);
    std::string where = p.GetOr("Server", p.GetOr("Servername", p.GetOr("Host", "")));
    if (auto port = p.Get("Port"); port && !where.empty()) where += ", port " + *port;
    return OdbcTarget{Dialect::Generic, b.text_, b.safe_, LoginTimeout(p), where};
}

}  // namespace

OdbcSettings OdbcSettingsFromEnvironment() {
    const char* value = std::getenv(kDriverVariable);
    return OdbcSettings{value ? std::string(value) : std::string()};
}

std::string ResolveDriver(std::string_view setting, const std::vector<std::string>& registered) {
    if (!setting.empty()) return std::string(setting);
    for (const std::string& name : registered)
        if (SameText(name, kFreeTdsName)) return name;
    return std::string(kFreeTdsLibrary);
}

std::string OdbcValue(std::string_view value) {
    bool plain = value.find_first_of(";{}=") == std::string_view::npos &&
                 (value.empty() || (value.front() != ' ' && value.back() != ' '));
    if (plain) return std::string(value);
    std::string out = "{";
    for (char c : value) {
        out += c;
        if (c == '}') out += '}';
    }
    return out + "}";
}

bool IsSqlServerProvider(std::string_view provider) {
    std::string p = AsciiLowerCase(provider);
    return p == "sqloledb" || p == "sqloledb.1" || p.starts_with("sqlncli") || p.starts_with("msoledbsql");
}

OdbcTarget TranslateRequest(const engine::OpenRequest& request, std::string_view driver) {
    return IsSqlServerProvider(request.provider) ? TranslateSqlServer(request, driver) : TranslatePassThrough(request);
}

}  // namespace cv::ado::odbc
