#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/sqlite/SqliteFactory.h"
#include "platform/variant/Conversions.h"
#include "support/TempFolder.h"
#include "transfer/TableComparison.h"

namespace cv {
namespace {

using Row = std::vector<std::pair<const char*, Variant>>;

// A Jet-style source and an embedded target; rows are added in the order given.
class TableComparison : public ::testing::Test {
protected:
    void SetUp() override {
        ado::sqlite::CreateJetStyleFile(folder.File("source.mdb"));
        source.SetProvider("Microsoft.Jet.OLEDB.4.0");
        source.Open(folder.File("source.mdb"));
        target.SetProvider("SQLite");
        target.Open(folder.File("target.db"));
    }
    static void Add(ado::Connection& c, const std::string& table, const Row& row) {
        ado::Recordset rs;
        rs.Open("SELECT * FROM [" + table + "]", c, ado::CursorType::Keyset, ado::LockType::Optimistic);
        rs.AddNew();
        for (const auto& [name, value] : row) rs.Fields().Find(name)->SetValue(value);
        rs.Update();
    }
    TableVerdict Compare(const std::string& table, const std::function<bool(int64_t)>& rejected = [](int64_t) { return false; }) {
        return CompareTable(*source.Session(), *target.Session(), table, table, rejected, 5);
    }
    static std::string Listed(const TableVerdict& verdict) {
        std::string text;
        for (const std::string& line : verdict.differences) text += line + "\n";
        return text;
    }
    testsupport::TempFolder folder;
    ado::Connection source;
    ado::Connection target;
};

// T: an identity column, matched by key. The target's key column is a plain integer, as a server's
// identity column without a unique index is: it can hold a key twice.
class KeyedTable : public TableComparison {
protected:
    void SetUp() override {
        TableComparison::SetUp();
        source.Execute("CREATE TABLE [T] ([ID] COUNTER, [NAME] TEXT(10), [WHEN] DATETIME)");
        target.Execute("CREATE TABLE [T] ([ID] Int NOT NULL, [NAME] VARCHAR(10) NULL, [WHEN] DATETIME NOT NULL)");
    }
    void AddT(ado::Connection& c, int id, const Variant& when) {
        Add(c, "T", {{"ID", Variant(int32_t{id})}, {"NAME", Variant("n" + std::to_string(id))}, {"WHEN", when}});
    }
};

TEST_F(KeyedTable, RowsOutOfKeyOrderInTheSourceAreFoundByTheirKey) {
    // The source gives its rows out of key order (as a genuine file may); the target holds them sorted.
    const Variant day(Date{DateSerial(2004, 3, 2)});
    // A missing date is copied as 1 January 1900.
    for (int id : {5, 2, 9, 7, 1}) AddT(source, id, id == 7 ? Variant::Null() : day);
    for (int id : {1, 2, 5, 7, 9}) AddT(target, id, id == 7 ? Variant(Date{DateSerial(1900, 1, 1)}) : day);
    TableVerdict verdict = Compare("T");
    EXPECT_EQ(verdict.state, TableState::Equal) << Listed(verdict);
    EXPECT_EQ(verdict.keyColumn, "ID");
    EXPECT_EQ(verdict.sourceRows, 5);
    EXPECT_EQ(verdict.targetRows, 5);

    target.Execute("UPDATE [T] SET [NAME] = 'other' WHERE [ID] = 2");
    target.Execute("DELETE FROM [T] WHERE [ID] = 1");
    verdict = Compare("T");
    EXPECT_EQ(verdict.state, TableState::Differs);
    EXPECT_EQ(verdict.differingRows, 2);
    EXPECT_EQ(verdict.extraRows, 0);
    EXPECT_EQ(Listed(verdict),
              "the target holds 4 rows, the source 5 of which 0 were refused\n"
              "row 2 (ID 2): NAME should hold 'n2' (source 'n2'), the target holds 'other'\n"
              "row 5 (ID 1): not in the target\n");

    // Listed as refused, the missing row is expected absent; the changed one still differs.
    verdict = Compare("T", [](int64_t position) { return position == 5; });
    EXPECT_EQ(verdict.rejectedRows, 1);
    EXPECT_EQ(verdict.differingRows, 1);
}

TEST_F(KeyedTable, AddedRepeatedAndRefusedRowsInTheTargetAreNamed) {
    const Variant day(Date{DateSerial(2004, 3, 2)});
    for (int id : {5, 2, 9, 7, 1}) AddT(source, id, day);
    // Every source row, one key twice and one key no source row has.
    for (int id : {1, 2, 5, 5, 7, 9, 12}) AddT(target, id, day);
    TableVerdict verdict = Compare("T");
    EXPECT_EQ(verdict.state, TableState::Differs);
    EXPECT_EQ(verdict.differingRows, 0);
    EXPECT_EQ(verdict.extraRows, 2);
    // Keys 1, 2 and 7 come out of order and claim their rows, which the walk had passed over.
    EXPECT_EQ(Listed(verdict),
              "the target holds 7 rows, the source 5 of which 0 were refused\n"
              "target row ID 5 repeats the key of row 1: ID '5', NAME 'n5', WHEN '02/03/2004'\n"
              "target row ID 12 matches no source row: ID '12', NAME 'n12', WHEN '02/03/2004'\n");

    // Rows listed as refused that are in the target after all: one in key order, one out of it.
    target.Execute("DELETE FROM [T] WHERE [ID] IN (5, 12)");
    AddT(target, 5, day);
    verdict = Compare("T", [](int64_t position) { return position == 3 || position == 5; });
    EXPECT_EQ(verdict.extraRows, 2);
    EXPECT_EQ(Listed(verdict),
              "the target holds 5 rows, the source 5 of which 2 were refused\n"
              "row 3 (ID 9), listed as refused, is in the target: ID '9', NAME 'n9', WHEN '02/03/2004'\n"
              "row 5 (ID 1), listed as refused, is in the target: ID '1', NAME 'n1', WHEN '02/03/2004'\n");
}

// S: no identity column, compared as a multiset of rows.
class UnkeyedTable : public TableComparison {
protected:
    void SetUp() override {
        TableComparison::SetUp();
        source.Execute("CREATE TABLE [S] ([NAME] TEXT(10), [NOTE] MEMO)");
        target.Execute("CREATE TABLE [S] ([NAME] VARCHAR(10) NULL, [NOTE] NTEXT NULL)");
    }
    // A Null memo is copied as the empty text.
    void AddS(ado::Connection& c, const std::string& name, const Variant& note = Variant("")) {
        Add(c, "S", {{"NAME", Variant(name)}, {"NOTE", note}});
    }
};

TEST_F(UnkeyedTable, RowsMatchInAnyOrderAndTheUnmatchedOnesAreNamedWithTheirValues) {
    for (const char* name : {"a", "b", "c", "c", "d"}) AddS(source, name, Variant::Null());
    // The same rows in another order, as a server may return them.
    for (const char* name : {"d", "c", "a", "c", "b"}) AddS(target, name);
    TableVerdict verdict = Compare("S");
    EXPECT_EQ(verdict.state, TableState::Equal) << Listed(verdict);
    EXPECT_EQ(verdict.keyColumn, "");
    EXPECT_EQ(verdict.targetRows, 5);

    // A changed value is a source row missing and a target row matching none; a row the target
    // holds once too often repeats its source row.
    target.Execute("UPDATE [S] SET [NAME] = 'changed' WHERE [NAME] = 'b'");
    AddS(target, "a");
    verdict = Compare("S");
    EXPECT_EQ(verdict.state, TableState::Differs);
    EXPECT_EQ(verdict.differingRows, 1);
    EXPECT_EQ(verdict.extraRows, 2);
    EXPECT_FALSE(verdict.countsAtLeast);
    EXPECT_EQ(Listed(verdict),
              "the target holds 6 rows, the source 5 of which 0 were refused\n"
              "row 2: not in the target, which should hold NAME 'b', NOTE ''\n"
              "a target row matches no source row: NAME 'changed', NOTE ''\n"
              "a target row repeats row 1: NAME 'a', NOTE ''\n");

    // A source row held twice must be in the target twice; a row listed as refused must be absent.
    target.Execute("DELETE FROM [S]");
    for (const char* name : {"a", "b", "c", "d"}) AddS(target, name);
    verdict = Compare("S", [](int64_t position) { return position == 2; });
    EXPECT_EQ(verdict.differingRows, 1);
    EXPECT_EQ(verdict.extraRows, 1);
    EXPECT_EQ(Listed(verdict),
              "row 4: not in the target, which should hold NAME 'c', NOTE ''\n"
              "row 2, listed as refused, is in the target: NAME 'b', NOTE ''\n");
}

TEST_F(UnkeyedTable, LongValuesAreCutInTheReport) {
    std::string memo;
    for (int i = 0; i < 100; ++i) memo += "\xc3\xa9";  // é, two bytes each
    AddS(source, "a", memo);
    const TableVerdict verdict = Compare("S");
    ASSERT_EQ(verdict.differences.size(), 2u) << Listed(verdict);
    // Cut after 60 characters, never inside one.
    std::string shown;
    for (int i = 0; i < 60; ++i) shown += "\xc3\xa9";
    EXPECT_EQ(verdict.differences[1], "row 1: not in the target, which should hold NAME 'a', NOTE '" + shown +
                                          "...' (100 characters)");
}

}  // namespace
}  // namespace cv
