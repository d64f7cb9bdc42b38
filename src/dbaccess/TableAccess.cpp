#include "dbaccess/TableAccess.h"

#include "dbaccess/CatalogBinding.h"
#include "dbaccess/ConnectionRegistry.h"
#include "dbaccess/EntryOpeners.h"
#include "dbaccess/ErrorLog.h"
#include "dbaccess/SqlTableName.h"
#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/TextCase.h"
#include "platform/ado/Catalog.h"
#include "platform/ui/Ui.h"

namespace cv {
namespace {

constexpr int kEndProgramStatus = 3;
constexpr const char* kDoesTableExistProcedure = "cvDBFunctions.DoesTableExist";

// Appends a table with no columns. A SQL Server database refuses a table without columns; in server
// mode that refusal is reported as the invalid-argument failure its provider gave, which is what
// tells the caller that the server database does not hold the data set's tables.
void AppendEmptyTable(ado::Catalog& catalog, const std::string& name, bool serverMode) {
    try {
        catalog.Tables().Append(ado::Table(name));
    } catch (const ComError& error) {
        if (!serverMode || error.Number() == err::kInvalidArg) throw;
        throw ComError(err::kInvalidArg, error.Description());
    }
}

}  // namespace

ado::Connection& OpenedTable::Connection() const {
    if (!connection) throw ComError(err::kObjectNotSet, "Object variable or With block variable not set");
    return *connection;
}

OpenedTable OpenDBTable(DataAccessContext& context, std::string& tableName, std::string_view tag) {
    ConnectionRegistry& registry = context.registry;
    OpenedTable result;
    try {
        if (IsServerMode(context.ProviderKind())) {
            result.previousState = static_cast<int16_t>(registry.ServerConnection().State());
            registry.OpenServerIfClosed();
            tableName = SqlTableName(tag, tableName, false, context.ProviderKind());
            result.connection = &registry.ServerConnection();
            return result;
        }
        const auto entry = EntryForTag(TagUse::OpenDBTable, tag);
        if (!entry) return result;
        ado::Connection& connection = registry.Connection(*entry);
        result.previousState = static_cast<int16_t>(connection.State());
        // Only the main database carries the data set password. Both sides are views: a mix of
        // string and literal would make a temporary copy that is gone before the open reads it.
        const std::string_view password =
            *entry == RegistryEntry::Main ? std::string_view(context.dataSetPassword) : std::string_view();
        registry.OpenIfClosed(*entry, password);
        result.connection = &connection;
    } catch (const ComError& error) {
        WriteErrorLog(context.drives, context.codePage, context.config.CentralPath, "OpenDBTable", &error, "");
        context.ui.MsgBox("OpenDBTable:Unable top open database " + std::string(tag) + ":" + tableName + " " +
                              error.Description(),
                          MsgButtons::OkOnly, MsgIcon::Critical);
    }
    return result;
}

void CloseDBTable(DataAccessContext& context, std::string_view tag) {
    if (IsServerMode(context.ProviderKind())) return;
    if (const auto entry = EntryForTag(TagUse::CloseDBTable, tag)) CloseEntry(context, *entry);
}

bool DoesTableExist(DataAccessContext& context, std::string_view tag, std::string_view tableName, bool create) {
    const std::string& kind = context.ProviderKind();
    bool exists = false;
    bool serverMode = false;
    try {
        int32_t previousState = 0;
        {
            // The catalogue shares the connection's session; it must be gone before the
            // connection is closed, or the database would stay open underneath.
            ado::Catalog catalog;
            AttachCatalog(context, tag, kind, catalog, previousState, serverMode);
            const std::string name = serverMode ? SqlTableName(tag, tableName, false, kind) : std::string(tableName);
            for (ado::Table& table : catalog.Tables()) {
                if (EqualsNoCase(table.Name(), name)) {
                    exists = true;
                    break;
                }
            }
            if (!exists && create) AppendEmptyTable(catalog, name, serverMode);
        }
        if (previousState == ado::kStateClosed) ReleaseCatalog(context, kind, tag, ado::kStateClosed);
    } catch (const ComError& error) {
        const std::string message = "Checking for table " + std::string(tableName) + " in " + std::string(tag);
        if (error.Number() != err::kInvalidArg) {
            WriteErrorLog(context.drives, context.codePage, context.config.CentralPath, kDoesTableExistProcedure,
                          &error, message);
            return exists;
        }
        if (EqualsNoCase(tag, "NIMBO") && serverMode) {
            const MsgAnswer answer = context.ui.MsgBox(
                "The SQL database you have connected to, is not populated for Nimbo Server\r\nContinue ? (Many errors)",
                MsgButtons::YesNo, MsgIcon::Exclamation);
            WriteErrorLog(context.drives, context.codePage, context.config.CentralPath, kDoesTableExistProcedure,
                          &error, message);
            if (answer == MsgAnswer::No) context.ui.EndProgram(kEndProgramStatus);
        }
    }
    return exists;
}

}  // namespace cv
