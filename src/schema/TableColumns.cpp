/*
 * Turns a table's catalogue columns into plain descriptions, taking name, type and size from the
 * column itself and the two flags from its property list.
 */
#include "schema/TableColumns.h"

#include <string>

#include "platform/ado/Table.h"

namespace cv {

std::vector<ColumnDescription> GetTableColumns(ado::Table& table) {
    std::vector<ColumnDescription> columns;
    columns.reserve(table.Columns().Count());
    for (ado::Column& column : table.Columns()) {
        ColumnDescription description;
        description.Name = column.Name();
        // The type number becomes decimal text, 202 giving "202", the form in which CreateColumn
        // carries it.
        description.TypeCode = std::to_string(column.Type());
        description.Size = column.DefinedSize();
        // Property names are matched exactly: these are the provider's own spellings.
        for (const ado::Property& property : column.Properties()) {
            // A column lacking this property keeps the flag value that ColumnDescription starts
            // with.
            if (property.Name() == ado::kPropAllowZeroLength) {
                description.AllowZeroLength = property.Value().CBool();
            } else if (property.Name() == ado::kPropAutoincrement) {
                description.Autoincrement = property.Value().CBool();
            }
        }
        columns.push_back(std::move(description));
    }
    return columns;
}

}  // namespace cv
