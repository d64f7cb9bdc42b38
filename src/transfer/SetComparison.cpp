#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/ado/engine/Session.h"
#include "transfer/ComparisonScope.h"

namespace cv {

namespace {

// Rows are spread over this many buckets by the top bits of their fingerprints (1.5 MiB of sums).
constexpr int kBucketBits = 16;
constexpr std::size_t kBuckets = std::size_t{1} << kBucketBits;
// At most this many rows of disagreeing buckets have their fingerprints held to be named (some
// tens of MiB). Beyond it, the rows of the other buckets are counted as few as can differ there.
constexpr int64_t kNamingRows = int64_t{1} << 18;

std::size_t BucketOf(uint64_t fingerprint) { return static_cast<std::size_t>(fingerprint >> (64 - kBucketBits)); }

// The source rows (less the refused ones) and the target rows of one bucket, with the sum of the
// source fingerprints less the target ones: equal multisets leave counts equal and a sum of 0.
struct Bucket {
    int64_t source = 0;
    int64_t target = 0;
    uint64_t sum = 0;
    bool Disagrees() const { return source != target || sum != 0; }
};

// Compares the rows of both sides as multisets, in their own orders. The first pass only sums
// fingerprints per bucket. Where buckets disagree, the rows in them are matched by fingerprint in
// up to three further passes: the source rows are counted; target rows beyond those counts are
// named as they come; then source rows still unmatched are named from a last read of the source.
class SetComparison {
public:
    explicit SetComparison(ComparisonScope& scope) : s_(scope), verdict_(scope.verdict), columns_(scope.columns) {}

    void Run() {
        SumBuckets();
        if (!ChooseBuckets()) return;
        CountSourceRows();
        MatchTargetRows();
        int64_t missing = 0;
        for (const auto& [fingerprint, expected] : expected_) missing += expected.count;
        verdict_.differingRows += missing;
        if (missing != 0 && s_.maxShown != 0) NameMissingRows();
        named_.MoveInto(verdict_.differences, s_.maxShown);
    }

private:
    struct Expected {
        int64_t count = 0;          // source rows of this fingerprint not yet matched
        int64_t firstPosition = 0;  // the first of them
        int64_t matched = 0;        // how many the target holds: the first so many are not named
    };
    // Positions of refused source rows of one fingerprint, named in turn.
    struct Refused {
        std::vector<int64_t> positions;
        std::size_t named = 0;
    };

    // Reads every source row, calling each(position, row, rejected).
    template <class Each>
    void ReadSource(Each&& each) {
        std::unique_ptr<ado::engine::Cursor> rows = s_.source.OpenCursor(s_.sourceSql);
        int64_t position = 0;
        while (rows->Fetch()) {
            ++position;
            if (!each(position, *rows, s_.isRejected(position))) break;
        }
    }

    void SumBuckets() {
        buckets_.assign(kBuckets, Bucket{});
        ReadSource([&](int64_t, const ado::engine::Cursor& row, bool rejected) {
            ++verdict_.sourceRows;
            if (rejected) {
                ++verdict_.rejectedRows;
                return true;
            }
            const uint64_t fingerprint = columns_.ExpectedFingerprint(row);
            Bucket& bucket = buckets_[BucketOf(fingerprint)];
            ++bucket.source;
            bucket.sum += fingerprint;
            return true;
        });
        std::unique_ptr<ado::engine::Cursor> stored = s_.target.OpenCursor(s_.targetSql);
        while (stored->Fetch()) {
            ++verdict_.targetRows;
            const uint64_t fingerprint = columns_.StoredFingerprint(*stored);
            Bucket& bucket = buckets_[BucketOf(fingerprint)];
            ++bucket.target;
            bucket.sum -= fingerprint;
        }
    }

