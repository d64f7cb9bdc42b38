#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace cv {

// The one error type of the program: a signed 32-bit error number and a description, as the
// original platform reported them (runtime numbers such as 3265 as they are, provider codes such
// as 0x80040E21 as negative decimals).
class ComError : public std::runtime_error {
public:
    ComError(int32_t number, std::string description);

    int32_t Number() const { return number_; }
    const std::string& Description() const { return description_; }

private:
    int32_t number_;
    std::string description_;
};

// Thrown by Ui::EndProgram; only the mains (and tests) catch it.
class ProgramEnded : public std::exception {
public:
    explicit ProgramEnded(int exitCode) : exitCode_(exitCode) {}
    int ExitCode() const { return exitCode_; }
    const char* what() const noexcept override { return "program ended"; }

private:
    int exitCode_;
};

}  // namespace cv
