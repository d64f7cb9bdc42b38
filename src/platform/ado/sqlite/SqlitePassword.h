#pragma once

#include <sqlite3.h>

#include <optional>
#include <string>
#include <string_view>

namespace cv::ado::sqlite {

// The database password of a Jet-style file is kept as a salted one-way hash in the file's
// settings, never as the password itself.
std::string HashPassword(std::string_view password);
bool PasswordMatches(std::string_view password, const std::string& hash);

// Raises "Not a valid password." (0x80040E4D) unless the given password opens the file (a file
// without a password opens with any).
void CheckPassword(sqlite3* db, std::string_view given);

// ALTER DATABASE PASSWORD: the old password must match; nullopt removes the password.
void ChangePassword(sqlite3* db, const std::optional<std::string>& newPassword,
                    const std::optional<std::string>& oldPassword);

}  // namespace cv::ado::sqlite
