/*
 * Turns a password into a salted hash, keeps it as one setting in the database file, and tests
 * candidates against it. Both the check on opening and the change of password read that setting
 * first, and a missing one means the file has no password. Refusals raise the authentication
 * error, while failures to hash raise a general one.
 */
#include "platform/ado/sqlite/SqlitePassword.h"

#include <crypt.h>

#include <cstring>

#include "platform/ErrorNumbers.h"
#include "platform/ado/ProviderError.h"
#include "platform/ado/sqlite/SqliteMetadata.h"

namespace cv::ado::sqlite {

namespace {

constexpr std::string_view kPasswordKey = "password_hash";

[[noreturn]] void NotValid() { throw ProviderFailure(err::kAuthFailed, "Not a valid password."); }

}  // namespace

std::string HashPassword(std::string_view password) {
    // yescrypt with a salt from the system's random source.
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    if (!crypt_gensalt_rn("$y$", 0, nullptr, 0, setting, sizeof setting))
        throw ProviderFailure(err::kFail, "The password could not be stored: no salt available.");
    crypt_data data{};
    std::string text(password);
    const char* hash = crypt_rn(text.c_str(), setting, &data, sizeof data);
    if (!hash || hash[0] == '*') throw ProviderFailure(err::kFail, "The password could not be stored.");
    // The returned string copies the text out of data, which ends with this call.
    return hash;
}

bool PasswordMatches(std::string_view password, const std::string& hash) {
    crypt_data data{};
    std::string text(password);
    // The stored hash serves as the setting, since it carries its own method and salt.
    const char* computed = crypt_rn(text.c_str(), hash.c_str(), &data, sizeof data);
    // Equal lengths keep the loop below within both texts.
    if (!computed || computed[0] == '*' || std::strlen(computed) != hash.size()) return false;
    // Compare every byte so the time taken says nothing about where a difference lies.
    unsigned char diff = 0;
    // Differences accumulate: 'a' against 'c' leaves 2 in diff, and no later byte can clear it.
    for (size_t i = 0; i < hash.size(); ++i) diff |= static_cast<unsigned char>(computed[i] ^ hash[i]);
    return diff == 0;
}

void CheckPassword(sqlite3* db, std::string_view given) {
    auto hash = meta::ReadSetting(db, kPasswordKey);
    if (!hash) return;
    if (!PasswordMatches(given, *hash)) NotValid();
}

void ChangePassword(sqlite3* db, const std::optional<std::string>& newPassword,
                    const std::optional<std::string>& oldPassword) {
    auto hash = meta::ReadSetting(db, kPasswordKey);
    if (hash && (!oldPassword || !PasswordMatches(*oldPassword, *hash))) NotValid();
    // Without a stored hash, an absent or empty old password is accepted.
    if (!hash && oldPassword && !oldPassword->empty()) NotValid();
    std::optional<std::string> stored;
    // An empty new password leaves stored as nullopt, just like an absent one.
    if (newPassword && !newPassword->empty()) stored = HashPassword(*newPassword);
    meta::WriteSetting(db, kPasswordKey, stored, Dialect::Jet);
}

}  // namespace cv::ado::sqlite
