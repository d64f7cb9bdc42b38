#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../AdoTestSupport.h"
#include "platform/ErrorNumbers.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

namespace cv::ado::test {
namespace {

// Inside a transaction whose caller takes late refusals, record-set inserts are held back and sent
// many to a statement. Whatever they meet, the file must end up as if each row had been sent alone.

std::string ConnectionString(const std::string& path) { return "Provider=SQLite;Data Source=" + path; }

void CreateTable(Connection& c) {
    c.Execute("CREATE TABLE [T] ([ID] Int IDENTITY(1,1) NOT NULL,[CODE] VARCHAR(8) NOT NULL,[N] SMALLINT NULL)");
    c.Execute("CREATE UNIQUE INDEX [T_CODE] ON [T] ([CODE])");
}

// "code=id" in the order the rows were inserted.
std::string Rows(Connection& c) {
    Recordset rs;
    rs.Open("SELECT [CODE], [ID] FROM [T] ORDER BY rowid", c);
    std::string out;
    for (; !rs.Eof(); rs.MoveNext())
        out += rs.Fields()["CODE"].Value().CStr() + "=" + rs.Fields()["ID"].Value().CStr() + " ";
    return out;
}

struct Outcome {
    std::string rows;
    // Each refused row's code, error number and text, in the order of the rows.
    std::vector<std::string> refusals;
};

// 300 rows into a fresh file, in one transaction; some give their own ID, some repeat an earlier
// code (refused by the unique index), in the first statement's worth of rows, the second's and at
// the end. Then one more row is numbered in a transaction of its own.
Outcome InsertRows(const std::string& path, bool lateRefusals) {
    Connection c;
    c.Open(ConnectionString(path));
    CreateTable(c);
    Recordset rs;
    rs.Open("SELECT * FROM [T]", c, CursorType::Keyset, LockType::Optimistic);
    auto session = c.Session();
    Outcome out;
    std::vector<std::string> accepted;  // the codes Insert took, in order
    EXPECT_TRUE(session->BeginTransaction());
    session->SetLateRefusals(lateRefusals);
    for (int i = 1; i <= 300; ++i) {
        std::string code = "c" + std::to_string(i);
        if (i == 10 || i == 70 || i == 71 || i == 299) code = "c" + std::to_string(i - 5);
        rs.AddNew();
        // A refused row that gave its own number must not move the counter past it either.
        if (i % 7 == 0 || i == 71) rs.Fields()["ID"] = Variant(int32_t{1000 + i});
        if (i == 299) rs.Fields()["ID"] = Variant(int32_t{5000});
        rs.Fields()["CODE"] = Variant(code);
        try {
            rs.Update();
            accepted.push_back(code);
        } catch (const ComError& error) {
            out.refusals.push_back(code + " " + std::to_string(error.Number()) + " " + error.Description());
        }
    }
    session->CommitTransaction();
    for (const engine::RefusedRow& refused : session->TakeRefusedRows()) {
        const std::string code = refused.values.at(1).CStr();
        // The place given is that of the row among those Insert took.
        EXPECT_EQ(accepted.at(static_cast<std::size_t>(refused.sequence)), code);
        out.refusals.push_back(code + " " + std::to_string(refused.error.Number()) + " " + refused.error.Description());
    }
    session->SetLateRefusals(false);
    EXPECT_TRUE(session->BeginTransaction());
    rs.AddNew();
    rs.Fields()["CODE"] = Variant("last");
    rs.Update();
    session->CommitTransaction();
    out.rows = Rows(c);
    return out;
}

TEST(HeldRows, SavedRowsGetTheNumbersAndRefusedRowsTheErrorsTheyWouldGetSentAlone) {
    TempFolder folder;
    const Outcome alone = InsertRows(folder.File("alone.db"), false);
    const Outcome held = InsertRows(folder.File("held.db"), true);
    ASSERT_EQ(alone.refusals.size(), 4u);
    EXPECT_EQ(alone.refusals[0].rfind("c5 " + std::to_string(err::kIntegrityViolation), 0), 0u) << alone.refusals[0];
    EXPECT_EQ(held.refusals, alone.refusals);
    EXPECT_EQ(held.rows, alone.rows);
    // A refused row takes no number: the one drawn for row 10 goes to row 11, and the 5000 that
    // refused row 299 gave itself does not move the counter.
    EXPECT_NE(held.rows.find(" c9=1009 c11=1010 "), std::string::npos) << held.rows;
    EXPECT_NE(held.rows.find(" c300=1299 last=1300 "), std::string::npos) << held.rows;
}

TEST(HeldRows, AreSentBeforeAnythingElseUsesTheConnectionAndForgottenWithTheirTransaction) {
    TempFolder folder;
    const std::string path = folder.File("t.db");
    Connection c;
    c.Open(ConnectionString(path));
    CreateTable(c);
    auto session = c.Session();
    auto addRows = [&](Recordset& rs, int first, int count) {
        for (int i = first; i < first + count; ++i) {
            rs.AddNew();
            rs.Fields()["CODE"] = Variant("c" + std::to_string(i));
            rs.Update();
        }
    };
    session->SetLateRefusals(true);
    {
        Recordset rs;
        rs.Open("SELECT * FROM [T]", c, CursorType::Keyset, LockType::Optimistic);
        ASSERT_TRUE(session->BeginTransaction());
        addRows(rs, 1, 10);
        // A statement of the same connection sees them.
        Recordset count;
        count.Open("SELECT COUNT(*) FROM [T]", c);
        EXPECT_EQ(count.Fields().Item(0).Value().CStr(), "10");
        addRows(rs, 11, 5);
        // The record set closes with rows still held: they are sent, and committed below.
    }
    session->CommitTransaction();
    {
        Recordset rs;
        rs.Open("SELECT * FROM [T]", c, CursorType::Keyset, LockType::Optimistic);
        ASSERT_TRUE(session->BeginTransaction());
        // Rows rolled back, the first giving its own number, leave nothing behind: the next row
        // draws the counter's next number.
        rs.AddNew();
        rs.Fields()["ID"] = Variant(int32_t{900});
        rs.Fields()["CODE"] = Variant("c99");
        rs.Update();
        addRows(rs, 100, 5);
        session->RollbackTransaction();
        ASSERT_TRUE(session->BeginTransaction());
        addRows(rs, 200, 1);
        session->CommitTransaction();
    }
    EXPECT_TRUE(session->TakeRefusedRows().empty());
    Connection other;
    other.Open(ConnectionString(path));
    EXPECT_EQ(Rows(other),
              "c1=1 c2=2 c3=3 c4=4 c5=5 c6=6 c7=7 c8=8 c9=9 c10=10 c11=11 c12=12 c13=13 c14=14 c15=15 c200=16 ");
}

}  // namespace
}  // namespace cv::ado::test
