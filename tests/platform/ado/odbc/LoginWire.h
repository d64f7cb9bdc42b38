#pragma once

// What a client's login puts on the wire, read back from the bytes a RecordingListener recorded:
// TDS packets (SQL Server, through FreeTDS) and PostgreSQL messages (through its ODBC driver), and
// the minimal answers that lead each client on to send its user and password.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/RecordingListener.h"

namespace cv::ado::odbc::test {

// ---- TDS ----

inline constexpr std::uint8_t kTdsLogin50 = 0x02;  // a TDS 4.x/5.0 login: user and password in clear
inline constexpr std::uint8_t kTdsLogin7 = 0x10;
inline constexpr std::uint8_t kTdsPrelogin = 0x12;

struct TdsPacket {
    std::uint8_t type = 0;
    std::string payload;  // without the 8-byte header
};

// The packets of one connection's stream; a trailing partial packet is left out.
inline std::vector<TdsPacket> TdsPackets(const std::string& stream) {
    std::vector<TdsPacket> packets;
    for (std::size_t at = 0; at + 8 <= stream.size();) {
        const std::size_t length = (static_cast<std::uint8_t>(stream[at + 2]) << 8) | static_cast<std::uint8_t>(stream[at + 3]);
        if (length < 8 || at + length > stream.size()) break;
        packets.push_back({static_cast<std::uint8_t>(stream[at]), stream.substr(at + 8, length - 8)});
        at += length;
    }
    return packets;
}

// Latin text from UTF-16LE (the test values are ASCII).
inline std::string FromUtf16(const std::string& bytes) {
    std::string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) text += bytes[i];
    return text;
}

inline std::string ToUtf16(const std::string& text) {
    std::string bytes;
    for (char c : text) bytes += std::string{c, '\0'};
    return bytes;
}

struct Tds7Login {
    std::string user;
    std::string password;
};

// The user and password of a TDS 7 login packet; the password is scrambled on the wire (each byte's
// halves swapped, then XOR 0xA5), which is undone here.
inline std::optional<Tds7Login> ReadTds7Login(const TdsPacket& packet) {
    if (packet.type != kTdsLogin7 || packet.payload.size() < 48) return std::nullopt;
    auto field = [&](std::size_t at) {
        const auto u16 = [&](std::size_t i) {
            return static_cast<std::size_t>(static_cast<std::uint8_t>(packet.payload[i]) |
                                            (static_cast<std::uint8_t>(packet.payload[i + 1]) << 8));
        };
        return packet.payload.substr(u16(at), 2 * u16(at + 2));
    };
    Tds7Login login{FromUtf16(field(40)), {}};
    std::string scrambled = field(44);
    for (char& c : scrambled) {
        const auto b = static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) ^ 0xA5);
        c = static_cast<char>(((b & 0x0F) << 4) | (b >> 4));
    }
    login.password = FromUtf16(scrambled);
    return login;
}

// Answers a prelogin with "this server cannot encrypt", so the client sends its TDS 7 login in the
// open, and ends the connection once that login has arrived.
inline testsupport::RecordingListener::Reply AnswerTdsWithoutEncryption(const std::string& received) {
    const std::vector<TdsPacket> packets = TdsPackets(received);
    if (packets.empty()) return {};
    if (packets.back().type == kTdsLogin7) return {{}, true};
    if (packets.back().type != kTdsPrelogin) return {};
    // VERSION (6 bytes at 11), ENCRYPTION (1 byte at 17) = 2, not supported; then the terminator.
    const std::string payload{"\x00\x00\x0b\x00\x06"
                              "\x01\x00\x11\x00\x01"
                              "\xff"
                              "\x10\x00\x00\x00\x00\x00"
                              "\x02",
                              18};
    const std::size_t length = 8 + payload.size();
    std::string reply{"\x04\x01\x00\x00\x00\x00\x01\x00", 8};
    reply[3] = static_cast<char>(length);
    return {reply + payload, false};
}

// ---- PostgreSQL ----

struct PgStartup {
    std::string user;
    std::string database;
    std::optional<std::string> password;  // from the password message, when one came
    std::size_t startupEnd = 0;           // where the startup message ends in the stream
};

inline std::uint32_t BigEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

inline constexpr std::uint32_t kPgProtocol3 = 196608;

// The startup message (user, database) and the password message of one connection's stream.
inline std::optional<PgStartup> ReadPgStartup(const std::string& stream) {
    std::size_t at = 0;
    std::optional<PgStartup> startup;
    // Untyped messages first: SSL or GSS encryption requests, then the startup message.
    while (at + 8 <= stream.size() && !startup) {
        const std::uint32_t length = BigEndian32(stream, at);
        if (length < 8 || at + length > stream.size()) return std::nullopt;
        if (BigEndian32(stream, at + 4) == kPgProtocol3) {
            startup.emplace();
            std::size_t p = at + 8;
            while (p < at + length && stream[p] != '\0') {
                const std::string key = stream.c_str() + p;
                p += key.size() + 1;
                const std::string value = stream.c_str() + p;
                p += value.size() + 1;
                if (key == "user") startup->user = value;
                if (key == "database") startup->database = value;
            }
            startup->startupEnd = at + length;
        }
        at += length;
    }
    if (!startup) return std::nullopt;
    while (at + 5 <= stream.size()) {
        const std::uint32_t length = BigEndian32(stream, at + 1);
        if (at + 1 + length > stream.size()) break;
        if (stream[at] == 'p') startup->password = std::string(stream.c_str() + at + 5);
        at += 1 + length;
    }
    return startup;
}

// Refuses encryption, asks for the password in clear after the startup message, and ends the
// connection once the password has arrived.
inline testsupport::RecordingListener::Reply AnswerPgWithPasswordRequest(const std::string& received) {
    if (auto startup = ReadPgStartup(received)) {
        if (startup->password) return {{}, true};
        if (received.size() == startup->startupEnd) return {std::string{"R\x00\x00\x00\x08\x00\x00\x00\x03", 9}, false};
        return {};
    }
    // An SSL or GSS request: eight bytes, answered "N" (not here).
    if (received.size() % 8 == 0 && received.size() >= 8 && BigEndian32(received, received.size() - 8) == 8)
        return {"N", false};
    return {};
}

}  // namespace cv::ado::odbc::test
