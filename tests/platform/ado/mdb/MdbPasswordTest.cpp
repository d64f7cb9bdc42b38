// Database passwords of genuine Access files: the header decoding, and opening with and without
// the password.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../AdoTestSupport.h"
#include "RealMdb.h"
#include "platform/ErrorNumbers.h"
#include "platform/ado/Catalog.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/mdb/MdbPassword.h"

namespace cv::ado::test {
namespace {

using mdb::HeaderProtection;
using mdb::ReadHeaderProtection;

// Shrinks the buffer to the number of bytes really read, so a short file gives a short vector and
// a file that cannot be opened gives an empty one, never trailing zeros that could pass for header
// content.
std::vector<unsigned char> FirstPage(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> page(4096);
    in.read(reinterpret_cast<char*>(page.data()), static_cast<std::streamsize>(page.size()));
    page.resize(static_cast<size_t>(in.gcount()));
    return page;
}

// Puts a zero byte after each character, low byte first, so "uc" becomes 75 00 63 00. This is
// right for ASCII only. The braced list matters: appending a "\0" literal would add nothing, as it
// ends at its own zero.
std::string Utf16(const std::string& ascii) {
    std::string out;
    for (char c : ascii) out += {c, '\0'};
    return out;
}

// Opens a file with the given database password; nullptr gives none at all.
void OpenWithPassword(Connection& connection, const std::string& path, const char* password) {
    std::string provider = "Microsoft.Jet.OLEDB.4.0";
    // Leaving the keyword out and giving it an empty value are separate cases: nullptr skips this
    // line, while "" still adds the keyword with nothing after the equals sign.
    if (password) provider += std::string(";Jet OLEDB:Database Password=") + password;
    connection.SetProvider(provider);
    connection.Open("Data Source=" + path, "Admin", "");
}

// A copy of a genuine file whose header is rewritten through decode, change, encode.
std::string PatchedCopy(TempFolder& folder, const std::string& relative, const std::string& name, size_t length,
                        const std::function<void(unsigned char* header)>& change) {
    const std::string path = folder.File(name);
    std::filesystem::copy_file(RealMdb(relative), path);
    // copy_file carries the source's permissions over, so the copy of a read-only file could not
    // be opened for writing without this.
    std::filesystem::permissions(path, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    // Both in and out are needed: out alone would empty the file on opening and lose every page.
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    std::vector<unsigned char> header(length);
    file.seekg(0x18);
    file.read(reinterpret_cast<char*>(header.data()), static_cast<std::streamsize>(length));
    const unsigned char key[] = {0xC7, 0xDA, 0x39, 0x6B};
    // RC4 XORs the data with a keystream that depends on the key alone, so the same call decodes
    // here and encodes again after the change. Both calls must cover the same bytes from the same
    // start.
    mdb::Rc4(key, header);
    // The callback may touch offsets 0x18 up to 0x18 + length - 1 only. Offset 0x42, for instance,
    // lands on header[0x2A].
    change(header.data() - 0x18);  // offsets below are from the start of the page
    mdb::Rc4(key, header);
    // A file stream needs a seek between reading and writing, and the read has moved the position
    // past the header. The bytes reach the disk at the latest when the stream is destroyed on
    // return, before the caller opens the path.
    file.seekp(0x18);
    file.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(length));
    return path;
}

// PatchedCopy runs Rc4 in both directions, so a wrong but repeatable keystream would cancel itself
// out there. Fixed expected bytes pin the cipher on its own.
TEST(MdbPassword, Rc4MatchesThePublishedTestVector) {
    std::string text = "Plaintext";
    std::vector<unsigned char> data(text.begin(), text.end());
    const std::string key = "Key";
    mdb::Rc4({reinterpret_cast<const unsigned char*>(key.data()), key.size()}, data);
    EXPECT_EQ(data, (std::vector<unsigned char>{0xBB, 0xF3, 0x16, 0xE8, 0xD9, 0x40, 0xAF, 0x0A, 0xD3}));
}

TEST(MdbPassword, HeaderDecodesToThePasswordOnlyInTheProtectedFile) {
    CV_REQUIRE_REALMDB();
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(RealMdbDir())) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".mdb" && ext != ".accdb") continue;
        ++files;
        const auto page = FirstPage(entry.path().string());
        const bool jet3 = page[0x14] == 0;
        const HeaderProtection protection = ReadHeaderProtection(page, jet3);
        EXPECT_EQ(protection.encodingKey, 0u) << entry.path();
        // The stored password is compared as raw bytes, two for each character in this file: 20
        // bytes for the ten letters.
        if (entry.path().filename() == "password.mdb") EXPECT_EQ(protection.storedPassword, Utf16("ucanaccess"));
        else EXPECT_EQ(protection.storedPassword, "") << entry.path();
    }
    // Guards against a pass without any checks, as when the folder holds few files or none.
    EXPECT_GT(files, 20);
}

