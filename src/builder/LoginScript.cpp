/*
 * Builds the default login script, trims box text for opening a connection, and leaves the finding
 * of secrets to ado::MaskConnectionSecrets.
 */
#include "builder/LoginScript.h"

#include "platform/ado/ConnectionString.h"

namespace cv::builder {

std::string DefaultLoginScript() {
    return std::string("Provider=SQLOLEDB.1;Persist Security Info=False;Initial Catalog=Ru2ROred;Data Source=") +
           kDefaultSqlInstance + "\r\n";
}

std::string ConnectionText(std::string_view boxText) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const auto first = boxText.find_first_not_of(kBlanks);
    // Empty or all-blank text ends here; npos as a start position would make substr throw.
    if (first == std::string_view::npos) return {};
    const auto last = boxText.find_last_not_of(kBlanks);
    // For " ab\r\n" first is 1 and last is 2, so 2 characters are taken.
    return std::string(boxText.substr(first, last - first + 1));
}

bool LoginScriptHoldsSecret(std::string_view boxText) { return ado::MaskConnectionSecrets(boxText) != boxText; }

std::string MaskedLoginScript(std::string_view boxText) { return ado::MaskConnectionSecrets(boxText); }

}  // namespace cv::builder
