// One table of queries run on genuine Access files through the genuine-file engine and on their
// Jet-style copies (what convert-mdb writes) through the Jet-style engine: both must keep the same
// rows, as Jet would.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AdoTestSupport.h"
#include "dbaccess/JetFileConversion.h"
#include "mdb/RealMdb.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/os/DriveMap.h"

namespace cv::ado::test {
namespace {

struct CrossQuery {
    const char* file;
    const char* sql;
};

// The first column of every row as text, and the column's name, in the order read.
struct Answer {
    std::string name;
    std::vector<std::string> rows;
    int32_t count = 0;
};

Answer Ask(Connection& connection, const std::string& sql) {
    Recordset rs;
    rs.Open(sql, connection);
    Answer answer;
    answer.count = rs.RecordCount();
    if (rs.Fields().Count() > 0) answer.name = rs.Fields()[0].Name();
    for (; !rs.Eof(); rs.MoveNext()) answer.rows.push_back(rs.Fields()[0].Value().CStr());
    return answer;
}

// The converted copies, made once for the whole table of queries.
class CrossEngine : public ::testing::TestWithParam<CrossQuery> {
protected:
    static void TearDownTestSuite() {
        copies().clear();
        folder().reset();
    }
    static std::map<std::string, std::string>& copies() {
        static std::map<std::string, std::string> paths;
        return paths;
    }
    static std::unique_ptr<TempFolder>& folder() {
        static std::unique_ptr<TempFolder> f;
        return f;
    }
    static std::string CopyOf(const std::string& file) {
        if (!folder()) folder() = std::make_unique<TempFolder>();
        auto found = copies().find(file);
        if (found != copies().end()) return found->second;
        const std::string path = folder()->File(std::to_string(copies().size()) + ".MDB");
        ConvertToJetStyle(DriveMap(folder()->File("drives"), folder()->File("unc")), RealMdb(file), path);
        return copies().emplace(file, path).first->second;
    }
};

TEST_P(CrossEngine, GenuineFileAndItsCopyKeepTheSameRows) {
    CV_REQUIRE_REALMDB();
    const CrossQuery& query = GetParam();
    Connection genuine;
    OpenRealMdb(genuine, query.file);
    Connection copy;
    copy.SetProvider("Microsoft.Jet.OLEDB.4.0");
    copy.Open("Data Source=" + CopyOf(query.file), "Admin", "");
    Answer expected = Ask(genuine, query.sql);
    Answer actual = Ask(copy, query.sql);
    EXPECT_EQ(actual.name, expected.name) << query.sql;
    // Without ORDER BY neither engine promises an order.
    std::sort(expected.rows.begin(), expected.rows.end());
    std::sort(actual.rows.begin(), actual.rows.end());
    EXPECT_EQ(actual.rows, expected.rows) << query.sql;
    EXPECT_EQ(actual.count, static_cast<int32_t>(actual.rows.size())) << "RecordCount of " << query.sql;
    EXPECT_FALSE(expected.rows.empty() && std::string(query.sql).find("COUNT") == std::string::npos)
        << "a query that keeps no row shows nothing: " << query.sql;
}

constexpr const char* kMeza = "meza/test.mdb";
constexpr const char* kTypes = "jackcess/V2003_testV2003.mdb";
constexpr const char* kLike = "ucanaccess/accessLike.mdb";
constexpr const char* kNames = "ucanaccess/badDb.accdb";

const CrossQuery kCrossQueries[] = {
    // Text compares without regard to case, beyond ASCII too.
    {kMeza, "SELECT [Id No] FROM merchant_taylors WHERE Surname = 'ABBOT'"},
    {kMeza, "SELECT [Id No] FROM merchant_taylors WHERE surname = 'abbott'"},
    {kTypes, "SELECT A FROM Table1 WHERE A > 'ABC'"},
    {kNames, "SELECT ID FROM [Πλήθος] WHERE Campo1 = 'ΠΛΉΘΟΣ'"},
    // LIKE: wildcards, character lists and ranges, negated lists, case.
    {kMeza, "SELECT [Id No] FROM merchant_taylors WHERE Surname LIKE '%BIS%'"},
    {kMeza, "SELECT [Id No] FROM merchant_taylors WHERE Forenames LIKE '[!a-r]%'"},
    {kMeza, "SELECT [Id No] FROM merchant_taylors WHERE Forenames LIKE '%[a-c]%'"},
    {kMeza, "SELECT [Id No] FROM merchant_taylors WHERE Forenames LIKE 'ja_es'"},
    {kLike, "SELECT ID FROM t_like2 WHERE Campo2 LIKE '%[0-9]'"},
    {kLike, "SELECT ID FROM t_like2 WHERE Campo3 LIKE 'DD'"},
    {kNames, "SELECT [c C] FROM [t t] WHERE [c c] LIKE 'C%'"},
    {kNames, "SELECT ID FROM [Πλήθος] WHERE Campo1 LIKE '%ΉΘ%'"},
    // Null, numbers, Currency, Yes/No and dates.
    {kMeza, "SELECT [Id No] FROM merchant_taylors WHERE [How Admitted] IS NULL"},
    {kMeza, "SELECT [Id No] FROM merchant_taylors WHERE [How Admitted] <> 'Serv.'"},
    {kTypes, "SELECT A FROM Table1 WHERE H >= 3.5 AND F = 444.555"},
    {kTypes, "SELECT A FROM Table1 WHERE I = True"},
    {kTypes, "SELECT A FROM Table1 WHERE G = #9/21/1974#"},
    {kTypes, "SELECT A FROM Table1 WHERE G > #1/1/1980#"},
    {kTypes, "SELECT A FROM Table1 WHERE G = '1974-09-21'"},
    {kTypes, "SELECT A FROM Table1 WHERE '1980-01-01' < G"},
    // An unnamed count is Expr1000 on both.
    {kMeza, "SELECT COUNT(*) FROM merchant_taylors WHERE Surname LIKE 'abbot%'"},
};

INSTANTIATE_TEST_SUITE_P(Genuine, CrossEngine, ::testing::ValuesIn(kCrossQueries));

}  // namespace
}  // namespace cv::ado::test
