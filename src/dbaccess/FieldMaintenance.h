#pragma once

#include <cstdint>
#include <string_view>

#include "dbaccess/DataAccessContext.h"
#include "platform/variant/Variant.h"

namespace cv {

// The ADO data type a type word asks for ("STRING", "MEMO", "LONG", "BOOLEAN", "INTEGER", "DATE",
// any letter case); other words leave the catalogue's default for a new column, 202.
int ColumnTypeForWord(std::string_view typeWord);

// True when the table has the column (the table itself is appended first when it is missing).
// With add, a missing column is appended with the type word's type, the given attributes and, when
// definedSize > 0, that size; an existing column whose size differs from a non-zero definedSize is
// resized. A column this call appended gives false. Each failing step shows a box and the call
// goes on with the next one.
bool fnDoesFieldExist(DataAccessContext& context, std::string_view tag, std::string_view tableName,
                      std::string_view columnName, std::string_view typeWord, int16_t definedSize, bool add,
                      int32_t attributes);

// Sets one provider property of a column. In server mode "Jet OLEDB:Allow Zero Length" is written
// to "Nullable", which the SQL Server side has instead. Reports nothing: a missing column or
// property changes nothing.
void SetColumnProperty(DataAccessContext& context, std::string_view tag, std::string_view tableName,
                       std::string_view columnName, std::string_view propertyName, const Variant& value);

// Changes a column's size by moving its values through a new column: the column is renamed to
// column + "_Old", a column of the old name, type, attributes and precision is appended with the
// new size, the values are copied across and the old column is deleted. When the new column cannot
// be made or the values cannot be copied, the table is put back as it was, so no value is lost.
// Refused in server mode. Every failing step writes an error-log line and nothing else.
void fnRedefineFieldSize(DataAccessContext& context, std::string_view tag, std::string_view tableName,
                         std::string_view columnName, int16_t newSize);

// Renames the first column of that name (without regard to case). Reports nothing.
void RenameColumn(DataAccessContext& context, std::string_view tag, std::string_view tableName,
                  std::string_view columnName, std::string_view newName);

// Runs UPDATE [table] SET [destination] = [source]; true when at least one row was changed.
// statementFailed tells whether the statement raised an error; nothing is shown.
bool CopyColumnValues(DataAccessContext& context, std::string_view tag, std::string_view tableName,
                      std::string_view sourceColumn, std::string_view destinationColumn, bool& statementFailed);

}  // namespace cv
