/*
 * Checks the in-memory bitmap: resizing, size limits, copying and the packing of a pixel into 32
 * bits. Tests set pixels, change or copy the bitmap, and read them back through Pixel, ScanLine or
 * Pixels. The tests do not depend on one another.
 */
#include <gtest/gtest.h>

#include "platform/core/Bitmap.h"
#include "platform/core/SysUtils.h"

TEST(Bitmap, ResizingKeepsTheCommonAreaAndFillsNewPixelsWhite) {
    TBitmap b;
    EXPECT_TRUE(b.Empty());
    EXPECT_FALSE(b.HandleAllocated());
    b.SetSize(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) b.SetPixel(x, y, pixelRGB(x, y, 7));
    // Each setter resizes on its own, so the picture goes from 3x2 to 5x2 to 5x1 and must keep the
    // first row through both steps.
    b.SetWidth(5);
    b.SetHeight(1);
    ASSERT_EQ(b.Width(), 5);
    ASSERT_EQ(b.Height(), 1);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(b.ScanLine(0)[x], pixelRGB(x, 0, 7));
    EXPECT_EQ(b.Pixel(3, 0), pixOpaqueWhite);
    EXPECT_EQ(b.Pixel(4, 0), pixOpaqueWhite);
    EXPECT_EQ(b.Pixel(5, 0), 0u);   // outside
    b.SetHeight(0);
    EXPECT_TRUE(b.Empty());
    // A negative side empties the bitmap, while a side above the cap throws.
    b.SetSize(-4, 3);
    EXPECT_TRUE(b.Empty());
}

TEST(Bitmap, RefusesSizesAboveTheCaps) {
    TBitmap b(2, 2);
    EXPECT_THROW(b.SetSize(MaxBitmapSide + 1, 1), EInvalidGraphic);
    // Each side is allowed by itself; it is the number of pixels that is refused.
    EXPECT_THROW(b.SetSize(MaxBitmapSide, MaxBitmapSide), EInvalidGraphic);
    EXPECT_EQ(b.Width(), 2);   // unchanged after a refusal
}

TEST(Bitmap, AssignIsADeepCopyAndReportsTheChange) {
    TBitmap a(2, 1);
    a.SetPixel(1, 0, pixelRGB(1, 2, 3));
    a.SetPixelBits(8);
    a.SetPalette({pixelRGB(1, 2, 3), pixOpaqueWhite});
    TBitmap b;
    int changes = 0;
    b.OnChange = [&](TObject*) { ++changes; };
    b.Assign(a);
    EXPECT_EQ(changes, 1);
    // Changing the source after the copy would show through in b if the two shared pixel storage.
    a.SetPixel(1, 0, pixelRGB(9, 9, 9));
    EXPECT_EQ(b.Pixel(1, 0), pixelRGB(1, 2, 3));
    EXPECT_EQ(b.PixelBits(), 8);
    EXPECT_EQ(b.Palette().size(), 2u);
    // Self-assignment must not release the pixels before they are copied.
    b.Assign(b);
    EXPECT_EQ(b.Width(), 2);
    TBitmap c(b);
    EXPECT_EQ(c.Pixels(), b.Pixels());
}

TEST(Bitmap, PixelPacking) {
    const TPixel p = pixelARGB(0x80, 0x11, 0x22, 0x33);
    EXPECT_EQ(p, 0x80112233u);
    EXPECT_EQ(pixelA(p), 0x80);
    EXPECT_EQ(pixelR(p), 0x11);
    EXPECT_EQ(pixelG(p), 0x22);
    EXPECT_EQ(pixelB(p), 0x33);
    EXPECT_EQ(pixelFromColor(clRed), 0xFFFF0000u);
    EXPECT_EQ(colorFromPixel(0xFF0000FFu), clBlue);
    TBitmap b(1, 1);
    // New pixels are opaque, so transparency appears with the first pixel whose alpha is below
    // 0xFF.
    EXPECT_FALSE(b.HasTransparency());
    b.SetPixel(0, 0, p);
    EXPECT_TRUE(b.HasTransparency());
}
