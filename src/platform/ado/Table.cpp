/*
 * Keeps a table's column list in memory and, once a session is bound, in step with the database.
 * Table::Columns reads the list through the session's catalogue and then binds it, so later Append
 * and Delete calls change the database before the list. Without a session they edit the list
 * alone.
 */
#include "platform/ado/Table.h"

#include <algorithm>
#include "platform/ado/CollectionLookup.h"
#include "platform/ErrorNumbers.h"
#include "platform/ComError.h"

namespace cv::ado {

Column& Columns::Item(std::size_t index) {
    if (index >= items_.size()) ThrowItemNotFound();
    return items_[index];
}

// The result points into items_, so a later Append or Delete can invalidate it.
Column* Columns::Find(std::string_view name) {
    for (auto& column : items_)
        if (SameName(column.Name(), name)) return &column;
    return nullptr;
}

Column& Columns::Item(std::string_view name) {
    if (Column* column = Find(name)) return *column;
    ThrowItemNotFound();
}

void Columns::Append(Column column) {
    if (session_) {
        session_->Catalog().AppendColumn(table_, column.Info());
        // Read it back so the collection shows what the database made of it.
        for (auto& info : session_->Catalog().Columns(table_))
            if (SameName(info.name, column.Name())) column.Bind(session_, table_, info);
    }
    items_.push_back(std::move(column));
}

void Columns::Append(std::string name, int adoType, int32_t definedSize) {
    Append(Column(std::move(name), adoType, definedSize));
}

void Columns::Delete(std::string_view name) {
    Column* column = Find(name);
    if (!column) ThrowItemNotFound();
    // Dropped in the database first: if that raises, the list still holds the column.
    if (session_) session_->Catalog().DeleteColumn(table_, column->Name());
    // The pointer difference is the index: 2 for the third column.
    items_.erase(items_.begin() + (column - items_.data()));
}

ado::Columns& Table::Columns() {
    if (session_ && !columnsLoaded_) {
        // Gathered apart, so a failure midway leaves columns_ untouched and the next call reads
        // again.
        std::vector<Column> columns;
        for (auto& info : session_->Catalog().Columns(name_)) {
            Column column;
            column.Bind(session_, name_, info);
            columns.push_back(std::move(column));
        }
        columns_.Load(std::move(columns));
        columns_.Bind(session_, name_);
        columnsLoaded_ = true;
    }
    return columns_;
}

void Table::Bind(std::shared_ptr<engine::Session> session, TableInfo info) {
    session_ = std::move(session);
    name_ = std::move(info.name);
    type_ = std::move(info.type);
    // With a session, the next Columns() call replaces the list held so far.
    columnsLoaded_ = false;
}

}  // namespace cv::ado
