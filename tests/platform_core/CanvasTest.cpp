// The canvas's device-context rules, checked as numbers on the recording device.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Bitmap.h"
#include "platform/core/Canvas.h"
#include "platform/core/SysUtils.h"
#include "platform/testing/RecordingDevice.h"

namespace {

// The device is declared first because members are built in that order and the canvas takes a
// reference to it; it is also destroyed after the canvas.
struct Fixture {
    TRecordingDevice dev;
    TCanvas canvas{dev};
    // At least one call must have been recorded, since back() on an empty list is undefined. The
    // reference points into the device's list, so a caller that draws again should copy the call
    // first.
    const TDrawCall& last() const { return dev.Calls().back(); }
};

// The mapping the engine sets for twips layout: window LayoutPPI, viewport the device's.
void setIsotropic(TCanvas& c, std::int32_t window, std::int32_t vx, std::int32_t vy) {
    // The mode comes first: extents given in text mode are dropped on the change to a scaled mode.
    // The window precedes the viewport, as GDI asks for isotropic mapping, because the viewport is
    // fitted to the window's shape.
    c.SetMapMode(MM_ISOTROPIC);
    c.SetWindowExtEx(window, window);
    c.SetViewportExtEx(vx, vy);
}

}  // namespace

TEST(CanvasMapping, ConvertsLogicalToDevicePoints) {
    struct Case {
        const char* what;
        int mode;
        TSize wExt, vExt;
        TPoint wOrg, vOrg;
        TPoint logical, device;
    };
    // Each axis is (logical - window origin) * viewport extent / window extent + viewport origin.
    // In "origins around the scale" x is (15 - 5) * 20 / 10 + 100 = 120. In "rounds to nearest" 7
    // * 96 / 1440 is 0.47 and gives 0, while 8 gives 0.53 and so 1. In "y up flips" the negative
    // window extent turns 20 into -20, and 500 - 20 is 480.
    const Case cases[] = {
        {"text mode is the identity", MM_TEXT, {1, 1}, {1, 1}, {0, 0}, {0, 0}, {37, -5}, {37, -5}},
        {"text mode keeps origins", MM_TEXT, {1, 1}, {1, 1}, {10, 0}, {0, 20}, {15, 5}, {5, 25}},
        {"twips at zoom 100", MM_ISOTROPIC, {1440, 1440}, {96, 96}, {0, 0}, {0, 0}, {1440, 1440}, {96, 96}},
        {"twips at zoom 200", MM_ISOTROPIC, {720, 720}, {96, 96}, {0, 0}, {0, 0}, {1440, 720}, {192, 96}},
        {"rounds to nearest", MM_ISOTROPIC, {1440, 1440}, {96, 96}, {0, 0}, {0, 0}, {7, 8}, {0, 1}},
        {"halves away from zero", MM_ANISOTROPIC, {2, 2}, {1, 1}, {0, 0}, {0, 0}, {-3, 3}, {-2, 2}},
        {"isotropic takes the smaller scale", MM_ISOTROPIC, {1440, 1440}, {600, 300}, {0, 0}, {0, 0}, {1440, 1440}, {300, 300}},
        {"anisotropic keeps both", MM_ANISOTROPIC, {1440, 1440}, {600, 300}, {0, 0}, {0, 0}, {1440, 1440}, {600, 300}},
        {"origins around the scale", MM_ANISOTROPIC, {10, 10}, {20, 30}, {5, 5}, {100, 200}, {15, 5}, {120, 200}},
        {"y up flips", MM_ANISOTROPIC, {100, -100}, {100, 100}, {0, 0}, {0, 500}, {10, 20}, {10, 480}},
    };
    for (const Case& c : cases) {
        TRecordingDevice dev;
        TCanvas canvas(dev);
        canvas.SetMapMode(c.mode);
        canvas.SetWindowExtEx(c.wExt.cx, c.wExt.cy);
        canvas.SetViewportExtEx(c.vExt.cx, c.vExt.cy);
        canvas.SetWindowOrgEx(c.wOrg.X, c.wOrg.Y);
        canvas.SetViewportOrgEx(c.vOrg.X, c.vOrg.Y);
        EXPECT_EQ(canvas.LPtoDP(c.logical), c.device) << c.what;
        // Drawing uses the same conversion.
        canvas.MoveTo(0, 0);
        canvas.LineTo(c.logical.X, c.logical.Y);
        // The last point of the recorded line is its end, already converted by the canvas, so the
        // device sees pixels and not logical units.
        EXPECT_EQ(dev.Calls().back().Points.back(), c.device) << c.what;
    }
}

