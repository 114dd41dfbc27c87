// The view as it is painted, at zooms from 25 to 500 % in pixel and in twips layout, read
// back from the control's backing image: clicks land on the character painted under the
// pointer and the caret stands beside it, a switch of the layout units lays the shown text
// out again, a cell beside a taller one keeps its caret in view, and what an edit repaints
// is what a full paint shows.
#include <QDir>
#include <functional>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "ImageDifference.h"

using namespace edtest;

namespace {

using ViewZoomTest = EditorTest;

struct Span {
    int first, last;   // inclusive
};

bool Ink(QRgb p) { return qGray(p) < 192; }

// Columns [x0, x1) of the rows [y0, y1) that hold ink, grouped into runs.
std::vector<Span> InkColumns(const QImage& img, int x0, int x1, int y0, int y1) {
    std::vector<Span> runs;
    bool in = false;
    for (int x = std::max(x0, 0); x < std::min(x1, img.width()); ++x) {
        bool ink = false;
        for (int y = std::max(y0, 0); y < std::min(y1, img.height()) && !ink; ++y) ink = Ink(img.pixel(x, y));
        if (ink && !in) runs.push_back({x, x});
        if (ink) runs.back().last = x;
        in = ink;
    }
    return runs;
}

// The first and last row of [y0, y1) with ink in the columns [x0, x1); {-1, -1} for none.
Span InkRows(const QImage& img, int x0, int x1, int y0, int y1) {
    Span s{-1, -1};
    for (int y = std::max(y0, 0); y < std::min(y1, img.height()); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, img.width()); ++x)
            if (Ink(img.pixel(x, y))) {
                if (s.first < 0) s.first = y;
                s.last = y;
                break;
            }
    return s;
}

void SaveShot(const QImage& img, const std::string& name) {
    QDir().mkpath(WP_SCREENSHOT_DIR);
    ASSERT_TRUE(img.save(QString::fromStdString(std::string(WP_SCREENSHOT_DIR) + "/" + name)));
}

int Differing(const QImage& a, const QImage& b) { return wptest::Compare(a, b).count; }

const char* ModeName(TWPScreenResMode m) { return m == rm1440 ? "twips" : "pixels"; }

TEST_F(ViewZoomTest, ClicksHitTheCharacterPaintedUnderThePointerAtEveryZoom) {
    Show(900, 200);
    for (TWPScreenResMode mode : {rmNormal, rm1440}) {
        E().SetScreenResMode(mode);
        for (int z : {25, 33, 50, 75, 100, 150, 200, 333, 500}) {
            SCOPED_TRACE(std::string(ModeName(mode)) + " " + std::to_string(z) + "%");
            E().SetZooming(z);
            Load("H H H H H H");
            E().SetCPAbsolute(0);
            const QImage img = Image().copy();
            if (z == 33 || z == 150) SaveShot(img, std::string("view-zoom-") + ModeName(mode) + "-" + std::to_string(z) + ".png");
            const std::vector<Span> glyphs = InkColumns(img, 0, E().ClientWidth(), 0, E().ClientHeight());
            const Span rows = InkRows(img, 0, E().ClientWidth(), 0, E().ClientHeight());
            ASSERT_EQ(glyphs.size(), 6u) << "one run of ink per H";
            // Each H is painted about z/100 times as wide as at 100 %.
            const int width = glyphs[0].last - glyphs[0].first + 1;
            EXPECT_NEAR(width, 7.0 * z / 100, 1.5 + 0.1 * z / 100 * 7);
            for (size_t k = 0; k < glyphs.size(); ++k) {
                const int h = int(2 * k);   // the H's position; a blank between them
                const int middle = (glyphs[k].first + glyphs[k].last) / 2;
                QTest::mouseClick(Edit.get(), Qt::LeftButton, {}, QPoint(middle, (rows.first + rows.last) / 2));
                const int pos = E().GetCPAbsolute();
                EXPECT_TRUE(pos == h || pos == h + 1) << "H " << k << " clicked, cursor at " << pos;
                // The caret before the H stands left of its ink and right of the previous H
                // (give or take the faint column that smoothing adds at a small size).
                E().SetCPAbsolute(h);
                const TCaret& c = E().Caret();
                EXPECT_LE(c.X, glyphs[k].first + 1) << "H " << k;
                if (k > 0) {
                    EXPECT_GE(c.X, glyphs[k - 1].last) << "H " << k;
                }
                EXPECT_LE(c.Y, rows.first);
                EXPECT_GE(c.Y + c.Height, rows.last);
            }
        }
    }
}

