/*
 * Pins the rounding, remainder and overflow rules of the integer and floating helpers by feeding
 * literal inputs and comparing literal results. The tests share no state.
 */
#include <gtest/gtest.h>

#include "platform/core/SysUtils.h"

TEST(MulDiv, RoundsHalvesAwayFromZeroAndReportsFailureAsMinusOne) {
    struct Case { std::int32_t a, b, c, expected; };
    // The product is divided once and rounded once: 144 * 100 / 254 is 56.69 and gives 57, while
    // 10 * 600 / 72 is 83.33 and gives 83.
    const Case cases[] = {
        {144, 100, 254, 57},     // a centimetre at 144 ppi
        {96, 100, 254, 38},      // a centimetre at 96 ppi
        {5, 1440, 96, 75},
        {7, 96, 1440, 0},
        {96, 1440, 96, 1440},
        {7, 1, 2, 4},
        {-7, 1, 2, -4},
        {7, -1, 2, -4},
        {-7, -1, -2, -4},
        {10, 600, 72, 83},
        {1, 1, 0, -1},           // zero divisor
        {0x7FFFFFFF, 4, 2, -1},  // result outside 32 bits
        {0x7FFFFFFF, 2, 2, 0x7FFFFFFF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
    }
}

TEST(Round, HalvesGoToEven) {
    EXPECT_EQ(Round(0.5), 0);
    EXPECT_EQ(Round(1.5), 2);
    EXPECT_EQ(Round(2.5), 2);
    EXPECT_EQ(Round(3.5), 4);
    EXPECT_EQ(Round(-2.5), -2);
    EXPECT_EQ(Round(-3.5), -4);
    EXPECT_EQ(Round(2.4999), 2);
    // The float nearest 2/3 lies slightly above it, so its reciprocal falls just short of 1.5 and
    // rounds down.
    const float scale = 100.0f / 150.0f;  // a single-precision scale
    EXPECT_EQ(Round(1.0 / scale), 1);     // 1.4999999..., not 1.5
    EXPECT_EQ(Trunc(-1.7), -1);
    EXPECT_EQ(Trunc(1.7), 1);
}

TEST(Arithmetic, PosModAndSaturation) {
    EXPECT_EQ(-7 % 3, -1);   // Pascal mod keeps the dividend's sign
    EXPECT_EQ(posMod(-7, 3), 2);
    EXPECT_EQ(saturate<std::int16_t>(64999), 32767);
    EXPECT_EQ(saturate<std::uint8_t>(-3), 0);
    EXPECT_EQ(addSat32(0x7FFFFFFF, 16777215), 0x7FFFFFFF);
    // 16777215 * 1440 does not fit in 32 bits, though the quotient, 16777215 * 15, does.
    EXPECT_EQ(mulDiv64(16777215, 1440, 96), 251658225);
}
