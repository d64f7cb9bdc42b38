#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ado/engine/RowInserter.h"
#include "platform/ado/odbc/OdbcHandle.h"

namespace cv::ado::odbc {

class OdbcSession;

// Inserts rows through an INSERT prepared once per set of assigned columns (normally one set for
// the whole copy) with the values bound anew for every row. Rows that give the identity column a
// value keep it: on SQL Server they are written with IDENTITY_INSERT on, switched off again when
// the inserter ends; on a server whose identity numbering does not follow given values, the
// numbering is moved past the highest value when the inserter ends.
class OdbcInserter : public engine::RowInserter {
public:
    OdbcInserter(std::shared_ptr<OdbcSession> session, std::string table, std::vector<ColumnInfo> columns);
    ~OdbcInserter() override;

    void Insert(const std::vector<Variant>& values) override;

private:
    void SetIdentityInsert(bool on);

    std::shared_ptr<OdbcSession> session_;
    std::string table_;
    std::vector<ColumnInfo> columns_;
    std::optional<std::size_t> identityColumn_;
    bool identityInsertOn_ = false;
    bool identityGiven_ = false;  // a row gave the identity column its value
    std::map<std::vector<bool>, StatementHandle> statements_;
};

// The statement texts, written with the session's identifier quoting.
std::string InsertSql(const OdbcSession& session, const std::string& table, const std::vector<ColumnInfo>& columns,
                      const std::vector<bool>& assigned);
std::string IdentityInsertSql(const OdbcSession& session, const std::string& table, bool on);

}  // namespace cv::ado::odbc
