#pragma once

#include "support/TempFolder.h"

namespace cv::testing {

using TempFolder = cv::testsupport::TempFolder;

}  // namespace cv::testing
