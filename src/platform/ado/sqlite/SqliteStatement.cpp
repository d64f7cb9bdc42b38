/*
 * Carries values between Variants and prepared SQLite statements, and reads a SELECT row by row.
 * BindValue fills parameters; ReadValue goes the other way, choosing the result from the column's
 * ADO type and from what SQLite actually stored, since a SQLite column may hold values of another
 * kind. SqliteCursor works out names and types when it is built, taking them from the table's
 * metadata where a result column comes from a table. Other columns have no declared type, so the
 * first Fetch that returns a row sets the type reported for them, and Value judges each of their
 * values afresh.
 */
#include "platform/ado/sqlite/SqliteStatement.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <string_view>

#include "platform/ComError.h"
#include "platform/ado/sqlite/SqliteCall.h"
#include "platform/ado/sqlite/SqliteMetadata.h"
#include "platform/ado/sqlite/SqliteSession.h"
#include "platform/ado/sqlite/SqliteStoredForms.h"

namespace cv::ado::sqlite {

namespace {

// The text is fetched before its length, because sqlite3_column_text may convert the value and the
// byte count must describe the converted form. Passing the length keeps embedded zero bytes.
std::string ColumnText(sqlite3_stmt* stmt, int index) {
    const unsigned char* text = sqlite3_column_text(stmt, index);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(stmt, index)))
                : std::string();
}

// The type of an expression column, from the storage class of its first value.
int TypeOfValue(int storageClass, sqlite3_stmt* stmt, int index) {
    switch (storageClass) {
        case SQLITE_INTEGER: {
            // SQLite integers have up to 64 bits: 5 is reported as an Integer, 5000000000 as a
            // Double because it doesn't fit in 32 bits.
            sqlite3_int64 v = sqlite3_column_int64(stmt, index);
            return (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
                       ? type::kInteger
                       : type::kDouble;
        }
        case SQLITE_FLOAT:
            return type::kDouble;
        case SQLITE_BLOB:
            return type::kLongVarBinary;
        default:
            return type::kVarWChar;
    }
}

// Whether a result column's name is the text of an expression SQLite named it by, rather than a
// name the statement gave it (every name the statement writes reaches SQLite quoted).
bool UnnamedExpression(const std::string& name, const char* sql) {
    // The quoted name is looked for first, so a column given the name "1+1" by the statement keeps
    // it. Without such a match the spelling decides: count(*) and 1+1 are expressions, while total
    // passes as a name.
    if (name.empty()) return true;
    if (sql && std::string_view(sql).find("\"" + name + "\"") != std::string_view::npos) return false;
    const auto first = static_cast<unsigned char>(name[0]);
    if (!(std::isalpha(first) || first == '_' || first >= 0x80)) return true;
    for (unsigned char c : name)
        if (!(std::isalnum(c) || c == '_' || c >= 0x80)) return true;
    return false;
}

}  // namespace