    // Chooses the disagreeing buckets whose rows are matched and named; false when none disagrees.
    bool ChooseBuckets() {
        chosen_.assign(kBuckets, false);
        int64_t held = 0;
        bool any = false;
        for (std::size_t i = 0; i < kBuckets; ++i) {
            const Bucket& bucket = buckets_[i];
            if (!bucket.Disagrees()) continue;
            if (!any || held + bucket.source + bucket.target <= kNamingRows) {
                chosen_[i] = true;
                held += bucket.source + bucket.target;
                any = true;
                continue;
            }
            // Left unnamed: as few rows as can differ in it.
            verdict_.countsAtLeast = true;
            const int64_t surplus = bucket.source - bucket.target;
            verdict_.differingRows += surplus > 0 ? surplus : (surplus == 0 ? 1 : 0);
            verdict_.extraRows += surplus < 0 ? -surplus : (surplus == 0 ? 1 : 0);
        }
        buckets_.clear();
        buckets_.shrink_to_fit();
        return any;
    }

    void CountSourceRows() {
        ReadSource([&](int64_t position, const ado::engine::Cursor& row, bool rejected) {
            const uint64_t fingerprint = columns_.ExpectedFingerprint(row);
            if (!chosen_[BucketOf(fingerprint)]) return true;
            if (rejected) {
                // Kept to tell a refused row that is in the target after all from an added one.
                if (refusedKept_ < kNamingRows) {
                    refused_[fingerprint].positions.push_back(position);
                    ++refusedKept_;
                }
                return true;
            }
            Expected& expected = expected_[fingerprint];
            if (expected.count++ == 0) expected.firstPosition = position;
            return true;
        });
    }

    void MatchTargetRows() {
        std::unique_ptr<ado::engine::Cursor> stored = s_.target.OpenCursor(s_.targetSql);
        while (stored->Fetch()) {
            const uint64_t fingerprint = columns_.StoredFingerprint(*stored);
            if (!chosen_[BucketOf(fingerprint)]) continue;
            const auto expected = expected_.find(fingerprint);
            if (expected != expected_.end() && expected->second.count > 0) {
                --expected->second.count;
                ++expected->second.matched;
                continue;
            }
            ++verdict_.extraRows;
            NamedRows::Add(named_.target, s_.maxShown, [&] {
                const std::string values = columns_.StoredText(*stored);
                if (const auto refused = refused_.find(fingerprint); refused != refused_.end() && refused->second.named < refused->second.positions.size()) {
                    const int64_t position = refused->second.positions[refused->second.named++];
                    return "row " + std::to_string(position) + ", listed as refused, is in the target: " + values;
                }
                if (expected != expected_.end())
                    return "a target row repeats row " + std::to_string(expected->second.firstPosition) + ": " + values;
                return "a target row matches no source row: " + values;
            });
        }
    }

    void NameMissingRows() {
        ReadSource([&](int64_t position, const ado::engine::Cursor& row, bool rejected) {
            if (rejected) return true;
            const uint64_t fingerprint = columns_.ExpectedFingerprint(row);
            if (!chosen_[BucketOf(fingerprint)]) return true;
            const auto expected = expected_.find(fingerprint);
            if (expected == expected_.end() || expected->second.count == 0) return true;
            if (expected->second.matched > 0) {
                --expected->second.matched;
                return true;
            }
            --expected->second.count;
            named_.source.push_back("row " + std::to_string(position) + ": not in the target, which should hold " +
                                    columns_.ExpectedText(row));
            return named_.source.size() < s_.maxShown;
        });
    }

    ComparisonScope& s_;
    TableVerdict& verdict_;
    ComparedColumns& columns_;
    std::vector<Bucket> buckets_;
    std::vector<bool> chosen_;
    std::unordered_map<uint64_t, Expected> expected_;
    std::unordered_map<uint64_t, Refused> refused_;
    int64_t refusedKept_ = 0;
    NamedRows named_;
};

}  // namespace

void CompareAsSets(ComparisonScope& scope) { SetComparison(scope).Run(); }

}  // namespace cv
