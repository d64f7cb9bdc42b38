#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "../AdoTestSupport.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/sqlite/SqliteFactory.h"
#include "platform/ado/sqlite/SqliteSession.h"

namespace cv::ado::test {
namespace {

// Kills the process outright at the moment a write would take a file past the size limit, so the
// process dies inside the write that SQLite was making, as under kill -9.
void KillAtWrite(int) { ::kill(::getpid(), SIGKILL); }

// Runs sql on the file, through a connection of ours, in a child process that is killed (SIGKILL) by
// its first write that takes a file more than growthLimit bytes past the database's size when the
// child starts. Returns whether the child died that way.
bool RunUntilKilled(const std::string& path, const std::string& provider, const std::string& setup,
                    const std::string& sql, off_t growthLimit) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        Connection writer;
        writer.SetProvider(provider);
        writer.Open(path);
        sqlite3* db = dynamic_cast<sqlite::SqliteSession&>(*writer.Session()).Db();
        if (sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) ::_exit(3);
        ::signal(SIGXFSZ, KillAtWrite);
        const rlimit limit{static_cast<rlim_t>(std::filesystem::file_size(path) + growthLimit), RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        ::_exit(0);  // not killed: the write stayed within the limit
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// True when the file's header promises more pages than the file holds (what an interrupted commit
// leaves until SQLite plays its journal back).
bool HeaderAheadOfFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[100] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    const uint64_t pageSize = header[16] == 0 && header[17] == 1 ? 65536 : (header[16] << 8 | header[17]);
    const uint64_t pages = uint64_t{header[28]} << 24 | header[29] << 16 | header[30] << 8 | header[31];
    return std::filesystem::file_size(path) < pages * pageSize;
}

int64_t CountRows(Connection& c) {
    Recordset rs;
    rs.Open("SELECT COUNT(*) FROM [T]", c);
    return static_cast<int64_t>(rs.Fields()[0].Value().CDbl());
}

std::string QuickCheck(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::string verdict;
    sqlite3_exec(
        db, "PRAGMA quick_check",
        [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) += values[0] ? values[0] : "";
            return 0;
        },
        &verdict, nullptr);
    sqlite3_close(db);
    return verdict;
}

std::string Fill(int rows) {
    std::string sql = "BEGIN;";
    for (int i = 0; i < rows; ++i) sql += "INSERT INTO T VALUES (" + std::to_string(i) + ", printf('%.1000c', 'x'));";
    return sql + "COMMIT;";
}

struct Interruption {
    const char* name;
    std::string provider;
    bool jetStyle;
    std::string createTable;
    // Run in the child before the limit is set, then the statement that the kill interrupts.
    std::string setup;
    std::string interrupted;
    int64_t rowsAfterRecovery;  // the rows committed before the kill
    const char* leftBeside;     // the journal the kill leaves beside the file
};

TEST(InterruptedWrite, FileKilledMidCommitIsRecoveredAndOpened) {
    const Interruption cases[] = {
        // A commit of the rollback journal writes the header first, then the new pages.
        {"jet-style file, killed in a commit", "Microsoft.Jet.OLEDB.4.0", true, "CREATE TABLE [T] ([N] LONG, [TXT] MEMO)", "",
         Fill(200), 20, "-journal"},
        // A checkpoint of the write-ahead log does the same in the target; the log keeps the commits.
        {"embedded target, killed in a checkpoint", "SQLite", false, "CREATE TABLE [T] ([N] Int, [TXT] TEXT)",
         "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;" + Fill(200), "PRAGMA wal_checkpoint(FULL)", 220,
         "-wal"},
    };
    for (const Interruption& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = folder.File("data.db");
        if (c.jetStyle) sqlite::CreateJetStyleFile(path);
        {
            Connection writer;
            writer.SetProvider(c.provider);
            writer.Open(path);
            writer.Execute(c.createTable);
            for (int i = 0; i < 20; ++i) writer.Execute("INSERT INTO [T] VALUES (" + std::to_string(i) + ", 'row')");
        }
        ASSERT_TRUE(RunUntilKilled(path, c.provider, c.setup, c.interrupted, 3 * 4096));
        ASSERT_TRUE(std::filesystem::exists(path + c.leftBeside));
        ASSERT_TRUE(HeaderAheadOfFile(path));

        Connection reopened;
        reopened.SetProvider(c.provider);
        ASSERT_NO_THROW(reopened.Open(path));
        EXPECT_EQ(CountRows(reopened), c.rowsAfterRecovery);
        reopened.Close();
        EXPECT_EQ(QuickCheck(path), "ok");
    }
}

TEST(InterruptedWrite, FileCutShortWithoutAJournalIsStillRefused) {
    TempFolder folder;
    const std::string path = folder.File("TALDB.MDB");
    sqlite::CreateJetStyleFile(path);
    {
        Connection writer;
        writer.SetProvider("Microsoft.Jet.OLEDB.4.0");
        writer.Open(path);
        writer.Execute("CREATE TABLE [T] ([N] LONG, [TXT] MEMO)");
        for (int i = 0; i < 50; ++i) writer.Execute("INSERT INTO [T] VALUES (" + std::to_string(i) + ", '" + std::string(900, 'y') + "')");
    }
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 3 * 4096);
    ASSERT_TRUE(HeaderAheadOfFile(path));
    Connection reopened;
    reopened.SetProvider("Microsoft.Jet.OLEDB.4.0");
    try {
        reopened.Open(path);
        ADD_FAILURE() << "a file cut short was opened";
    } catch (const ComError& e) {
        EXPECT_NE(e.Description().find("Unrecognized database format"), std::string::npos) << e.Description();
    }
}

}  // namespace
}  // namespace cv::ado::test
