// Scrolling in the rich-text editor as the page program sets it up (both scroll bars, word
// wrap): what the view shows after the window, the zoom or the font scale changes while
// the view is scrolled.
#include <QDir>
#include <QScrollBar>
#include <QWheelEvent>
#include <functional>
#include <string>

#include "RichTextFixture.h"

namespace {

class ScrollViewTest : public rttest::RichTextTest {
protected:
    void Show(int w, int h) {
        Edit->SetScrollBars(ssBoth);
        Edit->SetWordWrap(true);
        rttest::RichTextTest::Show(w, h);
    }

    QScrollBar* VertBar() {
        for (QScrollBar* b : Edit->findChildren<QScrollBar*>())
            if (b->orientation() == Qt::Vertical) return b;
        return nullptr;
    }

    const QImage& Image() {
        Edit->PaintPending();
        return Edit->Surface().Image();
    }

    // Rows of [y0, y1) of the client area holding anything but the white page.
    int PaintedRows(int y0, int y1) {
        const QImage& img = Image();
        int n = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, img.height()); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 250) {
                    ++n;
                    break;
                }
        return n;
    }
};

std::string Numbered(int n, const std::string& text) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? "|" : "") + text + std::to_string(i);
    return s;
}

TEST_F(ScrollViewTest, AViewThatGrowsOrShrinksItsTextKeepsShowingTheEnd) {
    std::string words;
    for (int i = 0; i < 40; ++i) words += "word" + std::to_string(i) + " and some more ";
    struct Case {
        const char* name;
        std::string text;
        std::function<void(TWPRichText&)> change;
    } cases[] = {
        {"a wider window re-wraps the text shorter", words + "|" + words + "|" + words + "|" + words + "|" + words + "|" + words,
         [](TWPRichText& e) { e.resize(2000, 160); }},
        {"a taller window", Numbered(300, "line"), [](TWPRichText& e) { e.resize(320, 500); }},
        {"zoom out", Numbered(300, "line"), [](TWPRichText& e) { e.SetZooming(25); }},
        {"smaller fonts", Numbered(300, "line"), [](TWPRichText& e) { e.SetResizing(40); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edit.reset(TComponent::Create<TWPRichText>(nullptr));
        Show(320, 160);
        Load(c.text);
        QTest::keyClick(Edit.get(), Qt::Key_End, Qt::ControlModifier);
        ASSERT_GT(T().VertScroll, 0);
        c.change(E());
        QApplication::processEvents();
        Image();
        ASSERT_GT(T().TextHeight, T().LayoutHeight) << "the text is still taller than the view";
        // The view ends where the text ends: nothing past it, the last line at the bottom.
        EXPECT_EQ(T().VertScroll, T().TextHeight - T().LayoutHeight);
        const int h = E().ClientHeight();
        EXPECT_GT(PaintedRows(h / 2, h), 0) << "the lower half of the view shows text";
        EXPECT_GT(PaintedRows(0, h / 2), 0) << "the upper half of the view shows text";
        // The cursor at the end stays in view, and the scroll bar stands where the view does.
        const TCaret& caret = E().Caret();
        EXPECT_GE(caret.Y, 0);
        EXPECT_LE(caret.Y + std::min(caret.Height, T().ScaleToScreen(T().CursorLine->Height)), h);
        QScrollBar* bar = VertBar();
        ASSERT_TRUE(bar && !bar->isHidden());
        EXPECT_EQ(bar->value(), bar->maximum());
        if (c.name == cases[0].name) {
            QDir().mkpath(WP_SCREENSHOT_DIR);
            EXPECT_TRUE(Image().save(QString(WP_SCREENSHOT_DIR) + "/scroll-wider-window-at-end.png"));
        }
        // Scrolling back up still works from there.
        QTest::keyClick(Edit.get(), Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(T().VertScroll, 0);
    }
}

// Wheels that report a notch in several smaller steps (touchpads, smooth wheels) scroll as
// far as a wheel that reports it at once: three lines of 16 pixels a notch of 120, one
// line a third of a notch.
TEST_F(ScrollViewTest, TheWheelScrollsByHowFarItTurned) {
    struct Case {
        int delta, events, lines;   // lines: of 16 pixels, down (negative: up)
    } cases[] = {{-120, 1, 3}, {-240, 1, 6}, {-15, 8, 3}, {-40, 3, 3}, {-39, 1, 0}, {-60, 1, 1}, {-60, 2, 3},
                 {-30, 8, 6}, {120, 1, -3}, {15, 8, -3}, {-1, 119, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.events) + " x " + std::to_string(c.delta));
        // A fresh start between cases: half a notch left over from the last one is dropped.
        Edit.reset(TComponent::Create<TWPRichText>(nullptr));
        Show(320, 160);
        Load(Numbered(300, "line"));
        T().VScroll(5, 800);
        const int start = T().VertScroll;
        ASSERT_GT(start, 700);
        for (int i = 0; i < c.events; ++i) {
            QWheelEvent ev(QPointF(20, 20), Edit->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, c.delta),
                           Qt::NoButton, {}, Qt::NoScrollPhase, false);
            QApplication::sendEvent(Edit.get(), &ev);
        }
        EXPECT_EQ(T().VertScroll, start + 16 * c.lines);
    }
}

// The cursor keys walk over a picture taller than the window, and the caret stays in view
// on every line: on the picture's line and on the lines after it.
TEST_F(ScrollViewTest, TheCaretStaysInViewAroundAPictureTallerThanTheWindow) {
    // A 2 x 2 bitmap shown 1 inch wide and 4 inches high; the view is 160 pixels high.
    const std::string pixels = "28000000020000000200000001001800000000001000000000000000000000000000000000000000"
                               "0000ff0000ff00000000ff0000ff0000";
    const std::string rtf = "{\\rtf1 a\\par b\\par c{\\pict\\dibitmap0\\picw2\\pich2\\picwgoal1440\\pichgoal5760 " +
                            pixels + "}d\\par e\\par f\\par g\\par h\\par}";
    for (int zoom : {100, 200}) {
        SCOPED_TRACE(std::to_string(zoom) + "%");
        Edit.reset(TComponent::Create<TWPRichText>(nullptr));
        Show(320, 160);
        E().SetZooming(zoom);
        Edit->SetTextFromBuffer(rtf);
        E().SetCPAbsolute(0);
        ASSERT_GT(T().TextHeight, 2 * T().LayoutHeight);
        auto inView = [&](const std::string& where) {
            SCOPED_TRACE(where);
            Image();
            const TCaret& c = E().Caret();
            EXPECT_TRUE(c.Shown());
            EXPECT_GE(c.Y, 0);
            EXPECT_LE(c.Y + c.Height, E().ClientHeight());
        };
        for (int i = 0; i < 7; ++i) {
            QTest::keyClick(Edit.get(), Qt::Key_Down);
            inView("down " + std::to_string(i) + " at " + std::to_string(E().GetCPAbsolute()));
        }
        ASSERT_EQ(T().CursorPar->Next, nullptr) << "the last line was reached";
        for (int i = 0; i < 7; ++i) {
            QTest::keyClick(Edit.get(), Qt::Key_Up);
            inView("up " + std::to_string(i) + " at " + std::to_string(E().GetCPAbsolute()));
        }
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(Edit.get(), Qt::Key_PageDown);
            inView("page down " + std::to_string(i));
        }
        // Typing there is seen.
        QTest::keyClicks(Edit.get(), "Z");
        inView("typed");
    }
}

