// Writable Jet-style copies of genuine Access files and of Jet-style files.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dbaccess/ConversionTemporary.h"
#include "dbaccess/JetFileConversion.h"
#include "platform/ErrorNumbers.h"
#include "platform/ado/AdoTestSupport.h"
#include "platform/ado/Catalog.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/mdb/RealMdb.h"
#include "platform/ado/sqlite/SqliteFactory.h"
#include "platform/os/DriveMap.h"
#include "support/CliProcess.h"
#include "support/CliRunner.h"

namespace cv::ado::test {
namespace {

namespace fs = std::filesystem;

// The tests pass host paths, so no drive is mapped. The two folders are only named, not created,
// which keeps them out of the directory listings checked below.
DriveMap NoDrives(const TempFolder& folder) { return DriveMap(folder.File("drives"), folder.File("unc")); }

void OpenJet(Connection& connection, const std::string& path) {
    connection.SetProvider("Microsoft.Jet.OLEDB.4.0");
    connection.Open("Data Source=" + path, "Admin", "");
}

// Returns a word for a missing property instead of raising an error, so that two columns can be
// compared even when one of them lacks it.
std::string PropertyText(Column& column, const char* name) {
    for (auto& property : column.Properties())
        if (property.Name() == name) return property.Value().CStr();
    return "absent";
}

std::vector<std::string> FilesIn(const TempFolder& folder) {
    std::vector<std::string> names;
    // "x" is never created; its path only serves to reach the folder itself. The names are sorted
    // because a directory is listed in no particular order.
    for (const auto& entry : fs::directory_iterator(fs::path(folder.File("x")).parent_path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::vector<Variant>> Rows(Connection& connection, const std::string& table) {
    Recordset rs;
    // There is no ORDER BY on purpose: rows come as the provider delivers them, so comparing two
    // results by index also checks their order.
    rs.Open("SELECT * FROM " + connection.QuoteIdentifier(table), connection);
    std::vector<std::vector<Variant>> rows;
    for (; !rs.Eof(); rs.MoveNext()) {
        std::vector<Variant> row;
        for (auto& field : rs.Fields()) row.push_back(field.Value());
        rows.push_back(std::move(row));
    }
    return rows;
}

// Every user table of the copy has the source's columns (type, size, required, counter,
// zero-length rule) and the source's rows in the same order with the same values.
void ExpectSameDatabase(Connection& source, Connection& copy) {
    Catalog from, to;
    from.SetActiveConnection(source);
    to.SetActiveConnection(copy);
    std::vector<std::string> sourceTables, copyTables;
    // Only entries of type TABLE are compared, which leaves out system tables and views.
    for (auto& table : from.Tables())
        if (table.Type() == "TABLE") sourceTables.push_back(table.Name());
    for (auto& table : to.Tables())
        if (table.Type() == "TABLE") copyTables.push_back(table.Name());
    // A failing ASSERT leaves this helper but not the test that called it, which goes on with its
    // next check.
    ASSERT_EQ(copyTables, sourceTables);
    for (const std::string& name : sourceTables) {
        SCOPED_TRACE(name);
        auto& a = from.Tables().Item(name).Columns();
        auto& b = to.Tables().Item(name).Columns();
        // The loop below uses one index for both tables, so the counts must agree before it
        // starts.
        ASSERT_EQ(b.Count(), a.Count());
        for (size_t i = 0; i < a.Count(); ++i) {
            SCOPED_TRACE(a[i].Name());
            EXPECT_EQ(b[i].Name(), a[i].Name());
            // Fixed-size binary becomes a long binary: the Jet-style DDL has one binary type.
            EXPECT_EQ(b[i].Type(), a[i].Type() == type::kVarBinary ? type::kLongVarBinary : a[i].Type());
            // The size is compared just for short text, where it is the limit declared for the
            // column, such as the 20 in TEXT(20).
            if (IsTextType(a[i].Type()) && !IsLongTextType(a[i].Type())) {
                EXPECT_EQ(b[i].DefinedSize(), a[i].DefinedSize());
            }
            EXPECT_EQ(PropertyText(b[i], kPropNullable), PropertyText(a[i], kPropNullable));
            if (a[i].Type() == type::kInteger) {
                EXPECT_EQ(PropertyText(b[i], kPropAutoincrement), PropertyText(a[i], kPropAutoincrement));
            }
            if (IsTextType(a[i].Type())) {
                // A source column may lack the zero-length property altogether. The copy must then
                // have it and say False, meaning that empty text is refused.
                const std::string allow = PropertyText(a[i], kPropAllowZeroLength);
                EXPECT_EQ(PropertyText(b[i], kPropAllowZeroLength), allow == "absent" ? "False" : allow);
            }
        }
        const auto sourceRows = Rows(source, name);
        const auto copyRows = Rows(copy, name);
        // Stops before the cell loop, which would otherwise read past the end of a shorter copy.
        ASSERT_EQ(copyRows.size(), sourceRows.size());
        for (size_t r = 0; r < sourceRows.size(); ++r)
            for (size_t c = 0; c < sourceRows[r].size(); ++c)
                EXPECT_TRUE(copyRows[r][c] == sourceRows[r][c])
                    << "row " << r << " column " << c << ": " << TypeName(copyRows[r][c].type()) << " "
                    << (copyRows[r][c].IsNull() ? "Null" : copyRows[r][c].CStr()) << " vs "
                    << TypeName(sourceRows[r][c].type()) << " "
                    << (sourceRows[r][c].IsNull() ? "Null" : sourceRows[r][c].CStr());
    }
}

class GenuineConversion : public ::testing::TestWithParam<const char*> {};

TEST_P(GenuineConversion, KeepsEveryTableColumnAndValue) {
    CV_REQUIRE_REALMDB();
    TempFolder folder;
    const std::string copyPath = folder.File("COPY.MDB");
    std::vector<std::string> heard;
    // The callback is expected once per table, so the number of calls has to equal the number of
    // tables in the report.
    const ConversionReport report =
        ConvertToJetStyle(NoDrives(folder), RealMdb(GetParam()), copyPath,
                          [&](const TableConversion& table) { heard.push_back(table.table); });
    // Both checks are needed: the first rules out refused rows, the second rows that were read but
    // dropped without being counted.
    EXPECT_EQ(report.RowsRefused(), 0);
    EXPECT_EQ(report.RowsCopied(), report.RowsRead());
    ASSERT_EQ(heard.size(), report.tables.size());

    Connection source, copy;
    OpenRealMdb(source, GetParam());
    OpenJet(copy, copyPath);
    ExpectSameDatabase(source, copy);

    // Looked at while both connections are still open, so a side file made by opening the copy
    // would show up as well.
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"COPY.MDB"}) << "no temporary file is left";
}

// Tests are named File0, File1 and so on by index, because GoogleTest allows no slashes or dots in
// a test name.
INSTANTIATE_TEST_SUITE_P(Files, GenuineConversion,
                         ::testing::Values("jackcess/V2003_testV2003.mdb", "jackcess/V1997_testV1997.mdb",
                                           "ucanaccess/weirdObjectNames.mdb"),
                         [](const auto& info) { return "File" + std::to_string(info.index); });

TEST(JetFileConversion, GenuineTableBecomesAWritableSourceWithJetTypes) {
    CV_REQUIRE_REALMDB();
    TempFolder folder;
    const std::string copyPath = folder.File("TALDB.MDB");
    const ConversionReport report =
        ConvertToJetStyle(NoDrives(folder), RealMdb("jackcess/V2003_testV2003.mdb"), copyPath);
    ASSERT_EQ(report.tables.size(), 4u);
    EXPECT_EQ(report.tables[0].table, "Table1");
    EXPECT_EQ(report.tables[0].rowsCopied, 2);

    Connection copy;
    OpenJet(copy, copyPath);
    Catalog catalog;
    catalog.SetActiveConnection(copy);
    std::vector<std::pair<int, int32_t>> types;
    for (auto& column : catalog.Tables()["Table1"].Columns()) types.emplace_back(column.Type(), column.DefinedSize());
    // Pairs of ADO type number and size in column order: two texts, byte, short, long, double,
    // date, currency and boolean. The eighth, [H], is the currency column updated below.
    const std::vector<std::pair<int, int32_t>> expected = {{202, 50}, {202, 100}, {17, 1}, {2, 2}, {3, 4},
                                                           {5, 8},    {7, 8},     {6, 8},  {11, 2}};
    EXPECT_EQ(types, expected);
    EXPECT_EQ(PropertyText(catalog.Tables()["Table3"].Columns()[0], kPropAutoincrement), "True");

    // Starting at -1 shows whether Execute really stores a count.
    int32_t affected = -1;
    copy.Execute("UPDATE [Table1] SET [A] = 'changed', [H] = 12.5 WHERE [C] = 2", &affected);
    EXPECT_EQ(affected, 1);
    const auto rows = Rows(copy, "Table1");
    EXPECT_EQ(rows[0][0], Variant(std::string("changed")));
    // Currency holds ten-thousandths as a whole number, so 12.5 becomes 125000.
    EXPECT_EQ(rows[0][7], Variant(Currency{125000}));
}

// A Jet-style source made here: every type, a required column, a zero-length rule and counter
// values with a gap from a deleted row.
void MakeJetStyleSource(const std::string& path) {
    sqlite::CreateJetStyleFile(path);
    Connection connection;
    OpenJet(connection, path);
    connection.Execute("CREATE TABLE [Order Lines] ([ID] COUNTER, [NAME] TEXT(20) NOT NULL, [NOTE] MEMO, "
                       "[QTY] SHORT, [SMALL] BYTE, [PRICE] CURRENCY, [WHEN] DATETIME, [OK] YESNO, [RATE] SINGLE, "
                       "[DATA] LONGBINARY, [G] GUID, [D] DECIMAL(10,2), [X] DOUBLE)");
    Catalog catalog;
    catalog.SetActiveConnection(connection);
    // The rule has to be set before the rows go in, as one of them stores an empty NAME.
    catalog.Tables()["Order Lines"].Columns()["NAME"].PropertyItem(kPropAllowZeroLength).SetValue(Variant(true));
    // The counter gives 'first' 1, 'gone' 2 and the empty name 3. Deleting 'gone' leaves a gap at
    // 2, and the row added through the recordset below gets 4.
    for (const char* sql :
         {"INSERT INTO [Order Lines] ([NAME], [NOTE], [QTY], [SMALL], [PRICE], [WHEN], [OK], [RATE], [G], [D], [X]) "
          "VALUES ('first', 'a long note', -3, 255, 12.3456, #3/2/2004 10:30:00#, True, 1.5, "
          "'{6B29FC40-CA47-1067-B31D-00DD010662DA}', 12.25, 0.1)",
          "INSERT INTO [Order Lines] ([NAME]) VALUES ('gone')",
          "INSERT INTO [Order Lines] ([NAME], [OK]) VALUES ('', False)",
          "DELETE FROM [Order Lines] WHERE [NAME] = 'gone'"})
        connection.Execute(sql);
    // The binary value goes in through a recordset instead of SQL text. It starts with a zero
    // byte, so code that treated it as a C string would lose all of it.
    Recordset rs;
    rs.Open("SELECT * FROM [Order Lines]", connection, CursorType::Keyset, LockType::Optimistic);
    rs.AddNew();
    rs.Fields()["NAME"] = Variant(std::string("blob"));
    rs.Fields()["DATA"] = Variant(Bytes{0, 1, 2, 255});
    rs.Update();
}

TEST(JetFileConversion, JetStyleFileRoundTripKeepsCounterValues) {
    TempFolder folder;
    const std::string sourcePath = folder.File("SOURCE.MDB");
    const std::string copyPath = folder.File("COPY.MDB");
    MakeJetStyleSource(sourcePath);
    const ConversionReport report = ConvertToJetStyle(NoDrives(folder), sourcePath, copyPath);
    ASSERT_EQ(report.tables.size(), 1u);
    EXPECT_EQ(report.tables[0].rowsCopied, 3);

    Connection source, copy;
    OpenJet(source, sourcePath);
    OpenJet(copy, copyPath);
    ExpectSameDatabase(source, copy);
    std::vector<Variant> ids;
    for (const auto& row : Rows(copy, "Order Lines")) ids.push_back(row[0]);
    // The copy keeps the source's counter values; numbering the rows afresh would give 1, 2, 3 and
    // break references to them from other tables.
    EXPECT_EQ(ids, (std::vector<Variant>{Variant(1), Variant(3), Variant(4)}));
    // The counter carries on past the copied values.
    copy.Execute("INSERT INTO [Order Lines] ([NAME]) VALUES ('next')");
    EXPECT_EQ(Rows(copy, "Order Lines").back()[0], Variant(5));
}

TEST(JetFileConversion, RowsTheCopyRefusesAreCountedAndTheRestArrive) {
    TempFolder folder;
    const std::string sourcePath = folder.File("SOURCE.MDB");
    sqlite::CreateJetStyleFile(sourcePath);
    {
        // The block closes this connection before the conversion opens the file.
        Connection connection;
        OpenJet(connection, sourcePath);
        connection.Execute("CREATE TABLE [T] ([K] LONG, [NAME] TEXT(10))");
        Catalog catalog;
        catalog.SetActiveConnection(connection);
        auto& name = catalog.Tables()["T"].Columns()["NAME"];
        name.PropertyItem(kPropAllowZeroLength).SetValue(Variant(true));
        connection.Execute("INSERT INTO [T] ([K], [NAME]) VALUES (1, 'kept')");
        // This row becomes the one refused: it is valid when stored, but the copy takes over the
        // tightened rule and checks it on insertion.
        connection.Execute("INSERT INTO [T] ([K], [NAME]) VALUES (2, '')");
        connection.Execute("INSERT INTO [T] ([K], [NAME]) VALUES (3, 'kept too')");
        // Rows already stored keep their empty text when the rule is tightened afterwards.
        name.PropertyItem(kPropAllowZeroLength).SetValue(Variant(false));
    }
    const std::string copyPath = folder.File("COPY.MDB");
    const ConversionReport report = ConvertToJetStyle(NoDrives(folder), sourcePath, copyPath);
    ASSERT_EQ(report.tables.size(), 1u);
    const TableConversion& table = report.tables[0];
    // The counts must add up: 3 read = 2 copied + 1 refused.
    EXPECT_EQ(table.rowsRead, 3);
    EXPECT_EQ(table.rowsCopied, 2);
    EXPECT_EQ(table.rowsRefused, 1);
    ASSERT_EQ(table.refusals.size(), 1u);
    // Rows are numbered from 1 in the order they are read, so the row with K = 2 is reported as 2.
    EXPECT_EQ(table.refusals[0].row, 2);
    EXPECT_EQ(table.refusals[0].number, err::kIntegrityViolation);
    EXPECT_FALSE(table.refusals[0].reason.empty());

    Connection copy;
    OpenJet(copy, copyPath);
    const auto rows = Rows(copy, "T");
    ASSERT_EQ(rows.size(), 2u);
    // The row after the refused one has moved up to index 1, which shows that the conversion went
    // on past the refusal.
    EXPECT_EQ(rows[1][1], Variant(std::string("kept too")));
}

TEST(JetFileConversion, AnExistingDestinationIsReplacedOnlyWhenAsked) {
    TempFolder folder;
    const std::string sourcePath = folder.File("SOURCE.MDB");
    const std::string copyPath = folder.File("COPY.MDB");
    MakeJetStyleSource(sourcePath);
    // The destination holds plain text, not a database, so it is enough to read the bytes back to
    // see whether it was touched.
    std::ofstream(copyPath) << "keep me";
    const DriveMap drives = NoDrives(folder);

    // Uses try and catch instead of ErrorNumberOf because the message matters here: it has to name
    // the file that was in the way.
    try {
        ConvertToJetStyle(drives, sourcePath, copyPath);
        ADD_FAILURE() << "an existing destination was overwritten";
    } catch (const ComError& error) {
        EXPECT_NE(error.Description().find(copyPath), std::string::npos) << error.Description();
    }
    std::ifstream kept(copyPath);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");

    // Converting a file onto itself would lose the original.
    EXPECT_NE(ErrorNumberOf([&] { ConvertToJetStyle(drives, sourcePath, sourcePath, {}, {.overwrite = true}); }), 0);

    // The three rows also show that the source came through the refused conversion onto itself
    // undamaged.
    const ConversionReport report = ConvertToJetStyle(drives, sourcePath, copyPath, {}, {.overwrite = true});
    EXPECT_EQ(report.RowsCopied(), 3);
    Connection copy;
    OpenJet(copy, copyPath);
    EXPECT_EQ(Rows(copy, "Order Lines").size(), 3u);
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"COPY.MDB", "SOURCE.MDB"}));
}

