#include "transfer/SqlNameClash.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <unordered_map>

#include "dbaccess/SqlTableName.h"
#include "platform/ComError.h"
#include "platform/TextCase.h"
#include "platform/ado/Catalog.h"
#include "platform/ado/Connection.h"
#include "transfer/SourceKeys.h"

namespace cv {

namespace {

// Tables neither step writes: the engine's own, and those the schema builder leaves out by name.
bool IsBuiltTable(ado::Table& table) {
    const std::string& type = table.Type();
    if (type == "SYSTEM TABLE" || type == "ACCESS TABLE" || type == "SYSTEM VIEW") return false;
    const std::string upper = UpperCase(table.Name());
    return !upper.empty() && upper.find("MSYS") == std::string::npos;
}

}  // namespace

std::optional<SqlNameClash> FindSqlNameClash(const std::vector<KeyedSourceTable>& tables,
                                              const std::vector<std::string>& touchedKeys,
                                              const std::string& providerKind) {
    const auto touched = [&](const KeyedSourceTable& table) {
        return std::any_of(touchedKeys.begin(), touchedKeys.end(),
                           [&](const std::string& key) { return EqualsNoCase(key, table.key); });
    };
    // By the upper-case SQL name: the first table of that name and the name as it was given.
    std::unordered_map<std::string, std::pair<std::size_t, std::string>> firstOfName;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        std::string sqlName = SqlTableName(tables[i].key, tables[i].table, true, providerKind);
        std::string upper = UpperCase(sqlName);
        const auto [found, added] = firstOfName.emplace(std::move(upper), std::make_pair(i, std::move(sqlName)));
        if (added) continue;
        const KeyedSourceTable& first = tables[found->second.first];
        if (touched(first) || touched(tables[i])) return SqlNameClash{first, tables[i], found->second.second};
    }
    return std::nullopt;
}

std::vector<KeyedSourceTable> ListSourceTables(SourceConnections& sources, const std::vector<std::string>& keys) {
    std::vector<KeyedSourceTable> tables;
    for (const std::string& key : keys) {
        const std::string_view tag = SourceTagOfKey(key);
        if (tag.empty()) continue;
        // An entry this look opens is closed again, so the build's own steps find it as they would have.
        const bool wasClosed = sources.Connection(tag).State() == ado::kStateClosed;
        try {
            // The Nimbo entry's opener finds its file as InitNimbo would, and a failure here is
            // only a database left out of the check.
            sources.Open(tag);
            {
                ado::Catalog catalog;
                catalog.SetActiveConnection(sources.Connection(tag));
                for (ado::Table& table : catalog.Tables()) {
                    if (IsBuiltTable(table)) tables.push_back({key, table.Name()});
                }
            }
            if (wasClosed) sources.Close(tag);
        } catch (const ComError&) {
            // The database's own step meets the same failure and reports it.
        }
    }
    return tables;
}

std::string SqlNameClashMessage(const SqlNameClash& clash) {
    return "Two source tables would be copied into one SQL table [" + clash.sqlName + "]: " + clash.first.table +
           " of " + clash.first.key + " and " + clash.second.table + " of " + clash.second.key +
           ".\r\nBuilding or copying either database would drop or fill the other's table, ticked or not. "
           "Rename one of the two tables. Nothing in the target was changed.";
}

}  // namespace cv
