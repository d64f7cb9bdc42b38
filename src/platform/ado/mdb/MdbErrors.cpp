#include "platform/ado/mdb/MdbErrors.h"

#include <array>

#include "platform/ErrorNumbers.h"
#include "platform/ado/AdoErrors.h"

namespace cv::ado::mdb {

namespace {

struct FailureText {
    MdbFailure failure;
    int32_t number;
    // "{file}" and "{subject}" are replaced by the file as given and the table or statement.
    std::string_view text;
};

constexpr std::array kFailures{
    FailureText{MdbFailure::ReadOnly, err::kFail,
                "Cannot update. Database or object is read-only. ({file}: genuine Access files are read-only "
                "here; convert-mdb makes a writable copy)"},
    FailureText{MdbFailure::CannotOpen, err::kFail, "Could not find file '{file}'."},
    FailureText{MdbFailure::NotJetFile, err::kFail, "Unrecognized database format '{file}'."},
    FailureText{MdbFailure::Damaged, err::kFail,
                "The database '{file}' is damaged and cannot be read ({subject})."},
    FailureText{MdbFailure::NoTable, err::kJetInputTableNotFound,
                "The database engine cannot find the input table or query '{subject}'.  Make sure it exists and "
                "that its name is spelled correctly."},
    FailureText{MdbFailure::UnsupportedSql, err::kErrorsInCommand,
                "The read-only database '{file}' answers only SELECT of columns or COUNT(*) from one table with an "
                "optional WHERE: {subject}"},
    // Jet's own texts, then a second record that names what was wrong.
    FailureText{MdbFailure::UnknownColumn, adoerr::kNoValueGiven, "No value given for one or more required parameters."},
    FailureText{MdbFailure::TypeMismatch, err::kCantConvertValue, "Data type mismatch in criteria expression."},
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
    std::vector<ProviderError> errors{MdbError(failure, file, subject)};
    // Jet's texts for these say nothing of where the fault is: a second record in the connection's
    // error collection does.
    if ((failure == MdbFailure::UnknownColumn || failure == MdbFailure::TypeMismatch) && !subject.empty()) {
        ProviderError detail = errors.front();
        detail.description = std::string(subject) + " (" + std::string(file) + ")";
        errors.push_back(std::move(detail));
    }
    throw ProviderFailure(std::move(errors));
}

}  // namespace cv::ado::mdb
