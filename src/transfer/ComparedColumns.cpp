/*
 * Pairs the columns of a source table with those of its SQL copy and tells whether a stored row
 * holds what the copy should have written. The constructor works out pairs, stamps and the shared
 * key once, and the row methods then walk that list. Written gives the expected value;
 * FirstDifference compares it directly, while the fingerprint methods write each side's forms into
 * the shared buffer forms_ and hash them. Both ways have to allow for onlyWhereMissing stamps,
 * where either of two values is accepted.
 */
#include "transfer/ComparedColumns.h"

#include <limits>

#include "platform/ComError.h"
#include "platform/TextCase.h"
#include "platform/ado/engine/Cursor.h"
#include "transfer/ComparedForm.h"

namespace cv {

namespace {

// An empty text counts as missing too, so a marker is accepted in place of '' as well as of Null.
bool IsMissingValue(const Variant& value) {
    return value.IsNull() || value.IsEmpty() ||
           (value.type() == Variant::Type::String && value.Get<std::string>().empty());
}

// In UTF-8 the bytes after a character's first have the form 10xxxxxx, so 0xC3 0xA9 counts as one
// character.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

int64_t KeyOf(const ado::engine::Cursor& cursor, std::size_t index) {
    const Variant value = cursor.Value(index);
    if (value.IsNull() || value.IsEmpty()) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value.CDbl());
}

}  // namespace

std::string ShownValue(const Variant& value) {
    if (value.IsNull() || value.IsEmpty()) return "Null";
    std::string text;
    try {
        text = value.CStr();
    } catch (const ComError&) {
        return "(a value without text form)";
    }
    std::size_t characters = 0;
    std::size_t cut = text.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsContinuationByte(text[i])) continue;
        // The cut falls on the first byte of the 61st character, so no character is split. The
        // loop still runs on, because the full count is reported.
        if (characters == kShownCharacters) cut = i;
        ++characters;
    }
    if (characters <= kShownCharacters) return "'" + text + "'";
    return "'" + text.substr(0, cut) + "...' (" + std::to_string(characters) + " characters)";
}

// Each column keeps a pointer into stamps, so that vector must outlive this object; the one from
// BuildStamps() does.
ComparedColumns::ComparedColumns(const std::vector<ado::ColumnInfo>& source, const std::vector<ado::ColumnInfo>& target,
                                 const std::string& sqlTable, const std::vector<BuildStamp>& stamps)
    : targetColumns_(target) {
    for (std::size_t i = 0; i < source.size(); ++i) {
        const ado::ColumnInfo& column = source[i];
        for (std::size_t j = 0; j < target.size(); ++j) {
            if (!EqualsNoCase(column.name, target[j].name)) continue;
            Column compared{i, j, CopiedColumnFor(column.type, column.name), nullptr, {}, {}};
            for (const BuildStamp& stamp : stamps) {
                if (EqualsNoCase(stamp.sqlTable, sqlTable) && EqualsNoCase(stamp.column, column.name))
                    compared.stamp = &stamp;
            }
            // These two forms do not depend on the row, so they are built once. If the copy would
            // write nothing for Null, Null itself serves as the missing form.
            if (compared.stamp && compared.stamp->onlyWhereMissing) {
                AppendComparedForm(compared.markerForm, Variant(compared.stamp->value), target[j].type);
                const std::optional<Variant> missing = CopiedValue(Variant::Null(), compared.copy, target[j]);
                AppendComparedForm(compared.missingForm, missing ? *missing : Variant::Null(), target[j].type);
            }
            columns_.push_back(std::move(compared));
            // The first identity column with a counterpart in the target becomes the key. GUID
            // columns are passed over because KeyOf reads keys as numbers.
            if (!key_ && column.autoIncrement && column.type != ado::type::kGuid) {
                key_ = Key{i, j};
                keyName_ = column.name;
            }
            break;
        }
    }
}

// HasKey() must be true before this call, as the column index comes from key_.
int64_t ComparedColumns::SourceKey(const ado::engine::Cursor& row) const { return KeyOf(row, key_->source); }

int64_t ComparedColumns::TargetKey(const ado::engine::Cursor& stored) const { return KeyOf(stored, key_->target); }

