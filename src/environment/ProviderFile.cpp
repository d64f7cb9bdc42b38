/*
 * Loads and saves the four-line Provider.Cfg that tells how SQL text is written for the data set.
 * Loading runs in two passes: lines from the file first, then a default for each of these four
 * settings still empty. Saving turns a failure into an error-log entry and a false result, whereas
 * loading lets it reach the caller.
 */
#include "environment/ProviderFile.h"

#include "dbaccess/ErrorLog.h"
#include "dbaccess/FileUtilities.h"
#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/TextCase.h"
#include "platform/os/TextFile.h"
#include "platform/os/TextReader.h"

namespace cv {

namespace {

std::string ProviderFilePath(std::string_view localPath) { return std::string(localPath) + "\\Provider.Cfg"; }

}  // namespace

void ReadProviderFile(const DriveMap& drives, const CodePage& codePage, Ui& ui, const WorkstationConfig& config,
                      ProviderSettings& settings) {
    const std::string path = ProviderFilePath(TrimSpaces(config.LocalPath));
    std::string firstLine;
    std::string errorText;
    if (FileExists(drives, ui, path, errorText)) {
        TextReader reader(drives.ToHost(path), codePage);
        if (!reader.AtEnd()) firstLine = reader.ReadLine();
        // A blank line overwrites the setting with empty text, which the defaults below then fill;
        // a file that ends early leaves the later settings as they were.
        if (!reader.AtEnd()) settings.WildCard = reader.ReadLine();
        if (!reader.AtEnd()) settings.OneCharWildCard = reader.ReadLine();
        if (!reader.AtEnd()) settings.DateFormat = reader.ReadLine();
        if (!firstLine.empty()) settings.ProviderString = firstLine;
    }
    if (settings.ProviderString.empty()) settings.ProviderString = kJetProvider;
    if (settings.WildCard.empty()) settings.WildCard = "%";
    if (settings.OneCharWildCard.empty()) settings.OneCharWildCard = "_";
    if (settings.DateFormat.empty())
        settings.DateFormat = UpperCase(firstLine).find("SQL") != std::string::npos ? "MM/DD/YYYY" : "DD/MM/YYYY";
}

bool fnSaveProvider(const DriveMap& drives, const CodePage& codePage, Ui& ui, const WorkstationConfig& config,
                    std::string_view provider, std::string_view wildCard, std::string_view numWildCard,
                    std::string_view dateFormat) {
    try {
        const std::string host = drives.ToHost(ProviderFilePath(config.LocalPath));
        WriteTextLines(host,
                       {std::string(provider), std::string(wildCard), std::string(numWildCard), std::string(dateFormat)},
                       codePage);
        ui.DoEvents();
        return true;
    } catch (const ComError& e) {
        WriteErrorLog(drives, codePage, config.CentralPath, "fnSaveProvider", &e, "Couldn't save provider file");
    } catch (const std::exception& e) {
        // The log call is given a ComError in both handlers, so a standard exception is wrapped
        // first to keep its text.
        const ComError error(err::kInvalidCall, e.what());
        WriteErrorLog(drives, codePage, config.CentralPath, "fnSaveProvider", &error, "Couldn't save provider file");
    }
    return false;
}

}  // namespace cv
