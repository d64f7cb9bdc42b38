// The file a connection string names. It must be a regular file: a pipe nobody writes to would
// block the open for ever, and a device such as /dev/zero would be read without end. A symbolic link
// to one is that file. Nothing but an explicit data source, or a string that is only a path, names
// a file, and a file opened only for reading is never made.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "AdoTestSupport.h"
#include "platform/ErrorNumbers.h"
#include "platform/ado/Connection.h"
#include "platform/ado/ConnectionString.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/sqlite/SqliteFactory.h"
#include "platform/os/DriveMap.h"

namespace cv::ado::test {
namespace {

TEST(DataFileKind, PipesAndDevicesAreRefusedByEveryFileEngine) {
    TempFolder folder;
    DriveMap drives(folder.File("drives"), folder.File("unc"));
    drives.MapDrive('C', folder.Str());
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
    } files[] = {
        {"pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"zero device", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); }},
        {"null device", [](const std::string& p) { std::filesystem::create_symlink("/dev/null", p); }},
    };
    for (const char* provider : {"Microsoft.Jet.OLEDB.4.0", "SQLite"}) {
        for (const auto& file : files) {
            SCOPED_TRACE(std::string(provider) + ", " + file.name);
            const std::string name = std::string(file.name) + ".db";
            std::filesystem::remove(folder.File(name));
            file.make(folder.File(name));
            Connection connection(drives);
            connection.SetProvider(provider);
            try {
                connection.Open(DataSourceConnection("C:\\" + name), "Admin", "");
                ADD_FAILURE() << "opened";
            } catch (const ComError& e) {
                EXPECT_NE(e.Description().find("C:\\" + name), std::string::npos) << e.Description();
                EXPECT_NE(e.Description().find("not a database file"), std::string::npos) << e.Description();
            }
        }
    }
}

TEST(DataFileKind, ASymbolicLinkOpensTheFileItPointsTo) {
    TempFolder folder;
    DriveMap drives(folder.File("drives"), folder.File("unc"));
    drives.MapDrive('C', folder.Str());
    sqlite::CreateJetStyleFile(folder.File("TALDB.MDB"));
    {
        Connection target;
        target.Open("Provider=SQLite;Data Source=" + folder.File("target.db"));
        target.Execute("CREATE TABLE [T] ([A] INT NULL)");
    }
    std::filesystem::create_directory(folder.File("links"));
    // An absolute link, and one relative to its own folder, as a shared installation makes them.
    std::filesystem::create_symlink(folder.File("TALDB.MDB"), folder.File("links/TALDB.MDB"));
    std::filesystem::create_symlink("../target.db", folder.File("links/target.db"));
    for (const auto& [provider, name] : {std::pair{"Microsoft.Jet.OLEDB.4.0", "TALDB.MDB"}, std::pair{"SQLite", "target.db"}}) {
        SCOPED_TRACE(provider);
        Connection connection(drives);
        connection.SetProvider(provider);
        ASSERT_NO_THROW(connection.Open(DataSourceConnection(std::string("C:\\links\\") + name), "Admin", ""));
        connection.Execute("CREATE TABLE [Written] ([A] INT)");
        connection.Close();
        EXPECT_TRUE(std::filesystem::is_symlink(folder.File(std::string("links/") + name))) << "the link stays a link";
        Connection direct;
        direct.SetProvider(provider);
        direct.Open(DataSourceConnection(folder.File(name)));
        Recordset rs;
        EXPECT_NO_THROW(rs.Open("SELECT * FROM [Written]", direct)) << "the write reached the file linked to";
    }
}

TEST(DataFileKind, OnlyADataSourceOrAStringThatIsAPathNamesAFile) {
    TempFolder folder;
    const struct {
        std::string connection;
        bool opens;
    } cases[] = {
        {"Provider=SQLite;stray.db", false},
        {"Provider=SQLite;Data Source" + folder.File("stray.db"), false},
        {"stray.db;Provider=SQLite", false},
        {"Provider=SQLite;" + folder.File("stray.db") + ";Data Source=" + folder.File("named.db"), false},
        {"Provider=SQLite;Data Source=" + folder.File("named.db") + ";;", true},
        // A whole path beside the provider is the data source, as a login script may give it.
        {"Provider=SQLite;" + folder.File("beside.db"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.connection);
        Connection connection;
        if (c.opens) {
            EXPECT_NO_THROW(connection.Open(c.connection));
            continue;
        }
        EXPECT_EQ(ErrorNumberOf([&] { connection.Open(c.connection); }), err::kInvalidArg);
        EXPECT_EQ(connection.State(), kStateClosed);
    }
    // A string that is only a path is the data source, as ADO reads it.
    Connection bare;
    bare.SetProvider("SQLite");
    EXPECT_NO_THROW(bare.Open(folder.File("bare.db")));
    std::vector<std::string> made;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        if (entry.path().extension() == ".db") made.push_back(entry.path().filename().string());
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::string>{"bare.db", "beside.db", "named.db"}));
}

TEST(DataFileKind, AReadOnlyTargetIsNeverMadeOrChanged) {
    TempFolder folder;
    const std::string path = folder.File("target.db");
    for (const char* mode : {"Read", "Read|Share Deny None"}) {
        SCOPED_TRACE(mode);
        Connection missing;
        try {
            missing.Open("Provider=SQLite;Mode=" + std::string(mode) + ";Data Source=" + path);
            ADD_FAILURE() << "opened";
        } catch (const ComError& e) {
            EXPECT_EQ(e.Description(), "Could not find file '" + path + "'.");
        }
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    {
        Connection writer;
        writer.Open("Provider=SQLite;Data Source=" + path);
        writer.Execute("CREATE TABLE [T] ([A] INT NULL)");
        writer.Execute("INSERT INTO [T] ([A]) VALUES (1)");
    }
    Connection reader;
    reader.Open("Provider=SQLite;Mode=Read;Data Source=" + path);
    Recordset rs;
    rs.Open("SELECT [A] FROM [T]", reader);
    EXPECT_EQ(rs.Fields()["A"].Value(), Variant(int32_t{1}));
    rs.Close();
    EXPECT_NE(ErrorNumberOf([&] { reader.Execute("INSERT INTO [T] ([A]) VALUES (2)"); }), 0);
}

}  // namespace
}  // namespace cv::ado::test
