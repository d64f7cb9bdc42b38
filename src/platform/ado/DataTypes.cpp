/*
 * Sorts ADO type numbers into groups by comparison alone, with no state. Long text is a subset of
 * text, so code treating it apart must test IsLongTextType first; the other groups do not overlap.
 * A number in no group, such as kVariant or kGuid, gets false from every test.
 */
#include "platform/ado/DataTypes.h"

namespace cv::ado {

bool IsTextType(int t) {
    return t == type::kChar || t == type::kWChar || t == type::kVarChar || t == type::kLongVarChar ||
           t == type::kVarWChar || t == type::kLongVarWChar;
}

bool IsLongTextType(int t) { return t == type::kLongVarChar || t == type::kLongVarWChar; }

bool IsBinaryType(int t) { return t == type::kBinary || t == type::kVarBinary || t == type::kLongVarBinary; }

bool IsDateType(int t) {
    return t == type::kDate || t == type::kDBDate || t == type::kDBTime || t == type::kDBTimeStamp;
}

bool IsNumericType(int t) {
    switch (t) {
        case type::kUnsignedTinyInt:
        case type::kSmallInt:
        case type::kInteger:
        case type::kBigInt:
        case type::kSingle:
        case type::kDouble:
        case type::kNumeric:
        case type::kDecimal:
        case type::kCurrency:
        case type::kBoolean:
            return true;
        default:
            return false;
    }
}

}  // namespace cv::ado
