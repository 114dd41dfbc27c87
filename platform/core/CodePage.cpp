/*
 * Converts between code-page bytes, Unicode code points and UTF-8, and classifies bytes, all from
 * one table built at compile time. Byte to Unicode is a plain lookup; the reverse computes the
 * byte for the Thai and private use ranges and searches only the few bytes left. The string
 * functions go through these one character at a time. The ranges in UnicodeToCodePage repeat the
 * layout of makeTables, so the two must change together.
 */
#include "platform/core/CodePage.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/core/SysUtils.h"

namespace {

constexpr std::uint8_t cpAlnum = 0x1;
constexpr std::uint8_t cpCombining = 0x2;

struct TTables {
    std::array<char16_t, 256> ToUnicode{};
    std::array<std::uint8_t, 256> Class{};
};

constexpr TTables makeTables() {
    TTables t;
    for (int b = 0; b < 0x80; ++b) t.ToUnicode[b] = static_cast<char16_t>(b);
    // 0x80..0x9F: a few punctuation marks; the open bytes stay C1 controls.
    for (int b = 0x80; b < 0xA0; ++b) t.ToUnicode[b] = static_cast<char16_t>(b);
    // These overwrite identity values from the loop above, so they must come after it.
    t.ToUnicode[0x80] = 0x20AC;
    t.ToUnicode[0x85] = 0x2026;
    constexpr char16_t quotes[] = {0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014};
    for (int i = 0; i < 7; ++i) t.ToUnicode[0x91 + i] = quotes[i];
    t.ToUnicode[0xA0] = 0x00A0;
    // The Thai block in code-page order, with two holes in the private use area.
    for (int b = 0xA1; b <= 0xDA; ++b) t.ToUnicode[b] = static_cast<char16_t>(0x0E01 + (b - 0xA1));
    for (int b = 0xDB; b <= 0xDE; ++b) t.ToUnicode[b] = static_cast<char16_t>(0xF8C1 + (b - 0xDB));
    // The offset still counts from 0xA1, across the hole: 0xDF gives 0x0E01 + 0x3E = U+0E3F.
    for (int b = 0xDF; b <= 0xFB; ++b) t.ToUnicode[b] = static_cast<char16_t>(0x0E01 + (b - 0xA1));
    for (int b = 0xFC; b <= 0xFF; ++b) t.ToUnicode[b] = static_cast<char16_t>(0xF8C5 + (b - 0xFC));

    for (int b = '0'; b <= '9'; ++b) t.Class[b] = cpAlnum;
    for (int b = 'A'; b <= 'Z'; ++b) t.Class[b] = cpAlnum;
    for (int b = 'a'; b <= 'z'; ++b) t.Class[b] = cpAlnum;
    // Consonants, vowels and marks 0xA1..0xDA; leading vowels, repetition mark, tone marks
    // 0xE0..0xEE; digits 0xF0..0xF9. Not: the baht sign 0xDF and the punctuation 0xEF, 0xFA, 0xFB.
    for (int b = 0xA1; b <= 0xDA; ++b) t.Class[b] = cpAlnum;
    for (int b = 0xE0; b <= 0xEE; ++b) t.Class[b] = cpAlnum;
    for (int b = 0xF0; b <= 0xF9; ++b) t.Class[b] = cpAlnum;
    // Or-ing keeps the cpAlnum bit set above, so a combining mark still counts as alphanumeric.
    t.Class[0xD1] |= cpCombining;
    for (int b = 0xD4; b <= 0xDA; ++b) t.Class[b] |= cpCombining;
    for (int b = 0xE7; b <= 0xEE; ++b) t.Class[b] |= cpCombining;
    return t;
}

constexpr TTables Tables = makeTables();

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        // Three bytes are enough because table entries are 16 bits wide and none is a surrogate:
        // U+0E01 becomes E0 B8 81.
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace

int CodePageToUnicode(unsigned char b) noexcept { return Tables.ToUnicode[b]; }

int UnicodeToCodePage(char32_t c) noexcept {
    if (c < 0x80) return static_cast<int>(c);
    if (c >= 0x0E01 && c <= 0x0E5B) {
        const int b = static_cast<int>(c - 0x0E01) + 0xA1;
        // The lookup rejects code points that land in the hole: U+0E3B computes to 0xDB, whose
        // entry is U+F8C1, so the answer is -1.
        return Tables.ToUnicode[b] == c ? b : -1;
    }
    if (c >= 0xF8C1 && c <= 0xF8C8) return c <= 0xF8C4 ? static_cast<int>(c - 0xF8C1) + 0xDB : static_cast<int>(c - 0xF8C5) + 0xFC;
    // Covers the punctuation, the C1 controls and the no-break space: U+20AC is found at 0x80,
    // while U+0080, whose place it took, gives -1.
    for (int b = 0x80; b <= 0xA0; ++b) {
        if (Tables.ToUnicode[b] == c) return b;
    }
    return -1;
}

std::string CodePageToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // The cast matters where char is signed: byte 0xA1 would otherwise become a negative index.
    for (char ch : text) appendUtf8(out, Tables.ToUnicode[static_cast<unsigned char>(ch)]);
    return out;
}

std::string Utf8ToCodePage(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        int extra = 0;
        char32_t c = 0;
        if (lead < 0x80) c = lead;
        else if ((lead & 0xE0) == 0xC0) { extra = 1; c = lead & 0x1F; }
        else if ((lead & 0xF0) == 0xE0) { extra = 2; c = lead & 0x0F; }
        else if ((lead & 0xF8) == 0xF0) { extra = 3; c = lead & 0x07; }
        else { ++i; continue; }   // a stray continuation byte or an invalid lead
        std::size_t j = i + 1;
        bool valid = true;
        for (int k = 0; k < extra; ++k, ++j) {
            if (j >= utf8.size() || (static_cast<unsigned char>(utf8[j]) & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            c = (c << 6) | (static_cast<unsigned char>(utf8[j]) & 0x3F);
        }
        // After a broken sequence, decoding resumes at the byte that broke it, so E0 41 loses only
        // the E0 and keeps the A.
        i = valid ? j : std::max(j, i + 1);
        // Overlong forms would smuggle ASCII past a check done on the UTF-8 bytes.
        constexpr char32_t least[] = {0, 0x80, 0x800, 0x10000};
        // C1 81 decodes to 0x41, below the 0x80 a two-byte form must reach, so it is dropped and
        // not read as A.
        if (!valid || c < least[extra]) continue;
        const int b = UnicodeToCodePage(c);
        if (b >= 0) out.push_back(static_cast<char>(b));
    }
    return out;
}

bool IsCharAlphaNumericA(unsigned char c) noexcept { return Tables.Class[c] & cpAlnum; }
bool IsCombiningMark(unsigned char c) noexcept { return Tables.Class[c] & cpCombining; }

unsigned char CharLowerA(unsigned char c) noexcept { return LowCaseByte(c); }
unsigned char CharUpperA(unsigned char c) noexcept { return UpCaseByte(c); }

// Runs over exactly length bytes in place: a zero byte does not end it, and no terminator is
// needed.
void CharLowerBuffA(char* buffer, std::size_t length) noexcept {
    for (std::size_t i = 0; i < length; ++i) buffer[i] = static_cast<char>(LowCaseByte(static_cast<unsigned char>(buffer[i])));
}

void CharUpperBuffA(char* buffer, std::size_t length) noexcept {
    for (std::size_t i = 0; i < length; ++i) buffer[i] = static_cast<char>(UpCaseByte(static_cast<unsigned char>(buffer[i])));
}
