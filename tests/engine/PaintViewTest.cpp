// The frame of view painting: which paints draw at all, the order within a rectangle, the
// area below the text, the one-page cut and the conversion of window pixels.
#include <gtest/gtest.h>

#include "PaintFixture.h"

namespace {

class PaintView : public PaintFixture {};

// The fixture logs callbacks while the device records draw calls, so the order across the two is
// read by writing the number of texts drawn so far into the caret entries. "hide0" means the caret
// went before the first text, "show2" that it came back after both lines.
TEST_F(PaintView, RectanglePaintsCaretFrameLinesAreaBelowAndMarginsInOrder) {
    Build({"one", "two"});
    Dev.Clear();
    T->OnHideCaret = [this](TObject*) {
        Log.push_back("hide" + std::to_string(Texts().size()));
    };
    T->OnShowCaret = [this](TObject*) { Log.push_back("show" + std::to_string(Texts().size())); };
    T->PaintRect(0, 0, 200, 100);
    EXPECT_EQ(TextStrings(), (std::vector<std::string>{"one", "two"}));
    ASSERT_GE(Log.size(), 3u);
    EXPECT_EQ(Log.front(), "hide0");
    EXPECT_EQ(Log[Log.size() - 2], "margins");
    EXPECT_EQ(Log.back(), "show2");
    // Lines at y 0 and 16 on the base line; the rest of the rectangle in the view's colour.
    const auto texts = Texts();
    // The base line lies 13 below the top of a line and lines are 16 high: 0 + 13 = 13, then 16 +
    // 13 = 29.
    EXPECT_EQ(texts[0].Origin, (TPoint{0, 13}));
    EXPECT_EQ(texts[1].Origin, (TPoint{0, 29}));
    const TDrawCall& last = Dev.Calls().back();
    ASSERT_EQ(last.Kind, TDrawKind::FillRect);
    // Two lines of 16 end at 32, so the fill runs from there to the bottom of the rectangle at
    // 100.
    EXPECT_EQ(last.Rect, (TRect{0, 32, 200, 100}));
    EXPECT_EQ(last.Color, T->Color);
}

TEST_F(PaintView, NothingIsFilledBelowTheTextWhenTransparentOrColouredOnly) {
    Build({"one", "two"});
    for (std::uint32_t bit : {wpoTransparent, wpoColoredBackgroundOnly}) {
        T->OptionFlags |= bit;
        Dev.Clear();
        T->PaintRect(0, 0, 200, 100);
        // Fills behind the two lines are still allowed. What must not appear is a fill that starts
        // at 32 or lower, where the text has ended.
        for (const TDrawCall& f : Fills()) EXPECT_LT(f.Rect.Top, 32) << std::hex << bit;
        // The bit is taken off again so that the second pass tests the other option alone.
        T->OptionFlags &= ~bit;
    }
}

TEST_F(PaintView, AreaBelowStartsAtTheRectangleWhenNoLineMeetsIt) {
    Build({"one"});
    Dev.Clear();
    // The arguments are left, top, width and height, while the recorded rectangle holds edges: 50
    // + 30 gives the bottom of 80. The single line ends at 16, yet the fill must start at 50 and
    // not paint above the requested rectangle.
    T->PaintRect(0, 50, 200, 30);
    EXPECT_TRUE(Texts().empty());
    const auto fills = Fills();
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].Rect, (TRect{0, 50, 200, 80}));
}

TEST_F(PaintView, EmptyRectangleFiresNothingAndDrawsNothing) {
    Build({"one"});
    Dev.Clear();
    // No width, then no height: either one is enough to stop the call before the caret is hidden.
    T->PaintRect(0, 0, 0, 50);
    T->PaintRect(0, 0, 50, 0);
    EXPECT_TRUE(Log.empty());
    EXPECT_TRUE(Dev.Calls().empty());
}

TEST_F(PaintView, PaintRefusesWhileBusySuppressedLockedOrWithoutCanvas) {
    Build({"one"});
    struct Case {
        const char* name;
        // A pointer to the member that blocks painting, or null where an option bit does it
        // instead.
        bool TWPRTFTextPaint::*flag;
        std::uint32_t option;
    };
    const Case cases[] = {{"Busy", &TWPRTFTextPaint::Busy, 0},
                          {"PaintSuppressed", &TWPRTFTextPaint::PaintSuppressed, 0},
                          {"UpdateLock", &TWPRTFTextPaint::UpdateLock, 0},
                          {"0x400", nullptr, wpoNoCanvas}};
    for (const Case& c : cases) {
        Dev.Clear();
        Log.clear();
        if (c.flag) (T.get()->*c.flag) = true;
        const std::uint32_t old = T->OptionFlags;
        T->OptionFlags |= c.option;
        T->Paint();
        // Both entry points are tried, since each has to refuse by itself, and before any callback
        // fires: a caret hidden without being shown again would stay hidden.
        T->PaintRect(0, 0, 200, 100);
        EXPECT_TRUE(Dev.Calls().empty()) << c.name;
        EXPECT_TRUE(Log.empty()) << c.name;
        if (c.flag) (T.get()->*c.flag) = false;
        T->OptionFlags = old;
    }
    // With all the conditions lifted the same view paints again, which shows that the empty
    // results above came from the flags and that a refused call leaves nothing blocked.
    Dev.Clear();
    T->Paint();
    EXPECT_EQ(TextStrings(), (std::vector<std::string>{"one"}));
}

