/*
 * Checks VerifyDatabase against the target of a complete sample build. The fixture runs the build,
 * a test may then alter the target file directly through SQLite, and VerifyAll compares it with
 * the sources and returns one verdict for each key and table. How many rows the build itself
 * refused is read from its history, so that expected gaps can be told from real differences.
 * Alterations have to come between the build and the call to VerifyAll, which opens the target
 * anew each time.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>

#include "builder/RegistrySources.h"
#include "builder/SampleBuild.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "transfer/RejectList.h"
#include "transfer/VerifyDb.h"

namespace cv {
namespace {

using test::SampleBuild;

// These must be spelled as in the history's database column, because verdicts and refused counts
// are joined on "KEY/table".
constexpr const char* kKeys[] = {"TALDB", "ARCHDB", "SCANDB", "PARTSDB", "LOGDB", "KELMSDB", "NIMBODB"};

// Verdicts by "KEY/table".
std::map<std::string, TableVerdict> VerifyAll(SampleBuild& s, const RejectList& rejects) {
    ado::Connection target(s.program->drives);
    target.Open("Provider=SQLite;Data Source=" + s.Target());
    builder::RegistrySources sources(s.program->data);
    VerifyRequest request{sources, target, s.program->config.ProviderKind, rejects, 5, BuildStamps(), {}};
    std::map<std::string, TableVerdict> verdicts;
    for (const char* key : kKeys) {
        // std::move is only a cast here: the map key is composed from sourceTable before the
        // assignment empties the verdict.
        for (TableVerdict& verdict : VerifyDatabase(request, key))
            verdicts[std::string(key) + "/" + verdict.sourceTable] = std::move(verdict);
    }
    return verdicts;
}

// The rows the build refused, by "KEY/table", from its history's copy counts.
std::map<std::string, long> RefusedByHistory(const builder::HistoryGrid& history) {
    // A table copied in full gets an entry of 0, so a missing entry means that the history has no
    // copy count for it.
    std::map<std::string, long> refused;
    for (int r = 1; r <= history.DataRows(); ++r) {
        const auto& cells = history.Row(r).cells;
        long copied = 0, total = 0;
        // sscanf returns 2 only when both numbers were read, which skips rows with another
        // comment. "Copy Complete 10  of 12" gives 2 refused.
        if (cells[2] == "Starting Transfer" &&
            std::sscanf(cells[3].c_str(), "Copy Complete %ld  of %ld", &copied, &total) == 2)
            refused[cells[0] + "/" + cells[1]] = total - copied;
    }
    return refused;
}

// Changes the file below the data-access layer. sqlite3_exec runs several statements separated by
// semicolons, and each is committed by itself unless the SQL opens a transaction.
void Exec(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

class VerifyDb : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running on a half-built target. The fixture is
    // made anew for each test, so one test's alterations do not reach the next.
    void SetUp() override { ASSERT_EQ(s.Window().BuildDatabase(), builder::CommandResult::Done); }
    SampleBuild s;
};

TEST_F(VerifyDb, AfterABuildOnlyTheRefusedRowsAreMissingAndEveryCopiedValueIsRight) {
    const auto verdicts = VerifyAll(s, RejectList());
    const auto refused = RefusedByHistory(s.Window().HistoryRows());
    ASSERT_FALSE(verdicts.empty());
    int equal = 0;
    for (const auto& [name, verdict] : verdicts) {
        SCOPED_TRACE(name);
        ASSERT_NE(verdict.state, TableState::Missing);
        // Fatal, because refused.at(name) below would throw for a table without a copy count.
        ASSERT_EQ(refused.count(name), 1u);
        // A source of 12 rows with 2 refused must leave 10 in the target.
        EXPECT_EQ(verdict.targetRows, verdict.sourceRows - refused.at(name));
        if (refused.at(name) == 0) {
            // Stamps and markers the build wrote after the copy included.
            EXPECT_EQ(verdict.state, TableState::Equal) << (verdict.differences.empty() ? "" : verdict.differences[0]);
            ++equal;
        } else {
            // Without the reject file, the refused rows are exactly the ones found missing.
            EXPECT_EQ(verdict.differingRows, refused.at(name));
            EXPECT_EQ(verdict.extraRows, 0);
            for (const std::string& difference : verdict.differences)
                EXPECT_TRUE(difference.find(": not in the target") != std::string::npos ||
                            difference.starts_with("the target holds"))
                    << difference;
        }
    }
    // Keeps the test from passing when hardly any table took the branch for complete copies.
    EXPECT_GT(equal, 5);
    // Tables with an identity column are matched by it, the others by their content.
    EXPECT_EQ(verdicts.at("TALDB/NEWMAIN").keyColumn, "ID");
    EXPECT_EQ(verdicts.at("TALDB/ALIAS").keyColumn, "");
}

// The same kind of change gives different verdicts. With a key the two rows are paired and count
// as one difference; without one nothing pairs them, so the change counts once as a missing row
// and once as an extra row.
TEST_F(VerifyDb, OneChangedValueIsFoundAndNamed) {
    Exec(s.Target(), "UPDATE [REFERENCE] SET [REFTYPE] = 'changed' WHERE [REFID] = 7");
    // ALIAS has no key column, so the row is picked by SQLite's own rowid.
    Exec(s.Target(), "UPDATE [ALIAS] SET [REALNAME] = 'changed' WHERE rowid = 4");
    const auto verdicts = VerifyAll(s, RejectList());
    const TableVerdict& keyed = verdicts.at("TALDB/REFERENCE");
    EXPECT_EQ(keyed.state, TableState::Differs);
    EXPECT_EQ(keyed.differingRows, 1);
    ASSERT_EQ(keyed.differences.size(), 1u);
    // rfind with position 0 can only match at the start, so it tests for a prefix. The value from
    // the source, which stands between the prefix and the ending, is left unchecked.
    EXPECT_EQ(keyed.differences[0].rfind("row 7 (REFID 7): REFTYPE should hold ", 0), 0u) << keyed.differences[0];
    EXPECT_TRUE(keyed.differences[0].ends_with("the target holds 'changed'")) << keyed.differences[0];
    // Without a key, the row the source holds is missing and the changed one matches none.
    const TableVerdict& unkeyed = verdicts.at("TALDB/ALIAS");
    EXPECT_EQ(unkeyed.state, TableState::Differs);
    EXPECT_EQ(unkeyed.differingRows, 1);
    EXPECT_EQ(unkeyed.extraRows, 1);
    ASSERT_EQ(unkeyed.differences.size(), 2u);
    EXPECT_EQ(unkeyed.differences[0].rfind("row 4: not in the target, which should hold ALIASNAME ", 0), 0u)
        << unkeyed.differences[0];
    EXPECT_EQ(unkeyed.differences[1].rfind("a target row matches no source row: ALIASNAME ", 0), 0u)
        << unkeyed.differences[1];
    EXPECT_TRUE(unkeyed.differences[1].ends_with("REALNAME 'changed'")) << unkeyed.differences[1];
}

// Raising the rowids from 1 and 3 to 1001 and 1003 puts those rows last when the table is read in
// rowid order, so a comparison by position would report differences.
TEST_F(VerifyDb, RowsWithoutAKeyAreEqualInAnyOrder) {
    // The first and third rows of ALIAS and HISTORY move to the end of their tables, values unchanged.
    for (const std::string table : {"ALIAS", "HISTORY"})
        Exec(s.Target(), "UPDATE [" + table + "] SET rowid = rowid + 1000 WHERE rowid IN (1, 3)");
    const auto verdicts = VerifyAll(s, RejectList());
    const auto refused = RefusedByHistory(s.Window().HistoryRows());
    for (const char* table : {"TALDB/ALIAS", "TALDB/HISTORY"}) {
        SCOPED_TRACE(table);
        const TableVerdict& verdict = verdicts.at(table);
        EXPECT_EQ(verdict.keyColumn, "");
        // Only the rows the build refused (HISTORY has one) are found missing.
        EXPECT_EQ(verdict.differingRows, refused.at(table)) << (verdict.differences.empty() ? "" : verdict.differences[0]);
        EXPECT_EQ(verdict.extraRows, 0);
    }
    // Only ALIAS can be Equal; the row refused in HISTORY keeps that table from it.
    EXPECT_EQ(verdicts.at("TALDB/ALIAS").state, TableState::Equal);
}

TEST_F(VerifyDb, RowsListedInTheRejectFileAreLeftOutAndOthersStillCount) {
    // Rows 3 and 9 of REFERENCE and row 2 of ALIAS are taken out of the target, as refused rows would be.
    Exec(s.Target(), "DELETE FROM [REFERENCE] WHERE [REFID] IN (3, 9); DELETE FROM [ALIAS] WHERE rowid = 2");
    // With an empty reject list the deleted rows count as missing, which shows that the later
    // Equal verdicts come from the list.
    auto verdicts = VerifyAll(s, RejectList());
    EXPECT_EQ(verdicts.at("TALDB/REFERENCE").differingRows, 2);
    EXPECT_EQ(verdicts.at("TALDB/ALIAS").differingRows, 1);
    EXPECT_EQ(verdicts.at("TALDB/ALIAS").extraRows, 0);

    testsupport::TempFolder folder;
    const std::string file = folder.File("target.db.rejects.tsv");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before it is loaded. Binary mode keeps the line ends as written: the ALIAS line ends in CR
    // LF and the others in LF, and both must be read. The tabs inside values are written as a
    // backslash and a t, so they do not split a column.
    std::ofstream(file, std::ios::binary)
        << "Database\tSource table\tSQL table\tRow\tKey\tColumn\tReason\tValues\n"
        << "TALDB\tREFERENCE\tREFERENCE\t3\tREFID=3\tREFTYPE\tThe value \\t is wrong\tx\\ty\n"
        << "TALDB\tREFERENCE\tREFERENCE\t9\tREFID=9\t\tDisk full\t\n"
        << "TALDB\tALIAS\tALIAS\t2\tALIASNAME=x\t\treason\tvalues\r\n"
        // The same table of another database does not excuse these rows.
        << "ARCHDB\tREFERENCE\tREFERENCE-ARCH\t5\t\t\t\t\n";
    const RejectList rejects = RejectList::Load(file);
    // Five lines were written, but the heading is not an entry.
    EXPECT_EQ(rejects.Size(), 4u);
    verdicts = VerifyAll(s, rejects);
    for (const char* table : {"TALDB/REFERENCE", "TALDB/ALIAS"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(verdicts.at(table).state, TableState::Equal);
        EXPECT_EQ(verdicts.at(table).differingRows, 0);
    }
    // Rows 3 and 9; the ARCHDB entry for row 5 is not counted here.
    EXPECT_EQ(verdicts.at("TALDB/REFERENCE").rejectedRows, 2);

    // A row listed as refused that is in the target after all is named.
    const RejectList tooMany = [&] {
        // Works on a copy, so the entries loaded from the file stay in force and the two added
        // rows are the only ones listed wrongly.
        RejectList list = rejects;
        list.Add("TALDB", "REFERENCE", 4);
        list.Add("TALDB", "ALIAS", 5);
        return list;
    }();
    verdicts = VerifyAll(s, tooMany);
    // std::pair deduces const char* for both members, so the two elements share one type despite
    // literals of different lengths. A keyed table's message also names the key value, an unkeyed
    // one only the row number.
    for (const auto& [table, named] : {std::pair{"TALDB/REFERENCE", "row 4 (REFID 4), listed as refused, is in the target: "},
                                       std::pair{"TALDB/ALIAS", "row 5, listed as refused, is in the target: "}}) {
        SCOPED_TRACE(table);
        const TableVerdict& verdict = verdicts.at(table);
        EXPECT_EQ(verdict.state, TableState::Differs);
        // The row found despite its listing counts as extra, not as differing.
        EXPECT_EQ(verdict.extraRows, 1);
        ASSERT_EQ(verdict.differences.size(), 2u);
        EXPECT_EQ(verdict.differences[1].rfind(named, 0), 0u) << verdict.differences[1];
    }
}

}  // namespace
}  // namespace cv
