#include "platform/ado/mdb/MdbQuery.h"

#include <array>
#include <cctype>
#include <charconv>
#include <limits>
#include <strings.h>

#include "platform/ComError.h"
#include "platform/variant/Conversions.h"

namespace cv::ado::mdb {

namespace {

enum class TokenKind { Word, Name, Text, Number, DateLiteral, Symbol, End };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;  // the word, the name without its brackets, the symbol, the literal's text
    Variant value;     // Number and DateLiteral
};

bool IsWordChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || u >= 0x80;
}

bool SameWord(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Words that cannot stand as an unbracketed column or table name. Any of them out of place makes
// the text one this engine does not answer (DISTINCT, TOP, JOIN, ORDER BY, ...).
constexpr std::array kReserved{"SELECT", "FROM",  "WHERE", "AND",   "OR",    "NOT",      "LIKE",  "IS",
                               "NULL",   "AS",    "ORDER", "GROUP", "BY",    "HAVING",   "DISTINCT", "TOP",
                               "JOIN",   "INNER", "LEFT",  "RIGHT", "OUTER", "ON",       "UNION", "INTO",
                               "IN",     "BETWEEN", "TRUE", "FALSE", "EXISTS", "DISTINCTROW", "ALL", "VALUES"};

bool IsReserved(std::string_view word) {
    for (const char* reserved : kReserved)
        if (SameWord(word, reserved)) return true;
    return false;
}

// A number: digits with an optional fraction and exponent. Whole numbers that fit a Long stay
// Longs, as Jet types them; anything else is a Double.
std::optional<Variant> NumberValue(std::string_view text) {
    bool whole = true;
    for (char c : text) whole = whole && std::isdigit(static_cast<unsigned char>(c));
    if (whole) {
        int64_t value = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec == std::errc() && end == text.data() + text.size() && value <= std::numeric_limits<int32_t>::max())
            return Variant(static_cast<int32_t>(value));
    }
    const std::optional<double> parsed = TryParseNumber(text);
    if (!parsed) return std::nullopt;
    return Variant(*parsed);
}

// A #date# literal. Jet reads "m/d/y" month first whatever the locale; ISO "yyyy-mm-dd", month
// names and a time alone read as the date conversions read them.
std::optional<Variant> DateValue(std::string_view text) {
    std::string reordered(text);
    const size_t firstSlash = text.find('/');
    if (firstSlash != std::string_view::npos) {
        const size_t secondSlash = text.find('/', firstSlash + 1);
        if (secondSlash == std::string_view::npos) return std::nullopt;
        // The date conversions read day first: swap month and day.
        reordered = std::string(text.substr(firstSlash + 1, secondSlash - firstSlash - 1)) + "/" +
                    std::string(text.substr(0, firstSlash)) + std::string(text.substr(secondSlash));
    }
    try {
        return Variant(Date{ParseDateText(reordered)});
    } catch (const ComError&) {
        return std::nullopt;
    }
}

