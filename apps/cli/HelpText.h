#pragma once

#include <string>

namespace cv::cli {

// The part of --help after the commands and options: the database keys, the environment the
// program reads and the exit statuses. The man page is generated from the same text.
std::string HelpFooter();

// "cvsqlbuilder 2.0", as --version prints it.
std::string VersionText();

}  // namespace cv::cli
