#pragma once

#include <memory>
#include <string>

#include "platform/ado/engine/Session.h"
#include "platform/ado/mdb/MdbCatalog.h"
#include "platform/ado/mdb/MdbFile.h"
#include "platform/ado/mdb/MdbQuery.h"

namespace cv::ado::mdb {

class MdbQueryCursor;

// A read-only connection to a genuine Jet/ACE file. It answers the read queries of MdbQuery.h and
// the catalogue; every statement or call that would change the file is refused as read-only.
class MdbSession : public engine::Session, public std::enable_shared_from_this<MdbSession> {
public:
    MdbSession(std::string hostPath, MdbFile file);

    std::string QuoteIdentifier(std::string_view name) const override;
    std::unique_ptr<engine::Cursor> Execute(const std::string& sql, int32_t* recordsAffected) override;
    std::unique_ptr<engine::Cursor> OpenCursor(const std::string& sql) override;
    std::unique_ptr<engine::Cursor> OpenReadAheadCursor(const std::string& sql) override;
    int64_t CountRows(const std::string& sql) override;
    std::unique_ptr<engine::RowInserter> PrepareInsert(const std::string& table,
                                                      const std::vector<ColumnInfo>& columns) override;
    engine::SchemaCatalog& Catalog() override { return catalog_; }
    bool IsReadOnly() const override { return true; }

private:
    // The read query a statement is; raises the read-only error for a write and a command error
    // for any other query.
    ReadQuery ParseQuery(const std::string& sql) const;

    // A cursor over the query's rows, its names matched to the table's columns.
    std::unique_ptr<MdbQueryCursor> OpenQuery(const std::string& sql);

    std::string hostPath_;
    MdbFile file_;
    MdbCatalog catalog_;
};

}  // namespace cv::ado::mdb
