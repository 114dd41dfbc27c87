// The QPainter device drawing into images: exact edges, clipping, inversion, scrolling,
// Thai clusters and per-character metrics.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Bitmap.h"
#include "platform/core/Canvas.h"
#include "platform/qt/QtCanvasDevice.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtWindowSurface.h"

namespace {

// QImage::pixel() gives colours with their alpha byte, which is 0xFF for Format_RGB32, so these
// opaque values can be compared with == and no masking.
constexpr QRgb white = 0xFFFFFFFF;
constexpr QRgb black = 0xFF000000;

// The member order matters: device is built from the address of image and canvas from device, and
// C++ initialises members in the order they are declared. A Surface should stay where it was
// built, because a copy's device would still be built around the first image; that is why helpers
// hand it out through unique_ptr.
struct Surface {
    QImage image;
    TQtImageDevice device;
    TCanvas canvas;
    explicit Surface(int w = 120, int h = 60) : image(w, h, QImage::Format_RGB32), device(&image), canvas(device) {
        // QImage leaves its pixels uninitialised when made from a size, so the fill has to come
        // before any comparison.
        image.fill(white);
        // Without antialiasing a glyph or line pixel is either the full colour or untouched. The
        // tests count pixels that are exactly black, and blended edge pixels would upset those
        // counts.
        device.Antialias = false;
    }
};

// A surface for letter-spacing cases: 32-px Liberation Sans on the base line, drawn without
// a background so that words that overlap keep each other's ink.
std::unique_ptr<Surface> letterSurface(int width, bool ownLetterSpacing) {
    auto s = std::make_unique<Surface>(width, 60);
    s->device.OwnLetterSpacing = ownLetterSpacing;
    s->canvas.Font().SetName("Liberation Sans");
    s->canvas.Font().SetHeight(-32);
    // With baseline alignment the y that callers pass (40 on this 60-pixel surface) is the line
    // the letters stand on, not the top of the text.
    s->canvas.SetTextAlign(TA_BASELINE);
    s->canvas.Brush().SetStyle(bsClear);
    return s;
}

// Bounding box of the pixels in which a and b differ (null when none).
QRect diffBox(const QImage& a, const QImage& b) {
    // A default QRect is null, and uniting a null rectangle with another gives the other, so the
    // first differing pixel starts the box. Differences at (3, 2) and (7, 5) give left 3, top 2,
    // right 7, bottom 5 and width 5. The scan uses a's size, so b must be at least as large.
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) box |= QRect(x, y, 1, 1);
    return box;
}

int countOf(const QImage& img, QRgb c) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) == c;
    return n;
}

// Taking unsigned char lets code-page bytes above 0x7F stand in a brace list; as plain char, where
// that is signed, they would be a narrowing error.
std::string bytes(std::initializer_list<unsigned char> b) { return std::string(b.begin(), b.end()); }

}  // namespace

