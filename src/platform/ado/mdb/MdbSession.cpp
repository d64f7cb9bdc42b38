#include "platform/ado/mdb/MdbSession.h"

#include "platform/ado/engine/ReadAheadCursor.h"
#include "platform/ado/mdb/MdbCursor.h"
#include "platform/ado/mdb/MdbErrors.h"
#include "platform/ado/mdb/MdbQueryCursor.h"
#include "platform/ado/mdb/MdbSqlText.h"

namespace cv::ado::mdb {

MdbSession::MdbSession(std::string hostPath, MdbFile file)
    : hostPath_(std::move(hostPath)), file_(std::move(file)), catalog_(file_) {}

std::string MdbSession::QuoteIdentifier(std::string_view name) const {
    std::string quoted = "[";
    for (char c : name) {
        quoted += c;
        if (c == ']') quoted += ']';
    }
    return quoted + "]";
}

ReadQuery MdbSession::ParseQuery(const std::string& sql) const {
    // The read queries answered here have no INTO and no write verb, so a text that parses is a
    // read whatever its literals hold; only the rest is sorted into writes and other queries.
    if (std::optional<ReadQuery> query = ParseReadQuery(sql)) return std::move(*query);
    if (IsQueryText(sql)) ThrowMdb(MdbFailure::UnsupportedSql, file_.Shown(), sql);
    ThrowMdb(MdbFailure::ReadOnly, file_.Shown());
}

std::unique_ptr<MdbQueryCursor> MdbSession::OpenQuery(const std::string& sql) {
    const ReadQuery query = ParseQuery(sql);
    file_.CatalogueName(query.table);  // an unknown table is reported before a second handle is opened
    auto scan = std::make_unique<MdbCursor>(shared_from_this(), MdbFile(hostPath_, file_.Shown(), std::nullopt), query.table);
    return std::make_unique<MdbQueryCursor>(std::move(scan), query, file_.Shown());
}

std::unique_ptr<engine::Cursor> MdbSession::Execute(const std::string& sql, int32_t* recordsAffected) {
    if (recordsAffected) *recordsAffected = -1;
    return OpenCursor(sql);
}

std::unique_ptr<engine::Cursor> MdbSession::OpenCursor(const std::string& sql) { return OpenQuery(sql); }

// A query's scan reads through a handle of its own (MdbFile) that nothing else touches, so its rows
// may be read on another thread.
std::unique_ptr<engine::Cursor> MdbSession::OpenReadAheadCursor(const std::string& sql) {
    return std::make_unique<engine::ReadAheadCursor>(OpenQuery(sql));
}

int64_t MdbSession::CountRows(const std::string& sql) {
    const ReadQuery query = ParseQuery(sql);
    if (query.shape == ReadQuery::Shape::CountRows) return 1;
    if (!query.where) return file_.ReadTable(query.table)->num_rows;
    return OpenQuery(sql)->CountRows();
}

std::unique_ptr<engine::RowInserter> MdbSession::PrepareInsert(const std::string&, const std::vector<ColumnInfo>&) {
    ThrowMdb(MdbFailure::ReadOnly, file_.Shown());
}

}  // namespace cv::ado::mdb
