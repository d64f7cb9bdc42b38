#include "transfer/RejectList.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/ComError.h"
#include "platform/TextCase.h"
#include "platform/ado/ConnectionString.h"
#include "platform/os/DriveMap.h"
#include "transfer/SourceKeys.h"

namespace cv {

namespace {

constexpr int kPathFileAccessError = 75;

std::string Unescape(std::string_view cell) {
    std::string out;
    out.reserve(cell.size());
    for (std::size_t i = 0; i < cell.size(); ++i) {
        if (cell[i] != '\\' || i + 1 == cell.size()) {
            out += cell[i];
            continue;
        }
        switch (cell[++i]) {
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            default: out += cell[i];
        }
    }
    return out;
}

std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> cells;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        cells.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) return cells;
        start = tab + 1;
    }
}

}  // namespace

std::string RejectList::DatabaseOf(std::string_view key) {
    const std::string_view tag = SourceTagOfKey(key);
    return tag.empty() ? UpperCase(key) : std::string(tag);
}

void RejectList::Add(std::string_view databaseKey, std::string_view sourceTable, int64_t position) {
    rows_.emplace(DatabaseOf(databaseKey), UpperCase(sourceTable), position);
}

bool RejectList::Contains(std::string_view databaseKey, std::string_view sourceTable, int64_t position) const {
    return rows_.count({DatabaseOf(databaseKey), UpperCase(sourceTable), position}) != 0;
}

RejectList RejectList::Load(const std::string& hostPath) {
    RejectList list;
    std::error_code error;
    const auto status = std::filesystem::status(hostPath, error);
    if (status.type() == std::filesystem::file_type::not_found) return list;
    // Only a regular file is read: a pipe or a device given by mistake would never end.
    if (error || status.type() != std::filesystem::file_type::regular)
        throw ComError(kPathFileAccessError, "Path/File access error: the reject file '" + hostPath + "' is not a file");
    std::ifstream in(hostPath, std::ios::binary);
    if (!in) throw ComError(kPathFileAccessError, "Path/File access error: the reject file '" + hostPath + "' cannot be read");
    std::string line;
    int64_t lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (lineNumber == 1 || line.empty()) continue;  // the header
        const std::vector<std::string_view> cells = SplitTabs(line);
        int64_t position = 0;
        const std::string_view positionText = cells.size() > 3 ? cells[3] : std::string_view();
        const auto [end, failure] =
            std::from_chars(positionText.data(), positionText.data() + positionText.size(), position);
        if (positionText.empty() || failure != std::errc() || end != positionText.data() + positionText.size())
            throw ComError(kPathFileAccessError, "The reject file '" + hostPath + "' has no row position on line " +
                                                     std::to_string(lineNumber));
        list.Add(Unescape(cells[0]), Unescape(cells[1]), position);
    }
    if (in.bad()) throw ComError(kPathFileAccessError, "Path/File access error: the reject file '" + hostPath + "' cannot be read");
    return list;
}

std::string DefaultRejectFilePath(std::string_view loginScript, const DriveMap& drives) {
    const ado::ConnectionString parts = ado::ConnectionString::Parse(loginScript);
    const std::string provider(TrimSpaces(parts.GetOr("Provider", "")));
    const std::string dataSource(TrimSpaces(parts.GetOr("Data Source", "")));
    if (EqualsNoCase(provider, "SQLite") && !dataSource.empty()) return drives.ToHost(dataSource) + ".rejects.tsv";
    return "cvsqlbuilder.rejects.tsv";
}

}  // namespace cv
