// Picture objects painted through the Qt device at zoom 100 and 250: a decoded JPEG photo
// compared pixel for pixel with its bitmap, a metafile, and the placeholder box. The
// painted image is written as pictures.png in the build tree's screenshots folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <string>

#include "formats/WPRegister.h"
#include "objects/WPEmObj.h"
#include "platform/core/Canvas.h"
#include "platform/core/JPEG.h"
#include "platform/core/Metafile.h"
#include "platform/core/Picture.h"
#include "platform/core/Streams.h"
#include "platform/qt/QtCanvasDevice.h"
#include "../objects/PictureTestSupport.h"

namespace {

struct Surface {
    QImage image{660, 330, QImage::Format_RGB32};
    TQtImageDevice device{&image};
    TCanvas canvas{device};
    Surface() {
        image.fill(0xFF808080);
        device.PixelsPerInch = 96;
        device.Antialias = false;
    }
    // Twips mapped as the layout maps them at a zoom, the origin at device (x, y).
    void Zoom(int percent, int x, int y) {
        canvas.SetMapMode(MM_ANISOTROPIC);
        canvas.SetWindowExtEx(1440, 1440);
        canvas.SetViewportExtEx(96 * percent / 100, 96 * percent / 100);
        canvas.SetViewportOrgEx(x, y);
    }
    void Paint(TWPOImage& obj, std::int32_t wTW, std::int32_t hTW) {
        obj.Canvas = &canvas;
        obj.CanvasRect = Rect(0, 0, wTW, hTW);
        obj.Paint();
        obj.Canvas = nullptr;
    }
    TPixel At(int x, int y) const { return static_cast<TPixel>(image.pixel(x, y)) | 0xFF000000u; }
};

TBitmap photo() {
    TMemoryStream file;
    file.LoadFromFile(std::string(WP_TEST_DATA) + "/pictures/photo-101x75.jpg");
    return decodeJPEG(file.Memory(), static_cast<std::size_t>(file.Size())).Bitmap;
}

}  // namespace

TEST(PictureOnQt, PicturesPaintAtTheirSizeAndZoom) {
    WPRegisterAllClasses();
    Surface s;
    const TBitmap decoded = photo();
    ASSERT_EQ(decoded.Width(), 101);
    TWPOImage obj;
    obj.SetPicture(const_cast<TBitmap*>(&decoded));
    const std::int32_t wTW = 101 * 15, hTW = 75 * 15;

    // Zoom 100: the bitmap's own pixels.
    s.Zoom(100, 10, 10);
    s.Paint(obj, wTW, hTW);
    EXPECT_EQ(obj.ScaledCopies(), 0);
    for (const auto& [x, y] : {std::pair{0, 0}, {100, 0}, {0, 74}, {100, 74}, {50, 37}, {17, 61}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        EXPECT_EQ(s.At(10 + x, 10 + y), decoded.Pixel(x, y) | 0xFF000000u);
    }
    EXPECT_EQ(s.At(9, 9), 0xFF808080u);
    EXPECT_EQ(s.At(111, 85), 0xFF808080u);

    // Zoom 250: 1515 x 1125 twips are 253 x 188 pixels, each the source pixel under it.
    s.Zoom(250, 130, 10);
    s.Paint(obj, wTW, hTW);
    s.Paint(obj, wTW, hTW);
    EXPECT_EQ(obj.ScaledCopies(), 1);
    const TRect d = s.canvas.LPtoDP(Rect(0, 0, wTW, hTW));
    ASSERT_EQ(d.Width(), 253);
    ASSERT_EQ(d.Height(), 188);
    for (const auto& [x, y] : {std::pair{0, 0}, {252, 0}, {0, 187}, {252, 187}, {126, 94}, {40, 150}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        const int sx = x * 101 / 253, sy = y * 75 / 188;
        EXPECT_EQ(s.At(d.Left + x, d.Top + y), decoded.Pixel(sx, sy) | 0xFF000000u);
    }

    // A metafile: its rectangle in black pen and white brush on the background; the box.
    TWPOImage metafile;
    TMetafile m = pictest::rectangleMetafile();
    metafile.SetPicture(&m);
    s.Zoom(100, 400, 10);
    s.Paint(metafile, 1500, 750);   // 100 x 50 pixels
    EXPECT_EQ(s.At(400 + 50, 10 + 25), 0xFFFFFFFFu);   // inside the rectangle: the white brush
    EXPECT_EQ(s.At(400 + 10, 10 + 25), 0xFF000000u);   // its left edge
    EXPECT_EQ(s.At(400 + 5, 10 + 25), 0xFF808080u);    // outside it: transparent
    EXPECT_FALSE(metafile.Opaque);

    TWPOImage empty;
    s.Zoom(250, 400, 100);
    s.canvas.Font().SetName("Liberation Sans");
    s.canvas.Font().SetHeight(-200);   // 10 points in twips, as the object's font is set up
    s.Paint(empty, 1440, 720);   // 240 x 120 pixels
    EXPECT_EQ(s.At(400 + 200, 100 + 100), 0xFFFFFFFFu);   // the window colour
    EXPECT_EQ(s.At(400 + 239, 100 + 119), 0xFFFFFFFFu);
    EXPECT_EQ(s.At(400 + 240, 100 + 120), 0xFF808080u);
    int ink = 0;   // the caption near the top-left corner
    for (int y = 100; y < 140; ++y)
        for (int x = 400; x < 520; ++x) ink += s.At(x, y) != 0xFFFFFFFFu;
    EXPECT_GT(ink, 30);

    const QString dir = QStringLiteral(WP_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    EXPECT_TRUE(s.image.save(dir + QStringLiteral("/pictures.png")));
}