TEST(JetFileConversion, AFailedConversionLeavesNoDestination) {
    TempFolder folder;
    const std::string missing = folder.File("MISSING.MDB");
    try {
        ConvertToJetStyle(NoDrives(folder), missing, folder.File("COPY.MDB"));
        ADD_FAILURE() << "a missing source was converted";
    } catch (const ComError& error) {
        EXPECT_NE(error.Description().find(missing), std::string::npos) << error.Description();
    }
    // The folder must be quite empty: no destination, no unfinished copy, and no empty file
    // created by trying to open the missing source.
    EXPECT_TRUE(FilesIn(folder).empty());
}

TEST(JetFileConversion, CommandLinePrintsEachTableAndRefusesToOverwrite) {
    CV_REQUIRE_REALMDB();
    TempFolder folder;
    // Runs the program through the shell and returns its exit status with all it printed; 2>&1
    // joins error messages to the normal output so that both can be searched.
    auto run = [](const std::string& arguments) {
        std::string out;
        FILE* pipe = ::popen((std::string(CV_CLI_PATH) + " convert-mdb " + arguments + " 2>&1").c_str(), "r");
        std::array<char, 4096> buffer{};
        while (size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
        // pclose waits for the program to end, so it has to come after the output was read to its
        // end; a program blocked on a full pipe would never finish.
        return std::make_pair(WEXITSTATUS(::pclose(pipe)), out);
    };
    // The single quotes keep the shell from splitting paths that contain spaces.
    const std::string arguments =
        "'" + RealMdb("jackcess/V2003_testV2003.mdb") + "' '" + folder.File("TALDB.MDB") + "'";
    const auto [status, out] = run(arguments);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("Table1: 2 of 2 rows copied\n"), std::string::npos) << out;
    EXPECT_NE(out.find("total: "), std::string::npos) << out;

    // The order of the runs matters: the first one creates the destination that this one must
    // refuse to replace and the last one may.
    const auto [again, message] = run(arguments);
    EXPECT_EQ(again, 1);
    EXPECT_NE(message.find("already exists"), std::string::npos) << message;
    EXPECT_EQ(run(arguments + " --overwrite").first, 0);
}

