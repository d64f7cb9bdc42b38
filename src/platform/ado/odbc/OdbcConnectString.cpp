#include "platform/ado/odbc/OdbcConnectString.h"

#include <charconv>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <utility>

#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/TextCase.h"
#include "platform/ado/odbc/OdbcConnectValue.h"

namespace cv::ado::odbc {

namespace {

bool SameText(std::string_view a, std::string_view b) { return AsciiLowerCase(a) == AsciiLowerCase(b); }

// A driver name as a login script may write it, "{PostgreSQL Unicode}", without its braces.
std::string WithoutBraces(std::string_view name) {
    if (name.size() >= 2 && name.front() == '{' && name.back() == '}') name = name.substr(1, name.size() - 2);
    return std::string(name);
}

// Builds "KEY=value;" lists for one driver, keeping a parallel copy with the password blanked. A
// value that driver would not read as the one value it is stops the translation: nothing is sent.
class Builder {
public:
    explicit Builder(DriverFamily family) : family_(family) {}

    void Add(std::string_view key, std::string_view value, bool secret = false) {
        std::optional<std::string> text = EncodeConnectValue(family_, key, value);
        if (!text) {
            std::string what = "\"" + std::string(key) + "\"";
            if (SameText(key, "PWD")) what += " (the password)";
            if (SameText(key, "UID")) what += " (the user name)";
            throw ComError(cv::err::kInvalidArg, "The value of the connection keyword " + what +
                                                     " cannot be given to the ODBC driver as one value, so the "
                                                     "connection was not attempted. " +
                                                     ConnectValueRule(family_, key));
        }
        const std::string item = std::string(key) + "=";
        text_ += item + *text + ";";
        safe_ += item + (secret ? std::string("****") : *text) + ";";
    }
    // The driver's name or library, always in braces: a name with blanks or a path reads as one
    // value. A name may come braced from a login script; a brace or ";" inside it is refused.
    void AddDriver(std::string_view driver) {
        const std::string name = WithoutBraces(driver);
        if (name.find_first_of(std::string_view("{};\0", 4)) != std::string::npos)
            throw ComError(cv::err::kInvalidArg, "The ODBC driver named in the connection string holds \"{\", \"}\" "
                                                 "or \";\"; a driver name may hold none of them.");
        text_ += "DRIVER={" + name + "};";
        safe_ += "DRIVER={" + name + "};";
    }
    std::string text_;
    std::string safe_;

private:
    DriverFamily family_;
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

int QueryTimeout(const ConnectionString& properties) {
    if (auto value = properties.Get("Query Timeout")) {
        int seconds = 0;
        auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), seconds);
        if (ec == std::errc() && end == value->data() + value->size() && seconds >= 0) return seconds;
    }
    return 600;
}

// The login given to Open wins over one written into the string.
std::pair<std::string, std::string> Login(const engine::OpenRequest& request) {
    const ConnectionString& p = request.properties;
    std::string user = !request.user.empty() ? request.user : p.GetOr("User ID", p.GetOr("UID", ""));
    std::string password = !request.password.empty() ? request.password : p.GetOr("Password", p.GetOr("PWD", ""));
    return {user, password};
}

bool IsTrue(std::string_view value) {
    const std::string v = AsciiLowerCase(value);
    return v == "true" || v == "yes" || v == "1" || v == "mandatory" || v == "strict" || v == "sspi";
}

// The SQL Server provider's words this translation reads itself.
bool IsReadSqlServerKey(std::string_view key) {
    for (std::string_view k : {"Provider", "Persist Security Info", "Connect Timeout", "Connection Timeout", "Timeout",
                               "Data Source", "Server", "Address", "Addr", "Network Address", "Initial Catalog",
                               "Database", "User ID", "UID", "Password", "PWD", "Integrated Security",
                               "Trusted_Connection", "Application Name", "App", "Workstation ID", "WSID", "Encrypt",
                               "Use Encryption for Data", "TrustServerCertificate", "Trust Server Certificate",
                               "Packet Size", "PacketSize", "TDS_Version", "TDS Version", "Current Language",
                               "Language", "Query Timeout"})
        if (SameText(key, k)) return true;
    return false;
}

std::optional<std::string> FirstOf(const ConnectionString& p, std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        if (auto value = p.Get(key)) return std::string(*value);
    return std::nullopt;
}

OdbcTarget TranslateSqlServer(const engine::OpenRequest& request, std::string_view driver, std::string_view tdsVersion,
                              const InstalledDrivers& installed) {
    const ConnectionString& p = request.properties;
    const DriverFamily family = FamilyOfDriver(WithoutBraces(driver), installed);
    const bool freeTds = family == DriverFamily::FreeTds;
    OdbcTarget target;
    target.dialect = Dialect::SqlServer;
    Builder b(family);
    b.AddDriver(driver);
    ServerAddress address = ParseDataSource(
        FirstOf(p, {"Data Source", "Server", "Address", "Addr", "Network Address"}).value_or(request.dataSource));
    if (freeTds) {
        // With a port the instance's own port is known, and the browser service (UDP 1434) is not
        // asked; without one FreeTDS finds the named instance from "host\instance" itself.
        b.Add("SERVER", address.instance.empty() || !address.port.empty() ? address.host
                                                                           : address.host + "\\" + address.instance);
        if (!address.port.empty()) b.Add("PORT", address.port);
        // Texts travel as UTF-8 through the narrow calls, as the rest of the program keeps them.
        b.Add("ClientCharset", "UTF-8");
        // A version is always named: left to itself FreeTDS follows a failed TDS 7 attempt with a
        // TDS 5.0 login, which carries the password in clear.
        std::string version = FirstOf(p, {"TDS_Version", "TDS Version"}).value_or("");
        if (version.empty()) version = tdsVersion.empty() ? std::string(kDefaultTdsVersion) : std::string(tdsVersion);
        b.Add("TDS_Version", version);
    } else {
        std::string server = address.host;
        if (!address.instance.empty()) server += "\\" + address.instance;
        if (!address.port.empty()) server += "," + address.port;
        b.Add("SERVER", server);
    }
    if (auto database = FirstOf(p, {"Initial Catalog", "Database"}); database && !database->empty())
        b.Add("DATABASE", *database);
    if (auto app = FirstOf(p, {"Application Name", "App"}); app && !app->empty()) b.Add("APP", *app);
    if (auto wsid = FirstOf(p, {"Workstation ID", "WSID"}); wsid && !wsid->empty()) b.Add("WSID", *wsid);
    if (auto language = FirstOf(p, {"Current Language", "Language"}); language && !language->empty())
        b.Add("LANGUAGE", *language);
    if (auto size = FirstOf(p, {"Packet Size", "PacketSize"}); size && !size->empty())
        b.Add(freeTds ? "PacketSize" : "Packet Size", *size);
    if (auto encrypt = FirstOf(p, {"Encrypt", "Use Encryption for Data"})) {
        // FreeTDS: "require" refuses a server that cannot encrypt; "request" encrypts the login
        // and the rest only when the server wants it, as the provider does when not asked.
        if (freeTds)
            b.Add("Encryption", IsTrue(*encrypt) ? "require" : "request");
        else
            b.Add("Encrypt", IsTrue(*encrypt) ? "yes" : "no");
    }
    if (auto trust = FirstOf(p, {"TrustServerCertificate", "Trust Server Certificate"})) {
        if (!freeTds)
            b.Add("TrustServerCertificate", IsTrue(*trust) ? "yes" : "no");
        else if (!IsTrue(*trust))
            // FreeTDS checks the certificate only against a "ca file" set in freetds.conf.
            target.warnings.push_back("TrustServerCertificate=" + *trust +
                                      ": FreeTDS checks the server's certificate only when freetds.conf names a "
                                      "\"ca file\"; without one the certificate is not checked.");
    }
    if (IsTrue(FirstOf(p, {"Integrated Security", "Trusted_Connection"}).value_or(""))) {
        b.Add("Trusted_Connection", "Yes");
    } else {
        auto [user, password] = Login(request);
        b.Add("UID", user);
        b.Add("PWD", password, true);
    }
    for (const auto& [key, value] : p.Items())
        if (!IsReadSqlServerKey(key))
            target.warnings.push_back("The connection keyword \"" + key + "\" is not passed to the ODBC driver.");
    target.connectString = b.text_;
    target.safeText = b.safe_;
    target.loginTimeoutSeconds = LoginTimeout(p);
    target.queryTimeoutSeconds = QueryTimeout(p);
    target.where = address.host + (address.instance.empty() ? "" : "\\" + address.instance);
    if (!address.port.empty()) target.where += ", port " + address.port;
    return target;
}

// OLE DB words with an ODBC meaning, and those that mean nothing to a driver.
bool IsOleDbOnlyKey(std::string_view key) {
    for (std::string_view k : {"Provider", "Persist Security Info", "Connect Timeout", "Connection Timeout",
                               "Query Timeout", "Data Source", "Initial Catalog", "User ID", "Password", "Extended Properties"})
        if (SameText(key, k)) return true;
    return false;
}

OdbcTarget TranslatePassThrough(const engine::OpenRequest& request, const InstalledDrivers& installed) {
    const ConnectionString& p = request.properties;
    // The driver that will read the string: the one named, else the data source's.
    std::string driver = WithoutBraces(p.GetOr("Driver", ""));
    if (driver.empty() && !p.Has("FileDSN")) driver = installed.DriverOf(p.GetOr("DSN", p.GetOr("Data Source", request.dataSource)));
    Builder b(driver.empty() ? DriverFamily::Standard : FamilyOfDriver(driver, installed));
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
    return OdbcTarget{Dialect::Generic, b.text_, b.safe_, LoginTimeout(p), QueryTimeout(p), where, {}};
}

}  // namespace

OdbcSettings OdbcSettingsFromEnvironment() {
    const char* driver = std::getenv(kDriverVariable);
    const char* version = std::getenv(kTdsVersionVariable);
    return OdbcSettings{driver ? std::string(driver) : std::string(), version ? std::string(version) : std::string()};
}

std::string ResolveDriver(std::string_view setting, const InstalledDrivers& installed) {
    if (!setting.empty()) return std::string(setting);
    for (const auto& [name, library] : installed.drivers)
        if (SameText(name, kFreeTdsName)) return name;
    return std::string(kFreeTdsLibrary);
}

bool IsSqlServerProvider(std::string_view provider) {
    std::string p = AsciiLowerCase(provider);
    return p == "sqloledb" || p == "sqloledb.1" || p.starts_with("sqlncli") || p.starts_with("msoledbsql");
}

OdbcTarget TranslateRequest(const engine::OpenRequest& request, std::string_view driver, std::string_view tdsVersion,
                            const InstalledDrivers& installed) {
    return IsSqlServerProvider(request.provider) ? TranslateSqlServer(request, driver, tdsVersion, installed)
                                                 : TranslatePassThrough(request, installed);
}

}  // namespace cv::ado::odbc
