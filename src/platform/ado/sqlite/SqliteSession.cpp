#include "platform/ado/sqlite/SqliteSession.h"

#include <cctype>

#include "platform/ErrorNumbers.h"
#include "platform/TextCase.h"
#include "platform/ado/engine/ReadAheadCursor.h"
#include "platform/ado/sqlite/SqliteCall.h"
#include "platform/ado/sqlite/SqliteFactory.h"
#include "platform/ado/sqlite/SqliteDdl.h"
#include "platform/ado/sqlite/SqliteDateTexts.h"
#include "platform/ado/sqlite/SqliteInserter.h"
#include "platform/ado/sqlite/SqliteMetadata.h"
#include "platform/ado/sqlite/SqlitePassword.h"
#include "platform/ado/sqlite/SqliteSqlText.h"
#include "platform/ado/sqlite/SqliteStatement.h"
#include "platform/ado/sqlite/SqliteStoredForms.h"
#include "platform/ado/sqlite/SqliteJetText.h"
#include "platform/ado/sqlite/SqliteSurface.h"
#include "platform/ado/sqlite/SqliteErrors.h"

namespace cv::ado::sqlite {

namespace {

void ChecksOffFunction(sqlite3_context* context, int, sqlite3_value**) {
    sqlite3_result_int(context, *static_cast<const bool*>(sqlite3_user_data(context)) ? 1 : 0);
}

// A statement that only reads: SELECT is its first word (an unterminated quote is left to the
// ordinary path to report).
bool StartsWithSelect(const std::string& sql, Dialect dialect) {
    try {
        for (const Token& token : Tokenize(sql, dialect))
            if (token.kind != Token::Kind::Space) return token.kind == Token::Kind::Word && EqualsNoCase(token.text, "SELECT");
    } catch (const ComError&) {
    }
    return false;
}

}  // namespace

SqliteSession::SqliteSession(DatabaseHandle db, Dialect dialect)
    : db_(std::move(db)),
      dialect_(dialect),
      catalog_(db_.get(), dialect, [this](const std::string& sql) { LogStatement(sql); },
               [this] { BeforeOtherWork(); }) {
    // Not deterministic (its answer changes between statements), but harmless to call from a
    // trigger: it only reads the flag.
    sqlite3_create_function_v2(db_.get(), std::string(meta::kChecksOffFunction).c_str(), 0,
                               SQLITE_UTF8 | SQLITE_INNOCUOUS, &checksOff_, ChecksOffFunction, nullptr, nullptr, nullptr);
    RegisterStoreFunctions(db_.get());
    if (dialect_ == Dialect::Jet) RegisterJetText(db_.get());
}

std::string SqliteSession::QuoteIdentifier(std::string_view name) const {
    // SQLite reads [..] up to the first "]" and has no way to escape one inside brackets, so a name
    // holding "]" is written in double quotes (T-SQL) or backquotes (Jet SQL, where double quotes
    // hold a text), inside which the doubled quote character stands for itself.
    if (name.find(']') == std::string_view::npos) return "[" + std::string(name) + "]";
    if (dialect_ == Dialect::Target) return QuoteName(name);
    std::string out = "`";
    for (char c : name) {
        if (c == '`') out += '`';
        out += c;
    }
    return out + "`";
}

std::optional<std::string> SqliteSession::TranslateOrRunDdl(const std::string& sql) {
    std::vector<Token> tokens = Tokenize(sql, dialect_);
    if (auto ddl = ParseDdl(tokens, dialect_)) {
        if (ddl->kind == DdlStatement::Kind::SetPassword) ChangePassword(db_.get(), ddl->newPassword, ddl->oldPassword);
        else catalog_.Run(*ddl);
        return std::nullopt;
    }
    CheckUserStatement(tokens, dialect_);
    if (dialect_ == Dialect::Jet) ReadTextsAsDates(db_.get(), tokens);
    return TranslateStatement(tokens, dialect_);
}

void SqliteSession::UseTriggers(bool on) {
    if (triggersOn_ == on) return;
    int now = 0;
    const int rc = sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_ENABLE_TRIGGER, on ? 1 : 0, &now);
    if (rc != SQLITE_OK) ThrowSqliteError(db_.get(), rc, dialect_);
    triggersOn_ = now != 0;
}

