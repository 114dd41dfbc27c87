#include <gtest/gtest.h>

#include "platform/core/GIF.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/testing/TestSupport.h"

namespace {

std::vector<std::uint8_t> fixture(const char* name) {
    const std::string s = wptest::readFile(std::string(WP_TEST_DATA) + "/pictures/" + name);
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

TGIFData load(const char* name) {
    const auto b = fixture(name);
    return decodeGIF(b.data(), b.size());
}

// One letter a pixel: . transparent, R red, G green, B blue, K black.
std::vector<std::string> picture(const TBitmap& b) {
    std::vector<std::string> rows;
    for (int y = 0; y < b.Height(); ++y) {
        std::string row;
        for (int x = 0; x < b.Width(); ++x) {
            const TPixel p = b.Pixel(x, y);
            row += pixelA(p) == 0               ? '.'
                   : p == pixelRGB(255, 0, 0)   ? 'R'
                   : p == pixelRGB(0, 255, 0)   ? 'G'
                   : p == pixelRGB(0, 0, 255)   ? 'B'
                   : p == pixelRGB(0, 0, 0)     ? 'K'
                                                : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

// anim.gif (made by make_fixtures.cpp): an 8 x 6 screen, loop forever, transparent index 0;
// frame 1 red over the screen, disposal 1; frame 2 green at (2, 1) 4 x 5, interlaced,
// disposal 2; frame 3 blue at (6, 4) 4 x 3 with its own table, disposal 3. Every frame has
// index 0 at its top-left pixel, and its odd rows end in another colour.
TEST(GIF, FramesDelaysLoopAndDisposalReadBack) {
    const TGIFData g = load("anim.gif");
    EXPECT_EQ(g.Width, 8);
    EXPECT_EQ(g.Height, 6);
    EXPECT_EQ(g.LoopCount, 0);
    EXPECT_TRUE(g.Error.empty());
    ASSERT_EQ(g.Frames.size(), 3u);
    struct Expect { int stored, ms; TGIFDisposal disposal; bool interlaced; TRect bounds; };
    const Expect e[] = {{10, 100, gdLeave, false, Rect(0, 0, 8, 6)},
                        {25, 250, gdBackground, true, Rect(2, 1, 6, 6)},
                        {50, 500, gdPrevious, false, Rect(6, 4, 10, 7)}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g.Frames[i].StoredDelay, e[i].stored);
        EXPECT_EQ(g.Frames[i].DelayMs, e[i].ms);
        EXPECT_EQ(g.Frames[i].Disposal, e[i].disposal);
        EXPECT_EQ(g.Frames[i].TransparentIndex, 0);
        EXPECT_EQ(g.Frames[i].Interlaced, e[i].interlaced);
        EXPECT_EQ(g.Frames[i].Bounds, e[i].bounds);
    }
    // Single frame, stored delay 0, no loop block, no transparency.
    const TGIFData s = load("still.gif");
    ASSERT_EQ(s.Frames.size(), 1u);
    EXPECT_EQ(s.Frames[0].StoredDelay, 0);
    EXPECT_EQ(s.Frames[0].DelayMs, GIFZeroDelayMs);
    EXPECT_EQ(s.Frames[0].TransparentIndex, -1);
    EXPECT_EQ(s.LoopCount, -1);
    EXPECT_EQ(picture(composeGIFFrame(s, 0)), (std::vector<std::string>{"KBB", "BBR"}));
}

TEST(GIF, FramesAreComposedOnTheScreen) {
    const TGIFData g = load("anim.gif");
    const std::vector<std::string> expected[3] = {
        {".RRRRRRR", "RRRRRRRG", "RRRRRRRR", "RRRRRRRG", "RRRRRRRR", "RRRRRRRG"},
        // frame 2 over frame 1; its transparent corner and odd rows' ends show red
        {".RRRRRRR", "RRRGGGRG", "RRGGGRRR", "RRGGGGRG", "RRGGGRRR", "RRGGGGRG"},
        // frame 2's area cleared to transparent, frame 3 clipped to the screen's corner
        {".RRRRRRR", "RR....RG", "RR....RR", "RR....RG", "RR....RB", "RR....BB"},
    };
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(picture(composeGIFFrame(g, i)), expected[i]) << "frame " << i;

    // Stepping forward, jumping back and wrapping all give the same pixels.
    TGIFImage img;
    TMemoryStream s(wptest::readFile(std::string(WP_TEST_DATA) + "/pictures/anim.gif"));
    img.LoadFromStream(s);
    const int order[] = {2, 1, 0, 2, 0, 1};
    for (int i : order) {
        img.SetCurrentFrame(static_cast<std::size_t>(i));
        EXPECT_EQ(picture(img.FrameBitmap()), expected[i]) << "frame " << i;
    }
    EXPECT_TRUE(img.Transparent());
}

TEST(GIF, DamageKeepsTheFramesBeforeIt) {
    const TGIFData full = load("anim.gif");
    const TGIFData cut = load("anim-cut.gif");   // ends inside frame 2
    ASSERT_EQ(cut.Frames.size(), 1u);
    EXPECT_FALSE(cut.Error.empty());
    EXPECT_EQ(cut.Frames[0].Indices, full.Frames[0].Indices);
    EXPECT_EQ(composeGIFFrame(cut, 0).Pixels(), composeGIFFrame(full, 0).Pixels());
    EXPECT_EQ(cut.LoopCount, 0);

    const auto bytes = fixture("anim.gif");
    struct Case { const char* what; std::vector<std::uint8_t> data; const char* says; };
    const Case cases[] = {
        {"junk", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "not in GIF format"},
        {"13-byte header", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 13), "screen descriptor"},
        {"header and screen only", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 25), ""},
        {"empty", {}, ""},
    };
    for (const auto& c : cases) {
        try {
            decodeGIF(c.data.data(), c.data.size());
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const EInvalidGraphic& e) {
            EXPECT_NE(e.Message().find(c.says), std::string::npos) << c.what << ": " << e.Message();
            EXPECT_FALSE(e.Message().empty());
        }
    }
    // Every cut of the file either gives the first frames or fails cleanly.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        try {
            const TGIFData g = decodeGIF(bytes.data(), n);
            EXPECT_LE(g.Frames.size(), 3u);
        } catch (const EInvalidGraphic&) {
        }
    }
}

