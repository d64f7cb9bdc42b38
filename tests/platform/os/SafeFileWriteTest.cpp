#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/os/FileSystem.h"
#include "platform/os/OsTestSupport.h"
#include "platform/os/SafeFileWrite.h"
#include "support/ErrorNumberOf.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace cv {

namespace {

using testsupport::ErrorNumberOf;

TEST(SafeFileCopy, CopiesContentModeAndTimeAndLeavesNoTemporaryFile) {
    test::TempFolder temp;
    const std::string big(300000, 'x');
    test::WriteBytes(temp / "src.mdb", big);
    ::chmod((temp / "src.mdb").c_str(), 0640);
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

    EXPECT_EQ(ErrorNumberOf([&] { SafeFileCopy(temp / "src", temp / "dst", false); }), 58);
    SetReadOnly(temp / "dst", true);
    EXPECT_EQ(ErrorNumberOf([&] { SafeFileCopy(temp / "src", temp / "dst", true); }), err::kPermissionDenied);
    EXPECT_EQ(test::ReadBytes(temp / "dst"), "old");
    EXPECT_EQ(ErrorNumberOf([&] { SafeFileCopy(temp / "missing", temp / "x", true); }), err::kFileNotFound);
    EXPECT_EQ(ErrorNumberOf([&] { SafeFileCopy(temp / "src", temp / "no/x", true); }), err::kPathNotFound);
    EXPECT_EQ(ErrorNumberOf([&] { SafeFileCopy(temp / "dir", temp / "x", true); }), err::kPathFileAccess);
    EXPECT_EQ(ErrorNumberOf([&] { SafeFileCopy(temp / "src", temp / "dir", true); }), err::kPathFileAccess);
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
    EXPECT_EQ(st.st_mode & 0777, 0604u);
    EXPECT_EQ(test::CountLeftovers(temp.Path()), 0);
}

// A file of another user (a shared configuration, rewritten by an administrator) keeps its owner and
// group; OwnerOnly takes every permission from group and others, on a new file and on an old one.
TEST(ReplaceFileContents, KeepsTheOwnerAndNarrowsTheModeForSecrets) {
    test::TempFolder temp;
    test::WriteBytes(temp / "shared.cfg", "old");
    ::chmod((temp / "shared.cfg").c_str(), 0664);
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

    ReplaceFileContents(temp / "shared.cfg", "secret", FileAccess::OwnerOnly);
    ASSERT_EQ(::stat((temp / "shared.cfg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ReplaceFileContents(temp / "new.cfg", "secret", FileAccess::OwnerOnly);
    ASSERT_EQ(::stat((temp / "new.cfg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(test::CountLeftovers(temp.Path()), 0);
}

}  // namespace

}  // namespace cv
