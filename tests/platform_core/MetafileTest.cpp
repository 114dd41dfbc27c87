/*
 * Checks how metafiles are loaded, measured, resized and saved, using files put together byte by
 * byte. The helpers write little-endian values, build a minimal Windows metafile and wrap loading
 * and saving into strings, so that whole files can be compared. The tests go from the placeable
 * header through plain Windows metafiles to enhanced ones, each with its own source for the size:
 * box, window extent or frame. Extreme frames and malformed files come last.
 */
#include <gtest/gtest.h>

#include <climits>

#include "platform/core/Bitmap.h"
#include "platform/core/Metafile.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"

namespace {

void put16(std::string& s, std::uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}
// Low word first, which together with put16 gives little-endian order: 0x464D4520 is written as 20
// 45 4D 46.
void put32(std::string& s, std::uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// A Windows metafile: its 18-byte header, a window-extent record, the end record.
std::string windowsMetafile(std::int16_t extX, std::int16_t extY) {
    std::string s;
    put16(s, 1);
    put16(s, 9);
    put16(s, 0x0300);
    // Sizes are counted in 16-bit words: 34 bytes are 17 words. The three parts are the header,
    // the extent record and the end record, so adding a record means changing this sum.
    put32(s, (18 + 10 + 6) / 2);
    put16(s, 0);
    put32(s, 5);
    put16(s, 0);
    put32(s, 5);                      // SetWindowExt: 5 words
    put16(s, 0x020C);
    // The record stores the vertical extent before the horizontal one, the reverse of this
    // function's parameters.
    put16(s, static_cast<std::uint16_t>(extY));
    put16(s, static_cast<std::uint16_t>(extX));
    put32(s, 3);                      // end of records
    put16(s, 0);
    return s;
}

std::string header(std::int16_t l, std::int16_t t, std::int16_t r, std::int16_t b, std::uint16_t inch) {
    const auto h = placeableMetafileHeader(l, t, r, b, inch);
    return std::string(h.begin(), h.end());
}

TMetafile load(const std::string& bytes) {
    TMemoryStream s(bytes);
    TMetafile m;
    m.LoadFromStream(s);
    return m;
}

std::string save(const TMetafile& m) {
    TMemoryStream s;
    m.SaveToStream(s);
    return s.AsString();
}

}  // namespace

TEST(Metafile, PlaceableHeaderBytes) {
    const std::uint8_t expected[22] = {0xD7, 0xCD, 0xC6, 0x9A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x64,
                                       0x00, 0x32, 0x00, 0xEC, 0x09, 0x00, 0x00, 0x00, 0x00, 0xAB, 0x5E};
    const auto h = placeableMetafileHeader(0, 0, 100, 50, 2540);
    EXPECT_EQ(std::vector<std::uint8_t>(h.begin(), h.end()), std::vector<std::uint8_t>(expected, expected + 22));
    // The checksum is the header's last word, stored low byte first, so 0x5EAB ends the table as
    // 0xAB, 0x5E.
    EXPECT_EQ(placeableChecksum(expected), 0x5EAB);
}

TEST(Metafile, PlaceableFileRoundTripsAndTheSizeGoesIntoTheBox) {
    const std::string records = windowsMetafile(400, 300);
    const std::string file = header(0, 0, 100, 50, 2540) + records;
    TMetafile m = load(file);
    EXPECT_FALSE(m.Enhanced());
    EXPECT_EQ(m.Width(), 100);
    EXPECT_EQ(m.Height(), 50);
    EXPECT_EQ(m.Inch(), 2540);
    // Data() holds the records alone; the placeable header is built again on saving.
    EXPECT_EQ(std::string(m.Data().begin(), m.Data().end()), records);
    EXPECT_EQ(save(m), file);
    // A box away from the origin is kept.
    const std::string moved = header(-10, 5, 90, 25, 1440) + records;
    // The size is the difference of the box edges: 90 - (-10) = 100 and 25 - 5 = 20. Saving must
    // still write the original edges, not a box moved to the origin.
    EXPECT_EQ(load(moved).Width(), 100);
    EXPECT_EQ(load(moved).Height(), 20);
    EXPECT_EQ(save(load(moved)), moved);
    // New sizes are written into the box; the data after byte 22 stays.
    int changes = 0;
    m.OnChange = [&](TObject*) { ++changes; };
    m.SetWidth(120);
    m.SetHeight(60);
    m.SetWidth(120);
    // Setting the width to 120 a second time changes nothing and so doesn't notify.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(save(m), header(0, 0, 120, 60, 2540) + records);
    m.SetWidth(70000);   // beyond the 16-bit box: saturates
    // Comparing all 22 bytes covers the checksum as well, which has to follow the new box.
    EXPECT_EQ(save(m).substr(0, 22), header(0, 0, 32767, 60, 2540));
}

TEST(Metafile, PlainAndEnhancedMetafiles) {
    // Without the placeable header: size from the window extent, Inch 0, written with 96.
    const std::string records = windowsMetafile(1200, 800);
    TMetafile m = load(records);
    EXPECT_EQ(m.Width(), 1200);
    EXPECT_EQ(m.Height(), 800);
    EXPECT_EQ(m.Inch(), 0);
    // The file had no placeable header, but saving adds one, with the records unchanged behind it.
    EXPECT_EQ(save(m), header(0, 0, 1200, 800, 96) + records);
    m.SetInch(96);
    EXPECT_EQ(m.Inch(), 96);

    // An enhanced metafile header with a 2540 x 1270 frame (hundredths of a millimetre).
    std::string emf;
    // The enhanced header starts with type and size, then bounds and frame with four values each,
    // which puts the signature at byte 40. The rest up to 88 bytes is zero.
    put32(emf, 1);
    put32(emf, 88);
    for (int i = 0; i < 4; ++i) put32(emf, 0);   // bounds
    put32(emf, 0);
    put32(emf, 0);
    put32(emf, 2540);
    put32(emf, 1270);
    put32(emf, 0x464D4520);
    emf.resize(88, '\0');
    const TMetafile e = load(emf);
    EXPECT_TRUE(e.Enhanced());
    // 2540 hundredths of a millimetre are one inch, or 96 pixels at 96 per inch; 1270 gives 48.
    EXPECT_EQ(e.Width(), 96);
    EXPECT_EQ(e.Height(), 48);
    EXPECT_EQ(save(e), emf);

    TMetafile copy;
    // The cast selects the overload for any graphic, which has to find out the real type at run
    // time: a metafile is copied, while a bitmap is refused below.
    copy.Assign(static_cast<const TGraphic&>(e));
    EXPECT_TRUE(copy.Enhanced());
    EXPECT_EQ(save(copy), emf);
    EXPECT_THROW(copy.Assign(static_cast<const TGraphic&>(TBitmap(1, 1))), EConvertError);
}

TEST(Metafile, EnhancedFrameBoundsAnywhereIn32BitsGiveTheirSizeWithoutOverflow) {
    struct Case {
        std::int32_t left, top, right, bottom;
        std::int32_t width, height;
    } cases[] = {
        {-2, 0, 0x7FFFFFFF, 0, 81164736, 0},              // an extent past 2^31
        {0, INT32_MIN, 0, INT32_MAX, 0, 162329473},       // the widest frame there is
        {INT32_MAX, 0, INT32_MIN, 0, -162329473, 0},
        {2540, 1270, 0, 0, -96, -48},                      // reversed frames keep their sign
    };
    // The difference of two edges can need 33 bits, so it has to be taken in a wider type before
    // scaling by 96 / 2540. The result is rounded to nearest: 4294967295 * 96 / 2540 =
    // 162329472.57 gives 162329473, with the sign kept for reversed frames.
    for (const Case& c : cases) {
        std::string emf;
        put32(emf, 1);
        put32(emf, 88);
        for (int i = 0; i < 4; ++i) put32(emf, 0);
        put32(emf, static_cast<std::uint32_t>(c.left));
        put32(emf, static_cast<std::uint32_t>(c.top));
        put32(emf, static_cast<std::uint32_t>(c.right));
        put32(emf, static_cast<std::uint32_t>(c.bottom));
        put32(emf, 0x464D4520);
        emf.resize(88, '\0');
        const TMetafile e = load(emf);
        EXPECT_EQ(e.Width(), c.width) << c.left << " " << c.right;
        EXPECT_EQ(e.Height(), c.height) << c.top << " " << c.bottom;
    }
}

TEST(Metafile, MalformedInputIsRefused) {
    const std::string good = header(0, 0, 10, 10, 96) + windowsMetafile(10, 10);
    const std::string cases[] = {
        "",
        "junk that is no metafile",
        good.substr(0, 22),                       // header only
        good.substr(0, 30),                       // records' header cut
        header(0, 0, 10, 10, 96) + "BM0123456789012345678",
        std::string("\x01\x00\x00\x00", 4) + std::string(80, '\0'),   // enhanced without signature
    };
    // One object is used for all cases, so each refused load also shows that the earlier picture
    // survives.
    TMetafile m = load(good);
    for (const auto& c : cases) {
        TMemoryStream s(c);
        EXPECT_THROW(m.LoadFromStream(s), EInvalidGraphic) << c.size();
        EXPECT_EQ(m.Width(), 10);   // unchanged
    }
    // A record list that runs past the end still loads (the size just is not found).
    std::string cut = windowsMetafile(10, 10);
    // Byte 18 is the low byte of the first record's size. Changing 5 to 0x7F claims 127 words, or
    // 254 bytes, in a 34-byte file, so the extent record can't be used.
    cut[18] = '\x7F';
    EXPECT_EQ(load(cut).Width(), 0);
}