// Deleting a block at the end of a scrolled text leaves no view of one line over blank
// space: the view moves back until the end of the text meets its bottom.
TEST_F(ScrollViewTest, DeletingAtTheEndKeepsTheViewFilled) {
    struct Case {
        const char* name;
        std::function<void(TWPRichText&)> edit;
    } cases[] = {
        {"a block selected upwards and deleted",
         [](TWPRichText& e) {
             for (int i = 0; i < 100; ++i) QTest::keyClick(&e, Qt::Key_Up, Qt::ShiftModifier);
             QTest::keyClick(&e, Qt::Key_Delete);
         }},
        {"a block cut",
         [](TWPRichText& e) {
             for (int i = 0; i < 30; ++i) QTest::keyClick(&e, Qt::Key_Up, Qt::ShiftModifier);
             e.CutToClipboard();
         }},
        {"lines taken back with Backspace",
         [](TWPRichText& e) {
             for (int i = 0; i < 8 * 9; ++i) QTest::keyClick(&e, Qt::Key_Backspace);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edit.reset(TComponent::Create<TWPRichText>(nullptr));
        Show(320, 160);
        Load(Numbered(300, "line"));
        QTest::keyClick(Edit.get(), Qt::Key_End, Qt::ControlModifier);
        const int before = T().TextHeight;
        c.edit(E());
        Image();
        ASSERT_LT(T().TextHeight, before - T().LayoutHeight / 2) << "lines were deleted";
        EXPECT_LE(T().VertScroll, T().TextHeight - T().LayoutHeight);
        const int h = E().ClientHeight();
        EXPECT_GT(PaintedRows(0, h / 2), 0) << "the upper half of the view shows text";
        const TCaret& caret = E().Caret();
        EXPECT_TRUE(caret.Shown());
        EXPECT_GE(caret.Y, 0);
        EXPECT_LE(caret.Y + caret.Height, h);
        QScrollBar* bar = VertBar();
        ASSERT_TRUE(bar && !bar->isHidden());
        EXPECT_EQ(bar->value(), T().VertScroll + T().OriginY);
        // Typing goes on where it is seen.
        QTest::keyClicks(Edit.get(), "Z");
        Image();
        EXPECT_GE(caret.Y, 0);
        EXPECT_LE(caret.Y + caret.Height, h);
    }
}

// Ctrl+End and a find far down jump more than a screen, and the view then starts with a
// line: over big headings that must not push the cursor line below the window.
TEST_F(ScrollViewTest, AJumpPastBigHeadingsShowsTheCursorLine) {
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0";
    for (int i = 0; i < 20; ++i) rtf += "\\fs144 Big" + std::to_string(i) + "\\par ";
    rtf += "\\fs20 small end\\par\\fs20 last}";
    for (int zoom : {100, 200}) {
        SCOPED_TRACE(std::to_string(zoom) + "%");
        Edit.reset(TComponent::Create<TWPRichText>(nullptr));
        Show(320, 300);
        E().SetZooming(zoom);
        Edit->SetTextFromBuffer(rtf);
        E().SetCPAbsolute(0);
        Image();
        auto inView = [&](const char* where) {
            SCOPED_TRACE(where);
            Image();
            const TCaret& c = E().Caret();
            EXPECT_TRUE(c.Shown());
            EXPECT_GE(c.Y, 0);
            EXPECT_LE(c.Y + c.Height, E().ClientHeight());
            const int lineTop = T().ScaleToScreen(T().CursorLine->Y - T().VertScroll);
            EXPECT_LE(lineTop + T().ScaleToScreen(T().CursorLine->Height), E().ClientHeight()) << "the whole line";
        };
        QTest::keyClick(Edit.get(), Qt::Key_End, Qt::ControlModifier);
        inView("Ctrl+End");
        E().SetCPAbsolute(0);
        E().ShowFindDialog();
        Dialogs.PressFind("small", frDown);
        inView("found");
    }
}

}  // namespace