TEST(CanvasMapping, IsotropicShrinksTheLargerViewportExtentKeepingItsSign) {
    struct Case { TSize window, viewport, used; };
    // The axis with the larger scale is cut to match the other. For a 720x1440 window on 96x96 the
    // scales are 96/720 and 96/1440; the smaller, 1/15, leaves 720 / 15 = 48 pixels for x.
    const Case cases[] = {
        {{1440, 1440}, {96, 96}, {96, 96}},
        {{1440, 1440}, {600, 300}, {300, 300}},
        {{1440, 1440}, {300, 600}, {300, 300}},
        {{1440, 1440}, {600, -300}, {300, -300}},
        {{720, 1440}, {96, 96}, {48, 96}},
    };
    for (const Case& c : cases) {
        TRecordingDevice dev;
        TCanvas canvas(dev);
        canvas.SetMapMode(MM_ISOTROPIC);
        canvas.SetWindowExtEx(c.window.cx, c.window.cy);
        canvas.SetViewportExtEx(c.viewport.cx, c.viewport.cy);
        EXPECT_EQ(canvas.GetViewportExt(), c.used) << c.viewport.cx << "x" << c.viewport.cy;
        // Switching to anisotropic gives the requested extents back.
        canvas.SetMapMode(MM_ANISOTROPIC);
        // The canvas must therefore keep the requested extents apart from the fitted ones instead
        // of overwriting them.
        EXPECT_EQ(canvas.GetViewportExt(), c.viewport);
    }
}

TEST(CanvasMapping, IsotropicKeepsPhysicalUnitsOnDevicesWithUnequalResolutions) {
    // An inch of logical units is an inch on both axes, whatever the pixels per inch.
    struct Case { TSize ppi, viewport, used; TPoint inch; };
    // The viewport is compared in inches, not pixels. On a 600x300 device a 600x600 viewport is 1
    // inch wide and 2 high, so y drops to 300. A 300x300 viewport is half an inch wide and 1 high,
    // so y drops to 150.
    const Case cases[] = {
        {{600, 300}, {600, 300}, {600, 300}, {600, 300}},     // the printer's own resolutions
        {{300, 600}, {300, 600}, {300, 600}, {300, 600}},
        {{600, 300}, {600, 600}, {600, 300}, {600, 300}},     // y would be twice as large
        {{600, 300}, {300, 300}, {300, 150}, {300, 150}},     // x is physically smaller
        {{600, 300}, {1200, -300}, {600, -300}, {600, -300}}, // the sign stays
        {{600, 600}, {600, 300}, {300, 300}, {300, 300}},     // equal resolutions as before
    };
    for (const Case& c : cases) {
        TRecordingDevice dev;
        dev.SetPixelsPerInch(c.ppi.cx, c.ppi.cy);
        TCanvas canvas(dev);
        setIsotropic(canvas, 1440, c.viewport.cx, c.viewport.cy);
        SCOPED_TRACE(testing::Message() << c.ppi.cx << "x" << c.ppi.cy << " dpi, " << c.viewport.cx << "x" << c.viewport.cy);
        // The extents are checked as well as the points, since callers can read the fitted values
        // back.
        EXPECT_EQ(canvas.GetViewportExt(), c.used);
        EXPECT_EQ(canvas.LPtoDP(TPoint{1440, 1440}), c.inch);
        // Lines drawn an inch long on each axis.
        canvas.MoveTo(0, 0);
        canvas.LineTo(1440, 1440);
        EXPECT_EQ(dev.Calls().back().Points.back(), c.inch);
    }
}

TEST(CanvasMapping, TextModeIgnoresExtentsAndZeroExtentsAreRefused) {
    Fixture f;
    EXPECT_EQ(f.canvas.GetMapMode(), MM_TEXT);
    // The call succeeds in text mode, yet the mapping stays one to one.
    EXPECT_TRUE(f.canvas.SetWindowExtEx(1440, 1440));
    EXPECT_EQ(f.canvas.LPtoDP(TPoint{1440, 0}), (TPoint{1440, 0}));
    EXPECT_EQ(f.canvas.SetMapMode(MM_ANISOTROPIC), MM_TEXT);
    // A zero window extent would be the divisor in LPtoDP, and a zero viewport extent the divisor
    // in DPtoLP. Both are refused and the stored extents stay as they were.
    EXPECT_FALSE(f.canvas.SetWindowExtEx(0, 10));
    EXPECT_FALSE(f.canvas.SetViewportExtEx(10, 0));
    EXPECT_EQ(f.canvas.GetWindowExt(), (TSize{1, 1}));
    // An unknown mode returns 0 in place of the previous mode and changes nothing.
    EXPECT_EQ(f.canvas.SetMapMode(12345), 0);
    EXPECT_EQ(f.canvas.GetMapMode(), MM_ANISOTROPIC);
    // Back to text mode drops the extents.
    f.canvas.SetWindowExtEx(1440, 1440);
    f.canvas.SetViewportExtEx(96, 96);
    f.canvas.SetMapMode(MM_TEXT);
    EXPECT_EQ(f.canvas.LPtoDP(TPoint{1440, 1440}), (TPoint{1440, 1440}));
}

