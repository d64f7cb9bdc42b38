#pragma once

#include "platform/ado/Connection.h"
#include "platform/os/CodePage.h"
#include "platform/ui/Ui.h"

#include <functional>
#include <string>
#include <string_view>

namespace cv {

// One row of DATASET2K in the desktop database: where a data set's databases lie and how SQL text
// is written for it. WILDCARD and NUMWILDCARD hold the character itself (UTF-8), not its code.
struct DataSetRecord {
    std::string PROVIDER;
    std::string DATABASE;
    std::string DATAPATH;
    std::string CENTRALPATH;
    std::string TEMP;
    std::string REMDRIVE;
    std::string WILDCARD;
    std::string NUMWILDCARD;
    std::string DATEFORMAT;
};

// Adds the three newer DATASET2K columns (WILDCARD, NUMWILDCARD, DATEFORMAT) to an older table.
using DataSetTableUpgrade = std::function<void()>;

// Reads the workstation's local data set (the first DATASET2K row whose NAME contains LOCAL) from
// the open desktop connection into record, then gives the SQL-text settings their defaults. A field
// is overwritten only when its column is read. No matching row sets message to "Data Set " + name +
// " does not exist". Failures of the first pass show "Error Loading Dataset ..." and the load goes
// on; a missing newer column runs upgrade and a second pass whose errors go to the caller.
void LoadDataSet(Ui& ui, const CodePage& codePage, ado::Connection& desktop, const DataSetTableUpgrade& upgrade,
                 std::string_view name, DataSetRecord& record, std::string& message);

// The character whose code a WILDCARD/NUMWILDCARD text holds, read leniently ("37 " and "37abc" are
// 37, 36.5 rounds to 36, no number is 0 and gives the NUL character). A code outside 0 to 255, or
// one the code page does not define, raises ComError 5.
std::string CharacterFromCode(const CodePage& codePage, std::string_view codeText);

}  // namespace cv
