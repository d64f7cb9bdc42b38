#include "transfer/TableComparison.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include "platform/ComError.h"
#include "platform/TextCase.h"
#include "platform/ado/engine/Session.h"
#include "transfer/BuildStamps.h"
#include "transfer/CopiedValue.h"

namespace cv {

namespace {

// How one source column is compared: its copy rules and where it lands in the target.
struct ColumnMatch {
    std::size_t source = 0;
    std::size_t target = 0;
    CopiedColumn copy;
    const BuildStamp* stamp = nullptr;
};

bool IsMissingValue(const Variant& value) {
    return value.IsNull() || value.IsEmpty() ||
           (value.type() == Variant::Type::String && value.Get<std::string>().empty());
}

std::string Shown(const Variant& value) {
    if (value.IsNull() || value.IsEmpty()) return "Null";
    try {
        return "'" + value.CStr() + "'";
    } catch (const ComError&) {
        return "(a value without text form)";
    }
}

class Comparison {
public:
    Comparison(ado::engine::Session& source, ado::engine::Session& target, const std::string& sourceTable,
               const std::string& sqlTable, std::size_t maxShown, const std::vector<BuildStamp>& stamps)
        : source_(source), target_(target), maxShown_(maxShown), stamps_(stamps) {
        verdict_.sourceTable = sourceTable;
        verdict_.sqlTable = sqlTable;
    }

    TableVerdict Run(const std::function<bool(int64_t)>& isRejected);

private:
    void MatchColumns(const std::vector<ado::ColumnInfo>& sourceColumns,
                      const std::vector<ado::ColumnInfo>& targetColumns);
    bool FetchTarget();
    int64_t KeyOf(const ado::engine::Cursor& cursor, std::size_t index) const;
    void CompareRow(const ado::engine::Cursor& row, const ado::engine::Cursor& stored, int64_t position);
    void Differs(std::string text);
    std::string RowName(int64_t position, const ado::engine::Cursor& row) const;

