#include "platform/ado/mdb/MdbErrors.h"

#include <array>

#include "platform/ErrorNumbers.h"

namespace cv::ado::mdb {

namespace {

struct FailureText {
    MdbFailure failure;
    int32_t number;
    // "{file}" and "{subject}" are replaced by the file as given and the table or statement.
    std::string_view text;
};

constexpr std::array kFailures{
    FailureText{MdbFailure::ReadOnly, err::kFail, "Cannot update. Database or object is read-only. ({file})"},
    FailureText{MdbFailure::CannotOpen, err::kFail, "Could not find file '{file}'."},
    FailureText{MdbFailure::NotJetFile, err::kFail, "Unrecognized database format '{file}'."},
    FailureText{MdbFailure::Damaged, err::kFail,
                "The database '{file}' is damaged and cannot be read ({subject})."},
    FailureText{MdbFailure::NoTable, err::kJetInputTableNotFound,
                "The database engine cannot find the input table or query '{subject}'.  Make sure it exists and "
                "that its name is spelled correctly."},
    FailureText{MdbFailure::UnsupportedSql, err::kErrorsInCommand,
                "Only SELECT * FROM [table] can be read from the read-only database '{file}': {subject}"},
    // As the Jet engine words it: the file is named by the caller already, the password never.
    FailureText{MdbFailure::BadPassword, err::kAuthFailed, "Not a valid password."},
    FailureText{MdbFailure::Encrypted, err::kFail, "The database '{file}' is encrypted and cannot be read."},
};

// Fills the placeholders in one pass, so that a placeholder-like text inside a name stays as it is.
std::string Fill(std::string_view text, std::string_view file, std::string_view subject) {
    std::string out;
    while (!text.empty()) {
        if (text.starts_with("{file}")) {
            out += file;
            text.remove_prefix(6);
        } else if (text.starts_with("{subject}")) {
            out += subject;
            text.remove_prefix(9);
        } else {
            out += text.front();
            text.remove_prefix(1);
        }
    }
    return out;
}

}  // namespace

ProviderError MdbError(MdbFailure failure, std::string_view file, std::string_view subject) {
    ProviderError error;
    for (const FailureText& entry : kFailures) {
        if (entry.failure != failure) continue;
        error.number = entry.number;
        error.description = Fill(entry.text, file, subject);
    }
    return error;
}

void ThrowMdb(MdbFailure failure, std::string_view file, std::string_view subject) {
    throw ProviderFailure({MdbError(failure, file, subject)});
}

}  // namespace cv::ado::mdb