TEST(MdbPassword, ProtectedFileOpensOnlyWithItsPassword) {
    CV_REQUIRE_REALMDB();
    const std::string path = RealMdb("ucanaccess/password.mdb");
    struct Case {
        const char* password;  // nullptr: none given
        bool opens;
    };
    // The near misses matter most: the right letters in capitals and the password one letter short
    // must both fail, so neither a case-blind nor a prefix comparison would do.
    const Case cases[] = {{nullptr, false}, {"", false}, {"UCANACCESS", false}, {"ucanacces", false},
                          {"wrong", false},  {"ucanaccess", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password ? c.password : "(none)");
        Connection connection;
        try {
            OpenWithPassword(connection, path, c.password);
            EXPECT_TRUE(c.opens);
            Catalog catalog;
            catalog.SetActiveConnection(connection);
            // The file holds only its own system tables; reading them proves the file is readable.
            int tables = 0;
            for (Table& table : catalog.Tables()) {
                ++tables;
                Recordset rs;
                rs.Open("SELECT * FROM [" + table.Name() + "]", connection);
                while (!rs.Eof()) rs.MoveNext();
            }
            EXPECT_GT(tables, 0);
        } catch (const ComError& error) {
            // An error while the tables are read after a good open lands here too, and fails the
            // case with its description.
            EXPECT_FALSE(c.opens) << error.Description();
            EXPECT_EQ(error.Number(), err::kAuthFailed);
            EXPECT_EQ(error.Description(), "Not a valid password.");
        }
    }
}

TEST(MdbPassword, FileWithoutPasswordOpensWithAnyGiven) {
    CV_REQUIRE_REALMDB();
    Connection connection;
    OpenWithPassword(connection, RealMdb("jackcess/V2003_testV2003.mdb"), "582916");
    EXPECT_EQ(connection.State(), 1);
}

TEST(MdbPassword, OlderFormatKeepsItsPasswordAsCodePageText) {
    CV_REQUIRE_REALMDB();
    TempFolder folder;
    // The seven bytes are copied without a terminator, so the header bytes that follow must
    // already end the text for the exact comparison below to hold.
    const std::string path = PatchedCopy(folder, "jackcess/V1997_testV1997.mdb", "old.mdb", 126,
                                         [](unsigned char* header) { std::memcpy(header + 0x42, "Secret7", 7); });
    const auto page = FirstPage(path);
    EXPECT_EQ(ReadHeaderProtection(page, true).storedPassword, "Secret7");
    Connection wrong;
    // Only the case of the first letter differs, so the older format compares exactly as well.
    EXPECT_EQ(ErrorNumberOf([&] { OpenWithPassword(wrong, path, "secret7"); }), err::kAuthFailed);
    Connection right;
    OpenWithPassword(right, path, "Secret7");
    Recordset rs;
    rs.Open("SELECT * FROM Table1", right);
    EXPECT_FALSE(rs.Eof());
}

TEST(MdbPassword, EncryptedNewerFormatIsRefusedNamingTheFile) {
    CV_REQUIRE_REALMDB();
    TempFolder folder;
    // A non-zero page key makes every page after the header read as noise without that key.
    const std::string path = PatchedCopy(folder, "jackcess/V2007_testV2007.accdb", "locked.accdb", 128,
                                         [](unsigned char* header) { header[0x3E] = 0x5A; });
    Connection connection;
    try {
        OpenWithPassword(connection, path, "");
        ADD_FAILURE() << "an encrypted file opened";
    } catch (const ComError& error) {
        // The general failure number, not kAuthFailed: no password would help here, so the caller
        // must not be led to ask for one.
        EXPECT_EQ(error.Number(), err::kFail);
        EXPECT_EQ(error.Description(), "The database '" + path + "' is encrypted and cannot be read.");
    }
}

}  // namespace
}  // namespace cv::ado::test
