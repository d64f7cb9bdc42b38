/*
 * Keeps a local list of a connection's tables and passes creations and deletions on to the engine
 * session's catalogue. Binding only stores the session; the list is read on the first call of
 * Catalog::Tables. Append and Delete read it again, so it follows what the engine reports.
 */
#include "platform/ado/Catalog.h"

#include "platform/ado/CollectionLookup.h"
#include "platform/ErrorNumbers.h"
#include "platform/ado/AdoErrors.h"
#include "platform/ado/Connection.h"

namespace cv::ado {

void Tables::Bind(std::shared_ptr<engine::Session> session) {
    session_ = std::move(session);
    items_.clear();
}

void Tables::Refresh() {
    // Destroys the Table objects, so references and pointers from Item, Find or iteration are
    // invalid after Refresh, and hence after Append or Delete.
    items_.clear();
    // Without a session the list just stays empty; this is no error.
    if (!session_) return;
    for (auto& info : session_->Catalog().Tables()) {
        Table table;
        table.Bind(session_, std::move(info));
        items_.push_back(std::move(table));
    }
}

Table& Tables::Item(std::size_t index) {
    if (index >= items_.size()) ThrowItemNotFound();
    return items_[index];
}

Table* Tables::Find(std::string_view name) {
    for (auto& table : items_)
        if (SameName(table.Name(), name)) return &table;
    return nullptr;
}

Table& Tables::Item(std::string_view name) {
    if (Table* table = Find(name)) return *table;
    ThrowItemNotFound();
}

void Tables::Append(Table table) {
    if (!session_)
        throw ComError(adoerr::kConnectionClosed, "The connection cannot be used to perform this operation. It is "
                                                  "either closed or invalid in this context.");
    std::vector<ColumnInfo> columns;
    for (auto& column : table.Columns()) columns.push_back(column.Info());
    session_->Catalog().AppendTable(table.Name(), columns);
    // The table passed in is not kept: its entry comes from the catalogue like the others.
    Refresh();
}

void Tables::Delete(std::string_view name) {
    Table* table = Find(name);
    if (!table) ThrowItemNotFound();
    // The stored name is passed, not the caller's spelling, which only had to match under
    // SameName.
    if (session_) session_->Catalog().DeleteTable(table->Name());
    Refresh();
}

void Catalog::SetActiveConnection(Connection& connection) {
    if (!connection.Session())
        throw ComError(adoerr::kConnectionClosed, "The connection cannot be used to perform this operation. It is "
                                                  "either closed or invalid in this context.");
    connection_ = &connection;
    tables_.Bind(connection.Session());
    // Makes the next Tables() call read the new session's tables.
    loaded_ = false;
}

void Catalog::Release() {
    connection_ = nullptr;
    tables_.Bind(nullptr);
    loaded_ = false;
}

ado::Tables& Catalog::Tables() {
    if (!loaded_ && connection_) {
        tables_.Refresh();
        // Set only after Refresh returns, so a read that throws is tried again on the next call.
        loaded_ = true;
    }
    return tables_;
}

}  // namespace cv::ado
