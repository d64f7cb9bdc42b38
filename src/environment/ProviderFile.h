#pragma once

#include "environment/WorkstationConfig.h"
#include "platform/os/CodePage.h"
#include "platform/os/DriveMap.h"
#include "platform/ui/Ui.h"

#include <string>
#include <string_view>

namespace cv {

// How SQL text is written for the data set, held for the whole run. Set by OpenDataSet from
// Provider.Cfg in the local folder (ProviderString, WildCard, OneCharWildCard, DateFormat) and when
// the main database opens (NumWildCard; DateFormat "AUTO" resolved).
struct ProviderSettings {
    std::string ProviderString;   // line 1: a Jet provider name or a whole SQL Server connection string
    std::string WildCard;         // line 2: the many-character wildcard
    std::string OneCharWildCard;  // line 3 (see docs/startup.md)
    std::string DateFormat;       // line 4: "MM/DD/YYYY", "DD/MM/YYYY" or "AUTO"
    std::string NumWildCard;      // "#" for a Jet main database, "'" for a SQL Server data set
};

inline constexpr const char* kJetProvider = "Microsoft.Jet.OLEDB.4.0";

// Fills settings from LocalPath (trimmed) + "\Provider.Cfg" when that file is present (whole lines;
// lines 2 to 4 only while the file has more), then gives every setting still empty its default:
// "Microsoft.Jet.OLEDB.4.0", "%", "_", and "MM/DD/YYYY" when line 1 names a SQL provider, else
// "DD/MM/YYYY". Errors reading the file go to the caller.
void ReadProviderFile(const DriveMap& drives, const CodePage& codePage, Ui& ui, const WorkstationConfig& config,
                      ProviderSettings& settings);

// Writes Provider.Cfg (LocalPath as read + "\Provider.Cfg") with the four lines in order. False when
// it could not be written; the failure is then recorded in the error log and nothing is shown.
bool fnSaveProvider(const DriveMap& drives, const CodePage& codePage, Ui& ui, const WorkstationConfig& config,
                    std::string_view provider, std::string_view wildCard, std::string_view numWildCard,
                    std::string_view dateFormat);

}  // namespace cv
