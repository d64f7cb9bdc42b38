#include <string>

#include "builder/BuilderWindow.h"
#include "builder/LoginScript.h"
#include "builder/RunScope.h"
#include "platform/TextCase.h"
#include "platform/os/DriveMap.h"
#include "platform/os/TextFile.h"
#include "platform/os/TextReader.h"
#include "platform/ui/Ui.h"

namespace cv::builder {

// The settings file holds the box text as typed, then a line end; a box text with line ends of its
// own runs over further lines, and only the first line is ever read back.

namespace {

// A NUL has no place in a text file: a connection string would end at it unseen, and a file holding
// one is more likely damaged or not the settings file at all.
constexpr const char* kNulInScript = "The login script holds a NUL character.";

std::string NulLineMessage(int line) {
    return "Line " + std::to_string(line) + " holds a NUL character: this is not a text file.";
}

}  // namespace

CommandResult BuilderWindow::SaveSettings() {
    if (loginScript_.find('\0') != std::string::npos) {
        setup_.ui.MsgBox(std::string("The settings were not saved to ") + kSettingsFile + "\r\n" + kNulInScript,
                         MsgButtons::OkOnly, MsgIcon::Critical, "CV SQL Builder Error");
        return CommandResult::Failed;
    }
    try {
        // A script that carries a password is no business of other users of the machine.
        WriteTextLines(setup_.drives.ToHost(kSettingsFile), {loginScript_}, setup_.codePage,
                       LoginScriptHoldsSecret(loginScript_) ? FileAccess::OwnerOnly : FileAccess::AsBefore);
    } catch (const ComError& e) {
        setup_.ui.MsgBox(std::string("The settings were not saved to ") + kSettingsFile + "\r\n" + e.Description(),
                         MsgButtons::OkOnly, MsgIcon::Critical, "CV SQL Builder Error");
        return CommandResult::Failed;
    }
    return CommandResult::Done;
}

CommandResult BuilderWindow::LoadSettings() {
    RunScope run(*this);
    if (!run.Started()) return CommandResult::Refused;
    const auto refuse = [&](const std::string& reason) {
        setup_.ui.MsgBox(std::string("The settings were not loaded from ") + kSettingsFile + "\r\n" + reason,
                         MsgButtons::OkOnly, MsgIcon::Critical, "CV SQL Builder Error");
        return CommandResult::Failed;
    };
    std::string firstLine;
    try {
        TextReader reader(setup_.drives.ToHost(kSettingsFile), setup_.codePage);
        if (reader.AtEnd()) return CommandResult::Done;
        firstLine = reader.ReadLine();
        // Only the first line is used, but a NUL anywhere means the file is not what it should be.
        std::string line = firstLine;
        for (int number = 1;; ++number) {
            if (line.find('\0') != std::string::npos) return refuse(NulLineMessage(number));
            if (reader.AtEnd()) break;
            line = reader.ReadLine();
        }
    } catch (const ComError& e) {
        return refuse(e.Description());
    }
    if (!TrimSpaces(firstLine).empty()) SetLoginScriptBox(std::move(firstLine));
    return CommandResult::Done;
}

}  // namespace cv::builder
