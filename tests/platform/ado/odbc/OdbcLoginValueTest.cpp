// A value from outside (the data set password, a value of the login script) reaches each shipped
// ODBC driver as exactly that one value, or is refused before anything leaves: checked on the wire
// with listeners that record what the drivers send.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

#include "LoginWire.h"
#include "OdbcTestSupport.h"
#include "platform/ErrorNumbers.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "support/RecordingListener.h"

namespace cv::ado::odbc::test {
namespace {

using testsupport::RecordingListener;
using Mode = RecordingListener::Mode;

struct PasswordCase {
    std::string password;
    bool delivered;  // false: refused before connecting
};

// The first TDS 7 login a listener received, if one came; likewise the first PostgreSQL startup.
std::optional<Tds7Login> FirstTds7Login(const RecordingListener& listener) {
    for (const std::string& stream : listener.Received())
        for (const TdsPacket& packet : TdsPackets(stream))
            if (auto login = ReadTds7Login(packet)) return login;
    return std::nullopt;
}
std::optional<PgStartup> FirstPgStartup(const RecordingListener& listener) {
    for (const std::string& stream : listener.Received())
        if (auto startup = ReadPgStartup(stream)) return startup;
    return std::nullopt;
}

// A refusal names the keyword and never the value, in the error and in every provider record.
void ExpectRefusedNaming(const ComError& error, const Connection& connection, const std::string& keyword,
                         const std::string& value) {
    EXPECT_EQ(error.Number(), cv::err::kInvalidArg) << error.Description();
    EXPECT_NE(error.Description().find("\"" + keyword + "\""), std::string::npos) << error.Description();
    EXPECT_EQ(std::string(error.what()).find(value), std::string::npos) << error.what();
    for (const ProviderError& record : connection.Errors())
        EXPECT_EQ(record.description.find(value), std::string::npos) << record.description;
}

// The password that sent a SQL Server login elsewhere: "}" closes FreeTDS's braces early, and what
// follows became keywords of their own.
std::string RedirectingPassword(const RecordingListener& decoy) {
    return "x};Server=127.0.0.1;Port=" + std::to_string(decoy.Port()) + ";UID={evil";
}

TEST(OdbcLoginValues, FreeTdsReceivesEachPasswordWholeOrNothingIsSent) {
    RecordingListener decoy(Mode::Silent);
    const std::vector<PasswordCase> cases = {
        {RedirectingPassword(decoy), false},
        {"x}};Port=" + std::to_string(decoy.Port()), false},
        {"{a}b", false},
        // What FreeTDS can be given whole: "}" without ";", ";" without "}", blanks, '+' and '%'.
        {"a}b{c=d", true},
        {"ends}", true},
        {"se;cr{et=", true},
        {" p+%41 ", true},
    };
    for (const PasswordCase& c : cases) {
        SCOPED_TRACE(c.password);
        RecordingListener target(Mode::Answering, AnswerTdsWithoutEncryption);
        Connection connection;
        const ComError error = ErrorOf([&] {
            connection.Open("Provider=SQLOLEDB.1;Initial Catalog=CVDATA;Data Source=127.0.0.1," +
                                std::to_string(target.Port()) + ";Connect Timeout=3",
                            "cvSuper", c.password);
        });
        target.WaitUntilClientsClosed();
        EXPECT_NE(error.Number(), 0);
        if (c.delivered) {
            const auto login = FirstTds7Login(target);
            ASSERT_TRUE(login.has_value());
            EXPECT_EQ(login->user, "cvSuper");
            EXPECT_EQ(login->password, c.password);
        } else {
            EXPECT_TRUE(target.Received().empty());
            ExpectRefusedNaming(error, connection, "PWD", c.password);
        }
    }
    EXPECT_TRUE(decoy.Received().empty());
}

TEST(OdbcLoginValues, PostgresReceivesEachPasswordWholeAndRefusesASplitValueElsewhere) {
    RecordingListener decoy(Mode::Silent);
    for (const std::string& password : {RedirectingPassword(decoy), std::string("a}}b;c}"), std::string("p+%41")}) {
        SCOPED_TRACE(password);
        RecordingListener target(Mode::Answering, AnswerPgWithPasswordRequest);
        Connection connection;
        ErrorOf([&] {
            connection.Open("Provider=MSDASQL;Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" +
                                std::to_string(target.Port()) + ";Database=cvdata;Connect Timeout=3",
                            "cvSuper", password);
        });
        target.WaitUntilClientsClosed();
        const auto startup = FirstPgStartup(target);
        ASSERT_TRUE(startup.has_value());
        EXPECT_EQ(startup->user, "cvSuper");
        EXPECT_EQ(startup->database, "cvdata");
        EXPECT_EQ(startup->password, password);
    }
    // The driver takes braces literally outside the password: a login script value that would need
    // them is refused.
    RecordingListener target(Mode::Answering, AnswerPgWithPasswordRequest);
    const std::string database = "cv;Port=" + std::to_string(decoy.Port());
    Connection connection;
    const ComError error = ErrorOf([&] {
        connection.Open("Provider=MSDASQL;Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" +
                            std::to_string(target.Port()) + ";Database=\"" + database + "\";Connect Timeout=3",
                        "cvSuper", "582916");
    });
    ExpectRefusedNaming(error, connection, "Database", database);
    EXPECT_TRUE(target.Received().empty());
    EXPECT_TRUE(decoy.Received().empty());
}

// The SQLite3 driver reads a value up to the next ";" and keeps braces as part of it: a database
// path with the string's other characters opens that very file, and one with ";" is refused rather
// than read as further keywords.
TEST(OdbcLoginValues, SqliteDriverOpensThePathAsWrittenOrRefusesIt) {
    TempFolder folder;
    const std::string path = folder.File("a=b }{c.db");
    {
        Connection connection;
        connection.Open("Provider=MSDASQL;Driver=" + SqliteDriver() + ";Database=\"" + path + "\"", "cvSuper",
                        "pw}{=x");
        connection.Execute("CREATE TABLE t (x int)", nullptr);
    }
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);

    const std::string split = folder.File("x.db;NoCreat=1");
    Connection connection;
    const ComError error = ErrorOf(
        [&] { connection.Open("Provider=MSDASQL;Driver=" + SqliteDriver() + ";Database=\"" + split + "\"", "", ""); });
    ExpectRefusedNaming(error, connection, "Database", split);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

}  // namespace
}  // namespace cv::ado::odbc::test
