#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ado/Catalog.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

namespace cv::ado::test {

// The genuine Access files kept beside the project (or where CV_REALMDB_DIR says); tests read them
// in place and never write.
inline std::filesystem::path RealMdbDir() {
    if (const char* folder = std::getenv("CV_REALMDB_DIR"); folder && *folder) return folder;
    return CV_REALMDB_DIR;
}

inline bool HaveRealMdb() { return std::filesystem::is_directory(RealMdbDir()); }

inline std::string RealMdb(const std::string& relative) { return (RealMdbDir() / relative).string(); }

// Opens a genuine file through the Jet provider, as the builder opens its source databases.
inline void OpenRealMdb(Connection& connection, const std::string& relative) {
    connection.SetProvider("Microsoft.Jet.OLEDB.4.0");
    connection.Open("Data Source=" + RealMdb(relative), "Admin", "");
}

// The names of a file's user tables, in catalogue order.
inline std::vector<std::string> UserTables(Connection& connection) {
    Catalog catalog;
    catalog.SetActiveConnection(connection);
    std::vector<std::string> names;
    for (Table& table : catalog.Tables())
        if (table.Type() == "TABLE") names.push_back(table.Name());
    return names;
}

// Every row of a table, every field read; the scan must agree with RecordCount.
inline std::vector<std::vector<Variant>> ReadAllRows(Connection& connection, const std::string& table) {
    Recordset rs;
    rs.Open("SELECT * FROM " + connection.QuoteIdentifier(table), connection);
    std::vector<std::vector<Variant>> rows;
    for (; !rs.Eof(); rs.MoveNext()) {
        std::vector<Variant> row;
        for (size_t i = 0; i < rs.Fields().Count(); ++i) row.push_back(rs.Fields()[i].Value());
        rows.push_back(std::move(row));
    }
    EXPECT_EQ(static_cast<int32_t>(rows.size()), rs.RecordCount()) << table;
    return rows;
}

#define CV_REQUIRE_REALMDB() \
    if (!::cv::ado::test::HaveRealMdb()) GTEST_SKIP() << "no genuine Access files at " << ::cv::ado::test::RealMdbDir().string() \
                                                 << " (set CV_REALMDB_DIR)"

}  // namespace cv::ado::test
