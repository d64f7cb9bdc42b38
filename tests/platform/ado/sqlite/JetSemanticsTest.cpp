/*
 * Checks which values a SQLite file accepts, converts and refuses when it is opened under the Jet
 * provider, and how a target under the SQLite provider keeps dates and identity numbers. The
 * fixture gives each Jet test a fresh file with an open connection; the target tests open their
 * own. Values go in through SQL or through a Recordset, since the two routes can refuse with
 * different error numbers, and come back through the same layer. Where that layer's conversions
 * could hide what is stored, plain SQLite reads or alters the file instead.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>

#include "../AdoTestSupport.h"
#include "platform/ErrorNumbers.h"
#include "platform/ado/AdoErrors.h"
#include "platform/ado/Catalog.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/sqlite/SqliteFactory.h"
#include "platform/variant/Conversions.h"

namespace cv::ado::test {
namespace {

// Runs SQL on the file below the data-access layer, as another program would; the first column of
// every row, one per line.
std::string RawSql(const std::string& path, const std::string& sql) {
    // Statements that succeed without returning rows give an empty string, which is how callers
    // check that a batch of changes went through.
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    std::string out;
    char* message = nullptr;
    sqlite3_exec(
        db, sql.c_str(),
        [](void* text, int, char** values, char**) {
            *static_cast<std::string*>(text) += std::string(values[0] ? values[0] : "NULL") + "\n";
            // A nonzero result would make sqlite3_exec stop at this row with an abort error.
            return 0;
        },
        &out, &message);
    // An error replaces the rows gathered before it, so a half-finished batch can't pass for a
    // result.
    if (message) out = std::string("error: ") + message;
    sqlite3_free(message);
    sqlite3_close(db);
    return out;
}

class JetSemantics : public ::testing::Test {
protected:
    void SetUp() override {
        path = folder.File("TALDB.MDB");
        sqlite::CreateJetStyleFile(path);
        connection.SetProvider("Microsoft.Jet.OLEDB.4.0");
        connection.Open(path, "Admin", "");
    }
    // Values are compared as CStr writes them, so a Yes/No column yields "True" or "False" and a
    // whole currency amount has no decimals.
    std::vector<std::string> Column(const std::string& sql) {
        Recordset rs;
        rs.Open(sql, connection);
        std::vector<std::string> values;
        for (; !rs.Eof(); rs.MoveNext()) values.push_back(rs.Fields()[0].Value().CStr());
        return values;
    }
    // Keeps the variant's own type, for checks where the text form would not tell a Single from a
    // Double. A query without rows gives a default Variant.
    Variant First(const std::string& sql) {
        Recordset rs;
        rs.Open(sql, connection);
        return rs.Eof() ? Variant() : rs.Fields()[0].Value();
    }
    // Members are destroyed in reverse order, so the connection goes before the folder that holds
    // its file.
    TempFolder folder;
    std::string path;
    Connection connection;
};

TEST_F(JetSemantics, CurrencyRoundTripsToTheLastDigitAcrossJetsRange) {
    connection.Execute("CREATE TABLE [M] ([K] LONG, [C] CURRENCY)");
    // Amounts are whole numbers of ten-thousandths: 12346 stands for 1.2346. The two extremes need
    // all 19 digits, more than a double can carry, so a detour through floating point would change
    // them.
    const int64_t amounts[] = {INT64_MAX, INT64_MIN, 9223372036854770000, 12346, -1, 0,
                               9000000000000000001, 22517998136852480};
    {
        Recordset rs;
        rs.Open("SELECT * FROM [M]", connection, CursorType::Keyset, LockType::Optimistic);
        int32_t key = 0;
        for (int64_t scaled : amounts) {
            rs.AddNew();
            // The key is the amount's position in the array, so ORDER BY [K] returns the rows in
            // the order the second loop expects.
            rs.Fields()["K"] = Variant(key++);
            rs.Fields()["C"] = Variant(Currency{scaled});
            rs.Update();
        }
    }
    Recordset in;
    in.Open("SELECT [C] FROM [M] ORDER BY [K]", connection);
    for (int64_t scaled : amounts) {
        ASSERT_FALSE(in.Eof());
        EXPECT_EQ(in.Fields()[0].Value(), Variant(Currency{scaled})) << scaled;
        in.MoveNext();
    }
    in.Close();
    // Amounts that a double holds are numbers to plain SQL as well.
    EXPECT_EQ(Column("SELECT [K] FROM [M] WHERE [C] = 1.2346"), std::vector<std::string>{"3"});
    // 922337203685477 is 9223372036854770000 in ten-thousandths, the amount at position 2.
    EXPECT_EQ(Column("SELECT [K] FROM [M] WHERE [C] = 922337203685477"), std::vector<std::string>{"2"});
}

TEST_F(JetSemantics, CurrencyOutOfRangeIsRefusedByAssignmentAndBySql) {
    connection.Execute("CREATE TABLE [M] ([C] CURRENCY)");
    // The first amount is just past the top: scaled by 10000 it is 9223372036854780000, while a
    // signed 64-bit integer ends at 9223372036854775807.
    for (const char* amount : {"922337203685478", "1e15", "1e18", "-1e16"}) {
        EXPECT_EQ(ErrorNumberOf([&] { connection.Execute(std::string("INSERT INTO [M] VALUES (") + amount + ")"); }),
                  err::kDataOverflow)
            << amount;
        Recordset rs;
        rs.Open("SELECT * FROM [M]", connection, CursorType::Keyset, LockType::Optimistic);
        rs.AddNew();
        // Assignment refuses the amount at once, before any Update, and with a different number
        // from the one SQL gives.
        EXPECT_EQ(ErrorNumberOf([&] { rs.Fields()["C"] = Variant(ParseNumber(amount)); }), err::kErrorsOccurred)
            << amount;
        // Gives up the row begun by AddNew, so that the count below can be 0.
        rs.CancelUpdate();
    }
    EXPECT_EQ(Column("SELECT COUNT(*) FROM [M]"), std::vector<std::string>{"0"});
}

TEST_F(JetSemantics, PlainSqlStoresValuesConvertedToTheColumnType) {
    connection.Execute("CREATE TABLE [V] ([L] LONG, [I] SHORT, [YN] YESNO, [C] CURRENCY, [S] SINGLE)");
    connection.Execute("INSERT INTO [V] VALUES (1.6, 2.5, 5, 1.23456, 1.1)");
    // The filter tests the stored value and the result tests the value read back: 1.6 must have
    // become 2 in the table for this row to be found.
    EXPECT_EQ(Column("SELECT [L] FROM [V] WHERE [L] = 2"), std::vector<std::string>{"2"});
    EXPECT_EQ(Column("SELECT [I] FROM [V] WHERE [I] = 2"), std::vector<std::string>{"2"});  // halves to even
    EXPECT_EQ(Column("SELECT [YN] FROM [V] WHERE [YN] = True"), std::vector<std::string>{"True"});
    EXPECT_EQ(Column("SELECT [C] FROM [V] WHERE [C] = 1.2346"), std::vector<std::string>{"1.2346"});
    EXPECT_EQ(First("SELECT [S] FROM [V]"), Variant(1.1f));
    // An update converts as well; a value beyond the type after rounding is refused.
    connection.Execute("UPDATE [V] SET [L] = 7.5, [YN] = 0");
    // 7.5 lies halfway between 7 and 8 and goes to the even one, 8, just as 2.5 went to 2 above.
    EXPECT_EQ(Column("SELECT [L] FROM [V] WHERE [L] = 8 AND [YN] = False"), std::vector<std::string>{"8"});
    // 32767.6 rounds to 32768, one more than a SHORT holds. The range is therefore checked after
    // rounding, and the refused update leaves the old 2 in place.
    EXPECT_EQ(ErrorNumberOf([&] { connection.Execute("UPDATE [V] SET [I] = 32767.6"); }), err::kDataOverflow);
    EXPECT_EQ(Column("SELECT [I] FROM [V]"), std::vector<std::string>{"2"});
}

TEST_F(JetSemantics, AmpersandTakesNullAsAnEmptyText) {
    connection.Execute("CREATE TABLE [N] ([K] LONG, [A] TEXT(10), [B] TEXT(10))");
    // [A] is left out, so it is Null in the one row that the queries below read.
    connection.Execute("INSERT INTO [N] ([K], [B]) VALUES (1, 'b')");
    EXPECT_EQ(Column("SELECT Null & 'x' FROM [N]"), std::vector<std::string>{"x"});
    // With [A] Null and [B] 'b', the parts are an empty text, "b" and UCASE("bc"), giving "bBC".
    // In the filter & binds tighter than =, so it compares 'x' with 'x'.
    EXPECT_EQ(Column("SELECT [A] & [B] & UCASE([B] & 'c') AS J FROM [N] WHERE [A] & 'x' = 'x'"),
              std::vector<std::string>{"bBC"});
    // Here + binds tighter than &: 1 + 1 is worked out first, then joined with '!'.
    EXPECT_EQ(Column("SELECT [K] + 1 & '!' FROM [N]"), std::vector<std::string>{"2!"});
}

// Covers three ways a row can miss its Yes/No value: it existed before the column was added, an
// INSERT left the column out, or a Recordset row never set it. Each must end up as False.
TEST_F(JetSemantics, YesNoIsNeverNull) {
    connection.Execute("CREATE TABLE [B] ([N] LONG)");
    connection.Execute("INSERT INTO [B] VALUES (1)");
    connection.Execute("ALTER TABLE [B] ADD COLUMN [YN] YESNO");
    connection.Execute("INSERT INTO [B] ([N]) VALUES (2)");
    {
        Recordset rs;
        rs.Open("SELECT * FROM [B]", connection, CursorType::Keyset, LockType::Optimistic);
        rs.AddNew();
        rs.Fields()["N"] = Variant(int32_t{3});
        rs.Update();
    }
    EXPECT_EQ(Column("SELECT [N] FROM [B] WHERE [YN] = False ORDER BY [N]"),
              (std::vector<std::string>{"1", "2", "3"}));
    // Read below the layer, because a Null turned into False only on reading would pass the check
    // above.
    EXPECT_EQ(RawSql(path, "SELECT count(*) FROM [B] WHERE [YN] IS NULL"), "0\n");
}

// Opening a file must bring back missing conversions and repair values already stored. The
// triggers are dropped before the raw insert, so its Null goes in unconverted. After the reopen
// that row reads as False, and a new insert of 2.5 is rounded to 2 and gets False for the Yes/No
// value it leaves out.
TEST_F(JetSemantics, FilesOfAnEarlierVersionGetTheConversionsOnOpen) {
    connection.Execute("CREATE TABLE [B] ([N] LONG, [YN] YESNO)");
    connection.Close();
    // As an earlier version left a file: no conversion triggers, a Null Yes/No value.
    EXPECT_EQ(RawSql(path, "DROP TRIGGER __cv_ins_B; DROP TRIGGER __cv_sto_B; DROP TRIGGER __cv_stu_B; DELETE FROM "
                           "__cv_settings WHERE key = 'rules'; INSERT INTO [B] VALUES (1, NULL)"),
              "");
    connection.Open(path, "Admin", "");
    EXPECT_EQ(Column("SELECT [N] FROM [B] WHERE [YN] = False"), std::vector<std::string>{"1"});
    connection.Execute("INSERT INTO [B] ([N]) VALUES (2.5)");
    EXPECT_EQ(Column("SELECT [N] FROM [B] WHERE [YN] = False ORDER BY [N]"), (std::vector<std::string>{"1", "2"}));
}

TEST_F(JetSemantics, DateLiteralsAreReadAsJetReadsThem) {
    struct Case {
        const char* literal;
        int year, month, day, hour, minute, second;
    };
    // Slashed dates are read month first, so #1/2/2003# is 2 January; 13 can't be a month, so
    // #13/2/2003# falls back to day first. The dashed form starts with the year, 04 means 2004,
    // and a time alone falls on 30 December 1899, day zero of the date serial.
    const Case cases[] = {
        {"#1/2/2003 1:30 PM#", 2003, 1, 2, 13, 30, 0},     {"#1/2/2003 12:15 AM#", 2003, 1, 2, 0, 15, 0},
        {"#1/2/2003 12:15:10 PM#", 2003, 1, 2, 12, 15, 10}, {"#13/2/2003#", 2003, 2, 13, 0, 0, 0},
        {"#2004-03-02 10:30:05#", 2004, 3, 2, 10, 30, 5},   {"#2/29/2004#", 2004, 2, 29, 0, 0, 0},
        {"#3/2/04#", 2004, 3, 2, 0, 0, 0},                 {"#1 PM#", 1899, 12, 30, 13, 0, 0},
    };
    connection.Execute("CREATE TABLE [D] ([N] LONG, [D] DATETIME)");
    int32_t n = 0;
    for (const Case& c : cases)
        connection.Execute("INSERT INTO [D] VALUES (" + std::to_string(n++) + ", " + c.literal + ")");
    Recordset rs;
    rs.Open("SELECT [D] FROM [D] ORDER BY [N]", connection);
    for (const Case& c : cases) {
        ASSERT_FALSE(rs.Eof());
        EXPECT_EQ(rs.Fields()[0].Value(),
                  Variant(Date{JoinDateParts({c.year, c.month, c.day, c.hour, c.minute, c.second})}))
            << c.literal;
        rs.MoveNext();
    }
    // Falling back to the other order doesn't rescue an impossible date: 2/30 is neither 30
    // February nor a day in month 30. An hour of 13 can't go with PM, and 25 is no hour at all.
    for (const char* bad : {"#2/30/2003#", "#13/13/2003#", "#1/2/2003 13:00 PM#", "#1/2/2003 25:00#", "#hello#",
                            "#1/2/2003 1:30 XM#"})
        EXPECT_EQ(ErrorNumberOf([&] { connection.Execute(std::string("INSERT INTO [D] VALUES (99, ") + bad + ")"); }),
                  err::kErrorsInCommand)
            << bad;
}

TEST_F(JetSemantics, OnlyJetSqlReachesTheFile) {
    connection.Execute("CREATE TABLE [T] ([A] TEXT(10))");
    const std::string attached = folder.File("other.db");
    struct Case {
        std::string sql;
        int32_t number;
    };
    // The layer's own tables and SQLite's schema tables are reported as not found, as if they did
    // not exist, while statements and comments outside Jet SQL fail as errors in the command.
    const Case cases[] = {
        {"DELETE FROM [__cv_columns]", err::kJetInputTableNotFound},
        {"SELECT * FROM __cv_settings", err::kJetInputTableNotFound},
        {"SELECT [A] FROM [T] UNION SELECT sql FROM sqlite_master", err::kJetInputTableNotFound},
        {"SELECT name FROM pragma_table_info('T')", err::kJetInputTableNotFound},
        {"ATTACH '" + attached + "' AS x", err::kErrorsInCommand},
        {"VACUUM INTO '" + attached + "'", err::kErrorsInCommand},
        {"PRAGMA writable_schema = 1", err::kErrorsInCommand},
        {"SELECT [A] FROM [T] -- comment", err::kErrorsInCommand},
        {"SELECT [A] FROM [T] /* comment */", err::kErrorsInCommand},
        {"INSERT OR REPLACE INTO [T] VALUES ('x')", err::kErrorsInCommand},
        {"CREATE TRIGGER x AFTER INSERT ON [T] BEGIN DELETE FROM [T]; END", err::kErrorsInCommand},
        {"SAVEPOINT x", err::kErrorsInCommand},
        {"PRAGMA journal_mode = OFF", err::kErrorsInCommand},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorNumberOf([&] { connection.Execute(c.sql); }), c.number) << c.sql;
    // Both ATTACH and VACUUM INTO could have created this file, so its absence shows that they
    // were refused before reaching SQLite.
    EXPECT_FALSE(std::filesystem::exists(attached));
    // The sizes kept for the columns are still there and still enforced.
    Catalog catalog;
    catalog.SetActiveConnection(connection);
    // The DELETE on __cv_columns must have had no effect: the size is still 10, and the 11 letters
    // of 'elevenchars' are one too many.
    EXPECT_EQ(catalog.Tables()["T"].Columns()["A"].DefinedSize(), 10);
    EXPECT_EQ(ErrorNumberOf([&] { connection.Execute("INSERT INTO [T] VALUES ('elevenchars')"); }),
              err::kDataOverflow);
    // Jet SQL itself still runs, indexes and views among it.
    connection.Execute("CREATE INDEX [IA] ON [T] ([A])");
    connection.Execute("INSERT INTO [T] VALUES ('ok')");
    EXPECT_EQ(Column("SELECT [A] FROM [T]"), std::vector<std::string>{"ok"});
}