TEST(CanvasMapping, DeviceToLogicalInvertsTheMapping) {
    Fixture f;
    setIsotropic(f.canvas, 720, 96, 96);
    f.canvas.SetViewportOrgEx(8, 4);
    for (TPoint d : {TPoint{8, 4}, TPoint{200, 100}, TPoint{-30, 7}}) {
        const TPoint l = f.canvas.DPtoLP(d);
        // One pixel is 7.5 logical units here, so rounding to a logical point cannot lose the
        // pixel: y = 7 becomes 3 * 7.5 = 22.5, rounded to 23, and 23 * 96 / 720 is 3.07, which is
        // 3 again. The opposite round trip would not be exact.
        EXPECT_EQ(f.canvas.LPtoDP(l), d);
    }
    // Both corners are converted with the viewport origin removed: (104 - 8) * 7.5 = 720 and (52 -
    // 4) * 7.5 = 360.
    EXPECT_EQ(f.canvas.DPtoLP(TRect{8, 4, 104, 52}), (TRect{0, 0, 720, 360}));
}

TEST(CanvasText, CurrentPositionAdvancesBySumOfAdvances) {
    struct Case { int window; std::vector<std::int32_t> dx; TPoint start, end; std::vector<std::int32_t> device; };
    // Each device advance is the difference of two rounded running sums. For 10, 10, 10 the sums
    // 10, 20 and 30 become 0.67, 1.33 and 2 pixels, rounded to 1, 1 and 2, so the advances are 1,
    // 0, 1. Rounding each advance alone would give 3 pixels in place of 2.
    const Case cases[] = {
        {0, {11, 9, 4}, {10, 40}, {34, 40}, {11, 9, 4}},
        // Twips at 96 ppi: running sums are scaled, so rounding never accumulates.
        {1440, {10, 10, 10}, {0, 300}, {30, 300}, {1, 0, 1}},
        {1440, {150, 165, 60}, {1440, 300}, {1815, 300}, {10, 11, 4}},
    };
    for (const Case& c : cases) {
        Fixture f;
        // A window of 0 leaves the canvas in text mode, where logical units are pixels.
        if (c.window) setIsotropic(f.canvas, c.window, 96, 96);
        f.canvas.SetTextAlign(TA_BASELINE | TA_UPDATECP);
        f.canvas.MoveTo(c.start.X, c.start.Y);
        f.canvas.ExtTextOut(999, 999, 0, nullptr, "abc", c.dx.data());
        // The pen moves by the logical sum, not by the rounded pixels: 1440 + 150 + 165 + 60 =
        // 1815.
        EXPECT_EQ(f.canvas.PenPos(), c.end);
        // Copied, because the second text call below adds to the list that last() refers to.
        const TDrawCall first = f.last();
        EXPECT_EQ(first.Origin, f.canvas.LPtoDP(c.start));   // x, y of the call are ignored
        EXPECT_EQ(first.Advances, c.device);
        // The next run starts where this one ended.
        f.canvas.ExtTextOut(0, 0, 0, nullptr, "d", c.dx.data());
        EXPECT_EQ(f.last().Origin, f.canvas.LPtoDP(c.end));
    }
}

TEST(CanvasText, AlignmentPlacesTheBaseLineOrigin) {
    // "AB" is 20 pixels wide on the recording device, ascent 13, descent 3.
    struct Case { std::uint32_t align; TPoint origin; };
    // The device gets the left end of the base line, so the alignment is worked out beforehand:
    // top adds the ascent, 50 + 13 = 63; bottom takes off the descent, 50 - 3 = 47; right takes
    // off the width, 100 - 20 = 80; centre takes off half, 90.
    const Case cases[] = {
        {TA_LEFT | TA_TOP, {100, 63}},
        {TA_LEFT | TA_BASELINE, {100, 50}},
        {TA_LEFT | TA_BOTTOM, {100, 47}},
        {TA_RIGHT | TA_TOP, {80, 63}},
        {TA_CENTER | TA_BASELINE, {90, 50}},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.canvas.SetTextAlign(c.align);
        // The pen is put at an odd place first so that an unwanted update would show.
        f.canvas.MoveTo(1, 2);
        f.canvas.TextOut(100, 50, "AB");
        EXPECT_EQ(f.last().Origin, c.origin) << c.align;
        EXPECT_EQ(f.last().Advances, (std::vector<std::int32_t>{10, 10}));
        EXPECT_EQ(f.canvas.PenPos(), (TPoint{1, 2})) << "no update without TA_UPDATECP";
    }
}

