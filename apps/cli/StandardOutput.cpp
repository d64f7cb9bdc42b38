/*
 * Puts a checked buffer between std::cout and file descriptor 1 for as long as the object lives. A
 * full block, a flush, Finish and the destructor all end in WriteHeld, which keeps the errno of
 * the first failed write; from then on output is discarded, and Finish turns the stored error into
 * the exit status.
 */
#include "StandardOutput.h"

#include <unistd.h>

#include <cstring>
#include <iostream>
#include <string_view>

#include "ExitStatus.h"
#include "platform/os/FileSystem.h"

namespace cv::cli {

namespace {
constexpr std::size_t kBlockBytes = 64 * 1024;
}  // namespace

StandardOutput::StandardOutput()
    : buffer_(kBlockBytes),
      previous_(std::cout.rdbuf(this)),
      previousUnitbuf_((std::cout.flags() & std::ios::unitbuf) != 0) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    // A person watching a terminal sees each line as it is printed.
    if (::isatty(STDOUT_FILENO) == 1) std::cout.setf(std::ios::unitbuf);
}

StandardOutput::~StandardOutput() {
    WriteHeld();
    if (!previousUnitbuf_) std::cout.unsetf(std::ios::unitbuf);
    std::cout.rdbuf(previous_);
}

int StandardOutput::Finish(int status) {
    std::cout.flush();
    // Called directly as well, because flush can pass the buffer by once std::cout is in a failed
    // state.
    WriteHeld();
    if (error_ == 0) return status;
    std::cerr << "cvsqlbuilder: could not write to standard output: " << std::strerror(error_) << "\n";
    return status == kExitDone ? kExitFailed : status;
}

StandardOutput::int_type StandardOutput::overflow(int_type c) {
    if (!WriteHeld()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int StandardOutput::sync() { return WriteHeld() ? 0 : -1; }

// Writes what the buffer holds and empties it; after a failure the buffer is only emptied.
bool StandardOutput::WriteHeld() {
    const std::string_view held(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    // Only the pointers are reset here; held still refers to the same bytes, which stay untouched
    // until the write below.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    if (error_ != 0) return false;
    if (WriteFully(STDOUT_FILENO, held) == held.size()) return true;
    error_ = errno;
    return false;
}

}  // namespace cv::cli
