// Damaged and foreign files handed to the Jet provider: each gives an error naming the file, at
// open, catalogue or row read, and never a crash or a hang.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <algorithm>
#include <functional>
#include <map>
#include <vector>
#include <optional>
#include <string>

#include "../AdoTestSupport.h"
#include "RealMdb.h"
#include "platform/ado/Catalog.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/mdb/MdbObjects.h"
#include "platform/ado/mdb/MdbRow.h"
#include "platform/os/DriveMap.h"
#include "support/FileBytes.h"

namespace cv::ado::test {
namespace {

using testsupport::ReadBytes;

// Opens the file through the Jet provider and reads every column of every row of every table.
// Gives the error raised, or nullopt when everything read.
std::optional<ComError> ReadEverything(const std::string& path) {
    try {
        Connection connection;
        connection.SetProvider("Microsoft.Jet.OLEDB.4.0");
        connection.Open("Data Source=" + path, "Admin", "");
        Catalog catalog;
        catalog.SetActiveConnection(connection);
        for (Table& table : catalog.Tables()) {
            for (Column& column : table.Columns()) (void)column.Type();
            Recordset rs;
            rs.Open("SELECT * FROM " + connection.QuoteIdentifier(table.Name()), connection);
            for (; !rs.Eof(); rs.MoveNext())
                for (size_t i = 0; i < rs.Fields().Count(); ++i) (void)rs.Fields()[i].Value();
        }
    } catch (const ComError& error) {
        return error;
    }
    return std::nullopt;
}

struct DamageCase {
    const char* name;
    // The damaged file's bytes, made from the genuine test file's bytes.
    std::function<std::string(const std::string& genuine)> make;
    const char* expected;  // a part of the message
};

const DamageCase kDamage[] = {
    {"cut inside the header page", [](const std::string& g) { return g.substr(0, 1000); }, "shorter than its catalogue"},
    {"cut inside the catalogue page", [](const std::string& g) { return g.substr(0, 2 * 4096 + 100); },
     "shorter than its catalogue"},
    {"cut inside a data page", [](const std::string& g) { return g.substr(0, 40 * 4096 + 7); }, "ends inside a page"},
    {"cut after the catalogue page", [](const std::string& g) { return g.substr(0, 3 * 4096); }, "damaged"},
    {"cut after a few pages", [](const std::string& g) { return g.substr(0, 12 * 4096); }, "damaged"},
    {"catalogue page wiped", [](std::string g) { return g.replace(2 * 4096, 4096, 4096, '\0'); },
     "the catalogue page is not a table definition"},
    {"all zeros", [](const std::string& g) { return std::string(g.size(), '\0'); }, "Unrecognized database format"},
    {"a text file", [](const std::string&) { return std::string("Standard text, not a database\r\n"); },
     "Unrecognized database format"},
    // The usage maps listing each table's pages live on data pages of the file's own (owner 0).
    // Wiped, they leave libmdb nothing to scan, and it would read every table as empty.
    {"usage maps wiped",
     [](std::string g) {
         for (size_t page = 1; (page + 1) * 4096 <= g.size(); ++page) {
             const char* p = g.data() + page * 4096;
             if (p[0] == 0x01 && p[4] == 0 && p[5] == 0 && p[6] == 0 && p[7] == 0) g.replace(page * 4096, 4096, 4096, '\0');
         }
         return g;
     },
     "end early"},  // the catalogue's own map is among them
    {"signature without a body", [](const std::string& g) { return g.substr(0, 32); }, "shorter than its catalogue"},
};

TEST(MdbDamagedFile, EachDamageGivesAnErrorNamingTheFile) {
    CV_REQUIRE_REALMDB();
    const std::string genuine = ReadBytes(RealMdb("jackcess/V2003_testV2003.mdb"));
    TempFolder folder;
    for (const DamageCase& c : kDamage) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.Write(std::string(c.name) + ".mdb", c.make(genuine)).string();
        const auto error = ReadEverything(path);
        ASSERT_TRUE(error.has_value()) << "read without an error";
        EXPECT_NE(error->Description().find(path), std::string::npos) << error->Description();
        EXPECT_NE(error->Description().find(c.expected), std::string::npos) << error->Description();
    }
}

// The data pages of a Jet 4 file (page size 4096), by the definition page of the table each belongs to.
std::map<uint32_t, std::vector<size_t>> DataPagesByTable(const std::string& file) {
    std::map<uint32_t, std::vector<size_t>> pages;
    for (size_t page = 1; (page + 1) * 4096 <= file.size(); ++page) {
        const auto* p = reinterpret_cast<const unsigned char*>(file.data() + page * 4096);
        if (p[0] != 0x01) continue;
        pages[p[4] | p[5] << 8 | p[6] << 16 | static_cast<uint32_t>(p[7]) << 24].push_back(page);
    }
    return pages;
}

// One data page of a genuine table damaged: libmdb would pass over the page (and its rows) with only a
// warning on stderr. Reading that table fails with an error naming the file, the table and the page;
// the file's other tables still read.
TEST(MdbDamagedFile, ADamagedDataPageFailsItsTableNamingFileTableAndPage) {
    CV_REQUIRE_REALMDB();
    const std::string genuine = ReadBytes(RealMdb("jackcess/V2003_compIndexTestV2003.mdb"));
    // Table1, the file's one large user table (four data pages, from page 17); its second page is
    // damaged. Owner 0 holds the file's own rows (the tables' usage maps among them), not a table's.
    auto byTable = DataPagesByTable(genuine);
    byTable.erase(0);
    const auto& [owner, pages] = *std::find_if(byTable.begin(), byTable.end(), [](const auto& t) {
        return std::find(t.second.begin(), t.second.end(), size_t{17}) != t.second.end();
    });
    ASSERT_GE(pages.size(), 3u);
    const size_t damaged = pages[1], last = pages.back();
    const size_t foreign = std::find_if(byTable.begin(), byTable.end(), [&](const auto& t) {
                               return t.first != owner && t.first != 0;
                           })->second.front();
    const auto at = [](size_t page, size_t offset) { return page * 4096 + offset; };
    struct Case {
        const char* name;
        size_t page;
        std::function<void(std::string&)> damage;
        const char* expected;
    };
    const Case cases[] = {
        {"page wiped", damaged, [&](std::string& f) { f.replace(at(damaged, 0), 4096, 4096, '\0'); }, "does not belong"},
        {"page overwritten by another table's page", damaged,
         [&](std::string& f) { f.replace(at(damaged, 0), 4096, genuine, at(foreign, 0), 4096); }, "does not belong"},
        {"page kind byte flipped", damaged, [&](std::string& f) { f[at(damaged, 0)] ^= 0x04; }, "does not belong"},
        {"owner byte flipped", damaged, [&](std::string& f) { f[at(damaged, 4)] ^= 0x01; }, "does not belong"},
        {"last page wiped", last, [&](std::string& f) { f.replace(at(last, 0), 4096, 4096, '\0'); }, "does not belong"},
        {"row offset past its page", damaged,
         [&](std::string& f) { f[at(damaged, 14)] = '\xF0'; f[at(damaged, 15)] = '\x1F'; }, "cannot be read"},
    };
    TempFolder folder;
    DriveMap drives(folder.File("drives"), folder.File("unc"));
    drives.MapDrive('C', folder.Str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = genuine;
        c.damage(bytes);
        folder.Write("damaged.mdb", bytes);
        Connection connection(drives);
        connection.SetProvider("Microsoft.Jet.OLEDB.4.0");
        connection.Open("Data Source=C:\\damaged.mdb", "Admin", "");
        int failed = 0, read = 0;
        for (const std::string& table : UserTables(connection)) {
            try {
                ReadAllRows(connection, table);
                ++read;
            } catch (const ComError& e) {
                ++failed;
                const std::string& text = e.Description();
                EXPECT_NE(text.find("C:\\damaged.mdb"), std::string::npos) << text;
                EXPECT_NE(text.find("of table '" + table + "'"), std::string::npos) << text;
                EXPECT_NE(text.find("page " + std::to_string(c.page)), std::string::npos) << text;
                EXPECT_NE(text.find(c.expected), std::string::npos) << text;
            }
        }
        // Table1 is the file's one user table: its failure is the only one, and the catalogue
        // around it still reads.
        EXPECT_EQ(failed, 1);
        EXPECT_EQ(read, 0);
    }
}

// Genuine files every one of whose page-boundary cuts must fail cleanly or read what is left.
TEST(MdbDamagedFile, EveryPageBoundaryCutFailsCleanly) {
    CV_REQUIRE_REALMDB();
    TempFolder folder;
    for (const char* relative : {"jackcess/V1997_testV1997.mdb", "ucanaccess/functionsV2003.mdb"}) {
        const std::string genuine = ReadBytes(RealMdb(relative));
        const size_t pageSize = genuine[0x14] == 0 ? 2048 : 4096;
        for (size_t pages = 3; pages * pageSize < genuine.size(); ++pages) {
            SCOPED_TRACE(std::string(relative) + " cut at page " + std::to_string(pages));
            const std::string path = folder.Write("cut.mdb", genuine.substr(0, pages * pageSize)).string();
            if (const auto error = ReadEverything(path)) {
                EXPECT_NE(error->Description().find(path), std::string::npos) << error->Description();
            }
        }
    }
}

TEST(MdbDamagedFile, DamagedSampleFilesReadOrFailNamingTheFile) {
    CV_REQUIRE_REALMDB();
    for (const char* relative : {"ucanaccess/corrupted.accdb", "ucanaccess/badDb.accdb"}) {
        SCOPED_TRACE(relative);
        const std::string path = RealMdb(relative);
        if (const auto error = ReadEverything(path)) {
            EXPECT_NE(error->Description().find(path), std::string::npos) << error->Description();
        }
    }
}

TEST(MdbDamagedFile, SqliteFileNamedMdbGoesToTheJetStyleEngine) {
    TempFolder folder;
    const std::string path = folder.File("REALLY_SQLITE.MDB");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE T (A INTEGER); INSERT INTO T VALUES (1);", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // The libmdb engine would call it an unrecognized format; the Jet-style engine reads it.
    const auto error = ReadEverything(path);
    if (error) {
        EXPECT_EQ(error->Description().find("Unrecognized database format"), std::string::npos) << error->Description();
    }
}

TEST(MdbDamagedFile, PropertyBlocksAreCheckedBeforeLibmdbParsesThem) {
    auto block = [](std::initializer_list<int> bytes) {
        std::vector<unsigned char> out;
        for (int b : bytes) out.push_back(static_cast<unsigned char>(b));
        return out;
    };
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        bool sound;
    };
    const Case cases[] = {
        {"signature only", block({'M', 'R', '2', 0}), true},
        {"names record", block({'M', 'R', '2', 0, 10, 0, 0, 0, 0x80, 0, 2, 0, 'A', 0}), true},
        {"unknown signature", block({'X', 'Y', 'Z', 0}), false},
        {"short signature", block({'K', 'K'}), false},
        {"zero-length record", block({'K', 'K', 'D', 0, 0, 0, 0, 0, 0x80, 0}), false},
        {"record past the end", block({'K', 'K', 'D', 0, 64, 0, 0, 0, 0x80, 0}), false},
        {"name past its record", block({'M', 'R', '2', 0, 10, 0, 0, 0, 0x80, 0, 9, 0, 'A', 0}), false},
        // A names record with the one name "A", then a property record of one value.
        {"value of zero length",
         block({'M', 'R', '2', 0, 10, 0, 0, 0, 0x80, 0, 2, 0, 'A', 0,
                20, 0, 0, 0, 0, 0, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), false},
        {"yes/no value without its byte",
         block({'M', 'R', '2', 0, 10, 0, 0, 0, 0x80, 0, 2, 0, 'A', 0,
                20, 0, 0, 0, 0, 0, 14, 0, 0, 0, 0, 0, 8, 0, 0, 1, 0, 0, 0, 0}), false},
        {"yes/no value", block({'M', 'R', '2', 0, 10, 0, 0, 0, 0x80, 0, 2, 0, 'A', 0,
                                21, 0, 0, 0, 0, 0, 15, 0, 0, 0, 0, 0, 9, 0, 0, 1, 0, 0, 1, 0, 1}), true},
        {"value naming a property not in the names",
         block({'M', 'R', '2', 0, 10, 0, 0, 0, 0x80, 0, 2, 0, 'A', 0,
                21, 0, 0, 0, 0, 0, 15, 0, 0, 0, 0, 0, 9, 0, 0, 1, 1, 0, 1, 0, 1}), false},
        {"the same property twice",
         block({'M', 'R', '2', 0, 10, 0, 0, 0, 0x80, 0, 2, 0, 'A', 0,
                30, 0, 0, 0, 0, 0, 24, 0, 0, 0, 0, 0, 9, 0, 0, 1, 0, 0, 1, 0, 1, 9, 0, 0, 1, 0, 0, 1, 0, 0}), false},
        {"values before any names",
         block({'M', 'R', '2', 0, 21, 0, 0, 0, 0, 0, 15, 0, 0, 0, 0, 0, 9, 0, 0, 1, 0, 0, 1, 0, 1}), false},
    };
    for (const Case& c : cases) EXPECT_EQ(mdb::PropertyBlockIsSound(c.bytes), c.sound) << c.name;
}

TEST(MdbDamagedFile, PageMapsAreCheckedBeforeLibmdbScansByThem) {
    struct Case {
        const char* name;
        std::vector<unsigned char> map;
        bool sound;
    };
    const Case cases[] = {
        {"missing", {}, false},
        {"bitmap without its first page", {0, 1, 0}, false},
        {"bitmap of pages 2 to 9", {0, 2, 0, 0, 0, 0xFF}, true},
        {"bitmap reaching page 10", {0, 3, 0, 0, 0, 0xFF}, false},
        {"no map pages", {1, 0, 0, 0, 0}, true},
        {"a map page past the end", {1, 10, 0, 0, 0}, false},
        {"an unknown kind, which libmdb scans page by page", {7}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MdbTableDef table{};
        std::snprintf(table.name, sizeof table.name, "T");
        std::vector<unsigned char> map = c.map;
        table.usage_map = map.empty() ? nullptr : map.data();
        table.map_sz = map.size();
        const int32_t number = ErrorNumberOf([&] { mdb::CheckPageMap(nullptr, table, 10, "x.mdb"); });
        EXPECT_EQ(number == 0, c.sound);
    }
}

}  // namespace
}  // namespace cv::ado::test
