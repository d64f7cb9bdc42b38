/*
 * Translates paths between Windows spelling and the host file system. ToHost picks a base folder
 * from the form of the path (host root, UNC root, drive or current folder), then adds the
 * components one at a time, matching existing entries without regard to case. ToWindows goes the
 * other way: among the mapped folders it picks the longest one that holds the path and puts that
 * folder's prefix in front of the remainder. Both rely on the stored folders having no trailing
 * slash, which the constructor and the setters see to.
 */
#include "platform/os/DriveMap.h"

#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/TextCase.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace cv {

namespace {

// "/data/c//" becomes "/data/c", while "/" stays whole and an empty folder becomes "/". Below
// needs this form, since it looks for a slash right after the folder's last character.
std::string WithoutTrailingSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder.empty() ? std::string("/") : folder;
}

std::string JoinHost(const std::string& folder, std::string_view name) {
    std::string out = folder;
    if (out.empty() || out.back() != '/') out += '/';
    out += name;
    return out;
}

// lstat does not follow links, so a symbolic link counts as existing even when its target is gone.
bool Exists(const std::string& hostPath) {
    struct stat st {};
    return ::lstat(hostPath.c_str(), &st) == 0;
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// The entry of folder whose name equals name without regard to case. The exact name wins; among
// several other spellings the smallest is taken so the answer does not depend on listing order.
std::optional<std::string> FindNoCase(const std::string& folder, std::string_view name) {
    const std::string exact = JoinHost(folder, name);
    // Checked first, which also spares reading the folder when the spelling is already right.
    if (Exists(exact)) return std::string(name);
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    // A folder that cannot be opened counts as having no match; ToHost then keeps the spelling it
    // was given.
    if (!dir) return std::nullopt;
    std::optional<std::string> best;
    while (const dirent* entry = ::readdir(dir.get())) {
        std::string_view candidate(entry->d_name);
        if (candidate == "." || candidate == "..") continue;
        if (EqualsNoCase(candidate, name) && (!best || candidate < *best)) best = std::string(candidate);
    }
    return best;
}

std::vector<std::string_view> SplitComponents(std::string_view rest) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    // The test is <= because start lands one past the end after the last component. For "a\b" it
    // runs 0, 2, 4 and stops at 4, as the size is 3.
    while (start <= rest.size()) {
        size_t end = rest.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = rest.size();
        const auto part = rest.substr(start, end - start);
        if (part == "..") {
            // Resolved on the text alone, without looking at the disk. A ".." with nothing before
            // it is dropped: "a\..\..\b" gives just "b".
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            // The views point into the caller's text, which must outlive the returned list.
            parts.push_back(part);
        }
        start = end + 1;
    }
    return parts;
}

// An empty variable counts as unset. With neither XDG_DATA_HOME nor HOME the data goes under
// /tmp/.local/share.
std::string UserDataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return JoinHost(xdg, "cvSQLBuilder2");
    const char* home = std::getenv("HOME");
    return JoinHost(JoinHost(home && *home ? home : "/tmp", ".local/share"), "cvSQLBuilder2");
}

// The part of path below folder ("" for folder itself), or nothing when folder does not hold it.
std::optional<std::string> Below(const std::string& path, const std::string& folder) {
    // The root already ends in the separator, so the general test below, which expects a slash
    // after the folder, would miss "/a/b".
    if (folder == "/") return path.size() > 1 ? path.substr(1) : std::string();
    if (path == folder) return std::string();
    // The slash check keeps "/data/cab" from counting as inside "/data/c".
    if (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/')
        return path.substr(folder.size() + 1);
    return std::nullopt;
}

std::string Backslashed(std::string text) {
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

}  // namespace

DriveMap::DriveMap(std::string defaultRoot, std::string uncRoot)
    : uncRoot_(WithoutTrailingSlash(std::move(uncRoot))), defaultRoot_(WithoutTrailingSlash(std::move(defaultRoot))) {
    // Makes every absolute host path expressible in ToWindows, as long as Z keeps this mapping.
    drives_['Z'] = "/";
}

DriveMap DriveMap::FromEnvironment() {
    const std::string data = UserDataFolder();
    DriveMap map(JoinHost(data, "drives"), JoinHost(data, "unc"));
    // A letter whose variable is unset or empty gets no entry in drives_, so DriveFolder derives
    // its folder from the default root. CV_DRIVE_Z replaces the "/" set by the constructor.
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string name = std::string("CV_DRIVE_") + letter;
        if (const char* folder = std::getenv(name.c_str()); folder && *folder) map.MapDrive(letter, folder);
    }
    if (const char* unc = std::getenv("CV_UNC_ROOT"); unc && *unc) map.SetUncRoot(unc);
    return map;
}

