#include <gtest/gtest.h>

#include <iconv.h>

#include "platform/core/CodePage.h"

namespace {

// The C library's converter is the reference for every byte.
int referenceCodePoint(unsigned char b) {
    iconv_t cd = iconv_open("UTF-32LE", "WINDOWS-874");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    char in[1] = {static_cast<char>(b)};
    unsigned char out[4] = {};
    char* ip = in;
    char* op = reinterpret_cast<char*>(out);
    std::size_t il = 1, ol = 4;
    const std::size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (r == static_cast<std::size_t>(-1) || ol != 0) return -1;
    return out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24;
}

TEST(CodePage, EveryByteAgreesWithTheReferenceAndMapsBack) {
    int defined = 0;
    for (int b = 0; b < 256; ++b) {
        const int u = CodePageToUnicode(static_cast<unsigned char>(b));
        EXPECT_EQ(u, referenceCodePoint(static_cast<unsigned char>(b))) << b;
        if (u >= 0) {
            ++defined;
            EXPECT_EQ(UnicodeToCodePage(static_cast<char32_t>(u)), b) << b;
        }
    }
    EXPECT_GT(defined, 128 + 80) << "the Thai block is there";
}

TEST(CodePage, CharactersOutsideTheCodePageHaveNoByte) {
    for (const char32_t c : {char32_t{0xA1}, char32_t{0xFF}, char32_t{0x0E00}, char32_t{0x0E3B},
                             char32_t{0x0E5C}, char32_t{0x20AD}, char32_t{0x1F600}})
        EXPECT_EQ(UnicodeToCodePage(c), -1) << static_cast<unsigned>(c);
}

}  // namespace
