#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace cv::ado::mdb {

// RC4 applied in place: the same call encrypts and decrypts. key must not be empty.
void Rc4(std::span<const unsigned char> key, std::span<unsigned char> data);

// Overwrites a text that held a secret, and empties it.
void WipeSecret(std::string& text);

// What the header page of a Jet/ACE file says about its protection. The stored password is
// overwritten when this is released.
struct HeaderProtection {
    HeaderProtection() = default;
    HeaderProtection(const HeaderProtection&) = delete;
    HeaderProtection& operator=(const HeaderProtection&) = delete;
    HeaderProtection(HeaderProtection&&) = default;
    HeaderProtection& operator=(HeaderProtection&&) = default;
    ~HeaderProtection() { WipeSecret(storedPassword); }

    // The database password as stored, trailing padding removed: code-page bytes in a Jet 3 file,
    // UTF-16LE in later ones. Empty when the file has no password.
    std::string storedPassword;
    // Non-zero when the file's pages are encoded with a key of their own.
    uint32_t encodingKey = 0;
};

// The number of header bytes that must be present for ReadHeaderProtection.
inline constexpr std::size_t kProtectedHeaderEnd = 0x18 + 128;

// Reads the protection fields of a file's first page (at least kProtectedHeaderEnd bytes, as
// stored in the file). jet3 selects the older, shorter layout.
HeaderProtection ReadHeaderProtection(std::span<const unsigned char> page0, bool jet3);

// Compares two texts in time that depends only on their lengths.
bool SameSecret(std::string_view a, std::string_view b);


}  // namespace cv::ado::mdb