// A Jet-style source with one table of 2^doublings rows, so that a conversion of it takes a while.
void MakeLargeJetStyleSource(const std::string& path, int doublings) {
    sqlite::CreateJetStyleFile(path);
    Connection connection;
    OpenJet(connection, path);
    connection.Execute("CREATE TABLE [Lines] ([K] LONG, [NAME] TEXT(50))");
    connection.Execute("INSERT INTO [Lines] ([K], [NAME]) VALUES (0, 'line')");
    // Each pass copies all rows with K raised by the number of rows so far: 0, then 0 to 1, then 0
    // to 3. K thus runs from 0 to 2^doublings - 1 without repeats. Doublings must not exceed 31,
    // or 1 << i and K would no longer fit.
    for (int i = 0; i < doublings; ++i)
        connection.Execute("INSERT INTO [Lines] ([K], [NAME]) SELECT [K] + " + std::to_string(1 << i) +
                           ", [NAME] FROM [Lines]");
}

// The unfinished copies beside a destination in folder.
std::vector<std::string> Unfinished(const TempFolder& folder) {
    std::vector<std::string> names = FilesIn(folder);
    // Journals carry the marker in their names too and stay in the list; AwaitUnfinishedCopy skips
    // them itself.
    std::erase_if(names, [](const std::string& name) { return name.find(".converting-") == std::string::npos; });
    return names;
}

