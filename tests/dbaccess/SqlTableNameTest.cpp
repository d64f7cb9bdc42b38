/*
 * Checks SqlTableName against a decision table that pairs a tag or key and a source name with the
 * expected result. One parameterized test runs a row twice, forced under ADOACCESS and unforced
 * under ADOSQL, and both calls must agree. A separate test covers unforced calls under desktop
 * kinds, where the name comes back untouched.
 */
#include "dbaccess/SqlTableName.h"

#include <gtest/gtest.h>

namespace cv {
namespace {

struct NamingCase {
    const char* tagOrKey;
    const char* sourceName;
    const char* expected;
};

class SqlTableNameForced : public ::testing::TestWithParam<NamingCase> {};

TEST_P(SqlTableNameForced, MapsByGroupAndKey) {
    const NamingCase& c = GetParam();
    EXPECT_EQ(SqlTableName(c.tagOrKey, c.sourceName, true, "ADOACCESS"), c.expected);
    // Server mode without force behaves as force.
    EXPECT_EQ(SqlTableName(c.tagOrKey, c.sourceName, false, "ADOSQL"), c.expected);
}

// Near-identical rows mark the boundaries: UserSettings becomes USERSETTINGS-LOG under LOGDB but
// stays as it is under LOG. The tag matches in lower case too, an empty name still gains the
// suffix, and Führung shows that upper-casing reaches beyond ASCII.
INSTANTIATE_TEST_SUITE_P(
    DecisionTable, SqlTableNameForced,
    ::testing::Values(NamingCase{"ARCHDB", "History", "HISTORY-ARCH"},
                      NamingCase{"TALDB", "FolderTbl", "FOLDERTBL"},
                      NamingCase{"LOGDB", "History", "History"},
                      NamingCase{"LOGDB", "UserSettings", "USERSETTINGS-LOG"},
                      NamingCase{"PARTSDB", "Parts", "PARTS-PARTS"},
                      NamingCase{"PARTS", "PartsListbl", "PARTSLISTBL"},
                      NamingCase{"TALDB", "PartsListbl", "PARTSLISTBL"},
                      NamingCase{"SCANDB", "Parts", "Parts"},
                      NamingCase{"NIMBODB", "TransTbl", "TRANSTBL-NIMBO"},
                      NamingCase{"KELMSDB", "TransTbl", "TransTbl"},
                      NamingCase{"MAINDB", "NewMain", "NewMain"},
                      NamingCase{"LOG", "UserSettings", "UserSettings"},
                      NamingCase{"PARTS", "NewMain", "NewMain"},
                      NamingCase{"archdb", "NewMain", "NEWMAIN-ARCH"},
                      NamingCase{"SCAN", "Scanned", "SCANNED-SCAN"},
                      NamingCase{"ARCHDB", "", "-ARCH"},
                      NamingCase{"TALDB", "", ""},
                      NamingCase{"TALDB", "Führung", "FÜHRUNG"}));

// Forced, ARCHDB with History would give HISTORY-ARCH. Here even the lower-case n of newMain
// survives.
TEST(SqlTableName, WithoutForceOutsideServerModeKeepsEveryName) {
    for (const char* kind : {"ADOACCESS", "ACCESS"}) {
        EXPECT_EQ(SqlTableName("ARCHDB", "History", false, kind), "History");
        EXPECT_EQ(SqlTableName("TALDB", "newMain", false, kind), "newMain");
    }
}

}  // namespace
}  // namespace cv