TEST_F(JetSemantics, PropertiesAColumnTypeDoesNotHaveAreRefused) {
    connection.Execute("CREATE TABLE [P] ([T] TEXT(5), [L] LONG)");
    Catalog catalog;
    catalog.SetActiveConnection(connection);
    // This reference is used only up to the Refresh below; after it the columns are looked up
    // again through the catalogue.
    auto& columns = catalog.Tables()["P"].Columns();
    EXPECT_EQ(ErrorNumberOf([&] { columns["T"].PropertyItem("Autoincrement").SetValue(Variant(true)); }),
              err::kErrorsOccurred);
    EXPECT_EQ(ErrorNumberOf([&] { columns["L"].PropertyItem("Jet OLEDB:Allow Zero Length").SetValue(Variant(true)); }),
              err::kErrorsOccurred);
    // The same two settings are accepted once each is made on the column type that has it.
    columns["L"].PropertyItem("Autoincrement").SetValue(Variant(true));
    columns["T"].PropertyItem("Jet OLEDB:Allow Zero Length").SetValue(Variant(true));
    catalog.Tables().Refresh();
    EXPECT_TRUE(catalog.Tables()["P"].Columns()["L"].PropertyItem("Autoincrement").Value().CBool());
    // Reading a property that the type can't set doesn't fail; it gives False.
    EXPECT_FALSE(catalog.Tables()["P"].Columns()["T"].PropertyItem("Autoincrement").Value().CBool());
}

