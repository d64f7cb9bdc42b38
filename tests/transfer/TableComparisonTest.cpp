#include <gtest/gtest.h>

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/sqlite/SqliteFactory.h"
#include "platform/variant/Conversions.h"
#include "support/TempFolder.h"
#include "transfer/TableComparison.h"

namespace cv {
namespace {

// A Jet-style source and an embedded target, each with a table T; rows are added in the order given.
class TableComparison : public ::testing::Test {
protected:
    void SetUp() override {
        ado::sqlite::CreateJetStyleFile(folder.File("source.mdb"));
        source.SetProvider("Microsoft.Jet.OLEDB.4.0");
        source.Open(folder.File("source.mdb"));
        source.Execute("CREATE TABLE [T] ([ID] COUNTER, [NAME] TEXT(10), [WHEN] DATETIME)");
        target.SetProvider("SQLite");
        target.Open(folder.File("target.db"));
        target.Execute("CREATE TABLE [T] ([ID] Int IDENTITY(1,1) NOT NULL, [NAME] VARCHAR(10) NULL, [WHEN] DATETIME NOT NULL)");
    }
    static void Add(ado::Connection& c, int id, const std::string& name, const Variant& when) {
        ado::Recordset rs;
        rs.Open("SELECT * FROM [T]", c, ado::CursorType::Keyset, ado::LockType::Optimistic);
        rs.AddNew();
        rs.Fields().Find("ID")->SetValue(Variant(int32_t{id}));
        rs.Fields().Find("NAME")->SetValue(Variant(name));
        rs.Fields().Find("WHEN")->SetValue(when);
        rs.Update();
    }
    TableVerdict Compare(const std::function<bool(int64_t)>& rejected = [](int64_t) { return false; }) {
        return CompareTable(*source.Session(), *target.Session(), "T", "T", rejected, 5);
    }
    testsupport::TempFolder folder;
    ado::Connection source;
    ado::Connection target;
};

TEST_F(TableComparison, RowsOutOfKeyOrderInTheSourceAreFoundByTheirKey) {
    // The source gives its rows out of key order (as a genuine file may); the target holds them sorted.
    const Variant day(Date{DateSerial(2004, 3, 2)});
    // A missing date is copied as 1 January 1900.
    for (int id : {5, 2, 9, 7, 1}) Add(source, id, "n" + std::to_string(id), id == 7 ? Variant::Null() : day);
    for (int id : {1, 2, 5, 7, 9})
        Add(target, id, "n" + std::to_string(id), id == 7 ? Variant(Date{DateSerial(1900, 1, 1)}) : day);
    TableVerdict verdict = Compare();
    EXPECT_EQ(verdict.state, TableState::Equal) << (verdict.differences.empty() ? "" : verdict.differences[0]);
    EXPECT_EQ(verdict.keyColumn, "ID");
    EXPECT_EQ(verdict.sourceRows, 5);
    EXPECT_EQ(verdict.targetRows, 5);

    target.Execute("UPDATE [T] SET [NAME] = 'other' WHERE [ID] = 2");
    target.Execute("DELETE FROM [T] WHERE [ID] = 1");
    verdict = Compare();
    EXPECT_EQ(verdict.state, TableState::Differs);
    EXPECT_EQ(verdict.differingRows, 2);
    ASSERT_EQ(verdict.differences.size(), 3u);
    EXPECT_EQ(verdict.differences[0], "the target holds 4 rows, the source 5 of which 0 were refused");
    EXPECT_EQ(verdict.differences[1], "row 2 (ID 2): NAME should hold 'n2' (source 'n2'), the target holds 'other'");
    EXPECT_EQ(verdict.differences[2], "row 5 (ID 1): not in the target");

    // Listed as refused, the missing row is expected absent; the changed one still differs.
    verdict = Compare([](int64_t position) { return position == 5; });
    EXPECT_EQ(verdict.rejectedRows, 1);
    EXPECT_EQ(verdict.differingRows, 1);
}

}  // namespace
}  // namespace cv