// Splits the statement into tokens; nullopt for a literal or name left open, or a character
// that has no place in the queries this engine answers.
std::optional<std::vector<Token>> Tokenize(std::string_view sql) {
    std::vector<Token> tokens;
    size_t at = 0;
    while (at < sql.size()) {
        const char c = sql[at];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++at;
            continue;
        }
        Token token;
        if (c == '[' || c == '`') {
            // A quoted name; "]]" inside brackets stands for "]".
            const char close = c == '[' ? ']' : '`';
            token.kind = TokenKind::Name;
            for (++at;; ++at) {
                if (at >= sql.size()) return std::nullopt;
                if (sql[at] == close) {
                    if (close == ']' && at + 1 < sql.size() && sql[at + 1] == ']') {
                        token.text += ']';
                        ++at;
                        continue;
                    }
                    ++at;
                    break;
                }
                token.text += sql[at];
            }
            if (token.text.empty()) return std::nullopt;
        } else if (c == '\'' || c == '"') {
            // A text literal; the quote doubled stands for itself.
            token.kind = TokenKind::Text;
            for (++at;; ++at) {
                if (at >= sql.size()) return std::nullopt;
                if (sql[at] == c) {
                    if (at + 1 < sql.size() && sql[at + 1] == c) {
                        token.text += c;
                        ++at;
                        continue;
                    }
                    ++at;
                    break;
                }
                token.text += sql[at];
            }
        } else if (c == '#') {
            const size_t close = sql.find('#', at + 1);
            if (close == std::string_view::npos) return std::nullopt;
            token.kind = TokenKind::DateLiteral;
            token.text = std::string(sql.substr(at + 1, close - at - 1));
            std::optional<Variant> value = DateValue(token.text);
            if (!value) return std::nullopt;
            token.value = std::move(*value);
            at = close + 1;
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && at + 1 < sql.size() && std::isdigit(static_cast<unsigned char>(sql[at + 1])))) {
            token.kind = TokenKind::Number;
            const size_t start = at;
            while (at < sql.size() && (std::isdigit(static_cast<unsigned char>(sql[at])) || sql[at] == '.')) ++at;
            if (at < sql.size() && (sql[at] == 'e' || sql[at] == 'E')) {
                ++at;
                if (at < sql.size() && (sql[at] == '+' || sql[at] == '-')) ++at;
                while (at < sql.size() && std::isdigit(static_cast<unsigned char>(sql[at]))) ++at;
            }
            token.text = std::string(sql.substr(start, at - start));
            std::optional<Variant> value = NumberValue(token.text);
            if (!value) return std::nullopt;
            token.value = std::move(*value);
        } else if (IsWordChar(c)) {
            token.kind = TokenKind::Word;
            while (at < sql.size() && IsWordChar(sql[at])) token.text += sql[at++];
        } else {
            token.kind = TokenKind::Symbol;
            const std::string_view two = sql.substr(at, 2);
            if (two == "<>" || two == "<=" || two == ">=") {
                token.text = std::string(two);
                at += 2;
            } else if (std::string_view("(),*=<>;.-").find(c) != std::string_view::npos) {
                token.text = std::string(1, c);
                ++at;
            } else {
                return std::nullopt;
            }
        }
        tokens.push_back(std::move(token));
    }
    tokens.push_back(Token{});
    return tokens;
}

// Thrown inside the parser when the text is not one of the answered queries; ParseReadQuery turns
// it into nullopt.
struct NotAnswered {};

class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    ReadQuery Query() {
        ReadQuery query;
        Expect(TakeKeyword("SELECT"));
        if (TakeSymbol("*")) {
            query.shape = ReadQuery::Shape::AllColumns;
        } else if (IsKeyword("COUNT") && Peek(1).kind == TokenKind::Symbol && Peek(1).text == "(") {
            ++pos_;
            Expect(TakeSymbol("("));
            Expect(TakeSymbol("*"));
            Expect(TakeSymbol(")"));
            query.shape = ReadQuery::Shape::CountRows;
            if (TakeKeyword("AS")) query.countName = Name();
        } else {
            query.shape = ReadQuery::Shape::ColumnList;
            do {
                SelectItem item;
                item.column = Column();
                if (TakeKeyword("AS")) item.alias = Name();
                query.columns.push_back(std::move(item));
            } while (TakeSymbol(","));
        }
        Expect(TakeKeyword("FROM"));
        query.table = Name();
        if (TakeKeyword("WHERE")) query.where = Or();
        TakeSymbol(";");
        Expect(Peek().kind == TokenKind::End);
        return query;
    }

