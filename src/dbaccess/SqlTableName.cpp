/*
 * Maps a source table name to its name in the shared SQL Server catalogue. SqlTableName
 * upper-cases both the name and the tag, GroupOf sorts the table into a group, and SuffixFor looks
 * the tag up in that group's rules. A hit gives the upper-cased name plus the suffix; a miss gives
 * the name back as it came.
 */
#include "dbaccess/SqlTableName.h"

#include <array>
#include <optional>

#include "platform/TextCase.h"

namespace cv {
namespace {

enum class TableGroup { Register, Parts, Other };

// SuffixFor compares these tags exactly with an upper-cased one, so an entry must be written in
// capitals to match.
struct SuffixRule {
    std::string_view tagOrKey;
    std::string_view suffix;
};

// Which tags or keys rename a table of each group, and the suffix each one appends. A tag or key
// missing from a group's list leaves that group's names unchanged.
constexpr std::array kRegisterRules{
    SuffixRule{"MAIN", ""},      SuffixRule{"TALDB", ""},       SuffixRule{"ARCH", "-ARCH"},
    SuffixRule{"ARCHDB", "-ARCH"}, SuffixRule{"SCAN", "-SCAN"}, SuffixRule{"SCANDB", "-SCAN"},
};
constexpr std::array kPartsRules{
    SuffixRule{"PARTS", ""},       SuffixRule{"MAIN", ""},          SuffixRule{"TALDB", ""},
    SuffixRule{"ARCH", "-ARCH"},   SuffixRule{"ARCHDB", "-ARCH"},   SuffixRule{"PARTSDB", "-PARTS"},
};
constexpr std::array kOtherRules{
    SuffixRule{"MAIN", ""},           SuffixRule{"TALDB", ""},          SuffixRule{"ARCH", "-ARCH"},
    SuffixRule{"ARCHDB", "-ARCH"},    SuffixRule{"SCAN", "-SCAN"},      SuffixRule{"SCANDB", "-SCAN"},
    SuffixRule{"LOGDB", "-LOG"},      SuffixRule{"PARTSDB", "-PARTS"},  SuffixRule{"NIMBO", "-NIMBO"},
    SuffixRule{"NIMBODB", "-NIMBO"},
};

// The size is spelled out and must match the list: with too few names the spare elements would be
// empty views, equal to an empty table name.
constexpr std::array<std::string_view, 11> kRegisterTables{
    "NEWMAIN", "HISTORY",  "DEVHISTORY", "DISTRIBUTION", "FOLDERTBL", "REFERENCE",
    "WORKFLOWDOCS", "WORKFLOWENTRIES", "TREEGROUP", "ALIAS", "CHECKTBL"};
constexpr std::array<std::string_view, 2> kPartsTables{"PARTS", "PARTSLISTBL"};

template <class Names>
bool Contains(const Names& names, std::string_view upperName) {
    for (std::string_view n : names) {
        if (n == upperName) return true;
    }
    return false;
}

TableGroup GroupOf(std::string_view upperName) {
    if (Contains(kRegisterTables, upperName)) return TableGroup::Register;
    if (Contains(kPartsTables, upperName)) return TableGroup::Parts;
    return TableGroup::Other;
}

template <class Rules>
std::optional<std::string_view> SuffixFor(const Rules& rules, std::string_view upperTag) {
    for (const SuffixRule& rule : rules) {
        if (rule.tagOrKey == upperTag) return rule.suffix;
    }
    return std::nullopt;
}

}  // namespace

std::string SqlTableName(std::string_view tagOrKey, std::string_view sourceName, bool force,
                         std::string_view providerKind) {
    if (!force && providerKind != "ADOSQL") return std::string(sourceName);

    const std::string upperName = UpperCase(sourceName);
    const std::string upperTag = UpperCase(tagOrKey);
    std::optional<std::string_view> suffix;
    switch (GroupOf(upperName)) {
        case TableGroup::Register: suffix = SuffixFor(kRegisterRules, upperTag); break;
        case TableGroup::Parts: suffix = SuffixFor(kPartsRules, upperTag); break;
        case TableGroup::Other: suffix = SuffixFor(kOtherRules, upperTag); break;
    }
    // No rule differs from an empty suffix: "History" becomes "HISTORY" under MAIN and
    // "HISTORY-ARCH" under ArchDb, but stays "History" under PARTSDB, which the register rules
    // lack.
    if (!suffix) return std::string(sourceName);
    return upperName + std::string(*suffix);
}

}  // namespace cv
