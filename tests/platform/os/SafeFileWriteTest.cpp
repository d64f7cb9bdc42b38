/*
 * Checks file copies and whole-file rewrites that must either finish completely or leave the old
 * file as it was. The tests work in temporary folders on real files and read back the bytes, mode,
 * time and owner with system calls. After most operations they also count leftovers, since an
 * interrupted or refused write must not leave its temporary copy behind. The later tests deal with
 * secrets: which mode a file has at the moment it is created, and what happens when it can't be
 * made private. Some checks depend on running as root, because they need files of a second user.
 */
#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/os/FileSystem.h"
#include "platform/os/OsTestSupport.h"
#include "platform/os/SafeFileWrite.h"
#include "support/CreatedFileModes.h"
#include "support/ErrorNumberOf.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

namespace cv {

namespace {

using testsupport::ErrorNumberOf;

TEST(SafeFileCopy, CopiesContentModeAndTimeAndLeavesNoTemporaryFile) {
    test::TempFolder temp;
    const std::string big(300000, 'x');
    test::WriteBytes(temp / "src.mdb", big);
    ::chmod((temp / "src.mdb").c_str(), 0640);
    // Two days back, so a copy that simply got the time of writing would fail the comparison
    // below.
    std::filesystem::last_write_time(temp / "src.mdb",
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(48));
    test::WriteBytes(temp / "dst.mdb", "old");

    SafeFileCopy(temp / "src.mdb", temp / "dst.mdb", true);
    EXPECT_EQ(test::ReadBytes(temp / "dst.mdb"), big);
    struct stat st {};
    ::stat((temp / "dst.mdb").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(std::filesystem::last_write_time(temp / "dst.mdb"), std::filesystem::last_write_time(temp / "src.mdb"));
    EXPECT_EQ(test::CountLeftovers(temp.Path()), 0);
}

TEST(SafeFileCopy, RefusalsLeaveTheDestinationAsItWas) {
    test::TempFolder temp;
    test::WriteBytes(temp / "src", "new");
    test::WriteBytes(temp / "dst", "old");
    std::filesystem::create_directory(temp / "dir");

    // Without the overwrite flag an existing destination is refused with 58, before its content is
    // touched.
    EXPECT_EQ(ErrorNumberOf([&] { SafeFileCopy(temp / "src", temp / "dst", false); }), 58);
    // Renaming over a file needs write access to the folder, not to the file, so a read-only
    // destination has to be refused by an explicit check, even with overwrite allowed.
    SetReadOnly(temp / "dst", true);
    EXPECT_EQ(ErrorNumberOf([&] { SafeFileCopy(temp / "src", temp / "dst", true); }), err::kPermissionDenied);
    EXPECT_EQ(test::ReadBytes(temp / "dst"), "old");
    // The error tells which side is at fault: a missing source is a file not found, a missing
    // destination folder is a path not found, and a folder on either side is an access error.
    EXPECT_EQ(ErrorNumberOf([&] { SafeFileCopy(temp / "missing", temp / "x", true); }), err::kFileNotFound);
    EXPECT_EQ(ErrorNumberOf([&] { SafeFileCopy(temp / "src", temp / "no/x", true); }), err::kPathNotFound);
    EXPECT_EQ(ErrorNumberOf([&] { SafeFileCopy(temp / "dir", temp / "x", true); }), err::kPathFileAccess);
    EXPECT_EQ(ErrorNumberOf([&] { SafeFileCopy(temp / "src", temp / "dir", true); }), err::kPathFileAccess);
    // Copying a file onto itself is refused even with overwrite allowed; the source must still
    // hold its bytes afterwards.
    EXPECT_EQ(ErrorNumberOf([&] { SafeFileCopy(temp / "src", temp / "src", true); }), err::kPathFileAccess);
    EXPECT_EQ(test::ReadBytes(temp / "src"), "new");
    EXPECT_FALSE(PathExists(temp / "x"));
    EXPECT_EQ(test::CountLeftovers(temp.Path()), 0);
}

TEST(ReplaceFileContents, ReplacesWholeAndKeepsThePermissions) {
    test::TempFolder temp;
    test::WriteBytes(temp / "cfg", "old");
    ::chmod((temp / "cfg").c_str(), 0604);
    ReplaceFileContents(temp / "cfg", "new content");
    EXPECT_EQ(test::ReadBytes(temp / "cfg"), "new content");
    struct stat st {};
    ::stat((temp / "cfg").c_str(), &st);
    // 0604 gives others more than the group, a mode that a usual umask would not produce for a new
    // file, so it must have been taken from the old one.
    EXPECT_EQ(st.st_mode & 0777, 0604u);
    EXPECT_EQ(test::CountLeftovers(temp.Path()), 0);
}

// A file of another user (a shared configuration, rewritten by an administrator) keeps its owner and
// group; OwnerOnly takes every permission from group and others, on a new file and on an old one.
TEST(ReplaceFileContents, KeepsTheOwnerAndNarrowsTheModeForSecrets) {
    test::TempFolder temp;
    test::WriteBytes(temp / "shared.cfg", "old");
    ::chmod((temp / "shared.cfg").c_str(), 0664);
    // Giving a file to another user needs root. Without it the test still checks content and mode,
    // and skips the owner.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown((temp / "shared.cfg").c_str(), 4321, 4322), 0);
    }
    ReplaceFileContents(temp / "shared.cfg", "new");
    struct stat st {};
    ASSERT_EQ(::stat((temp / "shared.cfg").c_str(), &st), 0);
    EXPECT_EQ(test::ReadBytes(temp / "shared.cfg"), "new");
    EXPECT_EQ(st.st_mode & 0777, 0664u);
    if (root) {
        EXPECT_EQ(st.st_uid, 4321u);
        EXPECT_EQ(st.st_gid, 4322u);
    }

    // The same file goes from 0664 to 0600, so here the access asked for wins over the mode of the
    // old file.
    ReplaceFileContents(temp / "shared.cfg", "secret", FileAccess::OwnerOnly);
    ASSERT_EQ(::stat((temp / "shared.cfg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ReplaceFileContents(temp / "new.cfg", "secret", FileAccess::OwnerOnly);
    ASSERT_EQ(::stat((temp / "new.cfg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(test::CountLeftovers(temp.Path()), 0);
}

// Bytes meant for the owner alone are never in a file others may read, not even in the temporary
// copy before it is renamed into place: each file a write creates is private from the moment the
// system call creating it returns, under the usual umask.
TEST(ReplaceFileContents, PrivateBytesAreNeverReadableByOthersWhileWritten) {
    test::TempFolder temp;
    test::WriteBytes(temp / "old.cfg", "old");
    ::chmod((temp / "old.cfg").c_str(), 0644);
    test::WriteBytes(temp / "private.key", "secret");
    ::chmod((temp / "private.key").c_str(), 0600);
    // The first two writes ask for OwnerOnly. The copy has no such argument and must take its
    // privacy from the source, whose mode is 0600.
    const struct {
        const char* name;
        std::function<void()> write;
    } cases[] = {
        {"new file", [&] { ReplaceFileContents(temp / "new.cfg", "secret", FileAccess::OwnerOnly); }},
        {"file others could read", [&] { ReplaceFileContents(temp / "old.cfg", "secret", FileAccess::OwnerOnly); }},
        {"copy of a private file", [&] { SafeFileCopy(temp / "private.key", temp / "copy.key", false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool failed = false;
        const auto created = testsupport::FilesAsCreated(c.write, 022, failed);
        ASSERT_FALSE(failed);
        // One created file per write means that index 0 below covers whatever the write created.
        ASSERT_EQ(created.size(), 1u);
        // 077 selects the bits of group and others: 0600 leaves 0, while 0644 would leave 044 and
        // fail.
        EXPECT_EQ(created[0].mode & 077, 0u) << created[0].path << " was created with mode " << std::oct << created[0].mode;
    }
    EXPECT_EQ(test::CountLeftovers(temp.Path()), 0);
}

// Another user's file that this user can write but not make private (the write goes into the file
// itself) is not given a secret while others may read it.
TEST(ReplaceFileContents, SecretIsNotWrittenIntoAnotherUsersFileOthersMayRead) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
    test::TempFolder temp;
    ::chmod(temp.Path().c_str(), 0777);
    const std::string file = temp / "shared.cfg";
    test::WriteBytes(file, "old");
    ::chmod(file.c_str(), 0666);
    // Dropping root can't be undone in a process, so a child does it. The parent stays root and
    // can still read the result and remove the folder.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The group has to change first, because after setuid the process may no longer change its
        // group. Exit code 2 means the switch failed, 1 a wrong error number and 0 the expected
        // refusal. The child leaves through _exit so that it doesn't run the exit handlers or
        // flush the buffers it shares by copy with the parent.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        const int number = ErrorNumberOf([&] { ReplaceFileContents(file, "secret", FileAccess::OwnerOnly); });
        ::_exit(number == err::kPermissionDenied ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(test::ReadBytes(file), "old");
}

}  // namespace

}  // namespace cv