IdentityCounter& SqliteSession::Counter(const std::string& table, const std::string& column) {
    std::string key;
    for (char c : table) key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    key += '\0';
    for (char c : column) key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto [it, added] = counters_.try_emplace(std::move(key));
    if (added) {
        it->second.table = table;
        it->second.column = column;
    }
    return it->second;
}

// The counter statements run once or twice per transaction of a copy, which may be a few rows
// long when refusals interrupt it, so they are prepared once per connection.
bool SqliteSession::LoadCounter(IdentityCounter& counter) {
    if (!readCounter_)
        readCounter_ = Prepare(db_.get(),
                               "SELECT next_counter FROM __cv_columns WHERE table_name = ? AND name = ? AND "
                               "auto_increment",
                               dialect_);
    sqlite3_stmt* stmt = readCounter_.get();
    sqlite3_reset(stmt);
    BindText(stmt, 1, counter.table);
    BindText(stmt, 2, counter.column);
    const bool found = Step(db_.get(), stmt, dialect_) && sqlite3_column_type(stmt, 0) == SQLITE_INTEGER;
    if (found) {
        counter.next = sqlite3_column_int64(stmt, 0);
        counter.mark = mark_;
        counter.moved = false;
    }
    sqlite3_reset(stmt);
    return found;
}

void SqliteSession::SetLateRefusals(bool on) {
    if (!on) SendHeldRows();
    lateRefusals_ = on;
}

void SqliteSession::SendHeldRows() {
    if (holder_ != nullptr) holder_->SendHeld();
}

void SqliteSession::TakeHolding(SqliteInserter& inserter) {
    if (holder_ == &inserter) return;
    SendHeldRows();
    holder_ = &inserter;
}

void SqliteSession::InserterEnds(SqliteInserter& inserter) noexcept {
    if (holder_ != &inserter) return;
    try {
        inserter.SendHeld();
    } catch (const ComError& error) {
        // Its rows were counted as saved: the transaction must not commit without them.
        lostHeldRows_ = error;
        lostHeldMark_ = mark_;
    } catch (...) {
        lostHeldRows_ = ComError(err::kFail, "Rows held back for the target could not be sent");
        lostHeldMark_ = mark_;
    }
    holder_ = nullptr;
}

void SqliteSession::WriteCounters() {
    // The numbers of rows held back are part of the counters.
    SendHeldRows();
    for (auto& [key, counter] : counters_) {
        // A counter moved in a transaction that is gone numbered rows that are gone with it.
        if (counter.moved && CounterCurrent(counter)) {
            if (!writeCounter_)
                writeCounter_ = Prepare(db_.get(),
                                        "UPDATE __cv_columns SET next_counter = max(next_counter, ?) "
                                        "WHERE table_name = ? AND name = ?",
                                        dialect_);
            sqlite3_stmt* stmt = writeCounter_.get();
            sqlite3_reset(stmt);
            sqlite3_bind_int64(stmt, 1, counter.next);
            BindText(stmt, 2, counter.table);
            BindText(stmt, 3, counter.column);
            Step(db_.get(), stmt, dialect_);
            sqlite3_reset(stmt);
        }
        counter.mark = 0;
        counter.moved = false;
    }
}

void SqliteSession::BeforeOtherWork() {
    WriteCounters();
    UseTriggers(true);
}

