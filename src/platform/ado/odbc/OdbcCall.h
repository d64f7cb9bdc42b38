#pragma once

#include <sql.h>
#include <sqlext.h>

#include <string_view>

namespace cv::ado::odbc {

// The one path every ODBC call takes. Success and success-with-info pass (true), no-data returns
// false, need-data returns true for the caller to feed; anything else raises the failure read from
// the handle's diagnostic records. Building with CV_ODBC_TRACE defined writes every call and its
// return code to stderr.
bool Check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, std::string_view function,
           std::string_view secret = {});

}  // namespace cv::ado::odbc

// Calls an ODBC function whose diagnostics live on `owner` (one of the Handle types or a raw
// handle with its type) through Check, naming the function for the trace and the error.
#define CV_ODBC_CALL(owner, function, ...) \
    ::cv::ado::odbc::Check(function(__VA_ARGS__), (owner).kType, (owner).get(), #function)
