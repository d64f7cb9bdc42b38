/*
 * Checks, adds, resizes, renames and fills table columns through a catalogue attached to the tag's
 * connection. The catalogue operations share one pattern: attach, work out the table's lookup
 * name, walk the tables, let the catalogue go out of scope, then release with the state the
 * connection had before. Steps run through RunStep, so a ComError in one is reported, logged or
 * ignored and the next still runs. Resizing builds on RenameColumn and keeps the old column until
 * its values have been copied. CopyColumnValues works without a catalogue, on a table opened by
 * OpenDBTable.
 */
#include "dbaccess/FieldMaintenance.h"

#include <string>

#include "dbaccess/CatalogBinding.h"
#include "dbaccess/DataSourceTag.h"
#include "dbaccess/ErrorLog.h"
#include "dbaccess/SqlTableName.h"
#include "dbaccess/TableAccess.h"
#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/TextCase.h"
#include "platform/ado/Catalog.h"
#include "platform/ado/Connection.h"
#include "platform/ado/DataTypes.h"
#include "platform/ado/Recordset.h"
#include "platform/ui/Ui.h"

namespace cv {
namespace {

// Ties a type word used by callers to the column type and precision given to a new column.
struct TypeWordRow {
    std::string_view word;
    int adoType;
    int precision;  // 0: not set
};

// LONG and INTEGER share one column type and differ just in precision: LONG sets 3, INTEGER leaves
// it unset.
constexpr TypeWordRow kTypeWords[] = {
    {"STRING", ado::type::kVarWChar, 0}, {"MEMO", ado::type::kLongVarWChar, 0},
    {"LONG", ado::type::kInteger, 3},    {"BOOLEAN", ado::type::kBoolean, 0},
    {"INTEGER", ado::type::kInteger, 0}, {"DATE", ado::type::kDate, 0},
};

// Null means an unknown word, and the two callers treat it differently: ColumnTypeForWord falls
// back to kVarWChar, while fnDoesFieldExist leaves the new column's type as it was constructed.
const TypeWordRow* FindTypeWord(std::string_view word) {
    for (const TypeWordRow& row : kTypeWords) {
        if (EqualsNoCase(row.word, word)) return &row;
    }
    return nullptr;
}

// These operations carry on after a failing step, each reporting the failure its own way: runs
// the step and hands a ComError to report. Anything else (the program ending) passes.
template <class Step, class Report>
bool RunStep(Step&& step, Report&& report) {
    // The result tells whether the step ran to its end; whatever it did before throwing stays
    // done. An exception thrown by report itself is not caught here. When steps are nested, the
    // inner one consumes its error, so the outer one carries on as if nothing had failed.
    try {
        step();
        return true;
    } catch (const ComError& error) {
        report(error);
        return false;
    }
}

// The pointer refers to an element of the table's own collection, so it must not outlive the
// catalogue that the table came from. Null means there is no such column.
ado::Column* FindColumn(ado::Table& table, std::string_view name) {
    for (ado::Column& column : table.Columns()) {
        if (EqualsNoCase(column.Name(), name)) return &column;
    }
    return nullptr;
}

[[noreturn]] void ItemNotFound(std::string_view name) {
    throw ComError(err::kItemNotFound,
                   "Item cannot be found in the collection corresponding to the requested name or ordinal. (" +
                       std::string(name) + ")");
}

// The name a table is looked up under in the catalogue: its SQL Server name when the catalogue is
// bound to the data-set server connection.
std::string LookupName(const DataAccessContext& context, bool serverMode, std::string_view tag,
                       std::string_view tableName) {
    // serverMode is filled in by AttachCatalog, so this has to be called after it. If the attach
    // fails before setting the flag, the callers' initial false applies and the plain name is
    // used.
    return serverMode ? SqlTableName(tag, tableName, false, context.ProviderKind()) : std::string(tableName);
}

[[noreturn]] void ObjectNotSet() {
    throw ComError(err::kObjectNotSet, "Object variable or With block variable not set");
}

// UPDATE [table] SET [destination] = [source], with the names quoted for the connection's engine.
std::string CopyStatement(const ado::Connection& connection, std::string_view table, std::string_view source,
                          std::string_view destination) {
    // There is no WHERE clause, so the statement covers all rows of the table. Note the order: the
    // parameters run source then destination, while the SQL names the destination first.
    return "UPDATE " + connection.QuoteIdentifier(table) + " SET " + connection.QuoteIdentifier(destination) + " = " +
           connection.QuoteIdentifier(source);
}

}  // namespace

// "memo" gives kLongVarWChar, for example, and a word that is not in the table gives kVarWChar
// instead of an error.
int ColumnTypeForWord(std::string_view typeWord) {
    const TypeWordRow* row = FindTypeWord(typeWord);
    return row ? row->adoType : ado::type::kVarWChar;
}

// Returns whether the column was there before the call: one added here still gives false. With add
// set, a missing column is created, and an existing one whose size differs from a nonzero
// definedSize is resized. Without add nothing is created or resized by the table walk. Failures
// are shown to the user as they happen and do not change the flow, so the result alone does not
// tell whether an addition worked.
bool fnDoesFieldExist(DataAccessContext& context, std::string_view tag, std::string_view tableName,
                      std::string_view columnName, std::string_view typeWord, int16_t definedSize, bool add,
                      int32_t attributes) {
    const std::string& kind = context.ProviderKind();
    ado::Column newColumn;
    const auto report = [&](const ComError& error) {
        // This branch shows its box and returns, so a general provider failure leaves no entry in
        // the error log, unlike the other errors below.
        if (error.Number() == err::kFail) {
            context.ui.MsgBox("An attempt to add Field " + newColumn.Name() + "\r\nto table " + std::string(tableName) +
                                  "\r\nof Type " + std::string(typeWord) + "\r\nLength " + std::to_string(definedSize) +
                                  "\r\nfailed. As this could not be performed you may need to add it manually",
                              MsgButtons::OkOnly, MsgIcon::Exclamation);
            return;
        }
        context.ui.MsgBox("Error checking if field " + std::string(columnName) + " from Table " + std::string(tableName) +
                              " Exists\r\n" + error.Description(),
                          MsgButtons::OkOnly);
        WriteErrorLog(context.drives, context.codePage, context.config.CentralPath, "fnDoesFieldExist", &error,
                      "Resuming next");
    };

    DoesTableExist(context, tag, tableName, true);
    bool found = false;
    int32_t previousState = 0;
    bool serverMode = false;
    {
        // The inner block destroys the catalogue before ReleaseCatalog runs, so no catalogue
        // object still refers to the connection when it is released.
        ado::Catalog catalog;
        RunStep([&] { AttachCatalog(context, tag, kind, catalog, previousState, serverMode); }, report);
        RunStep(
            [&] {
                ado::Connection* active = catalog.ActiveConnection();
                // A failed attach does not stop the function, so the catalogue may have no
                // connection; this turns that case into an ordinary reported error instead of a
                // null dereference.
                if (!active) ObjectNotSet();
                active->SetCursorLocation(ado::kUseClient);
            },
            report);
        const std::string name = LookupName(context, serverMode, tag, tableName);
        RunStep(
            [&] {
                for (ado::Table& table : catalog.Tables()) {
                    if (!EqualsNoCase(table.Name(), name)) continue;
                    bool columnFound = false;
                    int32_t existingSize = 0;
                    RunStep(
                        [&] {
                            if (ado::Column* column = FindColumn(table, columnName)) {
                                columnFound = true;
                                existingSize = column->DefinedSize();
                            }
                        },
                        report);
                    if (columnFound) {
                        found = true;
                        // With a stored size of 20, asking for 50 resizes the column, and so does
                        // asking for 10; asking for 20 or 0 leaves it alone. The resize attaches a
                        // catalogue of its own while this one is still bound.
                        if (definedSize != 0 && definedSize != existingSize && add) {
                            fnRedefineFieldSize(context, tag, tableName, columnName, definedSize);
                        }
                        continue;
                    }
                    // In a pure check, the first matching table that lacks the column settles the
                    // answer, so the walk ends.
                    if (!add) break;
                    const TypeWordRow* typeRow = FindTypeWord(typeWord);
                    // The properties are set before Append, each in its own step, so one that the
                    // provider refuses is reported and the column is still offered to the table
                    // without it.
                    RunStep([&] { newColumn.SetName(std::string(columnName)); }, report);
                    if (typeRow) {
                        RunStep([&] { newColumn.SetType(typeRow->adoType); }, report);
                        if (typeRow->precision != 0) RunStep([&] { newColumn.SetPrecision(typeRow->precision); }, report);
                    }
                    RunStep([&] { newColumn.SetAttributes(attributes); }, report);
                    // Zero or a negative size means that no size is set, which suits types without
                    // a length.
                    if (definedSize > 0) RunStep([&] { newColumn.SetDefinedSize(definedSize); }, report);
                    RunStep([&] { table.Columns().Append(newColumn); }, report);
                }
            },
            report);
    }
    RunStep([&] { ReleaseCatalog(context, kind, tag, previousState); }, report);
    return found;
}

// Sets one provider property on a column. Failures are ignored throughout, a missing table or
// column included, so the caller gets no sign of whether the value was set.
void SetColumnProperty(DataAccessContext& context, std::string_view tag, std::string_view tableName,
                       std::string_view columnName, std::string_view propertyName, const Variant& value) {
    const std::string& kind = context.ProviderKind();
    const auto ignore = [](const ComError&) {};
    int32_t previousState = 0;
    bool serverMode = false;
    {
        ado::Catalog catalog;
        RunStep([&] { AttachCatalog(context, tag, kind, catalog, previousState, serverMode); }, ignore);
        const std::string name = LookupName(context, serverMode, tag, tableName);
        // The SQL Server side has no zero-length rule; the closest it has is Nullable.
        const std::string property = serverMode && propertyName == ado::kPropAllowZeroLength
                                         ? std::string(ado::kPropNullable)
                                         : std::string(propertyName);
        RunStep(
            [&] {
                for (ado::Table& table : catalog.Tables()) {
                    if (!EqualsNoCase(table.Name(), name)) continue;
                    RunStep(
                        [&] {
                            ado::Column* column = FindColumn(table, columnName);
                            // The error raised here ends in the ignoring handler, so a missing
                            // column simply leaves this table unchanged.
                            if (!column) ItemNotFound(columnName);
                            column->PropertyItem(property).SetValue(value);
                        },
                        ignore);
                }
            },
            ignore);
    }
    // Unlike the other catalogue operations, this one calls ReleaseCatalog just when the
    // connection was closed beforehand; one that was already open is left as it is.
    if (previousState == ado::kStateClosed) {
        RunStep([&] { ReleaseCatalog(context, kind, tag, ado::kStateClosed); }, ignore);
    }
}

// Changes a column's size by replacing the column. To resize "Title" to 50, it renames "Title" to
// "Title_Old", appends a new "Title" of size 50 with the old type, attributes and precision,
// copies the values across and deletes "Title_Old". If appending or copying fails, it removes the
// new column and gives the old one its name back. Failures are logged, not thrown, so a caller
// that needs certainty has to read the size again.
void fnRedefineFieldSize(DataAccessContext& context, std::string_view tag, std::string_view tableName,
                         std::string_view columnName, int16_t newSize) {
    const std::string& kind = context.ProviderKind();
    const auto log = [&](const ComError& error) {
        WriteErrorLog(context.drives, context.codePage, context.config.CentralPath, "fnRedefineFieldSize", &error,
                      "Resizing " + std::string(tag) + "-" + std::string(tableName) + "-" + std::string(columnName));
    };
    // This return comes before the rename, so in server mode the table is not touched at all.
    if (IsServerMode(kind)) {
        log(ComError(err::kInvalidCall,
                     "Column sizes cannot be changed while the data set is held on SQL Server; the column is unchanged"));
        return;
    }

    const std::string oldName = std::string(columnName) + "_Old";
    // RenameColumn swallows its errors and returns nothing, so success is judged further down by
    // looking for the "_Old" column.
    RenameColumn(context, tag, tableName, columnName, oldName);

    int32_t previousState = 0;
    bool serverMode = false;
    {
        // Attached after the rename has finished and released its own catalogue, so the two are
        // not bound at the same time.
        ado::Catalog catalog;
        RunStep([&] { AttachCatalog(context, tag, kind, catalog, previousState, serverMode); }, log);
        const std::string name = LookupName(context, serverMode, tag, tableName);

        // Points into this catalogue's tables, so the steps that use it have to stay inside this
        // block. It remains null when no table matches, and haveOld is then false, which skips the
        // rest.
        ado::Table* table = nullptr;
        RunStep(
            [&] {
                for (ado::Table& candidate : catalog.Tables()) {
                    if (EqualsNoCase(candidate.Name(), name)) {
                        table = &candidate;
                        return;
                    }
                }
                ItemNotFound(name);
            },
            log);

        // The renamed column exists only when the rename worked; without it nothing else is touched.
        std::string oldActualName;
        // Each of these flags requires the one before it, so the first failure skips the later
        // steps, and the flags then show how far the work got and what has to be undone.
        const bool haveOld = table && RunStep(
                                          [&] {
                                              const ado::Column* old = FindColumn(*table, oldName);
                                              if (!old) ItemNotFound(oldName);
                                              // The name is kept as the catalogue spells it,
                                              // because the lookup ignores case while the SQL
                                              // statement and the delete are given this exact
                                              // text.
                                              oldActualName = old->Name();
                                          },
                                          log);
        const bool appended = haveOld && RunStep(
                                             [&] {
                                                 // Dereferencing without a check relies on haveOld:
                                                 // the same lookup has just succeeded on the same
                                                 // table.
                                                 const ado::Column& old = *FindColumn(*table, oldActualName);
                                                 // The old type is kept, so a column that is not text keeps its
                                                 // kind and its values.
                                                 ado::Column column(std::string(columnName), old.Type(), newSize);
                                                 column.SetAttributes(old.Attributes());
                                                 column.SetPrecision(old.Precision());
                                                 table->Columns().Append(column);
                                             },
                                             log);

        // The values are copied on the connection the catalogue is bound to: that is where the
        // table lives for every tag the catalogue accepts, the desktop database's included.
        const bool copied = appended && RunStep(
                                            [&] {
                                                ado::Connection* connection = catalog.ActiveConnection();
                                                if (!connection) ObjectNotSet();
                                                connection->Execute(CopyStatement(*connection, name, oldActualName,
                                                                                  columnName));
                                            },
                                            log);
        const bool copyFailed = !copied;

        // Until the copy has succeeded the old column holds the only values, so deleting it must
        // stay behind this test. If the delete itself fails, that is logged and both columns
        // remain.
        if (appended && !copyFailed) {
            RunStep([&] { table->Columns().Delete(oldActualName); }, log);
        } else if (haveOld) {
            // Put the table back as it was: the values stay in their column under its own name.
            if (appended) RunStep([&] { table->Columns().Delete(columnName); }, log);
            // The new column is deleted first because the old one is about to take that name back.
            // The rename is tried even if that delete failed, and a failure here is logged too.
            RunStep(
                [&] {
                    ado::Column* old = FindColumn(*table, oldActualName);
                    if (!old) ItemNotFound(oldActualName);
                    old->SetName(std::string(columnName));
                },
                log);
        }
    }
    RunStep([&] { ReleaseCatalog(context, kind, tag, previousState); }, log);
}

// Renames the column in each table that matches the lookup name. A missing table or column and a
// refusal by the provider all pass silently, so a caller that depends on the new name must look
// for it afterwards, as fnRedefineFieldSize does.
void RenameColumn(DataAccessContext& context, std::string_view tag, std::string_view tableName,
                  std::string_view columnName, std::string_view newName) {
    const std::string& kind = context.ProviderKind();
    const auto ignore = [](const ComError&) {};
    int32_t previousState = 0;
    bool serverMode = false;
    {
        ado::Catalog catalog;
        RunStep([&] { AttachCatalog(context, tag, kind, catalog, previousState, serverMode); }, ignore);
        const std::string name = LookupName(context, serverMode, tag, tableName);
        RunStep(
            [&] {
                for (ado::Table& table : catalog.Tables()) {
                    if (!EqualsNoCase(table.Name(), name)) continue;
                    RunStep(
                        [&] {
                            if (ado::Column* column = FindColumn(table, columnName)) column->SetName(std::string(newName));
                        },
                        ignore);
                }
            },
            ignore);
    }
    RunStep([&] { ReleaseCatalog(context, kind, tag, previousState); }, ignore);
}

// Copies one column into another for all rows and returns true when at least one row was affected.
// With 12 rows affected it returns true; with an empty table it returns false and statementFailed
// stays false; when the statement throws it returns false with statementFailed true. A caller
// therefore needs both values to tell "nothing to copy" from "copy failed".
bool CopyColumnValues(DataAccessContext& context, std::string_view tag, std::string_view tableName,
                      std::string_view sourceColumn, std::string_view destinationColumn, bool& statementFailed) {
    statementFailed = false;
    std::string name(tableName);
    // This sits outside the try blocks, so a failure to open the table reaches the caller and
    // statementFailed stays false. The statement below uses name as it stands after this call, not
    // tableName.
    const OpenedTable opened = OpenDBTable(context, name, tag);
    int32_t affected = 0;
    try {
        ado::Connection& connection = opened.Connection();
        connection.Execute(CopyStatement(connection, name, sourceColumn, destinationColumn), &affected);
    } catch (const ComError&) {
        statementFailed = true;
        // Clears any count that was written before the throw, so a failed statement cannot be
        // returned as a success.
        affected = 0;
    }
    // A connection that was open before the call is left open for whoever opened it.
    if (opened.previousState == ado::kStateClosed) {
        try {
            CloseDBTable(context, tag);
        } catch (const ComError&) {
            // Nobody reports this: the values are already where they belong.
        }
    }
    return affected != 0;
}

}  // namespace cv
