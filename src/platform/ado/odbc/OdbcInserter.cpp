#include "platform/ado/odbc/OdbcInserter.h"

#include <algorithm>
#include <functional>
#include <system_error>

#include "platform/ado/CollectionLookup.h"
#include "platform/ado/ProviderError.h"
#include "platform/ado/odbc/OdbcArrayRows.h"
#include "platform/ado/odbc/OdbcCall.h"
#include "platform/ado/odbc/OdbcErrors.h"
#include "platform/ado/odbc/OdbcSession.h"
#include "platform/ado/odbc/OdbcValues.h"

namespace cv::ado::odbc {

std::string InsertSql(const OdbcSession& session, const std::string& table, const std::vector<ColumnInfo>& columns,
                      const std::vector<bool>& assigned, std::size_t rows) {
    std::string names, marks;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (!assigned[i]) continue;
        if (!names.empty()) {
            names += ", ";
            marks += ", ";
        }
        names += session.QuoteIdentifier(columns[i].name);
        marks += "?";
    }
    if (names.empty()) return "INSERT INTO " + session.QuoteIdentifier(table) + " DEFAULT VALUES";
    std::string sql = "INSERT INTO " + session.QuoteIdentifier(table) + " (" + names + ") VALUES (" + marks + ")";
    sql.reserve(sql.size() + (rows - 1) * (marks.size() + 4));
    for (std::size_t r = 1; r < rows; ++r) sql += ", (" + marks + ")";
    return sql;
}

std::string IdentityInsertSql(const OdbcSession& session, const std::string& table, bool on) {
    return session.Rules().IdentityInsertSql(session.QuoteIdentifier(table), on);
}

OdbcInserter::OdbcInserter(std::shared_ptr<OdbcSession> session, std::string table, std::vector<ColumnInfo> columns)
    : session_(std::move(session)), table_(std::move(table)), columns_(std::move(columns)) {
    session_->Register(this);
    FindIdentityColumn();
}

void OdbcInserter::FindIdentityColumn() {
    const DialectRules& rules = session_->Rules();
    if (!rules.SwitchesIdentityInsert() && rules.AfterGivenIdentitySql("", "").empty()) return;
    // The server knows the identity column even when the caller's column list does not say so.
    std::vector<std::string> identityNames;
    if (const std::string sql = rules.IdentityColumnsSql(); !sql.empty()) {
        identityNames = session_->QueryTexts(sql, {session_->QuoteIdentifier(table_)});
    } else {
        for (const ColumnInfo& c : session_->Catalog().Columns(table_))
            if (c.autoIncrement) identityNames.push_back(c.name);
    }
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        bool identity = columns_[i].autoIncrement;
        for (const std::string& name : identityNames)
            if (SameName(name, columns_[i].name)) identity = true;
        if (identity) identityColumn_ = i;
    }
}

// Asked once, when the first rows are gathered: each column's type as the server names it, empty
// where the server takes no arrays or the column's type takes none.
bool OdbcInserter::ArraysFit(const Assigned& assigned) {
    const std::string sql = session_->Rules().ColumnTypeSql();
    if (sql.empty()) return false;
    if (!elementTypes_) {
        std::vector<std::string> types;
        for (const ColumnInfo& column : columns_) {
            const std::vector<std::string> found = session_->QueryTexts(sql, {session_->QuoteIdentifier(table_), column.name});
            types.push_back(!found.empty() && ArrayRows::TakesArrays(found.front()) ? found.front() : std::string());
        }
        elementTypes_ = std::move(types);
    }
    bool any = false;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (!assigned[i]) continue;
        if ((*elementTypes_)[i].empty()) return false;
        any = true;
    }
    return any;
}

OdbcInserter::~OdbcInserter() {
    try {
        // Rows held back outside a commit (a record set closed first) are still sent.
        Flush();
    } catch (...) {
        // The connection is going or broken; nothing can be reported from here.
    }
    session_->Unregister(this);
    try {
        if (identityInsertOn_) SetIdentityInsert(false);
        if (identityGiven_) {
            const std::string& column = columns_[*identityColumn_].name;
            const std::string sql =
                session_->Rules().AfterGivenIdentitySql(session_->QuoteIdentifier(table_), session_->QuoteIdentifier(column));
            if (!sql.empty()) session_->QueryTexts(sql, {session_->QuoteIdentifier(table_), column});
        }
    } catch (...) {
        // As above.
    }
}

void OdbcInserter::SetIdentityInsert(bool on) {
    session_->Run(IdentityInsertSql(*session_, table_, on));
    identityInsertOn_ = on;
}

