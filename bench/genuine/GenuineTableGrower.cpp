// Writes a copy of a genuine Access file in which one table holds many more rows: the table's data
// pages, as the file's own writer laid them out, are appended again and again, added to the
// table's page map, and its row count raised to match. Every row is a genuine row, read by libmdb
// and by our reader as the original ones; the genuine files at hand hold no table of more than a
// few hundred rows, and the copy benchmark needs tens of thousands.
//
// Only the layout the copies need is handled: 4 KB pages (Jet 4 and later), pages not encoded, and
// a page map kept in the table's usage-map row as a bitmap (type 0) wide enough for the new pages.
// Anything else is refused with a message saying why.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ado/mdb/MdbHandle.h"

namespace {

constexpr std::size_t kPage = 4096;
constexpr std::size_t kRowCountAt = 16;    // table definition: rows in the table
constexpr std::size_t kUsageMapAt = 55;    // table definition: page and row of the page map
constexpr std::size_t kRowsOnPageAt = 12;  // data page: rows on the page, then their offsets
constexpr std::size_t kOwnerAt = 4;        // data page: the table definition it belongs to

uint32_t Get32(const std::vector<uint8_t>& file, std::size_t at) {
    return file[at] | (file[at + 1] << 8) | (file[at + 2] << 16) | (static_cast<uint32_t>(file[at + 3]) << 24);
}
uint16_t Get16(const std::vector<uint8_t>& file, std::size_t at) {
    return static_cast<uint16_t>(file[at] | (file[at + 1] << 8));
}
void Put32(std::vector<uint8_t>& file, std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The page of the table's definition, by libmdb's catalogue.
uint32_t DefinitionPage(const std::string& path, const std::string& table) {
    cv::ado::mdb::FileHandle file(mdb_open(path.c_str(), MDB_NOFLAGS));
    if (!file || !mdb_read_catalog(file.get(), MDB_TABLE)) throw std::runtime_error("libmdb cannot read " + path);
    if (file->f->jet_version == MDB_VER_JET3) throw std::runtime_error("a Jet 3 file (2 KB pages) is not handled");
    for (unsigned i = 0; i < file->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(file->catalog, i));
        if (entry->object_type == MDB_TABLE && table == entry->object_name) return static_cast<uint32_t>(entry->table_pg);
    }
    throw std::runtime_error("no table " + table + " in " + path);
}

}  // namespace

int main(int argc, char** argv) {
    std::string source, table, out;
    long wanted = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--source")) source = argv[i + 1];
        else if (!std::strcmp(argv[i], "--table")) table = argv[i + 1];
        else if (!std::strcmp(argv[i], "--rows")) wanted = std::atol(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--out")) out = argv[i + 1];
    }
    if (source.empty() || table.empty() || out.empty() || wanted <= 0) {
        std::fprintf(stderr, "usage: cvbench-mdb-grow --source FILE.mdb --table NAME --rows N --out NEW.mdb\n");
        return 2;
    }
    try {
        const uint32_t definition = DefinitionPage(source, table);
        std::ifstream in(source, std::ios::binary);
        std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (file.size() % kPage != 0 || (definition + 1) * kPage > file.size())
            throw std::runtime_error("the file is not made of 4 KB pages");
        const std::size_t tdef = definition * kPage;
        if (file[tdef] != 0x02) throw std::runtime_error("the table's definition page is encoded or damaged");
        const uint32_t rows = Get32(file, tdef + kRowCountAt);

        // The usage-map row: its place in the row-offset table of its page.
        const uint32_t mapRef = Get32(file, tdef + kUsageMapAt);
        const std::size_t mapPage = (mapRef >> 8) * kPage;
        const unsigned mapRow = mapRef & 0xff;
        if (mapPage + kPage > file.size() || mapRow >= Get16(file, mapPage + kRowsOnPageAt))
            throw std::runtime_error("the table's page map cannot be found");
        const std::size_t start = mapPage + (Get16(file, mapPage + 14 + 2 * mapRow) & 0x1fff);
        const std::size_t end = mapPage + (mapRow == 0 ? kPage : (Get16(file, mapPage + 14 + 2 * (mapRow - 1)) & 0x1fff));
        if (end <= start + 5 || file[start] != 0) throw std::runtime_error("the table's page map is not an inline bitmap");
        const uint32_t firstMapped = Get32(file, start + 1);
        const std::size_t mappable = (end - start - 5) * 8;

        std::vector<uint32_t> dataPages;
        for (std::size_t bit = 0; bit < mappable; ++bit)
            if (file[start + 5 + bit / 8] & (1u << (bit % 8))) dataPages.push_back(firstMapped + static_cast<uint32_t>(bit));
        for (uint32_t page : dataPages)
            if ((page + 1) * kPage > file.size() || file[page * kPage] != 0x01 || Get32(file, page * kPage + kOwnerAt) != definition)
                throw std::runtime_error("page " + std::to_string(page) + " of the map is not one of the table's data pages");
        if (dataPages.empty() || rows == 0) throw std::runtime_error("the table has no rows to repeat");

        const std::vector<uint8_t> original = file;
        uint32_t total = rows;
        while (total < static_cast<uint64_t>(wanted)) {
            for (uint32_t page : dataPages) {
                const uint32_t added = static_cast<uint32_t>(file.size() / kPage);
                if (added < firstMapped || added - firstMapped >= mappable)
                    throw std::runtime_error("the page map has room for " + std::to_string(total) + " rows at most");
                file.insert(file.end(), original.begin() + page * kPage, original.begin() + (page + 1) * kPage);
                file[start + 5 + (added - firstMapped) / 8] |= static_cast<uint8_t>(1u << ((added - firstMapped) % 8));
            }
            total += rows;
        }
        Put32(file, tdef + kRowCountAt, total);
        std::ofstream written(out, std::ios::binary | std::ios::trunc);
        written.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        if (!written.flush()) throw std::runtime_error("cannot write " + out);
        std::printf("%u\n", total);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cvbench-mdb-grow: %s\n", error.what());
        return 1;
    }
}
