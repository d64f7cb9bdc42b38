#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/ado/Table.h"
#include "platform/ado/engine/Session.h"

namespace cv::ado {

class Connection;

// The tables of a catalogue in catalogue order, read when the collection is first asked for after
// binding (or after Refresh).
class Tables {
public:
    std::size_t Count() const { return items_.size(); }
    Table& Item(std::size_t index);
    Table& Item(std::string_view name);  // 3265 when absent
    Table* Find(std::string_view name);
    Table& operator[](std::size_t index) { return Item(index); }
    Table& operator[](std::string_view name) { return Item(name); }
    void Append(Table table);  // creates the table with its columns
    void Append(std::string name) { Append(Table(std::move(name))); }
    void Delete(std::string_view name);
    void Refresh();

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }

    void Bind(std::shared_ptr<engine::Session> session);

private:
    std::shared_ptr<engine::Session> session_;
    std::vector<Table> items_;
};

// An ADOX-style catalogue bound to an open connection.
class Catalog {
public:
    // Binds the catalogue to the connection's open session (3709 when it is closed). The catalogue
    // keeps the session alive; the connection pointer is for ActiveConnection only.
    void SetActiveConnection(Connection& connection);
    Connection* ActiveConnection() const { return connection_; }
    // Forgets the connection, as setting ActiveConnection to Nothing does.
    void Release();

    ado::Tables& Tables();

private:
    Connection* connection_ = nullptr;
    ado::Tables tables_;
    bool loaded_ = false;
};

}  // namespace cv::ado