    ado::engine::Session& source_;
    ado::engine::Session& target_;
    std::size_t maxShown_;
    const std::vector<BuildStamp>& stamps_;
    TableVerdict verdict_;
    std::vector<ColumnMatch> columns_;
    std::vector<ado::ColumnInfo> targetColumns_;
    std::optional<std::size_t> sourceKey_;
    std::size_t targetKey_ = 0;
    std::unique_ptr<ado::engine::Cursor> stored_;
};

void Comparison::MatchColumns(const std::vector<ado::ColumnInfo>& sourceColumns,
                              const std::vector<ado::ColumnInfo>& targetColumns) {
    targetColumns_ = targetColumns;
    for (std::size_t i = 0; i < sourceColumns.size(); ++i) {
        const ado::ColumnInfo& column = sourceColumns[i];
        for (std::size_t j = 0; j < targetColumns.size(); ++j) {
            if (!EqualsNoCase(column.name, targetColumns[j].name)) continue;
            // A source field with no target field of its name is left out by the copy too.
            columns_.push_back({i, j, CopiedColumnFor(column.type, column.name), nullptr});
            for (const BuildStamp& stamp : stamps_) {
                if (EqualsNoCase(stamp.sqlTable, verdict_.sqlTable) && EqualsNoCase(stamp.column, column.name))
                    columns_.back().stamp = &stamp;
            }
            if (!sourceKey_ && column.autoIncrement && column.type != ado::type::kGuid) {
                sourceKey_ = i;
                targetKey_ = j;
                verdict_.keyColumn = column.name;
            }
            break;
        }
    }
}

bool Comparison::FetchTarget() {
    if (!stored_->Fetch()) return false;
    ++verdict_.targetRows;
    return true;
}

int64_t Comparison::KeyOf(const ado::engine::Cursor& cursor, std::size_t index) const {
    const Variant value = cursor.Value(index);
    if (value.IsNull() || value.IsEmpty()) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value.CDbl());
}

std::string Comparison::RowName(int64_t position, const ado::engine::Cursor& row) const {
    std::string name = "row " + std::to_string(position);
    if (sourceKey_) name += " (" + verdict_.keyColumn + " " + std::to_string(KeyOf(row, *sourceKey_)) + ")";
    return name;
}

void Comparison::Differs(std::string text) {
    if (verdict_.differences.size() < maxShown_) verdict_.differences.push_back(std::move(text));
}

void Comparison::CompareRow(const ado::engine::Cursor& row, const ado::engine::Cursor& stored, int64_t position) {
    for (const ColumnMatch& column : columns_) {
        const Variant value = row.Value(column.source);
        const bool stamped = column.stamp && (!column.stamp->onlyWhereMissing || IsMissingValue(value));
        std::optional<Variant> written;
        if (stamped && !column.stamp->onlyWhereMissing)
            written = Variant(column.stamp->value);
        else
            written = CopiedValue(value, column.copy, targetColumns_[column.target]);
        if (!written) continue;  // the copy leaves the field to the target's own default
        const Variant held = stored.Value(column.target);
        if (SameStoredValue(*written, held)) continue;
        // A marker is filled in the copy of a source that could not take it, and only there.
        if (stamped && SameStoredValue(Variant(column.stamp->value), held)) continue;
        ++verdict_.differingRows;
        Differs(RowName(position, row) + ": " + targetColumns_[column.target].name + " should hold " + Shown(*written) +
                " (source " + Shown(value) + "), the target holds " + Shown(held));
        return;  // one difference names the row
    }
}

TableVerdict Comparison::Run(const std::function<bool(int64_t)>& isRejected) {
    const std::string sourceSql = "SELECT * FROM " + source_.QuoteIdentifier(verdict_.sourceTable);
    const std::string targetSql = "SELECT * FROM " + target_.QuoteIdentifier(verdict_.sqlTable);
    std::unique_ptr<ado::engine::Cursor> rows = source_.OpenCursor(sourceSql);
    {
        // The target's columns, described without reading a row.
        std::unique_ptr<ado::engine::Cursor> described = target_.OpenCursor(targetSql);
        MatchColumns(rows->Columns(), described->Columns());
    }
    std::string keyText;
    if (sourceKey_) keyText = target_.QuoteIdentifier(targetColumns_[targetKey_].name);
    stored_ = target_.OpenCursor(sourceKey_ ? targetSql + " ORDER BY " + keyText : targetSql);
    bool storedRow = FetchTarget();

    int64_t position = 0;
    std::optional<int64_t> highestKey;
    while (rows->Fetch()) {
        ++position;
        ++verdict_.sourceRows;
        if (isRejected(position)) {
            ++verdict_.rejectedRows;
            continue;
        }
        if (!sourceKey_) {
            if (!storedRow) {
                ++verdict_.differingRows;
                Differs(RowName(position, *rows) + ": not in the target");
                continue;
            }
            CompareRow(*rows, *stored_, position);
            storedRow = FetchTarget();
            continue;
        }
        const int64_t key = KeyOf(*rows, *sourceKey_);
        if (!highestKey || key > *highestKey) {
            highestKey = key;
            while (storedRow && KeyOf(*stored_, targetKey_) < key) storedRow = FetchTarget();
            if (storedRow && KeyOf(*stored_, targetKey_) == key) {
                CompareRow(*rows, *stored_, position);
                storedRow = FetchTarget();
                continue;
            }
        } else {
            // Out of key order: this one row is looked up by its key, an integer written as digits.
            std::unique_ptr<ado::engine::Cursor> found =
                target_.OpenCursor(targetSql + " WHERE " + keyText + " = " + std::to_string(key));
            if (found->Fetch()) {
                CompareRow(*rows, *found, position);
                continue;
            }
        }
        ++verdict_.differingRows;
        Differs(RowName(position, *rows) + ": not in the target");
    }
    while (storedRow) storedRow = FetchTarget();

    const int64_t expected = verdict_.sourceRows - verdict_.rejectedRows;
    if (verdict_.targetRows != expected) {
        // The count comes first and is always shown, however many rows differed.
        verdict_.differences.insert(verdict_.differences.begin(), "the target holds " + std::to_string(verdict_.targetRows) + " rows, the source " +
                std::to_string(verdict_.sourceRows) + " of which " + std::to_string(verdict_.rejectedRows) +
                " were refused");
    }
    if (verdict_.differingRows != 0 || verdict_.targetRows != expected) verdict_.state = TableState::Differs;
    return verdict_;
}

}  // namespace

TableVerdict CompareTable(ado::engine::Session& source, ado::engine::Session& target, const std::string& sourceTable,
                          const std::string& sqlTable, const std::function<bool(int64_t)>& isRejected,
                          std::size_t maxShown, const std::vector<BuildStamp>& stamps) {
    Comparison comparison(source, target, sourceTable, sqlTable, maxShown, stamps);
    return comparison.Run(isRejected);
}

}  // namespace cv