// An unconditional stamp replaces the source value: DBSOURCE in NEWMAIN is expected to hold MAIN
// whatever the source has. An onlyWhereMissing stamp is not applied here, so the callers have to
// accept it as an alternative.
std::optional<Variant> ComparedColumns::Written(const Column& column, const Variant& value) const {
    if (column.stamp && !column.stamp->onlyWhereMissing) return Variant(column.stamp->value);
    return CopiedValue(value, column.copy, targetColumns_[column.target]);
}

std::optional<std::string> ComparedColumns::FirstDifference(const ado::engine::Cursor& row,
                                                            const ado::engine::Cursor& stored) const {
    for (const Column& column : columns_) {
        const Variant value = row.Value(column.source);
        const std::optional<Variant> written = Written(column, value);
        if (!written) continue;  // the copy leaves the field to the target's own default
        const Variant held = stored.Value(column.target);
        if (SameStoredValue(*written, held)) continue;
        // A marker is filled in the copy of a source that could not take it, and only there.
        if (column.stamp && column.stamp->onlyWhereMissing && IsMissingValue(value) &&
            SameStoredValue(Variant(column.stamp->value), held))
            continue;
        return targetColumns_[column.target].name + " should hold " + ShownValue(*written) + " (source " +
               ShownValue(value) + "), the target holds " + ShownValue(held);
    }
    return std::nullopt;
}

// Where a marker may stand in for a missing value, the marker, the copied default and a missing
// source value all take one form ('M'): the target row then matches whichever it holds.
void ComparedColumns::AppendWrittenForm(const Column& column, const Variant& value) {
    const bool eitherForm = column.stamp && column.stamp->onlyWhereMissing;
    if (eitherForm && IsMissingValue(value)) {
        // AppendComparedForm starts no form with 'M', so this one cannot be confused with an
        // ordinary value.
        forms_ += 'M';
        return;
    }
    const std::size_t start = forms_.size();
    const std::optional<Variant> written = Written(column, value);
    // A field the copy leaves unassigned holds Null: the target's columns have no defaults.
    AppendComparedForm(forms_, written ? *written : Variant::Null(), targetColumns_[column.target].type);
    const std::string_view form = std::string_view(forms_).substr(start);
    // A source value equal to the marker must become 'M' as well. AppendStoredForm sees only the
    // target row and turns a stored MAIN into 'M', so keeping the full form here would give
    // matching rows different fingerprints.
    if (eitherForm && (form == column.markerForm || form == column.missingForm)) {
        forms_.resize(start);
        forms_ += 'M';
    }
}

void ComparedColumns::AppendStoredForm(const Column& column, const Variant& held) {
    const std::size_t start = forms_.size();
    AppendComparedForm(forms_, held, targetColumns_[column.target].type);
    // The view covers only this column's part of forms_ and points into that buffer, so it has to
    // be compared before the buffer is changed.
    const std::string_view form = std::string_view(forms_).substr(start);
    if (column.stamp && column.stamp->onlyWhereMissing && (form == column.markerForm || form == column.missingForm)) {
        forms_.resize(start);
        forms_ += 'M';
    }
}

// Must append the columns in the same order as StoredFingerprint, since the hash covers the joined
// forms. Both reuse forms_, so calls on one object must not overlap.
uint64_t ComparedColumns::ExpectedFingerprint(const ado::engine::Cursor& row) {
    forms_.clear();
    for (const Column& column : columns_) AppendWrittenForm(column, row.Value(column.source));
    return FingerprintOf(forms_);
}

uint64_t ComparedColumns::StoredFingerprint(const ado::engine::Cursor& stored) {
    forms_.clear();
    for (const Column& column : columns_) AppendStoredForm(column, stored.Value(column.target));
    return FingerprintOf(forms_);
}

// Where a marker would be accepted too, the text still shows the value the copy writes, not the
// marker.
std::string ComparedColumns::ExpectedText(const ado::engine::Cursor& row) const {
    std::string text;
    for (const Column& column : columns_) {
        const std::optional<Variant> written = Written(column, row.Value(column.source));
        if (!text.empty()) text += ", ";
        text += targetColumns_[column.target].name + " " + (written ? ShownValue(*written) : "Null");
    }
    return text;
}

std::string ComparedColumns::StoredText(const ado::engine::Cursor& stored) const {
    std::string text;
    for (const Column& column : columns_) {
        if (!text.empty()) text += ", ";
        text += targetColumns_[column.target].name + " " + ShownValue(stored.Value(column.target));
    }
    return text;
}

}  // namespace cv