void OdbcInserter::Insert(const std::vector<Variant>& values) {
    // The row's set of columns is worked out in storage kept from row to row.
    Assigned& assigned = assigned_;
    assigned.assign(columns_.size(), false);
    for (std::size_t i = 0; i < columns_.size() && i < values.size(); ++i) assigned[i] = !values[i].IsEmpty();
    // Rows of one statement share their columns; another set sends what is held first.
    if (pendingCount_ > 0 && assigned != pendingAssigned_) Flush();

    if (identityColumn_) {
        const bool given = assigned[*identityColumn_];
        identityGiven_ = identityGiven_ || given;
        if (session_->Rules().SwitchesIdentityInsert() && given != identityInsertOn_) {
            Settle();
            SetIdentityInsert(given);
        }
    }

    if (!session_->Batching() || RowsPerStatement(assigned) < 2) {
        Settle();
        Send(assigned, std::span(&values, 1));
        ++taken_;
        return;
    }
    if (pendingCount_ == 0) {
        pendingAssigned_ = assigned;
        pendingInArrays_ = ArraysFit(assigned);
        if (pendingInArrays_) arrays_.Start(static_cast<std::size_t>(std::count(assigned.begin(), assigned.end(), true)));
    }
    if (pendingInArrays_ && !arrays_.Add(values, assigned)) {
        // A value with no array form: the rows held go first, then this one alone.
        Flush();
        Send(assigned, std::span(&values, 1));
        ++taken_;
        return;
    }
    // The rows' storage is kept from statement to statement: assigning into it reuses the texts'
    // buffers instead of allocating for every value. They are kept for sending again one by one
    // should the server refuse their statement.
    if (pendingCount_ == pending_.size()) pending_.emplace_back();
    if (pendingCount_ == 0) pendingFirst_ = taken_;
    pending_[pendingCount_++] = values;
    ++taken_;
    const std::size_t full =
        pendingInArrays_ ? session_->Rules().MaxRowsPerArrayInsert() : RowsPerStatement(pendingAssigned_);
    if (pendingCount_ >= full) Launch();
}

void OdbcInserter::Flush() {
    Launch();
    Settle();
}

void OdbcInserter::Launch() {
    Settle();
    if (pendingCount_ == 0) return;
    std::swap(pending_, inFlightRows_);
    inFlightCount_ = std::exchange(pendingCount_, 0);
    inFlightFirst_ = pendingFirst_;
    inFlightAssigned_ = pendingAssigned_;
    inFlightInArrays_ = pendingInArrays_;
    if (inFlightInArrays_) std::swap(arrays_, inFlightArrays_);
    // Prepared here, so the thread only binds and runs: the statement log and the connection's
    // other statements are never touched from two threads.
    const std::span<const std::vector<Variant>> rows(inFlightRows_.data(), inFlightCount_);
    Prepared* statement = nullptr;
    try {
        statement = &Statement(inFlightAssigned_, inFlightInArrays_ ? kArrayRows : inFlightCount_);
    } catch (const ComError& error) {
        if (IsTargetFault(error)) throw;
        SendRowByRow(inFlightAssigned_, rows, inFlightFirst_);
        return;
    }
    Prepared& prepared = *statement;
    std::function<void()> send;
    if (inFlightInArrays_) {
        const std::span<const std::string> literals = inFlightArrays_.Literals();
        send = [this, &prepared, literals] { ExecuteArrays(prepared, literals); };
    } else {
        send = [this, &prepared, rows] { Execute(prepared, inFlightAssigned_, rows); };
    }
    try {
        inFlight_ = std::async(std::launch::async, send);
    } catch (const std::system_error&) {
        // No thread to be had: the statement is sent here and now, its outcome settled as usual.
        inFlight_ = std::async(std::launch::deferred, send);
    }
}

void OdbcInserter::Settle() {
    if (!inFlight_.valid()) return;
    const std::span<std::vector<Variant>> rows(inFlightRows_.data(), inFlightCount_);
    try {
        inFlight_.get();
        ReleaseLargeTexts(rows);
        return;
    } catch (const ComError& error) {
        if (IsTargetFault(error)) throw;
        if (session_->ConnectionDead()) ThrowConnectionLost(&error);
    }
    // The statement undid itself: each row is sent again alone.
    SendRowByRow(inFlightAssigned_, rows, inFlightFirst_);
    ReleaseLargeTexts(rows);
}

// The rows' storage is reused from statement to statement, and a text keeps the room of the
// longest value its place ever held: a few long memos scattered through a large table would leave
// every place holding their size. Such room is given back once the statement is done.
void OdbcInserter::ReleaseLargeTexts(std::span<std::vector<Variant>> rows) {
    for (std::vector<Variant>& row : rows)
        for (Variant& value : row) value.ReleaseRoomOver(Variant::kReusedTextRoom);
}

void OdbcInserter::Discard() {
    pendingCount_ = 0;
    if (!inFlight_.valid()) return;
    try {
        inFlight_.get();
    } catch (...) {
        // The transaction is being rolled back; what this statement did goes with it.
    }
}

