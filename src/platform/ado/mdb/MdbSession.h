#pragma once

#include <memory>
#include <string>

#include "platform/ado/engine/Session.h"
#include "platform/ado/mdb/MdbCatalog.h"
#include "platform/ado/mdb/MdbFile.h"

namespace cv::ado::mdb {

// A read-only connection to a genuine Jet/ACE file. It answers "SELECT * FROM [T]" and the
// catalogue; every statement or call that would change the file is refused as read-only.
class MdbSession : public engine::Session, public std::enable_shared_from_this<MdbSession> {
public:
    MdbSession(std::string hostPath, MdbFile file);

    std::string QuoteIdentifier(std::string_view name) const override;
    std::unique_ptr<engine::Cursor> Execute(const std::string& sql, int32_t* recordsAffected) override;
    std::unique_ptr<engine::Cursor> OpenCursor(const std::string& sql) override;
    int64_t CountRows(const std::string& sql) override;
    std::unique_ptr<engine::RowInserter> PrepareInsert(const std::string& table,
                                                      const std::vector<ColumnInfo>& columns) override;
    engine::SchemaCatalog& Catalog() override { return catalog_; }
    bool IsReadOnly() const override { return true; }

private:
    // The table a statement reads; raises the read-only error for a write and a command error for
    // any other query.
    std::string TableOfQuery(const std::string& sql) const;

    std::string hostPath_;
    MdbFile file_;
    MdbCatalog catalog_;
};

}  // namespace cv::ado::mdb
