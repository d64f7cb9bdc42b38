#include <map>
#include <memory>
#include <optional>

#include "platform/ado/engine/Session.h"
#include "transfer/ComparisonScope.h"

namespace cv {

namespace {

// Walks the source in its own order beside the target ordered by key. While source keys rise (the
// usual case) both sides advance together; a target row passed over matches no source row met so
// far. A source row whose key comes out of order is looked up in the target on its own and claims
// the row it finds, which the walk had passed over: only when such rows exist are the target rows
// passed over named in a second walk, which knows the claimed keys from the start.
class KeyWalk {
public:
    explicit KeyWalk(ComparisonScope& scope) : s_(scope), verdict_(scope.verdict), columns_(scope.columns) {}

    void Run() {
        Walk(true);
        verdict_.extraRows += passedOver_ - claimedRows_;
        if (claimedRows_ != 0) {
            // The rows named as passed over may have been claimed later: name them again, knowing.
            named_.target.clear();
            if (passedOver_ != claimedRows_ && s_.maxShown != 0) Walk(false);
        }
        named_.MoveInto(verdict_.differences, s_.maxShown);
    }

private:
    // The first walk counts, compares and names; the second only names the target rows no source
    // row matches.
    void Walk(bool first) {
        first_ = first;
        std::map<int64_t, int64_t> unclaimed = claimed_;
        unclaimed_ = &unclaimed;
        lastKey_.reset();
        const std::string keyText = s_.target.QuoteIdentifier(columns_.TargetKeyColumn());
        std::unique_ptr<ado::engine::Cursor> rows = s_.source.OpenCursor(s_.sourceSql);
        stored_ = s_.target.OpenCursor(s_.targetSql + " ORDER BY " + keyText);
        storedRow_ = FetchStored();
        int64_t position = 0;
        std::optional<int64_t> highestKey;
        while (rows->Fetch()) {
            ++position;
            const bool rejected = s_.isRejected(position);
            if (first_) {
                ++verdict_.sourceRows;
                if (rejected) ++verdict_.rejectedRows;
            }
            const int64_t key = columns_.SourceKey(*rows);
            if (!highestKey || key > *highestKey) {
                highestKey = key;
                while (storedRow_ && columns_.TargetKey(*stored_) < key) PassOver();
                if (storedRow_ && columns_.TargetKey(*stored_) == key) {
                    if (first_) Matched(*rows, *stored_, position, key, rejected);
                    lastKey_ = key;
                    lastPosition_ = position;
                    storedRow_ = FetchStored();
                    continue;
                }
                if (first_ && !rejected) Missing(position, key);
                continue;
            }
            if (!first_) continue;
            // Out of key order: this one row is looked up by its key, an integer written as digits.
            std::unique_ptr<ado::engine::Cursor> found =
                s_.target.OpenCursor(s_.targetSql + " WHERE " + keyText + " = " + std::to_string(key));
            if (found->Fetch()) {
                ++claimed_[key];
                ++claimedRows_;
                Matched(*rows, *found, position, key, rejected);
                continue;
            }
            if (!rejected) Missing(position, key);
        }
        while (storedRow_) PassOver();
        stored_.reset();
    }

    bool FetchStored() {
        if (!stored_->Fetch()) return false;
        if (first_) ++verdict_.targetRows;
        return true;
    }

    std::string RowName(int64_t position, int64_t key) const {
        return "row " + std::to_string(position) + " (" + columns_.KeyName() + " " + std::to_string(key) + ")";
    }

    void Matched(const ado::engine::Cursor& row, const ado::engine::Cursor& stored, int64_t position, int64_t key,
                 bool rejected) {
        if (rejected) {
            ++verdict_.extraRows;
            // Named with the source rows: it is found by its source row, in the first walk only.
            NamedRows::Add(named_.source, s_.maxShown, [&] {
                return RowName(position, key) + ", listed as refused, is in the target: " + columns_.StoredText(stored);
            });
            return;
        }
        const std::optional<std::string> difference = columns_.FirstDifference(row, stored);
        if (!difference) return;
        ++verdict_.differingRows;
        NamedRows::Add(named_.source, s_.maxShown, [&] { return RowName(position, key) + ": " + *difference; });
    }

    void Missing(int64_t position, int64_t key) {
        ++verdict_.differingRows;
        NamedRows::Add(named_.source, s_.maxShown, [&] { return RowName(position, key) + ": not in the target"; });
    }

    // The current target row matches no source row met so far: it was added, or repeats a key.
    void PassOver() {
        const int64_t key = columns_.TargetKey(*stored_);
        if (first_) {
            ++passedOver_;
        } else if (auto claimed = unclaimed_->find(key); claimed != unclaimed_->end() && claimed->second > 0) {
            --claimed->second;
            storedRow_ = FetchStored();
            return;
        }
        NamedRows::Add(named_.target, s_.maxShown, [&] {
            const std::string name = "target row " + columns_.KeyName() + " " + std::to_string(key);
            if (lastKey_ && key == *lastKey_)
                return name + " repeats the key of row " + std::to_string(lastPosition_) + ": " +
                       columns_.StoredText(*stored_);
            return name + " matches no source row: " + columns_.StoredText(*stored_);
        });
        storedRow_ = FetchStored();
    }

    ComparisonScope& s_;
    TableVerdict& verdict_;
    ComparedColumns& columns_;
    bool first_ = true;
    std::unique_ptr<ado::engine::Cursor> stored_;
    bool storedRow_ = false;
    // The key of the last target row matched, and its source row: a target row after it with the
    // same key repeats it.
    std::optional<int64_t> lastKey_;
    int64_t lastPosition_ = 0;
    // Target rows found by the look-up of a source row out of key order, by key (memory grows with
    // the rows out of order only); the second walk consumes a copy of them.
    std::map<int64_t, int64_t> claimed_;
    std::map<int64_t, int64_t>* unclaimed_ = nullptr;
    int64_t claimedRows_ = 0;
    int64_t passedOver_ = 0;
    NamedRows named_;
};

}  // namespace

void CompareByKey(ComparisonScope& scope) { KeyWalk(scope).Run(); }

}  // namespace cv