TEST(QtCanvas, FiguresKeepTheExcludedEdges) {
    struct Case {
        const char* what;
        std::function<void(TCanvas&)> draw;
        // Asked for each pixel of the 20 x 12 surface, so a case also fails on stray black outside
        // its figure.
        std::function<bool(int, int)> black;   // which pixels end up black
    };
    // Cases that set no pen rely on the canvas's initial one drawing black lines one pixel wide.
    // Ends are exclusive: a line from x = 0 to 5 blackens 0 to 4, and Rectangle(0, 0, 10, 5) has
    // its right border on x = 9 and its bottom border on y = 4.
    const Case cases[] = {
        {"line leaves its end point out",
         [](TCanvas& c) { c.MoveTo(0, 0); c.LineTo(5, 0); },
         [](int x, int y) { return y == 0 && x <= 4; }},
        {"vertical line",
         [](TCanvas& c) { c.MoveTo(7, 2); c.LineTo(7, 9); },
         [](int x, int y) { return x == 7 && y >= 2 && y <= 8; }},
        {"zero-length line draws nothing",
         [](TCanvas& c) { c.MoveTo(7, 2); c.LineTo(7, 2); },
         [](int, int) { return false; }},
        {"rectangle outline on its border pixels",
         [](TCanvas& c) { c.Brush().SetStyle(bsClear); c.Rectangle(0, 0, 10, 5); },
         [](int x, int y) { return x <= 9 && y <= 4 && (x == 0 || x == 9 || y == 0 || y == 4); }},
        {"filled rectangle covers [l, r) x [t, b)",
         [](TCanvas& c) { c.Brush().SetColor(clBlack); c.Rectangle(2, 3, 12, 8); },
         [](int x, int y) { return x >= 2 && x < 12 && y >= 3 && y < 8; }},
        {"clear pen: the fill is one pixel smaller",
         [](TCanvas& c) { c.Pen().SetStyle(psClear); c.Brush().SetColor(clBlack); c.Rectangle(2, 3, 12, 8); },
         [](int x, int y) { return x >= 2 && x < 11 && y >= 3 && y < 7; }},
        {"fill rect",
         [](TCanvas& c) { c.Brush().SetColor(clBlack); c.FillRect(TRect{4, 1, 6, 9}); },
         [](int x, int y) { return x >= 4 && x < 6 && y >= 1 && y < 9; }},
        {"frame rect",
         [](TCanvas& c) { c.Brush().SetColor(clBlack); c.FrameRect(TRect{1, 1, 6, 5}); },
         [](int x, int y) { return x >= 1 && x < 6 && y >= 1 && y < 5 && (x == 1 || x == 5 || y == 1 || y == 4); }},
        {"polyline joints and the last point",
         [](TCanvas& c) { c.Polyline({TPoint{0, 0}, TPoint{4, 0}, TPoint{4, 3}}); },
         [](int x, int y) { return (y == 0 && x <= 4) || (x == 4 && y <= 2); }},
        {"dotted pen alternates",
         [](TCanvas& c) { c.Pen().SetStyle(psDot); c.MoveTo(0, 0); c.LineTo(10, 0); },
         [](int x, int y) { return y == 0 && x < 10 && x % 2 == 0; }},
        {"wide styled pen draws solid",
         [](TCanvas& c) { c.Pen().SetStyle(psDot); c.Pen().SetWidth(3); c.MoveTo(0, 5); c.LineTo(10, 5); },
         [](int x, int y) { return x < 10 && y >= 4 && y <= 6; }},
    };
    for (const Case& c : cases) {
        // A new surface for each case keeps one case's pen, brush and position from reaching the
        // next.
        Surface s(20, 12);
        c.draw(s.canvas);
        int wrong = 0;
        // The inner != works as an exclusive or: a missing black pixel and an extra one both add
        // 1, so they cannot cancel out.
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 20; ++x) wrong += (s.image.pixel(x, y) == black) != c.black(x, y);
        EXPECT_EQ(wrong, 0) << c.what;
    }
}

TEST(QtCanvas, TextStaysInsideItsClip) {
    struct Case { const char* what; bool canvasClip; std::uint32_t options; };
    // Both cases pass the same rectangle to ExtTextOut. In the first the options are 0, so the
    // clipping has to come from SetClipRect; in the second ETO_CLIPPED alone has to make the
    // rectangle a limit.
    const Case cases[] = {{"canvas clip", true, 0}, {"clipped output", false, ETO_CLIPPED}};
    // The text starts at x = 5 and runs on well past 45, so it crosses both the left and the right
    // edge of this clip.
    const TRect clip{20, 0, 45, 60};
    for (const Case& c : cases) {
        Surface s;
        s.canvas.Font().SetName("Arial");
        s.canvas.Font().SetHeight(-30);
        s.canvas.Brush().SetStyle(bsClear);
        if (c.canvasClip) s.canvas.SetClipRect(clip);
        s.canvas.ExtTextOut(5, 5, c.options, &clip, "WWWWWW");
        // The conditional below picks one of the two counters as an lvalue and increments it, so
        // each inked pixel is counted once.
        int inside = 0, outside = 0;
        for (int y = 0; y < s.image.height(); ++y)
            for (int x = 0; x < s.image.width(); ++x)
                if (s.image.pixel(x, y) != white) (clip.Contains(TPoint{x, y}) ? inside : outside)++;
        // Guards against a clip that hides everything: with no ink at all the check for outside
        // pixels would pass too.
        EXPECT_GT(inside, 20) << c.what;
        EXPECT_EQ(outside, 0) << c.what;
    }
    // Removing the clip lets the text through again.
    Surface s;
    s.canvas.Font().SetHeight(-30);
    s.canvas.SetClipRect(clip);
    s.canvas.RemoveClip();
    s.canvas.TextOut(5, 5, "WWWWWW");
    QImage blank(s.image.size(), QImage::Format_RGB32);
    blank.fill(white);
    EXPECT_LT(diffBox(s.image, blank).left(), 20);
}