private:
    const Token& Peek(size_t ahead = 0) const {
        const size_t at = pos_ + ahead;
        return at < tokens_.size() ? tokens_[at] : tokens_.back();
    }
    static void Expect(bool condition) {
        if (!condition) throw NotAnswered{};
    }
    bool IsKeyword(std::string_view word) const {
        return Peek().kind == TokenKind::Word && SameWord(Peek().text, word);
    }
    bool TakeKeyword(std::string_view word) {
        if (!IsKeyword(word)) return false;
        ++pos_;
        return true;
    }
    bool TakeSymbol(std::string_view symbol) {
        if (Peek().kind != TokenKind::Symbol || Peek().text != symbol) return false;
        ++pos_;
        return true;
    }

    // A table, column or alias name: bracketed, or a bare word that is not a keyword.
    std::string Name() {
        const Token& token = Peek();
        const bool bare = token.kind == TokenKind::Word && !IsReserved(token.text);
        Expect(bare || token.kind == TokenKind::Name);
        // A bare word followed by "(" is a function call.
        Expect(!(bare && Peek(1).kind == TokenKind::Symbol && Peek(1).text == "("));
        ++pos_;
        return token.text;
    }

    ColumnRef Column() {
        ColumnRef ref;
        ref.name = Name();
        if (TakeSymbol(".")) {
            ref.qualifier = std::move(ref.name);
            ref.name = Name();
        }
        return ref;
    }

    Condition Or() {
        Condition left = And();
        while (TakeKeyword("OR")) left = Joined(Condition::Kind::Or, std::move(left), And());
        return left;
    }

    Condition And() {
        Condition left = Negation();
        while (TakeKeyword("AND")) left = Joined(Condition::Kind::And, std::move(left), Negation());
        return left;
    }

    static Condition Joined(Condition::Kind kind, Condition left, Condition right) {
        Condition joined;
        joined.kind = kind;
        joined.operands.push_back(std::move(left));
        joined.operands.push_back(std::move(right));
        return joined;
    }

    Condition Negation() {
        // Nesting is bounded so that a text of thousands of "(" or NOT cannot exhaust the stack.
        Expect(++depth_ <= kMaxDepth);
        struct Leave {
            int& depth;
            ~Leave() { --depth; }
        } leave{depth_};
        if (!TakeKeyword("NOT")) return Predicate();
        Condition negation;
        negation.kind = Condition::Kind::Not;
        negation.operands.push_back(Negation());
        return negation;
    }

    Condition Predicate() {
        if (TakeSymbol("(")) {
            Condition inner = Or();
            Expect(TakeSymbol(")"));
            return inner;
        }
        Condition condition;
        condition.left = Value();
        if (TakeKeyword("IS")) {
            condition.kind = Condition::Kind::IsNull;
            condition.negated = TakeKeyword("NOT");
            Expect(TakeKeyword("NULL"));
        } else if (IsKeyword("LIKE") || (IsKeyword("NOT") && Peek(1).kind == TokenKind::Word &&
                                         SameWord(Peek(1).text, "LIKE"))) {
            condition.kind = Condition::Kind::Like;
            condition.negated = TakeKeyword("NOT");
            TakeKeyword("LIKE");
            condition.right = Value();
        } else if (std::optional<Comparison> comparison = TakeComparison()) {
            condition.kind = Condition::Kind::Compare;
            condition.comparison = *comparison;
            condition.right = Value();
        } else {
            condition.kind = Condition::Kind::Truth;
        }
        return condition;
    }

    std::optional<Comparison> TakeComparison() {
        struct Symbol {
            const char* text;
            Comparison comparison;
        };
        static constexpr Symbol kSymbols[] = {{"=", Comparison::Equal},      {"<>", Comparison::NotEqual},
                                              {"<", Comparison::Less},        {">", Comparison::Greater},
                                              {"<=", Comparison::LessEqual}, {">=", Comparison::GreaterEqual}};
        for (const Symbol& symbol : kSymbols)
            if (TakeSymbol(symbol.text)) return symbol.comparison;
        return std::nullopt;
    }

    Operand Value() {
        Operand operand;
        const Token& token = Peek();
        if (token.kind == TokenKind::Text) {
            operand.literal = Variant(token.text);
        } else if (token.kind == TokenKind::Number || token.kind == TokenKind::DateLiteral) {
            operand.literal = token.value;
        } else if (token.kind == TokenKind::Symbol && token.text == "-" && Peek(1).kind == TokenKind::Number) {
            ++pos_;
            const Variant& number = Peek().value;
            if (number.type() == Variant::Type::Long)
                operand.literal = Variant(-number.Get<int32_t>());
            else
                operand.literal = Variant(-number.CDbl());
        } else if (IsKeyword("TRUE") || IsKeyword("FALSE")) {
            operand.literal = Variant(IsKeyword("TRUE"));
        } else if (IsKeyword("NULL")) {
            operand.literal = Variant::Null();
        } else {
            operand.column = Column();
            return operand;
        }
        ++pos_;
        return operand;
    }

    static constexpr int kMaxDepth = 200;

    std::vector<Token> tokens_;
    size_t pos_ = 0;
    int depth_ = 0;
};

}  // namespace

std::optional<ReadQuery> ParseReadQuery(std::string_view sql) {
    std::optional<std::vector<Token>> tokens = Tokenize(sql);
    if (!tokens) return std::nullopt;
    try {
        return Parser(std::move(*tokens)).Query();
    } catch (const NotAnswered&) {
        return std::nullopt;
    }
}

}  // namespace cv::ado::mdb
