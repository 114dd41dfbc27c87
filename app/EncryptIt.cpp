/*
 * Enciphers and deciphers byte strings and whole files with a running 16-bit key, and converts
 * bytes to and from hex digits. The string and file functions all end in run, which differs
 * between the two directions only in which byte it feeds back into the key. Both directions must
 * start from the same key and settings.
 */
#include "app/EncryptIt.h"

#include "platform/core/Files.h"
#include "platform/core/Streams.h"

const TCipherSettings& CipherSettings() {
    static const TCipherSettings settings;
    return settings;
}

namespace {

// The register takes the cipher byte in both directions: the byte produced when
// enciphering, the byte read when deciphering.
inline std::uint16_t nextKey(std::uint16_t k, std::uint8_t cipher, const TCipherSettings& c) {
    // The sum can reach 65535 + 255 = 65790, and multiplied by the default 0x8E35 it exceeds a
    // signed 32-bit int, hence the unsigned cast. Wrapping does no harm, as only the low 16 bits
    // are kept.
    return static_cast<std::uint16_t>((static_cast<std::uint32_t>(k + cipher) * c.Multiplier + c.Addend) & 0xFFFF);
}

std::string run(const std::string& s, std::uint16_t key, bool encipher, const TCipherSettings& c) {
    std::string out = s;
    std::uint16_t k = key;
    for (char& ch : out) {
        const auto in = static_cast<std::uint8_t>(ch);
        // Only the key's high byte masks the data. With k = 0x1234, 0x41 becomes 0x53, and 0x53
        // turns back into 0x41. Both directions then pass 0x53 to nextKey, so their keys stay in
        // step.
        const auto res = static_cast<std::uint8_t>(in ^ (k >> 8));
        ch = static_cast<char>(res);
        k = nextKey(k, encipher ? res : in, c);
    }
    return out;
}

void runFile(const std::string& source, const std::string& target, std::uint16_t key, bool encipher,
             const TCipherSettings& c) {
    TMemoryStream in;
    in.LoadFromFile(source);
    const std::string result = run(in.AsString(), key, encipher, c);
    atomicReplace(target, [&](TStream& out) {
        out.WriteBuffer(result.data(), static_cast<std::int64_t>(result.size()));
        return true;
    });
}

}  // namespace

std::string EncryptString(const std::string& S, std::uint16_t Key, const TCipherSettings& c) {
    return run(S, Key, true, c);
}

std::string DecryptString(const std::string& S, std::uint16_t Key, const TCipherSettings& c) {
    return run(S, Key, false, c);
}

void EncryptFile(const std::string& SourceName, const std::string& TargetName, std::uint16_t Key,
                 const TCipherSettings& c) {
    runFile(SourceName, TargetName, Key, true, c);
}

void DecryptFile(const std::string& SourceName, const std::string& TargetName, std::uint16_t Key,
                 const TCipherSettings& c) {
    runFile(SourceName, TargetName, Key, false, c);
}

std::string HexEncode(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        // Unsigned, so bytes from 0x80 up do not give a negative index: 0xAF yields "A" and "F".
        const auto b = static_cast<std::uint8_t>(ch);
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    return out;
}

bool HexDecode(const std::string& hex, std::string& bytes) {
    auto value = [](char ch) -> int {
        if (ch >= '0' && ch <= '9') return ch - '0';
        if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
        if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
        return -1;
    };
    if (hex.empty() || hex.size() % 2 != 0) return false;
    std::string out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = value(hex[i]), lo = value(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
    }
    // Assigned only once every pair has proved valid, so a failed call leaves the caller's string
    // untouched.
    bytes = std::move(out);
    return true;
}
