#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/variant/Variant.h"

namespace cv::ado::odbc {

// Rows gathered for one INSERT ... SELECT unnest(...), ... on a server that takes whole columns
// as arrays: each assigned column's values of every row, written as one array literal
// ({"text",12,NULL,...}). The server parses one parameter per column instead of one per value,
// which is most of what a many-row VALUES list costs it.
//
// Each value is written as the driver would have sent it bound on its own, so a row stores the
// same whether it went in an array or in a statement of its own: numbers in full (a Single to nine
// digits, as the driver writes a float), Currency to four places, dates as timestamps to the
// millisecond, Yes/No as 1 or 0.
class ArrayRows {
public:
    // Empties the columns (keeping their storage) for rows of `columns` columns.
    void Start(std::size_t columns);
    // Appends the values of the assigned columns of one row. False, with nothing appended, when a
    // value has no array form here (binary data).
    bool Add(const std::vector<Variant>& values, const std::vector<bool>& assigned);
    std::size_t Rows() const { return rows_; }
    // The array literals, one per assigned column in column order; valid until the next Start.
    std::span<const std::string> Literals();

    // Whether a column of this server type (as the server names it without size) takes array
    // literals the way Add writes them.
    static bool TakesArrays(std::string_view elementType);

private:
    std::vector<std::string> literals_;
    std::size_t columns_ = 0;
    std::size_t rows_ = 0;
    bool closed_ = false;
};

// Appends one value as an element of an array literal (quoted text, a number, or NULL); false for a
// value with no such form.
bool AppendArrayElement(std::string& out, const Variant& value);

}  // namespace cv::ado::odbc
