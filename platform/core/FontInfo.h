// What the writers need to know about a font by name alone: its pitch-and-family byte and
// its usual character set. A fixed table, so output does not depend on the installed fonts.
#pragma once

#include <cstdint>
#include <string_view>

// Family in the high nibble, pitch in the low one.
constexpr std::uint8_t FF_DONTCARE = 0x00;
constexpr std::uint8_t FF_ROMAN = 0x10;
constexpr std::uint8_t FF_SWISS = 0x20;
constexpr std::uint8_t FF_MODERN = 0x30;
constexpr std::uint8_t FF_SCRIPT = 0x40;
constexpr std::uint8_t FF_DECORATIVE = 0x50;
constexpr std::uint8_t DEFAULT_PITCH = 0x0;
constexpr std::uint8_t FIXED_PITCH = 0x1;
constexpr std::uint8_t VARIABLE_PITCH = 0x2;

struct TFontInfo {
    std::uint8_t PitchAndFamily = FF_DONTCARE | DEFAULT_PITCH;
    std::uint8_t Charset = 0;   // ANSI unless the face is a Thai or symbol face
    bool Known = false;         // false: the name is not in the table (the values are the defaults)
};

// Looks the face name up without regard to ASCII case.
TFontInfo GetFontInfo(std::string_view name) noexcept;
