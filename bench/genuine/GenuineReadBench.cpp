// Read-path benchmark: every value of one genuine Access table read through our Recordset, against
// libmdb's own row walk (mdb_fetch_row with every column bound) over the same table, the two in
// turn in one process, each on a file opened once, so that start-up and the file cache weigh on
// neither: a walk is the Recordset's open and its rows against libmdb's rewind and its rows. Without --source and
// --table it takes the table with the most rows among the files under the folder given.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/mdb/MdbHandle.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace mdb = cv::ado::mdb;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Candidate {
    std::string file, table;
    long rows = -1;
};

// The user tables of one file with the row counts their definitions record.
void ConsiderFile(const std::string& path, Candidate& best) {
    mdb::FileHandle file(mdb_open(path.c_str(), MDB_NOFLAGS));
    if (!file || !mdb_read_catalog(file.get(), MDB_TABLE)) return;
    for (guint i = 0; i < file->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(file->catalog, i));
        if (entry->object_type != MDB_TABLE || mdb_is_system_table(entry)) continue;
        mdb::TableDefHandle table(mdb_read_table(entry));
        if (table && static_cast<long>(table->num_rows) > best.rows) best = {path, entry->object_name, static_cast<long>(table->num_rows)};
    }
}

// libmdb's row walk with every column bound to a buffer, as its own export does it. The file is
// opened once; each walk rewinds the table and reads it whole.
class LibraryWalk {
public:
    explicit LibraryWalk(const Candidate& which) : file_(mdb_open(which.file.c_str(), MDB_NOFLAGS)) {
        if (!file_ || !mdb_read_catalog(file_.get(), MDB_TABLE)) throw std::runtime_error("libmdb cannot open " + which.file);
        MdbCatalogEntry* found = nullptr;
        for (guint i = 0; i < file_->num_catalog && !found; ++i) {
            auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(file_->catalog, i));
            if (entry->object_type == MDB_TABLE && which.table == entry->object_name) found = entry;
        }
        if (!found) throw std::runtime_error("libmdb finds no table " + which.table);
        table_.reset(mdb_read_table(found));
        mdb_read_columns(table_.get());
        const std::size_t columns = table_->num_cols;
        buffers_.assign(columns, std::vector<char>(MDB_BIND_SIZE));
        lengths_.assign(columns, 0);
        for (std::size_t c = 0; c < columns; ++c)
            mdb_bind_column(table_.get(), static_cast<int>(c + 1), buffers_[c].data(), &lengths_[c]);
    }

    long Walk() {
        mdb_rewind_table(table_.get());
        long rows = 0;
        while (mdb_fetch_row(table_.get())) ++rows;
        return rows;
    }

private:
    mdb::FileHandle file_;
    mdb::TableDefHandle table_;  // released before the file it points into
    std::vector<std::vector<char>> buffers_;
    std::vector<int> lengths_;
};

// Every value of every row through a Recordset on an open connection, each value looked at once.
long RecordsetWalk(cv::ado::Connection& connection, const std::string& table, std::size_t& seen) {
    cv::ado::Recordset rs;
    rs.Open("SELECT * FROM [" + table + "]", connection, cv::ado::CursorType::Static, cv::ado::LockType::ReadOnly);
    long rows = 0;
    for (; !rs.Eof(); rs.MoveNext(), ++rows) {
        cv::ado::Fields& fields = rs.Fields();
        for (std::size_t c = 0; c < fields.Count(); ++c) seen += static_cast<std::size_t>(fields.Item(c).Value().type());
    }
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    Candidate which;
    std::string dir = std::getenv("CV_REALMDB_DIR") ? std::getenv("CV_REALMDB_DIR") : "";
    int repeats = 300;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--dir")) dir = argv[i + 1];
        else if (!std::strcmp(argv[i], "--source")) which.file = argv[i + 1];
        else if (!std::strcmp(argv[i], "--table")) which.table = argv[i + 1];
        else if (!std::strcmp(argv[i], "--repeats")) repeats = std::max(1, std::atoi(argv[i + 1]));
    }
    if ((which.file.empty() || which.table.empty()) && dir.empty()) {
        std::fprintf(stderr, "usage: cvbench-mdb-read (--dir FOLDER | --source FILE.mdb --table NAME) [--repeats N]\n");
        return 2;
    }
    try {
        if (which.file.empty() || which.table.empty()) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
                const std::string ext = entry.path().extension().string();
                if (entry.is_regular_file() && (ext == ".mdb" || ext == ".accdb")) ConsiderFile(entry.path().string(), which);
            }
            if (which.rows < 0) throw std::runtime_error("no table found under " + dir);
        }
        cv::ado::Connection connection;
        connection.SetProvider("Microsoft.Jet.OLEDB.4.0");
        connection.Open("Data Source=" + which.file, "Admin", "");
        LibraryWalk walk(which);
        std::vector<double> ours, library;
        long ourRows = 0, libraryRows = 0;
        std::size_t seen = 0;
        for (int i = 0; i < repeats; ++i) {
            auto start = Clock::now();
            ourRows = RecordsetWalk(connection, which.table, seen);
            ours.push_back(static_cast<double>(ourRows) / Seconds(start));
            start = Clock::now();
            libraryRows = walk.Walk();
            library.push_back(static_cast<double>(libraryRows) / Seconds(start));
        }
        const double ourRate = Median(ours), libraryRate = Median(library);
        std::printf("read table: %s of %s\n", which.table.c_str(), which.file.c_str());
        std::printf("rows: %ld through the Recordset, %ld through libmdb; %d runs each (value checksum %zu)\n", ourRows,
                    libraryRows, repeats, seen % 1000);
        std::printf("recordset: %.0f rows/s (median)\n", ourRate);
        std::printf("libmdb:    %.0f rows/s (median, mdb_fetch_row with bound columns)\n", libraryRate);
        std::printf("libmdb / recordset rate: %.2f (goal: at most 1.5)\n", libraryRate / ourRate);
        return ourRows == libraryRows ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cvbench-mdb-read: %s\n", error.what());
        return 1;
    }
}
