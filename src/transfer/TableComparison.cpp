/*
 * Compares a source table with its SQL copy in three stages: describing the columns, matching the
 * rows and checking the totals. The columns of both sides come first, because they decide whether
 * rows are matched by key or as sets. The matching routine reaches the verdict through the scope,
 * and the state is worked out last from the counts left there.
 */
#include "transfer/TableComparison.h"

#include <memory>

#include "platform/ado/engine/Session.h"
#include "transfer/ComparedColumns.h"
#include "transfer/ComparisonScope.h"

namespace cv {

TableVerdict CompareTable(ado::engine::Session& source, ado::engine::Session& target, const std::string& sourceTable,
                          const std::string& sqlTable, const std::function<bool(int64_t)>& isRejected,
                          std::size_t maxShown, const std::vector<BuildStamp>& stamps) {
    TableVerdict verdict;
    verdict.sourceTable = sourceTable;
    verdict.sqlTable = sqlTable;
    const std::string sourceSql = "SELECT * FROM " + source.QuoteIdentifier(sourceTable);
    const std::string targetSql = "SELECT * FROM " + target.QuoteIdentifier(sqlTable);
    // Both sides described without reading a row.
    const auto columns = [&] {
        // Both cursors belong to this lambda, so they are released before the matching starts.
        const std::unique_ptr<ado::engine::Cursor> sourceRows = source.OpenCursor(sourceSql);
        const std::unique_ptr<ado::engine::Cursor> targetRows = target.OpenCursor(targetSql);
        return std::make_unique<ComparedColumns>(sourceRows->Columns(), targetRows->Columns(), sqlTable, stamps);
    }();
    verdict.keyColumn = columns->KeyName();

    ComparisonScope scope{source, target, sourceSql, targetSql, *columns, isRejected, maxShown, verdict};
    if (columns->HasKey()) CompareByKey(scope);
    else CompareAsSets(scope);

    // With 100 source rows and 3 refused, 97 are expected; a target of 98 gets the count line and
    // differs.
    const int64_t expected = verdict.sourceRows - verdict.rejectedRows;
    if (verdict.targetRows != expected) {
        // The count comes first and is always shown, however many rows were named.
        verdict.differences.insert(verdict.differences.begin(),
                                   "the target holds " + std::to_string(verdict.targetRows) + " rows, the source " +
                                       std::to_string(verdict.sourceRows) + " of which " +
                                       std::to_string(verdict.rejectedRows) + " were refused");
    }
    // One missing row and one extra row leave the totals equal, so the row counts are tested too.
    if (verdict.differingRows != 0 || verdict.extraRows != 0 || verdict.targetRows != expected)
        verdict.state = TableState::Differs;
    return verdict;
}

}  // namespace cv
