#pragma once

#include <string_view>

namespace cv::ado::mdb {

// True for a statement that only reads (SELECT, TRANSFORM); any other statement would change the
// file and is refused as a write.
bool IsQueryText(std::string_view sql);

}  // namespace cv::ado::mdb