// Waits until a conversion has made an unfinished copy other than those in before; empty when none
// comes within a minute (or the process ends first).
std::string AwaitUnfinishedCopy(const TempFolder& folder, testsupport::CliProcess& process,
                                const std::vector<std::string>& before = {}) {
    // 12000 rounds of 5 ms make up the minute. The check on the process ends the wait early when
    // the conversion has failed or finished.
    for (int i = 0; i < 12000 && process.Running(); ++i) {
        for (const std::string& name : Unfinished(folder))
            if (std::find(before.begin(), before.end(), name) == before.end() && name.find("-journal") == std::string::npos)
                return name;
        ::usleep(5000);
    }
    return {};
}

// A conversion stopped by SIGINT, SIGTERM or SIGHUP removes its unfinished copy, writes no
// destination and exits 128 + the signal's number.
TEST(JetFileConversion, SignalledConversionLeavesNothingBehind) {
    // The program's output goes to a folder of its own, because the checks below compare the
    // complete contents of the first one.
    TempFolder folder, logs;
    const std::string source = folder.File("SOURCE.MDB");
    // 20 doublings give 1,048,576 rows, enough work for the signal to arrive while the copy is
    // still being written.
    MakeLargeJetStyleSource(source, 20);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        testsupport::CliProcess conversion({"convert-mdb", source, folder.File("COPY.MDB")}, logs.File("out"));
        // Waits for the unfinished copy first; a signal sent earlier would find nothing to remove
        // and prove nothing.
        ASSERT_FALSE(AwaitUnfinishedCopy(folder, conversion).empty()) << logs.Read("out");
        conversion.Signal(signal);
        // On Linux this means 130 for SIGINT, 143 for SIGTERM and 129 for SIGHUP.
        EXPECT_EQ(conversion.Wait(), 128 + signal) << logs.Read("out");
        EXPECT_NE(logs.Read("out").find("stopped on request"), std::string::npos) << logs.Read("out");
        // Only the source may remain. The next round depends on it, since it runs without
        // --overwrite and would be refused if a destination existed.
        EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"SOURCE.MDB"});
    }
}