TEST_F(ViewZoomTest, SwitchingToTwipsLaysTheShownTextOutAgain) {
    Show(600, 200);
    for (int z : {100, 250}) {
        SCOPED_TRACE(std::to_string(z) + "%");
        E().SetScreenResMode(rmNormal);
        E().SetZooming(z);
        Load("H H H H H H\r\nsecond line");
        E().SetCPAbsolute(3);
        const QImage pixels = Image().copy();
        const Span pixelRows = InkRows(pixels, 0, E().ClientWidth(), 0, E().ClientHeight());
        const int half = T().FirstPar->FirstLine->Height / 2;   // the capitals of the first line
        const std::vector<Span> pixelGlyphs = InkColumns(pixels, 0, E().ClientWidth(), pixelRows.first, pixelRows.first + half);

        E().SetScreenResMode(rm1440);
        const QImage twips = Image().copy();
        SaveShot(twips, "view-switched-to-twips-" + std::to_string(z) + ".png");
        // The same text in the same size, the first line's line as high as 10 pt in twips.
        const Span twipsRows = InkRows(twips, 0, E().ClientWidth(), 0, E().ClientHeight());
        EXPECT_NEAR(twipsRows.first, pixelRows.first, 2);
        EXPECT_NEAR(twipsRows.last, pixelRows.last, 3);
        ASSERT_EQ(pixelGlyphs.size(), 6u);
        const std::vector<Span> twipsGlyphs = InkColumns(twips, 0, E().ClientWidth(), twipsRows.first, twipsRows.first + half);
        ASSERT_EQ(twipsGlyphs.size(), 6u);
        EXPECT_NEAR(twipsGlyphs[5].last, pixelGlyphs[5].last, 3 * z / 100);
        EXPECT_GT(T().FirstPar->FirstLine->Height, 200);
        EXPECT_LT(T().FirstPar->FirstLine->Height, 260);
        // Nothing of the pixel layout is left on the screen, and the caret stays by its text.
        E().Invalidate();
        EXPECT_EQ(Differing(twips, Image()), 0);
        EXPECT_EQ(E().GetCPAbsolute(), 3);
        EXPECT_GE(E().Caret().X, pixelGlyphs[1].last - 1);
        EXPECT_LE(E().Caret().X, pixelGlyphs[2].first + 1);
    }
}

// A row whose first cell holds 30 lines: the second cell's one line is as high as the row,
// with its text at the top.
std::string TallRow() {
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 top\\par\\trowd\\cellx2000\\cellx4000 ";
    for (int i = 0; i < 30; ++i) rtf += "cell line " + std::to_string(i) + "\\par ";
    return rtf + "\\cell short\\cell\\row\\pard after\\par}";
}

TEST_F(ViewZoomTest, TheCellBesideATallOneKeepsItsCaretInView) {
    for (int z : {100, 200}) {
        SCOPED_TRACE(std::to_string(z) + "%");
        Edit.reset(TComponent::Create<TWPCustomRtfEdit>(nullptr));
        Show(320, 160);
        E().SetZooming(z);
        Load(TallRow());
        E().SetCPAbsolute(0);
        const QImage before = Image().copy();
        // A click on "short": the view stays and the caret stands at the click.
        const int cellX = MulDiv(2000, MulDiv(96, z, 100), 1440);
        const Span rowInk = InkRows(before, cellX + 4, E().ClientWidth(), 0, E().ClientHeight());
        ASSERT_GE(rowInk.first, 0);
        const std::vector<Span> letters = InkColumns(before, cellX + 4, E().ClientWidth(), rowInk.first, rowInk.last + 1);
        ASSERT_GE(letters.size(), 3u);
        const QPoint at((letters[2].first + letters[2].last) / 2, (rowInk.first + rowInk.last) / 2);
        QTest::mouseClick(Edit.get(), Qt::LeftButton, {}, at);
        EXPECT_EQ(T().VertScroll, 0);
        const TCaret& c = E().Caret();
        EXPECT_NEAR(c.X, at.x(), letters[2].last - letters[2].first + 2);
        EXPECT_LE(c.Y, at.y());
        EXPECT_GE(c.Y + c.Height, at.y());
        QTest::keyClicks(Edit.get(), "Z");
        const QImage typed = Image().copy();
        if (z == 100) SaveShot(typed, "view-tall-row-click.png");
        EXPECT_EQ(T().VertScroll, 0);
        EXPECT_GT(Differing(before, typed), 0) << "the typed letter is painted";
        EXPECT_GE(c.Y, 0);
        EXPECT_LT(c.Y + c.Height, E().ClientHeight());

        // Page Down from the first cell's last line goes into the short cell and shows its
        // caret (a long jump starts the view with a line, so the caret's foot may be cut).
        E().SetCPAbsolute(0);
        for (int i = 0; i < 30; ++i) QTest::keyClick(Edit.get(), Qt::Key_Down);
        ASSERT_TRUE(T().CursorPar->Flags & 0x8);
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(Edit.get(), Qt::Key_PageDown);
            const int top = T().CaretY - T().ScaleToLayout(T().OriginY);
            EXPECT_GE(top, T().VertScroll) << "page " << i;
            EXPECT_LT(top, T().VertScroll + T().LayoutHeight) << "page " << i;
        }
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(Edit.get(), Qt::Key_PageUp);
            const int top = T().CaretY - T().ScaleToLayout(T().OriginY);
            EXPECT_GE(top, T().VertScroll) << "page up " << i;
            EXPECT_LT(top, T().VertScroll + T().LayoutHeight) << "page up " << i;
        }
    }
}

