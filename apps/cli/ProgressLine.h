#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "builder/HistoryGrid.h"
#include "builder/WindowObserver.h"
#include "transfer/BuildTarget.h"

namespace cv::cli {

// Text safe to print on one line of a terminal: control characters (C0, DEL and C1) are written as
// escapes (\n, \r, \t, \xHH), so a name read from a database can neither start a line of its own
// nor move the cursor.
std::string PrintableText(std::string_view text);

// What the command line shows on standard error while a window command runs: each history row once
// its comment is final, and for a long table copy a progress line with rows done, rate and time left.
// On a terminal the progress line is redrawn in place; elsewhere (a pipe, a log file) a plain line
// is written every few seconds and no carriage return ever is.
class ProgressLine : public builder::WindowObserver, public CopyProgress {
public:
    using Clock = std::chrono::steady_clock;
    // A table shows a progress line once its copy has run this long (a terminal) ...
    static constexpr Clock::duration kTerminalDelay = std::chrono::seconds(1);
    // ... and, elsewhere, one plain line each time this much has passed.
    static constexpr Clock::duration kPlainInterval = std::chrono::seconds(5);

    ProgressLine(std::ostream& out, bool terminal, std::function<Clock::time_point()> now = Clock::now);
    ~ProgressLine() override;
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void HistoryChanged(builder::HistoryChange change, const builder::HistoryRow& newest) override;
    void RunStateChanged(bool running) override;
    void TableProgress(const std::string& table, int64_t done, int64_t total) override;
    void TableDone(const std::string& table) override;

    // Prints the history row still waiting for its final comment, if any.
    void Flush();

    // A message box is about to be printed: what happened before it comes first, and an open
    // progress line is ended.
    void BeforeBox() {
        Flush();
        EndOpenLine();
    }

    // A stream for everything else written to the same place (message boxes, questions): it ends
    // an open progress line first, so that nothing is glued onto it.
    std::ostream& OtherOutput() { return otherOutput_; }

private:
    class LineEndingBuffer : public std::streambuf {
    public:
        explicit LineEndingBuffer(ProgressLine& owner) : owner_(owner) {}

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* text, std::streamsize count) override;
        int sync() override;

    private:
        ProgressLine& owner_;
    };

    std::string Line(int64_t done, int64_t total, Clock::time_point now, bool finished = false) const;
    void EndOpenLine();

    std::ostream& out_;
    bool terminal_;
    std::function<Clock::time_point()> now_;
    LineEndingBuffer otherBuffer_{*this};
    std::ostream otherOutput_{&otherBuffer_};

    builder::HistoryRow pending_;
    bool havePending_ = false;

    // The table being copied: when its first report came and how many rows were done then (the
    // rate is measured from there), when a line was last written, and whether one is open (drawn
    // on a terminal without its line end yet).
    std::string table_;
    bool tableStarted_ = false;
    Clock::time_point tableStart_{};
    int64_t doneAtStart_ = 0;
    Clock::time_point lastLine_{};
    bool anyLine_ = false;
    bool lineOpen_ = false;
    int64_t lastDone_ = 0;
    int64_t lastTotal_ = 0;
};

}  // namespace cv::cli
