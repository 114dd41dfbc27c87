/*
 * Checks the conversion between single bytes of the Thai code page, Unicode code points and UTF-8,
 * together with the character classes and case functions built on those bytes. The byte table is
 * compared with iconv, then each result is mapped back to its byte. String tests cover what is
 * dropped when a character has no byte or the UTF-8 is malformed.
 */
#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

#include "platform/core/CodePage.h"
#include "platform/core/SysUtils.h"

namespace {

// The C library's converter is the reference for every byte it defines.
int referenceCodePoint(unsigned char b) {
    // The LE form fixes the byte order and writes no byte order mark, so one character fills
    // exactly the four bytes of out.
    iconv_t cd = iconv_open("UTF-32LE", "WINDOWS-874");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    char in[1] = {static_cast<char>(b)};
    unsigned char out[4] = {};
    char* ip = in;
    char* op = reinterpret_cast<char*>(out);
    std::size_t il = 1, ol = 4;
    const std::size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    // A byte counts as defined when iconv succeeds and uses up all four output bytes; otherwise -1
    // sends the caller to its range check.
    if (r == static_cast<std::size_t>(-1) || ol != 0) return -1;
    // Puts the lowest byte first: for 0xA1 the output is 01 0E 00 00, giving 0x01 | 0x0E << 8 =
    // 0x0E01.
    return out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24;
}

TEST(CodePage, EveryByteAgreesWithTheReferenceAndMapsBack) {
    int defined = 0;
    for (int b = 0; b < 256; ++b) {
        const int u = CodePageToUnicode(static_cast<unsigned char>(b));
        const int ref = referenceCodePoint(static_cast<unsigned char>(b));
        if (ref >= 0) {
            ++defined;
            EXPECT_EQ(u, ref) << b;
        } else {
            // The bytes the C library leaves open map as the Qt layer's converter maps them
            // (compared in the Qt tests): C1 controls and private-use code points.
            EXPECT_TRUE((u >= 0x81 && u <= 0x9F) || (u >= 0xF8C1 && u <= 0xF8C8)) << b;
        }
        EXPECT_EQ(UnicodeToCodePage(static_cast<char32_t>(u)), b) << b;   // all 256 come back
    }
    // Exactly 225 bytes must have gone through the strict comparison, leaving 31 for the looser
    // range check.
    EXPECT_EQ(defined, 256 - 31);
}

TEST(CodePage, CharactersOutsideTheCodePageHaveNoByte) {
    // 0xA1 and 0xFF fit in a byte but are different characters here, as byte 0xA1 stands for
    // U+0E01. The others include close neighbours of mapped characters, such as U+20AD beside the
    // euro sign U+20AC.
    for (const char32_t c : {char32_t{0xA1}, char32_t{0xFF}, char32_t{0x0E00}, char32_t{0x0E3B},
                             char32_t{0x0E5C}, char32_t{0x20AD}, char32_t{0x1F600}})
        EXPECT_EQ(UnicodeToCodePage(c), -1) << static_cast<unsigned>(c);
}

TEST(CodePage, Utf8BothWaysDroppingWhatHasNoByte) {
    EXPECT_EQ(CodePageToUtf8("\xA1\xD4\xE8\xA7"), "\u0E01\u0E34\u0E48\u0E07");
    std::string all;
    // Starts with a zero byte, so a conversion that stopped at a terminator would lose the whole
    // string.
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(Utf8ToCodePage(CodePageToUtf8(all)), all);

    struct Case { std::string utf8, bytes; };
    // What cannot be converted vanishes without a substitute, and the text around it survives. In
    // the last row 0x80 is dropped although it is the euro's byte in the code page, because the
    // input is read as UTF-8.
    const Case cases[] = {
        {"a\u00E9b\U0001F600c", "abc"},              // no byte for é or the emoji
        {"\xE2\x82\xAC", "\x80"},                    // euro sign
        {"x\xC0\xBCy", "xy"},                        // overlong "<"
        {"x\xE0\xB8", "x"},                          // cut-off sequence
        {"\x80x\xFFy", "xy"},                        // stray bytes
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8ToCodePage(c.utf8), c.bytes) << c.utf8;
}

TEST(CodePage, ClassesAndCaseOfTheCodePage) {
    struct Case { unsigned char c; bool alnum, combining; };
    const Case cases[] = {
        {'a', true, false}, {'Z', true, false}, {'7', true, false}, {'_', false, false}, {' ', false, false},
        {0xA1, true, false},   // first consonant
        {0xCE, true, false},   // last consonant
        {0xD1, true, true},    // mai han-akat
        {0xD3, true, false},   // sara am
        {0xD4, true, true}, {0xDA, true, true},
        {0xDF, false, false},  // baht sign
        {0xE0, true, false},   // leading vowel
        {0xE8, true, true},    // tone mark
        {0xEE, true, true}, {0xEF, false, false},
        {0xF0, true, false}, {0xF9, true, false},   // Thai digits
        {0xFA, false, false}, {0x80, false, false}, {0xA0, false, false}, {0xDB, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsCharAlphaNumericA(c.c), c.alnum) << int(c.c);
        EXPECT_EQ(IsCombiningMark(c.c), c.combining) << int(c.c);
    }
    for (int b = 0; b < 256; ++b) {
        const auto c = static_cast<unsigned char>(b);
        const bool letter = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
        // A letter must change under exactly one of the two functions and any other byte under
        // neither.
        EXPECT_EQ(CharUpperA(c) != c || CharLowerA(c) != c, letter) << b;
    }
    // 0xC0 would become 0xE0 under Latin case rules, which is another Thai character, so bytes
    // above ASCII must pass through untouched.
    std::string s = "ABC\xA1xyz\xC0";
    CharLowerBuffA(s.data(), s.size());
    EXPECT_EQ(s, "abc\xA1xyz\xC0");
    // The length limits the change: the first three bytes turn upper case and xyz stays as it is.
    CharUpperBuffA(s.data(), 3);
    EXPECT_EQ(s, "ABC\xA1xyz\xC0");
    EXPECT_EQ(CompareText("abc", "ABC"), 0);
    EXPECT_EQ(UpperCase("\xA1"), "\xA1");
}

}  // namespace
