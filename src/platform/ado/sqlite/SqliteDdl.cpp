/*
 * Parses the table statements CREATE, ALTER and DROP, and Jet's password statement, into a
 * DdlStatement without touching a database. ParseDdl recognises a statement by its first words and
 * then moves one Reader through it, which ParseColumn and PasswordValue advance further. Once a
 * statement is recognised, a syntax error is thrown as a ProviderFailure in the dialect's wording.
 */
#include "platform/ado/sqlite/SqliteDdl.h"

#include <cctype>
#include <cstdlib>

#include "platform/ErrorNumbers.h"
#include "platform/ado/ProviderError.h"
#include "platform/ado/sqlite/SqliteTypes.h"

namespace cv::ado::sqlite {

namespace {

std::string Upper(std::string_view text) {
    std::string out;
    for (char c : text) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Walks the tokens without the blanks.
class Reader {
public:
    // Blanks are left out so that looking ahead counts real tokens, and trailing semicolons so
    // that AtEnd holds after DROP TABLE T;.
    Reader(const std::vector<Token>& tokens, Dialect dialect) : dialect_(dialect) {
        for (const auto& t : tokens)
            if (t.kind != Token::Kind::Space) tokens_.push_back(t);
        while (!tokens_.empty() && tokens_.back().text == ";") tokens_.pop_back();
    }

    void Skip() { ++pos_; }
    bool AtEnd() const { return pos_ >= tokens_.size(); }
    // Null past the end. The pointer stays valid while the position moves, because tokens_ does
    // not change after construction.
    const Token* Peek(size_t ahead = 0) const {
        return pos_ + ahead < tokens_.size() ? &tokens_[pos_ + ahead] : nullptr;
    }
    // The word must be passed in capitals, as just the token is converted. A token of kind Name
    // does not match, so such a name may be spelled like a keyword.
    bool IsWord(std::string_view word, size_t ahead = 0) const {
        const Token* t = Peek(ahead);
        return t && t->kind == Token::Kind::Word && Upper(t->text) == word;
    }
    bool IsSymbol(std::string_view symbol) const {
        const Token* t = Peek();
        return t && t->kind == Token::Kind::Symbol && t->text == symbol;
    }
    // Moves on only when the next token matches, so callers can try one alternative after another.
    bool Accept(std::string_view word) {
        if (!IsWord(word) && !IsSymbol(word)) return false;
        ++pos_;
        return true;
    }
    void Expect(std::string_view word) {
        if (!Accept(word)) Fail();
    }
    // Takes plain words as well as names, so it also serves to step over a keyword already checked
    // with IsWord.
    std::string Name() {
        const Token* t = Peek();
        if (!t || (t->kind != Token::Kind::Name && t->kind != Token::Kind::Word)) Fail();
        ++pos_;
        return t->kind == Token::Kind::Name ? t->value : t->text;
    }
    int Integer() {
        const Token* t = Peek();
        if (!t || t->kind != Token::Kind::Number) Fail();
        ++pos_;
        return std::atoi(t->text.c_str());
    }
    // A run of tokens up to the closing parenthesis of the current level (not consumed), as SQLite
    // text.
    std::string Balanced() {
        // Also stops at a comma outside parentheses. In CHECK (a IN (1, 2)), b the comma between 1
        // and 2 is at depth 2 and is kept; the one before b is at depth 0 and ends the run.
        std::vector<Token> run;
        int depth = 0;
        while (!AtEnd()) {
            const Token& t = tokens_[pos_];
            if (t.text == "(") ++depth;
            if (t.text == ")" || t.text == ",") {
                if (depth == 0) break;
                if (t.text == ")") --depth;
            }
            run.push_back(t);
            // The constructor removed the blanks, so without this space neighbouring words would
            // run together.
            run.push_back({Token::Kind::Space, " ", {}});
            ++pos_;
        }
        return TranslateStatement(run, dialect_);
    }
    // Names the token at the current position, so it has to be called before moving past the one
    // at fault.
    [[noreturn]] void Fail() const {
        std::string near = AtEnd() ? "end of statement" : "'" + tokens_[pos_].text + "'";
        throw ProviderFailure(err::kErrorsInCommand,
                              dialect_ == Dialect::Jet ? "Syntax error in field definition near " + near + "."
                                                       : "Incorrect syntax near " + near + ".");
    }

private:
    std::vector<Token> tokens_;
    size_t pos_ = 0;
    Dialect dialect_;
};

// Reads one column definition and stops at the comma or parenthesis after it, which is left for
// the caller.
DdlColumn ParseColumn(Reader& r, Dialect dialect) {
    DdlColumn column;
    ColumnInfo& c = column.info;
    c.name = r.Name();
    const Token* typeToken = r.Peek();
    if (!typeToken || typeToken->kind != Token::Kind::Word) r.Fail();
    const TypeWord* word = FindTypeWord(typeToken->text, dialect);
    if (!word) {
        throw ProviderFailure(err::kErrorsInCommand, dialect == Dialect::Jet
                                                         ? "Syntax error in field definition: unknown type '" +
                                                               typeToken->text + "'."
                                                         : "Column, parameter, or variable #" + c.name +
                                                               ": Cannot find data type " + typeToken->text + ".");
    }
    r.Name();
    c.type = word->adoType;
    c.autoIncrement = word->autoIncrement;
    const TypeTraits& traits = TraitsOf(c.type);
    // A fixed size of the type wins over the default size that belongs to the type word.
    c.definedSize = traits.fixedSize != 0 ? traits.fixedSize : word->defaultSize;
    c.precision = traits.precision;
    if (r.Accept("(")) {
        if (r.IsWord("MAX")) {
            r.Name();
            // MAX means no stated size, so the size becomes 0 and the type changes to its long
            // counterpart.
            c.definedSize = 0;
            if (c.type == type::kVarChar) c.type = type::kLongVarChar;
            if (c.type == type::kVarWChar) c.type = type::kLongVarWChar;
            if (c.type == type::kVarBinary) c.type = type::kLongVarBinary;
        } else {
            int first = r.Integer();
            // The numbers mean different things by type: for a numeric, (10, 2) gives precision 10
            // and scale 2, while (50) on a text gives a size of 50.
            if (c.type == type::kNumeric) {
                c.precision = first;
                if (r.Accept(",")) c.numericScale = r.Integer();
            } else {
                c.definedSize = first;
                if (r.Accept(",")) r.Integer();
            }
        }
        r.Expect(")");
    }
    if (dialect == Dialect::Jet) c.allowZeroLength = false;
    // The options may come in varying order, so the loop tries them until the definition ends.
    while (!r.AtEnd() && !r.IsSymbol(",") && !r.IsSymbol(")")) {
        if (r.Accept("NOT")) {
            r.Expect("NULL");
            c.nullable = false;
        } else if (r.Accept("NULL")) {
            c.nullable = true;
        } else if (r.Accept("IDENTITY")) {
            c.autoIncrement = true;
            if (r.Accept("(")) {
                r.Integer();
                if (r.Accept(",")) r.Integer();
                r.Expect(")");
            }
        } else if (r.Accept("PRIMARY")) {
            r.Expect("KEY");
            // The leading space is needed, because the extra text is later joined directly to the
            // column's type.
            column.extra += " PRIMARY KEY";
            c.nullable = false;
        } else if (r.Accept("UNIQUE")) {
            column.extra += " UNIQUE";
        } else if (r.Accept("DEFAULT")) {
            std::string value;
            if (r.Accept("(")) {
                // The parentheses were consumed by Accept and Expect, so they are put back around
                // the value.
                value = "(" + r.Balanced() + ")";
                r.Expect(")");
            } else {
                value = r.Balanced();
            }
            column.extra += " DEFAULT " + value;
        } else if (r.Accept("WITH")) {
            // Jet's WITH COMPRESSION / WITH COMP only changes how text is stored.
            r.Name();
        } else if (r.Accept("CONSTRAINT")) {
            // The constraint's name is dropped; the constraint itself, such as PRIMARY KEY, is
            // read by the next pass of the loop.
            r.Name();
        } else {
            r.Fail();
        }
    }
    // Set after the loop, since NOT NULL or PRIMARY KEY may have changed nullable.
    c.attributes = (traits.fixed ? kColFixed : 0) | (c.nullable ? kColNullable : 0);
    return column;
}

bool StartsTableConstraint(const Reader& r) {
    return r.IsWord("CONSTRAINT") || r.IsWord("PRIMARY") || r.IsWord("UNIQUE") || r.IsWord("FOREIGN") ||
           r.IsWord("CHECK");
}

// Gives no value both for the word NULL and when the statement has ended, so the caller cannot
// tell the two apart.
std::optional<std::string> PasswordValue(Reader& r) {
    const Token* t = r.Peek();
    if (!t) return std::nullopt;
    if (t->kind == Token::Kind::Word && Upper(t->text) == "NULL") {
        r.Name();
        return std::nullopt;
    }
    if (t->kind == Token::Kind::String) {
        std::string value = t->value;
        // Name() would reject a String token, hence Skip.
        r.Skip();
        return value;
    }
    return r.Name();
}

}  // namespace

// Returns nullopt for a statement of another kind, before consuming a token. Once the opening
// words match, anything unexpected throws instead.
std::optional<DdlStatement> ParseDdl(const std::vector<Token>& tokens, Dialect dialect) {
    Reader r(tokens, dialect);
    DdlStatement ddl;
    if (r.IsWord("CREATE") && r.IsWord("TABLE", 1)) {
        r.Name();
        r.Name();
        ddl.kind = DdlStatement::Kind::CreateTable;
        ddl.table = r.Name();
        r.Expect("(");
        do {
            if (StartsTableConstraint(r)) {
                // A table constraint is kept whole as SQLite text and is not analysed.
                ddl.tableConstraints.push_back(r.Balanced());
            } else {
                ddl.columns.push_back(ParseColumn(r, dialect));
            }
        } while (r.Accept(","));
        r.Expect(")");
        // Leftover tokens are an error, so a statement is not accepted on the strength of its
        // beginning.
        if (!r.AtEnd()) r.Fail();
        return ddl;
    }
    if (r.IsWord("DROP") && r.IsWord("TABLE", 1)) {
        r.Name();
        r.Name();
        ddl.kind = DdlStatement::Kind::DropTable;
        // Both words are required, so in DROP TABLE IF the word IF is still read as the table's
        // name.
        if (r.IsWord("IF") && r.IsWord("EXISTS", 1)) {
            r.Name();
            r.Name();
            ddl.ifExists = true;
        }
        ddl.table = r.Name();
        if (!r.AtEnd()) r.Fail();
        return ddl;
    }
    if (r.IsWord("ALTER") && r.IsWord("TABLE", 1)) {
        r.Name();
        r.Name();
        ddl.table = r.Name();
        if (r.Accept("ADD")) {
            ddl.kind = DdlStatement::Kind::AddColumns;
            // COLUMN is optional, so the result of Accept is ignored.
            r.Accept("COLUMN");
            // One ADD may list several columns: a INT, b INT gives two, as ParseColumn stops at
            // the comma and Accept takes it.
            do {
                ddl.columns.push_back(ParseColumn(r, dialect));
            } while (r.Accept(","));
        } else if (r.Accept("DROP")) {
            ddl.kind = DdlStatement::Kind::DropColumn;
            r.Accept("COLUMN");
            ddl.column = r.Name();
        } else {
            r.Fail();
        }
        if (!r.AtEnd()) r.Fail();
        return ddl;
    }
    if (dialect == Dialect::Jet && r.IsWord("ALTER") && r.IsWord("DATABASE", 1) && r.IsWord("PASSWORD", 2)) {
        r.Name();
        r.Name();
        r.Name();
        ddl.kind = DdlStatement::Kind::SetPassword;
        // The new password stands before the old one in the statement, so the order of these two
        // calls matters.
        ddl.newPassword = PasswordValue(r);
        ddl.oldPassword = PasswordValue(r);
        if (!r.AtEnd()) r.Fail();
        return ddl;
    }
    return std::nullopt;
}

}  // namespace cv::ado::sqlite
