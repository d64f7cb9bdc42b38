#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cv {

// Splits a command line the way Windows programs split theirs:
//  - the program name runs to the first blank, or, when it starts with a double quote, to the next
//    double quote (backslashes are plain characters in it);
//  - in the arguments, blanks (spaces and tabs) outside double quotes separate; a double quote
//    toggles quoting; 2n backslashes before a quote give n backslashes and the quote toggles,
//    2n+1 give n backslashes and a literal quote; "" inside quotes gives a literal quote;
//    backslashes not before a quote are kept as they are.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// A program path written as the start of a command line: in double quotes, so that a folder with a
// blank in its name ("C:\Program Files\...") stays one program name. Windows names cannot hold a
// double quote; one found here raises ComError 52.
std::string QuoteProgramName(std::string_view programPath);

}  // namespace cv
