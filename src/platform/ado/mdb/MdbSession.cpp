#include "platform/ado/mdb/MdbSession.h"

#include "platform/ado/mdb/MdbCursor.h"
#include "platform/ado/mdb/MdbErrors.h"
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

std::string MdbSession::TableOfQuery(const std::string& sql) const {
    if (auto table = SelectAllTable(sql)) return *table;
    if (IsQueryText(sql)) ThrowMdb(MdbFailure::UnsupportedSql, file_.Shown(), sql);
    ThrowMdb(MdbFailure::ReadOnly, file_.Shown());
}

std::unique_ptr<engine::Cursor> MdbSession::Execute(const std::string& sql, int32_t* recordsAffected) {
    if (recordsAffected) *recordsAffected = -1;
    return OpenCursor(sql);
}

std::unique_ptr<engine::Cursor> MdbSession::OpenCursor(const std::string& sql) {
    const std::string table = TableOfQuery(sql);
    file_.CatalogueName(table);  // an unknown table is reported before a second handle is opened
    return std::make_unique<MdbCursor>(shared_from_this(), MdbFile(hostPath_, file_.Shown(), std::nullopt), table);
}

int64_t MdbSession::CountRows(const std::string& sql) {
    TableDefHandle table = file_.ReadTable(TableOfQuery(sql));
    return table->num_rows;
}

std::unique_ptr<engine::RowInserter> MdbSession::PrepareInsert(const std::string&, const std::vector<ColumnInfo>&) {
    ThrowMdb(MdbFailure::ReadOnly, file_.Shown());
}

}  // namespace cv::ado::mdb
