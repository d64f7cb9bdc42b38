// Rows read ahead on a thread of their own reach the caller exactly as the cursor beneath gives
// them: order, values, a value that cannot be read, a failure to move on, an early stop. Then the
// engines that read ahead (a Jet-style file through a connection of the cursor's own) against the
// same statement read the ordinary way.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>

#include "AdoTestSupport.h"
#include "platform/ComError.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/engine/ReadAheadCursor.h"
#include "platform/ado/sqlite/SqliteFactory.h"

namespace cv::ado::test {
namespace {

// A cursor over rows given in advance: row r holds Long r and the text "row r". It can fail to move
// on at one row and fail to read one value, and types its second column on the first Fetch, as a
// cursor whose expression columns take the type of their first value does.
class ListedRows : public engine::Cursor {
public:
    explicit ListedRows(int rows) : rows_(rows) {
        columns_.resize(2);
        columns_[0].name = "N";
        columns_[0].type = type::kInteger;
        columns_[1].name = "T";
        columns_[1].type = type::kVariant;
    }
    const std::vector<ColumnInfo>& Columns() const override { return columns_; }
    bool Fetch() override {
        if (fetchFailsAt && next_ == *fetchFailsAt) throw ComError(-2147467259, "page 7 cannot be read");
        if (next_ >= rows_) return false;
        current_ = next_++;
        fetched.fetch_add(1);
        if (current_ == 0) columns_[1].type = type::kVarWChar;
        return true;
    }
    Variant Value(std::size_t index) const override {
        if (valueFailsAt && current_ == valueFailsAt->first && index == valueFailsAt->second)
            throw ComError(-2147467259, "the memo of row " + std::to_string(current_) + " is damaged");
        if (index == 0) return Variant(static_cast<int32_t>(current_));
        return Variant("row " + std::to_string(current_));
    }

