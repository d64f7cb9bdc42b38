// Read queries on genuine Access files: column lists, COUNT(*), WHERE conditions, refusals.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../AdoTestSupport.h"
#include "RealMdb.h"
#include "platform/ErrorNumbers.h"
#include "platform/ado/AdoErrors.h"
#include "platform/ado/DataTypes.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/mdb/MdbTextMatch.h"

namespace cv::ado::test {
namespace {

// Reads the first column of every row as text, checking that RecordCount agrees with the rows read.
std::vector<std::string> FirstColumn(Connection& connection, const std::string& sql) {
    // RecordCount is taken before the walk on purpose. If asking for it moved the cursor, fewer
    // rows would be collected than counted and the check below would fail. Values are compared as
    // text, so an Id No of 3 is expected as "3".
    Recordset rs;
    rs.Open(sql, connection);
    const int32_t count = rs.RecordCount();
    std::vector<std::string> values;
    for (; !rs.Eof(); rs.MoveNext()) values.push_back(rs.Fields()[0].Value().CStr());
    EXPECT_EQ(static_cast<size_t>(count), values.size()) << "RecordCount of " << sql;
    return values;
}

// The expected values are in row order, and an empty list means that the query must succeed and
// keep no row.
struct QueryCase {
    const char* file;
    const char* sql;
    std::vector<std::string> firstColumn;
};

class MdbQueries : public ::testing::TestWithParam<QueryCase> {};

// The vectors are compared element by element, so order counts as well as content. The queries
// cannot ask for an order, since ORDER BY is refused, so the lists follow the order in which the
// engine delivers rows.
TEST_P(MdbQueries, KeepTheRowsJetKeeps) {
    CV_REQUIRE_REALMDB();
    Connection connection;
    OpenRealMdb(connection, GetParam().file);
    EXPECT_EQ(FirstColumn(connection, GetParam().sql), GetParam().firstColumn) << GetParam().sql;
}

constexpr const char* kMeza = "meza/test.mdb";
constexpr const char* kTypes = "jackcess/V2003_testV2003.mdb";
constexpr const char* kLike = "ucanaccess/accessLike.mdb";
constexpr const char* kNames = "ucanaccess/badDb.accdb";

// Some cases work as pairs. Id No 3 has a null [How Admitted], so it is missing both from <>
// 'Serv.' and from NOT (= 'Serv.'), which keep the same six rows. For precedence, the query ending
// in AND Surname = 'Abbott' keeps Id No 1, whose surname is Aaron; if OR bound tighter, the
// surname test would apply to that row too and drop it.
const QueryCase kQueries[] = {
    // Text: case-blind, both quote forms, a doubled quote, mixed-case keywords, a trailing ";".
    {kMeza, "SELECT * From [merchant_taylors] WHERE [Surname] LIKE '%BIS%'", {"3", "4", "5"}},
    {kMeza, "SELECT [Id No] FROM merchant_taylors WHERE Surname = 'ABBOT'", {"6", "7"}},
    {kMeza, "select [Id No] from merchant_taylors where surname = '''';", {"25491"}},
    {kTypes, "SELECT A FROM Table1 WHERE A = \"ABCDEFG\"", {"abcdefg"}},
    {kTypes, "SELECT A FROM Table1 WHERE A > 'ABC'", {"abcdefg"}},
    // Null is unknown: neither = nor <> keeps it, NOT keeps it unknown, OR with True keeps the row.
    {kMeza, "SELECT [Id No] FROM merchant_taylors WHERE [How Admitted] IS NULL", {"3"}},
    {kMeza, "SELECT [Id No] FROM merchant_taylors WHERE [How Admitted] = ''", {}},
    {kMeza, "SELECT [Id No] FROM merchant_taylors WHERE [How Admitted] <> 'Serv.'", {"1", "2", "20", "25", "30", "31"}},
    {kMeza, "SELECT [Id No] FROM merchant_taylors WHERE NOT ([How Admitted] = 'Serv.')", {"1", "2", "20", "25", "30", "31"}},
    {kMeza, "SELECT [Id No] FROM merchant_taylors WHERE [Date of order of Court] IS NOT NULL", {"1"}},
    {kTypes, "SELECT A FROM Table1 WHERE A = Null OR C = 0", {"a"}},
    {kTypes, "SELECT A FROM Table1 WHERE NOT (A = Null)", {}},
    {kNames, "SELECT ID FROM [6666&&&&&] WHERE Campo1 = ''", {"1"}},
    {kNames, "SELECT ID FROM [6666&&&&&] WHERE Campo1 IS NULL", {}},
    // AND binds tighter than OR; parentheses group.
    {kMeza,
     "SELECT [Id No] FROM merchant_taylors WHERE [Id No] > 25 AND ([How Admitted] = 'Patr.' OR "
     "Surname_Master_or_Father LIKE '%relict%')",
     {"27", "30"}},
    {kMeza, "SELECT [Id No] FROM merchant_taylors WHERE [Id No] < 3 OR [Id No] > 30 AND Surname = 'Abbott'",
     {"1", "2", "31"}},
    // LIKE: ANSI wildcards, character lists and ranges; * is an ordinary character.
    {kMeza, "SELECT [Id No] FROM merchant_taylors WHERE Forenames LIKE 'ja_es'", {"5"}},
    {kMeza, "SELECT [Id No] FROM merchant_taylors WHERE Forenames LIKE '[!a-r]%'",
     {"1", "4", "25", "26", "27", "28", "29", "30", "31"}},
    {kLike, "SELECT ID FROM t_like2 WHERE Campo2 LIKE 'dd_'", {"1", "2"}},
    {kLike, "SELECT ID FROM t_like2 WHERE Campo2 LIKE '%[0-9]'", {"2"}},
    {kLike, "SELECT ID FROM t_like2 WHERE Campo2 NOT LIKE '%1'", {"1"}},
    {kLike, "SELECT ID FROM t_like2 WHERE Campo3 LIKE 'DD'", {"1"}},
    {kLike, "SELECT ID FROM t_like2 WHERE Campo1 LIKE 'd*'", {}},
    // Numbers, Currency, Yes/No and dates compare by value.
    {kTypes, "SELECT A FROM Table1 WHERE H >= 3.5 AND F = 444.555", {"abcdefg"}},
    {kTypes, "SELECT A FROM Table1 WHERE E > 1000 AND D = 222 AND C = 2", {"abcdefg"}},
    {kTypes, "SELECT A FROM Table1 WHERE D > -1.5", {"abcdefg", "a"}},
    {kTypes, "SELECT A FROM Table1 WHERE I = True", {"abcdefg"}},
    {kTypes, "SELECT A FROM Table1 WHERE NOT I", {"a"}},
    {kTypes, "SELECT A FROM Table1 WHERE G > #1/1/1980#", {"a"}},
    {kTypes, "SELECT A FROM Table1 WHERE G = #9/21/1974#", {"abcdefg"}},
    {kTypes, "SELECT A FROM Table1 WHERE G <= #1974-09-21#", {"abcdefg"}},
    {kTypes, "SELECT A FROM Table1 WHERE G = '1974-09-21'", {"abcdefg"}},
    // Qualified and quoted names, names with spaces and punctuation, Greek text.
    {kTypes, "SELECT Table1.A FROM Table1 WHERE [table1].[c] = 2", {"abcdefg"}},
    {kNames, "SELECT [c C] FROM [t t] WHERE [c c] LIKE 'C%'", {"ccc"}},
    {kNames, "SELECT ID FROM [Πλήθος] WHERE Campo1 = 'ΠΛΉΘΟΣ'", {"1"}},
    // A WHERE word inside a literal is text, not a write.
    {kTypes, "SELECT A FROM Table1 WHERE A LIKE '% into %' OR B <> 'update'", {"abcdefg", "a"}},
    {"ucanaccess/noRoman.mdb", "SELECT COUNT(*) FROM t_noroman WHERE [end] LIKE '%'", {"0"}},
};

// No name generator is given, so each case is named by its index in kQueries. A case inserted in
// the middle renumbers those after it, which matters to anyone filtering by name; the query
// printed on failure identifies the case reliably.
INSTANTIATE_TEST_SUITE_P(Genuine, MdbQueries, ::testing::ValuesIn(kQueries));

TEST(MdbQuery, ColumnListKeepsOrderNamesTypesAndValues) {
    CV_REQUIRE_REALMDB();
    Connection connection;
    OpenRealMdb(connection, kMeza);
    Recordset rs;
    rs.Open("SELECT [Surname], Forenames AS Given, [id no], [Date of order of Court] FROM merchant_taylors "
            "WHERE [Id No] = 1",
            connection);
    // Stops the test on a wrong count, because the indexes below would otherwise reach past the
    // last field.
    ASSERT_EQ(rs.Fields().Count(), 4u);
    EXPECT_EQ(rs.Fields()[0].Name(), "Surname");
    // An alias replaces the column name, whereas the differently cased [id no] below changes
    // nothing: the name reported comes from the table, not from the query.
    EXPECT_EQ(rs.Fields()[1].Name(), "Given");
    EXPECT_EQ(rs.Fields()[2].Name(), "Id No");  // the table's spelling
    EXPECT_EQ(rs.Fields()[2].Type(), type::kInteger);
    EXPECT_EQ(rs.Fields()[3].Type(), type::kDate);
    EXPECT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Fields()[0].Value(), Variant("Aaron"));
    EXPECT_EQ(rs.Fields()[1].Value(), Variant("William"));
    // Compared as a 32-bit integer Variant, so the value has to agree with the type that the field
    // reports, not just print as 1.
    EXPECT_EQ(rs.Fields()[2].Value(), Variant(int32_t{1}));
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
}

TEST(MdbQuery, CountIsOneLongRowNamedAsJetNamesIt) {
    CV_REQUIRE_REALMDB();
    Connection connection;
    OpenRealMdb(connection, kMeza);
    struct Case {
        const char* sql;
        const char* name;
        int32_t count;
    };
    // The cases cover the default name, a lower-case statement with a filter and a trailing
    // semicolon, and an alias. The third counts 19 of the 20 rows, so exactly one row has Notes
    // filled in.
    for (const Case& c : {Case{"SELECT COUNT(*) FROM merchant_taylors", "Expr1000", 20},
                          Case{"select count(*) from [MERCHANT_TAYLORS] where Surname like 'abbot%';", "Expr1000", 14},
                          Case{"SELECT Count(*) AS Total FROM merchant_taylors WHERE Notes IS NULL", "Total", 19}}) {
        Recordset rs;
        rs.Open(c.sql, connection);
        // RecordCount describes the result, not the table: it is 1 even where the value in that
        // row is 20.
        EXPECT_EQ(rs.RecordCount(), 1) << c.sql;
        ASSERT_EQ(rs.Fields().Count(), 1u);
        EXPECT_EQ(rs.Fields()[0].Name(), c.name);
        EXPECT_EQ(rs.Fields()[0].Type(), type::kInteger);
        EXPECT_EQ(rs.Fields()[0].Value(), Variant(c.count)) << c.sql;
        rs.MoveNext();
        EXPECT_TRUE(rs.Eof());
    }
}

TEST(MdbQuery, RefusalsCarryJetNumbers) {
    CV_REQUIRE_REALMDB();
    Connection connection;
    OpenRealMdb(connection, kTypes);
    struct Case {
        const char* sql;
        int32_t number;
    };
    // The groups show which error wins. Unsupported or broken syntax gives kErrorsInCommand. An
    // unknown column gives kNoValueGiven, as Jet takes an unknown name for a parameter. With both
    // an unknown table and an unknown column, the table is reported. A value that does not fit the
    // column's type gives kCantConvertValue, and so does a text column standing alone as a
    // condition, though a Yes/No column may do so. Writes give kFail.
    const Case cases[] = {
        {"SELECT A FROM Table1 ORDER BY A", err::kErrorsInCommand},
        {"SELECT A FROM Table1 GROUP BY A", err::kErrorsInCommand},
        {"SELECT DISTINCT A FROM Table1", err::kErrorsInCommand},
        {"SELECT TOP 1 * FROM Table1", err::kErrorsInCommand},
        {"SELECT UCase(A) FROM Table1", err::kErrorsInCommand},
        {"SELECT COUNT(A) FROM Table1", err::kErrorsInCommand},
        {"SELECT * FROM Table1, Table2", err::kErrorsInCommand},
        {"SELECT * FROM Table1 INNER JOIN Table2 ON Table1.A = Table2.A", err::kErrorsInCommand},
        {"SELECT * FROM Table1 WHERE A IN (SELECT A FROM Table2)", err::kErrorsInCommand},
        {"SELECT * FROM Table1 WHERE A = 'open", err::kErrorsInCommand},
        {"SELECT * FROM Table1 WHERE", err::kErrorsInCommand},
        {"SELECT Zed FROM Table1", adoerr::kNoValueGiven},
        {"SELECT * FROM Table1 WHERE Zed IS NULL", adoerr::kNoValueGiven},
        {"SELECT Table2.A FROM Table1", adoerr::kNoValueGiven},
        {"SELECT * FROM Nowhere WHERE Zed = 1", err::kJetInputTableNotFound},
        {"SELECT * FROM Table1 WHERE C = 'x'", err::kCantConvertValue},
        {"SELECT * FROM Table1 WHERE A = 1", err::kCantConvertValue},
        {"SELECT * FROM Table1 WHERE G = 'not a date'", err::kCantConvertValue},
        {"SELECT * FROM Table1 WHERE A", err::kCantConvertValue},
        {"UPDATE Table1 SET A = 'x' WHERE C = 2", err::kFail},
        {"SELECT A INTO T9 FROM Table1 WHERE C = 2", err::kFail},
    };
    for (const Case& c : cases) {
        // Each statement goes through both ways of running SQL, Execute and Recordset.Open, which
        // must report the same number.
        EXPECT_EQ(ErrorNumberOf([&] { connection.Execute(c.sql); }), c.number) << c.sql;
        EXPECT_EQ(ErrorNumberOf([&] {
                      Recordset rs;
                      rs.Open(c.sql, connection);
                      // Asking for the count keeps the check valid if an error shows up only once
                      // rows are needed, not at Open.
                      rs.RecordCount();
                  }),
                  c.number)
            << c.sql;
    }
    // Deeply nested text is refused, not followed down the stack.
    EXPECT_EQ(ErrorNumberOf([&] { connection.Execute("SELECT * FROM Table1 WHERE " + std::string(5000, '(') + "C = 2"); }),
              err::kErrorsInCommand);
}

TEST(MdbQuery, RefusalTextsNameTheFileAndWhatIsWrong) {
    CV_REQUIRE_REALMDB();
    Connection connection;
    OpenRealMdb(connection, kTypes);
    // The full path, since the messages are expected to name the file that was opened and not the
    // relative name used in these tests.
    const std::string file = RealMdb(kTypes);
    try {
        connection.Execute("SELECT A FROM Table1 ORDER BY A");
        ADD_FAILURE() << "ORDER BY was answered";
    } catch (const ComError& error) {
        // Only the presence of the path and of the statement is checked, so the wording around
        // them can change freely.
        EXPECT_NE(error.Description().find(file), std::string::npos) << error.Description();
        EXPECT_NE(error.Description().find("SELECT A FROM Table1 ORDER BY A"), std::string::npos);
    }
    try {
        connection.Execute("SELECT [Zed] FROM Table1");
        ADD_FAILURE() << "an unknown column was answered";
    } catch (const ComError& error) {
        EXPECT_EQ(error.Description(), "No value given for one or more required parameters.");
        // The standard text stays in the first place for callers that compare it, and the detail
        // goes in a second entry. The exact count also means that nothing left by the ORDER BY
        // refusal above may still be listed. It is an ASSERT because entry 1 is read next.
        ASSERT_EQ(connection.Errors().size(), 2u);
        EXPECT_NE(connection.Errors()[1].description.find("[Zed]"), std::string::npos);
        EXPECT_NE(connection.Errors()[1].description.find(file), std::string::npos);
    }
}

// Works on the matcher alone, so it runs without the genuine files.
TEST(MdbLikePattern, MatchesCharactersNotBytesWithoutRegardToCase) {
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    };
    // "%a%a%a%a" needs four a's and "banana" has three, so the matcher must try the other splits
    // and still answer no. "__" matches "éé", which is two characters but four bytes in UTF-8. A
    // "]" straight after "[" belongs to the list, a "[" that is never closed stands for itself,
    // and "[%]" is a literal percent sign, so "100[%]" rejects "1000".
    const Case cases[] = {
        {"%", "", true},          {"_", "", false},        {"a%b", "aXXb", true},      {"a%b", "aXXbc", false},
        {"%a%a%", "banana", true}, {"%a%a%a%a", "banana", false}, {"[!a]bc", "abc", false}, {"[!a]bc", "xbc", true},
        {"[]]x", "]x", true},     {"[a", "[a", true},      {"A_C", "abc", true},       {"é%", "Éclair", true},
        {"__", "éé", true},       {"100[%]", "100%", true}, {"100[%]", "1000", false}, {"*", "x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mdb::LikePattern(c.pattern).Matches(c.text), c.matches) << c.pattern << " / " << c.text;
}

// The administrator's check of a file: exec prints the rows as TSV and a refused write exits 1.
TEST(MdbQuery, ExecOnTheCommandLine) {
    CV_REQUIRE_REALMDB();
    TempFolder temp;
    // The statement sits inside double quotes in a shell command: single quotes pass through, but
    // a double quote, dollar sign or backquote would be taken by the shell. Input comes from
    // /dev/null so that the program cannot wait for a terminal. Each run overwrites the two output
    // files, so read them before the next run.
    auto run = [&](const std::string& sql) {
        const std::string command = std::string("'") + CV_CLI_PATH + "' exec 'Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" +
                                    RealMdb(kMeza) + "' \"" + sql + "\" </dev/null >'" + temp.File("out") + "' 2>'" +
                                    temp.File("err") + "'";
        const int status = std::system(command.c_str());
        // std::system gives a wait status, not an exit code, so it has to be unpacked before it
        // can be compared with 0 or 1. A process ended by a signal gives -1, which matches
        // neither.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    // A file that is missing reads as an empty string, so the comparison fails with a readable
    // difference and no exception.
    auto read = [&](const char* name) {
        std::ifstream in(temp.File(name));
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    // The LIKE alone keeps Id No 3, 4 and 5, as in kQueries. The second condition drops 3, which
    // shows that both halves of the AND arrive through the shell intact.
    ASSERT_EQ(run("SELECT [Id No], Surname From [merchant_taylors] WHERE [Surname] LIKE '%BIS%' AND Forenames <> 'john'"), 0)
        << read("err");
    EXPECT_EQ(read("out"), "Id No\tSurname\n4\tAbbis\n5\tAbbis\n");
    ASSERT_EQ(run("SELECT COUNT(*) FROM merchant_taylors"), 0) << read("err");
    // The header line carries the same default column name that a Recordset reports.
    EXPECT_EQ(read("out"), "Expr1000\n20\n");
    EXPECT_EQ(run("DELETE FROM merchant_taylors"), 1);
    // The refusal must tell the user what to do next, not only fail, so the hint is checked on the
    // error stream.
    EXPECT_NE(read("err").find("convert-mdb makes a writable copy"), std::string::npos) << read("err");
}

}  // namespace
}  // namespace cv::ado::test
