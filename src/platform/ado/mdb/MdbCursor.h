#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ado/engine/Cursor.h"
#include "platform/ado/mdb/MdbFile.h"

namespace cv::ado::mdb {

class MdbSession;

// Streams one table with libmdb's row scan, one row in memory at a time. The cursor reads through
// a handle of its own (see MdbFile) and keeps the session alive for as long as it lives.
class MdbCursor : public engine::Cursor {
public:
    MdbCursor(std::shared_ptr<const MdbSession> session, MdbFile file, const std::string& table);

    const std::vector<ColumnInfo>& Columns() const override { return columns_; }
    bool Fetch() override;
    Variant Value(std::size_t index) const override;

private:
    void ReadCurrentRow();

    std::shared_ptr<const MdbSession> session_;
    MdbFile file_;
    TableDefHandle table_;  // declared after file_: released before the handle it points into
    std::vector<ColumnInfo> columns_;
    std::vector<MdbField> fields_;
    std::vector<Variant> values_;
    bool started_ = false;
    bool finished_ = false;
};

}  // namespace cv::ado::mdb
