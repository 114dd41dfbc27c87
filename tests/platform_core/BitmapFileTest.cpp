/*
 * Checks the bitmap file writer and reader against each other and against single bytes at known
 * offsets. A generated picture is written to a byte vector, its header fields are read back by
 * offset, and the bytes are parsed again into a second bitmap. Inputs the writer does not produce,
 * such as masks, top-down rows, larger headers and short colour tables, are built by hand from a
 * zeroed buffer. Damaged copies of a good file must raise EInvalidGraphic. Raw device bits, which
 * have no header and pad rows differently, are covered last.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/BitmapFile.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"

namespace {

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // A byte promotes to int, so the top byte is made unsigned before the shift; 0x80 or more
    // shifted by 24 would not fit a signed 32-bit int.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
void set32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void set16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// A picture using `colors` distinct opaque colours, odd-sized so every row needs padding.
TBitmap pattern(int colors, int bits, int w = 13, int h = 5) {
    TBitmap b(w, h);
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            // The colour index is the running pixel number, so no more colours appear than there
            // are pixels: the default 13 by 5 picture shows at most 65.
            const int i = (y * w + x) % colors;
            // 37 is odd, so red differs between any two indexes less than 256 apart. Indexes i and
            // i + 256 share red and blue, and the step of 64 in green separates them.
            b.SetPixel(x, y, pixelRGB((i * 37) & 0xFF, (i >> 8) * 64 + (i & 63), 255 - (i & 0xFF)));
        }
    b.SetPixelBits(bits);
    return b;
}

TBitmap reread(const std::vector<std::uint8_t>& file) { return readBitmapFile(file.data(), file.size()); }

// A file header and a 40-byte (or larger) information header for hand-made inputs.
// `table` bytes of masks or colours follow the header, then `bits` bytes of pixels.
std::vector<std::uint8_t> header(std::uint32_t infoSize, std::int32_t w, std::int32_t h, int bpp,
                                 std::uint32_t compression, std::uint32_t table, std::uint32_t bits) {
    // Everything not set below stays 0, including the colours-used count at offset 46, which a
    // caller with a short table fills in itself.
    std::vector<std::uint8_t> b(14 + infoSize + table + bits, 0);
    b[0] = 'B', b[1] = 'M';
    // The pixels start after both headers and the table: with a 40-byte header and 12 bytes of
    // masks that is byte 66.
    set32(b, 10, 14 + infoSize + table);
    set32(b, 14, infoSize);
    set32(b, 18, static_cast<std::uint32_t>(w));
    // A negative height marks rows stored top first; the cast keeps its two's complement bits, so
    // -2 is stored as 0xFFFFFFFE.
    set32(b, 22, static_cast<std::uint32_t>(h));
    set16(b, 26, 1);
    set16(b, 28, static_cast<std::uint16_t>(bpp));
    set32(b, 30, compression);
    return b;
}

}  // namespace

TEST(BitmapFile, RoundTripsAtEveryDepth) {
    struct Case { int bits, colors, entries; };
    // The colour table is written at the full size of its depth, so 200 colours at 8 bits still
    // take 256 entries. From 16 bits up there is no table.
    const Case cases[] = {{1, 2, 2}, {4, 16, 16}, {8, 200, 256}, {16, 40, 0}, {24, 300, 0}, {32, 300, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        const TBitmap original = pattern(c.colors, c.bits);
        const std::vector<std::uint8_t> file = writeBitmapFile(original);
        // Rows are rounded up to whole 32-bit words: 13 pixels at 24 bits are 312 bits, 343 / 32
        // is 10 words, so 40 bytes for 39 used.
        const std::uint64_t rowSize = (13 * c.bits + 31) / 32 * 4;
        // For 8 bits this is 54 + 1024 + 16 * 5 = 1158 bytes.
        EXPECT_EQ(file.size(), 54 + 4u * c.entries + rowSize * 5);
        EXPECT_EQ(le32(file, 10), 54 + 4u * c.entries);    // bits offset
        EXPECT_EQ(le32(file, 34), rowSize * 5);            // image size
        EXPECT_EQ(le32(file, 14), 40u);
        const TBitmap back = reread(file);
        ASSERT_EQ(back.Width(), 13);
        ASSERT_EQ(back.Height(), 5);
        EXPECT_EQ(back.PixelBits(), c.bits);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 13; ++x) {
                const TPixel a = original.Pixel(x, y), b = back.Pixel(x, y);
                // 16 bpp keeps 5 bits of each channel.
                const int tolerance = c.bits == 16 ? 8 : 0;
                EXPECT_NEAR(pixelR(a), pixelR(b), tolerance) << x << "," << y;
                EXPECT_NEAR(pixelG(a), pixelG(b), tolerance);
                EXPECT_NEAR(pixelB(a), pixelB(b), tolerance);
                EXPECT_EQ(pixelA(b), 0xFF);
            }
        // At 16 bits the first write loses low bits, but the values read back must encode to the
        // same bytes again.
        EXPECT_EQ(writeBitmapFile(back), file);   // stable after one trip
    }
}

TEST(BitmapFile, KnownLayouts) {
    TBitmap b(10, 1);
    b.SetPixelBits(24);
    EXPECT_EQ(dibRowSize(10, 24), 32);
    EXPECT_EQ(le32(writeBitmapFile(b), 10), 54u);
    b.SetPixelBits(8);
    // 14 + 40 + 256 * 4: a blank picture gets the whole table too.
    EXPECT_EQ(le32(writeBitmapFile(b), 10), 1078u);
    // Bottom-up: the first stored row is the picture's last.
    TBitmap two(1, 2);
    two.SetPixel(0, 0, pixelRGB(1, 2, 3));
    two.SetPixel(0, 1, pixelRGB(4, 5, 6));
    two.SetPixelBits(24);
    const auto f = writeBitmapFile(two);
    // Each pixel is stored blue, green, red. A one-pixel row takes 3 bytes and one of padding, so
    // bytes 54 to 56 are the lower pixel and byte 58 starts the upper one.
    EXPECT_EQ(f[54], 6);
    EXPECT_EQ(f[55], 5);
    EXPECT_EQ(f[56], 4);
    EXPECT_EQ(f[58], 3);
}

TEST(BitmapFile, TooManyColoursForTheTableAreWrittenAt24Bits) {
    // 20 by 15 gives 300 pixels, each with its own colour, which is more than the 256 an 8-bit
    // index can address.
    const TBitmap many = pattern(300, 8, 20, 15);
    const auto file = writeBitmapFile(many);
    EXPECT_EQ(reread(file).PixelBits(), 24);
    EXPECT_EQ(reread(file).Pixels(), many.Pixels());
    // A depth of 0 names no file format, so the writer has to choose one and takes 24 bits.
    TBitmap unknown = pattern(3, 0);
    EXPECT_EQ(reread(writeBitmapFile(unknown)).PixelBits(), 24);
}

TEST(BitmapFile, StreamFormAndEmptyBitmap) {
    TBitmap b = pattern(5, 4);
    TMemoryStream s;
    b.SaveToStream(s);
    // Saving leaves the position at the end of the data, so loading needs it moved back first.
    s.SetPosition(0);
    TBitmap c;
    int changes = 0;
    c.OnChange = [&](TObject*) { ++changes; };
    c.LoadFromStream(s);
    EXPECT_EQ(c.Pixels(), b.Pixels());
    // A load reports one change for the whole picture, not one for each step of filling it.
    EXPECT_EQ(changes, 1);
    TMemoryStream empty;
    TBitmap().SaveToStream(empty);
    // An empty bitmap is stored as no bytes at all, and loading from a stream with nothing in it
    // gives an empty bitmap instead of an error.
    EXPECT_EQ(empty.Size(), 0);
    c.LoadFromStream(empty);
    EXPECT_TRUE(c.Empty());
}

TEST(BitmapFile, ReadsMasksTopDownRowsAndLargerHeaders) {
    // 16 bpp 5-6-5 with masks after a 40-byte header, stored top-down.
    auto f = header(40, 2, -2, 16, BI_BITFIELDS, 12, 8);
    // The masks for red, green and blue follow the header in that order and push the pixels to
    // byte 66. A row of two 16-bit pixels fills 4 bytes, so there is no padding.
    set32(f, 54, 0xF800);
    set32(f, 58, 0x07E0);
    set32(f, 62, 0x001F);
    set16(f, 66, 0xF800);   // (0,0) red
    set16(f, 68, 0x07E0);   // (1,0) green
    set16(f, 70, 0x001F);   // (0,1) blue
    set16(f, 72, 0xFFFF);   // (1,1) white
    const TBitmap a = reread(f);
    EXPECT_EQ(a.Pixel(0, 0), pixelRGB(255, 0, 0));
    EXPECT_EQ(a.Pixel(1, 0), pixelRGB(0, 255, 0));
    EXPECT_EQ(a.Pixel(0, 1), pixelRGB(0, 0, 255));
    EXPECT_EQ(a.Pixel(1, 1), pixOpaqueWhite);

    // 32 bpp with a 108-byte header carrying an alpha mask.
    auto g = header(108, 1, 1, 32, BI_BITFIELDS, 0, 4);
    // A 108-byte header holds the masks itself, starting 40 bytes in, so no table follows and the
    // pixel is at byte 122.
    set32(g, 14 + 40, 0x00FF0000);
    set32(g, 14 + 44, 0x0000FF00);
    set32(g, 14 + 48, 0x000000FF);
    set32(g, 14 + 52, 0xFF000000);
    set32(g, 14 + 108, 0x80102030);
    EXPECT_EQ(reread(g).Pixel(0, 0), 0x80102030u);
    // The same with the alpha byte left 0 everywhere reads as opaque.
    set32(g, 14 + 108, 0x00102030);
    EXPECT_EQ(reread(g).Pixel(0, 0), 0xFF102030u);

    // 8 bpp with a short colour table (colours used 2) and an index beyond it.
    auto p = header(40, 3, 1, 8, BI_RGB, 8, 4);
    // Two table entries of 4 bytes put the pixels at byte 62 instead of after 256 entries.
    set32(p, 46, 2);
    set32(p, 54, 0x00112233);
    set32(p, 58, 0x00445566);
    p[62] = 1, p[63] = 0, p[64] = 9;
    const TBitmap q = reread(p);
    EXPECT_EQ(q.Pixel(0, 0), 0xFF445566u);
    EXPECT_EQ(q.Pixel(1, 0), 0xFF112233u);
    // Index 9 has no entry in the two-colour table and reads as opaque black.
    EXPECT_EQ(q.Pixel(2, 0), 0xFF000000u);
    EXPECT_EQ(q.Palette().size(), 2u);
}

TEST(BitmapFile, MalformedInputIsRefused) {
    // This file is 1158 bytes: 54 of headers, 1024 of colour table and 80 of pixels. The offsets
    // and cuts below refer to that layout.
    const std::vector<std::uint8_t> good = writeBitmapFile(pattern(16, 8));
    ASSERT_NO_THROW(reread(good));
    struct Case { const char* what; std::size_t at; int width; std::uint32_t value; };
    const Case cases[] = {
        {"magic", 0, 2, 0x4D43},
        {"header size", 14, 4, 20},
        {"width 0", 18, 4, 0},
        {"negative width", 18, 4, static_cast<std::uint32_t>(-13)},
        {"height 0", 22, 4, 0},
        {"width over the cap", 18, 4, MaxBitmapSide + 1},
        {"height at the lowest int", 22, 4, 0x80000000u},
        {"pixels over the cap", 22, 4, 30000},
        {"planes 2", 26, 2, 2},
        {"bpp 7", 28, 2, 7},
        {"bpp 0", 28, 2, 0},
        {"run-length compression", 30, 4, BI_RLE8},
        {"unknown compression", 30, 4, 99},
        {"bit fields at 8 bpp", 30, 4, BI_BITFIELDS},
    };
    for (const auto& c : cases) {
        auto bad = good;
        // The field width matters, since a 4-byte write at offset 26 or 28 would also overwrite
        // the neighbouring field.
        if (c.width == 2) set16(bad, c.at, static_cast<std::uint16_t>(c.value));
        else set32(bad, c.at, c.value);
        // A width that fits the cap but needs more bytes than the file holds fails too.
        EXPECT_THROW(reread(bad), EInvalidGraphic) << c.what;
    }
    // 53 is one byte short of the two headers, 300 falls inside the colour table, and the last cut
    // loses a single byte of row padding, which is refused as well.
    for (std::size_t cut : {std::size_t{0}, std::size_t{10}, std::size_t{17}, std::size_t{53}, std::size_t{300},
                            good.size() - 1}) {
        std::vector<std::uint8_t> shortFile(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_THROW(reread(shortFile), EInvalidGraphic) << "cut at " << cut;
    }
    // An offset of the bits that points outside the file falls back to "right after the
    // colour table".
    auto noOffset = good;
    set32(noOffset, 10, 0xFFFFFFF0u);
    EXPECT_EQ(reread(noOffset).Pixels(), reread(good).Pixels());
    // A failed load leaves the bitmap as it was.
    TBitmap keep = pattern(2, 1);
    // 100 bytes hold complete headers but only part of the colour table, so the failure comes
    // after the size is already known.
    TMemoryStream s(std::string(good.begin(), good.begin() + 100));
    EXPECT_THROW(keep.LoadFromStream(s), EInvalidGraphic);
    EXPECT_EQ(keep.Width(), 13);
}

TEST(BitmapFile, DeviceBitsArePaddedToTwoBytes) {
    // 10 pixels at 1 bpp take 2 bytes a row; the second row starts at byte 2.
    const std::uint8_t mono[] = {0xA0, 0x40, 0x00, 0xC0};
    // The highest bit is the leftmost pixel. 0xA0 0x40 sets pixels 0, 2 and 9; 0x00 0xC0 sets 8
    // and 9 in the second row. A set bit reads as white.
    const TBitmap m = bitmapFromDeviceBits(10, 2, 1, 1, mono, sizeof mono);
    const bool row0[10] = {1, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    for (int x = 0; x < 10; ++x) EXPECT_EQ(m.Pixel(x, 0), row0[x] ? pixOpaqueWhite : pixelRGB(0, 0, 0)) << x;
    EXPECT_EQ(m.Pixel(0, 1), pixelRGB(0, 0, 0));
    EXPECT_EQ(m.Pixel(7, 1), pixelRGB(0, 0, 0));
    EXPECT_EQ(m.Pixel(8, 1), pixOpaqueWhite);
    EXPECT_EQ(m.Pixel(9, 1), pixOpaqueWhite);
    // 3 pixels at 24 bpp: 9 bytes padded to 10, rows top first.
    std::uint8_t rgb[20] = {};
    // Byte 10 starts the second row, and its bytes are blue, green, red, so 0x30 ends up as blue.
    rgb[10] = 0x30, rgb[11] = 0x20, rgb[12] = 0x10;
    const TBitmap c = bitmapFromDeviceBits(3, 2, 1, 24, rgb, sizeof rgb);
    EXPECT_EQ(c.Pixel(0, 1), pixelRGB(0x10, 0x20, 0x30));
    EXPECT_EQ(c.Pixel(0, 0), pixelRGB(0, 0, 0));
    // 4 bpp reads the standard colours.
    const std::uint8_t four[] = {0x9C, 0xF0};
    // The high half of each byte comes first, giving indexes 9, 12 and 15; the last half byte is
    // unused.
    const TBitmap s = bitmapFromDeviceBits(3, 1, 1, 4, four, sizeof four);
    EXPECT_EQ(s.Pixel(0, 0), pixelFromColor(clRed));
    EXPECT_EQ(s.Pixel(1, 0), pixelFromColor(clBlue));
    EXPECT_EQ(s.Pixel(2, 0), pixelFromColor(clWhite));

    // Two padded rows of 10 bytes need 20, so 19 is one too few.
    EXPECT_THROW(bitmapFromDeviceBits(3, 2, 1, 24, rgb, 19), EInvalidGraphic);
    EXPECT_THROW(bitmapFromDeviceBits(3, 2, 4, 1, rgb, 20), EInvalidGraphic);
    EXPECT_THROW(bitmapFromDeviceBits(3, 2, 1, 2, rgb, 20), EInvalidGraphic);
    EXPECT_THROW(bitmapFromDeviceBits(0, 2, 1, 1, rgb, 20), EInvalidGraphic);
    // Device bits have no top-down form, so a negative height is an error here, unlike in a file.
    EXPECT_THROW(bitmapFromDeviceBits(3, -2, 1, 1, rgb, 20), EInvalidGraphic);
    EXPECT_THROW(bitmapFromDeviceBits(30000, 30000, 1, 1, rgb, 20), EInvalidGraphic);
    EXPECT_THROW(bitmapFromDeviceBits(3, 2, 1, 1, nullptr, 0), EInvalidGraphic);
}
