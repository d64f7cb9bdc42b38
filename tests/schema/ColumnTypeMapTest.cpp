/*
 * Pins down how column type codes become SQL type text and how whole CREATE TABLE statements are
 * put together. ColumnTypeText maps one code, CreateTableSql joins the columns and reports
 * unmapped codes through the ScriptedUi, and ApplyColumnOverrides adjusts a column for particular
 * tables beforehand. The statements are compared as exact strings, so spacing and commas count
 * too.
 */
#include <gtest/gtest.h>

#include "platform/ui/ScriptedUi.h"
#include "schema/ColumnTypeMap.h"

namespace cv {
namespace {

TEST(ColumnTypeMap, EveryRowOfTheMap) {
    struct Case {
        const char* code;
        int32_t size;
        bool identity;
        const char* text;
    } cases[] = {
        {"202", 50, false, " VARCHAR(50)"}, {"202", 255, true, " VARCHAR(255)"},
        {"203", 0, false, " TEXT"},         {"7", 8, false, " DATETIME"},
        {"3", 4, false, " Int"},            {"3", 4, true, " Int IDENTITY(1,1)"},
        {"11", 2, false, " SMALLINT"},      {"2", 2, false, " Int"},
        {"2", 2, true, " Int"},             {"5", 8, false, " FLOAT"},
        {"6", 8, false, " MONEY"},
    };
    // The identity flag changes the text for code 3 only: code 2 stays " Int" with or without it.
    // The size shows up for code 202 alone.
    for (const Case& c : cases) EXPECT_EQ(ColumnTypeText(c.code, c.size, c.identity), c.text) << c.code;
    // An unmapped code, or an empty one, returns no value instead of an empty text, which lets a
    // caller tell the two apart.
    for (const char* unmapped : {"4", "17", "131", "205", "72", ""})
        EXPECT_FALSE(ColumnTypeText(unmapped, 0, false).has_value()) << unmapped;
}

TEST(ColumnTypeMap, CreateTableTextCharacterForCharacter) {
    ScriptedUi ui;
    // The two booleans in a column are nullable, then identity. Nullability is always written out,
    // as NULL or NOT NULL.
    EXPECT_EQ(CreateTableSql("T", {{"A", "202", 50, true, false}, {"B", "3", 4, false, false}}, ui),
              "CREATE TABLE [T] ([A] VARCHAR(50) NULL,[B] Int NOT NULL)");
    EXPECT_EQ(CreateTableSql("X", {{"C", "3", 4, false, false}}, ui), "CREATE TABLE [X] ([C] Int NOT NULL)");
    EXPECT_EQ(CreateTableSql("NEWMAIN-ARCH", {{"ID", "3", 4, false, true}, {"DONE", "11", 2, false, false},
                                              {"NOTE", "203", 0, true, false}, {"AT", "7", 8, false, false}},
                             ui),
              "CREATE TABLE [NEWMAIN-ARCH] ([ID] Int IDENTITY(1,1) NOT NULL,[DONE] SMALLINT NOT NULL,"
              "[NOTE] TEXT NULL,[AT] DATETIME NOT NULL)");
    EXPECT_TRUE(ui.Boxes().empty());
    // A name holding "]" stays one identifier.
    EXPECT_EQ(CreateTableSql("a]b", {{"c]", "2", 2, false, false}}, ui), "CREATE TABLE [a]]b] ([c]]] Int NOT NULL)");
}

TEST(ColumnTypeMap, UnmappedTypeShowsABoxAndLeavesTheColumnWithoutType) {
    ScriptedUi ui;
    // The column is still written with its name and nullability, just without a type. Each such
    // column raises its own box, in column order.
    EXPECT_EQ(CreateTableSql("T", {{"P", "131", 19, true, false}, {"B", "4", 4, false, false}}, ui),
              "CREATE TABLE [T] ([P] NULL,[B] NOT NULL)");
    ASSERT_EQ(ui.Boxes().size(), 2u);
    EXPECT_EQ(ui.Boxes()[0].text, "Type 131 encountered");
    EXPECT_EQ(ui.Boxes()[0].buttons, MsgButtons::OkOnly);
    EXPECT_EQ(ui.Boxes()[0].title, kProgramTitle);
    EXPECT_EQ(ui.Boxes()[1].text, "Type 4 encountered");
}

TEST(ColumnTypeMap, OverridesByTableAndExactColumnName) {
    struct Case {
        const char* table;
        CreateColumn in;
        const char* typeCode;
        bool nullable;
        bool identity;
    } cases[] = {
        {"HISTORY-ARCH", {"ID", "5", 8, false, false}, "3", false, true},  // a Double ID still becomes the identity
        {"DEVHISTORY-SCAN", {"SHORTDWGNO", "202", 20, false, false}, "202", true, false},
        {"HISTORY", {"id", "5", 8, false, false}, "5", false, false},  // names are compared exactly
        {"HISTORY-LOG", {"ID", "5", 8, false, false}, "5", false, false},
        {"NEWMAIN-SCAN", {"LOCATIONNOTE", "203", 0, false, false}, "203", true, false},
        {"NEWMAIN", {"CHECKED", "7", 8, false, false}, "7", true, false},
        {"NEWMAIN", {"ID", "3", 4, false, false}, "3", false, false},
        {"NEWMAIN-PARTS", {"SCALE", "202", 10, false, false}, "202", false, false},
        {"newmain", {"SCALE", "202", 10, false, false}, "202", false, false},
    };
    // Type code, nullability and identity are compared separately, so a case also shows what an
    // override leaves alone. The HISTORY-LOG row, for example, keeps its Double ID and gets no
    // identity.
    for (const Case& c : cases) {
        const CreateColumn out = ApplyColumnOverrides(c.table, c.in);
        EXPECT_EQ(out.typeCode, c.typeCode) << c.table << " " << c.in.name;
        EXPECT_EQ(out.nullable, c.nullable) << c.table << " " << c.in.name;
        EXPECT_EQ(out.identity, c.identity) << c.table << " " << c.in.name;
    }
    ScriptedUi ui;
    // The override has to run before the statement is built: it turns code 5 into 3 and sets
    // identity, and from these comes Int IDENTITY(1,1) in place of FLOAT.
    EXPECT_EQ(CreateTableSql("HISTORY", {ApplyColumnOverrides("HISTORY", {"ID", "5", 8, false, false})}, ui),
              "CREATE TABLE [HISTORY] ([ID] Int IDENTITY(1,1) NOT NULL)");
}

}  // namespace
}  // namespace cv
