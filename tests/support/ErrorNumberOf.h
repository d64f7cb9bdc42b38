#pragma once

#include <cstdint>

#include "platform/ComError.h"

namespace cv::testsupport {

// Runs an action and gives back the number of the ComError it raised (0 when none).
template <class F>
int32_t ErrorNumberOf(F&& action) {
    try {
        action();
    } catch (const ComError& error) {
        return error.Number();
    }
    return 0;
}

}  // namespace cv::testsupport
