#include "transfer/TransferDb.h"

#include <string>

#include "dbaccess/SqlTableName.h"
#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/StopRequest.h"
#include "platform/TextCase.h"
#include "platform/ado/Catalog.h"
#include "platform/ado/Connection.h"
#include "platform/ado/ProviderError.h"
#include "platform/ado/Recordset.h"
#include "platform/ui/Ui.h"
#include "transfer/CopySummary.h"
#include "transfer/CopyTableContents.h"
#include "transfer/RejectFile.h"

namespace cv {

namespace {

// Which registry entry a key or tag copies from.
struct SourceEntry {
    std::string_view key;
    std::string_view tag;
};

constexpr SourceEntry kSources[] = {
    {"MAIN", "MAIN"},   {"TALDB", "MAIN"},     {"MAINDB", "MAIN"}, {"ARCH", "ARCH"},   {"ARCHDB", "ARCH"},
    {"SCAN", "SCAN"},   {"SCANDB", "SCAN"},    {"LOG", "LOG"},     {"LOGDB", "LOG"},   {"PARTS", "PARTS"},
    {"PARTSDB", "PARTS"}, {"NIMBO", "NIMBO"}, {"NIMBODB", "NIMBO"},
};

const SourceEntry* FindSource(std::string_view upperKey) {
    for (const SourceEntry& entry : kSources) {
        if (entry.key == upperKey) return &entry;
    }
    return nullptr;
}

bool IsSystemTable(const std::string& type) {
    return type == "SYSTEM TABLE" || type == "ACCESS TABLE" || type == "SYSTEM VIEW";
}

std::string CopyComment(const CopyCounts& counts) {
    return "Copy Complete " + std::to_string(counts.copied) + "  of " + std::to_string(counts.total);
}

bool StopRequested(const RunContext& run) { return run.stop != nullptr && run.stop->Requested(); }

// A table whose copy could not start, ended at a fault, or left rows behind is shown red.
bool CopyFellShort(const CopyCounts& counts) {
    return counts.copied != counts.total || counts.notOpened || counts.fault.has_value() ||
           counts.readFailure.has_value();
}

void AddToSummary(RunContext& run, const std::string& key, const std::string& table, const std::string& sqlName,
                  const CopyCounts& counts) {
    if (run.summary == nullptr) return;
    run.summary->Add(TableAccount{key, table, sqlName, counts.total, counts.copied, counts.refused});
}

// The history names the reject file once, with the first table of the run that refused rows.
void AnnounceRejectFile(RunContext& run, const std::string& key, const std::string& table, int64_t rowsBefore) {
    if (run.rejects == nullptr || rowsBefore != 0 || run.rejects->Rows() == 0) return;
    run.window.History().AddRow(key, table, "Refused rows are listed in", run.rejects->Path());
}

}  // namespace

bool DoesSQLTableExist(ado::Connection& connection, std::string_view tableName) {
    ado::Catalog catalog;
    catalog.SetActiveConnection(connection);
    for (ado::Table& table : catalog.Tables()) {
        if (EqualsNoCase(table.Name(), tableName)) return true;
    }
    return false;
}

bool TransferDb(RunContext& run, std::string_view keyText) {
    const std::string key(keyText);
    HistorySink& history = run.window.History();
    std::string currentTable;  // the table the walk has reached; empty before the first one
    bool targetReached = false;
    bool targetFailed = false;
    try {
        ado::Connection& sql = run.window.NewSqlConnection();
        run.ui.SetBusy(true);
        const SqlLogin login = run.window.Login();
        sql.Open(run.window.LoginScript(), login.user, login.password);
        targetReached = true;
        history.AddRow(key, "n/a", "About to open input Database", "");

        const SourceEntry* source = FindSource(UpperCase(key));
        if (source == nullptr) {
            // No source database (KELMS and any unknown key): a run that copies nothing.
            history.AddRow(key, "n/a", "No source database", "Nothing copied");
            run.ui.SetBusy(false);
            return true;
        }
        if (source->tag == "SCAN") run.sources.RenewScanConnection();
        run.sources.Open(source->tag);
        history.AddRow(key, "n/a", "About to set active connection", "");

        ado::Connection& sourceConnection = run.sources.Connection(source->tag);
        ado::Catalog catalog;
        catalog.SetActiveConnection(sourceConnection);
        for (ado::Table& table : catalog.Tables()) {
            currentTable = table.Name();
            if (IsSystemTable(table.Type())) continue;
            const std::string sqlName = SqlTableName(key, table.Name(), true, run.providerKind);
            if (!DoesSQLTableExist(sql, sqlName)) continue;

            if (StopRequested(run)) {
                history.AddRow(key, table.Name(), "Stopped on request", "Not copied, nor any table after it");
                history.ColourNewestRed();
                break;
            }

            history.AddRow(key, table.Name(), "Starting Transfer", "");
            if (run.window.ClearDestinationTable()) sql.Execute("DELETE FROM " + sql.QuoteIdentifier(sqlName));
            const int64_t rejectedBefore = run.rejects != nullptr ? run.rejects->Rows() : 0;
            const CopyRecords records{key, run.rejects, run.stop};
            const CopyCounts counts =
                CopyTableContents(run.ui, sourceConnection, sql, table.Name(), sqlName, run.progress, records);
            history.SetNewestComment(CopyComment(counts));
            if (CopyFellShort(counts)) history.ColourNewestRed();
            if (counts.readFailure) {
                // A source that could not be read to its end is damaged: the history says why the
                // table fell short, and the run goes on with the next table.
                history.AddRow(key, table.Name(), "CopyTableContents:" + *counts.readFailure, "");
                history.ColourNewestRed();
            }
            AddToSummary(run, key, table.Name(), sqlName, counts);
            AnnounceRejectFile(run, key, table.Name(), rejectedBefore);
            history.SizeColumns();
            run.ui.DoEvents();
            // A target that cannot take writes fails every table after this one too: the run ends
            // on its failure path, with the one box that names the fault.
            if (counts.fault) {
                targetFailed = true;
                throw ComError(err::kFail, *counts.fault);
            }
            if (counts.stopped) {
                const int32_t left = counts.total - counts.copied - counts.refused;
                history.AddRow(key, table.Name(), "Stopped on request",
                               std::to_string(left) + " rows of this table not copied, nor any table after it");
                history.ColourNewestRed();
                break;
            }
        }
        run.sources.Close(source->tag);
        catalog.Release();
        run.ui.SetBusy(false);
    } catch (const ComError& error) {
        run.ui.MsgBox("TransferDb:" + error.Description() + "\r\nTransfer Aborted", MsgButtons::OkOnly,
                      MsgIcon::Exclamation, "CV SQL Builder Error");
        history.AddRow(key, currentTable, "TransferDb:" + error.Description(), "");
        run.ui.SetBusy(false);
        return !(targetFailed || (targetReached && ado::IsTargetFault(error)));
    }
    return true;
}

}  // namespace cv
