/*
 * Builds the user's passwords from factory values, a private settings file and the environment.
 * UserSettingsPath works out a path; LoadUserSettings takes one and sends it through
 * ApplyFileIfSafe, which checks type, permissions and owner before ApplyFile parses the text.
 * Problems with the file become warnings and the load goes on. The environment comes in as a
 * function, so the same code can run against the real process or a substitute.
 */
#include "environment/Settings.h"

#include "platform/ComError.h"
#include "platform/TextCase.h"
#include "platform/os/FileSystem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace cv {

namespace {

constexpr const char* kDataSetPasswordKey = "DataSetPassword";
constexpr const char* kTestPasswordKey = "TestPassword";

// The carriage return is in the set because getline leaves it on lines that end in CR LF. For " ab
// " first is 1 and last is 2, so 2 characters are kept.
std::string_view TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// key=value lines; blank lines, lines starting with '#' or ';' and [section] headers are ignored.
// Keys are matched without regard to case; the value is everything after the first '=', trimmed.
void ApplyFile(const std::string& content, UserSettings& settings, const std::string& hostPath,
               std::vector<std::string>& warnings) {
    std::istringstream lines(content);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counted before any line is skipped, so warnings give the true position in the file.
        ++number;
        const std::string_view text = TrimBlanks(line);
        if (text.empty() || text.front() == '#' || text.front() == ';' || text.front() == '[') continue;
        // A password cut short at a NUL by the connection would fail in a way nobody could explain.
        if (text.find('\0') != std::string_view::npos) {
            warnings.push_back(hostPath + ": line " + std::to_string(number) + " holds a NUL character and is ignored");
            continue;
        }
        const auto equals = text.find('=');
        if (equals == std::string_view::npos) {
            warnings.push_back(hostPath + ": line " + std::to_string(number) + " has no '=' and is ignored");
            continue;
        }
        const std::string_view key = TrimBlanks(text.substr(0, equals));
        // The first '=' alone splits the line: "TestPassword = a=b" gives "a=b". Blanks around the
        // value are lost, so a password that begins or ends with one has to come from the
        // environment.
        const std::string value(TrimBlanks(text.substr(equals + 1)));
        if (EqualsNoCase(key, kDataSetPasswordKey))
            settings.DataSetPassword = Secret(value);
        else if (EqualsNoCase(key, kTestPasswordKey))
            settings.TestPassword = Secret(value);
        else  // the line itself is not shown: a mistyped line may well be a password
            warnings.push_back(hostPath + ": line " + std::to_string(number) + " is not a known setting and is ignored");
    }
}

void ApplyFileIfSafe(const std::string& hostPath, UserSettings& settings, std::vector<std::string>& warnings) {
    if (hostPath.empty()) return;
    struct stat info {};
    if (::stat(hostPath.c_str(), &info) != 0) {
        // A missing file is normal and brings no warning, since the factory values or the
        // environment can serve.
        if (errno != ENOENT)
            warnings.push_back(hostPath + " cannot be examined (" + std::strerror(errno) + "); it is not used");
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        warnings.push_back(hostPath + " is not a regular file; it is not used");
        return;
    }
    // A password file that others can read is as good as published: refuse it rather than use it.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        // One group or other bit is enough to refuse the file: 0640 & 0077 leaves 0040, while 0600
        // leaves 0 and passes.
        warnings.push_back(hostPath + " may be read or changed by other users; it is not used. Make it private with: chmod 600 " +
                           hostPath);
        return;
    }
    if (info.st_uid != ::geteuid()) {
        warnings.push_back(hostPath + " belongs to another user; it is not used");
        return;
    }
    std::string content;
    try {
        // The whole file is read before any of it is applied, so a read failure changes no
        // setting.
        content = ReadFileBytes(hostPath);
    } catch (const ComError& e) {
        warnings.push_back(hostPath + " cannot be read (" + e.Description() + "); it is not used");
        return;
    }
    ApplyFile(content, settings, hostPath, warnings);
}

}  // namespace

EnvironmentLookup ProcessEnvironment() {
    return [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        if (value == nullptr) return std::nullopt;
        // Copied because the storage behind getenv may change when the environment is modified
        // later.
        return std::string(value);
    };
}

std::string UserSettingsPath(const EnvironmentLookup& environment) {
    // An empty variable counts as unset here and falls through to the next choice.
    if (auto path = environment("CV_SETTINGS_FILE"); path && !path->empty()) return *path;
    if (auto config = environment("XDG_CONFIG_HOME"); config && !config->empty())
        return *config + "/cvsqlbuilder/settings.ini";
    if (auto home = environment("HOME"); home && !home->empty()) return *home + "/.config/cvsqlbuilder/settings.ini";
    return {};
}

UserSettings LoadUserSettings(const std::string& hostPath, const EnvironmentLookup& environment,
                              std::vector<std::string>& warnings) {
    UserSettings settings;
    ApplyFileIfSafe(hostPath, settings, warnings);
    // Unlike in the path lookup, a variable that is set but empty still overrides, and its text is
    // taken untrimmed.
    if (auto value = environment("CV_DATASET_PASSWORD")) settings.DataSetPassword = Secret(*value);
    if (auto value = environment("CV_TEST_PASSWORD")) settings.TestPassword = Secret(*value);
    return settings;
}

}  // namespace cv
