/*
 * Checks the text helpers: case folding and comparison, trimming, and conversion between integers
 * and text. The larger tests walk a table of cases and print the input when one fails. Two ways of
 * parsing are held apart: the strict conversions refuse a text with anything after the number,
 * while parseDecimalSaturating stops at the first character that is no digit, clamps to the 32-bit
 * range and leaves the position where it stopped.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/core/SysUtils.h"

TEST(SysUtils, CaseFoldsAsciiOnly) {
    EXPECT_EQ(UpperCase("abc\xA1xyz\xE0"), "ABC\xA1XYZ\xE0");
    EXPECT_EQ(LowerCase("ABC\xA1\xC0"), "abc\xA1\xC0");
    struct Case { const char* a; const char* b; int sign; };
    // Bytes compare as unsigned: "\xA1" must sort after "a", which a signed char would put before
    // it.
    const Case cases[] = {
        {"abc", "ABC", 0}, {"TWPRTFReader", "TWPRtfReader", 0}, {"a", "b", -1}, {"B", "a", 1},
        {"ab", "abc", -1}, {"", "", 0}, {"\xA1", "a", 1}, {"[", "a", 1},   // folded to upper case: "[" after the letters
    };
    for (const Case& c : cases) {
        const int r = CompareText(c.a, c.b);
        // Only the sign of the result counts: a difference of 7 becomes 1, and -7 becomes -1.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " " << c.b;
        EXPECT_EQ(SameText(c.a, c.b), c.sign == 0) << c.a << " " << c.b;
    }
    EXPECT_EQ(StrLIComp("HTMLfile", "htmlFORMAT", 4), 0);
    // The sixth characters differ, "i" against "O".
    EXPECT_NE(StrLIComp("HTMLfile", "htmlFORMAT", 6), 0);
}

TEST(SysUtils, TrimRemovesCodesUpToBlank) {
    EXPECT_EQ(Trim("\t\x01 a b \r\n"), "a b");
    EXPECT_EQ(Trim(" \x01\x1F "), "");
    EXPECT_EQ(Trim("\xA0x\xA0"), "\xA0x\xA0");   // a no-break space is a character of the page
    EXPECT_EQ(TrimLeft("  a  "), "a  ");
    EXPECT_EQ(TrimRight("  a  "), "  a");
}

TEST(SysUtils, IntegerText) {
    EXPECT_EQ(IntToStr(-2147483648LL), "-2147483648");
    EXPECT_EQ(IntToHex(0xABCDEF, 6), "ABCDEF");
    EXPECT_EQ(IntToHex(0xFF, 6), "0000FF");
    // The digit count is a minimum, so a longer number is not cut.
    EXPECT_EQ(IntToHex(0x12345, 2), "12345");

    struct Case { const char* text; std::optional<std::int32_t> value; };
    // Leading blanks pass, but a tab or a trailing blank does not.
    const Case cases[] = {
        {"12", 12}, {"  -7", -7}, {"+3", 3}, {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt}, {"99999999999999999999", std::nullopt}, {"", std::nullopt},
        {" ", std::nullopt}, {"-", std::nullopt}, {"12 ", std::nullopt}, {"1x", std::nullopt},
        {"$FF", std::nullopt}, {"\t5", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TryStrToInt(c.text), c.value) << c.text;
        EXPECT_EQ(StrToIntDef(c.text, 5), c.value.value_or(5)) << c.text;
        if (c.value) EXPECT_EQ(StrToInt(c.text), *c.value);
        else EXPECT_THROW(StrToInt(c.text), EConvertError) << c.text;
    }
}

TEST(SysUtils, DigitRunsFromFilesSaturate) {
    struct Case { const char* text; bool sign; std::optional<std::int32_t> value; std::size_t end; };
    // Digits past the limit are still consumed, so twenty nines end at 20; without sign allowed,
    // "-5" stops at 0.
    const Case cases[] = {
        {"12px", true, 12, 2},
        {"-40;", true, -40, 3},
        {"99999999999999999999x", true, 2147483647, 20},
        {"-99999999999999999999", true, -2147483647 - 1, 21},
        {"-5", false, std::nullopt, 0},
        {"px", true, std::nullopt, 0},
        {"", true, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        std::size_t pos = 0;
        EXPECT_EQ(parseDecimalSaturating(c.text, pos, c.sign), c.value) << c.text;
        EXPECT_EQ(pos, c.end) << c.text;
    }
}
