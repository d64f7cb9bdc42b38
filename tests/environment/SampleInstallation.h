/*
 * Builds a complete sample installation on disk and a program that sees it as drive C:, for tests
 * that need a whole start-up. The constructor clears two environment variables, writes the data
 * set with the factory password and then creates the program. Tests change files through the
 * helpers and call MakeProgram again when they need other settings or a second start over the same
 * files.
 */
#pragma once

#include "TempFolder.h"
#include "environment/Program.h"
#include "platform/ui/ScriptedUi.h"
#include "sample/SampleDataset.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace cv::testing {

// A sample installation in a temporary folder serving as drive C:, and a program over it.
struct SampleInstallation {
    TempFolder root;
    ScriptedUi ui;
    // Declared after the folder and the user interface, so it is destroyed before both.
    std::unique_ptr<Program> program;

    explicit SampleInstallation(int64_t rows = 3) {
        ::unsetenv("MANDISK");
        ::unsetenv("MANNUM");
        sample::WriteSampleDataset(C().string(), rows, Secret(UserSettings::kFactoryDataSetPassword));
        MakeProgram(UserSettings{});
    }

    std::filesystem::path C() const { return root.Path() / "c"; }
    std::filesystem::path Local() const { return C() / "Corvana/Local"; }
    std::filesystem::path Data() const { return C() / "Corvana/Central/data"; }

    // Replaces the program but leaves the files as earlier runs left them. The drive map is built
    // anew each time because it is moved into the program.
    void MakeProgram(UserSettings settings) {
        DriveMap drives(root.Str() + "/drives", root.Str() + "/unc");
        drives.MapDrive('C', C().string());
        program = std::make_unique<Program>(ui, std::move(drives), CodePage(), std::move(settings));
    }

    std::string ReadC(const std::string& relative) const { return root.Read("c/" + relative); }
    void WriteC(const std::string& relative, const std::string& bytes) const { root.Write("c/" + relative, bytes); }
};

}  // namespace cv::testing