// Only the rows refused again are handed over, each with its own error and place.
void OdbcInserter::SendRowByRow(const Assigned& assigned, std::span<const std::vector<Variant>> rows, int64_t first) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        try {
            Send(assigned, std::span(&rows[i], 1));
        } catch (const ComError& error) {
            if (IsTargetFault(error)) throw;
            if (session_->ConnectionDead()) ThrowConnectionLost(&error);
            const auto* failure = dynamic_cast<const ProviderFailure*>(&error);
            session_->AddRefusedRow(engine::RefusedRow{rows[i], failure ? ComError(*failure) : error,
                                                       first + static_cast<int64_t>(i)});
        }
    }
}

std::size_t OdbcInserter::RowsPerStatement(const Assigned& assigned) const {
    std::size_t count = 0;
    for (bool a : assigned) count += a ? 1 : 0;
    if (count == 0) return 1;  // DEFAULT VALUES takes one row
    const DialectRules& rules = session_->Rules();
    return std::max<std::size_t>(1, std::min(rules.MaxRowsPerInsert(), rules.MaxParameters() / count));
}

OdbcInserter::Prepared& OdbcInserter::Statement(const Assigned& assigned, std::size_t rows) {
    auto key = std::make_pair(assigned, rows);
    auto found = statements_.find(key);
    if (found == statements_.end()) {
        StatementHandle stmt = session_->NewStatement();
        std::string sql = rows == kArrayRows ? ArrayInsertSql(assigned) : InsertSql(*session_, table_, columns_, assigned, rows);
        // Once per prepared text: the values travel as parameters and never reach the log.
        session_->LogStatement(sql);
        CV_ODBC_CALL(stmt, SQLPrepare, stmt.get(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS);
        found = statements_.emplace(std::move(key), Prepared{std::move(stmt), {}}).first;
    }
    return found->second;
}

std::string OdbcInserter::ArrayInsertSql(const Assigned& assigned) const {
    std::vector<std::string> names, types;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (!assigned[i]) continue;
        names.push_back(session_->QuoteIdentifier(columns_[i].name));
        types.push_back((*elementTypes_)[i]);
    }
    return session_->Rules().ArrayInsertSql(session_->QuoteIdentifier(table_), names, types);
}

void OdbcInserter::ExecuteArrays(Prepared& prepared, std::span<const std::string> literals) {
    const StatementHandle& stmt = prepared.stmt;
    arrayLengths_.resize(literals.size());
    for (std::size_t i = 0; i < literals.size(); ++i) {
        arrayLengths_[i] = static_cast<SQLLEN>(literals[i].size());
        auto* data = const_cast<char*>(literals[i].data());
        CV_ODBC_CALL(stmt, SQLBindParameter, stmt.get(), static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR,
                     SQL_LONGVARCHAR, static_cast<SQLULEN>(std::max<SQLLEN>(arrayLengths_[i], 1)), 0, data,
                     arrayLengths_[i], &arrayLengths_[i]);
    }
    CV_ODBC_CALL(stmt, SQLExecute, stmt.get());
    while (CV_ODBC_CALL(stmt, SQLMoreResults, stmt.get())) {
    }
}

void OdbcInserter::Send(const Assigned& assigned, std::span<const std::vector<Variant>> rows) {
    Execute(Statement(assigned, rows.size()), assigned, rows);
}

void OdbcInserter::Execute(Prepared& prepared, const Assigned& assigned, std::span<const std::vector<Variant>> rows) {
    const std::size_t count = rows.size();
    const StatementHandle& stmt = prepared.stmt;
    // The buffers stay put until SQLExecute has read them; they are kept for the next statement.
    // Should they move (more of them needed), the places they are bound at change, and every
    // parameter is bound again.
    if (buffers_.size() < columns_.size() * count) buffers_.resize(columns_.size() * count);
    std::vector<ParameterBuffer>& buffers = buffers_;
    SQLUSMALLINT number = 0;
    for (std::size_t r = 0; r < count; ++r) {
        const std::vector<Variant>& values = rows[r];
        for (std::size_t i = 0; i < columns_.size(); ++i)
            if (assigned[i]) {
                // A reused buffer starts as a fresh one would, its texts' storage kept.
                ParameterBuffer& buffer = buffers[r * columns_.size() + i];
                buffer.text.clear();
                buffer.bytes.clear();
                buffer.indicator = 0;
                if (prepared.bound.size() <= number) prepared.bound.resize(number + 1u);
                BindValue(stmt, number + 1u, columns_[i], values[i], buffer, prepared.bound[number]);
                ++number;
            }
    }
    CV_ODBC_CALL(stmt, SQLExecute, stmt.get());
    // Drain any further results (row counts, messages) so the connection is free again.
    while (CV_ODBC_CALL(stmt, SQLMoreResults, stmt.get())) {
    }
    // As for the rows held back: a buffer that took a long value gives its room back (and is bound
    // again at its new place next time).
    for (std::size_t i = 0; i < columns_.size() * count; ++i) {
        if (buffers[i].text.capacity() > Variant::kReusedTextRoom) std::string().swap(buffers[i].text);
        if (buffers[i].bytes.capacity() > Variant::kReusedTextRoom) Bytes().swap(buffers[i].bytes);
    }
}

}  // namespace cv::ado::odbc
