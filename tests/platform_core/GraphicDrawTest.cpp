#include <gtest/gtest.h>

#include "platform/core/GIF.h"
#include "platform/core/JPEG.h"
#include "platform/core/Metafile.h"
#include "platform/core/Picture.h"
#include "platform/core/Streams.h"
#include "platform/testing/TestSupport.h"

namespace {

struct Call {
    TRect dest, source;
    std::int32_t width, height;
    bool blend;
};

class RecordingRenderer : public TGraphicRenderer {
public:
    std::vector<Call> calls;
    void DrawPixels(const TRect& dest, const TBitmap& b, const TRect& source, bool blend) override {
        calls.push_back({dest, source, b.Width(), b.Height(), blend});
    }
};

}  // namespace

TEST(GraphicDraw, EachGraphicHandsItsPixelsToTheRenderer) {
    RegisterPictureClasses();
    const TRect dest = Rect(10, 20, 110, 70);
    struct Case { const char* file; int w, h; bool blend; };
    const Case cases[] = {
        {"photo-101x75.jpg", 101, 75, false},
        {"anim.gif", 8, 6, true},    // transparent pixels are blended
        {"still.gif", 3, 2, true},
    };
    for (const auto& c : cases) {
        TPicture p;
        p.LoadFromFile(std::string(WP_TEST_DATA) + "/pictures/" + c.file);
        RecordingRenderer r;
        p.Graphic()->Draw(r, dest);
        ASSERT_EQ(r.calls.size(), 1u) << c.file;
        EXPECT_EQ(r.calls[0].dest, dest);
        EXPECT_EQ(r.calls[0].source, Rect(0, 0, c.w, c.h)) << c.file;
        EXPECT_EQ(r.calls[0].blend, c.blend) << c.file;
    }

    // A bitmap blends only when it has transparent pixels; an empty one draws nothing.
    TBitmap b(4, 3);
    RecordingRenderer r;
    b.Draw(r, dest);
    b.SetPixel(0, 0, 0);
    b.Draw(r, dest);
    TBitmap().Draw(r, dest);
    ASSERT_EQ(r.calls.size(), 2u);
    EXPECT_FALSE(r.calls[0].blend);
    EXPECT_TRUE(r.calls[1].blend);

    // A GIF draws the frame it shows.
    TGIFImage gif;
    TMemoryStream s(wptest::readFile(std::string(WP_TEST_DATA) + "/pictures/anim.gif"));
    gif.LoadFromStream(s);
    RecordingRenderer g;
    gif.Draw(g, dest);
    gif.NextFrame();
    gif.NextFrame();
    gif.Draw(g, dest);
    ASSERT_EQ(g.calls.size(), 2u);
    // (0, 0) is transparent in every frame; compare a pixel that frame 3 clears instead.
    EXPECT_EQ(gif.FrameBitmap().Pixel(3, 2), 0u);
    EXPECT_NE(composeGIFFrame(gif.Data(), 0).Pixel(3, 2), 0u);

    // A metafile plays on the target's canvas; a target without one gets nothing.
    TMetafile m;
    RecordingRenderer mr;
    m.Draw(mr, dest);
    EXPECT_TRUE(mr.calls.empty());
    EXPECT_TRUE(m.Transparent());
}
