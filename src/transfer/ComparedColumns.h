#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ado/ColumnInfo.h"
#include "transfer/BuildStamps.h"
#include "transfer/CopiedValue.h"

namespace cv {

namespace ado::engine {
class Cursor;
}

// A value in words for verify's report: Null, or its text in quotes, cut after kShownCharacters
// characters (a memo of thousands would drown the report) with its length given.
inline constexpr std::size_t kShownCharacters = 60;
std::string ShownValue(const Variant& value);

// The columns verify compares between a source table and its SQL copy: every source column with a
// target column of its name (the copy leaves the others out too), how the copy treats its values,
// and the value the build stamps over it after the copy, if any. Also the identity column both
// sides share, by which rows are matched when there is one.
class ComparedColumns {
public:
    ComparedColumns(const std::vector<ado::ColumnInfo>& source, const std::vector<ado::ColumnInfo>& target,
                    const std::string& sqlTable, const std::vector<BuildStamp>& stamps);

    bool HasKey() const { return key_.has_value(); }
    const std::string& KeyName() const { return keyName_; }
    // The key of a source row or of a target row (an integer; Null reads as the lowest).
    int64_t SourceKey(const ado::engine::Cursor& row) const;
    int64_t TargetKey(const ado::engine::Cursor& stored) const;
    // The target's key column as the target's SQL names it.
    const std::string& TargetKeyColumn() const { return targetColumns_[key_->target].name; }

    // The first column in which a stored row does not hold what the copy writes for a source row,
    // in words ("NAME should hold 'a' (source 'a'), the target holds 'b'"); nullopt when none.
    std::optional<std::string> FirstDifference(const ado::engine::Cursor& row, const ado::engine::Cursor& stored) const;

    // Fingerprints that are equal when a stored row holds what the copy writes for a source row
    // (up to a chance of one in 2^64), whatever order the rows come in.
    uint64_t ExpectedFingerprint(const ado::engine::Cursor& row);
    uint64_t StoredFingerprint(const ado::engine::Cursor& stored);

    // A row's compared values in words, long values cut: what the copy writes for a source row, and
    // what a stored row holds ("NAME 'a', WHEN '2004-03-02'").
    std::string ExpectedText(const ado::engine::Cursor& row) const;
    std::string StoredText(const ado::engine::Cursor& stored) const;

private:
    struct Column {
        std::size_t source = 0;
        std::size_t target = 0;
        CopiedColumn copy;
        const BuildStamp* stamp = nullptr;
        // A marker filled in only where the source had no value: the forms of the marker and of what
        // the copy writes for a missing value, either of which the target may hold there.
        std::string markerForm;
        std::string missingForm;
    };
    struct Key {
        std::size_t source = 0;
        std::size_t target = 0;
    };

    // What the copy (and the build's stamps after it) write for a source value; nullopt when the
    // copy leaves the field to the target.
    std::optional<Variant> Written(const Column& column, const Variant& value) const;
    void AppendWrittenForm(const Column& column, const Variant& value);
    void AppendStoredForm(const Column& column, const Variant& held);

    std::vector<ado::ColumnInfo> targetColumns_;
    std::vector<Column> columns_;
    std::optional<Key> key_;
    std::string keyName_;
    std::string forms_;  // kept from row to row
};

}  // namespace cv
