// Copy benchmark: a full transfer of a large NEWMAIN from a Jet-style data set file into the
// embedded target, set against a plain prepared-insert loop that moves the same rows between the
// same kinds of SQLite files directly. The two run in turn, several pairs, each into fresh targets,
// since one pair of timings swings too far on a shared machine to steer by. Prints each pair's
// rows per second and ratio, the median ratio and the peak memory of the process.
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/TextCase.h"
#include "platform/ado/Catalog.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/sqlite/SqliteFactory.h"
#include "platform/ui/Ui.h"
#include "platform/variant/Conversions.h"
#include "schema/SqlSchema.h"
#include "transfer/BuildTarget.h"
#include "transfer/RejectFile.h"
#include "transfer/TransferDb.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

long PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Every box is written, a line each, to a box file beside the target, as a build run from the
// command line with its output sent to a log file writes them; the benchmark answers nothing. A
// terminal or pipe showing each of the hundreds of thousands of refusal boxes would time the
// terminal, not the copy.
class BenchUi : public cv::Ui {
public:
    explicit BenchUi(const std::filesystem::path& boxFile) : boxes_(std::fopen(boxFile.c_str(), "w")) {
        if (!boxes_) throw std::runtime_error("cannot write the box file " + boxFile.string());
    }
    ~BenchUi() override { std::fclose(boxes_); }
    BenchUi(const BenchUi&) = delete;
    BenchUi& operator=(const BenchUi&) = delete;

    cv::MsgAnswer MsgBox(const std::string& text, cv::MsgButtons, cv::MsgIcon, const std::string&) override {
        std::fprintf(boxes_, "box: %s\n", text.c_str());
        ++shown;
        return cv::MsgAnswer::Ok;
    }
    void SetBusy(bool) override {}
    bool SetClipboardText(const std::string&) override { return false; }
    void DoEvents() override { ++yields; }
    // As on the command line, whose boxes are printed and do not wait.
    bool OkBoxesWait() const override { return false; }
    long yields = 0;
    long shown = 0;

private:
    std::FILE* boxes_;
};

class BenchWindow : public cv::BuildWindow, public cv::HistorySink {
public:
    std::string loginScript;
    cv::SqlLogin login;
    // The NEWMAIN copy is timed from its "Starting Transfer" row to its copy comment.
    bool timingNewmain = false;
    Clock::time_point newmainStart;
    double newmainSeconds = 0;
    std::string newmainComment;
    std::unique_ptr<cv::ado::Connection> slot;
    std::string LoginScript() const override { return loginScript; }
    cv::SqlLogin Login() const override { return login; }
    cv::ado::Connection& NewSqlConnection() override {
        slot = std::make_unique<cv::ado::Connection>();
        return *slot;
    }
    bool ClearDestinationTable() const override { return false; }
    cv::HistorySink& History() override { return *this; }
    void AddRow(const std::string& db, const std::string& table, const std::string& action,
                const std::string& comment) override {
        std::fprintf(stderr, "history: %s | %s | %s | %s\n", db.c_str(), table.c_str(), action.c_str(), comment.c_str());
        timingNewmain = action == "Starting Transfer" && cv::EqualsNoCase(table, "NEWMAIN");
        if (timingNewmain) newmainStart = Clock::now();
    }
    void SetNewestComment(const std::string& comment) override {
        if (timingNewmain) {
            newmainSeconds = Seconds(newmainStart);
            newmainComment = comment;
            timingNewmain = false;
        }
        std::fprintf(stderr, "history comment: %s\n", comment.c_str());
    }
    void ColourNewestRed() override { std::fprintf(stderr, "history: red\n"); }
};

class BenchSources : public cv::SourceConnections {
public:
    BenchSources(std::string mainPath, const std::string& password) : path_(std::move(mainPath)) {
        main_.SetProvider(password.empty() ? "Microsoft.Jet.OLEDB.4.0"
                                           : "Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=" + password);
    }
    cv::ado::Connection& Connection(std::string_view) override { return main_; }
    void Open(std::string_view) override {
        if (main_.State() == cv::ado::kStateClosed) main_.Open(path_, "Admin", "");
    }
    void Close(std::string_view) override {}
    void InitNimbo() override {}
    void RenewScanConnection() override {}

private:
    std::string path_;
    cv::ado::Connection main_;
};

