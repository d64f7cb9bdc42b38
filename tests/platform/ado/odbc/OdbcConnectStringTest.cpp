#include <gtest/gtest.h>

#include <cctype>

#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/ado/odbc/OdbcConnectString.h"
#include "platform/ado/odbc/OdbcConnectValue.h"

namespace cv::ado::odbc {
namespace {

engine::OpenRequest Request(const std::string& provider, const std::string& text, const std::string& user = "",
                            const std::string& password = "") {
    engine::OpenRequest request;
    request.provider = provider;
    request.properties = ConnectionString::Parse(text);
    request.dataSource = request.properties.GetOr("Data Source", "");
    request.user = user;
    request.password = password;
    return request;
}

struct TranslationCase {
    const char* provider;
    const char* text;
    const char* driver;
    const char* expected;
};

class Translation : public ::testing::TestWithParam<TranslationCase> {};

TEST_P(Translation, GivesTheOdbcString) {
    const TranslationCase& c = GetParam();
    OdbcTarget target = TranslateRequest(Request(c.provider, c.text, "cvSuper", "582916"), c.driver);
    EXPECT_EQ(target.connectString, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Translation,
    ::testing::Values(
        TranslationCase{"SQLOLEDB.1", "Persist Security Info=False;Initial Catalog=CVDATA;Data Source=SRV01", "FreeTDS",
                        "DRIVER={FreeTDS};SERVER=SRV01;ClientCharset=UTF-8;TDS_Version=7.4;DATABASE=CVDATA;UID=cvSuper;PWD=582916;"},
        TranslationCase{"SQLOLEDB", "Initial Catalog=CVDATA;Data Source=SRV01\\SQLEXPRESS",
                        "/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so",
                        "DRIVER={/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so};SERVER=SRV01\\SQLEXPRESS;"
                        "ClientCharset=UTF-8;TDS_Version=7.4;DATABASE=CVDATA;UID=cvSuper;PWD=582916;"},
        TranslationCase{"SQLNCLI11", "Data Source=tcp:10.0.0.5,1444;Initial Catalog=CV", "FreeTDS",
                        "DRIVER={FreeTDS};SERVER=10.0.0.5;PORT=1444;ClientCharset=UTF-8;TDS_Version=7.4;DATABASE=CV;"
                        "UID=cvSuper;PWD=582916;"},
        TranslationCase{"MSOLEDBSQL", "Data Source=(local);Initial Catalog=CV", "ODBC Driver 18 for SQL Server",
                        "DRIVER={ODBC Driver 18 for SQL Server};SERVER=localhost;DATABASE=CV;UID=cvSuper;PWD=582916;"},
        TranslationCase{"SQLOLEDB.1", "Data Source=SRV\\INST,1500;Initial Catalog=CV", "ODBC Driver 17 for SQL Server",
                        "DRIVER={ODBC Driver 17 for SQL Server};SERVER=SRV\\INST,1500;DATABASE=CV;UID=cvSuper;"
                        "PWD=582916;"},
        // With a port FreeTDS goes straight to it instead of asking the instance browser.
        TranslationCase{"SQLOLEDB.1", "Data Source=SRV\\INST,1500;Initial Catalog=CV", "FreeTDS",
                        "DRIVER={FreeTDS};SERVER=SRV;PORT=1500;ClientCharset=UTF-8;TDS_Version=7.4;DATABASE=CV;"
                        "UID=cvSuper;PWD=582916;"},
        // The provider's connection keywords in FreeTDS's words, and in the words of other drivers.
        TranslationCase{"SQLOLEDB.1",
                        "Data Source=SRV;Encrypt=True;TrustServerCertificate=True;Packet Size=8192;"
                        "Application Name=cv build;Workstation ID=WS7;TDS_Version=7.4",
                        "FreeTDS",
                        "DRIVER={FreeTDS};SERVER=SRV;ClientCharset=UTF-8;TDS_Version=7.4;APP=cv build;WSID=WS7;"
                        "PacketSize=8192;Encryption=require;UID=cvSuper;PWD=582916;"},
        TranslationCase{"MSOLEDBSQL", "Data Source=SRV;Use Encryption for Data=False;TrustServerCertificate=False",
                        "ODBC Driver 18 for SQL Server",
                        "DRIVER={ODBC Driver 18 for SQL Server};SERVER=SRV;Encrypt=no;TrustServerCertificate=no;"
                        "UID=cvSuper;PWD=582916;"},
        // Values that would end the attribute are braced: a catalogue name cannot add a keyword.
        TranslationCase{"SQLOLEDB.1", "Data Source=SRV;Initial Catalog='CV;DRIVER=x'", "FreeTDS",
                        "DRIVER={FreeTDS};SERVER=SRV;ClientCharset=UTF-8;TDS_Version=7.4;DATABASE={CV;DRIVER=x};"
                        "UID=cvSuper;PWD=582916;"},
        TranslationCase{"SQLOLEDB.1", "Data Source=SRV;Integrated Security=SSPI;Encrypt=no", "FreeTDS",
                        "DRIVER={FreeTDS};SERVER=SRV;ClientCharset=UTF-8;TDS_Version=7.4;Encryption=request;"
                        "Trusted_Connection=Yes;"},
        // A driver name may come braced from the login script.
        TranslationCase{"MSDASQL", "Driver={PostgreSQL Unicode};Server=h;Port=5432", "",
                        "DRIVER={PostgreSQL Unicode};Server=h;Port=5432;UID=cvSuper;PWD={582916};"},
        // MSDASQL: the string's own Driver or DSN goes through; Data Source names a DSN.
        TranslationCase{"MSDASQL", "Driver=SQLite3;Database=/tmp/x.db", "",
                        "DRIVER={SQLite3};Database=/tmp/x.db;UID=cvSuper;PWD=582916;"},
        TranslationCase{"MSDASQL", "Data Source=CorvanaDsn;Initial Catalog=CV", "",
                        "DSN=CorvanaDsn;DATABASE=CV;UID=cvSuper;PWD=582916;"}),
    [](const ::testing::TestParamInfo<TranslationCase>& info) {
        std::string name;
        for (const char* p = info.param.provider; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        return name + "_" + std::to_string(info.index);
    });

TEST(OdbcConnectString, LoginOfOpenWinsAndThePasswordIsNeverInTheSafeText) {
    OdbcTarget target =
        TranslateRequest(Request("SQLOLEDB.1", "Data Source=SRV;User ID=sa;Password=inline;Connect Timeout=3"), "FreeTDS");
    EXPECT_EQ(target.connectString, "DRIVER={FreeTDS};SERVER=SRV;ClientCharset=UTF-8;TDS_Version=7.4;UID=sa;PWD=inline;");
    target = TranslateRequest(Request("SQLOLEDB.1", "Data Source=SRV;Password=inline;Connect Timeout=3", "sa", "se;cr}et"),
                              "ODBC Driver 18 for SQL Server");
    EXPECT_EQ(target.connectString, "DRIVER={ODBC Driver 18 for SQL Server};SERVER=SRV;UID=sa;PWD={se;cr}}et};");
    EXPECT_EQ(target.safeText, "DRIVER={ODBC Driver 18 for SQL Server};SERVER=SRV;UID=sa;PWD=****;");
    EXPECT_EQ(target.loginTimeoutSeconds, 3);
    EXPECT_EQ(target.dialect, Dialect::SqlServer);
    EXPECT_EQ(TranslateRequest(Request("MSDASQL", "DSN=x"), "").dialect, Dialect::Generic);
    EXPECT_EQ(TranslateRequest(Request("MSDASQL", "DSN=x"), "").loginTimeoutSeconds, 15);
}

// A keyword the driver cannot be given is named in one warning each; those carried give none.
TEST(OdbcConnectString, KeywordsThatCannotBeCarriedAreNamedInWarnings) {
    OdbcTarget target = TranslateRequest(Request("SQLOLEDB.1", "Data Source=SRV;Encrypt=yes;Packet Size=4096;"
                                                               "MultipleActiveResultSets=True;Auto Translate=False"),
                                         "FreeTDS");
    ASSERT_EQ(target.warnings.size(), 2u);
    EXPECT_NE(target.warnings[0].find("\"MultipleActiveResultSets\""), std::string::npos) << target.warnings[0];
    EXPECT_NE(target.warnings[1].find("\"Auto Translate\""), std::string::npos) << target.warnings[1];
    // FreeTDS cannot be told to check the certificate from the string: said, not dropped.
    target = TranslateRequest(Request("SQLOLEDB.1", "Data Source=SRV;TrustServerCertificate=False"), "FreeTDS");
    ASSERT_EQ(target.warnings.size(), 1u);
    EXPECT_NE(target.warnings[0].find("ca file"), std::string::npos) << target.warnings[0];
    EXPECT_EQ(TranslateRequest(Request("SQLOLEDB.1", "Data Source=SRV,1433"), "FreeTDS").where, "SRV, port 1433");
}

// FreeTDS always gets a TDS version: the login script's, else the setting's, else 7.4. Left to
// choose, it would follow a failed TDS 7 attempt with a TDS 5.0 login and its password in clear.
TEST(OdbcConnectString, FreeTdsIsAlwaysGivenATdsVersion) {
    struct Case {
        const char* text;
        const char* setting;
        const char* version;
    };
    for (const Case& c : {Case{"Data Source=SRV", "", "TDS_Version=7.4;"}, Case{"Data Source=SRV;TDS_Version=", "", "TDS_Version=7.4;"},
                          Case{"Data Source=SRV", "7.3", "TDS_Version=7.3;"},
                          Case{"Data Source=SRV;TDS Version=5.0", "7.3", "TDS_Version=5.0;"}}) {
        SCOPED_TRACE(c.text);
        const std::string text = TranslateRequest(Request("SQLOLEDB.1", c.text), "FreeTDS", c.setting).connectString;
        EXPECT_NE(text.find(c.version), std::string::npos) << text;
        EXPECT_EQ(text.find("TDS_Version"), text.rfind("TDS_Version")) << text;
    }
    EXPECT_EQ(TranslateRequest(Request("SQLOLEDB.1", "Data Source=SRV"), "ODBC Driver 18 for SQL Server", "7.3")
                  .connectString.find("TDS_Version"),
              std::string::npos);
}

const InstalledDrivers kInstalled{{{"FreeTDS", "libtdsodbc.so"},
                                   {"SQL Server", "/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so"},
                                   {"PostgreSQL Unicode", "psqlodbcw.so"},
                                   {"SQLite3", "libsqlite3odbc.so"},
                                   {"ODBC Driver 18 for SQL Server", "/opt/microsoft/msodbcsql18/lib64/libmsodbcsql-18.so"}},
                                  {{"Warehouse", "PostgreSQL Unicode"}, {"Local", "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so"}}};

TEST(OdbcConnectString, DriverSettingFallsBackToFreeTdsByNameOrLibrary) {
    EXPECT_EQ(ResolveDriver("ODBC Driver 18 for SQL Server", kInstalled), "ODBC Driver 18 for SQL Server");
    EXPECT_EQ(ResolveDriver("", kInstalled), "FreeTDS");
    EXPECT_EQ(ResolveDriver("", InstalledDrivers{{{"SQLite3", "libsqlite3odbc.so"}}, {}}), std::string(kFreeTdsLibrary));
}

// A driver is known by its library, whatever it is registered as; a name the driver manager does
// not know is read for what it says.
TEST(OdbcConnectString, DriverFamilyComesFromTheLibrary) {
    EXPECT_EQ(FamilyOfDriver("SQL Server", kInstalled), DriverFamily::FreeTds);
    EXPECT_EQ(FamilyOfDriver(kFreeTdsLibrary, {}), DriverFamily::FreeTds);
    EXPECT_EQ(FamilyOfDriver("PostgreSQL Unicode", kInstalled), DriverFamily::PostgreSql);
    EXPECT_EQ(FamilyOfDriver("SQLite3", kInstalled), DriverFamily::Sqlite);
    EXPECT_EQ(FamilyOfDriver("ODBC Driver 18 for SQL Server", kInstalled), DriverFamily::Standard);
    EXPECT_EQ(FamilyOfDriver("FreeTDS", {}), DriverFamily::FreeTds);
    EXPECT_EQ(FamilyOfDriver("TDS bridge", InstalledDrivers{{{"TDS bridge", "libbridge.so"}}, {}}), DriverFamily::Standard);
    // FreeTDS under another name is translated as FreeTDS, and a data source's driver decides
    // how the values of an MSDASQL string are written.
    EXPECT_NE(TranslateRequest(Request("SQLOLEDB.1", "Data Source=SRV,1500"), "SQL Server", "", kInstalled)
                  .connectString.find("PORT=1500;"),
              std::string::npos);
    EXPECT_EQ(TranslateRequest(Request("MSDASQL", "DSN=Warehouse", "u", "p+1"), "", "", kInstalled).connectString,
              "DSN=Warehouse;UID=u;PWD={p+1};");
    EXPECT_THROW(TranslateRequest(Request("MSDASQL", "Data Source=Local", "u", "p;1"), "", "", kInstalled), ComError);
}

struct ValueCase {
    DriverFamily family;
    const char* key;
    std::string value;
    std::optional<std::string> written;  // nullopt: refused
};

// How each driver is given a value so that it reads that one value back, and what it cannot be
// given at all.
TEST(OdbcConnectString, ValuesAreWrittenAsEachDriverReadsThem) {
    using F = DriverFamily;
    const std::vector<ValueCase> cases = {
        {F::Standard, "PWD", "plain", "plain"},
        {F::Standard, "PWD", "a;b}c", "{a;b}}c}"},
        {F::Standard, "PWD", " x ", "{ x }"},
        {F::Standard, "PWD", std::string("a\0b", 3), std::nullopt},
        // FreeTDS reads braces up to the first "};" and doubles nothing.
        {F::FreeTds, "PWD", "a;b{c", "{a;b{c}"},
        {F::FreeTds, "PWD", "a}b=c", "a}b=c"},
        {F::FreeTds, "PWD", "a}};b", std::nullopt},
        {F::FreeTds, "PWD", "{a}", std::nullopt},
        {F::FreeTds, "DATABASE", "cv};x", std::nullopt},
        // The PostgreSQL driver unbraces and decodes only the password and its option strings.
        {F::PostgreSql, "PWD", "p+%41", "{p+%41}"},
        {F::PostgreSql, "Password", "a}b;", "{a}}b;}"},
        {F::PostgreSql, "Database", "a}b=c", "a}b=c"},
        {F::PostgreSql, "Database", "a;b", std::nullopt},
        {F::PostgreSql, "Server", "{h}", std::nullopt},
        // The SQLite3 driver knows no braces.
        {F::Sqlite, "Database", "/t/a=b }{c.db", "/t/a=b }{c.db"},
        {F::Sqlite, "PWD", "a;LoadExt=x", std::nullopt},
        {F::Sqlite, "Database", "{x}", std::nullopt},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(std::string(FamilyName(c.family)) + " " + c.key + " " + c.value);
        EXPECT_EQ(EncodeConnectValue(c.family, c.key, c.value), c.written);
    }
}

// A value that cannot be written whole stops the translation with an error that names the keyword
// and says the rule, never the value; so does a driver name holding braces.
TEST(OdbcConnectString, ValueThatCannotBeWrittenWholeIsRefusedByKeyword) {
    try {
        TranslateRequest(Request("SQLOLEDB.1", "Data Source=SRV", "cvSuper", "x};UID={evil"), "FreeTDS");
        FAIL() << "not refused";
    } catch (const ComError& error) {
        EXPECT_EQ(error.Number(), cv::err::kInvalidArg);
        EXPECT_NE(error.Description().find("\"PWD\" (the password)"), std::string::npos) << error.Description();
        EXPECT_NE(error.Description().find("FreeTDS"), std::string::npos) << error.Description();
        EXPECT_EQ(error.Description().find("evil"), std::string::npos) << error.Description();
    }
    EXPECT_THROW(TranslateRequest(Request("MSDASQL", "Driver=\"{SQLite3};LoadExt=x\""), ""), ComError);
}

TEST(OdbcConnectString, SqlServerProvidersAreRecognised) {
    for (const char* p : {"SQLOLEDB", "sqloledb.1", "SQLNCLI", "SQLNCLI11", "MSOLEDBSQL", "MSOLEDBSQL19"})
        EXPECT_TRUE(IsSqlServerProvider(p)) << p;
    for (const char* p : {"MSDASQL", "SQLite", "Microsoft.Jet.OLEDB.4.0", "SQLOLEDB.2x"})
        EXPECT_FALSE(IsSqlServerProvider(p)) << p;
}

}  // namespace
}  // namespace cv::ado::odbc
