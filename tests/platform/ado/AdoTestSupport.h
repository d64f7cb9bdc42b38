#pragma once

#include "support/ErrorNumberOf.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ComError.h"

namespace cv::ado::test {

using TempFolder = cv::testsupport::TempFolder;

using cv::testsupport::ErrorNumberOf;

}  // namespace cv::ado::test
