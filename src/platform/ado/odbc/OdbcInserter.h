#pragma once

#include <future>
#include <map>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/ado/engine/RowInserter.h"
#include "platform/ado/odbc/OdbcArrayRows.h"
#include "platform/ado/odbc/OdbcHandle.h"
#include "platform/ado/odbc/OdbcValues.h"

namespace cv::ado::odbc {

class OdbcSession;

// Inserts rows through INSERTs prepared once per set of assigned columns (normally one set for the
// whole copy), binding a parameter again only when its value's kind or buffer changed. Rows that give the identity column a
// value keep it: on SQL Server they are written with IDENTITY_INSERT on, switched off again when
// the inserter ends; on a server whose identity numbering does not follow given values, the
// numbering is moved past the highest value when the inserter ends.
//
// Inside a transaction of the session, rows are held back and sent many to a statement
// (INSERT ... VALUES (...), (...)), which saves a round trip to the server per row. A full
// statement is sent from a thread of its own while the caller goes on gathering the next rows, so
// the server's work and ours overlap; one statement is in flight at a time, and its outcome is
// settled before the next one leaves and before anything else uses the connection. A statement
// the server refuses is sent again row by row, so the rows it can take are saved and each one it
// refuses is handed to the session's refused rows with its own error. A fault of the target itself
// (a lost connection) is raised when the statement is settled. Everything held back is sent and
// settled before the transaction commits.
class OdbcInserter : public engine::RowInserter {
public:
    OdbcInserter(std::shared_ptr<OdbcSession> session, std::string table, std::vector<ColumnInfo> columns);
    ~OdbcInserter() override;

    void Insert(const std::vector<Variant>& values) override;

    // Sends the rows held back and waits for the outcome. Raises only on a fault of the target.
    void Flush();
    // Waits for the statement in flight, if any, and deals with its outcome. Raises only on a
    // fault of the target.
    void Settle();
    // Forgets the rows held back and waits for the statement in flight, whatever its outcome:
    // their transaction was rolled back.
    void Discard();

private:
    using Assigned = std::vector<bool>;
    // The statement key of the array form, which takes any number of rows.
    static constexpr std::size_t kArrayRows = 0;
    void FindIdentityColumn();
    // True when rows of these columns can go as one array per column.
    bool ArraysFit(const Assigned& assigned);
    std::string ArrayInsertSql(const Assigned& assigned) const;
    void SetIdentityInsert(bool on);
    std::size_t RowsPerStatement(const Assigned& assigned) const;
    // A prepared statement with how its parameters are bound now.
    struct Prepared {
        StatementHandle stmt;
        std::vector<ParameterBinding> bound;
    };
    Prepared& Statement(const Assigned& assigned, std::size_t rows);
    // Binds and runs one statement for the rows.
    void Send(const Assigned& assigned, std::span<const std::vector<Variant>> rows);
    void Execute(Prepared& prepared, const Assigned& assigned, std::span<const std::vector<Variant>> rows);
    void ExecuteArrays(Prepared& prepared, std::span<const std::string> literals);
    // Hands the rows held back to a thread that sends them, after settling the one before.
    void Launch();
    static void ReleaseLargeTexts(std::span<std::vector<Variant>> rows);
    // Sends the rows of a statement the server refused again one by one.
    void SendRowByRow(const Assigned& assigned, std::span<const std::vector<Variant>> rows, int64_t first);

    std::shared_ptr<OdbcSession> session_;
    std::string table_;
    std::vector<ColumnInfo> columns_;
    std::optional<std::size_t> identityColumn_;
    bool identityInsertOn_ = false;
    bool identityGiven_ = false;  // a row gave the identity column its value
    std::map<std::pair<Assigned, std::size_t>, Prepared> statements_;
    Assigned assigned_;  // the columns of the row being inserted
    Assigned pendingAssigned_;
    std::vector<std::vector<Variant>> pending_;  // rows [0, pendingCount_) are held back
    std::size_t pendingCount_ = 0;
    int64_t taken_ = 0;         // rows Insert accepted, sent or held back
    int64_t pendingFirst_ = 0;  // the place of pending_[0] among them
    std::vector<ParameterBuffer> buffers_;
    // The array form: each column's server type (empty where it takes none), asked once; the rows
    // held back as array literals, beside pending_.
    std::optional<std::vector<std::string>> elementTypes_;
    bool pendingInArrays_ = false;
    ArrayRows arrays_;
    std::vector<SQLLEN> arrayLengths_;
    // The statement in flight: its rows (storage swapped with pending_), their columns and place.
    std::future<void> inFlight_;
    std::vector<std::vector<Variant>> inFlightRows_;
    std::size_t inFlightCount_ = 0;
    int64_t inFlightFirst_ = 0;
    Assigned inFlightAssigned_;
    bool inFlightInArrays_ = false;
    ArrayRows inFlightArrays_;
};

// The statement texts, written with the session's identifier quoting; `rows` value lists.
std::string InsertSql(const OdbcSession& session, const std::string& table, const std::vector<ColumnInfo>& columns,
                      const std::vector<bool>& assigned, std::size_t rows = 1);
std::string IdentityInsertSql(const OdbcSession& session, const std::string& table, bool on);

}  // namespace cv::ado::odbc