TEST(CanvasText, UpwardYModeKeepsTextUpright) {
    // y grows upwards: the text's top is still above its base line on the device.
    Fixture f;
    f.canvas.SetMapMode(MM_ANISOTROPIC);
    f.canvas.SetWindowExtEx(100, -100);
    f.canvas.SetViewportExtEx(100, 100);
    f.canvas.SetViewportOrgEx(0, 500);
    f.canvas.SetTextAlign(TA_TOP);
    f.canvas.TextOut(10, 20, "AB");
    // y = 20 maps to 500 - 20 = 480, and the ascent of 13 is added in device pixels, downwards.
    // Sending it through the flipped axis would give 467 and put the text above its reference
    // point.
    EXPECT_EQ(f.last().Origin, (TPoint{10, 493}));
    // Advances stay positive, since the flip affects y alone.
    EXPECT_EQ(f.last().Advances, (std::vector<std::int32_t>{10, 10}));
    EXPECT_EQ(f.last().State.Font.Orientation, 0);
}

TEST(CanvasText, UpdateUnderRightAlignmentMovesLeft) {
    Fixture f;
    f.canvas.SetTextAlign(TA_RIGHT | TA_BASELINE | TA_UPDATECP);
    f.canvas.MoveTo(100, 10);
    f.canvas.TextOut(0, 0, "AB");
    EXPECT_EQ(f.last().Origin, (TPoint{80, 10}));
    // Right-aligned text ends at the old position, so the pen goes back to where the text starts,
    // 100 - 20 = 80, and a following run would be placed to its left.
    EXPECT_EQ(f.canvas.PenPos(), (TPoint{80, 10}));
}

TEST(CanvasText, RotatedTextTurnsTheAlignmentOffset) {
    // Text running upwards with its top at x = 4: the base line lies ascent to the right.
    Fixture f;
    // Orientation is in tenths of a degree, counterclockwise, so 900 is a quarter turn.
    f.canvas.Font().SetOrientation(900);
    f.canvas.SetTextAlign(TA_LEFT | TA_TOP);
    f.canvas.TextOut(4, 100, "12");
    // Without rotation the top alignment moves the origin 13 pixels down. Turned by 90 degrees the
    // same offset points right: 4 + 13 = 17, with y unchanged.
    EXPECT_EQ(f.last().Origin, (TPoint{17, 100}));
    EXPECT_EQ(f.last().State.Font.Orientation, 900);
}

TEST(CanvasText, BackgroundAndOpaqueRectangle) {
    struct Case {
        const char* what;
        TBrushStyle brush;
        int bkModeAfter;   // 0: leave what the brush set
        std::uint32_t options;
        bool opaque;
        TRect fill;
    };
    const TRect r{5, 0, 60, 20};
    // ETO_OPAQUE fills the given rectangle even in transparent mode. Without it, opaque mode fills
    // just the text cells: from 10,3 by the 20 pixel width and 16 pixel line height to 30,19.
    // Those cells lie inside the rectangle, so clipping leaves the fill as it is.
    const Case cases[] = {
        {"opaque rectangle", bsSolid, TRANSPARENT, ETO_OPAQUE, true, r},
        {"transparent leaves pixels", bsSolid, TRANSPARENT, 0, false, {}},
        {"opaque mode fills the cells", bsSolid, 0, 0, true, {10, 3, 30, 19}},
        {"clear brush is transparent", bsClear, 0, 0, false, {}},
        {"cells clipped to the rectangle", bsSolid, 0, ETO_CLIPPED, true, {10, 3, 30, 19}},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.canvas.Brush().SetColor(clYellow);
        f.canvas.Brush().SetStyle(c.brush);
        // This must follow the brush calls, because setting the brush sets the background mode too
        // and would undo it.
        if (c.bkModeAfter) f.canvas.SetBkMode(c.bkModeAfter);
        f.canvas.SetTextAlign(TA_TOP);
        f.canvas.ExtTextOut(10, 3, c.options, &r, "AB");
        const TDrawCall& t = f.last();
        EXPECT_EQ(t.Opaque, c.opaque) << c.what;
        if (c.opaque) {
            EXPECT_EQ(t.OpaqueRect, c.fill) << c.what;
            EXPECT_EQ(t.BkColor, clYellow) << c.what;
        }
        EXPECT_EQ(t.Clipped, (c.options & ETO_CLIPPED) != 0) << c.what;
    }
}

TEST(CanvasText, TextRectClipsAndFillsFromTheBrush) {
    Fixture f;
    // The rectangle is narrower than the text, so the clip has something to cut off.
    const TRect r{0, 0, 15, 16};
    f.canvas.Brush().SetColor(clWindow);
    f.canvas.TextRect(r, 1, 1, "<Graphic>");
    EXPECT_TRUE(f.last().Clipped);
    EXPECT_EQ(f.last().ClipRect, r);
    EXPECT_TRUE(f.last().Opaque);
    EXPECT_EQ(f.last().BkColor, clWindow);
    f.canvas.Brush().SetStyle(bsClear);
    f.canvas.TextRect(r, 1, 1, "<Graphic>");
    EXPECT_TRUE(f.last().Clipped);
    // A clear brush removes the fill but not the clipping; the two are decided separately.
    EXPECT_FALSE(f.last().Opaque);
}

