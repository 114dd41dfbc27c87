// Resampling bitmaps: shrinking averages the covered pixels, enlarging repeats them.
#include <gtest/gtest.h>

#include "platform/core/BitmapScale.h"

TEST(BitmapScale, ShrinkingAveragesAndEnlargingRepeats) {
    TBitmap checker(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) checker.SetPixel(x, y, (x + y) % 2 ? pixelRGB(255, 255, 255) : pixelRGB(0, 0, 0));
    // Each result pixel covers a 2 by 2 block with two white pixels: 510 / 4 is 127.5, which goes
    // up to 128.
    const TBitmap half = scaleBitmap(checker, 2, 1);
    ASSERT_EQ(half.Width(), 2);
    ASSERT_EQ(half.Height(), 1);
    EXPECT_EQ(half.Pixel(0, 0), pixelRGB(128, 128, 128));   // 2 of 4 white, rounded
    EXPECT_EQ(half.Pixel(1, 0), pixelRGB(128, 128, 128));

    TBitmap two(2, 1);
    two.SetPixel(0, 0, pixelRGB(10, 20, 30));
    // Zero alpha with a nonzero colour shows that enlarging copies the whole pixel value, even
    // where it is invisible.
    two.SetPixel(1, 0, pixelARGB(0, 40, 50, 60));
    const TBitmap wide = scaleBitmap(two, 5, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            SCOPED_TRACE(x);
            // Column x takes source column x * 2 / 5 in whole numbers: 0, 1 and 2 take the first
            // pixel, 3 and 4 the second.
            EXPECT_EQ(wide.Pixel(x, y), x * 2 / 5 == 0 ? two.Pixel(0, 0) : two.Pixel(1, 0));   // alpha too
        }
    }
    EXPECT_EQ(scaleBitmap(checker, 4, 2).Pixels(), checker.Pixels());
    EXPECT_TRUE(scaleBitmap(checker, 0, 5).Empty());
    EXPECT_TRUE(scaleBitmap(TBitmap(), 5, 5).Empty());
    EXPECT_THROW(scaleBitmap(checker, MaxBitmapSide + 1, 1), EInvalidGraphic);
}
