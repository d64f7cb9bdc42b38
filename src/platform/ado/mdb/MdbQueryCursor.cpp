#include "platform/ado/mdb/MdbQueryCursor.h"

#include <limits>

#include "platform/ErrorNumbers.h"
#include "platform/ado/DataTypes.h"
#include "platform/ado/ProviderError.h"

namespace cv::ado::mdb {

MdbQueryCursor::MdbQueryCursor(std::unique_ptr<MdbCursor> scan, const ReadQuery& query, const std::string& shown)
    : scan_(std::move(scan)), counting_(query.shape == ReadQuery::Shape::CountRows) {
    const std::vector<ColumnInfo>& tableColumns = scan_->Columns();
    std::vector<bool> wanted(tableColumns.size(), false);
    switch (query.shape) {
        case ReadQuery::Shape::AllColumns:
            for (size_t i = 0; i < tableColumns.size(); ++i) projection_.push_back(i);
            columns_ = tableColumns;
            break;
        case ReadQuery::Shape::ColumnList:
            for (const SelectItem& item : query.columns) {
                const size_t at = ResolveColumn(item.column, tableColumns, query.table, shown);
                projection_.push_back(at);
                columns_.push_back(tableColumns[at]);
                if (!item.alias.empty()) columns_.back().name = item.alias;
            }
            break;
        case ReadQuery::Shape::CountRows: {
            ColumnInfo count;
            count.name = query.countName;
            count.type = type::kInteger;
            count.definedSize = 4;
            count.attributes = kColFixed | kColNullable;
            count.precision = 10;
            columns_.push_back(std::move(count));
            break;
        }
    }
    for (size_t at : projection_) wanted[at] = true;
    if (query.where) {
        filter_.emplace(*query.where, tableColumns, query.table, shown);
        for (size_t at : filter_->ColumnsRead()) wanted[at] = true;
    }
    scan_->ReadOnlyColumns(std::move(wanted));
}

bool MdbQueryCursor::NextKeptRow() {
    while (scan_->Fetch())
        if (!filter_ || filter_->Keeps(scan_->Row())) return true;
    return false;
}

int64_t MdbQueryCursor::CountRows() {
    if (counting_) return 1;
    if (!filter_) return scan_->StoredRows();
    int64_t kept = 0;
    while (NextKeptRow()) ++kept;
    return kept;
}

bool MdbQueryCursor::Fetch() {
    if (!counting_) return NextKeptRow();
    if (countGiven_) {
        count_.reset();
        return false;
    }
    int64_t kept = 0;
    if (!filter_) {
        kept = scan_->StoredRows();
    } else {
        while (NextKeptRow()) ++kept;
    }
    count_ = static_cast<int32_t>(std::min<int64_t>(kept, std::numeric_limits<int32_t>::max()));
    countGiven_ = true;
    return true;
}

Variant MdbQueryCursor::Value(std::size_t index) const {
    if (counting_) {
        if (!count_ || index != 0)
            throw ProviderFailure(err::kFail, "Either BOF or EOF is True, or the current record has been deleted.");
        return Variant(*count_);
    }
    if (index >= projection_.size())
        throw ProviderFailure(err::kFail, "Either BOF or EOF is True, or the current record has been deleted.");
    return scan_->Value(projection_[index]);
}

}  // namespace cv::ado::mdb