TEST(CanvasText, UnicodeOutputGetsOneAdvancePerCharacter) {
    Fixture f;
    f.canvas.TextOutW(3, 4, "\xC2\xB6");   // the pilcrow
    EXPECT_TRUE(f.last().Utf8);
    EXPECT_EQ(f.last().Text, "\xC2\xB6");
    // The pilcrow is two bytes in UTF-8 but one character. An advance for each byte would give two
    // entries and place any following text wrongly.
    EXPECT_EQ(f.last().Advances, (std::vector<std::int32_t>{8}));
    EXPECT_EQ(f.canvas.TextWidthW("\xC2\xB6"), 8);
}

TEST(CanvasMeasure, FontIsMeasuredAtDeviceSizeAndScaledBack) {
    struct Case { int window; std::int32_t height, deviceHeight, lineHeight, ascent, widthA, extentAB; };
    // At 1440 units on 96 pixels the font height is 200 / 15 = 13.3, sent as 13, and the device's
    // answers are multiplied back by 15: 16 becomes 240, 13 becomes 195 and 10 becomes 150. At 720
    // the factor is 7.5, so the ascent of 97.5 rounds to 98.
    const Case cases[] = {
        {0, -16, -16, 16, 13, 10, 20},
        {1440, -200, -13, 240, 195, 150, 300},   // 13.3 device pixels round to 13
        {720, -200, -27, 120, 98, 75, 150},      // zoom 200: the same text, twice the pixels
    };
    for (const Case& c : cases) {
        Fixture f;
        if (c.window) setIsotropic(f.canvas, c.window, 96, 96);
        f.canvas.Font().SetHeight(c.height);
        TTextMetric tm;
        ASSERT_TRUE(f.canvas.GetTextMetrics(tm));
        EXPECT_EQ(tm.Height, c.lineHeight);
        EXPECT_EQ(tm.Ascent, c.ascent);
        EXPECT_EQ(tm.ExternalLeading, 0);
        // Both ends of the character range are included, so 0 to 255 fills all 256 entries.
        std::int32_t widths[256];
        ASSERT_TRUE(f.canvas.GetCharWidth32(0, 255, widths));
        EXPECT_EQ(widths['A'], c.widthA);
        EXPECT_EQ(widths[0xD4], 0) << "a Thai mark has no advance";
        EXPECT_EQ(f.canvas.TextExtent("AB"), (TSize{c.extentAB, c.lineHeight}));
        f.canvas.TextOut(0, 0, "A");
        // Drawing is needed here because the height the device was asked for shows up in the
        // recorded state.
        EXPECT_EQ(f.last().State.Font.Height, c.deviceHeight);
    }
}

TEST(CanvasMeasure, RecordingDeviceMetricsCanBeSetAndScaled) {
    Fixture f;
    f.dev.SetMetrics(17, 14, 1);
    TTextMetric tm;
    ASSERT_TRUE(f.canvas.GetTextMetrics(tm));
    EXPECT_EQ(tm.Height, 17);
    EXPECT_EQ(tm.Ascent, 14);
    // Descent is not set directly: it is the height less the ascent, 17 - 14.
    EXPECT_EQ(tm.Descent, 3);
    EXPECT_EQ(tm.ExternalLeading, 1);
    f.dev.SetCharWidth('A', 11);
    // With this on, metrics and widths grow with the font height relative to the reference of 16,
    // so -32 doubles them.
    f.dev.ScaleWithFont = true;
    f.canvas.Font().SetHeight(-32);   // twice the reference height
    ASSERT_TRUE(f.canvas.GetTextMetrics(tm));
    EXPECT_EQ(tm.Height, 34);
    EXPECT_EQ(tm.Ascent, 28);
    // The A gives 11 * 2 = 22 and the space 4 * 2 = 8.
    EXPECT_EQ(f.canvas.TextWidth("A "), 30);
}

TEST(CanvasMeasure, WidthsComeFromOneDeviceCallPerFont) {
    Fixture f;
    std::int32_t widths[256];
    ASSERT_TRUE(f.canvas.GetCharWidth32(0, 255, widths));
    // A part of the range is answered from the table fetched above, and so are the advances for
    // the text output.
    ASSERT_TRUE(f.canvas.GetCharWidth32(65, 90, widths));
    f.canvas.TextOut(0, 0, "Hello");
    EXPECT_EQ(f.dev.CharWidthCalls, 1);
    f.canvas.Font().SetStyle(fsBold);
    ASSERT_TRUE(f.canvas.GetCharWidth32(0, 255, widths));
    // The new style makes a different font, so the stored widths no longer apply and one more
    // device call follows.
    EXPECT_EQ(f.dev.CharWidthCalls, 2);
    // 256 lies outside the single-byte table, so the request is refused as a whole.
    EXPECT_FALSE(f.canvas.GetCharWidth32(0, 256, widths));
}

