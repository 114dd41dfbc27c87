#include "platform/core/CodePage.h"

namespace {

// Bytes 0x80..0x9F: the few punctuation marks Windows places there; 0 = undefined.
constexpr char16_t high80[32] = {
    0x20AC, 0,      0,      0,      0,      0x2026, 0,      0,      0,      0,      0,
    0,      0,      0,      0,      0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0,      0,      0,      0,      0,      0,      0,      0,
};

}  // namespace

int CodePageToUnicode(unsigned char b) noexcept {
    if (b < 0x80) return b;
    if (b < 0xA0) return high80[b - 0x80] ? high80[b - 0x80] : -1;
    if (b == 0xA0) return 0xA0;
    // The Thai block keeps the order of the code page, with two holes.
    if (b <= 0xDA || (b >= 0xDF && b <= 0xFB)) return 0x0E01 + (b - 0xA1);
    return -1;
}

int UnicodeToCodePage(char32_t c) noexcept {
    if (c < 0x80 || c == 0xA0) return static_cast<int>(c);
    if (c >= 0x0E01 && c <= 0x0E5B) {
        const int b = static_cast<int>(c - 0x0E01) + 0xA1;
        return CodePageToUnicode(static_cast<unsigned char>(b)) == static_cast<int>(c) ? b : -1;
    }
    for (int i = 0; i < 32; ++i) {
        if (high80[i] && high80[i] == c) return 0x80 + i;
    }
    return -1;
}
