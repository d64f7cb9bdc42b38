#pragma once

#include <sqlite3.h>

namespace cv::ado::sqlite {

// Text as Jet compares it, for the connections of Jet-style files (the genuine-file engine reads
// texts the same way):
// - the NOCASE collation, which Jet-style text columns are declared with, compares without regard
//   to case beyond ASCII too (Latin, Greek and Cyrillic letters), so 'germany' = 'Germany' and
//   'über' = 'ÜBER'. It orders ASCII texts exactly as SQLite's own NOCASE does;
// - LIKE takes Jet's character lists and ranges ([a-c], [!a-c]) besides % and _, without regard
//   to case.
void RegisterJetText(sqlite3* db);

}  // namespace cv::ado::sqlite
