#pragma once

#include "platform/os/CodePage.h"

#include <string>
#include <string_view>

namespace cv {

// Reads a text file in the code page the two ways the original read its small files.
//
// ReadField: delimited fields. Commas and line ends (CR LF, CR or LF) separate values; spaces
// before a value are skipped; a value that starts with a double quote runs to the next double
// quote and may contain commas and line ends, and anything between the closing quote and the next
// separator is dropped. An empty line is an empty value.
//
// ReadLine: whole lines, without their line end.
//
// Both raise ComError 62 ("Input past end of file", naming the file) when nothing is left.
class TextReader {
public:
    // Opens and decodes the whole file; errors (missing file, bytes not valid in the code page) are
    // raised here and name the file.
    TextReader(const std::string& hostPath, const CodePage& codePage);

    // Over text already in memory (UTF-8); name is used in error messages.
    static TextReader FromText(std::string text, std::string name);

    bool AtEnd() const { return pos_ >= text_.size(); }
    std::string ReadField();
    std::string ReadLine();

private:
    TextReader() = default;
    void SkipLineEnd();
    [[noreturn]] void PastEnd() const;

    std::string text_;
    std::string name_;
    size_t pos_ = 0;
};

}  // namespace cv