TEST(CanvasMeasure, FailingDeviceCallsReportFailure) {
    Fixture f;
    // Stands in for a device that records drawing but cannot answer queries. Each query fails
    // through its own flag.
    f.dev.SetTechnology(DT_METAFILE);
    f.dev.FailCharWidths = true;
    f.dev.FailTextMetrics = true;
    f.dev.FailPosition = true;
    EXPECT_EQ(f.canvas.GetDeviceCaps(TECHNOLOGY), DT_METAFILE);
    std::int32_t widths[256];
    EXPECT_FALSE(f.canvas.GetCharWidth32(0, 255, widths));
    TTextMetric tm;
    EXPECT_FALSE(f.canvas.GetTextMetrics(tm));
    TPoint p;
    EXPECT_FALSE(f.canvas.GetCurrentPositionEx(p));
    // Single measurements still work, and text output places characters with them.
    TSize sz;
    // Measuring a string does not go through the width table, so it still works with
    // FailCharWidths set.
    ASSERT_TRUE(f.canvas.GetTextExtentPoint32("A", sz));
    EXPECT_EQ(sz.cx, 10);
    f.canvas.TextOut(0, 0, "Ab");
    // With no table to use, the advances come from measuring: 10 for A and 8 for b.
    EXPECT_EQ(f.last().Advances, (std::vector<std::int32_t>{10, 8}));
}

TEST(CanvasFigures, PassDeviceFiguresWithGdiEdges) {
    Fixture f;
    f.canvas.Rectangle(0, 0, 10, 5);
    EXPECT_EQ(f.last().Kind, TDrawKind::Rectangle);
    // The rectangle reaches the device with its right and bottom edges excluded, as GDI passes
    // them.
    EXPECT_EQ(f.last().Rect, (TRect{0, 0, 10, 5}));
    // Without a pen the figure is one pixel smaller.
    f.canvas.Pen().SetStyle(psClear);
    f.canvas.Rectangle(0, 0, 10, 5);
    EXPECT_EQ(f.last().Rect, (TRect{0, 0, 9, 4}));
    f.canvas.Ellipse(0, 0, 10, 5);
    EXPECT_EQ(f.last().Rect, (TRect{0, 0, 9, 4}));
    // A clear brush fills nothing.
    const size_t before = f.dev.Calls().size();
    // Fills that use the brush are dropped before they reach the device, so the count of calls
    // must not change.
    f.canvas.Brush().SetStyle(bsClear);
    f.canvas.FillRect(TRect{0, 0, 5, 5});
    f.canvas.PatBlt(0, 0, 5, 5, PATCOPY);
    EXPECT_EQ(f.dev.Calls().size(), before);
    // Inverting does not use the brush, so it is drawn even while the brush is clear. The call
    // takes a width and height, and the record holds corners: 2 + 5 and 3 + 5.
    f.canvas.PatBlt(2, 3, 5, 5, DSTINVERT);
    EXPECT_EQ(f.last().Kind, TDrawKind::InvertRect);
    EXPECT_EQ(f.last().Rect, (TRect{2, 3, 7, 8}));
}

TEST(CanvasFigures, PenWidthIsScaledAndStyledPensAreOnePixel) {
    struct Case { int window; std::int32_t width; TPenStyle style; std::int32_t deviceWidth; TPenStyle deviceStyle; };
    // The width is scaled first and raised to at least 1: 45 twips give 3 pixels, and 1 twip gives
    // 0.07, so 1. The style is decided from the result, so a dash-dot pen of 15 twips is 1 pixel
    // wide and keeps its pattern, while a dotted pen of 3 pixels turns solid.
    const Case cases[] = {
        {0, 1, psDot, 1, psDot},
        {0, 0, psDash, 1, psDash},
        {0, 3, psDot, 3, psSolid},
        {1440, 15, psDashDot, 1, psDashDot},
        {1440, 1, psSolid, 1, psSolid},     // at least one pixel
        {1440, 45, psSolid, 3, psSolid},
    };
    for (const Case& c : cases) {
        Fixture f;
        if (c.window) setIsotropic(f.canvas, c.window, 96, 96);
        f.canvas.Pen().SetWidth(c.width);
        f.canvas.Pen().SetStyle(c.style);
        // An unusual mode shows that scaling the width leaves the drawing mode alone.
        f.canvas.Pen().SetMode(pmNot);
        f.canvas.MoveTo(0, 0);
        f.canvas.LineTo(1440, 0);
        EXPECT_EQ(f.last().State.Pen.Width, c.deviceWidth) << c.width;
        EXPECT_EQ(f.last().State.Pen.Style, c.deviceStyle) << c.width;
        EXPECT_EQ(f.last().State.Pen.Mode, pmNot);
    }
}

