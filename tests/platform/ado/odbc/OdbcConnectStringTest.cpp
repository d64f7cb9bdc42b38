#include <gtest/gtest.h>

#include <cctype>

#include "platform/ado/odbc/OdbcConnectString.h"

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

TEST(OdbcConnectString, LoginOfOpenWinsAndThePasswordIsBracedAndNeverInTheSafeText) {
    OdbcTarget target =
        TranslateRequest(Request("SQLOLEDB.1", "Data Source=SRV;User ID=sa;Password=inline;Connect Timeout=3"), "FreeTDS");
    EXPECT_EQ(target.connectString, "DRIVER={FreeTDS};SERVER=SRV;ClientCharset=UTF-8;TDS_Version=7.4;UID=sa;PWD=inline;");
    target = TranslateRequest(Request("SQLOLEDB.1", "Data Source=SRV;Password=inline;Connect Timeout=3", "sa", "se;cr}et"),
                              "FreeTDS");
    EXPECT_EQ(target.connectString, "DRIVER={FreeTDS};SERVER=SRV;ClientCharset=UTF-8;TDS_Version=7.4;UID=sa;PWD={se;cr}}et};");
    EXPECT_EQ(target.safeText, "DRIVER={FreeTDS};SERVER=SRV;ClientCharset=UTF-8;TDS_Version=7.4;UID=sa;PWD=****;");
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

TEST(OdbcConnectString, DriverSettingFallsBackToFreeTdsByNameOrLibrary) {
    EXPECT_EQ(ResolveDriver("ODBC Driver 18 for SQL Server", {"FreeTDS"}), "ODBC Driver 18 for SQL Server");
    EXPECT_EQ(ResolveDriver("", {"SQLite3", "FreeTDS"}), "FreeTDS");
    EXPECT_EQ(ResolveDriver("", {"SQLite3"}), std::string(kFreeTdsLibrary));
}

TEST(OdbcConnectString, SqlServerProvidersAreRecognised) {
    for (const char* p : {"SQLOLEDB", "sqloledb.1", "SQLNCLI", "SQLNCLI11", "MSOLEDBSQL", "MSOLEDBSQL19"})
        EXPECT_TRUE(IsSqlServerProvider(p)) << p;
    for (const char* p : {"MSDASQL", "SQLite", "Microsoft.Jet.OLEDB.4.0", "SQLOLEDB.2x"})
        EXPECT_FALSE(IsSqlServerProvider(p)) << p;
}

}  // namespace
}  // namespace cv::ado::odbc