TEST(EmbeddedTargetValues, DatesAreIsoTextsAndEarlierSerialsStillRead) {
    TempFolder folder;
    const std::string path = folder.File("target.db");
    {
        Connection c;
        c.Open("Provider=SQLite;Data Source=" + path);
        c.Execute("CREATE TABLE [H] ([ID] Int IDENTITY(1,1) NOT NULL, [D] DATETIME NULL)");
        Recordset rs;
        rs.Open("SELECT * FROM [H]", c, CursorType::Keyset, LockType::Optimistic);
        // Serials count days: 38048 is 2 March 2004, the added .5 is noon, and 0.123 / 86400 adds
        // 123 milliseconds. The fraction appears in the stored text only when there is one.
        for (double serial : {38048.0, 38048.5 + 0.123 / 86400.0}) {
            rs.AddNew();
            rs.Fields()["D"] = Variant(Date{serial});
            rs.Update();
        }
        c.Execute("INSERT INTO [H] ([D]) VALUES ('2004-03-03')");
    }
    EXPECT_EQ(RawSql(path, "SELECT [D] FROM [H] ORDER BY [ID]"),
              "2004-03-02 00:00:00\n2004-03-02 12:00:00.123\n2004-03-03 00:00:00\n");
    // SQLite's own date functions can read the stored text directly.
    EXPECT_EQ(RawSql(path, "SELECT strftime('%d/%m/%Y', [D]) FROM [H] WHERE [ID] = 1"), "02/03/2004\n");
    // A serial number, as an earlier version wrote dates (without the triggers, which call the
    // connection's own functions).
    EXPECT_EQ(RawSql(path, "DROP TRIGGER __cv_stu_H; UPDATE [H] SET [D] = 38050.25 WHERE [ID] = 3"), "");
    Connection c;
    c.Open("Provider=SQLite;Data Source=" + path);
    Recordset in;
    in.Open("SELECT [D] FROM [H] ORDER BY [ID]", c);
    const double expected[] = {38048.0, 38048.5 + 0.123 / 86400.0, 38050.25};
    for (double serial : expected) {
        ASSERT_FALSE(in.Eof());
        // The tolerance, 1e-9 of a day, is under a tenth of a millisecond, so the 123 milliseconds
        // must survive the trip through text.
        EXPECT_NEAR(in.Fields()[0].Value().CDate().serial, serial, 1e-9);
        in.MoveNext();
    }
    in.Close();
    // Text that is no date and a number too large for one are refused with different errors.
    EXPECT_EQ(ErrorNumberOf([&] { c.Execute("INSERT INTO [H] ([D]) VALUES ('not a date')"); }),
              err::kCantConvertValue);
    EXPECT_EQ(ErrorNumberOf([&] { c.Execute("INSERT INTO [H] ([D]) VALUES (1e9)"); }), err::kDataOverflow);
}

