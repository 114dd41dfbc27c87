// The edit control's view entries: the two magnifications, the scroll bars with their
// divided ranges (also over a 2,000-page text in twips), the background picture, rendering
// body lines into another canvas, and the print entry on the recording printer.
#include <QScrollBar>
#include <memory>
#include <string>

#include "EditorFixture.h"
#include "engine/WPMessages.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Canvas.h"
#include "platform/core/Metafile.h"
#include "platform/core/Picture.h"
#include "platform/core/Printer.h"
#include "platform/core/SysUtils.h"
#include "platform/testing/RecordingDevice.h"
#include "platform/testing/RecordingPrinter.h"

using namespace edtest;

namespace {

using ViewTest = EditorTest;

std::string Lines(int n, const char* text) {
    std::string s;
    for (int i = 0; i < n; ++i) s += std::string(text) + "\r\n";
    return s;
}

TEST_F(ViewTest, ZoomAndFontMagnificationKeepTheirLimits) {
    struct Case {
        int in, out;
    };
    const Case cases[] = {{5, 10}, {0, 100}, {-3, 100}, {11, 11}, {1, 10}, {10, 10}, {5000, 5000}};
    // Without a window only the engine's values change.
    for (const Case& c : cases) {
        E().SetZooming(c.in);
        EXPECT_EQ(E().Zooming(), c.out) << c.in;
        E().SetResizing(c.in);
        EXPECT_EQ(E().Resizing(), c.out) << c.in;
    }
    Show();
    Load("some text");
    int x = 0, y = 0;
    T().OnXPosChanged = [&](TObject* s) {
        EXPECT_EQ(s, Edit.get());
        ++x;
    };
    T().OnYPosChanged = [&](TObject*) { ++y; };
    E().SetZooming(200);
    EXPECT_EQ(E().Zooming(), 200);
    EXPECT_GE(x, 1);
    EXPECT_GE(y, 1);
    const int fired = x;
    E().SetZooming(200);   // the current value does nothing
    EXPECT_EQ(x, fired);
}

TEST_F(ViewTest, TheVerticalBarDividesLongRangesBy100) {
    Show(240, 120);
    E().SetScrollBars(ssVertical);
    Load(Lines(100, "line"));
    ASSERT_FALSE(E().VertScrollBar()->isHidden());
    struct Case {
        int textHeight, screenHeight;
        int range, lineStep, page, barMax, barPage;
    };
    const Case cases[] = {
        {20400, 400, 200, 1, 4, 200, 5},
        {10400, 400, 10000, 16, 400, 10000, 401},
        {10401, 400, 100, 1, 4, 100, 5},
    };
    for (const Case& c : cases) {
        T().TextHeightScreen = c.textHeight;
        T().ScreenHeight = c.screenHeight;
        T().OriginY = 0;
        E().UpdateVertScrollBar();
        EXPECT_EQ(E().VertRange, c.range) << c.textHeight;
        EXPECT_EQ(E().VertLineStep, c.lineStep) << c.textHeight;
        EXPECT_EQ(E().VertPage, c.page) << c.textHeight;
        EXPECT_EQ(E().VertScrollBar()->maximum(), c.barMax) << c.textHeight;
        EXPECT_EQ(E().VertScrollBar()->pageStep(), c.barPage) << c.textHeight;
    }
}

TEST_F(ViewTest, TheVerticalBarHidesForAShortTextAndScrollsBackToTheTop) {
    Show(240, 120);
    E().SetScrollBars(ssBoth);
    Load(Lines(60, "line"));
    EXPECT_FALSE(E().VertScrollBar()->isHidden());
    const int wide = E().ClientWidth();
    E().WMVScroll(3, 0);   // a page down
    EXPECT_GT(T().VertScroll, 0);
    Load("short");
    E().UpdateVertScrollBar();
    EXPECT_TRUE(E().VertScrollBar()->isHidden());
    EXPECT_EQ(T().VertScroll, 0);
    EXPECT_GT(E().ClientWidth(), wide);   // the bar's room is the text's again
    // Word wrap needs no horizontal bar; while a scroll runs its hiding waits.
    EXPECT_FALSE(E().HorzScrollBar()->isHidden());
    E().SetWordWrap(true);
    E().UpdateHorzScrollBar();
    EXPECT_TRUE(E().ScrollState);
    EXPECT_FALSE(E().HorzScrollBar()->isHidden());
    E().SetScrollState(false);
    EXPECT_TRUE(E().HorzScrollBar()->isHidden());
}

TEST_F(ViewTest, ScrollBarActionsScrollTheText) {
    Show(240, 120);
    E().SetScrollBars(ssVertical);
    Load(Lines(80, "line"));
    QScrollBar* bar = E().VertScrollBar();
    ASSERT_FALSE(bar->isHidden());
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    const int afterPage = T().VertScroll;
    EXPECT_GT(afterPage, 0);
    EXPECT_EQ(bar->value(), E().VertPos);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_GE(T().VertScroll, T().TextHeight - T().LayoutHeight);
    EXPECT_EQ(bar->value(), bar->maximum());
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(T().VertScroll, 0);
    EXPECT_EQ(bar->value(), 0);
}

// 2,000 pages in twips: the text's height times the thumb passes 2^31, and the thumb still
// lands where it points.
TEST_F(ViewTest, TheThumbStaysExactOverTwoThousandPagesInTwips) {
    Show(300, 200);
    E().SetScreenResMode(rm1440);
    E().SetScrollBars(ssVertical);
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\fs144 ";
    for (int i = 0; i < 20000; ++i) rtf += "x\\par ";
    rtf += "}";
    Load(rtf);
    T().EnsureLayout();
    T().CalcLayout(0);
    ASSERT_GT(T().PageCount(), 2000);
    ASSERT_GT(static_cast<std::int64_t>(T().TextHeight) * E().VertRange, std::int64_t{1} << 31);
    EXPECT_EQ(E().VertDivisor, 100);
    const std::int64_t span = static_cast<std::int64_t>(T().TextHeight) - T().LayoutHeight;
    // The engine scrolls in whole screen pixels: a few of them off, never a jump.
    const std::int64_t near = span / 10000;
    for (int k : {1, 2, 3}) {
        const int thumb = E().VertRange * k / 4;
        E().WMVScroll(5, thumb);
        const std::int64_t want = span * thumb / E().VertRange;
        EXPECT_NEAR(T().VertScroll, want, near) << k;
    }
    E().WMVScroll(5, E().VertRange);
    EXPECT_NEAR(T().VertScroll, span, near);
}

TEST_F(ViewTest, TheBackgroundTakesBitmapsOnly) {
    Show();
    TPicture bmp;
    bmp.Bitmap().SetSize(4, 4);
    E().SetBackgroundImage(&bmp);
    EXPECT_TRUE(T().HasBackgroundImage);
    ASSERT_TRUE(T().BackgroundBitmap);
    EXPECT_EQ(T().BackgroundBitmap->Width(), 4);

    TPicture meta;
    meta.Metafile().SetWidth(10);
    try {
        E().SetBackgroundImage(&meta);
        ADD_FAILURE() << "a metafile was taken";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Please use only bitmaps");
    }
    EXPECT_TRUE(T().HasBackgroundImage);   // the refused picture changed nothing

    E().SetBackgroundImage(nullptr);
    EXPECT_FALSE(T().HasBackgroundImage);
    EXPECT_EQ(E().BackgroundImage().Graphic(), nullptr);
}

TEST_F(ViewTest, PaintToCanvasCountsAndPaintsLinesThatFit) {
    Show();
    Load("one\r\ntwo\r\nthree");
    TRecordingDevice dev;
    TCanvas canvas(dev);
    const int h = T().FirstPar->FirstLine->Height;
    struct Case {
        int height, start, mode, next;
    };
    const Case cases[] = {
        {2 * h + h / 2, 0, 0, 2},   // two lines fit, the third is the next call's first
        {h / 2, 0, 0, 1},           // a first line taller than the area still counts once
        {100 * h, 0, 0, 0},         // the text ended
        {2 * h, 2, 0, 0},
        {2 * h, 7, 0, 0},           // past the text's end
    };
    for (const Case& c : cases) {
        dev.Clear();
        EXPECT_EQ(E().PaintToCanvas(&canvas, 0, 0, 200, c.height, c.start, c.mode), c.next) << c.height << " " << c.start;
        EXPECT_TRUE(dev.AllText().empty());   // counting paints nothing
    }
    // Painting, in a batch: the lines come out on the foreign canvas.
    EXPECT_EQ(E().PaintToCanvas(&canvas, 5, 5, 200, 400, 0, 2), 0);
    dev.Clear();
    EXPECT_EQ(E().PaintToCanvas(&canvas, 5, 5, 200, 400, 1, 1), 0);
    EXPECT_NE(dev.AllText().find("two"), std::string::npos);
    EXPECT_EQ(dev.AllText().find("one"), std::string::npos);
    EXPECT_EQ(E().PaintToCanvas(&canvas, 5, 5, 200, 400, 0, 4), 0);
    // The window has its own canvas and text area again.
    EXPECT_EQ(T().Canvas, &E().Surface().Canvas());
    EXPECT_EQ(T().ScreenWidth, E().ClientWidth());

    E().SetName("Editor1");
    E().SetScreenResMode(rm1440);
    try {
        E().PaintToCanvas(&canvas, 0, 0, 10, 10, 0, 0);
        ADD_FAILURE() << "rendered in twips";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Wrong ScreenResMode in object Editor1");
    }
}

TEST_F(ViewTest, PrintingGoesToThePrinterWithTheControlsHeaderEvent) {
    auto owned = std::make_unique<TRecordingPrinter>();
    TRecordingPrinter* prn = owned.get();
    prn->SetPage(96, 96, 816, 1056, 0, 0, 816, 1056);
    std::unique_ptr<TPrinter> old = SetPrinter(std::move(owned));
    Load(Lines(3, "printed line"));
    E().PrintHeader = [](TObject*, TCanvas*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                         std::int32_t) {};
    E().PrintParameter().PrintTitle = "Job";
    E().Print();
    ASSERT_EQ(prn->Jobs.size(), 1u);
    EXPECT_EQ(prn->Jobs[0].Sheets, 1);
    EXPECT_TRUE(prn->Jobs[0].Ended);
    EXPECT_EQ(prn->Jobs[0].Title, "Job");
    EXPECT_TRUE(E().HandleAllocated());   // the entry made the window
    EXPECT_TRUE(E().PrintParameter().PrintHeader);   // the control's events go to the job
    EXPECT_EQ(E().PrintParameter().Text, &T());

    // From the header being edited, the body prints under its header.
    E().SetWorkOnText(1);
    E().InputString("Head");
    T().HeaderFooterInLayout = wprOnAllPages;
    prn->Sheets.clear();
    E().Print();
    std::vector<std::string> texts;
    for (const auto& sheet : prn->Sheets)
        for (const TDrawCall& c : sheet)
            if (c.Kind == TDrawKind::Text) texts.push_back(c.Text);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], "Head");
    for (std::size_t i = 1; i < texts.size(); ++i) EXPECT_EQ(texts[i].rfind("printed line", 0), 0u) << texts[i];
    EXPECT_EQ(T().TextPart, 0);
    SetPrinter(std::move(old));
}

}  // namespace