    std::optional<int> fetchFailsAt;
    std::optional<std::pair<int, std::size_t>> valueFailsAt;
    std::atomic<int> fetched{0};

private:
    int rows_;
    int next_ = 0;
    int current_ = -1;
    std::vector<ColumnInfo> columns_;
};

// Reads every row through the cursor: "r:row r" per row, "!" plus the text of a failure.
std::vector<std::string> ReadAll(engine::Cursor& cursor) {
    std::vector<std::string> seen;
    Variant number, text;
    try {
        while (cursor.Fetch()) {
            cursor.ReadInto(0, number);
            try {
                cursor.ReadInto(1, text);
                seen.push_back(std::to_string(number.Get<int32_t>()) + ":" + text.Get<std::string>());
            } catch (const ComError& error) {
                seen.push_back(std::to_string(number.Get<int32_t>()) + ":!" + error.Description());
            }
        }
    } catch (const ComError& error) {
        seen.push_back("!" + error.Description());
    }
    return seen;
}

std::vector<std::string> Expected(int rows) {
    std::vector<std::string> seen;
    for (int r = 0; r < rows; ++r) seen.push_back(std::to_string(r) + ":row " + std::to_string(r));
    return seen;
}

TEST(ReadAheadCursor, GivesEveryRowInOrderAcrossBlocks) {
    // Row counts around the block size: none, the first row alone, a block's end, several blocks.
    for (int rows : {0, 1, 2, 7, 8, 9, 100}) {
        auto inner = std::make_unique<ListedRows>(rows);
        engine::ReadAheadCursor cursor(std::move(inner), {}, 8);
        EXPECT_EQ(ReadAll(cursor), Expected(rows)) << rows << " rows";
        EXPECT_FALSE(cursor.Fetch()) << "past the end stays past the end";
    }
}

TEST(ReadAheadCursor, ColumnsAreTypedByTheFirstRowBeforeReadingAhead) {
    engine::ReadAheadCursor cursor(std::make_unique<ListedRows>(20), {}, 4);
    EXPECT_EQ(cursor.Columns()[1].type, type::kVariant);
    ASSERT_TRUE(cursor.Fetch());
    EXPECT_EQ(cursor.Columns()[1].type, type::kVarWChar);
}

TEST(ReadAheadCursor, FailuresRaiseWhereTheCursorBeneathRaisedThem) {
    {
        auto inner = std::make_unique<ListedRows>(30);
        inner->fetchFailsAt = 11;  // rows 0-10 read, then moving on fails
        engine::ReadAheadCursor cursor(std::move(inner), {}, 4);
        std::vector<std::string> expected = Expected(11);
        expected.push_back("!page 7 cannot be read");
        EXPECT_EQ(ReadAll(cursor), expected);
        EXPECT_FALSE(cursor.Fetch());
    }
    {
        auto inner = std::make_unique<ListedRows>(12);
        inner->valueFailsAt = std::make_pair(5, std::size_t{1});  // one value; its row and the rest read
        engine::ReadAheadCursor cursor(std::move(inner), {}, 4);
        std::vector<std::string> expected = Expected(12);
        expected[5] = "5:!the memo of row 5 is damaged";
        EXPECT_EQ(ReadAll(cursor), expected);
    }
    {
        auto inner = std::make_unique<ListedRows>(5);
        inner->fetchFailsAt = 0;  // the very first move fails
        engine::ReadAheadCursor cursor(std::move(inner), {}, 4);
        EXPECT_EQ(ReadAll(cursor), std::vector<std::string>{"!page 7 cannot be read"});
    }
}

TEST(ReadAheadCursor, StoppingEarlyEndsTheReaderWithoutReadingTheRest) {
    auto inner = std::make_unique<ListedRows>(1000000);
    ListedRows* rows = inner.get();
    int fetchedWhenStopped = 0;
    {
        engine::ReadAheadCursor cursor(std::move(inner), {}, 16);
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(cursor.Fetch());
        fetchedWhenStopped = rows->fetched.load();
        // Destroying the cursor stops and joins the reader while it may still be reading.
    }
    // The reader reads a few blocks ahead of the caller, never the whole table.
    EXPECT_LE(fetchedWhenStopped, 16 * 4 + 1);
}

TEST(ReadAheadCursor, CountsRowsMeanwhileWhenAskedTo) {
    engine::ReadAheadCursor counted(std::make_unique<ListedRows>(10), [] { return int64_t{10}; });
    EXPECT_EQ(counted.CountedRows(), 10);
    EXPECT_EQ(counted.CountedRows(), 10) << "asked again";
    // A count that fails leaves it to the session, which reports the failure as it always has.
    engine::ReadAheadCursor failing(std::make_unique<ListedRows>(10),
                                    []() -> int64_t { throw ComError(-2147467259, "cannot count"); });
    EXPECT_EQ(failing.CountedRows(), std::nullopt);
    engine::ReadAheadCursor uncounted(std::make_unique<ListedRows>(10));
    EXPECT_EQ(uncounted.CountedRows(), std::nullopt);
}

// The engines: the same statement read ahead and read the ordinary way.
std::vector<std::string> ReadRecordset(Connection& connection, const std::string& sql, ExecuteOption options) {
    Recordset rows;
    rows.Open(sql, connection, CursorType::Static, LockType::ReadOnly, options);
    std::vector<std::string> seen;
    // Counted on a connection of the cursor's own, or by the session: the same number.
    const int32_t count = rows.RecordCount();
    for (; !rows.Eof(); rows.MoveNext()) {
        std::string line;
        for (std::size_t i = 0; i < rows.Fields().Count(); ++i) {
            const Variant& value = rows.Fields().Item(i).Value();
            line += (value.IsNull() ? std::string("(null)") : value.CStr()) + "|";
        }
        seen.push_back(line);
    }
    EXPECT_EQ(count, static_cast<int32_t>(seen.size())) << sql;
    return seen;
}

TEST(ReadAheadCursor, JetStyleFileReadsTheSameRowsAheadAsInTurn) {
    TempFolder folder;
    sqlite::CreateJetStyleFile(folder.File("DATA.MDB"));
    Connection connection;
    connection.SetProvider("Microsoft.Jet.OLEDB.4.0");
    connection.Open(folder.File("DATA.MDB"), "Admin", "");
    connection.Execute("CREATE TABLE [T] ([A] TEXT(50), [B] LONG, [C] CURRENCY, [D] DATETIME, [E] MEMO)");
    for (int i = 0; i < 300; ++i)
        connection.Execute("INSERT INTO [T] VALUES ('text " + std::to_string(i) + "', " + std::to_string(i) +
                           ", " + std::to_string(i) + ".25, #3/2/2004#, " + (i % 3 ? "NULL" : "'memo'") + ")");
    const std::string sql = "SELECT * FROM [T]";
    const auto inTurn = ReadRecordset(connection, sql, ExecuteOption::None);
    ASSERT_EQ(inTurn.size(), 300u);
    EXPECT_EQ(ReadRecordset(connection, sql, ExecuteOption::AsyncFetch), inTurn);
    // Expressions are typed by their first value either way.
    EXPECT_EQ(ReadRecordset(connection, "SELECT [B] * 2 AS X, [A] & '!' FROM [T]", ExecuteOption::AsyncFetch),
              ReadRecordset(connection, "SELECT [B] * 2 AS X, [A] & '!' FROM [T]", ExecuteOption::None));

    // Rows this connection has not committed yet are read too: inside its transaction the cursor
    // does not go through a second connection, which could not see them.
    ASSERT_TRUE(connection.Session()->BeginTransaction());
    connection.Execute("INSERT INTO [T] ([A], [B]) VALUES ('uncommitted', 1000)");
    const auto withNewRow = ReadRecordset(connection, sql, ExecuteOption::AsyncFetch);
    connection.Session()->RollbackTransaction();
    ASSERT_EQ(withNewRow.size(), 301u);
    EXPECT_EQ(withNewRow.back().substr(0, 12), "uncommitted|");
}

}  // namespace
}  // namespace cv::ado::test
