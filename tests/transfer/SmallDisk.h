#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "support/TempFolder.h"

namespace cv::test {

// A small tmpfs mounted on a temporary folder, to fill for real. Mounting needs root (or a user
// namespace); where it cannot be done, Mounted() is false and Reason() says why, for a skip.
class SmallDisk {
public:
    explicit SmallDisk(const std::string& size) {
        const std::string options = "size=" + size;
        if (::mount("tmpfs", folder_.Str().c_str(), "tmpfs", 0, options.c_str()) == 0)
            mounted_ = true;
        else
            reason_ = "cannot mount a tmpfs here: " + std::string(std::strerror(errno));
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(folder_.Str().c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Reason() const { return reason_; }
    std::string File(const std::string& name) const { return folder_.Str() + "/" + name; }

private:
    testsupport::TempFolder folder_;
    bool mounted_ = false;
    std::string reason_;
};

}  // namespace cv::test