void BindValue(sqlite3_stmt* stmt, int index, const Variant& value, bool isoDates, char* scratch) {
    using T = Variant::Type;
    // A text made here is bound without a copy when the caller lends room for it.
    auto bindMade = [&](const char* text, int length) {
        // SQLITE_STATIC makes SQLite keep the pointer, which holds only for the caller's scratch.
        // The local buffer is gone when BindValue returns, so its text has to be copied
        // (SQLITE_TRANSIENT).
        sqlite3_bind_text(stmt, index, text, length, text == scratch ? SQLITE_STATIC : SQLITE_TRANSIENT);
    };
    char local[kStoredTextSize];
    char* room = scratch ? scratch : local;
    switch (value.type()) {
        case T::Empty:
        case T::Null:
            sqlite3_bind_null(stmt, index);
            break;
        case T::Boolean:
            sqlite3_bind_int(stmt, index, value.Get<bool>() ? -1 : 0);
            break;
        case T::Byte:
            sqlite3_bind_int(stmt, index, value.Get<uint8_t>());
            break;
        case T::Integer:
            sqlite3_bind_int(stmt, index, value.Get<int16_t>());
            break;
        case T::Long:
            sqlite3_bind_int(stmt, index, value.Get<int32_t>());
            break;
        case T::Single:
            sqlite3_bind_double(stmt, index, static_cast<double>(value.Get<float>()));
            break;
        case T::Double:
            sqlite3_bind_double(stmt, index, value.Get<double>());
            break;
        case T::Currency: {
            const int64_t scaled = value.Get<Currency>().scaled;
            // No result means the amount has more digits than a double can hold exactly, so it
            // goes in as text; ReadValue turns that text back into Currency.
            if (auto real = CurrencyAsReal(scaled)) {
                sqlite3_bind_double(stmt, index, *real);
            } else {
                const int length = CurrencyText(scaled, room);
                bindMade(room, length);
            }
            break;
        }
        case T::Date:
            if (isoDates) {
                const int length = IsoDateText(value.Get<Date>().serial, room);
                bindMade(room, length);
            } else {
                sqlite3_bind_double(stmt, index, value.Get<Date>().serial);
            }
            break;
        case T::String: {
            // Must remain a reference: SQLite keeps a pointer to these characters, and a local
            // copy would be gone by the time the statement is stepped.
            const std::string& text = value.Get<std::string>();
            sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
            break;
        }
        case T::Binary: {
            const Bytes& bytes = value.Get<Bytes>();
            sqlite3_bind_blob(stmt, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
            break;
        }
    }
}

Variant ReadValue(sqlite3_stmt* stmt, int index, int adoType) {
    // Asked before any value is fetched, because SQLite leaves the storage class undefined once a
    // column has been converted.
    const int storage = sqlite3_column_type(stmt, index);
    if (storage == SQLITE_NULL) return Variant::Null();
    const bool numeric = storage == SQLITE_INTEGER || storage == SQLITE_FLOAT;
    const bool dateType = adoType == type::kDate || adoType == type::kDBDate || adoType == type::kDBTime ||
                          adoType == type::kDBTimeStamp;
    if (storage == SQLITE_TEXT && (dateType || adoType == type::kCurrency)) {
        // Amounts beyond a double's digits and dates of the embedded target are kept as text.
        const std::string_view text(reinterpret_cast<const char*>(sqlite3_column_text(stmt, index)),
                                    static_cast<std::size_t>(sqlite3_column_bytes(stmt, index)));
        if (adoType == type::kCurrency) {
            // Text that isn't an amount is handed back as a String, so one odd value doesn't stop
            // the row from being read.
            try {
                return Currency{CurrencyFromText(text)};
            } catch (const ComError&) {
                return std::string(text);
            }
        }
        // A text that isn't an ISO date falls through to the next block, which returns it
        // unchanged.
        if (dateType)
            if (auto serial = SerialFromIsoText(text)) return Date{*serial};
    }
    // A value of the wrong kind (stored by some other program) is handed back as it is stored.
    if (!numeric && !IsTextType(adoType) && !IsBinaryType(adoType) && adoType != type::kGuid) {
        if (storage == SQLITE_BLOB) {
            auto data = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, index));
            return Bytes(data, data + sqlite3_column_bytes(stmt, index));
        }
        return ColumnText(stmt, index);
    }
    // The numeric and date cases below are reached only with an integer or real in storage, as
    // other kinds have already returned. Text, binary and GUID columns match no case and go on
    // past the switch.
    switch (adoType) {
        case type::kUnsignedTinyInt:
            return static_cast<uint8_t>(sqlite3_column_int(stmt, index));
        case type::kSmallInt:
            return static_cast<int16_t>(sqlite3_column_int(stmt, index));
        case type::kInteger:
            return static_cast<int32_t>(sqlite3_column_int64(stmt, index));
        case type::kBigInt:
            // BindValue has no case for a 64-bit integer, and a Double carries whole numbers
            // exactly up to 2^53.
            return static_cast<double>(sqlite3_column_int64(stmt, index));
        case type::kSingle:
            return static_cast<float>(sqlite3_column_double(stmt, index));
        case type::kDouble:
        case type::kNumeric:
        case type::kDecimal:
            return sqlite3_column_double(stmt, index);
        case type::kCurrency:
            // An amount beyond Currency's range (written by some other program) raises overflow.
            return Currency{storage == SQLITE_INTEGER ? CurrencyFromInteger(sqlite3_column_int64(stmt, index))
                                                      : CurrencyFromReal(sqlite3_column_double(stmt, index))};
        case type::kDate:
        case type::kDBDate:
        case type::kDBTime:
        case type::kDBTimeStamp:
            return Date{sqlite3_column_double(stmt, index)};
        case type::kBoolean:
            // Any number but 0 is true, so both -1 and the 1 that SQLite's own comparisons yield
            // are accepted.
            return sqlite3_column_int64(stmt, index) != 0;
        default:
            break;
    }
    if (IsBinaryType(adoType)) {
        // For an empty blob SQLite returns a null pointer and a length of 0, which gives an empty
        // Bytes.
        auto data = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, index));
        return Bytes(data, data + sqlite3_column_bytes(stmt, index));
    }
    // SQLite converts a number held in a text column here, so a stored 5 is returned as "5".
    return ColumnText(stmt, index);
}

