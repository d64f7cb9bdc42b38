#pragma once

#include <memory>
#include <vector>

#include "platform/ado/engine/Cursor.h"
#include "platform/ado/sqlite/SqliteHandle.h"

namespace cv::ado::sqlite {

class SqliteSession;

// A prepared SELECT read row by row.
class SqliteCursor : public engine::Cursor {
public:
    SqliteCursor(std::shared_ptr<SqliteSession> session, StatementHandle stmt);
    const std::vector<ColumnInfo>& Columns() const override { return columns_; }
    bool Fetch() override;
    Variant Value(std::size_t index) const override;
    void ReadInto(std::size_t index, Variant& into) const override;

private:
    std::shared_ptr<SqliteSession> session_;
    StatementHandle stmt_;
    std::vector<ColumnInfo> columns_;
    std::vector<bool> expression_;  // result columns that read no table column: typed by value
    bool typed_ = false;
};

// Values in and out of SQLite: dates as serial numbers or, with isoDates, ISO-8601 texts; currency
// in units or exact text (see SqliteStoredForms.h); truth values as -1/0. Texts and blobs are bound
// without a copy: the value must stay unchanged until the statement has been stepped and reset.
// scratch, when given, is kStoredTextSize bytes for a text made from the value (a date or a large
// amount), bound without a copy too; without it such a text is copied by SQLite.
void BindValue(sqlite3_stmt* stmt, int index, const Variant& value, bool isoDates = false, char* scratch = nullptr);
Variant ReadValue(sqlite3_stmt* stmt, int index, int adoType);

}  // namespace cv::ado::sqlite