class BenchProgress : public cv::CopyProgress {
public:
    void TableProgress(const std::string& table, int64_t done, int64_t total) override {
        std::fprintf(stderr, "\r%s: %lld of %lld", table.c_str(), static_cast<long long>(done),
                     static_cast<long long>(total));
    }
    void TableDone(const std::string&) override { std::fprintf(stderr, "\n"); }
};

// A NEWMAIN of representative columns, with Nulls, old no-dates and empty texts sprinkled in.
void WriteSource(const std::string& path, long rows) {
    cv::ado::sqlite::CreateJetStyleFile(path);
    cv::ado::Connection jet;
    jet.SetProvider("Microsoft.Jet.OLEDB.4.0");
    jet.Open(path, "Admin", "");
    jet.Execute("CREATE TABLE [Newmain] ([ID] LONG, [DWGNO] TEXT(50), [SHEETNO] TEXT(5), [REVDESCRIPTION] TEXT(50), "
                "[TITLE] TEXT(100), [SCALE] TEXT(10), [QTY] LONG, [PRICE] CURRENCY, [DRAWN] DATETIME, "
                "[CHECKED] DATETIME, [NOTES] MEMO, [DONE] YESNO)");
    cv::ado::Recordset rs;
    rs.Open("SELECT * FROM [Newmain]", jet, cv::ado::CursorType::Keyset, cv::ado::LockType::Optimistic);
    const double drawn = cv::DateSerial(2004, 3, 2);
    const double oldNoDate = cv::DateSerial(1000, 1, 1);
    jet.Session()->BeginTransaction();
    for (long i = 1; i <= rows; ++i) {
        rs.AddNew();
        cv::ado::Fields& f = rs.Fields();
        f.Item(std::size_t{0}) = cv::Variant(static_cast<int32_t>(i));
        f.Item(1) = cv::Variant("DWG-" + std::to_string(i));
        if (i % 7) f.Item(2) = cv::Variant(std::to_string(i % 100));
        if (i % 5) f.Item(3) = cv::Variant("Issued for construction");
        f.Item(4) = cv::Variant("General arrangement, level " + std::to_string(i % 40));
        if (i % 3) f.Item(5) = cv::Variant("1:50");
        f.Item(6) = cv::Variant(static_cast<int32_t>(i % 1000));
        if (i % 11) f.Item(7) = cv::Variant(cv::Currency{i * 125});
        f.Item(8) = cv::Variant(cv::Date{i % 13 ? drawn + static_cast<double>(i % 3000) : oldNoDate});
        if (i % 2) f.Item(9) = cv::Variant(cv::Date{drawn});
        if (i % 17 == 0) f.Item(10) = cv::Variant("Superseded by a later revision.");
        f.Item(11) = cv::Variant(i % 2 == 0);
        rs.Update();
        if (i % 50000 == 0) {
            jet.Session()->CommitTransaction();
            jet.Session()->BeginTransaction();
        }
    }
    jet.Session()->CommitTransaction();
}

