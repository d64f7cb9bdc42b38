#pragma once

#include <string>
#include <string_view>

namespace cv::ado {
class Connection;
}

namespace cv::builder {

// A source table as the table-opening operation hands it back: the connection to run statements
// on, the table's name there, and whether that connection was closed before the opening.
struct OpenedTable {
    ado::Connection& connection;
    std::string table;
    bool wasClosed = false;
};

// The table opening and closing the pre-build fix-ups go through (the data access layer provides
// it over the connection registry). OpenDBTable reports its own failures; a statement run on the
// connection it returns after a failure fails in turn.
class SourceTables {
public:
    virtual ~SourceTables() = default;
    virtual OpenedTable OpenDBTable(std::string_view table, std::string_view key) = 0;
    virtual void CloseDBTable(std::string_view key) = 0;
};

}  // namespace cv::builder
