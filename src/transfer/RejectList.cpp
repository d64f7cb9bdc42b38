#include "transfer/RejectList.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/TextCase.h"
#include "platform/os/DriveMap.h"
#include "transfer/RejectFile.h"
#include "transfer/SourceKeys.h"

namespace cv {

namespace {

// The cells a reject line has at least: database, source table, SQL table, row, key, column, reason.
constexpr std::size_t kCellsUpToReason = 7;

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

// Reads a file line by line, keeping at most a given beginning of each line: a line of any length
// (a file with no line end at all) costs no more memory than that.
class LineHeads {
public:
    explicit LineHeads(std::istream& in) : in_(in) {}

    // Moves to the next line: Head() holds at most `limit` bytes of its beginning, without its line
    // end. Reading stops there: when the line goes on (Cut), SkipRest reads through the rest of it.
    // False once past the last line.
    bool Next(std::size_t limit) {
        head_.clear();
        cut_ = false;
        tabs_ = 0;
        bool any = false;
        while (!cut_) {
            if (begin_ == end_ && !Fill()) break;
            any = true;
            const std::size_t room = limit - head_.size();
            if (Take(room, &head_)) break;
            cut_ = head_.size() == limit;
        }
        if (!cut_ && !head_.empty() && head_.back() == '\r') head_.pop_back();
        return any;
    }

    // Reads through the rest of a line that was cut, keeping nothing of it.
    void SkipRest() {
        while (begin_ != end_ || Fill()) {
            if (Take(end_ - begin_, nullptr)) return;
        }
    }

    const std::string& Head() const { return head_; }
    bool Cut() const { return cut_; }
    // The cells of the line read so far, kept or not (all of them once the line is read through).
    std::size_t Cells() const { return tabs_ + 1; }
    bool Failed() const { return in_.bad(); }

private:
    // Takes up to `most` bytes of the line from the buffer (into `kept`, when given), counting its
    // tabs; true when the line ended within them.
    bool Take(std::size_t most, std::string* kept) {
        const char* start = buffer_.data() + begin_;
        const std::size_t available = std::min(end_ - begin_, most);
        const auto* lineEnd = static_cast<const char*>(std::memchr(start, '\n', available));
        const std::size_t taken = lineEnd ? static_cast<std::size_t>(lineEnd - start) : available;
        tabs_ += static_cast<std::size_t>(std::count(start, start + taken, '\t'));
        if (kept) kept->append(start, taken);
        begin_ += taken + (lineEnd ? 1 : 0);
        return lineEnd != nullptr;
    }

    bool Fill() {
        in_.read(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        begin_ = 0;
        end_ = static_cast<std::size_t>(in_.gcount());
        return end_ != 0;
    }

    std::istream& in_;
    std::vector<char> buffer_ = std::vector<char>(64 * 1024);
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::string head_;
    bool cut_ = false;
    std::size_t tabs_ = 0;
};

std::vector<std::string_view> LeadingCells(std::string_view line, std::size_t count) {
    std::vector<std::string_view> cells;
    std::size_t start = 0;
    while (cells.size() < count) {
        const std::size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) break;
        cells.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    return cells;
}

std::string_view WithoutLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    return line;
}

[[noreturn]] void NotARejectFile(const std::string& path, const std::string& why) {
    throw ComError(err::kPathFileAccess, "The file '" + path + "' is not a reject file: " + why);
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
        throw ComError(err::kPathFileAccess, "Path/File access error: the reject file '" + hostPath + "' is not a file");
    std::ifstream in(hostPath, std::ios::binary);
    const auto unreadable = [&] {
        return ComError(err::kPathFileAccess, "Path/File access error: the reject file '" + hostPath + "' cannot be read");
    };
    if (!in) throw unreadable();
    list.fileFound_ = true;

    LineHeads lines(in);
    const std::string_view header = WithoutLineEnd(RejectFile::HeaderLine());
    // One byte more than the header, so that a longer first line is not taken for it.
    if (!lines.Next(header.size() + 2)) {
        if (lines.Failed()) throw unreadable();
        NotARejectFile(hostPath, "it is empty");
    }
    if (lines.Cut() || lines.Head() != header) NotARejectFile(hostPath, "its first line is not the header a build writes");

    int64_t lineNumber = 1;
    while (lines.Next(kLineHeadLimit)) {
        ++lineNumber;
        const std::string_view line = lines.Head();
        if (line.empty() && !lines.Cut() && lines.Cells() == 1) continue;
        const std::string where = "line " + std::to_string(lineNumber);
        const std::vector<std::string_view> cells = LeadingCells(line, 4);
        if (lines.Cut()) {
            if (cells.size() < 4)
                NotARejectFile(hostPath, where + " holds no row position in its first " +
                                             std::to_string(kLineHeadLimit / 1024) + " KiB");
            lines.SkipRest();
        }
        if (lines.Cells() < kCellsUpToReason)
            NotARejectFile(hostPath, where + " has " + std::to_string(lines.Cells()) + " cells, a refused row at least " +
                                         std::to_string(kCellsUpToReason));
        const std::string_view positionText = cells[3];
        int64_t position = 0;
        const auto [end, failure] = std::from_chars(positionText.data(), positionText.data() + positionText.size(), position);
        if (positionText.empty() || failure != std::errc() || end != positionText.data() + positionText.size() ||
            position < 1)
            NotARejectFile(hostPath, where + " has no row position (a whole number from 1) in its fourth cell");
        if (cells[0].empty() || cells[1].empty()) NotARejectFile(hostPath, where + " names no database or no table");
        list.Add(Unescape(cells[0]), Unescape(cells[1]), position);
    }
    if (lines.Failed()) throw unreadable();
    return list;
}

std::string DefaultRejectFilePath(const std::string& loginScript, const DriveMap& drives) {
    if (const auto target = EmbeddedTargetFile(loginScript)) return drives.ToHost(*target) + ".rejects.tsv";
    return kServerRejectFile;
}

}  // namespace cv