TEST(CanvasClip, IsKeptInDevicePixelsUntilRemoved) {
    Fixture f;
    // With no clip set, the whole device surface is reported.
    EXPECT_EQ(f.canvas.ClipRect(), (TRect{0, 0, 800, 600}));
    setIsotropic(f.canvas, 1440, 96, 96);
    f.canvas.SetClipRect(TRect{0, 0, 1440, 720});
    // The region is held as 96x48 pixels and converted back through the current mapping on each
    // query.
    EXPECT_EQ(f.canvas.ClipRect(), (TRect{0, 0, 1440, 720}));
    f.canvas.SetMapMode(MM_TEXT);
    EXPECT_EQ(f.canvas.ClipRect(), (TRect{0, 0, 96, 48}));   // did not move with the mapping
    f.canvas.FillRect(TRect{0, 0, 5, 5});
    EXPECT_TRUE(f.last().State.HasClip);
    // The clip travels in the state of each drawing call, so the device needs no clip setting of
    // its own.
    EXPECT_EQ(f.last().State.Clip, (TRect{0, 0, 96, 48}));
    f.canvas.RemoveClip();
    f.canvas.FillRect(TRect{0, 0, 5, 5});
    EXPECT_FALSE(f.last().State.HasClip);
    EXPECT_EQ(f.canvas.ClipRect(), (TRect{0, 0, 800, 600}));
}

TEST(CanvasBitmaps, SourceIsClippedToTheBitmap) {
    TBitmap bmp(20, 10);
    struct Case { const char* what; TRect dst, src; bool drawn; TRect dstOut, srcOut; };
    // What is cut from the source is cut from the target in proportion. A source starting at -4,-2
    // loses that much, so the target starts at 104,102. When 20 source columns are stretched to 40
    // and just 10 of them exist, half the target remains: 20.
    const Case cases[] = {
        {"inside", {0, 0, 20, 10}, {0, 0, 20, 10}, true, {0, 0, 20, 10}, {0, 0, 20, 10}},
        {"negative source origin", {100, 100, 110, 110}, {-4, -2, 6, 8}, true, {104, 102, 110, 110}, {0, 0, 6, 8}},
        {"past the right edge", {0, 0, 10, 5}, {15, 0, 25, 5}, true, {0, 0, 5, 5}, {15, 0, 20, 5}},
        {"stretched and cut", {0, 0, 40, 20}, {10, 0, 30, 10}, true, {0, 0, 20, 20}, {10, 0, 20, 10}},
        {"wholly outside", {0, 0, 10, 10}, {30, 30, 40, 40}, false, {}, {}},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.canvas.StretchBlt(c.dst, bmp, c.src, SRCCOPY);
        const auto calls = f.dev.CallsOf(TDrawKind::Bitmap);
        // With nothing left of the source no call is made at all, not one with an empty rectangle.
        // ASSERT stops here because the next lines index the first call.
        ASSERT_EQ(calls.size(), c.drawn ? 1u : 0u) << c.what;
        if (!c.drawn) continue;
        EXPECT_EQ(calls[0].Rect, c.dstOut) << c.what;
        EXPECT_EQ(calls[0].SourceRect, c.srcOut) << c.what;
        EXPECT_FALSE(calls[0].Blend);
    }
}

TEST(CanvasBitmaps, GraphicsAndBlockTransfers) {
    Fixture f;
    TBitmap bmp(4, 3);
    f.canvas.Draw(10, 20, bmp);
    EXPECT_EQ(f.last().Rect, (TRect{10, 20, 14, 23}));
    // One pixel with alpha 0 is enough to switch the whole transfer to blending.
    bmp.SetPixel(0, 0, pixelARGB(0, 1, 2, 3));
    f.canvas.StretchDraw(TRect{0, 0, 8, 6}, bmp);
    EXPECT_EQ(f.last().Rect, (TRect{0, 0, 8, 6}));
    EXPECT_TRUE(f.last().Blend) << "a bitmap with transparent pixels blends";
    f.canvas.BitBlt(0, 0, 4, 3, bmp, 0, 0, DSTINVERT);
    // Inverting the target does not read the source bitmap, so the transfer becomes a plain
    // inversion.
    EXPECT_EQ(f.last().Kind, TDrawKind::InvertRect);
    f.canvas.SetCopyMode(SRCCOPY);
    // CopyRect takes its raster operation from the copy mode set above, not from an argument.
    f.canvas.CopyRect(TRect{0, 0, 2, 2}, bmp, TRect{2, 1, 4, 3});
    EXPECT_EQ(f.last().SourceRect, (TRect{2, 1, 4, 3}));
    TBitmap empty;
    const size_t before = f.dev.Calls().size();
    f.canvas.Draw(0, 0, empty);
    // An empty bitmap is skipped without a call and without an error.
    EXPECT_EQ(f.dev.Calls().size(), before);
}

