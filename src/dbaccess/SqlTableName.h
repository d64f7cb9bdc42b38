#pragma once

#include <string>
#include <string_view>

namespace cv {

// The name a source table gets in the one SQL Server catalogue that all source databases share:
// the upper-cased source name, with a suffix naming the database for most databases other than the
// main one ("HISTORY-ARCH"). Without force the mapping applies only in server mode (provider kind
// "ADOSQL"); an unchanged name keeps its own letter case.
std::string SqlTableName(std::string_view tagOrKey, std::string_view sourceName, bool force,
                         std::string_view providerKind);

}  // namespace cv