TEST(EmbeddedTargetValues, DatetimeStartsOnTheFirstOf1753AndIdentityOutOfRangeRefusesTheRow) {
    TempFolder folder;
    Connection c;
    c.Open("Provider=SQLite;Data Source=" + folder.File("target.db"));
    c.Execute("CREATE TABLE [HISTORY] ([ID] Int IDENTITY(1,1) NOT NULL, [D] DATETIME NULL)");
    Recordset rs;
    rs.Open("SELECT * FROM [HISTORY]", c, CursorType::Keyset, LockType::Optimistic);
    rs.AddNew();
    // The last two days of 1752 are refused, yet the row begun by AddNew stays usable: the next
    // assignment and Update complete it.
    for (int day : {30, 31})
        EXPECT_EQ(ErrorNumberOf([&] { rs.Fields()["D"] = Variant(Date{DateSerial(1752, 12, day)}); }),
                  err::kErrorsOccurred)
            << day;
    rs.Fields()["D"] = Variant(Date{DateSerial(1753, 1, 1)});
    rs.Update();

    // As the copy does: the number, then the empty text in its place, both refused.
    rs.AddNew();
    // 3e9 is beyond the 2147483647 that a 32-bit integer can hold. TrySetValue reports this as a
    // result instead of throwing.
    EXPECT_EQ(rs.Fields()["ID"].TrySetValue(Variant(3e9)), Refusal::DoesNotFit);
    EXPECT_EQ(rs.Fields()["ID"].TrySetValue(Variant("")), Refusal::DoesNotFit);
    // A refused field makes the whole row fail, even though no other value was set.
    auto refused = rs.TryUpdate();
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->Number(), err::kErrorsOccurred);
    // The next row is numbered as usual.
    rs.AddNew();
    rs.Update();
    rs.Close();
    Recordset in;
    in.Open("SELECT [ID] FROM [HISTORY] ORDER BY [ID]", c);
    std::vector<int32_t> ids;
    for (; !in.Eof(); in.MoveNext()) ids.push_back(in.Fields()[0].Value().CLng());
    // The refused row used up no number: the first row got 1 and the row after the refusal got 2.
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2}));
}

}  // namespace
}  // namespace cv::ado::test
