/*
 * Asks the system for the host name and the running program's path, giving an empty string on
 * failure.
 */
#include "platform/os/SystemInfo.h"

#include <unistd.h>

#include <climits>
#include <vector>

namespace cv {

std::string ComputerName() {
    std::vector<char> buffer(1024, '\0');
    // The last byte stays zero, so a truncated name is still terminated.
    if (::gethostname(buffer.data(), buffer.size() - 1) != 0) return {};
    std::string name(buffer.data());
    if (const auto dot = name.find('.'); dot != std::string::npos) name.erase(dot);
    return name;
}

std::string ExecutablePath() {
    std::vector<char> buffer(PATH_MAX + 1, '\0');
    // readlink adds no terminating zero; the count sets the length.
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return {};
    return std::string(buffer.data(), static_cast<size_t>(n));
}

}  // namespace cv