// A killed conversion cannot tidy up; the next conversion into the same file removes what it left,
// and says so. A copy that a running conversion is writing is never taken for a leftover.
TEST(JetFileConversion, NextConversionRemovesAKilledOnesCopyButNotARunningOnes) {
    TempFolder folder, logs;
    const std::string large = folder.File("LARGE.MDB");
    const std::string small = folder.File("SMALL.MDB");
    const std::string copy = folder.File("COPY.MDB");
    MakeLargeJetStyleSource(large, 20);
    MakeJetStyleSource(small);

    {
        testsupport::CliProcess killed({"convert-mdb", large, copy}, logs.File("killed"));
        ASSERT_FALSE(AwaitUnfinishedCopy(folder, killed).empty()) << logs.Read("killed");
        killed.Signal(SIGKILL);
        // SIGKILL cannot be caught, so there is no exit status of the program's own; Wait reports
        // such an end as the negative signal number.
        EXPECT_EQ(killed.Wait(), -SIGKILL);
    }
    const std::vector<std::string> left = Unfinished(folder);
    ASSERT_FALSE(left.empty());
    // Another source is used on purpose: leftovers are found by the destination's name, whatever
    // was being converted into it.
    const auto next = testsupport::RunCli({"convert-mdb", small, copy});
    EXPECT_EQ(next.status, 0) << next.out;
    // left is sorted, and a journal's name is the copy's name with an ending, so the first entry
    // is the copy itself.
    EXPECT_NE(next.out.find("removed '" + folder.File(left[0]) + "', left by an interrupted conversion"),
              std::string::npos)
        << next.out;
    EXPECT_TRUE(Unfinished(folder).empty());

    // --overwrite is needed from here on because the conversion before has created COPY.MDB.
    testsupport::CliProcess running({"convert-mdb", large, copy, "--overwrite"}, logs.File("running"));
    const std::string writing = AwaitUnfinishedCopy(folder, running);
    ASSERT_FALSE(writing.empty()) << logs.Read("running");
    const auto meanwhile = testsupport::RunCli({"convert-mdb", small, copy, "--overwrite"});
    EXPECT_EQ(meanwhile.status, 0) << meanwhile.out;
    EXPECT_TRUE(fs::exists(folder.File(writing))) << "the copy a running conversion writes was removed";
    // That the file survived means something only if its writer was still at work, so the test
    // fails here if the large conversion ended too soon.
    ASSERT_TRUE(running.Running()) << "the large conversion has ended:\n" << logs.Read("running");
    running.Signal(SIGTERM);
    EXPECT_EQ(running.Wait(), 128 + SIGTERM) << logs.Read("running");
    // COPY.MDB comes from the small conversion; the stopped one has removed its own unfinished
    // file and left the finished copy in place.
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"COPY.MDB", "LARGE.MDB", "SMALL.MDB"}));
}

