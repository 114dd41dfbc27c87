// The small key-stream cipher of the program's data files (word list, clip-image catalogue)
// and of the two tag lines of a published page. It only keeps these files from reading as
// plain text: it is obfuscation, not protection, and must never be used to keep a secret.
#pragma once

#include <cstdint>
#include <string>

// The constants and keys live here and nowhere else. Files and pages written with one set
// are read only with the same set, so the defaults never change once files exist.
struct TCipherSettings {
    std::uint16_t Multiplier = 0x8E35;
    std::uint16_t Addend = 0x3A7B;
    // The tag keys' top hex digit makes the hex form of an enciphered "O..." begin with a
    // letter, so browsers and our reader take the tag line for an unknown tag.
    std::uint16_t ColourTagKey = 0xA37C;
    std::uint16_t SoundTagKey = 0xB5E1;
    std::uint16_t DataFileKey = 0x5C29;
};

// The one setting every user of the cipher reads.
const TCipherSettings& CipherSettings();

// Same length as S; any byte value may come out.
std::string EncryptString(const std::string& S, std::uint16_t Key, const TCipherSettings& c = CipherSettings());
std::string DecryptString(const std::string& S, std::uint16_t Key, const TCipherSettings& c = CipherSettings());

// The whole source is read before the target is written (through a temporary file and a
// rename), so source and target may be one file. A source that cannot be opened raises
// EFOpenError and nothing is written; a target that cannot be written raises too.
void EncryptFile(const std::string& SourceName, const std::string& TargetName, std::uint16_t Key,
                 const TCipherSettings& c = CipherSettings());
void DecryptFile(const std::string& SourceName, const std::string& TargetName, std::uint16_t Key,
                 const TCipherSettings& c = CipherSettings());

// Tag lines of a page carry the enciphered bytes as upper-case hex digits, so no CR, LF, "<"
// or ">" can appear between their brackets.
std::string HexEncode(const std::string& bytes);
// Empty optional-like result: false when `hex` is not an even run of hex digits.
bool HexDecode(const std::string& hex, std::string& bytes);
