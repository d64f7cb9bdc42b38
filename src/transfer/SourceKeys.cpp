/*
 * Maps a database key to its source tag by searching a fixed table in order, so that several keys,
 * such as TALDB and MAINDB, lead to MAIN.
 */
#include "transfer/SourceKeys.h"

#include <string>

#include "platform/TextCase.h"

namespace cv {

std::string_view SourceTagOfKey(std::string_view key) {
    struct KeyTag {
        std::string_view key;
        std::string_view tag;
    };
    static constexpr KeyTag kTags[] = {
        {"MAIN", "MAIN"},   {"TALDB", "MAIN"},    {"MAINDB", "MAIN"}, {"ARCH", "ARCH"},   {"ARCHDB", "ARCH"},
        {"SCAN", "SCAN"},   {"SCANDB", "SCAN"},   {"LOG", "LOG"},     {"LOGDB", "LOG"},   {"PARTS", "PARTS"},
        {"PARTSDB", "PARTS"}, {"NIMBO", "NIMBO"}, {"NIMBODB", "NIMBO"},
    };
    const std::string upper = UpperCase(key);
    for (const KeyTag& entry : kTags) {
        // The view points at a string literal, so it outlives both key and upper.
        if (entry.key == upper) return entry.tag;
    }
    return {};
}

}  // namespace cv