TEST(QtCanvas, OpaqueOutputFillsItsRectangleOnly) {
    Surface s;
    const TRect r{10, 10, 70, 40};
    s.canvas.Brush().SetColor(clYellow);
    s.canvas.Font().SetColor(clBlack);
    s.canvas.ExtTextOut(12, 12, ETO_OPAQUE, &r, "Hi");
    // Inside r a pixel may be the yellow background or black ink, outside it must still be white.
    // Text spilling over the rectangle therefore counts as wrong just as a background that is too
    // large does.
    int wrong = 0;
    for (int y = 0; y < s.image.height(); ++y)
        for (int x = 0; x < s.image.width(); ++x) {
            const QRgb p = s.image.pixel(x, y);
            if (r.Contains(TPoint{x, y}))
                wrong += p != 0xFFFFFF00 && p != black;
            else
                wrong += p != white;
        }
    EXPECT_EQ(wrong, 0);
    // A rectangle filled with plain yellow would satisfy the count above, so the letters are
    // checked separately.
    EXPECT_GT(countOf(s.image, black), 10);
}

TEST(QtCanvas, InvertingTwiceRestoresTheImage) {
    Surface s;
    s.canvas.Font().SetHeight(-20);
    s.canvas.Brush().SetColor(clAqua);
    s.canvas.TextOut(3, 3, "Frame");
    s.canvas.Brush().SetColor(clRed);
    s.canvas.FillRect(TRect{60, 10, 100, 50});
    // copy() makes a deep copy, so later drawing on the surface cannot change the reference.
    const QImage before = s.image.copy();
    // Pen and brush are set again on each call, so both calls draw the same figure with the same
    // dots. That is what the restore depends on: a pixel inverted in only one of the calls would
    // stay changed.
    auto frame = [&s] {
        // The resize frame: inverted squares at the corners and a dotted inverting outline.
        s.canvas.Pen().SetMode(pmNot);
        s.canvas.Pen().SetStyle(psDot);
        s.canvas.Brush().SetStyle(bsClear);
        for (TPoint p : {TPoint{10, 10}, TPoint{85, 10}, TPoint{10, 40}, TPoint{85, 40}})
            s.canvas.PatBlt(p.X, p.Y, 5, 5, DSTINVERT);
        s.canvas.Rectangle(10, 10, 90, 45);
        s.canvas.MoveTo(0, 55);
        s.canvas.LineTo(110, 55);
    };
    frame();
    // The outline reaches from x = 10 to 89 and the line below it starts at 0, so a frame that was
    // really drawn changes a box wider than 70.
    EXPECT_GT(diffBox(before, s.image).width(), 70);
    // Pixel (11, 11) lies in the first corner square but not on the outline, which runs along x =
    // 10 and y = 10, so one call inverts it exactly once. The ~ also flips the alpha byte to 0 and
    // the OR sets it back: white 0xFFFFFFFF becomes 0, then 0xFF000000.
    EXPECT_EQ(s.image.pixel(11, 11), ~before.pixel(11, 11) | 0xFF000000u);
    frame();
    EXPECT_TRUE(diffBox(before, s.image).isNull());
}

TEST(QtCanvas, ScrollingMovesPixelsAndReportsTheUncoveredRectangle) {
    struct Case { int dx, dy; TRect scroll; TRect uncovered; };
    // The uncovered strip lies on the side the content moves away from. Moving up by 20 in rows 0
    // to 200 leaves 180 to 200; moving down by 15 in rows 10 to 120 leaves 10 to 25. Where the
    // area passes the 320 x 220 surface it is cut first, so rows 0 to 400 count as 0 to 220 and
    // leave 200 to 220.
    const Case cases[] = {
        {0, -20, {0, 0, 300, 200}, {0, 180, 300, 200}},
        {-30, 0, {0, 0, 150, 200}, {120, 0, 150, 200}},
        {0, 15, {10, 10, 200, 120}, {10, 10, 200, 25}},
        // A scroll rectangle reaching past the surface brings in nothing from beyond it.
        {0, -20, {0, 0, 320, 400}, {0, 200, 320, 220}},
        {-30, 0, {200, 0, 400, 220}, {290, 0, 320, 220}},
    };
    for (const Case& c : cases) {
        Surface s(320, 220);
        // Red follows the column and green the row, so a pixel fetched from a slightly wrong place
        // has a different colour.
        for (int y = 0; y < 220; ++y)
            for (int x = 0; x < 320; ++x) s.image.setPixel(x, y, qRgb(x % 251, y % 241, (x * y) % 239));
        const QImage before = s.image.copy();
        TRect out;
        ASSERT_TRUE(s.canvas.ScrollDC(c.dx, c.dy, c.scroll, nullptr, &out));
        EXPECT_EQ(out, c.uncovered);
        int wrong = 0;
        for (int y = 0; y < 220; ++y)
            for (int x = 0; x < 320; ++x) {
                const TPoint p{x, y};
                QRgb expected = before.pixel(x, y);   // outside the scroll area: untouched
                // A moved pixel comes from its own position minus the offset: with dy = -20, (5,
                // 100) must show what was at (5, 120). Leaving out the uncovered strip also keeps
                // this read inside the image; in the fourth case row 199 reads row 219, the last
                // one.
                if (c.scroll.Contains(p) && !out.Contains(p)) expected = before.pixel(x - c.dx, y - c.dy);
                // The content of the uncovered strip is left open here, since ScrollDC only
                // reports it for the caller to repaint.
                if (!out.Contains(p)) wrong += s.image.pixel(x, y) != expected;
            }
        EXPECT_EQ(wrong, 0) << c.dx << "," << c.dy;
    }
}

