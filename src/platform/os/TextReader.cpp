/*
 * Holds a whole decoded file in memory and hands it out by field or by line. ReadField and
 * ReadLine share the position pos_, which moves forward only and stops after the separator just
 * taken, so calls to the two can be mixed. Callers test AtEnd before a read, because reading with
 * nothing left throws.
 */
#include "platform/os/TextReader.h"

#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/os/TextFile.h"

#include <utility>

namespace cv {

TextReader::TextReader(const std::string& hostPath, const CodePage& codePage)
    : text_(ReadTextFile(hostPath, codePage)), name_(hostPath) {}

TextReader TextReader::FromText(std::string text, std::string name) {
    TextReader reader;
    reader.text_ = std::move(text);
    reader.name_ = std::move(name);
    return reader;
}

void TextReader::PastEnd() const { throw ComError(err::kInputPastEnd, "Input past end of file: " + name_); }

// Takes at most one line end: CR LF goes as a pair, but LF followed by CR counts as two.
void TextReader::SkipLineEnd() {
    if (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
}

std::string TextReader::ReadField() {
    if (AtEnd()) PastEnd();
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;

    std::string value;
    if (pos_ < text_.size() && text_[pos_] == '"') {
        // Without a closing quote the value runs to the end of the text. A doubled quote is no
        // escape: "a""b" gives a.
        const size_t close = text_.find('"', pos_ + 1);
        const size_t end = close == std::string::npos ? text_.size() : close;
        value = text_.substr(pos_ + 1, end - pos_ - 1);
        pos_ = close == std::string::npos ? text_.size() : close + 1;
        while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '\r' && text_[pos_] != '\n') ++pos_;
    } else {
        // Spaces before the separator stay in the value, unlike those in front of it.
        const size_t end = text_.find_first_of(",\r\n", pos_);
        const size_t stop = end == std::string::npos ? text_.size() : end;
        value = text_.substr(pos_, stop - pos_);
        pos_ = stop;
    }
    if (pos_ < text_.size()) {
        if (text_[pos_] == ',') {
            ++pos_;
            // A comma at the end of a line closes the value; the line end is not a further empty one.
            if (pos_ < text_.size() && (text_[pos_] == '\r' || text_[pos_] == '\n')) SkipLineEnd();
        } else {
            SkipLineEnd();
        }
    }
    return value;
}

std::string TextReader::ReadLine() {
    if (AtEnd()) PastEnd();
    const size_t end = text_.find_first_of("\r\n", pos_);
    const size_t stop = end == std::string::npos ? text_.size() : end;
    std::string line = text_.substr(pos_, stop - pos_);
    pos_ = stop;
    SkipLineEnd();
    return line;
}

}  // namespace cv
