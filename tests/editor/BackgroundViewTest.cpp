// The page's colour and its tiled background picture as the view shows them: lined up with
// the text while it scrolls (or fixed in the view), at several zooms in both layout units,
// behind tables and pictures and under a selection, with what a scroll repaints equal to
// what a full paint shows.
#include <QDir>
#include <functional>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "ImageDifference.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Picture.h"

using namespace edtest;

namespace {

using BackgroundViewTest = EditorTest;

// A w x h tile whose every pixel tells where in the tile it lies: red from x, green from y.
void SetTile(TPicture& p, int w = 16, int h = 16) {
    p.Bitmap().SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.Bitmap().SetPixel(x, y, pixelRGB(x * 16 + 8, y * 16 + 8, 200));
}

QRgb TileAt(int x, int y, int w = 16, int h = 16) {
    const int tx = ((x % w) + w) % w, ty = ((y % h) + h) % h;
    return qRgb(tx * 16 + 8, ty * 16 + 8, 200);
}

void SaveShot(const QImage& img, const std::string& name) {
    QDir().mkpath(WP_SCREENSHOT_DIR);
    ASSERT_TRUE(img.save(QString::fromStdString(std::string(WP_SCREENSHOT_DIR) + "/" + name)));
}

int Differing(const QImage& a, const QImage& b, QPoint* first = nullptr) {
    const wptest::Difference d = wptest::Compare(a, b);
    if (first && d.count) *first = d.first;
    return d.count;
}

std::string ManyLines(int n) {
    std::string s = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
    // A 2 x 2 red and white bitmap, drawn 40 x 40 at 100 %, taller than its line.
    const std::string pixels = "28000000020000000200000001001800000000001000000000000000000000000000000000000000"
                               "0000ff0000ff00000000ff0000ff0000";
    for (int i = 0; i < n; ++i) {
        s += "line " + std::to_string(i);
        if (i % 7 == 3) s += " {\\pict\\dibitmap0\\picw2\\pich2\\picwgoal600\\pichgoal600 " + pixels + "}";
        s += "\\par ";
    }
    s += "\\trowd\\cellx600\\cellx1200\\intbl aaa\\cell bbb\\cell\\row\\pard";
    for (int i = 0; i < n; ++i) s += " more " + std::to_string(i) + "\\par";
    return s + "}";
}

TEST_F(BackgroundViewTest, ScrollingRepaintsWhatAFullPaintShows) {
    struct Step {
        const char* name;
        std::function<void(TWPCustomRtfEdit&)> act;
    };
    const std::vector<Step> steps = {
        {"line down", [](TWPCustomRtfEdit& e) { e.WMVScroll(1, 0); }},
        {"three lines down then one up", [](TWPCustomRtfEdit& e) {
             for (int i = 0; i < 3; ++i) e.WMVScroll(1, 0);
             e.WMVScroll(0, 0);
         }},
        {"page down", [](TWPCustomRtfEdit& e) { e.WMVScroll(3, 0); }},
        {"right", [](TWPCustomRtfEdit& e) { e.WMHScroll(1, 0); }},
        {"all selected, two lines down", [](TWPCustomRtfEdit& e) {
             e.SelectAll();
             e.PaintPending();
             e.WMVScroll(1, 0);
             e.WMVScroll(1, 0);
         }},
    };
    for (TWPScreenResMode mode : {rmNormal, rm1440})
        for (int z : {50, 100, 150})
            for (bool scrolling : {true, false})
                for (const Step& s : steps) {
                    SCOPED_TRACE(std::string(mode == rm1440 ? "twips " : "pixels ") + std::to_string(z) + "% " +
                                 (scrolling ? "scrolling " : "fixed ") + s.name);
                    Edit.reset(TComponent::Create<TWPCustomRtfEdit>(nullptr));
                    Show(200, 150);
                    E().SetScreenResMode(mode);
                    E().SetZooming(z);
                    TPicture tile;
                    SetTile(tile);
                    E().SetBackgroundImage(&tile);
                    E().SetBackgroundScrolling(scrolling);
                    Load(ManyLines(20));
                    E().SetCPAbsolute(0);
                    Image();
                    s.act(E());
                    QApplication::processEvents();
                    const QImage scrolled = Image().copy();
                    E().Invalidate();
                    QPoint at;
                    EXPECT_EQ(Differing(scrolled, Image(), &at), 0) << at.x() << "," << at.y();
                    if (z == 150 && mode == rmNormal && scrolling && s.name == steps[0].name)
                        SaveShot(scrolled, "background-scrolled-150.png");
                }
}

TEST_F(BackgroundViewTest, TheTilesLieAtTheirOwnSizeAndMoveWithTheText) {
    struct Size {
        int w, h;
    };
    // A picture of a few pixels as well: it is tiled as any other.
    for (Size t : {Size{16, 16}, Size{3, 2}, Size{1, 20}})
        for (TWPScreenResMode mode : {rmNormal, rm1440})
            for (int z : {50, 100, 200})
                for (bool scrolling : {true, false}) {
                    SCOPED_TRACE(std::to_string(t.w) + "x" + std::to_string(t.h) + (mode == rm1440 ? " twips " : " pixels ") +
                                 std::to_string(z) + "% " + (scrolling ? "scrolling" : "fixed"));
                    Edit.reset(TComponent::Create<TWPCustomRtfEdit>(nullptr));
                    Show(200, 150);
                    E().SetScreenResMode(mode);
                    E().SetZooming(z);
                    TPicture tile;
                    SetTile(tile, t.w, t.h);
                    E().SetBackgroundImage(&tile);
                    E().SetBackgroundScrolling(scrolling);
                    Load(ManyLines(20));
                    E().SetCPAbsolute(0);
                    Image();
                    for (int i = 0; i < 3; ++i) E().WMVScroll(1, 0);
                    QApplication::processEvents();
                    const QImage& img = Image();
                    const int vs = T().ScaleToScreen(T().VertScroll);
                    // The right edge of the view lies right of every line of text.
                    int wrong = 0;
                    for (int x = img.width() - 8; x < img.width() - 4; ++x)
                        for (int y = 0; y < img.height(); ++y)
                            wrong += img.pixel(x, y) != TileAt(x, scrolling ? y + vs : y, t.w, t.h);
                    EXPECT_EQ(wrong, 0) << "scroll " << vs;
                }
}

}  // namespace
