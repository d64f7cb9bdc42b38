#include "platform/ado/sqlite/SqliteInserter.h"

#include <algorithm>
#include <cmath>
#include <optional>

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

}  // namespace

SqliteInserter::SqliteInserter(std::shared_ptr<SqliteSession> session, StatementHandle stmt,
                               const std::vector<ColumnInfo>& columns, bool skipChecks, bool triggerFree,
                               std::vector<Numbered> numbered)
    : session_(std::move(session)),
      stmt_(std::move(stmt)),
      columnCount_(columns.size()),
      isoDates_(session_->GetDialect() == Dialect::Target),
      yesNo_(columns.size()),
      scratch_(columns.size()),
      skipChecks_(skipChecks),
      triggerFree_(triggerFree && skipChecks),
      numbered_(std::move(numbered)),
      numbers_(numbered_.size()) {
    for (std::size_t i = 0; i < columns.size(); ++i) yesNo_[i] = !isoDates_ && columns[i].type == type::kBoolean;
}

void SqliteInserter::Insert(const std::vector<Variant>& values) {
    if (triggerFree_ && InsertWithoutTriggers(values)) return;
    InsertWithTriggers(values);
}

bool SqliteInserter::InsertWithoutTriggers(const std::vector<Variant>& values) {
    // Outside a transaction the row and its counter could not be saved together.
    if (!session_->InTransaction()) return false;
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
    BindAndStep(values, true);
    // Saved: the counters move past the numbers used, given or drawn.
    for (std::size_t k = 0; k < numbered_.size(); ++k) {
        IdentityCounter& counter = *numbered_[k].counter;
        counter.next = std::max(counter.next, numbers_[k] + 1);
        counter.moved = true;
    }
    return true;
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

void SqliteInserter::BindAndStep(const std::vector<Variant>& values, bool numbering) {
    // The statement is always left reset and unbound (below), so it is bound straight away.
    sqlite3_stmt* stmt = stmt_.get();
    for (std::size_t i = 0; i < columnCount_ && i < values.size(); ++i) {
        const Variant& value = values[i];
        // A Yes/No value is never Null: a missing one is No.
        if (yesNo_[i] && (value.IsNull() || value.IsEmpty())) sqlite3_bind_int(stmt, static_cast<int>(i + 1), 0);
        else BindValue(stmt, static_cast<int>(i + 1), value, isoDates_, scratch_[i].data());
    }
    if (numbering)
        for (std::size_t k = 0; k < numbered_.size(); ++k)
            sqlite3_bind_int64(stmt, static_cast<int>(numbered_[k].position + 1), numbers_[k]);
    // Texts and blobs are bound without a copy (see BindValue); they are let go before the values
    // they point into can change.
    struct Unbind {
        sqlite3_stmt* stmt;
        ~Unbind() {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
    } unbind{stmt};
    Step(session_->Db(), stmt, session_->GetDialect());
}

}  // namespace cv::ado::sqlite
