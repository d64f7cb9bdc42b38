#include "transfer/RejectFile.h"

#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/TsvCell.h"
#include "platform/ado/ConnectionString.h"
#include "platform/ado/ProviderSelect.h"

namespace cv {

const char* RejectFile::HeaderLine() {
    return "Database\tSource table\tSQL table\tRow\tKey\tColumn\tReason\tValues\n";
}

void RejectFile::Start() {
    out_.close();
    out_.clear();
    rows_ = 0;
    out_.open(path_, std::ios::binary | std::ios::trunc);
    if (!out_) throw ComError(err::kPathFileAccess, "Path/File access error: the reject file '" + path_ + "' cannot be written");
    out_ << HeaderLine();
    Check("written");
}

void RejectFile::Add(const RejectedRow& row) {
    if (!out_.is_open()) Start();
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
    out_.write(line.data(), static_cast<std::streamsize>(line.size()));
    if (!out_) Fail("written");
    ++rows_;
}

void RejectFile::Flush() {
    if (out_.is_open()) Check("written");
}

void RejectFile::Check(const char* what) {
    out_.flush();
    if (out_) return;
    Fail(what);
}

void RejectFile::Fail(const char* what) {
    throw ComError(err::kPathFileAccess,
                   "Path/File access error: the reject file '" + path_ + "' cannot be " + what + " (disk full?)");
}

std::optional<std::string> EmbeddedTargetFile(const std::string& loginScript) {
    const ado::ConnectionString properties = ado::ConnectionString::Parse(loginScript);
    if (ado::EngineForProvider(properties.GetOr("Provider", "")) != ado::EngineKind::SqliteTarget) return std::nullopt;
    std::string file = properties.GetOr("Data Source", "");
    if (file.empty() && !properties.BareParts().empty()) file = properties.BareParts().front();
    if (file.empty()) return std::nullopt;
    return file;
}

}  // namespace cv
