#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ado/ColumnInfo.h"
#include "platform/ado/sqlite/SqliteFactory.h"
#include "platform/ado/sqlite/SqliteSqlText.h"

namespace cv::ado::sqlite {

// A column of our DDL with what SQLite should add after its declared type (PRIMARY KEY, UNIQUE,
// DEFAULT ...). The column rules themselves are enforced by triggers, not by SQLite constraints.
struct DdlColumn {
    ColumnInfo info;
    std::string extra;
};

// The DDL statements the engine carries out itself, because they change the kept metadata.
struct DdlStatement {
    enum class Kind { CreateTable, AddColumns, DropColumn, DropTable, SetPassword };
    Kind kind;
    std::string table;
    std::vector<DdlColumn> columns;
    std::vector<std::string> tableConstraints;  // SQLite text
    std::string column;                         // DropColumn
    bool ifExists = false;                      // DROP TABLE IF EXISTS
    std::optional<std::string> newPassword;     // SetPassword; nullopt = none
    std::optional<std::string> oldPassword;
};

// Recognises CREATE TABLE, ALTER TABLE ADD/DROP [COLUMN], DROP TABLE and (Jet) ALTER DATABASE
// PASSWORD; nullopt for any other statement. Raises 0x80040E14 for a malformed one.
std::optional<DdlStatement> ParseDdl(const std::vector<Token>& tokens, Dialect dialect);

}  // namespace cv::ado::sqlite
