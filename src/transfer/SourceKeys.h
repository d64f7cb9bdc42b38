#pragma once

#include <string_view>

namespace cv {

// The registry entry ("MAIN", "ARCH", ...) whose database a grid key or data source tag copies
// from, as the transfer run reads it (letter case ignored); empty for a key with no source
// database (KELMS, KELMSDB and any unknown key).
std::string_view SourceTagOfKey(std::string_view key);

}  // namespace cv
