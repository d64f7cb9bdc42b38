#pragma once

#include <streambuf>
#include <vector>

namespace cv::cli {

// Standard output with every write checked. While it lives, std::cout writes through it to file
// descriptor 1. The first write that fails is remembered with its reason and nothing more is
// written after it (a full disk or a lost terminal would only fail again), so that one place,
// Finish, turns a lost output into an error for every command. Output is written in blocks, and
// on a terminal at the end of each output operation.
class StandardOutput : public std::streambuf {
public:
    StandardOutput();
    ~StandardOutput() override;
    StandardOutput(const StandardOutput&) = delete;
    StandardOutput& operator=(const StandardOutput&) = delete;

    // Writes out what is held. When any write failed, says so on standard error ("could not write
    // to standard output: No space left on device") and gives 1 in place of a status of 0; any
    // other status stands.
    int Finish(int status);

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool WriteHeld();

    std::vector<char> buffer_;
    std::streambuf* previous_;
    bool previousUnitbuf_;
    int error_ = 0;  // errno of the first write that failed
};

}  // namespace cv::cli
