#pragma once

#include <string>
#include <string_view>

#include "platform/ado/ProviderError.h"

namespace cv::ado::mdb {

// The ways this read-only engine fails; the numbers and texts are in one table in MdbErrors.cpp.
enum class MdbFailure {
    ReadOnly,        // any write: DDL, DML, AddNew/Update, catalogue changes
    CannotOpen,      // the file is missing, a folder, or unreadable
    NotJetFile,      // libmdb does not recognise the file
    Damaged,         // a page or row of the file does not hold together
    NoTable,         // no table of that name
    UnsupportedSql,  // a query outside the read queries this engine answers
    UnknownColumn,   // a name in a query that is no column of its table
    TypeMismatch,    // a comparison of values Jet cannot compare (text with a number, ...)
    BadPassword,     // a protected file opened without its database password
    Encrypted,       // a file encrypted in a way libmdb cannot undo
};

// The provider error for a failure. file is the Data Source as the caller gave it; subject is the
// table or statement concerned where there is one.
ProviderError MdbError(MdbFailure failure, std::string_view file, std::string_view subject = {});

[[noreturn]] void ThrowMdb(MdbFailure failure, std::string_view file, std::string_view subject = {});

}  // namespace cv::ado::mdb
