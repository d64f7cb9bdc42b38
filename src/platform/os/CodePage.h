#pragma once

#include <string>
#include <string_view>

namespace cv {

// The ANSI code page of text files. Texts are UTF-8 in memory and in this code page on disk; the
// conversion goes through iconv. A text that the code page cannot hold, or bytes that are not valid
// in it, raise ComError 5 rather than being changed silently, so nothing is lost or garbled.
class CodePage {
public:
    static constexpr const char* kDefaultName = "WINDOWS-1252";

    explicit CodePage(std::string name = kDefaultName);

    // Reads the setting CV_CODEPAGE; the default when it is unset or empty.
    static CodePage FromEnvironment();

    const std::string& Name() const { return name_; }

    // what names the file or value in the error message.
    std::string FromUtf8(std::string_view text, std::string_view what) const;
    std::string ToUtf8(std::string_view bytes, std::string_view what) const;

    // For texts that must not be lost over one character, such as log entries: characters the code
    // page cannot hold become '?' (or their closest letter), and the conversion never fails.
    std::string FromUtf8Replacing(std::string_view text) const;

private:
    std::string name_;
};

}  // namespace cv
