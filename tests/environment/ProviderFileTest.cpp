/*
 * Checks how the provider file is read and saved through a mapped drive C: that stands on a
 * temporary folder. The fixture points the configuration at a local folder; each test writes or
 * omits the file there, reads it into fresh settings and compares the fields. Saving is checked by
 * the exact bytes on disk and by reading them back, and a failed save by its result and by the log
 * in the central folder.
 */
#include "environment/ProviderFile.h"

#include "TempFolder.h"
#include "platform/ui/ScriptedUi.h"

#include <gtest/gtest.h>

namespace cv {
namespace {

struct ProviderFileTest : ::testing::Test {
    testing::TempFolder root;
    DriveMap drives{root.Str() + "/drives", root.Str() + "/unc"};
    CodePage codePage;
    ScriptedUi ui;
    WorkstationConfig config;

    ProviderFileTest() {
        std::filesystem::create_directories(root.Path() / "c/local");
        std::filesystem::create_directories(root.Path() / "c/central");
        drives.MapDrive('C', root.Str() + "/c");
        // The blanks around the path are deliberate: the file is still found in c/local, so
        // reading has to trim them. The central path names a drive that is not mapped, which shows
        // that reading works without it.
        config.LocalPath = " C:\\local ";
        config.CentralPath = "F:\\nowhere";
    }

    ProviderSettings Read() {
        ProviderSettings settings;
        ReadProviderFile(drives, codePage, ui, config, settings);
        return settings;
    }
};

TEST_F(ProviderFileTest, DefaultsWithoutFile) {
    const auto s = Read();
    EXPECT_EQ(s.ProviderString, "Microsoft.Jet.OLEDB.4.0");
    EXPECT_EQ(s.WildCard, "%");
    EXPECT_EQ(s.OneCharWildCard, "_");
    EXPECT_EQ(s.DateFormat, "DD/MM/YYYY");
    EXPECT_TRUE(ui.Boxes().empty());
}

TEST_F(ProviderFileTest, LinesAndDefaultsPerLine) {
    struct Case {
        std::string content;
        ProviderSettings expected;
    };
    // Lines count by position: provider, wild card, one-character wild card, date format. An empty
    // or absent line takes its default, so "\r\n\r\n'\r\n" changes the third value alone. The
    // default date format depends on the provider: MM/DD/YYYY for SQLOLEDB in either case,
    // DD/MM/YYYY for Jet. The word auto is passed on as it stands.
    const Case cases[] = {
        {"Provider=SQLOLEDB.1;Data Source=srv;Initial Catalog=cv\r\n",
         {"Provider=SQLOLEDB.1;Data Source=srv;Initial Catalog=cv", "%", "_", "MM/DD/YYYY", ""}},
        {"Provider=sqloledb;Data Source=srv", {"Provider=sqloledb;Data Source=srv", "%", "_", "MM/DD/YYYY", ""}},
        {"Microsoft.Jet.OLEDB.4.0\r\n*\r\n#\r\nauto\r\n", {"Microsoft.Jet.OLEDB.4.0", "*", "#", "auto", ""}},
        {"\r\n\r\n'\r\n", {"Microsoft.Jet.OLEDB.4.0", "%", "'", "DD/MM/YYYY", ""}},
        {"", {"Microsoft.Jet.OLEDB.4.0", "%", "_", "DD/MM/YYYY", ""}},
    };
    for (const auto& c : cases) {
        // Written in lower case, while the save below creates Provider.Cfg: the lookup must not
        // depend on the case of the name.
        root.Write("c/local/provider.cfg", c.content);
        const auto s = Read();
        EXPECT_EQ(s.ProviderString, c.expected.ProviderString) << c.content;
        EXPECT_EQ(s.WildCard, c.expected.WildCard) << c.content;
        EXPECT_EQ(s.OneCharWildCard, c.expected.OneCharWildCard) << c.content;
        EXPECT_EQ(s.DateFormat, c.expected.DateFormat) << c.content;
    }
}

TEST_F(ProviderFileTest, SaveWritesFourLinesAndReadsBack) {
    config.LocalPath = "C:\\local";
    ASSERT_TRUE(fnSaveProvider(drives, codePage, ui, config, "Microsoft.Jet.OLEDB.4.0", "%", "#", "DD/MM/YYYY"));
    EXPECT_EQ(root.Read("c/local/Provider.Cfg"), "Microsoft.Jet.OLEDB.4.0\r\n%\r\n#\r\nDD/MM/YYYY\r\n");
    EXPECT_GE(ui.DoEventsCount(), 1);
    const auto s = Read();
    EXPECT_EQ(s.OneCharWildCard, "#");
    EXPECT_EQ(s.DateFormat, "DD/MM/YYYY");
}

TEST_F(ProviderFileTest, SaveFailureIsLoggedAndReportedByResultOnly) {
    config.LocalPath = "C:\\no such folder";
    // The central folder exists here, unlike the fixture's, so the failed save has somewhere to
    // write its log entry.
    config.CentralPath = "C:\\central";
    EXPECT_FALSE(fnSaveProvider(drives, codePage, ui, config, "P", "%", "'", "MM/DD/YYYY"));
    EXPECT_TRUE(ui.Boxes().empty());
    // "C:" itself is never logged to, but a folder on it is.
    const std::string log = root.Read("c/central/ErrorLog.txt");
    EXPECT_NE(log.find("'fnSaveProvider','Couldn't save provider file'"), std::string::npos) << log;
}

}  // namespace
}  // namespace cv
