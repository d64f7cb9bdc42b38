#pragma once

#include <cstddef>
#include <cstdint>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/ComError.h"
#include "platform/ado/ColumnInfo.h"
#include "platform/ado/engine/RowInserter.h"
#include "platform/ado/sqlite/SqliteHandle.h"
#include "platform/ado/sqlite/SqliteStoredForms.h"

namespace cv::ado::sqlite {

class SqliteSession;
struct IdentityCounter;

// INSERT INTO table (columns) VALUES (?, ...), prepared once and bound per row.
//
// With skipChecks, the values have passed every insert rule of the table in field assignment, so
// the rule trigger need not check them again. With triggerFree as well, nothing else on the table
// needs a trigger either: inside a transaction the row is inserted with the connection's triggers
// switched off, and the inserter numbers the autoincrement columns itself, the way the counting
// trigger does (a value given is kept and moves the counter past it; a missing one takes the
// counter's next number). This saves SQLite a trigger program and a statement journal per row.
//
// Such rows may also be held back, when the session's caller takes late refusals: they are sent
// kHeldRows to a statement (INSERT ... VALUES (...), (...)), which saves SQLite the start and end
// of a statement per row; rows sent earlier (before a commit, or anything else on the connection)
// go in one statement of as many value lists. A statement that fails undoes itself and its rows are sent again one by
// one, numbered again from the counters as they stood before them, so every row saved gets the
// number and every refused row the error it would have got alone; the refusals go to the
// session's late refusals. A fault of the target is raised. Rows held back are sent before
// anything else uses the connection (see SqliteSession::SendHeldRows), and forgotten with their
// transaction.
class SqliteInserter : public engine::RowInserter {
public:
    // An autoincrement column among the inserted ones and its counter.
    struct Numbered {
        std::size_t position;
        IdentityCounter* counter;
    };

    // The most rows one statement takes.
    static constexpr std::size_t kHeldRows = 64;

    // rowSql is the single-row INSERT of stmt; the held rows' statement repeats its value list.
    // holdable: rows may be held back (a refused row of the table undoes only itself).
    SqliteInserter(std::shared_ptr<SqliteSession> session, StatementHandle stmt, std::string rowSql,
                   const std::vector<ColumnInfo>& columns, bool skipChecks, bool triggerFree, bool holdable,
                   std::vector<Numbered> numbered);
    // Sends what is still held back where it can; a fault at this point is kept by the session for
    // its commit to raise.
    ~SqliteInserter() override;
    void Insert(const std::vector<Variant>& values) override;

    // Sends the rows held back. Raises only on a fault of the target; the rows not yet saved then
    // stay held.
    void SendHeld();
    // Forgets the rows held back, with the numbers they were given: their transaction is gone.
    void DiscardHeld();

private:
    // False, having inserted nothing, when this row needs the triggers after all.
    bool InsertWithoutTriggers(const std::vector<Variant>& values);
    void InsertWithTriggers(const std::vector<Variant>& values);
    void BindAndStep(const std::vector<Variant>& values, bool numbering);
    // Binds one row from parameter first + 1 on; numbers (one per numbered column) replace the
    // values of the numbered columns when given.
    void BindRow(sqlite3_stmt* stmt, int first, const std::vector<Variant>& values, const int64_t* numbers,
                 std::array<char, kStoredTextSize>* scratch);
    // Keeps the row, numbered, for the next statement of held rows.
    void Hold(const std::vector<Variant>& values);
    // Sends the held rows one by one, numbering them again.
    void SendHeldRowByRow();
    void ForgetSentRows(std::size_t sent);
    void NumberHeldRows();
    // After a failure: when the engine rolled the whole transaction back, its held rows went with
    // it, and the copy must end as on any fault of the target (the caller counts them out).
    void RaiseIfTransactionGone(const ComError& error);
    // The statement of that many value lists, prepared the first time it is needed.
    sqlite3_stmt* HeldRowsStatement(std::size_t rows);

    std::shared_ptr<SqliteSession> session_;
    StatementHandle stmt_;
    std::size_t columnCount_;
    bool isoDates_;
    std::vector<bool> yesNo_;  // per column: a Yes/No column, which stores No for a missing value
    // Per column: room for a text made from its value (see BindValue), kept for the statement.
    std::vector<std::array<char, kStoredTextSize>> scratch_;
    bool skipChecks_;
    bool triggerFree_;
    std::vector<Numbered> numbered_;
    std::vector<int64_t> numbers_;  // per numbered column: the value this row gets

    std::string rowSql_;
    std::vector<StatementHandle> heldStmts_;  // by the number of value lists
    std::vector<std::vector<Variant>> held_;  // rows [0, heldCount_) are held back; storage reused
    std::size_t heldCount_ = 0;
    // Per held row and numbered column: the number it was given, and whether it drew it from the
    // counter (rather than giving its own).
    std::vector<int64_t> heldNumbers_;
    std::vector<char> heldDrawn_;
    std::size_t heldCapacity_ = 1;              // rows to a statement; 1: none are held
    std::vector<int64_t> countersBeforeHeld_;  // per numbered column: next before held_[0]
    uint64_t heldMark_ = 0;                    // the session's transaction mark the rows belong to
    int64_t taken_ = 0;                        // rows Insert accepted, inserted or held
    int64_t heldFirst_ = 0;                    // the place of held_[0] among them
    std::vector<std::array<char, kStoredTextSize>> heldScratch_;  // per held row and column
};

}  // namespace cv::ado::sqlite
