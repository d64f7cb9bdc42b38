/*
 * Converts a database into a new Jet-style file, one table at a time, and reports how many rows
 * were read, copied and refused. ConvertToJetStyle checks the destination, has WriteCopy fill a
 * temporary file, and gives that file its final name only once every table is done. For each table
 * the structure is created first and the rows follow. A row the destination refuses is counted and
 * skipped, while other failures and a requested stop throw ComError and end the whole conversion,
 * so the destination name never shows a partial copy.
 */
#include "dbaccess/JetFileConversion.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "dbaccess/ConversionTemporary.h"
#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/StopRequest.h"
#include "platform/ado/Catalog.h"
#include "platform/ado/Connection.h"
#include "platform/ado/ConnectionString.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/sqlite/SqliteFactory.h"
#include "platform/os/DriveMap.h"

namespace cv {

namespace fs = std::filesystem;

// The totals are added up from the per-table counts at each call. For every table in the report,
// rowsRead equals rowsCopied plus rowsRefused.
int64_t ConversionReport::RowsRead() const {
    int64_t total = 0;
    for (const auto& table : tables) total += table.rowsRead;
    return total;
}

int64_t ConversionReport::RowsCopied() const {
    int64_t total = 0;
    for (const auto& table : tables) total += table.rowsCopied;
    return total;
}

// This can be larger than the number of refusals listed, because each table keeps the details of
// only its first kRefusalsKept refusals.
int64_t ConversionReport::RowsRefused() const {
    int64_t total = 0;
    for (const auto& table : tables) total += table.rowsRefused;
    return total;
}

namespace {

constexpr const char* kJetProvider = "Microsoft.Jet.OLEDB.4.0";

[[noreturn]] void Fail(const std::string& text) { throw ComError(err::kFail, text); }

// A property that is absent or null counts as false. For kPropNullable this means that a column
// which does not report it is created NOT NULL.
bool Flag(ado::Column& column, const char* name) {
    for (auto& property : column.Properties())
        if (property.Name() == name) return !property.Value().IsNull() && property.Value().CBool();
    return false;
}

// The Jet DDL type for a source column, from its ADO type number.
std::string JetType(ado::Column& column, const std::string& table) {
    // A type without a case ends the conversion before its table is created, so no column is
    // dropped silently.
    switch (column.Type()) {
        case ado::type::kVarWChar:
        case ado::type::kWChar:
        case ado::type::kVarChar:
        case ado::type::kChar:
            // A text column that reports no size gets 255, so size 50 gives TEXT(50) and size 0
            // gives TEXT(255).
            return "TEXT(" + std::to_string(column.DefinedSize() > 0 ? column.DefinedSize() : 255) + ")";
        case ado::type::kLongVarWChar:
        case ado::type::kLongVarChar:
            return "MEMO";
        case ado::type::kUnsignedTinyInt:
            return "BYTE";
        case ado::type::kSmallInt:
            return "SHORT";
        case ado::type::kInteger:
            // Only this integer type is checked for autoincrement; the other number types keep
            // their plain type.
            return Flag(column, ado::kPropAutoincrement) ? "COUNTER" : "LONG";
        case ado::type::kSingle:
            return "SINGLE";
        case ado::type::kDouble:
            return "DOUBLE";
        case ado::type::kCurrency:
            return "CURRENCY";
        case ado::type::kDate:
            return "DATETIME";
        case ado::type::kBoolean:
            return "YESNO";
        case ado::type::kGuid:
            return "GUID";
        case ado::type::kNumeric:
        case ado::type::kDecimal:
            // Precision 18 with scale 4 gives DECIMAL(18,4). Without a precision there is nothing
            // to declare, so the column becomes DOUBLE.
            if (column.Precision() > 0)
                return "DECIMAL(" + std::to_string(column.Precision()) + "," + std::to_string(column.NumericScale()) +
                       ")";
            return "DOUBLE";
        case ado::type::kVarBinary:
        case ado::type::kLongVarBinary:
        case ado::type::kBinary:
            return "LONGBINARY";
        default:
            Fail("The column [" + column.Name() + "] of table [" + table + "] has type " +
                 std::to_string(column.Type()) + ", which a Jet-style file cannot hold.");
    }
}

// Builds one statement from the columns in catalogue order. Leaving the quoting aside, a table
// Parts with a counter Id and an optional 50-character Name gives CREATE TABLE Parts (Id COUNTER
// NOT NULL, Name TEXT(50)).
std::string CreateTableSql(const ado::Connection& destination, ado::Table& source) {
    std::string sql = "CREATE TABLE " + destination.QuoteIdentifier(source.Name()) + " (";
    bool first = true;
    for (auto& column : source.Columns()) {
        if (!first) sql += ", ";
        first = false;
        sql += destination.QuoteIdentifier(column.Name()) + " " + JetType(column, source.Name());
        if (!Flag(column, ado::kPropNullable)) sql += " NOT NULL";
    }
    return sql + ")";
}

// Re-creates a source table in the destination, with the zero-length rules of its text columns.
void CreateTable(ado::Connection& destination, ado::Table& source) {
    // A table without columns would give an empty column list in the SQL, so it is appended
    // through the catalogue instead.
    if (source.Columns().Count() == 0) {
        ado::Catalog catalog;
        catalog.SetActiveConnection(destination);
        catalog.Tables().Append(source.Name());
        return;
    }
    destination.Execute(CreateTableSql(destination, source));
    // The zero-length rule is not part of the SQL built above, so it is set afterwards as a
    // property of the created column, and only for text columns whose source allows it.
    ado::Catalog catalog;
    catalog.SetActiveConnection(destination);
    auto& created = catalog.Tables().Item(source.Name());
    for (auto& column : source.Columns()) {
        if (!ado::IsTextType(column.Type()) || !Flag(column, ado::kPropAllowZeroLength)) continue;
        created.Columns().Item(column.Name()).PropertyItem(ado::kPropAllowZeroLength).SetValue(Variant(true));
    }
}

// A stop asked for (a signal) ends the conversion at a row boundary; the unfinished copy is removed.
void StopIfAsked(const StopRequest* stop, const std::string& destination) {
    // A null stop means that the caller offers no way to stop the conversion.
    if (stop != nullptr && stop->Requested())
        Fail("The conversion was stopped before it ended; '" + destination + "' was not written.");
}

// Copies the rows of one table, streaming: one source row is held at a time.
TableConversion CopyRows(ado::Connection& source, ado::Connection& destination, const std::string& table,
                         const StopRequest* stop, const std::string& shownDestination) {
    TableConversion result;
    result.table = table;
    ado::Recordset reader;
    reader.Open("SELECT * FROM " + source.QuoteIdentifier(table), source);
    ado::Recordset writer;
    writer.Open("SELECT * FROM " + destination.QuoteIdentifier(table), destination, ado::CursorType::Keyset,
                ado::LockType::Optimistic);
    auto& session = *destination.Session();
    // When this gives false, no transaction was begun here, and the function then neither commits
    // nor rolls back.
    const bool inTransaction = session.BeginTransaction();
    try {
        while (!reader.Eof()) {
            // This stands outside the inner try, so the ComError of a stop reaches the outer
            // handler and is not counted as a refused row.
            StopIfAsked(stop, shownDestination);
            auto& from = reader.Fields();
            // Counted before the row is written, so a refusal carries its row number starting at
            // 1. With three rows and the second refused, the result is 3 read, 2 copied, 1
            // refused, and the refusal names row 2.
            ++result.rowsRead;
            try {
                writer.AddNew();
                auto& to = writer.Fields();
                for (auto& field : from) to.Item(field.Name()).SetValue(field.Value());
                writer.Update();
                ++result.rowsCopied;
            } catch (const ComError& refused) {
                // AddNew itself may have failed, in which case there is no new row to cancel. A
                // row left in editing would get in the way of the next AddNew.
                if (writer.EditingNewRow()) writer.CancelUpdate();
                // If the refusal also ended the transaction, the rows already counted as copied
                // are gone. Going on would report rows the file does not hold, so the conversion
                // fails.
                if (inTransaction && !session.InTransaction())
                    Fail("The destination undid the rows copied into table [" + table + "] after refusing row " +
                         std::to_string(result.rowsRead) + ": " + refused.Description());
                ++result.rowsRefused;
                if (result.refusals.size() < TableConversion::kRefusalsKept)
                    result.refusals.push_back({result.rowsRead, refused.Number(), refused.Description()});
            }
            reader.MoveNext();
        }
        if (inTransaction) session.CommitTransaction();
    } catch (...) {
        if (inTransaction) session.RollbackTransaction();
        throw;
    }
    return result;
}

// Moves the finished copy into place. Without overwrite an existing destination is never
// replaced, even one that appeared while the copy was written.
void MoveIntoPlace(const std::string& temporary, const std::string& destination, bool overwrite) {
    // The rename replaces an existing file in one step, so the name refers to either the old file
    // or the finished one.
    if (overwrite) {
        std::error_code error;
        fs::rename(temporary, destination, error);
        if (error) Fail("Could not replace '" + destination + "': " + error.message());
        return;
    }
    // A hard link fails with EEXIST when the name is taken, so the check and the creation are one
    // step. A rename would silently replace the other file.
    if (::link(temporary.c_str(), destination.c_str()) != 0) {
        const int error = errno;
        if (error == EEXIST) Fail("The file '" + destination + "' already exists.");
        Fail("Could not write '" + destination + "': " + std::strerror(error));
    }
    // Both names now refer to the same finished file. Removing the temporary one leaves the data
    // in place, and a failure here does not spoil the result.
    std::error_code ignored;
    fs::remove(temporary, ignored);
}

void WriteCopy(const DriveMap& drives, const std::string& sourcePath, const std::string& temporary,
               const std::string& shownDestination, const ConversionProgress& progress,
               const ConversionOptions& options, ConversionReport& report) {
    // The source connection gets the drive map and the path as the caller wrote it; the
    // destination gets a path that is already a host path. Both connections are locals, so they
    // are destroyed before the caller moves the file.
    ado::Connection source(drives);
    source.SetProvider(kJetProvider);
    source.Open(ado::DataSourceConnection(sourcePath), "Admin", "");
    ado::Connection destination;
    destination.SetProvider(kJetProvider);
    destination.Open(ado::DataSourceConnection(temporary), "Admin", "");

    ado::Catalog catalog;
    catalog.SetActiveConnection(source);
    for (auto& table : catalog.Tables()) {
        if (table.Type() != "TABLE") continue;
        // The row loop checks for a stop only when there is a row, so this check covers runs of
        // empty tables.
        StopIfAsked(options.stop, shownDestination);
        CreateTable(destination, table);
        report.tables.push_back(CopyRows(source, destination, table.Name(), options.stop, shownDestination));
        if (progress) progress(report.tables.back());
    }
}

}  // namespace

ConversionReport ConvertToJetStyle(const DriveMap& drives, const std::string& sourcePath,
                                   const std::string& destinationPath, const ConversionProgress& progress,
                                   const ConversionOptions& options) {
    const std::string sourceHost = drives.ToHost(sourcePath);
    const std::string destinationHost = drives.ToHost(destinationPath);
    std::error_code error;
    // The order decides the message: without overwrite, anything that exists under the name is
    // refused here, a folder or the source itself included. Messages show the caller's path, while
    // file operations use the host path.
    if (fs::exists(destinationHost, error)) {
        if (!options.overwrite) Fail("The file '" + destinationPath + "' already exists.");
        // Compares the files themselves, so a second path to the source is also caught. Otherwise
        // the final rename could replace the source with its copy.
        if (fs::equivalent(sourceHost, destinationHost, error))
            Fail("The file '" + destinationPath + "' is the source itself; convert into another file.");
        if (fs::is_directory(destinationHost, error)) Fail("'" + destinationPath + "' is a folder.");
    }

    ConversionReport report;
    report.leftoversRemoved = RemoveAbandonedConversions(destinationHost);
    ConversionTemporary temporary(destinationHost, ado::sqlite::CreateJetStyleFile);
    WriteCopy(drives, sourcePath, temporary.Path(), destinationPath, progress, options, report);
    // This is the last point at which a stop has an effect; after it the finished file is moved
    // into place.
    StopIfAsked(options.stop, destinationPath);
    MoveIntoPlace(temporary.Path(), destinationHost, options.overwrite);
    // Reached only when the move succeeded; a throw from any earlier step leaves the temporary
    // without this call.
    temporary.Keep();
    return report;
}

}  // namespace cv
