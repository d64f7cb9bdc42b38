#include "builder/LoginScript.h"

namespace cv::builder {

std::string DefaultLoginScript() {
    return std::string("Provider=SQLOLEDB.1;Persist Security Info=False;Initial Catalog=Ru2ROred;Data Source=") +
           kDefaultSqlInstance + "\r\n";
}

std::string ConnectionText(std::string_view boxText) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const auto first = boxText.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    const auto last = boxText.find_last_not_of(kBlanks);
    return std::string(boxText.substr(first, last - first + 1));
}

}  // namespace cv::builder
