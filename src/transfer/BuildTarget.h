#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace cv {

class Ui;
class CopySummary;
class RejectFile;
class StopRequest;

namespace ado {
class Connection;
}

// The history grid as the schema builder and the transfer run write to it. The newest row is
// always row 1, directly below the header.
class HistorySink {
public:
    virtual ~HistorySink() = default;

    // Inserts a row on top (database, table, action, comment) and sizes the columns to their
    // contents.
    virtual void AddRow(const std::string& database, const std::string& table, const std::string& action,
                        const std::string& comment) = 0;
    // Writes the Comment cell of the newest row.
    virtual void SetNewestComment(const std::string& comment) = 0;
    // Colours the four cells of the newest row red.
    virtual void ColourNewestRed() = 0;
    // Sizes the columns to their contents (the transfer run asks again after each table).
    virtual void SizeColumns() {}
};

// Progress of a long table copy, reported at a bounded rate (never per row); the command line
// turns it into a progress line. total is the source row count, read once.
class CopyProgress {
public:
    virtual ~CopyProgress() = default;
    virtual void TableProgress(const std::string& table, int64_t done, int64_t total) = 0;
    // The copy of that table has ended (after its last progress report).
    virtual void TableDone(const std::string& /*table*/) {}
};

// The SQL login passed with the login script whenever a SQL Server connection is opened.
struct SqlLogin {
    std::string user = "cvSuper";
    std::string password;
};

// What the runs need of the builder window: its SQL Server connection slot, the login script, the
// "Clear Destination Table" option and the history grid. No toolkit: the window model implements it.
class BuildWindow {
public:
    virtual ~BuildWindow() = default;

    // The login script with leading and trailing blanks and line ends removed, ready to connect.
    virtual std::string LoginScript() const = 0;
    virtual SqlLogin Login() const = 0;

    // Puts a new, closed connection into the window's SQL Server connection slot in place of the
    // one held there (which the window closes first) and returns it. The window keeps it; the
    // build closes the slot's connection at its end.
    virtual ado::Connection& NewSqlConnection() = 0;

    // The "Clear Destination Table" box, read once per table.
    virtual bool ClearDestinationTable() const = 0;

    virtual HistorySink& History() = 0;
};

// What the schema builder and the transfer run need of the connection registry. Tags are the
// registry's entry tags: "MAIN", "ARCH", "SCAN", "LOG", "PARTS", "NIMBO" (KELMS has no entry).
class SourceConnections {
public:
    virtual ~SourceConnections() = default;

    // The registry's connection object of an entry (created when the entry has none yet).
    virtual ado::Connection& Connection(std::string_view tag) = 0;

    // The entry's opener (OpenMain ... OpenNimbo): opens it only when it is closed. Failures reach
    // the caller.
    virtual void Open(std::string_view tag) = 0;
    // The entry's closer (CloseMain ... CloseNimbo): closes it only when it is open; the closers of
    // MAIN and DESKTOP do nothing.
    virtual void Close(std::string_view tag) = 0;

    // Sets the Nimbo database path and opens the entry; may end the program when the file is missing.
    virtual void InitNimbo() = 0;

    // Replaces the SCAN connection object by a new, closed one with client-side cursors and the Jet
    // provider, keeping the entry's database path.
    virtual void RenewScanConnection() = 0;
};

// Everything a schema or transfer run works with, passed by reference from the window model.
struct RunContext {
    Ui& ui;
    SourceConnections& sources;
    BuildWindow& window;
    std::string providerKind;           // the stored provider kind ("ADOACCESS", ...)
    CopyProgress* progress = nullptr;   // optional
    RejectFile* rejects = nullptr;      // optional: where refused rows are listed
    CopySummary* summary = nullptr;     // optional: each copied table's account is added here
    const StopRequest* stop = nullptr;  // optional: read between rows and between tables
};

}  // namespace cv
