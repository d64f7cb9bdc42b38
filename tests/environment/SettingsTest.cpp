/*
 * Checks where the user settings come from and which source wins. Factory values stand first, a
 * settings file private to its owner replaces them, and environment variables replace both. The
 * environment is a map wrapped in a lookup function, so the real one is not consulted for these
 * values. The tests also hold the loader to its warnings: they must point to the problem without
 * repeating what the file contains.
 */
#include "environment/Settings.h"

#include "TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

namespace cv {
namespace {

// The lookup captures its own copy of the map and so outlives the argument. It returns nullopt for
// an absent name but an empty string for a variable set to nothing; the override test depends on
// that difference.
EnvironmentLookup Env(std::map<std::string, std::string> values) {
    return [values](const std::string& name) -> std::optional<std::string> {
        auto it = values.find(name);
        if (it == values.end()) return std::nullopt;
        return it->second;
    };
}

// The mode is set after writing, so the process's umask has no influence on it. Each call in the
// same folder writes the same settings.ini.
std::string PrivateFile(const testing::TempFolder& folder, const std::string& content, mode_t mode = 0600) {
    const auto path = folder.Write("settings.ini", content).string();
    ::chmod(path.c_str(), mode);
    return path;
}

TEST(UserSettings, FactoryValuesWithoutFileOrEnvironment) {
    testing::TempFolder folder;
    std::vector<std::string> warnings;
    // A missing file is an ordinary case and gives no warning.
    const auto settings = LoadUserSettings((folder.Path() / "missing.ini").string(), Env({}), warnings);
    EXPECT_EQ(settings.DataSetPassword.Reveal(), "582916");
    EXPECT_EQ(settings.TestPassword.Reveal(), "582916jolt");
    EXPECT_TRUE(warnings.empty());
}

TEST(UserSettings, PrivateFileThenEnvironmentOverride) {
    testing::TempFolder folder;
    // The value is split off at the first equals sign, so "s3cret=x" keeps its second one. Blanks
    // and the carriage return around it are trimmed, and key names match in any case. The comment
    // and the section heading pass without a warning.
    const auto path = PrivateFile(folder, "# passwords\n[passwords]\nDataSetPassword = s3cret=x \r\ntestpassword=t1\n");
    std::vector<std::string> warnings;
    auto settings = LoadUserSettings(path, Env({}), warnings);
    EXPECT_EQ(settings.DataSetPassword.Reveal(), "s3cret=x");
    EXPECT_EQ(settings.TestPassword.Reveal(), "t1");
    EXPECT_TRUE(warnings.empty());

    // The variable replaces the one password it names; the other still comes from the file.
    settings = LoadUserSettings(path, Env({{"CV_DATASET_PASSWORD", "fromenv"}}), warnings);
    EXPECT_EQ(settings.DataSetPassword.Reveal(), "fromenv");
    EXPECT_EQ(settings.TestPassword.Reveal(), "t1");
    // An empty variable is a deliberate empty password, not "unset".
    settings = LoadUserSettings(path, Env({{"CV_TEST_PASSWORD", ""}}), warnings);
    EXPECT_EQ(settings.TestPassword.Reveal(), "");
}

TEST(UserSettings, FileReadableByOthersIsRefusedWithoutShowingItsContent) {
    testing::TempFolder folder;
    // 0644 and 0640 let others or the group read the file, while 0602 lets others write it but not
    // read it. Any of these is enough to have the whole file refused, leaving the factory value
    // and one warning.
    for (mode_t mode : {0644, 0640, 0602}) {
        const auto path = PrivateFile(folder, "DataSetPassword=leaked\n", mode);
        std::vector<std::string> warnings;
        const auto settings = LoadUserSettings(path, Env({}), warnings);
        EXPECT_EQ(settings.DataSetPassword.Reveal(), "582916") << mode;
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("chmod 600"), std::string::npos);
        EXPECT_EQ(warnings[0].find("leaked"), std::string::npos);
    }
}

// A malformed line is often a password typed on the wrong line: warnings name the line by number
// and never show its text, key or value.
TEST(UserSettings, MalformedLinesWarnWithoutShowingTheirText) {
    testing::TempFolder folder;
    const auto path = PrivateFile(folder, "Colour=blue\n582916=\nnonsense582916\n=582916jolt\n");
    std::vector<std::string> warnings;
    LoadUserSettings(path, Env({}), warnings);
    ASSERT_EQ(warnings.size(), 4u);
    for (size_t i = 0; i < warnings.size(); ++i) {
        SCOPED_TRACE(warnings[i]);
        EXPECT_NE(warnings[i].find("line " + std::to_string(i + 1)), std::string::npos);
        for (const char* text : {"Colour", "blue", "582916", "nonsense"})
            EXPECT_EQ(warnings[i].find(text), std::string::npos);
    }
}

// A password with a NUL in it would be cut short on its way to the connection: the line is ignored
// with a warning naming it by number, and the value of an earlier line stays.
TEST(UserSettings, LineWithANulIsIgnoredWithAWarning) {
    testing::TempFolder folder;
    // The length is given because a string built from the bare literal would end at the NUL. The
    // first line takes 21 bytes and the second 26, 47 in all.
    const auto path = PrivateFile(folder, std::string("DataSetPassword=kept\nDataSetPassword=cut\0short\n", 47));
    std::vector<std::string> warnings;
    const auto settings = LoadUserSettings(path, Env({}), warnings);
    EXPECT_EQ(settings.DataSetPassword.Reveal(), "kept");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("line 2 holds a NUL"), std::string::npos) << warnings[0];
    EXPECT_EQ(warnings[0].find("cut"), std::string::npos);
}

TEST(UserSettings, PathFollowsEnvironment) {
    // An explicit file path wins, then XDG_CONFIG_HOME, then .config under HOME. With none of them
    // set the path is empty.
    EXPECT_EQ(UserSettingsPath(Env({{"CV_SETTINGS_FILE", "/x/s.ini"}, {"HOME", "/h"}})), "/x/s.ini");
    EXPECT_EQ(UserSettingsPath(Env({{"XDG_CONFIG_HOME", "/cfg"}, {"HOME", "/h"}})), "/cfg/cvsqlbuilder/settings.ini");
    EXPECT_EQ(UserSettingsPath(Env({{"HOME", "/h"}})), "/h/.config/cvsqlbuilder/settings.ini");
    EXPECT_EQ(UserSettingsPath(Env({})), "");
}

}  // namespace
}  // namespace cv
