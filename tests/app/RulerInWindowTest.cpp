// The rulers of the main window as a user meets them: the markers stand over the text they
// describe, also after the view was scrolled sideways and zoomed.
#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QMouseEvent>
#include <QTest>
#include <functional>

#include "app/MainORV.h"
#include "editor/WPRuler.h"
#include "tests/app/MainWindowFixture.h"

namespace {

class RulerInWindowTest : public wptest::TMainWindowFixture {
protected:
    TWPRichText& E() { return *Frm->ORVRichText; }
    TWPRTFTextInput& T() { return *Frm->ORVRichText->RtfText(); }
    TWPRuler& R() { return *Frm->RichRuler; }

    void Open(const std::string& rtf, int w = 900, int h = 400) {
        Frm->resize(w, h);
        ShowWithTheEditorFocused();
        E().SetTextFromBuffer(rtf);
        E().SetCPAbsolute(0);
        E().UpdateEnvironment();
        QApplication::processEvents();
    }

    // Window x of a marker's centre.
    int MarkerX(TIndentMarkerKind k) {
        TIndentMarker& m = R().Marker(k);
        return m.mapTo(Frm.get(), QPoint(m.width() / 2, 0)).x();
    }

    // Window x of the leftmost dark pixel of the editor's text between two editor rows.
    int TextLeft(int fromY, int toY) {
        const QImage img = Frm->grab().toImage();
        const QPoint o = E().mapTo(Frm.get(), QPoint(0, 0));
        for (int x = o.x(); x < o.x() + E().width(); ++x)
            for (int y = o.y() + fromY; y < o.y() + toY; ++y)
                if (qGray(img.pixel(x, y)) < 100) return x;
        return -1;
    }
};

// A view scrolled sideways to the end of a long line, then the text made narrower than the
// view (zoomed out, wider margins): the text starts at the view's left again (no scroll bar
// is left to scroll it back), and the ruler's left-indent marker stands over its start.
TEST_F(RulerInWindowTest, ATextNarrowedInAViewScrolledSidewaysShowsItsStart) {
    struct Case {
        const char* name;
        std::function<void()> narrow;
    };
    const Case cases[] = {
        {"zoomed out", [this] { Frm->ZoomOut(); }},
        {"zoomed out again", [this] {
             Frm->ZoomOut();
             Frm->ZoomOut();
         }},
        {"wider margins", [this] { E().SetPageLayout(4000, 4000, -1000, -1000, -1000, -1000); }},
    };
    // Only a view that does not wrap at the window scrolls sideways.
    E().SetWordWrap(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20\\li1440 IIII\\par\\pard\\fs20 IIII\\par}");
        E().SetZooming(200);
        E().SetCPAbsolute(0);
        // The cursor ends far right, so it stays in view whatever is done.
        E().InputText("The quick brown fox jumps over the lazy dog and runs far away into the");
        QScrollBar* bar = E().HorzScrollBar();
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        QApplication::processEvents();
        ASSERT_LT(T().HorzScroll, -200);
        c.narrow();
        QApplication::processEvents();
        ASSERT_LT(T().WrapWidthScreen, T().ScreenWidth);
        EXPECT_EQ(T().HorzScroll, 0);
        EXPECT_FALSE(bar->isVisible());
        PTLine l0 = T().FirstPar->FirstLine;
        const int top = T().ScaleToScreen(l0->Y) + T().OriginY + 2;
        const int text = TextLeft(top, top + T().ScaleToScreen(l0->Height) - 4);
        EXPECT_GT(text, E().mapTo(Frm.get(), QPoint(0, 0)).x());
        EXPECT_NEAR(MarkerX(imLeftIndent), text, 2);
    }
}

// The dotted guide line of a pressed indent marker runs through the text under the marker's
// centre (not shifted by where the window or the editor stands), moves with the marker and
// is gone after the release, also after a press that moved nothing.
TEST_F(RulerInWindowTest, TheGuideLineRunsUnderTheMarkerUntilTheRelease) {
    Frm->move(150, 60);
    Open("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20\\li1440 one\\par two\\par}");
    TIndentMarker& m = R().Marker(imLeftIndent);
    // Dark pixels of a window column in the editor, below the text.
    auto guideAt = [&](int x) {
        const QImage img = Frm->grab().toImage();
        const QPoint o = E().mapTo(Frm.get(), QPoint(0, 0));
        int n = 0;
        for (int y = o.y() + 100; y < o.y() + E().height() - 30; ++y) n += qGray(img.pixel(x, y)) < 100;
        return n;
    };
    struct Case {
        const char* name;
        int dx;   // mouse movement while pressed
    };
    for (const Case& c : {Case{"pressed and released", 0}, Case{"dragged a centimetre", 38}}) {
        SCOPED_TRACE(c.name);
        const int before = MarkerX(imLeftIndent);
        EXPECT_EQ(guideAt(before), 0);
        const QPoint grab(m.width() / 2, 3);
        QTest::mousePress(&m, Qt::LeftButton, {}, grab);
        const QPoint g = m.mapToGlobal(grab) + QPoint(c.dx, 0);
        if (c.dx != 0) {
            QMouseEvent move(QEvent::MouseMove, m.mapFromGlobal(g), g, Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(&m, &move);
        }
        QApplication::processEvents();
        const int x = MarkerX(imLeftIndent);
        EXPECT_EQ(x == before, c.dx == 0);
        EXPECT_GT(guideAt(x), 20);
        EXPECT_EQ(guideAt(x + 20), 0);   // not off by the vertical ruler's width
        QTest::mouseRelease(&m, Qt::LeftButton, {}, m.mapFromGlobal(g));
        QApplication::processEvents();
        EXPECT_EQ(guideAt(x), 0);
        EXPECT_FALSE(T().ShowIndentLine);
    }
}

// Dragging a table row's left border moves the row under the cursor: the caret, the ruler's
// cell band and the cell's left-indent marker go with the cell's text.
TEST_F(RulerInWindowTest, ARowBorderDragTakesTheCaretAndTheCellMarkersAlong) {
    Open("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs40 top\\par\\trowd\\trleft720\\cellx2880\\cellx5760\\intbl IIa\\cell"
         " IIb\\cell\\row\\pard end\\par}");
    E().SetCPAbsolute(5);   // in "IIa"
    E().UpdateEnvironment();
    QApplication::processEvents();
    TIndentMarker& border = R().Marker(imLeftBorder);
    ASSERT_TRUE(border.isVisible());
    QTest::mousePress(&border, Qt::LeftButton, {}, QPoint(4, 5));
    const QPoint g = border.mapToGlobal(QPoint(4, 5)) + QPoint(38, 0);
    QMouseEvent move(QEvent::MouseMove, border.mapFromGlobal(g), g, Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&border, &move);
    QTest::mouseRelease(&border, Qt::LeftButton, {}, border.mapFromGlobal(g));
    QApplication::processEvents();
    const PTParagraph cell = T().CursorPar;
    const TWPRowRec* row = T().RowList.RecordOf(TWPRTFTextPaint::FindParObjectTable(cell)->RowId);
    ASSERT_GT(row->Left, 720 + 400);
    int x = 0, w = 0;
    T().CellRect(cell, x, w);
    EXPECT_EQ(R().CellAreaLeft, x);
    EXPECT_EQ(T().CaretX, T().CharX(cell, T().CursorLine, T().CursorPos));
    const int top = T().ScaleToScreen(cell->FirstLine->Y) + T().OriginY + 2;
    EXPECT_NEAR(MarkerX(imLeftIndent), TextLeft(top, top + 20), 3);
}

}  // namespace
