/*
 * Converts text between UTF-8 and one named code page through iconv. Each call opens its own
 * descriptor in the local Iconv class, so a CodePage holds just a name, which its constructor has
 * already tried out. FromUtf8 and ToUtf8 turn a failed conversion into an error that names the
 * text, while FromUtf8Replacing falls back to a plain ASCII copy.
 */
#include "platform/os/CodePage.h"

#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace cv {

namespace {

// One conversion descriptor, closed on every path out.
class Iconv {
public:
    Iconv(const std::string& to, const std::string& from) : handle_(::iconv_open(to.c_str(), from.c_str())) {
        // iconv_open reports failure as (iconv_t)-1, not null. Throwing here means the destructor
        // never runs, so iconv_close never sees that value.
        if (handle_ == reinterpret_cast<iconv_t>(-1))
            throw ComError(err::kInvalidCall, "Unknown code page: " + (to == "UTF-8" ? from : to));
    }
    ~Iconv() { ::iconv_close(handle_); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // Converts all of input; false on a sequence the target cannot hold or the source does not allow.
    bool Convert(std::string_view input, std::string& output) {
        output.clear();
        auto* in = const_cast<char*>(input.data());
        size_t inLeft = input.size();
        char buffer[4096];
        while (inLeft > 0) {
            // iconv moves in and inLeft forward itself, so a full buffer (E2BIG) just means
            // another round from where it stopped. An incomplete character at the end of input
            // fails with EINVAL and gives false.
            char* out = buffer;
            size_t outLeft = sizeof buffer;
            const size_t rc = ::iconv(handle_, &in, &inLeft, &out, &outLeft);
            output.append(buffer, static_cast<size_t>(out - buffer));
            if (rc == static_cast<size_t>(-1) && errno != E2BIG) return false;
        }
        // A null input makes iconv write the closing bytes a stateful encoding needs to return to
        // its initial state.
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        if (::iconv(handle_, nullptr, nullptr, &out, &outLeft) == static_cast<size_t>(-1)) return false;
        output.append(buffer, static_cast<size_t>(out - buffer));
        return true;
    }

private:
    iconv_t handle_;
};

}  // namespace

// Opening a descriptor once makes an unknown name fail at construction instead of at the first
// conversion.
CodePage::CodePage(std::string name) : name_(std::move(name)) { Iconv check("UTF-8", name_); }

CodePage CodePage::FromEnvironment() {
    const char* name = std::getenv("CV_CODEPAGE");
    return CodePage(name && *name ? name : kDefaultName);
}

std::string CodePage::FromUtf8(std::string_view text, std::string_view what) const {
    Iconv conv(name_, "UTF-8");
    std::string out;
    if (!conv.Convert(text, out))
        throw ComError(err::kInvalidCall,
                       "Text cannot be written in code page " + name_ + ": " + std::string(what));
    return out;
}

std::string CodePage::FromUtf8Replacing(std::string_view text) const {
    Iconv conv(name_ + "//TRANSLIT", "UTF-8");
    std::string out;
    if (conv.Convert(text, out)) return out;
    // Only bytes that are not UTF-8 at all get here: keep the ASCII part.
    out.clear();
    // Works byte by byte, so a character of two bytes becomes two question marks.
    for (const char c : text) out += (static_cast<unsigned char>(c) < 0x80) ? c : '?';
    return out;
}

std::string CodePage::ToUtf8(std::string_view bytes, std::string_view what) const {
    Iconv conv("UTF-8", name_);
    std::string out;
    if (!conv.Convert(bytes, out))
        throw ComError(err::kInvalidCall, "Text is not valid in code page " + name_ + ": " + std::string(what));
    return out;
}

}  // namespace cv
