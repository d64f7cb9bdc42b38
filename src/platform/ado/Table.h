#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ado/Column.h"
#include "platform/ado/engine/Session.h"

namespace cv::ado {

// The columns of a table in definition order. On a bound table Append adds the column to the
// database, Delete drops it.
class Columns {
public:
    std::size_t Count() const { return items_.size(); }
    Column& Item(std::size_t index);
    Column& Item(std::string_view name);  // 3265 when absent
    Column* Find(std::string_view name);
    Column& operator[](std::size_t index) { return Item(index); }
    Column& operator[](std::string_view name) { return Item(name); }
    void Append(Column column);
    void Append(std::string name, int adoType = type::kVarWChar, int32_t definedSize = 0);
    void Delete(std::string_view name);

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }

    // Used by the catalogue.
    void Bind(std::shared_ptr<engine::Session> session, std::string table) {
        session_ = std::move(session);
        table_ = std::move(table);
    }
    void Load(std::vector<Column> columns) { items_ = std::move(columns); }

private:
    std::shared_ptr<engine::Session> session_;
    std::string table_;
    std::vector<Column> items_;
};

// An ADOX-style table: a new one is a description to append (with its columns), one read from a
// catalogue is bound and its columns are read when first asked for.
class Table {
public:
    Table() = default;
    explicit Table(std::string name) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Type() const { return type_; }
    ado::Columns& Columns();

    void Bind(std::shared_ptr<engine::Session> session, TableInfo info);
    bool Bound() const { return session_ != nullptr; }

private:
    std::string name_;
    std::string type_ = "TABLE";
    std::shared_ptr<engine::Session> session_;
    ado::Columns columns_;
    bool columnsLoaded_ = false;
};

}  // namespace cv::ado
