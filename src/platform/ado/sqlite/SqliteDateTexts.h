#pragma once

#include <sqlite3.h>

#include <vector>

#include "platform/ado/sqlite/SqliteSqlText.h"

namespace cv::ado::sqlite {

// Jet compares a date column with a text by reading the text as a date ([D] = '1995-01-20' finds
// the rows of that day); SQLite would compare a number with a text and find none. A text literal
// compared (=, <>, <, >, <=, >=) with a date column of a table the statement names, and readable
// as a Jet date literal, is turned into that date. Other texts are left as they are.
void ReadTextsAsDates(sqlite3* db, std::vector<Token>& tokens);

}  // namespace cv::ado::sqlite
