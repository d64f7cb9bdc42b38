// A database named by a connection string must be a regular file: a pipe nobody writes to would block
// the open for ever, and a device such as /dev/zero would be read without end.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "AdoTestSupport.h"
#include "platform/ado/Connection.h"
#include "platform/ado/ConnectionString.h"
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

}  // namespace
}  // namespace cv::ado::test
