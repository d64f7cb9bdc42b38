/*
 * Runs the start-up steps in order: the workstation configuration comes first because the provider
 * check, the window placement and the tree directory depend on it. A configuration check that
 * fails ends the program with its own box. An exception derived from std::runtime_error leaves the
 * steps and becomes one general box with the error's description.
 */
#include "environment/StartEnvironment.h"

#include "environment/DataSetOpening.h"
#include "environment/ServerSettingsLoad.h"
#include "environment/TreeDir.h"
#include "environment/WorkstationConfigFile.h"
#include "platform/ComError.h"

#include <stdexcept>

namespace cv {

namespace {

constexpr int kEndedExitCode = 3;

[[noreturn]] void EndAfter(Program& program, const std::string& text, MsgIcon icon, const std::string& title) {
    program.ui.MsgBox(text, MsgButtons::OkOnly, icon, title);
    program.ui.EndProgram(kEndedExitCode);
    throw ProgramEnded(kEndedExitCode);  // only reached by a Ui whose EndProgram returns
}

// ProgramEnded derives from std::exception, not std::runtime_error, so an exit thrown by EndAfter
// in here passes both handlers in StartEnvironment and no second box follows.
void RunSteps(Program& program) {
    if (!ReadWorkstationConfig(program.drives, program.codePage, program.config))
        EndAfter(program, "Configuration File " + WorkstationConfigPath() + " Missing\r\n", MsgIcon::Exclamation,
                 "Warning !!!!");
    const std::string& kind = program.config.ProviderKind;
    if (kind != kProviderAdoAccess && kind != kProviderAdoSql)
        EndAfter(program,
                 "This version only supports ADO Connections\r\nSet your Database and Provider in Local Configuration",
                 MsgIcon::Critical, kProgramTitle);
    OpenDataSet(program);
    program.placement = ReadWindowPlacement(program.drives, program.codePage, program.config, program.screen);
    program.treeDir = ReadTreeDir(program.drives, program.codePage, program.config);
    LoadServerSettings(program, "SET");
}

}  // namespace

void StartEnvironment(Program& program) {
    std::string description;
    try {
        RunSteps(program);
        return;
    } catch (const ComError& error) {
        description = error.Description();
    } catch (const std::runtime_error& error) {
        // A failure outside our own error type (the file system's, say) is just as fatal here.
        description = error.what();
    }
    program.ui.SetBusy(false);
    EndAfter(program, "Unable to locate central server files (probably not logged in)\r\n" + description,
             MsgIcon::Critical, "Corvana Error");
}

}  // namespace cv
