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

CommandResult BuilderWindow::SaveSettings() {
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
    std::string firstLine;
    try {
        TextReader reader(setup_.drives.ToHost(kSettingsFile), setup_.codePage);
        if (reader.AtEnd()) return CommandResult::Done;
        firstLine = reader.ReadLine();
    } catch (const ComError& e) {
        setup_.ui.MsgBox(std::string("The settings were not loaded from ") + kSettingsFile + "\r\n" + e.Description(),
                         MsgButtons::OkOnly, MsgIcon::Critical, "CV SQL Builder Error");
        return CommandResult::Failed;
    }
    if (!TrimSpaces(firstLine).empty()) SetLoginScriptBox(std::move(firstLine));
    return CommandResult::Done;
}

}  // namespace cv::builder
