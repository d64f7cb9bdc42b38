/*
 * Gives one SQLite connection Jet's text rules by taking over the NOCASE collation and the
 * two-argument like() function that the LIKE operator calls. The collation compares byte by byte
 * while both texts are ASCII and hands the rest to the mdb folding code at the first other byte.
 * The like function parses its pattern once and leaves it with the running statement, so later
 * rows only match against it.
 */
#include "platform/ado/sqlite/SqliteJetText.h"

#include <memory>
#include <string_view>

#include "platform/ado/mdb/MdbTextMatch.h"

namespace cv::ado::sqlite {

namespace {

unsigned char FoldAscii(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

// Lengths are in bytes. For 'ab' and 'ABC' the two shared bytes fold alike, so the shorter text
// sorts first and the result is -1.
int CompareNoCase(void*, int lengthA, const void* a, int lengthB, const void* b) {
    const std::string_view left(static_cast<const char*>(a), static_cast<std::size_t>(lengthA));
    const std::string_view right(static_cast<const char*>(b), static_cast<std::size_t>(lengthB));
    // Most texts are ASCII and are compared in place; a text with other characters is decoded.
    const std::size_t common = left.size() < right.size() ? left.size() : right.size();
    for (std::size_t i = 0; i < common; ++i) {
        const auto x = static_cast<unsigned char>(left[i]), y = static_cast<unsigned char>(right[i]);
        // The bytes before i are ASCII in both texts, so i starts a character in each and the cut
        // cannot split a UTF-8 sequence.
        if (x >= 0x80 || y >= 0x80) return mdb::CompareFolded(mdb::FoldText(left.substr(i)), mdb::FoldText(right.substr(i)));
        const unsigned char fx = FoldAscii(x), fy = FoldAscii(y);
        if (fx != fy) return fx < fy ? -1 : 1;
    }
    if (left.size() == right.size()) return 0;
    return left.size() < right.size() ? -1 : 1;
}

// like(pattern, text): the pattern is parsed once per statement while it stays the same.
void LikeFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // Null on the statement's first row, and again whenever SQLite did not keep the pattern.
    auto* pattern = static_cast<mdb::LikePattern*>(sqlite3_get_auxdata(context, 0));
    if (!pattern) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        pattern = new mdb::LikePattern(std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(argv[0]))));
        // SQLite owns the pattern from here and frees it through the lambda.
        sqlite3_set_auxdata(context, 0, pattern, [](void* p) { delete static_cast<mdb::LikePattern*>(p); });
        // SQLite may drop the pattern at once (it is then freed): read it back.
        pattern = static_cast<mdb::LikePattern*>(sqlite3_get_auxdata(context, 0));
        // SQLite kept nothing, so a pattern on the stack serves this row alone.
        if (!pattern) {
            const auto* again = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
            const mdb::LikePattern once(std::string_view(again, static_cast<std::size_t>(sqlite3_value_bytes(argv[0]))));
            const auto* subject = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
            sqlite3_result_int(context, once.Matches(std::string_view(
                                            subject, static_cast<std::size_t>(sqlite3_value_bytes(argv[1])))));
            return;
        }
    }
    const auto* subject = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    sqlite3_result_int(context,
                       pattern->Matches(std::string_view(subject, static_cast<std::size_t>(sqlite3_value_bytes(argv[1])))));
}

}  // namespace

void RegisterJetText(sqlite3* db) {
    // An index built under another NOCASE order must be rebuilt after this, as UpgradeRules does
    // with REINDEX.
    sqlite3_create_collation_v2(db, "NOCASE", SQLITE_UTF8, nullptr, CompareNoCase, nullptr);
    sqlite3_create_function_v2(db, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, LikeFunction,
                               nullptr, nullptr, nullptr);
}

}  // namespace cv::ado::sqlite
