/*
 * Prints history rows and table copy progress to one stream while keeping them on separate lines.
 * A history row waits in pending_ until the next row is added, the run stops or Flush is called,
 * because its comment may still change. Progress reports store start values for the current table,
 * from which Line works out the rate and the time left. On a terminal a drawn line has no line end
 * yet, which lineOpen_ records; history rows and other output call EndOpenLine before they write.
 */
#include "ProgressLine.h"

#include <cstdio>

namespace cv::cli {

namespace {

// 1234567 -> "1,234,567".
std::string Grouped(int64_t value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return value < 0 ? "-" + out : out;
}

// Seconds as "m:ss", or "h:mm:ss" from an hour on.
std::string Duration(int64_t seconds) {
    char text[32];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    return text;
}

void AppendEscape(std::string& out, unsigned char c) {
    static constexpr char kHex[] = "0123456789abcdef";
    switch (c) {
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case '\t': out += "\\t"; return;
        default:
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
    }
}

}  // namespace

// Bytes from 0x80 up pass through unchanged, so UTF-8 text survives, except for a 0xc2 lead
// followed by 0x80 to 0x9f. That pair is consumed together and only its second byte is written: c2
// 9b becomes \x9b.
std::string PrintableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f) {
            AppendEscape(out, c);
        } else if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            // U+0080..U+009F in UTF-8: the C1 controls, which some terminals obey (CSI among them).
            AppendEscape(out, static_cast<unsigned char>(text[++i]));
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

ProgressLine::ProgressLine(std::ostream& out, bool terminal, std::function<Clock::time_point()> now)
    : out_(out), terminal_(terminal), now_(std::move(now)) {}

ProgressLine::~ProgressLine() {
    Flush();
    EndOpenLine();
}

void ProgressLine::HistoryChanged(builder::HistoryChange change, const builder::HistoryRow& newest) {
    // A new row means the held one is final, so it is printed before being overwritten; any other
    // change just replaces the held copy.
    if (change == builder::HistoryChange::RowAdded) Flush();
    pending_ = newest;
    havePending_ = true;
}

void ProgressLine::RunStateChanged(bool running) {
    if (!running) Flush();
}

void ProgressLine::TableProgress(const std::string& table, int64_t done, int64_t total) {
    const Clock::time_point now = now_();
    if (!tableStarted_ || table != table_) {
        EndOpenLine();
        table_ = table;
        tableStarted_ = true;
        tableStart_ = now;
        doneAtStart_ = done;
        // Counting from now makes the first plain line wait a full interval too.
        lastLine_ = now;
        anyLine_ = false;
    }
    lastDone_ = done;
    lastTotal_ = total;
    if (terminal_) {
        if (now - tableStart_ < kTerminalDelay) return;
        // The escape erases to the end of the line; without it a shorter line would leave the tail
        // of a longer one behind it.
        out_ << '\r' << Line(done, total, now) << "\x1b[K" << std::flush;
        lineOpen_ = true;
    } else {
        if (now - lastLine_ < kPlainInterval) return;
        out_ << Line(done, total, now) << '\n' << std::flush;
        lastLine_ = now;
    }
    anyLine_ = true;
}

void ProgressLine::TableDone(const std::string& table) {
    // A table that finished before any line was due stays silent.
    if (tableStarted_ && table == table_ && anyLine_) {
        // The last count, so the copy's end shows wherever its progress was shown (rows the target
        // refused are not among those done, so done may stay short of the total).
        const std::string line = Line(lastDone_, lastTotal_, now_(), true);
        if (terminal_) out_ << '\r' << line << "\x1b[K\n";
        else out_ << line << '\n';
        out_ << std::flush;
        // The line end is already written; left true, this would make EndOpenLine add an empty
        // line.
        lineOpen_ = false;
    }
    EndOpenLine();
    tableStarted_ = false;
    anyLine_ = false;
}

void ProgressLine::Flush() {
    if (!havePending_) return;
    EndOpenLine();
    const auto& c = pending_.cells;
    out_ << (pending_.IsRed() ? "! " : "  ") << PrintableText(c[0]) << " | " << PrintableText(c[1]) << " | "
         << PrintableText(c[2]);
    if (!c[3].empty()) out_ << " | " << PrintableText(c[3]);
    out_ << '\n' << std::flush;
    havePending_ = false;
}

std::string ProgressLine::Line(int64_t done, int64_t total, Clock::time_point now, bool finished) const {
    std::string line = "  " + PrintableText(table_) + ": " + Grouped(done);
    // A total of zero, or one that done has passed, counts as unknown, which also keeps the
    // percentage from dividing by zero: 120 of 100 prints as 120 rows.
    const bool knownTotal = total > 0 && done <= total;
    if (knownTotal) line += " of " + Grouped(total);
    line += " rows";
    if (knownTotal) line += " (" + std::to_string(done * 100 / total) + "%)";
    const double seconds = std::chrono::duration<double>(now - tableStart_).count();
    // Rows already done at the first report are left out of the rate. With 1000 then and 6000 of
    // 10000 ten seconds later, 5000 / 10 gives 500 rows/s, and 4000 / 500 gives 0:08 left.
    const int64_t counted = done - doneAtStart_;
    if (seconds > 0 && counted > 0) {
        const double rate = static_cast<double>(counted) / seconds;
        line += ", " + Grouped(static_cast<int64_t>(rate + 0.5)) + " rows/s";
        if (knownTotal && done < total && !finished)
            line += ", " + Duration(static_cast<int64_t>(static_cast<double>(total - done) / rate + 0.5)) + " left";
    }
    if (finished || (knownTotal && done == total)) line += ", done in " + Duration(static_cast<int64_t>(seconds + 0.5));
    return line;
}

void ProgressLine::EndOpenLine() {
    if (!lineOpen_) return;
    out_ << '\n' << std::flush;
    lineOpen_ = false;
}

// This buffer sets no put area, so characters are passed on at once instead of being held, which
// keeps them in order with the progress line.
ProgressLine::LineEndingBuffer::int_type ProgressLine::LineEndingBuffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    owner_.EndOpenLine();
    owner_.out_.put(traits_type::to_char_type(c));
    return owner_.out_ ? c : traits_type::eof();
}

std::streamsize ProgressLine::LineEndingBuffer::xsputn(const char* text, std::streamsize count) {
    owner_.EndOpenLine();
    owner_.out_.write(text, count);
    return owner_.out_ ? count : 0;
}

int ProgressLine::LineEndingBuffer::sync() {
    owner_.out_.flush();
    return owner_.out_ ? 0 : -1;
}

}  // namespace cv::cli
