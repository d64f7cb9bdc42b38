#include "environment/DataSetRecords.h"

#include "environment/ShellHelpers.h"
#include "platform/ErrorNumbers.h"
#include "platform/ado/Recordset.h"
#include "platform/variant/Conversions.h"

namespace cv {

namespace {

constexpr const char* kLocalDataSetQuery = "SELECT * From [DATASET2K] WHERE [NAME] LIKE '%LOCAL%'";

// Thrown out of the first pass when a column is missing, so that the table is upgraded.
struct MissingColumn {};

std::string CleanText(const Variant& value) { return CleanFieldText(value.CStr()); }
std::string CodeText(const Variant& value) { return value.IsNull() ? std::string() : value.CStr(); }

// The column reads of one row in their fixed order. Each read is one step: run(step) either succeeds
// or reports and goes on, as the pass it belongs to decides.
template <class RunStep>
void ReadRow(ado::Recordset& rows, const CodePage& codePage, DataSetRecord& record, RunStep run) {
    auto value = [&rows](const char* column) -> Variant { return rows.Fields().Item(column).Value(); };
    run([&] { record.PROVIDER = CleanText(value("PROVIDER")); });
    run([&] { record.DATABASE = CleanText(value("DATABASE")); });
    run([&] { record.DATAPATH = CleanText(value("DATAPATH")); });
    run([&] { record.CENTRALPATH = CleanText(value("CENTRALPATH")); });
    run([&] { record.TEMP = CleanText(value("TEMP")); });
    run([&] { record.REMDRIVE = CleanText(value("REMDRIVE")); });
    run([&] { record.WILDCARD = CharacterFromCode(codePage, CodeText(value("WILDCARD"))); });
    run([&] { record.NUMWILDCARD = CharacterFromCode(codePage, CodeText(value("NUMWILDCARD"))); });
    run([&] { record.DATEFORMAT = CleanFieldText(CodeText(value("DATEFORMAT"))); });
}

bool EmptyOrNul(const std::string& text) { return text.empty() || text == std::string(1, '\0'); }

void ApplyDefaults(DataSetRecord& record) {
    const bool jet = record.DATABASE.find("ACCESS") != std::string::npos;  // exact case
    if (EmptyOrNul(record.WILDCARD)) record.WILDCARD = "%";
    if (EmptyOrNul(record.NUMWILDCARD)) record.NUMWILDCARD = jet ? "#" : "'";
    if (record.DATEFORMAT.empty()) record.DATEFORMAT = jet ? "DD/MM/YYYY" : "MM/DD/YYYY";
}

void NotFound(std::string_view name, std::string& message) {
    message = "Data Set " + std::string(name) + " does not exist";
}

}  // namespace

std::string CharacterFromCode(const CodePage& codePage, std::string_view codeText) {
    const double code = RoundHalfEven(Val(codeText));
    if (code < 0 || code > 255) throw ComError(err::kInvalidCall, "Invalid procedure call or argument");
    const char byte = static_cast<char>(static_cast<unsigned char>(code));
    if (byte == '\0') return std::string(1, '\0');
    return codePage.ToUtf8(std::string_view(&byte, 1), "character code " + std::string(codeText));
}

void LoadDataSet(Ui& ui, const CodePage& codePage, ado::Connection& desktop, const DataSetTableUpgrade& upgrade,
                 std::string_view name, DataSetRecord& record, std::string& message) {
    message.clear();
    auto report = [&ui](const ComError& error) {
        ui.MsgBox("Error Loading Dataset " + error.Description(), MsgButtons::OkOnly, MsgIcon::Exclamation,
                  kProgramTitle);
    };
    // First pass: every failure is reported and the next step runs; a missing column stops the pass.
    auto firstPassStep = [&](auto&& step) {
        try {
            step();
        } catch (const ComError& error) {
            if (error.Number() == err::kItemNotFound) throw MissingColumn{};
            report(error);
        }
    };

    ado::Recordset rows;
    bool missingColumn = false;
    try {
        firstPassStep([&] { rows.Open(kLocalDataSetQuery, desktop); });
        bool atEnd = false;
        // A failing end-of-rows test counts as a row being there.
        firstPassStep([&] { atEnd = rows.Eof(); });
        if (atEnd)
            NotFound(name, message);
        else
            ReadRow(rows, codePage, record, firstPassStep);
        firstPassStep([&] { rows.Close(); });
    } catch (const MissingColumn&) {
        missingColumn = true;
    }

    if (missingColumn) {
        // An older table: add the newer columns, then read the row again with no handling of our own.
        try {
            rows.Close();
        } catch (const ComError&) {
        }
        upgrade();
        ado::Recordset again;
        again.Open(kLocalDataSetQuery, desktop);
        if (again.Eof())
            NotFound(name, message);
        else
            ReadRow(again, codePage, record, [](auto&& step) { step(); });
        again.Close();
    }
    ApplyDefaults(record);
}

}  // namespace cv