void Keys(TWPCustomRtfEdit* e, Qt::Key k, int n = 1, Qt::KeyboardModifiers m = {}) {
    for (int i = 0; i < n; ++i) QTest::keyClick(e, k, m);
}

TEST_F(ViewZoomTest, EditsRepaintWhatAFullPaintShows) {
    struct Step {
        const char* name;
        std::function<void(TWPCustomRtfEdit*)> act;
    };
    const std::vector<Step> steps = {
        {"delete to the end", [](TWPCustomRtfEdit* e) {
             Keys(e, Qt::Key_Down, 2);
             Keys(e, Qt::Key_End, 1, Qt::ShiftModifier | Qt::ControlModifier);
             Keys(e, Qt::Key_Delete);
         }},
        {"join by Backspace", [](TWPCustomRtfEdit* e) {
             Keys(e, Qt::Key_Down, 3);
             Keys(e, Qt::Key_Backspace);
         }},
        {"join by Delete", [](TWPCustomRtfEdit* e) {
             Keys(e, Qt::Key_Down, 1);
             Keys(e, Qt::Key_End);
             Keys(e, Qt::Key_Delete);
         }},
        {"delete three lines", [](TWPCustomRtfEdit* e) {
             Keys(e, Qt::Key_Down, 1);
             Keys(e, Qt::Key_Down, 3, Qt::ShiftModifier);
             Keys(e, Qt::Key_Delete);
         }},
        {"undo a deletion", [](TWPCustomRtfEdit* e) {
             Keys(e, Qt::Key_Down, 1);
             Keys(e, Qt::Key_Down, 3, Qt::ShiftModifier);
             Keys(e, Qt::Key_Delete);
             e->Undo();
         }},
        {"typing that wraps", [](TWPCustomRtfEdit* e) {
             Keys(e, Qt::Key_Down, 1);
             QTest::keyClicks(e, "xxxxxxxx yyyyyyyyyy zzzzzzzzzzz wwwwwwwwwww");
         }},
    };
    const std::string table =
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 before\\par"
        "\\trowd\\cellx2000\\cellx4000\\intbl aaa\\cell bbb\\cell\\row"
        "\\trowd\\cellx2000\\cellx4000\\intbl ccc\\cell ddd\\cell\\row\\pard after one\\par after two\\par after three\\par}";
    const std::string lines = "one two three\r\nfour five six seven eight nine\r\nten\r\neleven twelve\r\nthirteen\r\n"
                              "fourteen\r\nfifteen\r\nsixteen";
    for (const std::string* text : {&lines, &table})
        for (int z : {33, 150, 500})
            for (const Step& s : steps) {
                SCOPED_TRACE(std::string(text == &table ? "table " : "lines ") + std::to_string(z) + "% " + s.name);
                Edit.reset(TComponent::Create<TWPCustomRtfEdit>(nullptr));
                Show(300, 200);
                E().SetZooming(z);
                Load(*text);
                E().SetCPAbsolute(0);
                const std::string was = Text();
                Image();
                s.act(Edit.get());
                QApplication::processEvents();
                const QImage edited = Image().copy();
                // (A cell refuses to be joined: the table text may stay as it was.)
                if (text == &lines && s.name != steps[4].name) {
                    EXPECT_NE(Text(), was);
                }
                E().Invalidate();
                EXPECT_EQ(Differing(edited, Image()), 0);
                if (z == 150 && text == &table && s.name == steps[0].name) SaveShot(edited, "view-table-deleted-150.png");
            }
}

}  // namespace
