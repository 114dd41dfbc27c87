// The rulers of the main window as a user meets them: the markers stand over the text they
// describe, also after the view was scrolled sideways and zoomed.
#include <QApplication>
#include <QImage>
#include <QScrollBar>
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

}  // namespace
