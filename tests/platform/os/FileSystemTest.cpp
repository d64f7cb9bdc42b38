/*
 * Exercises the file helpers against real files, folders, links and pipes in a temporary folder:
 * lengths, listings, attributes, folder creation and opening for writing. Each test builds its own
 * entries and compares either the result or the error number raised. Much of the checking concerns
 * which number a given failure maps to, since different system errors can share one. The pipe
 * cases also check that a refusal comes without waiting and leaves the pipe in place.
 */
#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/os/FileSystem.h"
#include "platform/os/OsTestSupport.h"
#include "support/ErrorNumberOf.h"
#include "support/PipeInTheWay.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace cv {

namespace {

using testsupport::ErrorNumberOf;

TEST(FileSystem, LengthOfFilesAndWhyItCannotBeRead) {
    test::TempFolder temp;
    test::WriteBytes(temp / "empty.dat", "");
    test::WriteBytes(temp / "five.dat", "12345");
    std::filesystem::create_directory(temp / "folder");
    // The link points to itself, so resolving it fails for a reason other than a missing file and
    // must give a different error number.
    std::filesystem::create_symlink("loop", temp / "loop");

    EXPECT_EQ(FileLength(temp / "empty.dat"), 0);
    EXPECT_EQ(FileLength(temp / "five.dat"), 5);
    EXPECT_EQ(ErrorNumberOf([&] { FileLength(temp / "missing.dat"); }), err::kFileNotFound);
    EXPECT_EQ(ErrorNumberOf([&] { FileLength(temp / "missing/x.dat"); }), err::kFileNotFound);
    // Here a plain file stands where a folder is needed; that counts as not found, just like a
    // missing parent or a folder in place of a file.
    EXPECT_EQ(ErrorNumberOf([&] { FileLength(temp / "five.dat/x"); }), err::kFileNotFound);
    EXPECT_EQ(ErrorNumberOf([&] { FileLength(temp / "folder"); }), err::kFileNotFound);
    EXPECT_EQ(ErrorNumberOf([&] { FileLength(temp / "loop"); }), err::kInvalidCall);
}

TEST(FileSystem, ListingMatchesWithoutCaseAndFiltersHiddenAndFolders) {
    test::TempFolder temp;
    test::WriteBytes(temp / "TALDB.MDB", "");
    test::WriteBytes(temp / "archdb.mdb", "");
    test::WriteBytes(temp / ".hidden.mdb", "");
    test::WriteBytes(temp / "notes.txt", "");
    test::WriteBytes(temp / "copy[1].txt", "");
    std::filesystem::create_directory(temp / "Sub.mdb");

    using V = std::vector<std::string>;
    // Without attribute flags the hidden file and the folder Sub.mdb are left out. The order is by
    // byte value, so capitals come before small letters.
    EXPECT_EQ(ListDirectory(temp / "*.MDB"), (V{"TALDB.MDB", "archdb.mdb"}));
    EXPECT_EQ(ListDirectory(temp / "*.mdb", attr::kDirectory | attr::kHidden),
              (V{".hidden.mdb", "Sub.mdb", "TALDB.MDB", "archdb.mdb"}));
    EXPECT_EQ(ListDirectory(temp / "taldb.mdb"), V{"TALDB.MDB"});
    EXPECT_EQ(ListDirectory(temp / "?otes.txt"), V{"notes.txt"});
    // Brackets are ordinary characters in a pattern. Read as a shell set, [1] would match
    // copy1.txt and miss this file.
    EXPECT_EQ(ListDirectory(temp / "COPY[1].TXT"), V{"copy[1].txt"});
    // Even an exact name does not bring up a folder unless kDirectory is passed.
    EXPECT_EQ(ListDirectory(temp / "sub.mdb"), V{});
    // A missing folder gives an empty list, not an error.
    EXPECT_EQ(ListDirectory(temp / "nowhere/*.*"), V{});
}

TEST(FileSystem, AttributesAndFolders) {
    test::TempFolder temp;
    test::WriteBytes(temp / "f.txt", "");
    test::WriteBytes(temp / ".h", "");
    EXPECT_EQ(GetAttributes(temp / "f.txt"), attr::kArchive);
    EXPECT_EQ(GetAttributes(temp / ".h") & attr::kHidden, attr::kHidden);
    SetReadOnly(temp / "f.txt", true);
    EXPECT_EQ(GetAttributes(temp / "f.txt") & attr::kReadOnly, attr::kReadOnly);
    SetReadOnly(temp / "f.txt", false);
    EXPECT_EQ(GetAttributes(temp / "f.txt") & (attr::kReadOnly | attr::kSystem), 0u);
    EXPECT_EQ(GetAttributes(temp.Path()), attr::kDirectory);

    CreateFolder(temp / "new");
    EXPECT_TRUE(IsDirectory(temp / "new"));
    EXPECT_EQ(ErrorNumberOf([&] { CreateFolder(temp / "new"); }), err::kPathFileAccess);
    // Only the last folder of the path is created; a missing parent is an error of its own,
    // distinct from the folder already existing.
    EXPECT_EQ(ErrorNumberOf([&] { CreateFolder(temp / "a/b"); }), err::kPathNotFound);
    EXPECT_EQ(ErrorNumberOf([&] { GetAttributes(temp / "none"); }), err::kFileNotFound);
}

// Output files: a regular file is created, emptied or appended to; anything else is refused at
// once, and a pipe, read or not, is neither waited on nor replaced.
TEST(FileSystem, OnlyARegularFileIsOpenedForWriting) {
    test::TempFolder temp;
    // Opens the file anew for every write, so where the bytes land depends on the mode alone.
    const auto write = [](const std::string& path, WriteMode mode, const std::string& bytes) {
        UniqueFd fd = OpenRegularFileForWriting(path, mode);
        EXPECT_EQ(WriteFully(fd.Get(), bytes), bytes.size());
    };
    write(temp / "log.txt", WriteMode::Append, "one\n");
    write(temp / "log.txt", WriteMode::Append, "two\n");
    EXPECT_EQ(test::ReadBytes(temp / "log.txt"), "one\ntwo\n");
    // The new text is shorter than the old: 6 bytes over 8. Without emptying the file, \"o\\n\"
    // would remain at the end.
    write(temp / "log.txt", WriteMode::Truncate, "three\n");
    EXPECT_EQ(test::ReadBytes(temp / "log.txt"), "three\n");
    EXPECT_EQ(ErrorNumberOf([&] { OpenRegularFileForWriting(temp / "none/log.txt", WriteMode::Append); }),
              err::kPathNotFound);

    std::filesystem::create_directory(temp / "folder");
    // Opening /dev/null for writing would normally succeed, so the refusal has to come from the
    // kind of file behind the link.
    std::filesystem::create_symlink("/dev/null", temp / "null");
    // Nobody reads this pipe, so a plain blocking open for writing would wait for a reader.
    const testsupport::PipeInTheWay pipe(temp / "pipe");
    const testsupport::PipeInTheWay readPipe(temp / "read-pipe");
    // With a reader present an open for writing would succeed at once, which covers the opposite
    // case. O_NONBLOCK lets this end open although there is no writer yet.
    const int reader = ::open(readPipe.Path().c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // Tries four names in two modes, eight refusals in all, each with the same number and the full
    // path in its text.
    const auto refuseEach = [&] {
        for (const std::string name : {"folder", "null", "pipe", "read-pipe"}) {
            SCOPED_TRACE(name);
            for (const WriteMode mode : {WriteMode::Truncate, WriteMode::Append}) {
                try {
                    OpenRegularFileForWriting(temp / name, mode);
                    ADD_FAILURE() << "opened";
                } catch (const ComError& e) {
                    EXPECT_EQ(e.Number(), err::kPathFileAccess);
                    EXPECT_NE(e.Description().find(temp / name + " is not a regular file"), std::string::npos)
                        << e.Description();
                }
            }
        }
    };
    EXPECT_TRUE(pipe.Done(refuseEach)) << "waited on the pipe";
    EXPECT_TRUE(pipe.StillAPipe());
    char byte = 0;
    // A read gives 0 when no writer has the pipe open, or -1 when one does but sent nothing; 1
    // would mean that a byte got through.
    EXPECT_LE(::read(reader, &byte, 1), 0) << "something was written into the pipe being read";
    ::close(reader);
}

}  // namespace

}  // namespace cv
