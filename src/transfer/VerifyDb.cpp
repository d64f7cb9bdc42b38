/*
 * Checks one source database, table by table, against its SQL copies. The source is opened by its
 * tag and its table names are gathered; each is then turned into a SQL name, looked up in the
 * target and compared. A missing table or a comparison that raises ComError becomes a verdict of
 * its own, so the tables after it are still checked. A failure to open the source or list its
 * tables goes to the caller.
 */
#include "transfer/VerifyDb.h"

#include "dbaccess/SqlTableName.h"
#include "platform/ComError.h"
#include "platform/ado/Catalog.h"
#include "platform/ado/Connection.h"
#include "transfer/BuildTarget.h"
#include "transfer/RejectList.h"
#include "transfer/SourceKeys.h"
#include "transfer/TransferDb.h"

namespace cv {

namespace {

bool IsSystemTable(const std::string& type) {
    return type == "SYSTEM TABLE" || type == "ACCESS TABLE" || type == "SYSTEM VIEW";
}

TableVerdict VerifyTable(VerifyRequest& request, const std::string& key, ado::Connection& source,
                         const std::string& sourceTable) {
    const std::string sqlTable = SqlTableName(key, sourceTable, true, request.providerKind);
    if (!DoesSQLTableExist(request.target, sqlTable)) {
        TableVerdict missing;
        missing.sourceTable = sourceTable;
        missing.sqlTable = sqlTable;
        missing.state = TableState::Missing;
        return missing;
    }
    // Refused rows are looked up by the key as passed in and the source table's name, not by the
    // tag or the SQL name.
    const auto isRejected = [&](int64_t position) { return request.rejects.Contains(key, sourceTable, position); };
    try {
        return CompareTable(*source.Session(), *request.target.Session(), sourceTable, sqlTable, isRejected,
                            request.differencesShown, request.stamps);
    } catch (const ComError& error) {
        // Counts made before the error are lost with it, so this verdict keeps zero counts and
        // only its state and text tell of the failure.
        TableVerdict unread;
        unread.sourceTable = sourceTable;
        unread.sqlTable = sqlTable;
        unread.state = TableState::Differs;
        unread.differences.push_back("cannot be compared: " + error.Description());
        return unread;
    }
}

}  // namespace

std::vector<TableVerdict> VerifyDatabase(VerifyRequest& request, const std::string& key) {
    std::vector<TableVerdict> verdicts;
    const std::string_view tag = SourceTagOfKey(key);
    if (tag.empty()) return verdicts;
    if (tag == "SCAN") request.sources.RenewScanConnection();
    // The Nimbo entry learns its file only from InitNimbo, as the schema builder opens it.
    if (tag == "NIMBO") request.sources.InitNimbo();
    else request.sources.Open(tag);
    ado::Connection& source = request.sources.Connection(tag);
    // The names are copied out so that the catalogue is gone before the first comparison reads the
    // source.
    std::vector<std::string> tables;
    {
        ado::Catalog catalog;
        catalog.SetActiveConnection(source);
        for (ado::Table& table : catalog.Tables()) {
            if (!IsSystemTable(table.Type())) tables.push_back(table.Name());
        }
    }
    for (const std::string& table : tables) {
        verdicts.push_back(VerifyTable(request, key, source, table));
        // The listener gets a reference into verdicts, which the next push_back may move, so it
        // must copy what it wants to keep.
        if (request.tableDone) request.tableDone(key, verdicts.back());
    }
    request.sources.Close(tag);
    return verdicts;
}

}  // namespace cv
