/*
 * Opens and closes the source databases by entry, with Main, Desktop and Nimbo treated apart from
 * the rest. The general openers pass straight to the registry, while Nimbo has its own path:
 * InitNimbo stores the file path, checks that the file exists, sets the provider and then calls
 * OpenNimbo. That order matters, because OpenNimbo reads the stored path and opens the connection
 * with whatever provider it has been given.
 */
#include "dbaccess/EntryOpeners.h"

#include "dbaccess/ConnectionRegistry.h"
#include "dbaccess/FileUtilities.h"
#include "environment/ShellHelpers.h"
#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/TextCase.h"
#include "platform/ui/Ui.h"

namespace cv {
namespace {

constexpr int kEndProgramStatus = 3;

// Every provider message of the failure, each on its own line, as the provider reported them.
std::string ProviderMessages(const ado::Connection& connection, const ComError& error) {
    std::string text;
    for (const ado::ProviderError& record : connection.Errors()) text += record.description + "\r\n";
    // A failure that left no provider records still gives the box some text, taken from the error
    // itself.
    if (text.empty()) text = error.Description() + "\r\n";
    return text;
}

}  // namespace

void OpenEntry(DataAccessContext& context, RegistryEntry entry) {
    switch (entry) {
        case RegistryEntry::Main: return;
        case RegistryEntry::Nimbo: OpenNimbo(context); return;
        default: context.registry.OpenIfClosed(entry); return;
    }
}

void CloseEntry(DataAccessContext& context, RegistryEntry entry) {
    if (entry == RegistryEntry::Main || entry == RegistryEntry::Desktop) return;
    context.registry.CloseIfOpen(entry);
}

void OpenNimbo(DataAccessContext& context) {
    ado::Connection& nimbo = context.registry.Connection(RegistryEntry::Nimbo);
    if (nimbo.State() != ado::kStateClosed) return;
    const std::string& kind = context.ProviderKind();
    // In another provider kind this returns without a message and the connection stays closed, so
    // a normal return does not prove that Nimbo is open.
    if (!EqualsNoCase(kind, "ADO-ACCESS") && !EqualsNoCase(kind, "ADOACCESS")) return;
    try {
        nimbo.Open(context.registry.DatabasePath(RegistryEntry::Nimbo), "Admin", "");
    } catch (const ComError& error) {
        if (error.Number() == err::kFail) {
            context.ui.MsgBox(ProviderMessages(nimbo, error), MsgButtons::OkOnly);
            context.ui.EndProgram(kEndProgramStatus);
        }
        context.ui.MsgBox("OpenNimbo:" + error.Description() + "\r\n" + std::to_string(error.Number()),
                          MsgButtons::OkOnly, MsgIcon::Information, "Corvana Error");
    }
}

void InitNimbo(DataAccessContext& context) {
    // A ComError while looking for the file returns from the handler below, so the
    // missing-database box appears just when FileExists came back with false.
    bool present = false;
    try {
        const std::string path = context.config.DataPath + "\\Nimbo.mdb";
        context.registry.SetDatabasePath(RegistryEntry::Nimbo, path);
        std::string accessError;
        present = FileExists(context.drives, context.ui, path, accessError);
        if (present) {
            // Connection creates the Nimbo object on first use, which gives SetProvider something
            // to act on before the open.
            context.registry.Connection(RegistryEntry::Nimbo).SetProvider(context.providerString);
            OpenNimbo(context);
        }
    } catch (const ComError&) {
        // Any other failure ends this step quietly; OpenNimbo reports its own.
        return;
    }
    if (present) return;
    context.ui.MsgBox("Main Nimbo Database Missing", MsgButtons::OkOnly, MsgIcon::Critical, "Unable to Continue");
    try {
        WriteLastUser(context.drives, context.codePage, context.config);
    } catch (const ComError&) {
        // The program ends either way; a last-user file that cannot be written must not keep it
        // running without its Nimbo database.
    }
    context.ui.EndProgram(kEndProgramStatus);
}

}  // namespace cv
