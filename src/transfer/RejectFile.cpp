#include "transfer/RejectFile.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/TsvCell.h"
#include "platform/ado/ConnectionString.h"
#include "platform/ado/ProviderSelect.h"
#include "platform/os/FileSystem.h"

namespace cv {

namespace {
// Held lines are written out once they reach this size, between commits.
constexpr std::size_t kHeldBytes = 64 * 1024;
}  // namespace

const char* RejectFile::HeaderLine() {
    return "Database\tSource table\tSQL table\tRow\tKey\tColumn\tReason\tValues\n";
}

void RejectFile::Start() {
    fd_.Reset();
    started_ = true;
    held_.clear();
    heldLines_ = 0;
    fileBytes_ = 0;
    rows_ = 0;
    lost_ = 0;
    failure_.clear();
    fd_ = OpenRegularFileForWriting(path_, WriteMode::Truncate);
    const std::string_view header = HeaderLine();
    if (WriteFully(fd_.Get(), header) != header.size()) {
        Failed(errno);
        Raise();
    }
    fileBytes_ = static_cast<int64_t>(header.size());
}

void RejectFile::Add(const RejectedRow& row) {
    if (!started_) Start();
    ++rows_;
    if (!failure_.empty()) {
        ++lost_;
        Raise();
    }
    // Written into one line kept from row to row: a large copy lists refused rows by the
    // hundred thousand.
    std::string& line = line_;
    line.clear();
    AppendTsvCell(line, row.database);
    line += '\t';
    AppendTsvCell(line, row.sourceTable);
    line += '\t';
    AppendTsvCell(line, row.sqlTable);
    line += '\t';
    line += std::to_string(row.position);
    line += '\t';
    line += row.key;
    line += '\t';
    AppendTsvCell(line, row.column);
    line += '\t';
    AppendTsvCell(line, row.reason);
    // The values are cells already; they close the line, one cell each.
    for (const std::string& value : row.values) {
        line += '\t';
        line += value;
    }
    line += '\n';
    held_ += line;
    ++heldLines_;
    if (held_.size() >= kHeldBytes) {
        WriteHeld();
        if (!failure_.empty()) Raise();
    }
}

void RejectFile::Flush() {
    if (fd_) WriteHeld();
    if (!failure_.empty()) Raise();
}

void RejectFile::Close() {
    if (!fd_) return;
    WriteHeld();
    if (!fd_.Close() && failure_.empty()) failure_ = std::strerror(errno);
}

void RejectFile::WriteHeld() {
    if (held_.empty() || !failure_.empty()) return;
    const std::size_t written = WriteFully(fd_.Get(), held_);
    if (written == held_.size()) {
        fileBytes_ += static_cast<int64_t>(written);
        held_.clear();
        heldLines_ = 0;
        return;
    }
    const int errnum = errno;
    // The file keeps the whole lines that were written and no part of the next, so that whoever
    // reads it never takes half a row for a row.
    const std::string_view done(held_.data(), written);
    const std::size_t lastEnd = done.rfind('\n');
    const std::string_view whole = lastEnd == std::string_view::npos ? std::string_view() : done.substr(0, lastEnd + 1);
    fileBytes_ += static_cast<int64_t>(whole.size());
    // Should the cut fail, the half line stays at the end; the count still says what is missing.
    [[maybe_unused]] const int cut = ::ftruncate(fd_.Get(), fileBytes_);
    lost_ += heldLines_ - static_cast<int64_t>(std::count(whole.begin(), whole.end(), '\n'));
    held_.clear();
    heldLines_ = 0;
    Failed(errnum);
}

std::string RejectFile::Shortfall() const {
    if (failure_.empty()) return {};
    const std::string what = lost_ > 0 ? std::to_string(lost_) + " of " + std::to_string(rows_) +
                                             " refused rows could not be listed in '"
                                       : "the list of refused rows may be incomplete in '";
    return what + path_ + "' (" + failure_ + ")";
}

void RejectFile::Failed(int errnum) { failure_ = std::strerror(errnum); }

void RejectFile::Raise() const {
    throw ComError(err::kPathFileAccess,
                   "Path/File access error: the reject file '" + path_ + "' cannot be written (" + failure_ + ")");
}

std::optional<std::string> EmbeddedTargetFile(const std::string& loginScript) {
    const ado::ConnectionString properties = ado::ConnectionString::Parse(loginScript);
    if (ado::EngineForProvider(properties.GetOr("Provider", "")) != ado::EngineKind::SqliteTarget) return std::nullopt;
    std::string file;
    try {
        file = ado::DataSourceOf(loginScript);
    } catch (const ComError&) {
        return std::nullopt;  // names no file: the build's own open reports why
    }
    if (file.empty()) return std::nullopt;
    return file;
}

}  // namespace cv
