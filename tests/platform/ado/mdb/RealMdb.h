#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/ado/Connection.h"

namespace cv::ado::test {

// The genuine Access files kept beside the project; tests read them in place and never write.
inline std::filesystem::path RealMdbDir() { return CV_REALMDB_DIR; }

inline bool HaveRealMdb() { return std::filesystem::is_directory(RealMdbDir()); }

inline std::string RealMdb(const std::string& relative) { return (RealMdbDir() / relative).string(); }

// Opens a genuine file through the Jet provider, as the builder opens its source databases.
inline void OpenRealMdb(Connection& connection, const std::string& relative) {
    connection.SetProvider("Microsoft.Jet.OLEDB.4.0");
    connection.Open("Data Source=" + RealMdb(relative), "Admin", "");
}

#define CV_REQUIRE_REALMDB() \
    if (!::cv::ado::test::HaveRealMdb()) GTEST_SKIP() << "no genuine Access files at " << CV_REALMDB_DIR

}  // namespace cv::ado::test