SqliteCursor::SqliteCursor(std::shared_ptr<SqliteSession> session, StatementHandle stmt)
    : session_(std::move(session)), stmt_(std::move(stmt)) {
    // Taken from session_, as the parameter has already been moved from. stmt_ is declared after
    // session_ and so destroyed first, while the cursor still holds the session.
    sqlite3* db = session_->Db();
    const Dialect dialect = session_->GetDialect();
    std::map<std::string, std::vector<ColumnInfo>> tables;
    // Counts only the columns that get a made-up name: SELECT a, 1+1, 2+2 gives a, Expr1000 and
    // Expr1001.
    int unnamed = 0;
    const int count = sqlite3_column_count(stmt_.get());
    for (int i = 0; i < count; ++i) {
        const char* name = sqlite3_column_name(stmt_.get(), i);
        const char* table = sqlite3_column_table_name(stmt_.get(), i);
        const char* origin = sqlite3_column_origin_name(stmt_.get(), i);
        ColumnInfo info;
        bool found = false;
        // SQLite returns null for both when the column is an expression. These two functions exist
        // only in SQLite builds with SQLITE_ENABLE_COLUMN_METADATA.
        if (table && origin) {
            auto it = tables.find(table);
            // The columns of a table are read once and kept for the rest of the loop, however many
            // result columns come from it.
            if (it == tables.end()) it = tables.emplace(table, meta::ReadColumns(db, table, dialect)).first;
            for (const auto& column : it->second)
                if (column.name == origin) {
                    info = column;
                    found = true;
                }
        }
        // The name in the result replaces the one from the table, so an alias wins; the type and
        // the other details still come from the table.
        info.name = name ? name : "";
        // Jet names an expression it was given no name for Expr1000, Expr1001, ...
        if (!found && dialect == Dialect::Jet && UnnamedExpression(info.name, sqlite3_sql(stmt_.get())))
            info.name = "Expr" + std::to_string(1000 + unnamed++);
        if (!found) {
            info.baseTable.clear();
            info.baseColumn.clear();
        }
        columns_.push_back(std::move(info));
        // Kept in step with columns_, one entry each. A column whose origin isn't among those
        // ReadColumns lists is typed by value as well.
        expression_.push_back(!found);
    }
}

bool SqliteCursor::Fetch() {
    bool row = Step(session_->Db(), stmt_.get(), session_->GetDialect());
    if (row && !typed_) {
        // Set on the first row whatever it holds, so the types in Columns() don't change on later
        // rows. An expression that is NULL in that row keeps the type it had.
        typed_ = true;
        for (size_t i = 0; i < columns_.size(); ++i)
            if (expression_[i]) {
                int storage = sqlite3_column_type(stmt_.get(), static_cast<int>(i));
                if (storage != SQLITE_NULL) columns_[i].type = TypeOfValue(storage, stmt_.get(), static_cast<int>(i));
            }
    }
    return row;
}

Variant SqliteCursor::Value(std::size_t index) const {
    const int i = static_cast<int>(index);
    // Typed by this row's value and not by columns_[index].type: an expression that gave 1 in the
    // first row and 2.5 now is returned as a Double, although the column is reported as Integer.
    // The index isn't checked, so it must be below the size of Columns().
    if (expression_[index]) {
        int storage = sqlite3_column_type(stmt_.get(), i);
        if (storage == SQLITE_NULL) return Variant::Null();
        return ReadValue(stmt_.get(), i, TypeOfValue(storage, stmt_.get(), i));
    }
    return ReadValue(stmt_.get(), i, columns_[index].type);
}

void SqliteCursor::ReadInto(std::size_t index, Variant& into) const {
    const int i = static_cast<int>(index);
    // A text stored in a text column, the commonest value there is, is copied into the buffer the
    // previous row's value leaves; everything else is read as Value reads it.
    if (!expression_[index] && IsTextType(columns_[index].type) && sqlite3_column_type(stmt_.get(), i) == SQLITE_TEXT) {
        const unsigned char* text = sqlite3_column_text(stmt_.get(), i);
        std::string& out = into.TextToFill();
        if (text) out.assign(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(stmt_.get(), i)));
        return;
    }
    // NULLs and numbers in text columns come this way too, because the shortcut asks for
    // SQLITE_TEXT in storage. The assignment replaces whatever the previous row left.
    into = Value(index);
}

}  // namespace cv::ado::sqlite