// Keys are stored in upper case because DriveFolder and ToWindows look them up that way. Mapping a
// letter again replaces its folder.
void DriveMap::MapDrive(char letter, std::string hostFolder) {
    const auto upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    drives_[upper] = WithoutTrailingSlash(std::move(hostFolder));
}

void DriveMap::SetUncRoot(std::string hostFolder) { uncRoot_ = WithoutTrailingSlash(std::move(hostFolder)); }

std::string DriveMap::DriveFolder(char letter) const {
    const auto upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (auto it = drives_.find(upper); it != drives_.end()) return it->second;
    // Default folders have lower-case names: D maps to "d" below the default root. Nothing here
    // checks or creates the folder.
    return JoinHost(defaultRoot_, std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(upper)))));
}

std::string DriveMap::ToHost(std::string_view windowsPath) const {
    // A NUL would cut the path where the system reads it, naming another file than the one meant.
    if (windowsPath.find('\0') != std::string_view::npos)
        throw ComError(err::kBadFileNameOrNumber, "Bad file name or number: the path holds a NUL character");
    // No path names no file; the current folder would be a guess.
    if (windowsPath.empty()) return {};

    std::string base;
    std::string_view rest;
    // A second '/' rules this branch out, so "//server/share" goes on to the UNC branch.
    if (windowsPath.front() == '/' && !(windowsPath.size() > 1 && windowsPath[1] == '/')) {
        // A host path, split at either separator like any other: a configuration may join a host
        // folder and "\name".
        base = "/";
        rest = windowsPath.substr(1);
    } else if (windowsPath.size() >= 2 && (windowsPath[0] == '\\' || windowsPath[0] == '/') &&
        (windowsPath[1] == '\\' || windowsPath[1] == '/')) {
        base = uncRoot_;
        rest = windowsPath.substr(2);
    } else if (windowsPath.size() >= 2 && windowsPath[1] == ':' &&
               std::isalpha(static_cast<unsigned char>(windowsPath[0]))) {
        base = DriveFolder(windowsPath[0]);
        // "C:x" and "C:\x" give the same host path, since the split drops empty components.
        rest = windowsPath.substr(2);
    } else {
        base = std::filesystem::current_path().string();
        rest = windowsPath;
    }

    std::string host = base;
    bool existing = true;  // once a component is missing, the rest cannot exist either
    // Each match is made in the folder found so far, so the real spelling of one component is
    // needed before the next can be looked up.
    for (const auto part : SplitComponents(rest)) {
        if (existing) {
            if (auto found = FindNoCase(host, part)) {
                host = JoinHost(host, *found);
                continue;
            }
            existing = false;
        }
        host = JoinHost(host, part);
    }
    return host;
}

std::string DriveMap::ToWindows(std::string_view hostPath) const {
    std::filesystem::path path(hostPath);
    // Made absolute first because the mapped folders are compared as text from the root.
    // lexically_normal then folds "." and ".." without reading the disk.
    if (path.is_relative()) path = std::filesystem::current_path() / path;
    const std::string normal = WithoutTrailingSlash(path.lexically_normal().string());

    // The deepest folder that holds the path names it.
    std::string bestPrefix;
    std::string bestRest;
    bool found = false;
    size_t bestLength = 0;
    auto take = [&](const std::string& folder, std::string prefix) {
        auto rest = Below(normal, folder);
        if (!rest) return;
        // Only a strictly longer folder replaces the current choice. When C and D map to the same
        // folder, C wins because the map is walked in letter order, and a drive wins over a UNC
        // root of equal length.
        if (found && folder.size() <= bestLength) return;
        found = true;
        bestLength = folder.size();
        bestPrefix = std::move(prefix);
        bestRest = *rest;
    };
    for (const auto& [letter, folder] : drives_) take(folder, std::string(1, letter) + ":\\");
    // Covers letters that have no entry in drives_. With the default root "/u/drives", the path
    // "/u/drives/c/x.txt" leaves "c/x.txt", so letter C is offered and the result is C:\x.txt. A
    // mapped letter is skipped because it stands for another folder.
    if (auto rest = Below(normal, defaultRoot_); rest && rest->size() >= 1) {
        const auto letter = static_cast<char>(std::toupper(static_cast<unsigned char>((*rest)[0])));
        if (std::isalpha(static_cast<unsigned char>(letter)) && (rest->size() == 1 || (*rest)[1] == '/') &&
            !drives_.count(letter))
            take(DriveFolder(letter), std::string(1, letter) + ":\\");
    }
    // The remainder starts with the server name, so two backslashes in front complete the UNC
    // form.
    take(uncRoot_, "\\\\");
    if (!found) return normal;
    return bestPrefix + Backslashed(bestRest);
}

}  // namespace cv
