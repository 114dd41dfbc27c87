// The edit window: dialog code, the text area inside the margins, paint requests, the
// margin bands and lines, the font kept in step with the writing attribute, painting at
// device pixel ratio 2 and a screenshot of a small Thai and English document.
#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QTest>
#include <vector>

#include "EditorFixture.h"
#include "platform/qt/QtCaret.h"

using edtest::EditorTest;
using edtest::Rgb;

namespace {
const char* kDoc =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}{\\f1 Tahoma;}}\\f0\\fs24 Hello world\\par \\f1\\fs28 "
    "\\'a1\\'d4\\'e8\\'a7 \\'ca\\'c7\\'d1\\'ca\\'b4\\'d5}";

int inkIn(const QImage& img, const QRect& r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += qGray(img.pixel(x, y)) < 128;
    return n;
}
}  // namespace

TEST_F(EditorTest, DialogCodeFollowsWantTabs) {
    EXPECT_EQ(E().dialogCode(), 135);
    E().WantTabs = false;
    EXPECT_EQ(E().dialogCode(), 133);
}

TEST_F(EditorTest, MarginsMakeTheTextAreaAndItsOrigin) {
    Show(200, 100);
    TEditorMargins& m = E().EditorMargins();
    m.SetLeft(10);
    m.SetRight(10);
    m.SetTop(10);
    m.SetBottom(10);
    EXPECT_EQ(T().ScreenWidth, E().ClientWidth() - 20);
    EXPECT_EQ(T().ScreenHeight, E().ClientHeight() - 20);
    EXPECT_EQ(T().OriginX, 10);
    EXPECT_EQ(T().OriginY, 10);
    E().resize(300, 150);
    QApplication::processEvents();
    EXPECT_EQ(T().ScreenWidth, 280);
    EXPECT_EQ(T().ScreenHeight, 130);
}

TEST_F(EditorTest, PaintUnderTheUpdateLockPaintsNothing) {
    Show();
    Load(kDoc);
    Image();
    std::vector<QRect> painted;
    E().OnRepainted = [&](const QRect& r) { painted.push_back(r); };
    T().UpdateLock = true;
    E().Invalidate();   // refused while locked
    T().UpdateLock = false;
    E().Invalidate();
    T().UpdateLock = true;
    E().PaintPending();
    EXPECT_TRUE(painted.empty());
    T().UpdateLock = false;
    E().PaintPending();   // the request was taken by the locked paint
    EXPECT_TRUE(painted.empty());
    E().Invalidate();
    E().PaintPending();
    EXPECT_FALSE(painted.empty());
}

TEST_F(EditorTest, MarginBandsAndLines) {
    Show(200, 100);
    Load(kDoc);
    std::vector<QRect> painted;
    E().OnRepainted = [&](const QRect& r) { painted.push_back(r); };
    E().PaintEditorMargins();   // all 0, pen clear: nothing drawn
    EXPECT_TRUE(painted.empty());

    TEditorMargins& m = E().EditorMargins();
    m.SetLeft(10);
    m.SetRight(10);
    m.SetTop(10);
    m.SetBottom(10);
    m.ClearMargins = true;
    E().SetColor(RGB(0, 0, 200));
    EXPECT_EQ(T().Color, RGB(0, 0, 200));
    T().Color = clWindow;   // the view apart from the bands
    E().Invalidate();
    const QImage& img = Image();
    const QRgb band = Rgb(RGB(0, 0, 200));
    // Bands: (0,0)-(10,100), (189,0)-(200,100), (0,0)-(200,10), (0,89)-(200,100).
    for (QPoint p : {QPoint(0, 50), QPoint(9, 50), QPoint(189, 50), QPoint(199, 50), QPoint(100, 0), QPoint(100, 9),
                     QPoint(100, 89), QPoint(100, 99)})
        EXPECT_EQ(img.pixel(p), band) << p.x() << "," << p.y();
    EXPECT_NE(img.pixel(10, 50), band);
    EXPECT_NE(img.pixel(188, 50), band);
    EXPECT_NE(img.pixel(100, 10), band);
    EXPECT_NE(img.pixel(100, 88), band);

    // A visible pen frames the text area along its inner edges.
    m.Pen().SetColor(RGB(200, 0, 0));
    m.Pen().SetStyle(psSolid);
    const QImage& framed = Image();
    const QRgb red = Rgb(RGB(200, 0, 0));
    EXPECT_EQ(framed.pixel(10, 50), red);
    EXPECT_EQ(framed.pixel(190, 50), red);
    EXPECT_EQ(framed.pixel(100, 10), red);
    EXPECT_EQ(framed.pixel(100, 90), red);
    EXPECT_EQ(framed.pixel(11, 50), Rgb(clWindow));
}

