// The view setters: zoom and font scaling limits, the height and width setters in both
// resolution modes, word wrap and the option word.
#include "tests/engine/ViewFixture.h"

namespace {

class ViewSettersTest : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        Pars = Build({"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm nnnn"});
        T->SetWordWrap(true);
    }
    int Lines() const {
        int n = 0;
        for (PTLine l = T->FirstPar->FirstLine; l; l = l->Next) ++n;
        return n;
    }
    std::vector<PTParagraph> Pars;
};

TEST_F(ViewSettersTest, ZoomAndResizingIgnoreValuesBelowOne) {
    for (int bad : {0, -3}) {
        T->SetZooming(bad);
        T->SetResizing(bad);
        EXPECT_EQ(T->Zooming, 100);
        EXPECT_EQ(T->Resizing, 100);
    }
    EXPECT_EQ(T->GetXPixelsPerInch(), 96);
    T->SetZooming(150);
    EXPECT_EQ(T->GetXPixelsPerInch(), 144);
    EXPECT_EQ(T->GetYPixelsPerInch(), 144);
    EXPECT_FALSE(T->UpdateLock);
}

TEST_F(ViewSettersTest, ZoomRewrapsInNormalModeOnly) {
    const int before = Lines();
    T->SetZooming(200);
    // Characters are measured at the zoomed resolution only on a scaling device; the full
    // reformat is what the wrap width of the last full reformat shows.
    EXPECT_EQ(T->FullReformatWidth, T->WrapWidth);
    EXPECT_EQ(Lines(), before);
    T->SetScreenResMode(rm1440);
    const int layoutBefore = T->LayoutWidth;
    const int measured = T->MeasuredParCount;
    T->SetZooming(100);
    // rm1440 with word wrap: the view's width in layout units changed and the text was
    // re-wrapped at once, not at the next keystroke.
    EXPECT_EQ(T->LayoutWidth, layoutBefore * 2);
    EXPECT_EQ(T->WrapWidth, T->LayoutWidth);
    EXPECT_GT(T->MeasuredParCount, measured);
}

TEST_F(ViewSettersTest, BackFromTwipsTheTextMeasuresInScreenPixelsAgain) {
    auto heights = [&] {
        std::vector<int> h;
        for (PTLine l = T->FirstPar->FirstLine; l; l = l->Next) h.push_back(l->Height);
        return h;
    };
    const std::vector<int> before = heights();
    const std::int32_t width = T->WrapWidth;
    T->SetScreenResMode(rm1440);
    T->ReformatAll();
    ASSERT_NE(T->Canvas->GetMapMode(), MM_TEXT);
    T->SetScreenResMode(rmNormal);
    T->ReformatAll();
    // The twips mapping is gone from the canvas: lines measure as they did.
    EXPECT_EQ(T->Canvas->GetMapMode(), MM_TEXT);
    EXPECT_EQ(heights(), before);
    EXPECT_EQ(T->WrapWidth, width);
}

TEST_F(ViewSettersTest, HeightRoundTripInTwips) {
    T->SetScreenResMode(rm1440);
    ASSERT_EQ(T->LayoutPPI, 1440);
    T->SetLayoutHeight(1000);
    EXPECT_EQ(T->ScreenHeight, 67);
    EXPECT_EQ(T->LayoutHeight, 1005);
    T->SetScreenHeight(20);
    EXPECT_EQ(T->LayoutHeight, 300);
}

TEST_F(ViewSettersTest, WidthSetters) {
    T->SetLayoutWidth(200);
    EXPECT_EQ(T->ScreenWidth, 200);
    EXPECT_EQ(T->WrapWidth, 200);
    const int narrow = Lines();
    T->SetLayoutWidth(400);
    EXPECT_LT(Lines(), narrow);
    // The same width re-wraps when the last full reformat used another wrap width.
    T->FullReformatWidth = 1;
    T->SetLayoutWidth(400);
    EXPECT_EQ(T->FullReformatWidth, 400);
    // Widening to the wrap width scrolls a scrolled text back.
    T->SetWordWrap(false);
    T->HorzScroll = -50;
    T->SetLayoutWidth(T->WrapWidth + 10);
    EXPECT_EQ(T->HorzScroll, 0);
    T->SetScreenWidth(300);
    EXPECT_EQ(T->LayoutWidth, 300);
}

TEST_F(ViewSettersTest, WordWrapOnResetsTheHorizontalScroll) {
    T->SetWordWrap(false);
    T->HorzScroll = -40;
    T->SetWordWrap(true);
    EXPECT_EQ(T->HorzScroll, 0);
    EXPECT_EQ(T->WrapWidth, 400);
    EXPECT_EQ(T->FullReformatWidth, 400);
}

TEST_F(ViewSettersTest, OptionFlags) {
    int painted = 0;
    T->OnPaintMargins = [&](TObject*) { ++painted; };
    T->SetOptionFlags(T->OptionFlags);
    EXPECT_EQ(painted, 1);   // the current value still repaints
    T->SetOptionFlags(T->OptionFlags | wpoNoCanvas);
    EXPECT_EQ(painted, 1);
    // Leaving measure-only mode re-reads the resolution and re-wraps everything.
    T->Header.XRes = 0;
    T->FullReformatWidth = 1;
    T->SetOptionFlags(T->OptionFlags & ~wpoNoCanvas);
    EXPECT_EQ(T->Header.XRes, 96);
    EXPECT_EQ(T->FullReformatWidth, T->WrapWidth);
    // Without a canvas the text stays measure-only.
    T->SetOptionFlags(T->OptionFlags | wpoNoCanvas);
    T->Canvas = nullptr;
    T->SetOptionFlags(T->OptionFlags & ~wpoNoCanvas);
    EXPECT_EQ(T->Header.XRes, 96);
}

}  // namespace
