#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace cv::testsupport {

// Text as one single-quoted shell word, whatever it holds.
inline std::string ShellQuote(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct CliRun {
    int status;
    std::string out;
};

// Runs the command line program with each argument quoted for the shell; stderr joins stdout.
inline CliRun RunCli(const std::vector<std::string>& args) {
    std::string command = ShellQuote(CV_CLI_PATH);
    for (const auto& arg : args) command += " " + ShellQuote(arg);
    command += " 2>&1";
    CliRun run{};
    FILE* pipe = ::popen(command.c_str(), "r");
    std::array<char, 4096> buffer{};
    while (size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) run.out.append(buffer.data(), n);
    run.status = WEXITSTATUS(::pclose(pipe));
    return run;
}

}  // namespace cv::testsupport