// The floor: SELECT from the source file and a prepared INSERT into a fresh SQLite file, in batches
// of the same size as the copy's, values moved as SQLite holds them.
long PlainInsertLoop(const std::string& sourcePath, const std::string& targetPath) {
    sqlite3* in = nullptr;
    sqlite3* out = nullptr;
    sqlite3_open_v2(sourcePath.c_str(), &in, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_open(targetPath.c_str(), &out);
    sqlite3_exec(out, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(in, "SELECT * FROM \"NEWMAIN\"", -1, &select, nullptr);  // names match without case
    const int columns = sqlite3_column_count(select);
    std::string create = "CREATE TABLE n (", marks;
    for (int c = 0; c < columns; ++c) {
        create += (c ? ", c" : "c") + std::to_string(c);
        marks += c ? ",?" : "?";
    }
    sqlite3_exec(out, (create + ")").c_str(), nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(out, ("INSERT INTO n VALUES (" + marks + ")").c_str(), -1, &insert, nullptr);
    long rows = 0;
    sqlite3_exec(out, "BEGIN", nullptr, nullptr, nullptr);
    while (sqlite3_step(select) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) sqlite3_bind_value(insert, c + 1, sqlite3_column_value(select, c));
        sqlite3_step(insert);
        sqlite3_reset(insert);
        if (++rows % 5000 == 0) {
            sqlite3_exec(out, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_exec(out, "BEGIN", nullptr, nullptr, nullptr);
        }
    }
    sqlite3_exec(out, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(select);
    sqlite3_finalize(insert);
    sqlite3_close(in);
    sqlite3_close(out);
    return rows;
}

// Today's path before batches: the engine's prepared insert, one row per statement, each committing
// on its own, fed with the same source rows. Writes into the emptied destination table and stops
// after `limit` rows; gives back the rows written.
long RowByRowAutocommit(cv::ado::Connection& source, cv::ado::Connection& target, const std::string& table, long limit) {
    target.Execute("DELETE FROM " + target.QuoteIdentifier(table));
    cv::ado::Recordset in;
    in.Open("SELECT * FROM [NEWMAIN]", source, cv::ado::CursorType::Static, cv::ado::LockType::ReadOnly);
    cv::ado::Recordset shape;
    shape.Open("SELECT * FROM " + target.QuoteIdentifier(table), target, cv::ado::CursorType::Keyset,
               cv::ado::LockType::Optimistic);
    std::vector<cv::ado::ColumnInfo> columns;
    std::vector<std::size_t> from;
    for (std::size_t i = 0; i < shape.Fields().Count(); ++i) {
        columns.push_back(shape.Fields().Item(i).Info());
        const cv::ado::Field* match = in.Fields().Find(shape.Fields().Item(i).Name());
        std::size_t index = in.Fields().Count();
        for (std::size_t j = 0; match && j < in.Fields().Count(); ++j)
            if (&in.Fields().Item(j) == match) index = j;
        from.push_back(index);
    }
    auto inserter = target.Session()->PrepareInsert(table, columns);
    std::vector<cv::Variant> values(columns.size());
    long rows = 0;
    for (; rows < limit && !in.Eof(); in.MoveNext()) {
        for (std::size_t i = 0; i < columns.size(); ++i)
            values[i] = from[i] < in.Fields().Count() ? in.Fields().Item(from[i]).Value() : cv::Variant();
        try {
            inserter->Insert(values);
            ++rows;
        } catch (const cv::ComError&) {
            // Refused rows are counted out, as the copy does.
        }
    }
    return rows;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    long rows = 1000000;
    long rowByRowRows = 20000;
    int pairs = 5;
    std::string source, password, login;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--rows") && i + 1 < argc) rows = std::atol(argv[++i]);
        else if (!std::strcmp(argv[i], "--source") && i + 1 < argc) source = argv[++i];
        else if (!std::strcmp(argv[i], "--login") && i + 1 < argc) login = argv[++i];
        else if (!std::strcmp(argv[i], "--row-by-row-rows") && i + 1 < argc) rowByRowRows = std::atol(argv[++i]);
        else if (!std::strcmp(argv[i], "--pairs") && i + 1 < argc) pairs = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: cvbench [--rows N] [--pairs N] [--source TALDB.MDB] [--login SCRIPT [--row-by-row-rows N]]\n"
                                 "  --pairs: how many times the copy and the plain loop each run, in turn (default 5)\n"
                                 "  a source with a database password takes it from CV_BENCH_SOURCE_PASSWORD;\n"
                                 "  --login copies into that target (user cvSuper, password CV_BENCH_TARGET_PASSWORD)\n"
                                 "  instead of the embedded one, then times N rows row by row in autocommit\n");
            return 2;
        }
    }
    if (const char* secret = std::getenv("CV_BENCH_SOURCE_PASSWORD")) password = secret;
    std::string pattern = (std::filesystem::temp_directory_path() / "cvbench-XXXXXX").string();
    const std::filesystem::path dir = ::mkdtemp(pattern.data());
    int status = 0;
    try {
        if (source.empty()) {
            source = (dir / "TALDB.MDB").string();
            const auto start = Clock::now();
            WriteSource(source, rows);
            std::printf("source written: %ld rows in %.1f s\n", rows, Seconds(start));
        }
        BenchUi ui(dir / "boxes.txt");
        BenchWindow window;
        if (const char* secret = std::getenv("CV_BENCH_TARGET_PASSWORD")) window.login.password = secret;
        BenchSources sources(source, password);
        BenchProgress progress;
        // Refused rows are listed in a reject file, as every build from the command line lists them.
        cv::RejectFile rejects((dir / "rejects.tsv").string());
        cv::RunContext run{ui, sources, window, "ADOACCESS", &progress, &rejects};
        sources.Open("MAIN");

        // Creates the target the login script names and its tables, as a build does before copying.
        auto verifyTarget = [&](const std::string& script) {
            window.loginScript = script;
            cv::ado::Connection build;
            build.Open(window.loginScript, window.login.user, window.login.password);
            cv::ado::Catalog catalog;
            catalog.SetActiveConnection(build);
            cv::VerifySQLDatabase(run, "TALDB", catalog, build);
            catalog.Release();
            build.Close();
        };
        // Copies the main database into the verified target; gives the seconds of the whole run.
        auto transfer = [&] {
            window.newmainSeconds = 0;
            const auto runStart = Clock::now();
            rejects.Start();
            cv::TransferDb(run, "TALDB");
            const double runSeconds = Seconds(runStart);
            window.slot.reset();
            if (window.newmainSeconds <= 0) throw std::runtime_error("no NEWMAIN table was copied");
            return runSeconds;
        };

        if (!login.empty()) {
            // The server path: today's row-by-row autocommit first, into the table the copy then fills.
            verifyTarget(login);
            cv::ado::Connection target;
            target.Open(window.loginScript, window.login.user, window.login.password);
            const auto rowStart = Clock::now();
            const long single = RowByRowAutocommit(sources.Connection("MAIN"), target, "NEWMAIN", rowByRowRows);
            const double rowSeconds = Seconds(rowStart);
            target.Execute("DELETE FROM " + target.QuoteIdentifier("NEWMAIN"));
            target.Close();
            transfer();
            const double copySeconds = window.newmainSeconds;
            const auto digits = window.newmainComment.find_first_of("0123456789");
            const long copied = digits == std::string::npos ? 0 : std::atol(window.newmainComment.c_str() + digits);
            const double copyRate = static_cast<double>(copied) / copySeconds;
            const double rowRate = static_cast<double>(single) / rowSeconds;
            std::printf("server copy:  NEWMAIN %ld rows in %.2f s, %.0f rows/s (%s)\n", copied, copySeconds, copyRate,
                        window.newmainComment.c_str());
            std::printf("row by row:   %ld rows in %.2f s, %.0f rows/s (autocommit, one statement a row)\n", single,
                        rowSeconds, rowRate);
            std::printf("copy / row by row: %.1fx faster (goal: at least 20x)\n", copyRate / rowRate);
            std::printf("peak memory: %ld MB\n", PeakMegabytes());
            std::printf("copy seconds: %.3f\n", copySeconds);
        } else {
            // Each pair writes into a folder of its own, removed before the next pair starts.
            std::vector<double> runs, copies, plains, ratios;
            long plainRows = 0;
            for (int pair = 1; pair <= pairs; ++pair) {
                const std::filesystem::path folder = dir / ("pair" + std::to_string(pair));
                std::filesystem::create_directory(folder);
                verifyTarget("Provider=SQLite;Data Source=" + (folder / "target.db").string());
                runs.push_back(transfer());
                copies.push_back(window.newmainSeconds);
                const auto plainStart = Clock::now();
                plainRows = PlainInsertLoop(source, (folder / "plain.db").string());
                plains.push_back(Seconds(plainStart));
                ratios.push_back(copies.back() / plains.back());
                std::printf("pair %d: copy %.2f s, plain %.2f s, ratio %.2f\n", pair, copies.back(), plains.back(),
                            ratios.back());
                std::fflush(stdout);
                if (!std::getenv("CV_BENCH_KEEP")) std::filesystem::remove_all(folder);
            }
            const double copySeconds = Median(copies);
            const double plainSeconds = Median(plains);
            std::printf("transfer run: %.2f s for the whole main database (median)\n", Median(runs));
            std::printf(
                "copy:   NEWMAIN in %.2f s, %.0f rows/s (median; %s; %ld yields; %ld boxes and %lld reject lines in all)\n",
                copySeconds, static_cast<double>(plainRows) / copySeconds, window.newmainComment.c_str(), ui.yields,
                ui.shown, static_cast<long long>(rejects.Rows()));
            std::printf("plain:  %ld rows in %.2f s, %.0f rows/s (median)\n", plainRows, plainSeconds,
                        static_cast<double>(plainRows) / plainSeconds);
            std::printf("ratios:");
            for (const double ratio : ratios) std::printf(" %.2f", ratio);
            std::printf("\nratio:  %.2f (median of %d pairs; goal: at most 1.2)\n", Median(ratios), pairs);
            std::printf("peak memory: %ld MB (goal: under 200 MB)\n", PeakMegabytes());
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cvbench: %s\n", error.what());
        status = 1;
    }
    if (std::getenv("CV_BENCH_KEEP")) std::printf("kept: %s\n", dir.c_str());
    else std::filesystem::remove_all(dir);
    return status;
}
