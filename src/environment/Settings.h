#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cv {

// A password held in memory. It has no stream operator and no implicit conversion to text, so it
// cannot slip into a box, a log line or a history row by accident; the one place that needs the
// text (opening a connection) asks for it by name.
class Secret {
public:
    Secret() = default;
    explicit Secret(std::string value) : value_(std::move(value)) {}

    const std::string& Reveal() const { return value_; }
    bool Empty() const { return value_.empty(); }

private:
    std::string value_;
};

// The protected settings of the user: the data set password (the Jet password of TALDB.MDB and the
// password of the SQL login "cvSuper") and the password of the test login.
struct UserSettings {
    static constexpr const char* kFactoryDataSetPassword = "582916";
    static constexpr const char* kFactoryTestPassword = "582916jolt";

    Secret DataSetPassword{kFactoryDataSetPassword};
    Secret TestPassword{kFactoryTestPassword};
};

// Looks a variable up in the environment (nullopt when unset); tests pass their own.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;
EnvironmentLookup ProcessEnvironment();

// The settings file: CV_SETTINGS_FILE when set, else $XDG_CONFIG_HOME/cvsqlbuilder/settings.ini,
// else ~/.config/cvsqlbuilder/settings.ini. Empty when no home folder is known.
std::string UserSettingsPath(const EnvironmentLookup& environment);

// Reads the settings: factory values, then the settings file (when it exists and only its owner can
// read it), then the environment variables CV_DATASET_PASSWORD and CV_TEST_PASSWORD, each later
// source overriding the earlier. A file that others may read, or that cannot be read, is not used;
// why goes into warnings (never the passwords themselves).
UserSettings LoadUserSettings(const std::string& hostPath, const EnvironmentLookup& environment,
                              std::vector<std::string>& warnings);

}  // namespace cv