TEST(QtCanvas, MetricsAreTheFontsPerCharacterAdvances) {
    Surface s;
    s.canvas.Font().SetName("Arial");
    s.canvas.Font().SetHeight(-16);
    // The reference is measured by Qt directly, with the same face at 16 pixels, which is what the
    // negative height -16 asks for.
    QFont f("Arial");
    f.setPixelSize(16);
    const QFontMetrics fm(f);
    std::int32_t widths[256];
    ASSERT_TRUE(s.canvas.GetCharWidth32(0, 255, widths));
    // Pairs such as "AV" and "To" are ones that fonts commonly kern, so a width taken from the
    // shaped string could differ from the sum of single advances.
    const std::string text = "AVAWAY To. Hello, world";
    int sum = 0;
    // The loop variable is unsigned because it indexes widths; a signed char above 0x7F would give
    // a negative index.
    for (unsigned char c : text) {
        EXPECT_EQ(widths[c], fm.horizontalAdvance(QChar(c))) << c;
        sum += fm.horizontalAdvance(QChar(c));
    }
    EXPECT_EQ(s.canvas.TextWidth(text), sum) << "no kerning";
    TTextMetric tm;
    ASSERT_TRUE(s.canvas.GetTextMetrics(tm));
    EXPECT_EQ(tm.Ascent, fm.ascent());
    EXPECT_EQ(tm.Height, fm.ascent() + fm.descent());
    // Qt may report a negative leading for some fonts; the metric is expected to stop at 0.
    EXPECT_EQ(tm.ExternalLeading, std::max(0, fm.leading()));
    EXPECT_EQ(s.canvas.TextHeight("A"), tm.Height);
    // 0xD4 and 0xE8 are the Thai marks sara i and mai ek. They sit over the consonant before them
    // and must not move the text on.
    EXPECT_EQ(widths[0xD4], 0);
    EXPECT_EQ(widths[0xE8], 0);
}

TEST(QtCanvas, EachCharacterGoesWhereItsAdvanceSays) {
    Surface a, b;
    for (Surface* s : {&a, &b}) s->canvas.Font().SetHeight(-20);
    // The first advance puts the second letter at 5 + 40 = 45, where b draws it by itself. The
    // last advance only moves the position after the text, so its 10 leaves no trace in the image.
    const std::int32_t wide[] = {40, 10};
    a.canvas.ExtTextOut(5, 5, 0, nullptr, "II", wide);
    b.canvas.TextOut(5, 5, "I");
    b.canvas.TextOut(45, 5, "I");
    EXPECT_TRUE(diffBox(a.image, b.image).isNull());
    // Two empty surfaces would also compare equal, hence the check for ink.
    EXPECT_GT(countOf(a.image, black), 20);
}

TEST(QtCanvas, ARunAfterAFontChangeIsDrawnInTheNewFont) {
    // One device drawing a small and then a large font draws the large text as a device
    // that only ever saw the large font does.
    Surface mixed(200, 60), fresh(200, 60);
    mixed.canvas.Font().SetHeight(-10);
    mixed.canvas.TextOut(5, 5, "Hello");
    // This wipes the pixels but not the device, so whatever it kept from the small font is still
    // there when the large text is drawn.
    mixed.image.fill(white);
    for (Surface* s : {&mixed, &fresh}) {
        s->canvas.Font().SetHeight(-30);
        s->canvas.TextOut(5, 5, "Hello");
    }
    EXPECT_TRUE(diffBox(mixed.image, fresh.image).isNull());
    // Ink higher than 15 pixels cannot come from the 10-pixel font, so this shows that the large
    // size took effect.
    EXPECT_GT(diffBox(fresh.image, Surface(200, 60).image).height(), 15);
}