TEST(GIF, AnimationSteppedByTimeAndByTimer) {
    const TGIFData g = load("anim.gif");   // 100 + 250 + 500 = 850 ms a run, forever
    struct Case { std::int64_t ms; std::size_t frame; };
    const Case forever[] = {{0, 0}, {99, 0}, {100, 1}, {349, 1}, {350, 2}, {849, 2}, {850, 0}, {850 * 7 + 120, 1}};
    for (const auto& c : forever) EXPECT_EQ(gifFrameAt(g, c.ms), c.frame) << c.ms;

    TGIFData twice = g;
    twice.LoopCount = 1;    // one repeat: two runs, then the last frame stays
    TGIFData once = g;
    once.LoopCount = -1;    // no loop block: one run
    EXPECT_EQ(gifFrameAt(twice, 850 + 100), 1u);
    EXPECT_EQ(gifFrameAt(twice, 1700), 2u);
    EXPECT_EQ(gifFrameAt(twice, 100000), 2u);
    EXPECT_EQ(gifFrameAt(once, 850), 2u);

    TGIFImage img;
    TMemoryStream s(wptest::readFile(std::string(WP_TEST_DATA) + "/pictures/anim.gif"));
    img.LoadFromStream(s);
    int repaints = 0;
    img.OnChange = [&](TObject*) { ++repaints; };
    const int delays[] = {250, 500, 100, 250};
    for (int d : delays) EXPECT_EQ(img.NextFrame(), d);
    EXPECT_EQ(img.CurrentFrame(), 1u);
    EXPECT_EQ(repaints, 4);
    img.Rewind();
    EXPECT_EQ(img.CurrentFrame(), 0u);

    TGIFImage still;
    TMemoryStream t(wptest::readFile(std::string(WP_TEST_DATA) + "/pictures/still.gif"));
    still.LoadFromStream(t);
    EXPECT_EQ(still.NextFrame(), -1);
    EXPECT_FALSE(still.Transparent());
    TMemoryStream out;
    still.SaveToStream(out);
    EXPECT_EQ(out.AsString(), t.AsString());
}
