// The system code page: model text is single bytes of Windows-874 (Thai). Unicode is met
// only where text leaves the program as characters, e.g. numeric references in a page.
#pragma once

// The Unicode code point of byte b, or -1 for a byte the code page leaves undefined.
int CodePageToUnicode(unsigned char b) noexcept;
// The byte that stands for code point c, or -1 when the code page has no such character.
int UnicodeToCodePage(char32_t c) noexcept;
