// Connection strings built from values that a user types (passwords, paths) must read back as
// exactly those values, never as further properties.
#include "platform/ado/ConnectionString.h"

#include <gtest/gtest.h>

#include "platform/ComError.h"

namespace cv::ado {
namespace {

// Values full of quotes, semicolons, equals signs and outer blanks, each of which could end a
// value early or be trimmed away if written without quotes.
const char* const kHostileValues[] = {
    "",
    "plain",
    "a'b\"c;d",
    "a'b\";Data Source=Z:\\etc\\passwd",
    "x\";Provider=SQLite;y=\"",
    "'single quoted'",
    "\"double quoted\"",
    "\"\"",
    "'",
    "\"",
    "  padded  ",
    "\ttab",
    "semi;colon;",
    "key=value",
    ";Password=other",
    "\"';\"';",
};

TEST(ConnectionString, QuotedValuesReadBackAsOneValue) {
    for (const char* value : kHostileValues) {
        SCOPED_TRACE(value);
        // Each value is placed twice, as password and as data source, with Mode=Read last, so a
        // value that runs on would swallow it.
        const std::string text = "Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=" +
                                 QuoteConnectionValue(value) + ";" + DataSourceConnection(value) + ";Mode=Read";
        const ConnectionString parsed = ConnectionString::Parse(text);
        EXPECT_EQ(parsed.Get("Jet OLEDB:Database Password"), value);
        EXPECT_EQ(parsed.Get("Data Source"), value);
        EXPECT_EQ(parsed.Get("Provider"), "Microsoft.Jet.OLEDB.4.0");
        EXPECT_EQ(parsed.Get("Mode"), "Read");
        // A value that broke out of its quotes would add an item or leave a bare part, even if the
        // four lookups still matched.
        EXPECT_EQ(parsed.Items().size(), 4u);
        EXPECT_TRUE(parsed.BareParts().empty());
    }
}

TEST(ConnectionString, PlainValuesStayUnquoted) {
    EXPECT_EQ(QuoteConnectionValue("582916"), "582916");
    EXPECT_EQ(DataSourceConnection("C:\\Corvana\\data\\TALDB.MDB"), "Data Source=C:\\Corvana\\data\\TALDB.MDB");
    // A semicolon forces double quotes around the value, and a double quote inside is then
    // doubled: a"b; becomes "a""b;".
    EXPECT_EQ(QuoteConnectionValue("a;b"), "\"a;b\"");
    EXPECT_EQ(QuoteConnectionValue("a\"b;"), "\"a\"\"b;\"");
}

TEST(ConnectionString, UnterminatedQuoteIsASyntaxErrorNamingTheKeyNotTheValue) {
    const struct {
        const char* text;
        const char* key;
    } cases[] = {
        {"Data Source=C:\\TALDB.MDB;Jet OLEDB:Database Password=\"s3cret;Mode=Read", "Jet OLEDB:Database Password"},
        {"Password='s3cret", "Password"},
        {"Data Source=\"C:\\s3cret.mdb;Password=x", "Data Source"},
    };
    // The key has to appear between single quotes in the message, while s3cret, part of every
    // unterminated value, must not, since error texts may be shown or logged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            ConnectionString::Parse(c.text);
            ADD_FAILURE() << "parsed without an error";
        } catch (const ComError& e) {
            EXPECT_NE(e.Description().find(std::string("'") + c.key + "'"), std::string::npos) << e.Description();
            EXPECT_EQ(e.Description().find("s3cret"), std::string::npos) << e.Description();
        }
    }
}

TEST(ConnectionString, MaskingHidesEverySecretAndKeepsTheRest) {
    const struct {
        const char* text;
        // Only the value is replaced, so blanks around it stay. An unterminated quote hides
        // everything up to the end, even under Data Source, because a password may have been
        // swallowed by it. An empty password stays empty.
        const char* masked;
    } cases[] = {
        {"Provider=SQLOLEDB.1;Password=s3cret;Data Source=x", "Provider=SQLOLEDB.1;Password=****;Data Source=x"},
        {"Provider=SQLite;Data Source=C:\\a.db", "Provider=SQLite;Data Source=C:\\a.db"},
        {"PWD = \"s3;cret\" ;User ID=sa", "PWD = **** ;User ID=sa"},
        {"Jet OLEDB:Database Password='a''s3cret';Mode=Read", "Jet OLEDB:Database Password=****;Mode=Read"},
        {"Data Source=x;Password=\"s3cret;Mode=Read", "Data Source=x;Password=****"},
        {"Data Source=\"x;Password=s3cret", "Data Source=****"},
        {"Password=", "Password="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MaskConnectionSecrets(c.text), c.masked);
    }
}

}  // namespace
}  // namespace cv::ado