// Copies no process holds: one whose writer is gone goes at once, with its journal; one that may
// still be in the making (young, and its writer runs or is not named) stays; an old one goes
// whoever has its writer's id now. Other names beside the destination are never touched.
TEST(JetFileConversion, UnheldCopiesAreRemovedUnlessTheyMayStillBeInTheMaking) {
    TempFolder folder;
    // A child that ends at once provides a process id that is no longer in use. It leaves by _exit
    // so that it does not run the exit handlers or flush the buffers it inherited from the test.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    // Until it is waited for, an ended child remains as a zombie and its id still counts as
    // existing.
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string running = std::to_string(::getpid());
    // A name carries the writer's process id and a hexadecimal part, or the latter alone.
    // "notes.txt" does not fit that form and OTHER.MDB is a different destination, so both stay
    // although they are old. The test's own id stands for a writer that is running.
    const struct {
        std::string name;
        bool old;
        bool removed;
    } cases[] = {
        {"COPY.MDB.converting-" + std::to_string(gone) + "-0123abcd", false, true},
        {"COPY.MDB.converting-" + std::to_string(gone) + "-0123abcd-journal", false, true},
        {"COPY.MDB.converting-" + running + "-4567cdef", false, false},
        {"COPY.MDB.converting-" + running + "-89abcdef", true, true},
        {"COPY.MDB.converting-0badf00d", false, false},
        {"COPY.MDB.converting-deadbeef", true, true},
        {"COPY.MDB.converting-notes.txt", true, false},
        {"OTHER.MDB.converting-" + std::to_string(gone) + "-0123abcd", true, false},
    };
    for (const auto& c : cases) {
        folder.Write(c.name, "x");
        // Sets the time of last change back five minutes, which has to count as old; the other
        // files were written a moment ago and count as young.
        if (c.old) fs::last_write_time(folder.File(c.name), fs::file_time_type::clock::now() - std::chrono::minutes(5));
    }
    const std::vector<std::string> removed = RemoveAbandonedConversions(folder.File("COPY.MDB"));
    for (const auto& c : cases) EXPECT_EQ(fs::exists(folder.File(c.name)), !c.removed) << c.name;
    // Four files go but three are reported: the journal is removed along with its copy and gets no
    // entry of its own.
    EXPECT_EQ(removed.size(), 3u);
}

}  // namespace
}  // namespace cv::ado::test
