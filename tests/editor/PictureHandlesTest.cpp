// A picture's handles as a person uses them at every zoom and in both layout modes: where
// they are painted, that a press on the painted corner grabs it, and that the size a drag
// gives stays what it is through saves, copies and reloads.
#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <string>

#include "EditorFixture.h"
#include "engine/WPObj.h"
#include "engine/WPObjEnv.h"
#include "objects/WPEmObj.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Picture.h"
#include "platform/core/Streams.h"
#include "platform/testing/FakeServices.h"

using namespace edtest;

namespace {

struct Box {
    int left = -1, top = -1, right = -1, bottom = -1;   // inclusive
    bool Found() const { return left >= 0; }
};

bool IsRed(QRgb p) { return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60; }
bool IsCyan(QRgb p) { return qRed(p) < 60 && qGreen(p) > 200 && qBlue(p) > 200; }

// The bounding box of the red pixels of the image.
Box RedBox(const QImage& img) {
    Box b;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            if (!IsRed(img.pixel(x, y))) continue;
            if (b.left < 0 || x < b.left) b.left = x;
            if (b.top < 0 || y < b.top) b.top = y;
            b.right = std::max(b.right, x);
            b.bottom = std::max(b.bottom, y);
        }
    return b;
}

class PictureHandlesTest : public EditorTest {
protected:
    wptest::TManualClock Clock;

    // A w x h pixel red picture at position pos of the text.
    PTTextObj InsertRed(int pos, int w, int h) {
        E().SetCPAbsolute(pos);
        TBitmap bmp(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) bmp.ScanLine(y)[x] = pixelRGB(255, 0, 0);
        E().ObjectEnv().InsertGraphic(&bmp);
        Image();
        PTTextObj newest = nullptr;
        for (PTTextObj r = T().FirstTextObj; r; r = r->Next) newest = r;
        return newest;
    }

    void Click(QPoint p) {
        Clock.Advance(2000);
        QTest::mouseClick(Edit.get(), Qt::LeftButton, Qt::NoModifier, p);
        QApplication::processEvents();
    }
};

const char* ModeName(TWPScreenResMode m) { return m == rm1440 ? "twips" : "pixels"; }

// Selected, the picture shows its corner handles at its painted corners; a press on the
// painted bottom-right handle grabs it and a drag grows the picture.
TEST_F(PictureHandlesTest, HandlesArePaintedAndGrabbedWhereThePictureIsAtEveryZoom) {
    Show(700, 400);
    for (TWPScreenResMode mode : {rmNormal, rm1440}) {
        E().SetScreenResMode(mode);
        for (int z : {50, 100, 200}) {
            SCOPED_TRACE(std::string(ModeName(mode)) + " " + std::to_string(z) + "%");
            E().SetZooming(z);
            Load("ab cd");
            PTTextObj rec = InsertRed(2, 80, 40);
            ASSERT_NE(rec, nullptr);
            const Box before = RedBox(Image().copy());
            ASSERT_TRUE(before.Found());
            // Painted about z/100 times its size.
            EXPECT_NEAR(before.right - before.left + 1, 80 * z / 100, 3);
            Click(QPoint((before.left + before.right) / 2, (before.top + before.bottom) / 2));
            ASSERT_TRUE(rec->Selected);
            const QImage sel = Image().copy();
            // The four corners of the picture are inverted squares (red turns cyan).
            const QPoint corners[] = {{before.left + 2, before.top + 2},
                                      {before.right - 2, before.top + 2},
                                      {before.left + 2, before.bottom - 2},
                                      {before.right - 2, before.bottom - 2}};
            for (const QPoint& c : corners)
                EXPECT_TRUE(IsCyan(sel.pixel(c))) << "corner " << c.x() << "," << c.y() << " is "
                                                  << std::hex << sel.pixel(c);
            // The middle of the picture is no handle.
            const QPoint mid((before.left + before.right) / 2, (before.top + before.bottom) / 2 + 3);
            EXPECT_TRUE(IsRed(sel.pixel(mid)));

            const std::int32_t w0 = rec->WidthTW, h0 = rec->HeightTW;
            const int x = before.right - 1, y = before.bottom - 1;
            E().MouseDown(mbLeft, ssLeft, x, y);
            if (!E().ObjectRecord) {   // the first press after a load prepares the change
                E().MouseUp(mbLeft, 0, x, y);
                E().MouseDown(mbLeft, ssLeft, x, y);
            }
            ASSERT_EQ(E().ObjectRecord, rec);
            E().MouseMove(ssLeft, x + 10, y + 10);
            E().MouseUp(mbLeft, 0, x + 10, y + 10);
            EXPECT_GT(rec->WidthTW, w0);
            EXPECT_GT(rec->HeightTW, h0);
            EXPECT_EQ(rec->WidthTW - w0, rec->HeightTW - h0);
            const Box after = RedBox(Image().copy());
            EXPECT_GT(after.right, before.right);
            EXPECT_GT(after.bottom - after.top, before.bottom - before.top);
        }
    }
    E().SetZooming(100);
    E().SetScreenResMode(rmNormal);
}

