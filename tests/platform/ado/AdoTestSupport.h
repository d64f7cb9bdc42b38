#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ComError.h"

namespace cv::ado::test {

// A temporary folder removed with everything in it when the test ends.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "cvado-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Runs a statement and gives back the error number it raised (0 when none).
template <class F>
int32_t ErrorNumberOf(F&& action) {
    try {
        action();
    } catch (const ComError& error) {
        return error.Number();
    }
    return 0;
}

}  // namespace cv::ado::test
