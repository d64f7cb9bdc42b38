#pragma once

#include "platform/TsvCell.h"

namespace cv::cli {

using cv::TsvCell;
using cv::TsvValue;

}  // namespace cv::cli