TEST(CanvasBitmaps, BitmapCanvasDrawsOnItsOwnDevice) {
    TBitmap bmp(30, 20);
    TCanvas* c = bmp.Canvas();
    ASSERT_NE(c, nullptr);
    // The bitmap keeps one canvas and hands out the same one each time.
    EXPECT_EQ(c, bmp.Canvas());
    EXPECT_EQ(c->GetDeviceCaps(HORZRES), 30);
    bmp.SetSize(50, 20);
    // The pointer obtained before the resize still works and reports the new width, so callers
    // need not fetch it again.
    EXPECT_EQ(c->GetDeviceCaps(HORZRES), 50);
    c->FillRect(TRect{0, 0, 5, 5});
    // In this test program the bitmap's device is a recording one; the cast gives null if it is
    // not, which the next line checks.
    auto* rec = dynamic_cast<TRecordingDevice*>(&c->Device());
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->Calls().size(), 1u);
    TBitmap copy(bmp);
    // A copied bitmap gets a canvas of its own, so drawing on the copy cannot reach the original.
    EXPECT_NE(copy.Canvas(), c);
}

TEST(CanvasScroll, ReportsTheUncoveredRectangle) {
    struct Case { const char* what; int dx, dy; TRect scroll; TRect uncovered; };
    // Moving up by 20 leaves the last 20 rows to repaint, 180 to 200. With an origin the strip
    // starts at the rectangle's own edge: 10 to 10 + 30 = 40. Moving both ways uncovers two
    // strips, and the one rectangle that holds both is the whole area, as it is when the distance
    // exceeds the view.
    const Case cases[] = {
        {"up by 20", 0, -20, {0, 0, 300, 200}, {0, 180, 300, 200}},
        {"down by 20", 0, 20, {0, 0, 300, 200}, {0, 0, 300, 20}},
        {"left by 30", -30, 0, {0, 0, 150, 200}, {120, 0, 150, 200}},
        {"right by 30 with an origin", 30, 0, {10, 5, 160, 205}, {10, 5, 40, 205}},
        {"both ways", -10, -10, {0, 0, 100, 100}, {0, 0, 100, 100}},
        {"further than the view", 0, -250, {0, 0, 300, 200}, {0, 0, 300, 200}},
    };
    for (const Case& c : cases) {
        Fixture f;
        TRect out;
        ASSERT_TRUE(f.canvas.ScrollDC(c.dx, c.dy, c.scroll, nullptr, &out)) << c.what;
        EXPECT_EQ(out, c.uncovered) << c.what;
        EXPECT_EQ(f.last().Kind, TDrawKind::Scroll);
    }
    Fixture f;
    f.dev.CanScroll = false;
    TRect out;
    // Even when the call returns false the output rectangle is filled in, so a caller can repaint
    // from it without a separate failure path.
    EXPECT_FALSE(f.canvas.ScrollDC(0, -20, TRect{0, 0, 300, 200}, nullptr, &out));
    EXPECT_EQ(out, (TRect{0, 0, 300, 200})) << "a device that cannot scroll has it all repainted";
}

TEST(CanvasBackground, BrushSetsBackgroundUntilOverridden) {
    Fixture f;
    f.canvas.Brush().SetColor(clRed);
    EXPECT_EQ(f.canvas.GetBkColor(), clRed);
    EXPECT_EQ(f.canvas.GetBkMode(), OPAQUE);
    f.canvas.Brush().SetStyle(bsClear);
    EXPECT_EQ(f.canvas.GetBkMode(), TRANSPARENT);
    f.canvas.Brush().SetStyle(bsSolid);
    // The setters return the previous value, which here is what the brush had set. From then on
    // the explicit mode holds, so the text below is drawn without a background although the brush
    // is solid.
    EXPECT_EQ(f.canvas.SetBkMode(TRANSPARENT), OPAQUE);
    EXPECT_EQ(f.canvas.SetBkColor(clBlue), clRed);
    f.canvas.TextOut(0, 0, "A");
    EXPECT_FALSE(f.last().Opaque);
}

TEST(CanvasState, FontPixelsPerInchFollowsTheDevice) {
    TRecordingDevice dev;
    dev.SetPixelsPerInch(600, 300);
    TCanvas canvas(dev);
    // Font height is measured vertically, so the y resolution, 300, is the one that counts.
    EXPECT_EQ(canvas.Font().PixelsPerInch(), 300);
}
