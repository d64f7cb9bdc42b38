#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "builder/SampleBuild.h"
#include "platform/ado/Catalog.h"
#include "platform/ado/Table.h"
#include "platform/ado/Recordset.h"
#include "../platform/ado/mdb/RealMdb.h"

namespace cv::builder {
namespace {

using test::SampleBuild;
using test::SqliteReader;

struct CopyCount {
    long copied = -1;
    long total = -1;
    bool red = false;
};

// The "Copy Complete n of m" comments of a database's "Starting Transfer" rows, by table.
std::map<std::string, CopyCount> CopyCounts(const HistoryGrid& history, const std::string& database) {
    std::map<std::string, CopyCount> counts;
    for (int r = 1; r <= history.DataRows(); ++r) {
        const HistoryRow& row = history.Row(r);
        if (row.cells[0] != database || row.cells[2] != "Starting Transfer") continue;
        CopyCount count;
        count.red = row.IsRed();
        std::sscanf(row.cells[3].c_str(), "Copy Complete %ld of %ld", &count.copied, &count.total);
        counts[row.cells[1]] = count;
    }
    return counts;
}

// The user tables of a genuine file with their row counts, read through the engine.
std::map<std::string, long> GenuineTableCounts(const std::string& relative) {
    ado::Connection connection;
    ado::test::OpenRealMdb(connection, relative);
    ado::Catalog catalog;
    catalog.SetActiveConnection(connection);
    std::map<std::string, long> counts;
    for (std::size_t i = 0; i < catalog.Tables().Count(); ++i) {
        ado::Table& table = catalog.Tables().Item(i);
        if (table.Type() != "TABLE") continue;
        ado::Recordset rows;
        rows.Open("SELECT * FROM [" + table.Name() + "]", connection);
        counts[table.Name()] = static_cast<long>(rows.RecordCount());
    }
    return counts;
}

int HistoryRowsWith(const HistoryGrid& history, const std::string& database, const std::string& action) {
    int found = 0;
    for (int r = 1; r <= history.DataRows(); ++r)
        if (history.Row(r).cells[0] == database && history.Row(r).cells[2] == action) ++found;
    return found;
}

// Three databases of an installation are genuine Access files (Jet 3, Jet 4 and ACE, with the column
// types a data set holds); the others stay the sample's own, because start-up, the source fix-ups
// and the final stamps need their tables.
constexpr struct {
    const char* key;
    const char* file;
    const char* genuine;
} kGenuineSources[] = {
    {"PARTSDB", "TALPART.MDB", "ucanaccess/charsetGBK.mdb"},
    {"LOGDB", "TALLOG.MDB", "jackcess/V2007_oldDatesV2007.accdb"},
    {"NIMBODB", "Nimbo.mdb", "meza/test.mdb"},
};

TEST(BuildFromGenuineFiles, EveryRowOfEveryGenuineTableIsCopiedOrReported) {
    CV_REQUIRE_REALMDB();
    SampleBuild s(5, [](const std::filesystem::path& data) {
        for (const auto& source : kGenuineSources)
            std::filesystem::copy_file(ado::test::RealMdb(source.genuine), data / source.file,
                                       std::filesystem::copy_options::overwrite_existing);
    });
    ASSERT_EQ(s.Window().BuildDatabase(), CommandResult::Done) << ::testing::PrintToString(s.NewBoxes());

    for (const auto& source : kGenuineSources) {
        SCOPED_TRACE(source.key);
        const auto expected = GenuineTableCounts(source.genuine);
        const auto copied = CopyCounts(s.Window().HistoryRows(), source.key);
        ASSERT_EQ(copied.size(), expected.size());
        for (const auto& [table, rows] : expected) {
            SCOPED_TRACE(table);
            ASSERT_TRUE(copied.count(table));
            const CopyCount& count = copied.at(table);
            EXPECT_EQ(count.total, rows);
            EXPECT_LE(count.copied, count.total);
            // A table with refused rows is shown red; every refusal had its box.
            EXPECT_EQ(count.red, count.copied != count.total);
        }
    }
    // The genuine files were only read.
    EXPECT_EQ(std::filesystem::file_size(s.DataFile("TALPART.MDB")),
              std::filesystem::file_size(ado::test::RealMdb("ucanaccess/charsetGBK.mdb")));
    SqliteReader target(s.Target());
    EXPECT_EQ(target.Column("SELECT DISTINCT DBSOURCE FROM [NEWMAIN]"), std::vector<std::string>{"MAIN"});
}

TEST(BuildFromGenuineFiles, MarkersOfReadOnlySourcesAreFilledInTheirSqlCopies) {
    SampleBuild s;
    // The main and the archive database open for reading only, as genuine files do.
    for (RegistryEntry entry : {RegistryEntry::Main, RegistryEntry::Arch}) {
        ado::Connection& connection = s.program->registry.Connection(entry);
        if (connection.State() != ado::kStateClosed) connection.Close();
        connection.SetProvider(connection.Provider() + ";Mode=Read");
    }
    const auto emptyMarkers = [](const SqliteReader& db, const std::string& table) {
        return db.Column("SELECT COUNT(*) FROM [" + table + "] WHERE CDBSOURCE IS NULL OR CDBSOURCE='' "
                         "OR FDBSOURCE IS NULL OR FDBSOURCE=''")[0];
    };
    const std::string mainBefore = emptyMarkers(SqliteReader(s.DataFile("TALDB.MDB")), "FOLDERTBL");
    ASSERT_NE(mainBefore, "0") << "the sample should have empty markers to fill";

    ASSERT_EQ(s.Window().BuildDatabase(), CommandResult::Done) << ::testing::PrintToString(s.NewBoxes());

    // The sources are untouched; their SQL copies carry the markers.
    EXPECT_EQ(emptyMarkers(SqliteReader(s.DataFile("TALDB.MDB")), "FOLDERTBL"), mainBefore);
    SqliteReader target(s.Target());
    EXPECT_EQ(emptyMarkers(target, "FOLDERTBL"), "0");
    EXPECT_EQ(emptyMarkers(target, "FOLDERTBL-ARCH"), "0");
    EXPECT_EQ(target.Column("SELECT COUNT(*) FROM [USERSETTINGS] WHERE TRAYRECENT='' OR TRAYRECENT IS NULL")[0], "0");
    EXPECT_EQ(target.Column("SELECT DISTINCT CDBSOURCE FROM [FOLDERTBL-ARCH]"), std::vector<std::string>{"MAIN"});

    const HistoryGrid& history = s.Window().HistoryRows();
    EXPECT_EQ(HistoryRowsWith(history, "TALDB", "Source database is read-only"), 1);
    EXPECT_EQ(HistoryRowsWith(history, "ARCHDB", "Source database is read-only"), 1);
    EXPECT_EQ(HistoryRowsWith(history, "TALDB", "Markers filled in the SQL copy"), 3);  // two on FOLDERTBL, one tray
    EXPECT_EQ(HistoryRowsWith(history, "ARCHDB", "Markers filled in the SQL copy"), 2);
    EXPECT_EQ(HistoryRowsWith(history, "SCANDB", "Source database is read-only"), 0);
}

}  // namespace
}  // namespace cv::builder
