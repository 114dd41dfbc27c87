/*
 * Runs the JPEG decoder over small fixture pictures and checks sizes, colours, error messages and
 * the image class built on it. The helpers turn a fixture into bytes, find a marker to cut or
 * patch at, and turn a thrown error into text. Good files go through every scale and colour model
 * first; damaged ones are then made by altering a good file in memory. The last test covers the
 * image object, which has to keep the original bytes through rescaling, saving, copying and a
 * failed load.
 */
#include <gtest/gtest.h>

#include "platform/core/JPEG.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/testing/TestSupport.h"

namespace {

std::vector<std::uint8_t> fixture(const char* name) {
    const std::string s = wptest::readFile(std::string(WP_TEST_DATA) + "/pictures/" + name);
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

// Gives the index of the 0xFF byte of the first match, or the buffer's size when there is none, so
// callers assert the result is below size() before using it. Writing the bound as i + 1 < size
// keeps an empty buffer from wrapping below zero.
std::size_t findMarker(const std::vector<std::uint8_t>& b, std::uint8_t marker) {
    for (std::size_t i = 0; i + 1 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == marker) return i;
    return b.size();
}

// Only EInvalidGraphic is turned into text. Another exception type escapes and fails the calling
// test, so the error class is checked along with the message.
std::string errorOf(const std::vector<std::uint8_t>& bytes) {
    try {
        decodeJPEG(bytes.data(), bytes.size());
    } catch (const EInvalidGraphic& e) {
        return e.Message();
    }
    return "";
}

}  // namespace

TEST(JPEG, DecodesAtEachScaleWithTheRoundedUpSize) {
    struct Case { TJPEGScale scale; int w, h; };
    // Each side is divided by the scale and rounded up: 101 / 8 = 12.6 gives 13, and 75 / 8 = 9.4
    // gives 10.
    const Case cases[] = {{jsFullSize, 101, 75}, {jsHalf, 51, 38}, {jsQuarter, 26, 19}, {jsEighth, 13, 10}};
    for (const char* name : {"photo-101x75.jpg", "progressive-101x75.jpg"}) {
        const auto bytes = fixture(name);
        for (const auto& c : cases) {
            const TJPEGResult r = decodeJPEG(bytes.data(), bytes.size(), c.scale);
            EXPECT_EQ(r.Bitmap.Width(), c.w) << name << " scale " << c.scale;
            EXPECT_EQ(r.Bitmap.Height(), c.h) << name << " scale " << c.scale;
            EXPECT_EQ(r.WarningCount, 0);
        }
    }
    // Both temporary vectors live until the full expression ends, so the pointer stays valid
    // during the call.
    EXPECT_FALSE(readJPEGHeader(fixture("photo-101x75.jpg").data(), fixture("photo-101x75.jpg").size()).Progressive);
    const auto p = fixture("progressive-101x75.jpg");
    const TJPEGInfo info = readJPEGHeader(p.data(), p.size());
    EXPECT_TRUE(info.Progressive);
    EXPECT_EQ(info.Width, 101);
    EXPECT_EQ(info.Height, 75);
}

TEST(JPEG, ColoursComeOutAsRGB) {
    // The fixture is a gradient: red grows to the right, green downwards, blue 128.
    const auto photo = fixture("photo-101x75.jpg");
    const TBitmap b = decodeJPEG(photo.data(), photo.size()).Bitmap;
    // The expected values follow the gradient: at (50, 37) red is 50 * 255 / 100 = 127 and green
    // 37 * 255 / 74 = 127. The margin of 6 allows for lossy compression.
    for (auto [x, y] : {std::pair{10, 10}, std::pair{50, 37}, std::pair{90, 70}}) {
        const TPixel p = b.Pixel(x, y);
        EXPECT_NEAR(pixelR(p), x * 255 / 100, 6) << x << "," << y;
        EXPECT_NEAR(pixelG(p), y * 255 / 74, 6);
        EXPECT_NEAR(pixelB(p), 128, 6);
        EXPECT_EQ(pixelA(p), 0xFF);
    }
    const auto gray = fixture("gray-16x8.jpg");
    const TJPEGResult g = decodeJPEG(gray.data(), gray.size());
    EXPECT_TRUE(g.Info.Grayscale);
    for (int x = 0; x < 16; ++x) {
        const TPixel p = g.Bitmap.Pixel(x, 3);
        EXPECT_EQ(pixelR(p), pixelG(p));
        EXPECT_EQ(pixelG(p), pixelB(p));
        EXPECT_NEAR(pixelR(p), x * 16, 8);
    }
    // CMYK and YCCK: left half red, right half blue.
    for (const char* name : {"cmyk-16x16.jpg", "ycck-16x16.jpg"}) {
        const auto bytes = fixture(name);
        const TJPEGResult c = decodeJPEG(bytes.data(), bytes.size());
        EXPECT_TRUE(c.Info.CMYK) << name;
        // Columns 3 and 12 lie well inside their halves, away from the colour edge between columns
        // 7 and 8.
        const TPixel left = c.Bitmap.Pixel(3, 8), right = c.Bitmap.Pixel(12, 8);
        EXPECT_NEAR(pixelR(left), 255, 4) << name;
        EXPECT_NEAR(pixelG(left), 0, 4);
        EXPECT_NEAR(pixelB(left), 0, 4);
        EXPECT_NEAR(pixelR(right), 0, 4) << name;
        EXPECT_NEAR(pixelB(right), 255, 4);
    }
}

TEST(JPEG, DamagedInputReportsAnErrorAndTheProcessGoesOn) {
    const auto good = fixture("photo-101x75.jpg");
    // Start of scan: the bytes before it are the headers. The first case ends just before this
    // marker, so the decoder meets a file without a scan.
    const std::size_t sos = findMarker(good, 0xDA);
    ASSERT_LT(sos, good.size());
    std::vector<std::uint8_t> junk = {'B', 'M', 1, 2, 3, 4, 5, 6};
    struct Case { const char* what; std::vector<std::uint8_t> bytes; const char* says; };
    const Case cases[] = {
        {"cut in the headers", std::vector<std::uint8_t>(good.begin(), good.begin() + sos), "SOS"},
        {"30 bytes", std::vector<std::uint8_t>(good.begin(), good.begin() + 30), "no image"},
        {"junk", junk, "Not a JPEG file"},
        {"empty", {}, "empty"},
    };
    for (const auto& c : cases) EXPECT_NE(errorOf(c.bytes).find(c.says), std::string::npos) << c.what << ": " << errorOf(c.bytes);

    // A size beyond the caps is refused before any pixel is allocated.
    auto huge = good;
    const std::size_t sof = findMarker(huge, 0xC0);
    ASSERT_LT(sof, huge.size());
    // The height is stored high byte first, after the marker (2 bytes), the segment length (2) and
    // the precision (1), hence offsets 5 and 6; 0xEA60 is 60000.
    huge[sof + 5] = 0xEA, huge[sof + 6] = 0x60;   // height 60000
    EXPECT_NE(errorOf(huge).find("too large"), std::string::npos) << errorOf(huge);

    // Cut inside the scan: still a picture, with warnings.
    const std::vector<std::uint8_t> half(good.begin(), good.begin() + (sos + good.size()) / 2);
    const TJPEGResult r = decodeJPEG(half.data(), half.size());
    EXPECT_EQ(r.Bitmap.Width(), 101);
    EXPECT_GT(r.WarningCount, 0);
    EXPECT_FALSE(r.Warnings.empty());
}

TEST(JPEG, ImageKeepsItsBytesAndRescales) {
    const auto bytes = fixture("progressive-101x75.jpg");
    TJPEGImage j;
    EXPECT_TRUE(j.Empty());
    // Set while the image is empty and before OnChange is attached, so it applies to the coming
    // load and isn't counted. The two changes counted below are the load and the return to full
    // size.
    j.SetScale(jsQuarter);
    TMemoryStream in(std::string(bytes.begin(), bytes.end()));
    int changes = 0;
    j.OnChange = [&](TObject*) { ++changes; };
    j.LoadFromStream(in);
    EXPECT_EQ(j.Width(), 26);
    EXPECT_EQ(j.Height(), 19);
    EXPECT_TRUE(j.ProgressiveEncoding());
    j.SetScale(jsFullSize);
    EXPECT_EQ(j.Width(), 101);
    EXPECT_EQ(changes, 2);
    TMemoryStream out;
    j.SaveToStream(out);
    // Saving gives back the loaded file byte for byte, whatever scales were used in between.
    EXPECT_EQ(out.Bytes(), bytes);

    TJPEGImage copy;
    copy.Assign(j);
    EXPECT_EQ(copy.Bitmap().Pixels(), j.Bitmap().Pixels());
    // A damaged file leaves the image as it was.
    TMemoryStream bad(std::string("\xFF\xD8\xFF", 3));
    // The load must fail before it replaces anything: the size and the stored bytes are both
    // compared with the earlier picture afterwards.
    EXPECT_THROW(copy.LoadFromStream(bad), EInvalidGraphic);
    EXPECT_EQ(copy.Width(), 101);
    EXPECT_EQ(copy.Data(), bytes);
}
