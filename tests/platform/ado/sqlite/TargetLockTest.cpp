#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "../AdoTestSupport.h"
#include "support/HoldingChild.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/sqlite/SqliteFactory.h"

namespace cv::ado::test {
namespace {

class TargetLock : public ::testing::Test {
protected:
    void Open(Connection& c) {
        c.SetProvider("SQLite");
        c.Open(folder.File("target.db"));
    }
    TempFolder folder;
};

TEST_F(TargetLock, OneConnectionHoldsTheTargetUntilItCloses) {
    Connection first, second, reader;
    Open(first);
    Open(second);
    Open(reader);
    ASSERT_TRUE(first.TryLockTarget());
    EXPECT_TRUE(first.TryLockTarget());  // asking again keeps it
    EXPECT_FALSE(second.TryLockTarget());
    // Connections that do not ask are not kept out: they read and write as before.
    reader.Execute("CREATE TABLE [T] ([A] INT)");
    reader.Execute("INSERT INTO [T] VALUES (1)");
    first.Close();
    EXPECT_TRUE(second.TryLockTarget());
    EXPECT_THROW(first.TryLockTarget(), ComError);  // closed
}

// A build in another process holding the target until released or killed.
cv::testsupport::HoldingChild Holder(const std::string& target) {
    return cv::testsupport::HoldingChild(
        [target] {
            auto* held = new Connection;  // open until the child ends
            held->SetProvider("SQLite");
            held->Open(target);
            return held->TryLockTarget();
        },
        {});
}

TEST_F(TargetLock, AnotherProcessIsKeptOutUntilTheHolderEndsHoweverItEnds) {
    Connection probe;
    Open(probe);
    {
        auto holder = Holder(folder.File("target.db"));
        ASSERT_TRUE(holder.Took());
        EXPECT_FALSE(probe.TryLockTarget());
        holder.Release();
        holder.Wait();
        EXPECT_TRUE(probe.TryLockTarget());
    }
    probe.Close();
    Open(probe);
    {
        // A build killed outright leaves no lock behind.
        auto holder = Holder(folder.File("target.db"));
        ASSERT_TRUE(holder.Took());
        EXPECT_FALSE(probe.TryLockTarget());
        holder.Kill();
        EXPECT_TRUE(WIFSIGNALED(holder.Wait()));
        EXPECT_TRUE(probe.TryLockTarget());
    }
}

}  // namespace
}  // namespace cv::ado::test

namespace cv::ado::test {
namespace {

// Whether another process sees a lock on the file: SQLite's connections hold one for as long as
// they are open, and other processes' SQLite connections rely on it (a process that finds the file
// unlocked takes itself for the last user and may checkpoint or reset files under a writer).
bool OtherProcessSeesALock(const std::string& path) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(path.c_str(), O_RDWR);
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        probe.l_start = 0;
        probe.l_len = 0;  // the whole file, and SQLite's lock bytes beyond its end
        const bool locked = fd >= 0 && ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
        ::_exit(locked ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A build opens the target again and again while one of its connections is writing. Each open looks
// at the file's first bytes; reading them through a descriptor of its own, then closing it, used to
// drop every lock the process held on the file, and a second build wrote over the first one's pages.
TEST(TargetFileLocks, OpeningTheTargetAgainKeepsTheWritersLocks) {
    TempFolder folder;
    const std::string path = folder.File("target.db");
    for (const char* provider : {"SQLite", "Microsoft.Jet.OLEDB.4.0"}) {
        SCOPED_TRACE(provider);
        std::filesystem::remove(path);
        if (std::string(provider) != "SQLite") sqlite::CreateJetStyleFile(path);
        Connection writer;
        writer.SetProvider(provider);
        writer.Open("Data Source=" + path);
        writer.Execute("CREATE TABLE [T] ([A] INT)");
        writer.Session()->BeginTransaction();
        writer.Execute("INSERT INTO [T] ([A]) VALUES (1)");
        ASSERT_TRUE(OtherProcessSeesALock(path));
        {
            Connection again;
            again.SetProvider(provider);
            again.Open("Data Source=" + path);
        }
        EXPECT_TRUE(OtherProcessSeesALock(path)) << "the writer's locks were dropped";
        writer.Session()->CommitTransaction();
    }
}

}  // namespace
}  // namespace cv::ado::test
