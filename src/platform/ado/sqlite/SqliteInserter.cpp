#include "platform/ado/sqlite/SqliteInserter.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/ErrorNumbers.h"
#include "platform/ado/ProviderError.h"
#include "platform/ado/sqlite/SqliteCall.h"
#include "platform/ado/sqlite/SqliteSession.h"
#include "platform/ado/sqlite/SqliteStatement.h"

namespace cv::ado::sqlite {

namespace {

// A value of an integer column as field assignment leaves it; nullopt for anything the counter
// could not follow exactly.
std::optional<int64_t> WholeNumber(const Variant& value) {
    using T = Variant::Type;
    switch (value.type()) {
        case T::Byte:
            return value.Get<uint8_t>();
        case T::Integer:
            return value.Get<int16_t>();
        case T::Long:
            return value.Get<int32_t>();
        case T::Double: {
            const double d = value.Get<double>();
            if (std::fabs(d) < 9.0e15 && d == std::nearbyint(d)) return static_cast<int64_t>(d);
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

// Texts and blobs are bound without a copy (see BindValue): a statement is reset and let go of
// them, whatever its step did, before the values they point into can change.
struct Unbound {
    sqlite3_stmt* stmt;
    ~Unbound() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

}  // namespace

SqliteInserter::SqliteInserter(std::shared_ptr<SqliteSession> session, StatementHandle stmt, std::string rowSql,
                               const std::vector<ColumnInfo>& columns, bool skipChecks, bool triggerFree,
                               bool holdable, std::vector<Numbered> numbered)
    : session_(std::move(session)),
      stmt_(std::move(stmt)),
      columnCount_(columns.size()),
      isoDates_(session_->GetDialect() == Dialect::Target),
      yesNo_(columns.size()),
      scratch_(columns.size()),
      skipChecks_(skipChecks),
      triggerFree_(triggerFree && skipChecks),
      numbered_(std::move(numbered)),
      numbers_(numbered_.size()),
      rowSql_(std::move(rowSql)),
      countersBeforeHeld_(numbered_.size()) {
    for (std::size_t i = 0; i < columns.size(); ++i) yesNo_[i] = !isoDates_ && columns[i].type == type::kBoolean;
    // A statement takes only so many parameters.
    const int parameters = sqlite3_limit(session_->Db(), SQLITE_LIMIT_VARIABLE_NUMBER, -1);
    if (holdable && columnCount_ > 0)
        heldCapacity_ = std::clamp<std::size_t>(static_cast<std::size_t>(parameters) / columnCount_, 1, kHeldRows);
}

SqliteInserter::~SqliteInserter() { session_->InserterEnds(*this); }

void SqliteInserter::Insert(const std::vector<Variant>& values) {
    if (!triggerFree_ || !InsertWithoutTriggers(values)) InsertWithTriggers(values);
    ++taken_;
}

bool SqliteInserter::InsertWithoutTriggers(const std::vector<Variant>& values) {
    // Outside a transaction the row and its counter could not be saved together.
    if (!session_->InTransaction()) return false;
    const bool hold = session_->HoldsRows() && heldCapacity_ > 1;
    if (hold) {
        // Rows of another inserter go first; a full statement's worth is sent before this row is
        // numbered, since refusals among them give their numbers back.
        session_->TakeHolding(*this);
        if (heldCount_ >= heldCapacity_ || (heldCount_ > 0 && heldMark_ != session_->TransactionMark())) SendHeld();
    }
    for (std::size_t k = 0; k < numbered_.size(); ++k) {
        IdentityCounter& counter = *numbered_[k].counter;
        if (!session_->CounterCurrent(counter) && !session_->LoadCounter(counter)) return false;
        const std::size_t position = numbered_[k].position;
        const Variant empty;
        const Variant& value = position < values.size() ? values[position] : empty;
        if (value.IsEmpty() || value.IsNull()) {
            numbers_[k] = counter.next;
        } else {
            const auto given = WholeNumber(value);
            if (!given) return false;
            numbers_[k] = *given;
        }
    }
    session_->UseTriggers(false);
    if (hold) Hold(values);
    else BindAndStep(values, true);
    // Saved (or held to be): the counters move past the numbers used, given or drawn.
    for (std::size_t k = 0; k < numbered_.size(); ++k) {
        IdentityCounter& counter = *numbered_[k].counter;
        counter.next = std::max(counter.next, numbers_[k] + 1);
        counter.moved = true;
    }
    return true;
}

void SqliteInserter::Hold(const std::vector<Variant>& values) {
    if (heldCount_ == 0) {
        heldMark_ = session_->TransactionMark();
        heldFirst_ = taken_;
        for (std::size_t k = 0; k < numbered_.size(); ++k) countersBeforeHeld_[k] = numbered_[k].counter->next;
    }
    if (held_.size() <= heldCount_) held_.emplace_back();
    // Copied into storage kept from the rows before, so a text of a usual size needs no allocation.
    held_[heldCount_] = values;
    for (std::size_t k = 0; k < numbered_.size(); ++k) {
        const std::size_t position = numbered_[k].position;
        heldNumbers_.push_back(numbers_[k]);
        heldDrawn_.push_back(position >= values.size() || values[position].IsEmpty() || values[position].IsNull());
    }
    ++heldCount_;
}

void SqliteInserter::DiscardHeld() {
    heldCount_ = 0;
    heldNumbers_.clear();
    heldDrawn_.clear();
}

void SqliteInserter::SendHeld() {
    if (heldCount_ == 0) return;
    // Rows of a transaction that is gone (rolled back by the engine itself) went with it.
    if (!session_->InTransaction() || heldMark_ != session_->TransactionMark()) {
        DiscardHeld();
        return;
    }
    session_->UseTriggers(false);
    if (heldCount_ > 1) {
        try {
            sqlite3_stmt* stmt = HeldRowsStatement(heldCount_);
            if (heldScratch_.size() < heldCapacity_ * columnCount_) heldScratch_.resize(heldCapacity_ * columnCount_);
            const std::size_t numberedCount = numbered_.size();
            Unbound unbind{stmt};
            for (std::size_t r = 0; r < heldCount_; ++r)
                BindRow(stmt, static_cast<int>(r * columnCount_), held_[r],
                        numberedCount ? &heldNumbers_[r * numberedCount] : nullptr, &heldScratch_[r * columnCount_]);
            Step(session_->Db(), stmt, session_->GetDialect());
            ForgetSentRows(heldCount_);
            return;
        } catch (const ComError& error) {
            if (IsTargetFault(error)) throw;
            RaiseIfTransactionGone(error);
        }
    }
    // A statement of many rows that failed (or could not be prepared) undid itself; each row now
    // goes alone.
    SendHeldRowByRow();
}

void SqliteInserter::SendHeldRowByRow() {
    // Numbered again as if each had been sent alone: a refused row gives its drawn number back.
    for (std::size_t k = 0; k < numbered_.size(); ++k) numbered_[k].counter->next = countersBeforeHeld_[k];
    const std::size_t numberedCount = numbered_.size();
    for (std::size_t r = 0; r < heldCount_; ++r) {
        for (std::size_t k = 0; k < numberedCount; ++k)
            numbers_[k] = heldDrawn_[r * numberedCount + k] ? numbered_[k].counter->next : heldNumbers_[r * numberedCount + k];
        try {
            BindAndStep(held_[r], true);
        } catch (const ComError& error) {
            if (IsTargetFault(error)) {
                // The rows before this one are saved; this one and those after it stay held,
                // numbered again from here, as they would be held now.
                ForgetSentRows(r);
                NumberHeldRows();
                throw;
            }
            RaiseIfTransactionGone(error);
            session_->AddRefusedRow(engine::RefusedRow{held_[r], error, heldFirst_ + static_cast<int64_t>(r)});
            continue;
        }
        for (std::size_t k = 0; k < numberedCount; ++k) {
            IdentityCounter& counter = *numbered_[k].counter;
            counter.next = std::max(counter.next, numbers_[k] + 1);
            counter.moved = true;
        }
    }
    ForgetSentRows(heldCount_);
}

// Numbers the held rows from the counters as they stand, as Hold does: a drawn number is drawn
// again, a given one kept, and the counters move past them all.
void SqliteInserter::NumberHeldRows() {
    const std::size_t numberedCount = numbered_.size();
    for (std::size_t k = 0; k < numberedCount; ++k) {
        IdentityCounter& counter = *numbered_[k].counter;
        countersBeforeHeld_[k] = counter.next;
        for (std::size_t r = 0; r < heldCount_; ++r) {
            int64_t& number = heldNumbers_[r * numberedCount + k];
            if (heldDrawn_[r * numberedCount + k]) number = counter.next;
            counter.next = std::max(counter.next, number + 1);
            counter.moved = true;
        }
    }
}

// Rows [0, sent) are done with: the rest move to the front. Room a long text took is given back,
// or every place would keep the size of the longest value it ever held.
void SqliteInserter::ForgetSentRows(std::size_t sent) {
    for (std::size_t r = 0; r < sent; ++r)
        for (Variant& value : held_[r]) value.ReleaseRoomOver(Variant::kReusedTextRoom);
    const std::size_t numberedCount = numbered_.size();
    for (std::size_t r = sent; r < heldCount_; ++r) std::swap(held_[r - sent], held_[r]);
    heldNumbers_.erase(heldNumbers_.begin(), heldNumbers_.begin() + static_cast<std::ptrdiff_t>(sent * numberedCount));
    heldDrawn_.erase(heldDrawn_.begin(), heldDrawn_.begin() + static_cast<std::ptrdiff_t>(sent * numberedCount));
    heldCount_ -= sent;
    heldFirst_ += static_cast<int64_t>(sent);
}

void SqliteInserter::RaiseIfTransactionGone(const ComError& error) {
    if (session_->InTransaction()) return;
    DiscardHeld();
    ProviderError fault;
    fault.number = err::kFail;
    fault.description = "The target rolled back the open transaction: its rows were not saved (" + error.Description() + ")";
    fault.targetFault = true;
    throw ProviderFailure({fault});
}

sqlite3_stmt* SqliteInserter::HeldRowsStatement(std::size_t rows) {
    if (heldStmts_.size() < rows + 1) heldStmts_.resize(rows + 1);
    StatementHandle& stmt = heldStmts_[rows];
    if (!stmt) {
        // The value list of the single-row statement, repeated.
        const std::size_t at = rowSql_.rfind(" VALUES ");
        const std::string list = rowSql_.substr(at + 8);
        std::string sql = rowSql_;
        sql.reserve(rowSql_.size() + (list.size() + 2) * rows);
        for (std::size_t r = 1; r < rows; ++r) sql += ", " + list;
        stmt = Prepare(session_->Db(), sql, session_->GetDialect());
    }
    return stmt.get();
}

void SqliteInserter::InsertWithTriggers(const std::vector<Variant>& values) {
    // The counting trigger numbers from the file, so what was numbered in memory goes there first.
    session_->WriteCounters();
    session_->UseTriggers(true);
    // Checks go back on whatever the step does, so plain SQL after a refused row is checked.
    struct ChecksOff {
        SqliteSession& session;
        explicit ChecksOff(SqliteSession& s, bool off) : session(s) { session.SetChecksOff(off); }
        ~ChecksOff() { session.SetChecksOff(false); }
    } checksOff(*session_, skipChecks_);
    BindAndStep(values, false);
}

void SqliteInserter::BindRow(sqlite3_stmt* stmt, int first, const std::vector<Variant>& values,
                             const int64_t* numbers, std::array<char, kStoredTextSize>* scratch) {
    for (std::size_t i = 0; i < columnCount_ && i < values.size(); ++i) {
        const Variant& value = values[i];
        const int parameter = first + static_cast<int>(i) + 1;
        // A Yes/No value is never Null: a missing one is No.
        if (yesNo_[i] && (value.IsNull() || value.IsEmpty())) sqlite3_bind_int(stmt, parameter, 0);
        else BindValue(stmt, parameter, value, isoDates_, scratch[i].data());
    }
    if (numbers)
        for (std::size_t k = 0; k < numbered_.size(); ++k)
            sqlite3_bind_int64(stmt, first + static_cast<int>(numbered_[k].position) + 1, numbers[k]);
}

void SqliteInserter::BindAndStep(const std::vector<Variant>& values, bool numbering) {
    // The statement is always left reset and unbound (below), so it is bound straight away.
    sqlite3_stmt* stmt = stmt_.get();
    BindRow(stmt, 0, values, numbering ? numbers_.data() : nullptr, scratch_.data());
    Unbound unbind{stmt};
    Step(session_->Db(), stmt, session_->GetDialect());
}

}  // namespace cv::ado::sqlite