TEST(QtCanvas, ThaiMarksAreDrawnAsClustersOverTheirBase) {
    // "กิ่ง": ko kai, sara i, mai ek, ngo ngu. Marks measure 0; the layout raises them to 1.
    const std::string word = bytes({0xA1, 0xD4, 0xE8, 0xA7});
    // adv needs one entry for each byte of text, since only its data pointer is passed on and the
    // text decides how many are read.
    auto draw = [](const std::string& text, const std::vector<std::int32_t>& adv, int x) {
        auto s = std::make_unique<Surface>();
        s->canvas.Font().SetName("Tahoma");
        s->canvas.Font().SetHeight(-24);
        s->canvas.SetTextAlign(TA_BASELINE);
        s->canvas.ExtTextOut(x, 40, 0, nullptr, text, adv.data());
        return s;
    };
    Surface probe;
    probe.canvas.Font().SetName("Tahoma");
    probe.canvas.Font().SetHeight(-24);
    std::int32_t w[256];
    ASSERT_TRUE(probe.canvas.GetCharWidth32(0, 255, w));
    // The advances of 1 given to the marks below stand for a layout that raises zero widths, so
    // the font has to report 0 first.
    ASSERT_EQ(w[0xD4], 0);
    const std::int32_t ko = w[0xA1];

    // Each of the next three images adds one character to the one before, all from x = 10, so the
    // difference between neighbours is the ink of the added mark alone.
    auto base = draw(word.substr(0, 1), {ko}, 10);
    auto withI = draw(word.substr(0, 2), {ko, 1}, 10);
    auto cluster = draw(word.substr(0, 3), {ko, 1, 1}, 10);
    auto full = draw(word, {ko, 1, 1, w[0xA7]}, 10);
    // The last consonant alone, placed after the base's advance and the two marks' 1 + 1.
    auto ngo = draw(word.substr(3, 1), {w[0xA7]}, 10 + ko + 2);

    const QRect baseInk = diffBox(base->image, Surface().image);
    const QRect saraI = diffBox(withI->image, base->image);
    const QRect maiEk = diffBox(cluster->image, withI->image);
    // The position checks mean nothing for a null rectangle, so the test stops here if a mark left
    // no ink.
    ASSERT_FALSE(saraI.isNull());
    ASSERT_FALSE(maiEk.isNull());
    // Both marks sit over the first consonant, mai ek stacked above sara i.
    EXPECT_GE(saraI.left(), baseInk.left());
    EXPECT_LE(saraI.right(), baseInk.right());
    EXPECT_GE(maiEk.left(), baseInk.left());
    EXPECT_LE(maiEk.right(), baseInk.right());
    // y grows downwards and bottom() is the last row inside the box, so each mark may reach at
    // most two rows into the ink below it.
    EXPECT_LT(saraI.bottom(), baseInk.top() + 2);
    EXPECT_LT(maiEk.bottom(), saraI.top() + 2);
    // The last consonant starts after the advances of all three.
    int wrong = 0;
    // The full word must have exactly the ink of the cluster and the last consonant together.
    // Building the union from separate images keeps either part's background from erasing the
    // other.
    for (int y = 0; y < full->image.height(); ++y)
        for (int x = 0; x < full->image.width(); ++x) {
            const bool ink = cluster->image.pixel(x, y) == black || ngo->image.pixel(x, y) == black;
            wrong += (full->image.pixel(x, y) == black) != ink;
        }
    EXPECT_EQ(wrong, 0);
}

// ---- letter spacing of words on a device that keeps its own (a printer)

