// Feeds arbitrary bytes to the genuine-file reader: open, catalogue, then every column and every row
// of every table. Any error must surface as a ComError; a crash, a sanitizer report or a hang is a
// finding.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/ComError.h"
#include "platform/ado/mdb/MdbCursor.h"
#include "platform/ado/mdb/MdbFile.h"

namespace {

// One scratch file for the whole run: libmdb reads from a path, and the reader checks the file's
// size and first page through that path too.
class ScratchFile {
public:
    ScratchFile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "cvfuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        folder_ = pattern;
        path_ = (folder_ / "input.mdb").string();
    }
    ~ScratchFile() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    const std::string& Write(const uint8_t* data, size_t size) {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return path_;
    }

private:
    std::filesystem::path folder_;
    std::string path_;
};

void ReadTable(const std::string& path, const std::string& table) {
    cv::ado::mdb::MdbCursor cursor(nullptr, cv::ado::mdb::MdbFile(path, "input.mdb", std::nullopt), table);
    const size_t columns = cursor.Columns().size();
    while (cursor.Fetch())
        for (size_t i = 0; i < columns; ++i) (void)cursor.Value(i);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ScratchFile scratch;
    const std::string& path = scratch.Write(data, size);
    std::optional<cv::ado::mdb::MdbFile> file;
    try {
        // The password check runs on every input; a protected one is read further without it.
        try {
            file.emplace(path, "input.mdb", std::string_view{});
        } catch (const cv::ComError&) {
            file.emplace(path, "input.mdb", std::nullopt);
        }
    } catch (const cv::ComError&) {
        return 0;
    }
    for (const auto& table : file->Tables()) {
        try {
            ReadTable(path, table.name);
        } catch (const cv::ComError&) {
        }
    }
    return 0;
}