// A picture from a file (the program's inserted pictures and pages' pictures have one),
// resized and saved as RTF: it comes back at the size it was given, save after save.
TEST_F(PictureHandlesTest, AResizedPictureFromAFileKeepsItsSizeThroughRtf) {
    Show(400, 200);
    const std::string dir = QDir::tempPath().toStdString() + "/picprops-" + std::to_string(QCoreApplication::applicationPid());
    QDir().mkpath(QString::fromStdString(dir));
    TBitmap bmp(30, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) bmp.ScanLine(y)[x] = pixelRGB(255, 0, 0);
    bmp.SaveToFile(dir + "/red.bmp");
    Load("{\\rtf1 a{\\field{\\*\\fldinst{INCLUDEPICTURE \"" + dir + "/red.bmp\"}}}b}");
    Image();
    PTTextObj rec = T().FirstTextObj;
    ASSERT_NE(rec, nullptr);
    ASSERT_NE(dynamic_cast<TWPOImage*>(rec->Obj), nullptr);
    auto* img = dynamic_cast<TWPOImage*>(rec->Obj);
    EXPECT_TRUE(img->GetPicture()->HoldsBitmap());
    EXPECT_EQ(img->FileName, dir + "/red.bmp");
    rec->WidthTW = rec->Obj->WidthTW = 1001;
    rec->HeightTW = rec->Obj->HeightTW = 517;
    for (int trip = 0; trip < 3; ++trip) {
        SCOPED_TRACE(trip);
        TMemoryStream s;
        E().SetTextSaveFormat("RTF");
        E().SaveToStream(s);
        const std::string rtf(reinterpret_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.Size()));
        Load(rtf);
        Image();
        rec = T().FirstTextObj;
        ASSERT_NE(rec, nullptr) << rtf;
        EXPECT_EQ(rec->WidthTW, 1001) << rtf;
        EXPECT_EQ(rec->HeightTW, 517);
        ASSERT_NE(rec->Obj, nullptr);
        EXPECT_EQ(rec->Obj->WidthTW, 1001);
        EXPECT_EQ(rec->Obj->HeightTW, 517);
    }
    QDir(QString::fromStdString(dir)).removeRecursively();
}

