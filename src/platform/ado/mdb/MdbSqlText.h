#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cv::ado::mdb {

// The one query this engine answers: "SELECT * FROM [T]" or "SELECT * FROM T", keywords in any
// case, an optional trailing ";". Gives the table name ("]]" inside brackets stands for "]"), or
// nullopt for any other text.
std::optional<std::string> SelectAllTable(std::string_view sql);

// True for a statement that only reads (SELECT, TRANSFORM); any other statement would change the
// file and is refused as a write.
bool IsQueryText(std::string_view sql);

}  // namespace cv::ado::mdb
