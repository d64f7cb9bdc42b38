#pragma once

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ComError.h"

namespace cv::ado::test {

using TempFolder = cv::testsupport::TempFolder;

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