std::unique_ptr<engine::Cursor> SqliteSession::Execute(const std::string& sql, int32_t* recordsAffected) {
    if (recordsAffected) *recordsAffected = -1;
    // Plain SQL may read or number the table, or end the transaction: the counters go back first.
    BeforeOtherWork();
    ++mark_;
    auto translated = TranslateOrRunDdl(sql);
    if (!translated) return nullptr;
    StatementHandle stmt = [&] {
        UserStatementGuard guard(db_.get(), dialect_);
        return Prepare(db_.get(), *translated, dialect_);
    }();
    if (sqlite3_column_count(stmt.get()) > 0) return std::make_unique<SqliteCursor>(shared_from_this(), std::move(stmt));
    const bool changesRows = !sqlite3_stmt_readonly(stmt.get());
    Step(db_.get(), stmt.get(), dialect_);
    if (recordsAffected && changesRows) *recordsAffected = static_cast<int32_t>(sqlite3_changes(db_.get()));
    return nullptr;
}

std::unique_ptr<engine::Cursor> SqliteSession::OpenCursor(const std::string& sql) {
    auto cursor = Execute(sql, nullptr);
    if (!cursor) return nullptr;
    return cursor;
}

std::unique_ptr<engine::Cursor> SqliteSession::OpenReadAheadCursor(const std::string& sql) {
    // A connection is used by one thread at a time, so rows read on another thread come through a
    // connection of the cursor's own. That connection sees only what is committed: inside a
    // transaction of this session, or for a file without a name, the cursor is an ordinary one. So
    // is a statement that is not a plain SELECT, which must run where it always runs.
    const char* file = sqlite3_db_filename(db_.get(), "main");
    if (file == nullptr || *file == '\0' || sqlite3_get_autocommit(db_.get()) == 0 || !StartsWithSelect(sql, dialect_))
        return OpenCursor(sql);
    // Identity counters held in memory reach the file first, as before any statement of this
    // session, so the other connection reads what this one would.
    BeforeOtherWork();
    std::unique_ptr<engine::Cursor> cursor;
    try {
        cursor = OpenSqliteReader(file, dialect_)->OpenCursor(sql);
    } catch (const ComError&) {
        // What the second connection cannot do, this one does or reports as it always has.
    }
    if (!cursor) return OpenCursor(sql);
    // A count of the rows (which scans the table) is taken meanwhile on a third connection, so that
    // a caller showing "row n of m" does not wait for it before the first row.
    const std::string path = file;
    const Dialect dialect = dialect_;
    return std::make_unique<engine::ReadAheadCursor>(
        std::move(cursor), [path, dialect, sql] { return OpenSqliteReader(path, dialect)->CountRows(sql); });
}

int64_t SqliteSession::CountRows(const std::string& sql) {
    SendHeldRows();
    std::vector<Token> tokens = Tokenize(sql, dialect_);
    CheckUserStatement(tokens, dialect_);
    if (dialect_ == Dialect::Jet) ReadTextsAsDates(db_.get(), tokens);
    auto translated = TranslateStatement(tokens, dialect_);
    while (!translated.empty() && (translated.back() == ';' || translated.back() == ' ')) translated.pop_back();
    UserStatementGuard guard(db_.get(), dialect_);
    StatementHandle stmt = Prepare(db_.get(), "SELECT COUNT(*) FROM (" + translated + ")", dialect_);
    Step(db_.get(), stmt.get(), dialect_);
    return sqlite3_column_int64(stmt.get(), 0);
}

