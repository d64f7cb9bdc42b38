/*
 * Turns an ODBC return code into a bool or a thrown failure, so that a fetch can serve directly as
 * a loop condition that ends at no-data.
 */
#include "platform/ado/odbc/OdbcCall.h"

#include <cstdio>

#include "platform/ado/odbc/OdbcErrors.h"

namespace cv::ado::odbc {

bool Check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, std::string_view function,
           std::string_view secret) {
#ifdef CV_ODBC_TRACE
    std::fprintf(stderr, "odbc: %.*s -> %d\n", static_cast<int>(function.size()), function.data(), rc);
#endif
    switch (rc) {
    case SQL_SUCCESS:
    case SQL_SUCCESS_WITH_INFO:
    case SQL_NEED_DATA:
        return true;
    case SQL_NO_DATA:
        return false;
    default:
        ThrowOdbcError(handleType, handle, function, secret);
    }
}

}  // namespace cv::ado::odbc
