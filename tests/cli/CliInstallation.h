#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/CliRunner.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"

namespace cv::test {

// The command-line program on a sample installation in a temporary folder that serves as drive C:,
// with its own settings and data folders, no display and no terminal.
class CliInstallation {
public:
    explicit CliInstallation(int rows = 5) {
        EXPECT_EQ(Run("sample-dataset " + Quote(temp_ / "c") + " --rows " + std::to_string(rows)), 0);
    }

    // Runs the program; standard output goes to Out() unless another place is named (/dev/full).
    // A run that has not ended after two minutes (one waiting on a pipe, say) is stopped and gives 124.
    int Run(const std::string& arguments, const std::string& standardOutput = {}) {
        const std::string out = standardOutput.empty() ? temp_ / "out" : standardOutput;
        return Shell("timeout 120 " + Command(arguments) + " </dev/null >" + Quote(out) + " 2>" + Quote(temp_ / "err"));
    }

    // Starts the command, waits until its standard error shows `marker`, then sends it `signal`;
    // returns its exit status.
    int RunAndSignal(const std::string& arguments, const std::string& marker, const char* signal) {
        const std::string err = Quote(temp_ / "err");
        return Shell(Command(arguments) + " </dev/null >" + Quote(temp_ / "out") + " 2>" + err +
                     " & pid=$!; for i in $(seq 600); do grep -q " + Quote(marker) + " " + err +
                     " && break; sleep 0.05; done; kill -" + signal + " $pid; wait $pid");
    }

    std::string Path(const std::string& name) const { return temp_ / name; }
    // The data folder of the installation, where its source databases are.
    std::string DataFile(const std::string& name) const { return temp_ / ("c/Corvana/Central/data/" + name); }
    std::string Out() const { return testsupport::ReadBytes(temp_ / "out"); }
    std::string Err() const { return testsupport::ReadBytes(temp_ / "err"); }
    std::string Login() const { return Quote("Provider=SQLite;Data Source=" + (temp_ / "target.db")); }

    static std::string Quote(const std::string& text) { return testsupport::ShellQuote(text); }

private:
    std::string Command(const std::string& arguments) const {
        return "env -u MANDISK -u MANNUM -u DISPLAY CV_DRIVE_C=" + Quote(temp_ / "c") + " XDG_DATA_HOME=" +
               Quote(temp_ / "xdg") + " CV_SETTINGS_FILE=" + Quote(temp_ / "settings.ini") + " " +
               Quote(CV_CLI_PATH) + " " + arguments;
    }
    static int Shell(const std::string& command) {
        const int status = std::system(("bash -c " + Quote(command)).c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    testsupport::TempFolder temp_;
};

// Lines of a text that contain a piece.
inline size_t CountLines(const std::string& text, const std::string& piece) {
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++count;
    return count;
}

// The counts of the summary's total line: source rows, copied, refused, not copied.
inline std::array<long, 4> SummaryTotal(const std::string& out) {
    std::array<long, 4> total{-1, -1, -1, -1};
    const size_t at = out.find("\nTotal ");
    if (at == std::string::npos) return total;
    std::sscanf(out.c_str() + at + 7, "%ld %ld %ld %ld", &total[0], &total[1], &total[2], &total[3]);
    return total;
}

}  // namespace cv::test