TEST(QtCanvas, WordsKeepTheFontsLetterSpacingCentredOnTheirSpans) {
    // Advances of a layout measured elsewhere: every letter too wide or too narrow, or the
    // blanks widened by justification. The device keeps the font's spacing inside each word
    // and centres the word on the span its advances give it; blanks stay where they were.
    struct Case {
        const char* what;
        std::string text;
        // In the mixed case the byte value decides: 'T' (84) and 'i' (105) divide by 3 and gain 4,
        // 'm' (109) and ',' (44) lose 1. "Tim," thus gets a span 6 wider than its letters and has
        // to start 3 pixels further right.
        std::function<std::int32_t(unsigned char, std::int32_t)> advance;   // (byte, own width)
        bool differs;   // the run's advances are not the font's
    };
    const Case cases[] = {
        {"letters too wide", "illicit fill", [](unsigned char, std::int32_t w) { return w + 3; }, true},
        {"letters too narrow", "Minimum lilies", [](unsigned char, std::int32_t w) { return w - 2; }, true},
        {"widened blanks", " The quick  fox ",
         [](unsigned char c, std::int32_t w) { return c == ' ' ? w + 17 : w; }, false},
        {"mixed", "Tim, look.", [](unsigned char c, std::int32_t w) { return c % 3 == 0 ? w + 4 : w - 1; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // own is the device under test, plain gets the same calls with the setting off, and
        // expected is put together word by word from TextOut, which takes no advances.
        auto own = letterSurface(520, true), plain = letterSurface(520, false),
             expected = letterSurface(520, false);
        std::int32_t widths[256];
        ASSERT_TRUE(own->canvas.GetCharWidth32(0, 255, widths));
        std::vector<std::int32_t> adv;
        for (unsigned char ch : c.text) adv.push_back(c.advance(ch, widths[ch]));
        own->canvas.ExtTextOut(10, 40, 0, nullptr, c.text, adv.data());
        plain->canvas.ExtTextOut(10, 40, 0, nullptr, c.text, adv.data());

        // Each word alone, at its own advances, centred on its span.
        std::int32_t x = 10;
        // A blank only moves x by its advance; other characters are gathered up to the next blank
        // or the end of the text. Leading, doubled and trailing blanks therefore need no case of
        // their own.
        for (std::size_t i = 0; i < c.text.size();) {
            if (c.text[i] == ' ') {
                x += adv[i++];
                continue;
            }
            std::size_t j = i;
            std::int32_t span = 0;
            while (j < c.text.size() && c.text[j] != ' ') span += adv[j++];
            const std::string word = c.text.substr(i, j - i);
            // The surplus is split evenly and may be negative: "Minimum" with 2 less for each of 7
            // letters has a span 14 too short and starts 7 pixels to the left. An odd surplus is
            // cut towards zero, so "illicit", 21 too wide, moves by 10.
            expected->canvas.TextOut(x + (span - expected->canvas.TextWidth(word)) / 2, 40, word);
            x += span;
            i = j;
        }
        EXPECT_GT(countOf(own->image, black), 100);
        EXPECT_TRUE(diffBox(own->image, expected->image).isNull()) << "differs in " << diffBox(own->image, expected->image).x();
        // A device without it puts every letter at the run's advances.
        EXPECT_EQ(diffBox(plain->image, expected->image).isNull(), !c.differs);
    }
}

TEST(QtCanvas, AWordCutBetweenTwoRunsKeepsItsLetterSpacing) {
    // "illicit" drawn as "illi" and "cit fill", the second run starting where the layout
    // ended the first: the word's letters run on from where the first part's letters ended.
    auto surface = [](bool own) { return letterSurface(400, own); };
    auto cut = surface(true), whole = surface(false);
    std::int32_t w[256];
    ASSERT_TRUE(cut->canvas.GetCharWidth32(0, 255, w));
    auto wide = [&](const std::string& t) {
        std::vector<std::int32_t> adv;
        for (unsigned char c : t) adv.push_back(w[c] + 3);
        return adv;
    };
    const std::vector<std::int32_t> a = wide("illi"), b = wide("cit fill");
    std::int32_t spanA = 0, spanB = 0;
    for (std::int32_t v : a) spanA += v;
    for (std::int32_t v : b) spanB += v;
    cut->canvas.ExtTextOut(10, 40, 0, nullptr, "illi", a.data());
    // The layout ends "illi" 12 pixels beyond its letters' own width, and centring puts 6 of these
    // in front, so the letters stop 6 short of 10 + spanA. "cit" has to start at that earlier
    // place and not at the x given here.
    cut->canvas.ExtTextOut(10 + spanA, 40, 0, nullptr, "cit fill", b.data());

    // The whole word starts where its first part was centred: 4 letters, each 3 too wide, give 12
    // / 2 = 6, so start is 16. Centring all seven letters would give 10 + 21 / 2 = 20, which the
    // device cannot know when it draws the first run.
    const std::int32_t start = 10 + (spanA - whole->canvas.TextWidth("illi")) / 2;
    whole->canvas.TextOut(start, 40, "illicit");
    std::int32_t spanFill = 0;
    for (std::int32_t v : wide("fill")) spanFill += v;
    // "fill" ends the second run, so its span is found by going back from the end of both runs;
    // this steps over "cit" and the blank at their widened advances. The word is then centred on
    // that span as usual.
    const std::int32_t fillAt = 10 + spanA + spanB - spanFill;
    whole->canvas.TextOut(fillAt + (spanFill - whole->canvas.TextWidth("fill")) / 2, 40, "fill");
    EXPECT_GT(countOf(cut->image, black), 100);
    EXPECT_TRUE(diffBox(cut->image, whole->image).isNull()) << "differs in " << diffBox(cut->image, whole->image).x();
}

TEST(QtCanvas, UnicodeWordsKeepTheFontsLetterSpacingToo) {
    // "Grüße illicit" through the Unicode call, one advance per code point, each 3 too wide.
    const std::vector<std::string> points = {"G", "r", "\xC3\xBC", "\xC3\x9F", "e", " ", "i",
                                             "l", "l", "i", "c", "i", "t"};
    auto surface = [](bool own) { return letterSurface(400, own); };
    auto own = surface(true), expected = surface(false);
    std::string text;
    std::vector<std::int32_t> adv;
    // The u umlaut and the sharp s take two bytes each in UTF-8, so the text has 15 bytes but 13
    // advances. Reading one advance per byte would shift the letters and run past the end of adv.
    for (const std::string& p : points) {
        text += p;
        adv.push_back(own->canvas.TextWidthW(p) + 3);
    }
    own->canvas.ExtTextOutW(10, 40, 0, nullptr, text, adv.data());
    std::int32_t x = 10;
    // The pairs are half-open ranges of indexes into points: 0 to 5 is the first word, 5 the
    // blank, 6 to 13 the second word.
    for (const auto& [from, to] : {std::pair<std::size_t, std::size_t>{0, 5}, {6, 13}}) {
        std::string word;
        std::int32_t span = 0;
        for (std::size_t i = from; i < to; ++i) {
            word += points[i];
            span += adv[i];
        }
        if (from > 0) x += adv[from - 1];   // the blank
        // The first word is 5 x 3 = 15 too wide and moves right by 7, the second 7 x 3 = 21 and
        // moves by 10.
        expected->canvas.TextOutW(x + (span - expected->canvas.TextWidthW(word)) / 2, 40, word);
        x += span;
    }
    EXPECT_GT(countOf(own->image, black), 100);
    EXPECT_TRUE(diffBox(own->image, expected->image).isNull()) << "differs in " << diffBox(own->image, expected->image).x();
}

TEST(QtCanvas, RotatedTextRunsUpwardsRightOfItsTop) {
    // A vertical ruler's numbers: top-aligned at (4, 80), running upwards.
    Surface s(60, 100);
    s.canvas.Font().SetName("Arial");
    s.canvas.Font().SetHeight(-12);
    // The orientation counts tenths of a degree anticlockwise, so 900 turns the text to run
    // upwards.
    s.canvas.Font().SetOrientation(900);
    s.canvas.Brush().SetStyle(bsClear);
    s.canvas.SetTextAlign(TA_LEFT | TA_TOP);
    s.canvas.TextOut(4, 80, "1234");
    QImage blank(s.image.size(), QImage::Format_RGB32);
    blank.fill(white);
    const QRect ink = diffBox(s.image, blank);
    ASSERT_FALSE(ink.isNull());
    // After the turn the top of the letters faces left, so the line height extends to the right
    // from x = 4 and the text width upwards from y = 80. TextHeight and TextWidth are still taken
    // along the text itself, which is why height limits x here and width limits y.
    EXPECT_GE(ink.left(), 4);
    EXPECT_LE(ink.right(), 4 + s.canvas.TextHeight("1"));
    EXPECT_LE(ink.bottom(), 80);
    EXPECT_GT(ink.height(), ink.width()) << "the digits run along y";
    EXPECT_GE(ink.top(), 80 - s.canvas.TextWidth("1234") - 1);
}

TEST(QtCanvas, SymbolAndUnicodeCharacters) {
    // With utf8 set the text goes through the Unicode call as UTF-8, otherwise each byte is a
    // character of the font's own set. A new surface for each call makes the images comparable,
    // and the copy outlives it.
    auto drawn = [](const char* font, const std::string& text, bool utf8) {
        Surface s;
        s.canvas.Font().SetName(font);
        s.canvas.Font().SetHeight(-20);
        if (utf8)
            s.canvas.TextOutW(5, 5, text);
        else
            s.canvas.TextOut(5, 5, text);
        return s.image.copy();
    };
    // The bullet byte of the symbol font is a filled round bullet; other fonts keep "l".
    const QImage bullet = drawn("WingDings", "l", false);
    EXPECT_TRUE(diffBox(bullet, drawn("WingDings", "\xE2\x97\x8F", true)).isNull());
    EXPECT_FALSE(diffBox(bullet, drawn("Arial", "l", false)).isNull());
    // The Symbol font's bytes are its Greek letters and signs, whether or not the machine has
    // the font; in other fonts the same bytes stay letters of the code page.
    const struct {
        const char* bytes;
        const char* shown;   // UTF-8
    } symbols[] = {{"a", "\xCE\xB1"}, {"p", "\xCF\x80"}, {"W", "\xCE\xA9"}, {"\xB1", "\xC2\xB1"},
                   {"\xA3", "\xE2\x89\xA4"}, {"\xB7", "\xE2\x80\xA2"}, {"\xE5", "\xE2\x88\x91"}};
    for (const auto& c : symbols) {
        SCOPED_TRACE(c.shown);
        const QImage sym = drawn("Symbol", c.bytes, false);
        EXPECT_GT(countOf(sym, black), 5);
        EXPECT_TRUE(diffBox(sym, drawn("Symbol", c.shown, true)).isNull());
        // The same byte in Arial must differ from the Greek letter or sign, which shows that the
        // mapping belongs to the Symbol font and is not applied to others.
        EXPECT_FALSE(diffBox(drawn("Arial", c.bytes, false), drawn("Arial", c.shown, true)).isNull());
    }
    // Digits and brackets are the same characters in the Symbol font.
    EXPECT_TRUE(diffBox(drawn("Symbol", "(1)", false), drawn("Symbol", "(1)", true)).isNull());
    // The pilcrow comes through the Unicode call, not as the code page's byte 0xB6.
    const QImage pilcrow = drawn("Arial", "\xC2\xB6", true);
    EXPECT_GT(countOf(pilcrow, black), 10);
    EXPECT_FALSE(diffBox(pilcrow, drawn("Arial", "\xB6", false)).isNull());
}

TEST(QtCanvas, BitmapsAreCopiedAndTheirCanvasDrawsIntoThem) {
    TBitmap bmp(8, 4);
    int changes = 0;
    bmp.OnChange = [&changes](TObject*) { ++changes; };
    TCanvas* c = bmp.Canvas();
    ASSERT_NE(c, nullptr);
    c->Brush().SetColor(clRed);
    // Fills the left four of eight columns; the right half keeps the white of a new bitmap, so
    // both copies below have an edge to check.
    c->FillRect(TRect{0, 0, 4, 4});
    EXPECT_EQ(bmp.Pixel(0, 0), pixelRGB(255, 0, 0));
    EXPECT_EQ(bmp.Pixel(4, 0), pixOpaqueWhite);
    EXPECT_GE(changes, 1);

    Surface s(20, 10);
    s.canvas.Draw(2, 3, bmp);
    // Drawn at (2, 3), bitmap column 0 lands on x = 2 and the first white column, 4, on x = 6. The
    // bitmap is 4 rows high, so y = 7 is the first row below it.
    EXPECT_EQ(s.image.pixel(2, 3), 0xFFFF0000u);
    EXPECT_EQ(s.image.pixel(6, 3), white);
    EXPECT_EQ(s.image.pixel(2, 7), white);
    // A source reaching outside the bitmap copies only what is there.
    Surface t(20, 10);
    // The source starts at -2, so target columns 0 and 1 have nothing to copy and stay white,
    // column 2 gets bitmap column 0, and column 9 gets column 7, which is white.
    t.canvas.BitBlt(0, 0, 10, 4, bmp, -2, 0, SRCCOPY);
    EXPECT_EQ(t.image.pixel(1, 0), white);
    EXPECT_EQ(t.image.pixel(2, 0), 0xFFFF0000u);
    EXPECT_EQ(t.image.pixel(9, 0), white);
}

TEST(QtWindowSurface, ReportsWhatWasDrawnAndKeepsPixelsOnResize) {
    TQtWindowSurface surface(100, 50, clWhite);
    QRect dirty;
    // Reports are united, so dirty holds the box around everything reported since it was last
    // reset.
    surface.OnDirty = [&dirty](const QRect& r) { dirty |= r; };
    surface.Canvas().Brush().SetColor(clBlue);
    surface.Canvas().FillRect(TRect{10, 10, 20, 20});
    EXPECT_EQ(dirty, QRect(10, 10, 10, 10));
    EXPECT_EQ(surface.Image().pixel(15, 15), 0xFF0000FFu);
    // Reset so that the next comparison sees just what Resize reports: the new strip from x = 100,
    // 50 wide.
    dirty = QRect();
    surface.Resize(150, 50, clWhite);
    EXPECT_EQ(surface.Image().pixel(15, 15), 0xFF0000FFu);
    EXPECT_EQ(surface.Image().pixel(120, 15), white);
    EXPECT_EQ(dirty, QRect(100, 0, 50, 50));
    EXPECT_EQ(surface.Canvas().GetDeviceCaps(HORZRES), 150);
    surface.Canvas().FillRect(TRect{140, 0, 200, 10});   // past the edge: reported clipped
    // dirty still includes the strip from the resize; the check is that the fill up to x = 200 did
    // not push the box past the new width of 150.
    EXPECT_TRUE(QRect(0, 0, 150, 50).contains(dirty));
    QImage target(150, 50, QImage::Format_RGB32);
    // The target starts black while the surface around the blue square is white, so painting more
    // than the requested rectangle would show at (25, 15).
    target.fill(Qt::black);
    QPainter p(&target);
    surface.PaintTo(p, QRect(10, 10, 10, 10));
    // The painter is ended before the target is read, so its drawing is finished and the image is
    // no longer being painted on.
    p.end();
    EXPECT_EQ(target.pixel(15, 15), 0xFF0000FFu);
    EXPECT_EQ(target.pixel(25, 15), black);
}