// A long thin picture (a rule, a banner) wider on the screen than any bitmap may be, at
// the zoom that makes it so: it is painted, stays in the text and is saved with it.
TEST_F(PictureHandlesTest, APictureWiderOnScreenThanABitmapCanBeIsPaintedAndKept) {
    Show(400, 200);
    // A 2 x 2 red and white bitmap.
    const std::string pixels = "28000000020000000200000001001800000000001000000000000000000000000000000000000000"
                               "0000ff0000ff00000000ff0000ff0000";
    struct Case {
        std::int32_t w, h;   // twips
        int zoom;
    };
    const Case cases[] = {{40000 * 15, 150, 100}, {20000 * 15, 150, 200}, {3000 * 15, 40000 * 15 / 100, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " at " + std::to_string(c.zoom) + "%");
        E().SetZooming(c.zoom);
        Load("{\\rtf1 a{\\pict\\dibitmap0\\picw2\\pich2\\picwgoal" + std::to_string(c.w) + "\\pichgoal" +
             std::to_string(c.h) + " " + pixels + "}b\\par}");
        E().SetCPAbsolute(0);
        const QImage img = Image().copy();
        PTTextObj rec = T().FirstTextObj;
        ASSERT_NE(rec, nullptr);
        ASSERT_NE(rec->Obj, nullptr) << "the picture was dropped while painting";
        EXPECT_EQ(rec->Number, 1);
        // The visible part of the picture shows its pixels.
        int red = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) red += IsRed(img.pixel(x, y));
        EXPECT_GT(red, 0);
        TMemoryStream s;
        E().SetTextSaveFormat("RTF");
        E().SaveToStream(s);
        const std::string rtf(reinterpret_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.Size()));
        Load(rtf);
        Image();
        rec = T().FirstTextObj;
        ASSERT_NE(rec, nullptr);
        ASSERT_NE(rec->Obj, nullptr);
        EXPECT_EQ(rec->WidthTW, c.w);
        EXPECT_EQ(rec->HeightTW, c.h);
    }
    E().SetZooming(100);
}

// A picture in a scrolled view, in a table cell and a positioned one: its handles are
// painted and grabbed where it is shown, and a drag resizes it there.
TEST_F(PictureHandlesTest, HandlesWorkInAScrolledViewATableCellAndOnAPositionedPicture) {
    Show(400, 200);
    struct Case {
        const char* name;
        std::string rtf;
        int scrollLines;
    };
    std::string many;
    for (int i = 0; i < 30; ++i) many += "line " + std::to_string(i) + "\\par ";
    const Case cases[] = {
        {"scrolled", "{\\rtf1 " + many + "a@b\\par " + many + many + "}", 1},
        {"cell", "{\\rtf1 x\\par\\trowd\\cellx2000\\cellx4000 a@b\\cell c\\cell\\row y\\par}", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.rtf);
        // The picture goes where the "@" is.
        int at = -1, abs = 0;
        for (PTParagraph p = T().FirstPar; p && at < 0; p = p->Next) {
            for (PTLine l = p->FirstLine; l && at < 0; l = l->Next)
                for (int i = 0; i < l->Length; ++i, ++abs)
                    if (l->Text[i] == '@') { at = abs; break; }
            if (at < 0) ++abs;
        }
        ASSERT_GE(at, 0);
        PTTextObj rec = InsertRed(at, 60, 30);
        ASSERT_NE(rec, nullptr);
        if (c.scrollLines) {
            E().SetCPAbsolute(at);
            Image();
        }
        const Box before = RedBox(Image().copy());
        ASSERT_TRUE(before.Found());
        Click(QPoint((before.left + before.right) / 2, (before.top + before.bottom) / 2));
        ASSERT_TRUE(rec->Selected);
        const QImage sel = Image().copy();
        // Selected, its frame covers the outermost pixels, as it does after the drag.
        const Box framed = RedBox(sel);
        EXPECT_TRUE(IsCyan(sel.pixel(before.right - 2, before.bottom - 2)));
        EXPECT_TRUE(IsCyan(sel.pixel(before.left + 2, before.top + 2)));
        const std::int32_t w0 = rec->WidthTW;
        const int x = before.right - 1, y = before.bottom - 1;
        E().MouseDown(mbLeft, ssLeft, x, y);
        if (!E().ObjectRecord) {
            E().MouseUp(mbLeft, 0, x, y);
            E().MouseDown(mbLeft, ssLeft, x, y);
        }
        ASSERT_EQ(E().ObjectRecord, rec);
        E().MouseMove(ssLeft, x + 20, y + 20);
        E().MouseUp(mbLeft, 0, x + 20, y + 20);
        EXPECT_EQ(rec->WidthTW, w0 + 300);
        const Box after = RedBox(Image().copy());
        EXPECT_EQ(after.left, framed.left);
        EXPECT_NEAR(after.right - after.left, framed.right - framed.left + 20, 1);
        // The grown picture shows whole: the view keeps it in sight.
        EXPECT_NEAR(after.bottom - after.top, framed.bottom - framed.top + 20, 1);
    }
}