TEST_F(PaintView, RenderingPageSkipsTheLinesButPaintsMarginsAndCaret) {
    Build({"one"});
    T->OptionFlags |= wpoRenderingPage;
    Dev.Clear();
    T->PaintRect(0, 0, 200, 100);
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(Log, (std::vector<std::string>{"hide", "margins", "show"}));
}

TEST_F(PaintView, InvisibleOrEmptyViewPaintsNoLinesButTheIndentLine) {
    Build({"one"});
    T->ViewVisible = false;
    T->ShowIndentLine = true;
    T->IndentLineX = 57;
    T->ScreenHeight = 90;
    // The indent line is held in screen coordinates. This conversion takes 7 off, so 57 is drawn
    // at 50.
    T->OnScreenToClient = [](TPoint p) { return TPoint{p.X - 7, p.Y}; };
    Dev.Clear();
    T->Paint();
    EXPECT_TRUE(Texts().empty());
    const auto strokes = Strokes();
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0].Points.front(), (TPoint{50, 0}));
    EXPECT_EQ(strokes[0].Points.back().X, 50);
    // The stroke has to reach at least the last pixel row of a view 90 high.
    EXPECT_GE(strokes[0].Points.back().Y, 89);
    EXPECT_EQ(strokes[0].State.Pen.Style, psDot);
    EXPECT_EQ(strokes[0].State.Pen.Color, clBlack);
}

TEST_F(PaintView, OnePageStopsAtThePageStartAfterThreeLines) {
    std::vector<std::string> texts;
    for (int k = 0; k < 10; ++k) texts.push_back(std::string(1, static_cast<char>('a' + k)));
    auto pars = Build(texts);
    // Ten lines of 16 need 160, so the height cannot be what shortens the output.
    T->LayoutHeight = 400;
    // Page starts set by the layout are cleared first, which leaves just the two set below. The
    // one at "c" has two lines drawn before it and does not stop the painting; the one at "h"
    // comes after seven and does.
    for (PTParagraph p : pars) p->FirstLine->Flags &= ~lnPageStart;
    pars[2]->FirstLine->Flags |= lnPageStart;
    pars[7]->FirstLine->Flags |= lnPageStart;
    T->OptionFlags |= wpoOnePage;
    Dev.Clear();
    T->PaintRect(0, 0, 200, 400);
    EXPECT_EQ(Dev.AllText(), "abcdefg");
}

TEST_F(PaintView, WindowPixelsBecomeLayoutUnitsInTwipsMode) {
    T->ScreenResMode = rm1440;
    T->ScreenWidth = 300;
    T->ScreenHeight = 300;
    T->UpdateResolution();
    // A paint rectangle is seen through the area below the text: the fill starts at the
    // rectangle's top and spans its width, in layout units.
    T->FirstPar->FirstLine->Y = 100000;   // no line meets the strip
    Dev.Clear();
    T->OnPaintMargins = nullptr;
    T->PaintArea(0, 10, 300, 20);
    const auto fills = Fills();
    ASSERT_EQ(fills.size(), 1u);
    // 150..450 twips at 15 twips a pixel: device pixels 10..30.
    EXPECT_EQ(fills[0].Rect, (TRect{0, 10, 300, 30}));
}

TEST_F(PaintView, BothResolutionModesAtAnyZoomPaintTheSameDevicePixels) {
    // The recording device measures every font alike, so the picture must not change.
    struct Case {
        TWPScreenResMode mode;
        std::int32_t zoom;
    };
    for (const Case c : {Case{rmNormal, 100}, Case{rmNormal, 200}, Case{rm1440, 100}, Case{rm1440, 200}}) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " " << c.zoom);
        // Run by hand for each combination, so that text and settings of the previous pass do not
        // carry over.
        SetUp();
        T->ScreenResMode = c.mode;
        T->Zooming = c.zoom;
        T->ScreenWidth = 200;
        T->ScreenHeight = 100;
        T->UpdateResolution();
        if (c.mode == rmNormal) T->LayoutHeight = 100;
        // The wrap width is kept in layout units, so the 200 pixels are converted under the mode
        // and zoom just set.
        SetWrapWidth(T->ScaleToLayout(200));
        auto pars = Build({"ab", "cd"});
        // Underlining the first character alone splits "cd" into two runs. That makes three texts
        // in all, with "d" starting 10 pixels along, after the advance of "c".
        pars[1]->FirstLine->Attrs[0].Style |= afsUnderline;
        Dev.Clear();
        T->Paint();
        const auto texts = Texts();
        ASSERT_EQ(texts.size(), 3u);
        EXPECT_EQ(texts[0].Origin, (TPoint{0, 13}));
        EXPECT_EQ(texts[1].Origin, (TPoint{0, 29}));
        EXPECT_EQ(texts[2].Origin, (TPoint{10, 29}));
        EXPECT_EQ(texts[1].Advances, (std::vector<std::int32_t>{10}));
        const auto strokes = Strokes();
        ASSERT_EQ(strokes.size(), 1u);
        EXPECT_EQ(strokes[0].Points.front(), (TPoint{0, 31}));   // 2 px under the base line
        EXPECT_EQ(strokes[0].Points.back(), (TPoint{10, 31}));
        const TDrawCall below = Fills().back();
        EXPECT_EQ(below.Rect, (TRect{0, 32, 200, 100}));
    }
}

}  // namespace
