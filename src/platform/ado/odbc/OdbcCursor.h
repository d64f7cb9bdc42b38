#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ado/engine/Cursor.h"
#include "platform/ado/odbc/OdbcHandle.h"

namespace cv::ado::odbc {

class OdbcSession;

// A forward-only result streamed from one statement. A prepared statement runs on the first Fetch;
// one that already ran (Execute) starts at its first row. Each fetched row is read whole, so
// Value can be asked in any order and more than once.
class OdbcCursor : public engine::Cursor {
public:
    OdbcCursor(std::shared_ptr<OdbcSession> session, StatementHandle stmt, bool executed, const std::string& sql);

    const std::vector<ColumnInfo>& Columns() const override { return columns_; }
    bool Fetch() override;
    Variant Value(std::size_t index) const override;

private:
    std::shared_ptr<OdbcSession> session_;  // declared first: the statement is freed before it
    StatementHandle stmt_;
    bool executed_;
    bool done_ = false;
    std::vector<ColumnInfo> columns_;
    std::vector<Variant> row_;
};

// The table a simple "SELECT ... FROM name" reads, for drivers that do not report base tables;
// empty for anything else.
std::string SingleSourceTable(const std::string& sql);

}  // namespace cv::ado::odbc