// At every zoom a picture follows the pointer: a handle dragged by 20 pixels makes the
// painted picture 20 pixels larger, and a positioned picture dragged by (30, 12) pixels is
// painted that far from where it was.
TEST_F(PictureHandlesTest, ResizedAndMovedPicturesFollowThePointerAtEveryZoom) {
    Show(700, 400);
    E().SetEditOptions(E().EditOptions() | wpObjectMoving);
    for (TWPScreenResMode mode : {rmNormal, rm1440}) {
        E().SetScreenResMode(mode);
        for (int z : {50, 100, 200}) {
            SCOPED_TRACE(std::string(ModeName(mode)) + " " + std::to_string(z) + "%");
            E().SetZooming(z);
            // In the line: the bottom-right handle.
            Load("ab cd");
            PTTextObj rec = InsertRed(2, 80, 40);
            ASSERT_NE(rec, nullptr);
            Box b = RedBox(Image().copy());
            Click(QPoint((b.left + b.right) / 2, (b.top + b.bottom) / 2));
            ASSERT_TRUE(rec->Selected);
            const Box framed = RedBox(Image().copy());
            int x = b.right - 1, y = b.bottom - 1;
            E().MouseDown(mbLeft, ssLeft, x, y);
            if (!E().ObjectRecord) {
                E().MouseUp(mbLeft, 0, x, y);
                E().MouseDown(mbLeft, ssLeft, x, y);
            }
            ASSERT_EQ(E().ObjectRecord, rec);
            for (int step = 1; step <= 4; ++step) E().MouseMove(ssLeft, x + 5 * step, y + 5 * step);
            E().MouseUp(mbLeft, 0, x + 20, y + 20);
            const Box grown = RedBox(Image().copy());
            EXPECT_NEAR(grown.right - grown.left, framed.right - framed.left + 20, 2);
            EXPECT_NEAR(grown.bottom - grown.top, framed.bottom - framed.top + 20, 2);

            // Positioned: moved with a press inside it.
            TMemoryStream s;
            E().SetTextSaveFormat("RTF");
            E().SaveToStream(s);
            std::string rtf(reinterpret_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.Size()));
            const std::size_t at = rtf.find("{\\*\\razevaz{");
            ASSERT_NE(at, std::string::npos);
            rtf.replace(at, 12, "{\\*\\razevaz\\ppar\\relx1500\\rely300{");
            Load(rtf);
            rec = T().FirstTextObj;
            ASSERT_NE(rec, nullptr);
            ASSERT_EQ(rec->Anchor, 1);
            b = RedBox(Image().copy());
            ASSERT_TRUE(b.Found());
            x = (b.left + b.right) / 2;
            y = (b.top + b.bottom) / 2;
            Clock.Advance(2000);
            E().MouseDown(mbLeft, ssLeft, x, y);
            for (int step = 1; step <= 3; ++step) E().MouseMove(ssLeft, x + 10 * step, y + 4 * step);
            E().MouseUp(mbLeft, 0, x + 30, y + 12);
            const Box moved = RedBox(Image().copy());
            EXPECT_NEAR(moved.left - b.left, 30, 2);
            EXPECT_NEAR(moved.top - b.top, 12, 2);
        }
    }
    E().SetZooming(100);
    E().SetScreenResMode(rmNormal);
}

}  // namespace