std::unique_ptr<engine::RowInserter> SqliteSession::PrepareInsert(const std::string& table,
                                                                 const std::vector<ColumnInfo>& columns) {
    std::string names, marks;
    for (size_t i = 0; i < columns.size(); ++i) {
        names += (i ? ", " : "") + QuoteName(columns[i].baseColumn.empty() ? columns[i].name : columns[i].baseColumn);
        marks += i ? ", ?" : "?";
    }
    std::string sql = "INSERT INTO " + QuoteName(table) + " (" + names + ") VALUES (" + marks + ")";
    if (columns.empty()) sql = "INSERT INTO " + QuoteName(table) + " DEFAULT VALUES";
    // The caller hands in values that passed field assignment; where that enforces every insert
    // rule of the table, the trigger would only check them a second time.
    LogStatement(sql);
    BeforeOtherWork();
    const bool checked = columns.empty() || !meta::InsertRulesCover(db_.get(), table, columns, dialect_);
    std::vector<SqliteInserter::Numbered> numbered;
    bool triggerFree = false;
    if (!checked) {
        if (auto positions = meta::TriggerFreeInsert(db_.get(), table, columns, dialect_)) {
            triggerFree = true;
            for (std::size_t position : *positions) {
                const ColumnInfo& c = columns[position];
                numbered.push_back({position, &Counter(table, c.baseColumn.empty() ? c.name : c.baseColumn)});
            }
        }
    }
    // Rows are held back only where a refused one undoes itself alone.
    const bool holdable = triggerFree && !meta::RefusalMayRollBack(db_.get(), table, dialect_);
    StatementHandle stmt = Prepare(db_.get(), sql, dialect_);
    return std::make_unique<SqliteInserter>(shared_from_this(), std::move(stmt), std::move(sql), columns, !checked,
                                            triggerFree, holdable, std::move(numbered));
}

// A copy interrupted by refusals may commit every few rows; its BEGIN and COMMIT are parsed once.
void SqliteSession::RunCached(StatementHandle& stmt, const char* sql, bool waitForLock) {
    if (!stmt) stmt = Prepare(db_.get(), sql, dialect_);
    sqlite3_reset(stmt.get());
    if (waitForLock) StepWaitingForLock(db_.get(), stmt.get(), dialect_);
    else Step(db_.get(), stmt.get(), dialect_);
    sqlite3_reset(stmt.get());
}

bool SqliteSession::BeginTransaction() {
    // A transaction someone else opened is theirs to end: no nesting.
    if (InTransaction()) return false;
    // Rows still held belong to a transaction SQLite rolled back by itself (any other end sends or
    // forgets them): they went with it, and must not be sent with this one's. So did the refusals
    // not yet taken from it; their places would not match this transaction's rows.
    if (holder_ != nullptr) holder_->DiscardHeld();
    refused_.clear();
    // Writes in transactions are long copies into the target: their checkpoints move off this thread.
    if (dialect_ == Dialect::Target && !checkpointerTried_) {
        checkpointerTried_ = true;
        checkpointer_ = SqliteCheckpointer::Start(db_.get());
    }
    ++mark_;
    // The write lock is taken here, where a writer of another process is waited for. Taken later,
    // by the first write after the transaction has read (an identity counter, say), SQLite would
    // refuse at once rather than wait, since waiting while holding a read could deadlock.
    RunCached(begin_, IsReadOnly() ? "BEGIN" : "BEGIN IMMEDIATE", true);
    return true;
}

void SqliteSession::CommitTransaction() {
    if (!InTransaction()) return;
    // Rows held back are sent first (by WriteCounters); a fault raises here and the transaction
    // stays open for the caller to roll back.
    if (lostHeldRows_ && lostHeldMark_ == mark_) throw *lostHeldRows_;
    WriteCounters();
    ++mark_;
    RunCached(commit_, "COMMIT");
}

void SqliteSession::RollbackTransaction() {
    // Whoever rolls back counts the transaction's rows out, refused or not.
    if (holder_ != nullptr) holder_->DiscardHeld();
    refused_.clear();
    ++mark_;
    if (InTransaction()) Run(db_.get(), "ROLLBACK", dialect_);
}

bool SqliteSession::InTransaction() const { return sqlite3_get_autocommit(db_.get()) == 0; }

bool SqliteSession::IsReadOnly() const { return sqlite3_db_readonly(db_.get(), "main") == 1; }

bool SqliteSession::TryLockTarget() {
    if (targetLock_) return true;
    const char* path = sqlite3_db_filename(db_.get(), "main");
    if (path == nullptr || *path == '\0') return true;  // a temporary database nobody else can reach
    targetLock_ = SqliteTargetLock::TryTake(path);
    return targetLock_ != nullptr;
}

}  // namespace cv::ado::sqlite
