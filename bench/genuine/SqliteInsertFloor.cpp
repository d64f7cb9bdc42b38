// The least a copy into the embedded target can cost: the rows of one genuine Access table, read
// by libmdb into memory beforehand, inserted into a fresh SQLite file with nothing else done — no
// type mapping, no field rules, no counting, no progress — once with one row to a statement and
// once with many rows to a statement, SQLite's fastest form. Only the insert is timed (open,
// CREATE TABLE, the rows in one transaction, close), so the figure plus what a process costs to
// start is a floor that no whole-process copy through SQLite can go below on this machine.
// scripts/bench-mdb.sh sets it beside the pipeline.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "platform/ado/mdb/MdbHandle.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace mdb = cv::ado::mdb;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

enum class Kind { Integer, Real, Text };

struct Table {
    std::vector<Kind> kinds;
    // Row after row, column after column; nullopt for a Null.
    std::vector<std::optional<std::string>> values;
    std::size_t rows = 0;
};

Kind KindOf(int mdbType) {
    switch (mdbType) {
        case MDB_BOOL:
        case MDB_BYTE:
        case MDB_INT:
        case MDB_LONGINT:
            return Kind::Integer;
        case MDB_FLOAT:
        case MDB_DOUBLE:
            return Kind::Real;
        default:
            return Kind::Text;
    }
}

// Every row of the table through libmdb's bound-column walk, kept as the texts it gives.
Table ReadTable(const std::string& path, const std::string& name) {
    mdb::FileHandle file(mdb_open(path.c_str(), MDB_NOFLAGS));
    if (!file || !mdb_read_catalog(file.get(), MDB_TABLE)) throw std::runtime_error("libmdb cannot open " + path);
    MdbCatalogEntry* found = nullptr;
    for (guint i = 0; i < file->num_catalog && !found; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(file->catalog, i));
        if (entry->object_type == MDB_TABLE && name == entry->object_name) found = entry;
    }
    if (!found) throw std::runtime_error("libmdb finds no table " + name);
    mdb::TableDefHandle table(mdb_read_table(found));
    mdb_read_columns(table.get());
    const std::size_t columns = table->num_cols;
    Table read;
    std::vector<std::vector<char>> buffers(columns, std::vector<char>(MDB_BIND_SIZE));
    std::vector<int> lengths(columns, 0);
    for (std::size_t c = 0; c < columns; ++c) {
        auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c));
        read.kinds.push_back(KindOf(column->col_type));
        mdb_bind_column(table.get(), static_cast<int>(c + 1), buffers[c].data(), &lengths[c]);
    }
    mdb_rewind_table(table.get());
    while (mdb_fetch_row(table.get())) {
        for (std::size_t c = 0; c < columns; ++c) {
            if (lengths[c] == 0 && read.kinds[c] != Kind::Text) read.values.emplace_back();
            else read.values.emplace_back(std::string(buffers[c].data(), static_cast<std::size_t>(lengths[c])));
        }
        ++read.rows;
    }
    return read;
}

void Check(sqlite3* db, int rc, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE) throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

std::string InsertSql(std::size_t columns, std::size_t rows) {
    std::string one = "(";
    for (std::size_t c = 0; c < columns; ++c) one += c ? ",?" : "?";
    one += ")";
    std::string sql = "INSERT INTO t VALUES " + one;
    for (std::size_t r = 1; r < rows; ++r) sql += "," + one;
    return sql;
}

sqlite3_stmt* Prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    Check(db, sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), "prepare");
    return stmt;
}

// Binds rows [first, first + count) to the statement's parameters, in order.
void BindRows(sqlite3_stmt* stmt, const Table& table, std::size_t first, std::size_t count) {
    const std::size_t columns = table.kinds.size();
    int parameter = 1;
    for (std::size_t r = first; r < first + count; ++r) {
        for (std::size_t c = 0; c < columns; ++c, ++parameter) {
            const std::optional<std::string>& value = table.values[r * columns + c];
            if (!value) sqlite3_bind_null(stmt, parameter);
            else if (table.kinds[c] == Kind::Integer) sqlite3_bind_int64(stmt, parameter, std::atoll(value->c_str()));
            else if (table.kinds[c] == Kind::Real) sqlite3_bind_double(stmt, parameter, std::atof(value->c_str()));
            else sqlite3_bind_text(stmt, parameter, value->data(), static_cast<int>(value->size()), SQLITE_STATIC);
        }
    }
}

// One timed insert of the whole table into a new file; milliseconds.
double InsertAll(const Table& table, const std::string& target, std::size_t perStatement) {
    std::filesystem::remove(target);
    const auto start = Clock::now();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(target.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot create " + target);
    std::string create = "CREATE TABLE t(";
    for (std::size_t c = 0; c < table.kinds.size(); ++c) {
        if (c) create += ",";
        create += "c" + std::to_string(c) +
                  (table.kinds[c] == Kind::Integer ? " INTEGER" : table.kinds[c] == Kind::Real ? " REAL" : " TEXT");
    }
    create += ")";
    Check(db, sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr), "create");
    Check(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), "begin");
    const std::size_t columns = table.kinds.size();
    // SQLite takes at most 32,766 parameters to a statement.
    perStatement = std::max<std::size_t>(1, std::min(perStatement, 32766 / std::max<std::size_t>(columns, 1)));
    sqlite3_stmt* full = Prepare(db, InsertSql(columns, perStatement));
    std::size_t row = 0;
    for (; row + perStatement <= table.rows; row += perStatement) {
        BindRows(full, table, row, perStatement);
        Check(db, sqlite3_step(full), "insert");
        sqlite3_reset(full);
    }
    sqlite3_finalize(full);
    if (row < table.rows) {
        sqlite3_stmt* rest = Prepare(db, InsertSql(columns, table.rows - row));
        BindRows(rest, table, row, table.rows - row);
        Check(db, sqlite3_step(rest), "insert");
        sqlite3_finalize(rest);
    }
    Check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), "commit");
    sqlite3_close(db);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    std::string source, table, target;
    int repeats = 15;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--source")) source = argv[i + 1];
        else if (!std::strcmp(argv[i], "--table")) table = argv[i + 1];
        else if (!std::strcmp(argv[i], "--target")) target = argv[i + 1];
        else if (!std::strcmp(argv[i], "--repeats")) repeats = std::max(1, std::atoi(argv[i + 1]));
    }
    if (source.empty() || table.empty() || target.empty()) {
        // Also how scripts/bench-mdb.sh times a process that starts and ends at once.
        std::fprintf(stderr, "usage: cvbench-mdb-floor --source FILE.mdb --table NAME --target NEW.db [--repeats N]\n");
        return 2;
    }
    try {
        // As the product's own connections run: no memory statistics, one thread to a connection.
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        const Table rows = ReadTable(source, table);
        for (const std::size_t perStatement : {std::size_t{1}, std::size_t{64}}) {
            std::vector<double> times;
            for (int i = 0; i < repeats; ++i) times.push_back(InsertAll(rows, target, perStatement));
            std::printf("SQLite alone, %zu row%s to a statement: %zu rows in %.1f ms (median of %d, in process)\n",
                        perStatement, perStatement == 1 ? "" : "s", rows.rows, Median(times), repeats);
        }
        std::filesystem::remove(target);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cvbench-mdb-floor: %s\n", error.what());
        return 1;
    }
}
