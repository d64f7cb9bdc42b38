#pragma once

#include <cstddef>
#include <cstdint>
#include <array>
#include <memory>
#include <vector>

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
class SqliteInserter : public engine::RowInserter {
public:
    // An autoincrement column among the inserted ones and its counter.
    struct Numbered {
        std::size_t position;
        IdentityCounter* counter;
    };

    SqliteInserter(std::shared_ptr<SqliteSession> session, StatementHandle stmt, const std::vector<ColumnInfo>& columns,
                   bool skipChecks, bool triggerFree, std::vector<Numbered> numbered);
    void Insert(const std::vector<Variant>& values) override;

private:
    // False, having inserted nothing, when this row needs the triggers after all.
    bool InsertWithoutTriggers(const std::vector<Variant>& values);
    void InsertWithTriggers(const std::vector<Variant>& values);
    void BindAndStep(const std::vector<Variant>& values, bool numbering);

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
};

}  // namespace cv::ado::sqlite