TEST_F(EditorTest, FontFollowsTheWritingAttributeAndBack) {
    Show();
    Load(kDoc);
    T().Header.SetColor(3, RGB(0, 128, 0));
    // The colour-table entry of the attribute, black for index 0.
    T().CurrentAttr.Colors = 0x03;
    T().CurrentAttr.Size = 18;
    T().CurrentAttr.Style = afsItalic;
    T().CurrentAttr.FontIndex = static_cast<std::uint8_t>(E().FontIndex("Tahoma"));
    TFont& f = E().Font();
    EXPECT_EQ(f.Color(), RGB(0, 128, 0));
    EXPECT_EQ(f.Name(), "Tahoma");
    EXPECT_EQ(f.Size(), 18);
    EXPECT_EQ(f.Style(), fsItalic);
    T().CurrentAttr.Colors = 0x00;
    EXPECT_EQ(E().Font().Color(), clBlack);

    // Setting a font applies it to the selection and the writing attribute.
    E().SelectAll();
    TFont big;
    big.SetName("Liberation Serif");
    big.SetSize(300);
    big.SetStyle(fsBold);
    big.SetColor(RGB(1, 2, 3));   // not in the colour table
    const std::uint8_t colorsBefore = T().FirstPar->FirstLine->Attrs[0].Colors;
    E().SetFont(big);
    const TAttr& a = T().FirstPar->FirstLine->Attrs[0];
    EXPECT_EQ(a.Size, 255);
    EXPECT_EQ(T().Header.FontNames[a.FontIndex], "Liberation Serif");
    EXPECT_TRUE(a.Style & afsBold);
    EXPECT_EQ(a.Colors, colorsBefore);

    // Sizes below 1 still give a size byte.
    TFont tiny = big;
    tiny.SetHeight(1);   // rounds to 0 points or less
    ASSERT_LE(tiny.Size(), 0);
    E().SetFont(tiny);
    EXPECT_EQ(T().FirstPar->FirstLine->Attrs[0].Size, 1);

    // A read-only text keeps its characters; only the writing attribute takes the font.
    E().SetReadOnly(true);
    TFont other = big;
    other.SetSize(20);
    E().SetFont(other);
    EXPECT_EQ(T().FirstPar->FirstLine->Attrs[0].Size, 1);
    EXPECT_EQ(T().CurrentAttr.Size, 20);
}

TEST_F(EditorTest, PaintsSharpAtDevicePixelRatioTwo) {
    Show(200, 80);
    Load(kDoc);
    const QImage one = Image().copy();
    E().SetDevicePixelRatioForTesting(2);
    const QImage& two = Image();
    ASSERT_EQ(two.width(), 400);
    ASSERT_EQ(two.height(), 160);
    EXPECT_EQ(T().ScreenWidth, 400);
    // The text is laid out at twice the pixels, not scaled up afterwards.
    PTLine first = T().FirstPar->FirstLine;
    EXPECT_GE(first->Height, 2 * 14);
    EXPECT_GT(inkIn(two, QRect(0, 0, 200, first->Height)), 3 * inkIn(one, QRect(0, 0, 100, first->Height / 2)));

    // Painted onto a device of ratio 2, every device pixel is the backing image's own.
    QImage target(400, 160, QImage::Format_RGB32);
    target.setDevicePixelRatio(2);
    target.fill(Qt::magenta);
    E().ForceFocus = false;
    E().clearFocus();
    E().render(&target);
    target.setDevicePixelRatio(1);
    int differing = 0;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 400; ++x) differing += target.pixel(x, y) != two.pixel(x, y);
    EXPECT_EQ(differing, 0);
}

TEST_F(EditorTest, ScreenshotOfAThaiAndEnglishDocument) {
    Show(260, 110);
    TEditorMargins& m = E().EditorMargins();
    m.SetLeft(8);
    m.SetTop(6);
    m.SetRight(8);
    m.SetBottom(6);
    m.ClearMargins = true;
    m.Pen().SetColor(RGB(160, 160, 160));
    m.Pen().SetStyle(psSolid);
    Load(kDoc);
    T().CursorPar = T().FirstPar->Next;
    T().CursorLine = T().CursorPar->FirstLine;
    T().CursorPos = 4;
    E().ShowCursor();
    QApplication::processEvents();
    ASSERT_TRUE(TQtSystemCaret::Visible());
    // Steady caret for the picture.
    const QImage shot = E().grab().toImage();
    const QString dir = QStringLiteral(WP_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    ASSERT_TRUE(shot.save(dir + QStringLiteral("/edit-control.png")));

    const QImage& img = Image();
    // English on the first line, Thai on the second, each inside the text area.
    PTLine en = T().FirstPar->FirstLine, th = T().FirstPar->Next->FirstLine;
    EXPECT_GT(inkIn(img, QRect(8, 6 + en->Y, 100, en->Height)), 40);
    EXPECT_GT(inkIn(img, QRect(8, 6 + th->Y, 100, th->Height)), 40);
    // Margin lines and the band colour outside them.
    EXPECT_EQ(img.pixel(8, 60), Rgb(RGB(160, 160, 160)));
    EXPECT_EQ(img.pixel(3, 60), Rgb(clWindow));
    // The caret stands at the cursor, as high as the character it stands before.
    const QRect caret = TQtSystemCaret::DeviceRect();
    EXPECT_EQ(caret.x(), E().Caret().X);
    EXPECT_EQ(caret.height(), T().CaretHeight);
    EXPECT_GE(caret.top(), 6 + th->Y);
    EXPECT_LE(caret.bottom(), 6 + th->Y + th->Height);

    // The same document on a screen of device pixel ratio 2.
    E().SetDevicePixelRatioForTesting(2);
    E().ShowCursor();
    QImage twice(520, 220, QImage::Format_RGB32);
    twice.setDevicePixelRatio(2);
    E().render(&twice);
    twice.setDevicePixelRatio(1);
    ASSERT_TRUE(twice.save(dir + QStringLiteral("/edit-control-2x.png")));
    EXPECT_EQ(twice.pixel(16, 120), Rgb(RGB(160, 160, 160)));   // the left margin line at x 8 x 2
}
