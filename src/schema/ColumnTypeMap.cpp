/*
 * Turns source column descriptions into a SQL Server CREATE TABLE statement. A rule table maps ADO
 * type codes to SQL type texts, ApplyColumnOverrides adjusts particular columns of the history and
 * main tables, and CreateTableSql joins the parts. CreateTableSql applies no overrides itself, so
 * they must already be in the columns it receives.
 */
#include "schema/ColumnTypeMap.h"

#include <array>

#include "platform/ui/Ui.h"

namespace cv {

namespace {

// Each text starts with a space because it is appended straight after the column name. Only code 3
// has an identity form.
constexpr std::array kRules = {
    ColumnTypeRule{"202", " VARCHAR({size})", ""},
    ColumnTypeRule{"203", " TEXT", ""},
    ColumnTypeRule{"7", " DATETIME", ""},
    ColumnTypeRule{"3", " Int", " Int IDENTITY(1,1)"},
    ColumnTypeRule{"11", " SMALLINT", ""},
    ColumnTypeRule{"2", " Int", ""},
    ColumnTypeRule{"5", " FLOAT", ""},
    ColumnTypeRule{"6", " MONEY", ""},
};

constexpr std::array<std::string_view, 6> kHistoryTables = {
    "DEVHISTORY", "DEVHISTORY-ARCH", "DEVHISTORY-SCAN", "HISTORY", "HISTORY-ARCH", "HISTORY-SCAN"};
constexpr std::array<std::string_view, 3> kNewmainTables = {"NEWMAIN", "NEWMAIN-ARCH", "NEWMAIN-SCAN"};
constexpr std::array<std::string_view, 4> kNewmainNullable = {"SCALE", "CHECKED", "LOCATION", "LOCATIONNOTE"};

template <std::size_t N>
bool Holds(const std::array<std::string_view, N>& names, std::string_view name) {
    for (std::string_view n : names)
        if (n == name) return true;
    return false;
}

}  // namespace

std::span<const ColumnTypeRule> ColumnTypeRules() { return kRules; }

// Code 202 with size 50 gives " VARCHAR(50)"; texts without {size} ignore the size. An identity
// request on a type without an identity text falls back to the plain text, and an unknown code
// gives nullopt.
std::optional<std::string> ColumnTypeText(std::string_view typeCode, int32_t size, bool identity) {
    for (const ColumnTypeRule& rule : kRules) {
        if (rule.typeCode != typeCode) continue;
        std::string text(identity && !rule.identityText.empty() ? rule.identityText : rule.text);
        if (auto at = text.find("{size}"); at != std::string::npos) text.replace(at, 6, std::to_string(size));
        return text;
    }
    return std::nullopt;
}

// Names are compared exactly, including case. Nullability is only ever switched on here, never
// off.
CreateColumn ApplyColumnOverrides(std::string_view sqlTable, CreateColumn column) {
    if (Holds(kHistoryTables, sqlTable)) {
        if (column.name == "ID") {
            // The code must change along with the flag: a Double ID left as code 5 would come out
            // as FLOAT without IDENTITY.
            column.typeCode = "3";
            column.identity = true;
        } else if (column.name == "SHORTDWGNO") {
            column.nullable = true;
        }
    } else if (Holds(kNewmainTables, sqlTable) && Holds(kNewmainNullable, column.name)) {
        column.nullable = true;
    }
    return column;
}

// A closing bracket inside the name is doubled so it does not end the identifier: A]B becomes
// [A]]B].
std::string BracketName(std::string_view name) {
    std::string quoted = "[";
    for (char c : name) {
        quoted += c;
        if (c == ']') quoted += ']';
    }
    quoted += ']';
    return quoted;
}

std::string CreateTableSql(std::string_view sqlTable, const std::vector<CreateColumn>& columns, Ui& ui,
                           const QuoteName& quote) {
    std::string sql = "CREATE TABLE " + quote(sqlTable) + " (";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const CreateColumn& column = columns[i];
        sql += quote(column.name);
        if (auto text = ColumnTypeText(column.typeCode, column.size, column.identity)) {
            sql += *text;
        } else {
            ui.MsgBox("Type " + column.typeCode + " encountered", MsgButtons::OkOnly);
        }
        sql += column.nullable ? " NULL" : " NOT NULL";
        if (i + 1 < columns.size()) sql += ",";
    }
    sql += ")";
    return sql;
}

}  // namespace cv
