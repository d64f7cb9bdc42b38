// The SQL Server path through the real FreeTDS driver, against a port where nothing listens.
#include <gtest/gtest.h>

#include <chrono>

#include "LoginWire.h"
#include "OdbcTestSupport.h"
#include "platform/ErrorNumbers.h"
#include "platform/ado/Connection.h"
#include "platform/ado/odbc/OdbcConnectString.h"
#include "support/RecordingListener.h"

namespace cv::ado::odbc::test {
namespace {

class EnvironmentSetting {
public:
    EnvironmentSetting(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvironmentSetting() {
        if (old_)
            ::setenv(name_.c_str(), old_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

TEST(OdbcFreeTds, UnreachableServerFailsFastWithEFailAndNoPassword) {
    const std::string login = "Provider=SQLOLEDB.1;Persist Security Info=False;Initial Catalog=CVDATA;Data Source=127.0.0.1," +
                              std::to_string(testsupport::FreeLoopbackPort()) + ";Connect Timeout=2";
    // The default driver setting (by registered name or by library) and an explicit library path.
    for (const char* setting : {static_cast<const char*>(nullptr), "/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so"}) {
        EnvironmentSetting driver(kDriverVariable, setting);
        Connection connection;
        auto started = std::chrono::steady_clock::now();
        ComError error = ErrorOf([&] { connection.Open(login, "cvSuper", "Pw-582916"); });
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
        EXPECT_EQ(error.Number(), cv::err::kFail) << error.Description();
        EXPECT_EQ(connection.State(), kStateClosed);
        ASSERT_FALSE(connection.Errors().empty());
        bool connectionState = false;
        for (const ProviderError& e : connection.Errors()) {
            EXPECT_EQ(e.description.find("Pw-582916"), std::string::npos) << e.description;
            connectionState = connectionState || e.sqlState.starts_with("08");
        }
        EXPECT_TRUE(connectionState) << error.Description();
        EXPECT_EQ(std::string(error.what()).find("Pw-582916"), std::string::npos);
    }
}

// The driver manager's own list gives each registered driver's library, which is what tells
// FreeTDS registered under any name from another driver.
TEST(OdbcFreeTds, RegisteredDriversAreKnownByTheirLibrary) {
    const InstalledDrivers installed = ReadInstalledDrivers();
    if (!installed.HasDriver("FreeTDS")) GTEST_SKIP() << "FreeTDS is not registered in odbcinst.ini";
    EXPECT_TRUE(installed.LibraryOf("FreeTDS").ends_with("libtdsodbc.so")) << installed.LibraryOf("FreeTDS");
    EXPECT_EQ(FamilyOfDriver("FreeTDS", installed), DriverFamily::FreeTds);
    for (const auto& [name, library] : installed.drivers) {
        if (library.ends_with("psqlodbcw.so")) {
            EXPECT_EQ(FamilyOfDriver(name, installed), DriverFamily::PostgreSql) << name;
        }
    }
}

// A server that accepts the connection and never answers fails within the connect time-out, for
// SQL Server through FreeTDS and for PostgreSQL through its driver, naming the host and port.
TEST(OdbcConnectTimeout, SilentServerFailsWithinTheConnectTimeout) {
    testsupport::RecordingListener listener(testsupport::RecordingListener::Mode::Silent);
    const std::string port = std::to_string(listener.Port());
    struct Case {
        std::string login;
    };
    for (const Case& c : {Case{"Provider=SQLOLEDB.1;Initial Catalog=CVDATA;Data Source=127.0.0.1," + port + ";Connect Timeout=2"},
                          Case{"Provider=MSDASQL;Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" + port +
                               ";Database=x;Connect Timeout=2"}}) {
        SCOPED_TRACE(c.login);
        Connection connection;
        auto started = std::chrono::steady_clock::now();
        ComError error = ErrorOf([&] { connection.Open(c.login, "cvSuper", "Pw-582916"); });
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_GE(took, std::chrono::milliseconds(1500));
        EXPECT_LT(took, std::chrono::seconds(6));
        EXPECT_EQ(error.Number(), cv::err::kFail) << error.Description();
        EXPECT_NE(error.Description().find("127.0.0.1"), std::string::npos) << error.Description();
        EXPECT_NE(error.Description().find(port), std::string::npos) << error.Description();
    }
}

// The login script as the documents show it, with neither a TDS version nor an encryption keyword:
// whether the server says nothing, hangs up at once or cannot encrypt, FreeTDS never falls back to
// a TDS 5.0 login, which carries the password in clear, and the password's bytes never appear on
// the wire. Asked to encrypt (Encrypt=True), it sends no login at all to a server that cannot.
TEST(OdbcFreeTds, LoginNeverSendsThePasswordInClear) {
    using testsupport::RecordingListener;
    using Mode = RecordingListener::Mode;
    EnvironmentSetting version(kTdsVersionVariable, nullptr);
    const std::string password = "Pw-582916";
    struct Case {
        const char* peer;
        Mode mode;
        const char* keywords;
        bool login7;  // a TDS 7 login (password scrambled, not in clear) reaches the peer
    };
    for (const Case& c : {Case{"silent", Mode::Silent, "", false}, Case{"closing", Mode::ClosingAtOnce, "", false},
                          Case{"cannot encrypt", Mode::Answering, "", true},
                          Case{"cannot encrypt", Mode::Answering, "Encrypt=True;", false}}) {
        SCOPED_TRACE(std::string(c.peer) + " " + c.keywords);
        RecordingListener peer(c.mode, AnswerTdsWithoutEncryption);
        Connection connection;
        const ComError error = ErrorOf([&] {
            connection.Open("Provider=SQLOLEDB.1;Persist Security Info=False;Initial Catalog=CVDATA;Data Source=127.0.0.1," +
                                std::to_string(peer.Port()) + ";" + c.keywords + "Connect Timeout=2",
                            "cvSuper", password);
        });
        EXPECT_EQ(error.Number(), cv::err::kFail) << error.Description();
        peer.WaitUntilClientsClosed();
        const std::vector<std::string> streams = peer.Received();
        ASSERT_FALSE(streams.empty());
        bool login7 = false;
        for (const std::string& stream : streams) {
            EXPECT_EQ(stream.find(password), std::string::npos);
            EXPECT_EQ(stream.find(ToUtf16(password)), std::string::npos);
            const std::vector<TdsPacket> packets = TdsPackets(stream);
            ASSERT_FALSE(packets.empty());
            EXPECT_EQ(packets.front().type, kTdsPrelogin);
            for (const TdsPacket& packet : packets) {
                EXPECT_NE(packet.type, kTdsLogin50);
                if (auto login = ReadTds7Login(packet)) login7 = login->password == password;
            }
        }
        EXPECT_EQ(login7, c.login7);
    }
}

}  // namespace
}  // namespace cv::ado::odbc::test
