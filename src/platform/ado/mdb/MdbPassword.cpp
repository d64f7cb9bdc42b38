#include "platform/ado/mdb/MdbPassword.h"

#include <string.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace cv::ado::mdb {

namespace {

// The header from this offset on is stored RC4-encrypted under a fixed key.
constexpr std::size_t kEncryptedStart = 0x18;
constexpr std::size_t kEncryptedLengthJet3 = 126;
constexpr std::size_t kEncryptedLengthJet4 = 128;
constexpr std::array<unsigned char, 4> kHeaderKey{0xC7, 0xDA, 0x39, 0x6B};

constexpr std::size_t kEncodingKeyOffset = 0x3E;
constexpr std::size_t kPasswordOffset = 0x42;
constexpr std::size_t kPasswordLengthJet3 = 20;
constexpr std::size_t kPasswordLengthJet4 = 40;
// Later formats mask the password with the creation date kept here, itself inside the encrypted part.
constexpr std::size_t kCreationDateOffset = 0x72;

uint32_t ReadUint32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// The creation date truncated to a 32-bit integer, as the file's writer converted it. A value out
// of range (or not a number) gives the processor's "indefinite integer" 0x80000000 there, so the
// same is used here rather than an undefined conversion.
uint32_t DateMask(const unsigned char* p) {
    double date = 0;
    std::memcpy(&date, p, sizeof date);  // the file is little-endian, as is every host we build for
    if (!(date > -2147483649.0 && date < 2147483648.0)) return 0x80000000u;
    return static_cast<uint32_t>(static_cast<int32_t>(date));
}

}  // namespace

void Rc4(std::span<const unsigned char> key, std::span<unsigned char> data) {
    std::array<unsigned char, 256> state{};
    for (std::size_t i = 0; i < state.size(); ++i) state[i] = static_cast<unsigned char>(i);
    unsigned char j = 0;
    for (std::size_t i = 0; i < state.size(); ++i) {
        j = static_cast<unsigned char>(j + state[i] + key[i % key.size()]);
        std::swap(state[i], state[j]);
    }
    unsigned char x = 0;
    unsigned char y = 0;
    for (unsigned char& byte : data) {
        x = static_cast<unsigned char>(x + 1);
        y = static_cast<unsigned char>(y + state[x]);
        std::swap(state[x], state[y]);
        byte ^= state[static_cast<unsigned char>(state[x] + state[y])];
    }
}

HeaderProtection ReadHeaderProtection(std::span<const unsigned char> page0, bool jet3) {
    HeaderProtection protection;
    if (page0.size() < kProtectedHeaderEnd) return protection;
    const std::size_t encryptedLength = jet3 ? kEncryptedLengthJet3 : kEncryptedLengthJet4;
    std::vector<unsigned char> header(page0.begin() + kEncryptedStart,
                                      page0.begin() + static_cast<std::ptrdiff_t>(kEncryptedStart + encryptedLength));
    Rc4(kHeaderKey, header);
    auto at = [&](std::size_t offset) { return header.data() + (offset - kEncryptedStart); };
    protection.encodingKey = ReadUint32(at(kEncodingKeyOffset));

    std::string& password = protection.storedPassword;
    if (jet3) {
        password.assign(reinterpret_cast<const char*>(at(kPasswordOffset)), kPasswordLengthJet3);
        password.resize(std::min(password.find('\0'), password.size()));
    } else {
        uint32_t mask = DateMask(at(kCreationDateOffset));
        std::array<unsigned char, 4> maskBytes{};
        for (unsigned char& b : maskBytes) {
            b = static_cast<unsigned char>(mask);
            mask >>= 8;
        }
        password.resize(kPasswordLengthJet4);
        for (std::size_t i = 0; i < kPasswordLengthJet4; ++i)
            password[i] = static_cast<char>(at(kPasswordOffset)[i] ^ maskBytes[i % maskBytes.size()]);
        // UTF-16LE: the text ends at the first zero unit.
        std::size_t end = 0;
        while (end + 1 < password.size() && (password[end] != '\0' || password[end + 1] != '\0')) end += 2;
        password.resize(end);
    }
    ::explicit_bzero(header.data(), header.size());
    return protection;
}

bool SameSecret(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

void WipeSecret(std::string& text) {
    ::explicit_bzero(text.data(), text.size());
    text.clear();
}

}  // namespace cv::ado::mdb
