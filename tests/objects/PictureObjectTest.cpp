// The picture object and the paint box: registration, data, assignment, painting with the
// scaled copy, and saving to files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/WPRtfTxt.h"
#include "formats/WPRegister.h"
#include "objects/WPEmObj.h"
#include "platform/core/BitmapFile.h"
#include "platform/core/Canvas.h"
#include "platform/core/ExtCtrls.h"
#include "platform/core/GIF.h"
#include "platform/core/JPEG.h"
#include "platform/core/Picture.h"
#include "platform/testing/RecordingDevice.h"
#include "platform/testing/TestSupport.h"
#include "PictureTestSupport.h"

using namespace pictest;

namespace {

class PictureObject : public ::testing::Test {
protected:
    void SetUp() override { WPRegisterAllClasses(); }
};

// A text that places every object at a fixed rectangle, on the canvas and in the window.
class PlacingText : public TWPRTFText {
public:
    bool ObjectRect(TWPObject* obj) override {
        obj->CanvasRect = Place;
        return true;
    }
    bool ObjectScreenRect(TWPObject* obj) override {
        obj->ScreenRect = Screen;
        return true;
    }
    void PaintObjectControls(TWPObject* obj) override { Repaints.push_back(obj); }
    TRect Place = Rect(10, 10, 110, 60);
    TRect Screen = Rect(0, 0, 30, 20);
    std::vector<TWPObject*> Repaints;
};

std::string objectStream(TWPObject& obj) {
    TMemoryStream s;
    obj.SaveToStream(s);
    return s.AsString();
}

}  // namespace

TEST_F(PictureObject, ClassesAndPictureExtensionsAreRegistered) {
    for (const char* ext : {".BMP", ".bmp", "WMF", ".Emf", ".gif", ".JPG", ".jpeg"}) {
        SCOPED_TRACE(ext);
        EXPECT_EQ(FindObjectClassByExt(ext), "TWPOImage");
    }
    EXPECT_EQ(FindObjectClassByExt(".BM"), "");
    TWPObject* image = CreateObjectByClassName(nullptr, "twpoimage");
    TWPObject* box = CreateObjectByClassName(nullptr, "TWPOPaintBox");
    EXPECT_NE(dynamic_cast<TWPOImage*>(image), nullptr);
    EXPECT_NE(dynamic_cast<TWPOPaintBox*>(box), nullptr);
    // The image control is made with the object and owned by it.
    ASSERT_NE(image->GetControl(), nullptr);
    EXPECT_EQ(image->GetControl()->Owner(), image);
    FreeObject(image);
    FreeObject(box);
}

TEST_F(PictureObject, DataTypesAndTheirData) {
    TWPOImage obj;
    EXPECT_EQ(obj.GetDataType(), "");
    EXPECT_EQ(obj.GetFileFilter(), "Graphic Files (*.BMP,*.WMF)|*.BMP;*.WMF");
    obj.GetPicture()->SetGraphic(std::make_unique<TBitmap>());
    EXPECT_EQ(obj.GetDataType(), "");   // a bitmap without pixels has no data
    obj.GetPicture()->SetGraphic(std::make_unique<TBitmap>(paletted(5, 3)));
    EXPECT_EQ(obj.GetDataType(), "BMP");
    obj.GetPicture()->SetGraphic(std::make_unique<TMetafile>(rectangleMetafile()));
    EXPECT_EQ(obj.GetDataType(), "WMF");

    // Through the object stream: bitmaps keep pixels, depth and palette; metafiles their bytes.
    struct Case {
        const char* name;
        std::unique_ptr<TGraphic> graphic;
    };
    Case cases[] = {{"24 bpp", std::make_unique<TBitmap>(gradient(7, 4))},
                    {"8 bpp", std::make_unique<TBitmap>(paletted(6, 5))},
                    {"metafile", std::make_unique<TMetafile>(rectangleMetafile())}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWPOImage src;
        src.SetPicture(c.graphic.get());
        const std::string bytes = objectStream(src);
        TWPOImage dst;
        TMemoryStream in(bytes);
        dst.LoadFromStream(&in);
        EXPECT_EQ(dst.DataType(), src.GetDataType());
        EXPECT_TRUE(dst.DataLoaded);
        if (const auto* b = dynamic_cast<const TBitmap*>(c.graphic.get())) {
            const auto* got = dynamic_cast<const TBitmap*>(dst.GetPicture()->Graphic());
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(got->Pixels(), b->Pixels());
            EXPECT_EQ(got->PixelBits(), b->PixelBits());
            EXPECT_EQ(got->Palette(), b->Palette());
        } else {
            const auto* got = dynamic_cast<const TMetafile*>(dst.GetPicture()->Graphic());
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(got->Data(), static_cast<const TMetafile*>(c.graphic.get())->Data());
        }
        EXPECT_EQ(objectStream(dst), bytes);
    }

    // Data types of any case are read; other types are ignored.
    TMemoryStream bmp;
    gradient(3, 2).SaveToStream(bmp);
    TWPOImage lower;
    lower.SetDataType("bmp");
    bmp.SetPosition(0);
    lower.ReadData(bmp);
    EXPECT_EQ(lower.GetDataType(), "BMP");
    TWPOImage text;
    text.SetDataType("TXT");
    bmp.SetPosition(0);
    text.ReadData(bmp);
    EXPECT_EQ(text.GetDataType(), "");
    EXPECT_FALSE(text.HasKeptData());
}

TEST_F(PictureObject, DamagedDataIsKeptForSavingAndShowsTheBox) {
    const std::string good = [] {
        TMemoryStream s;
        gradient(4, 4).SaveToStream(s);
        return s.AsString();
    }();
    struct Case {
        const char* name;
        const char* type;
        std::string bytes;
    };
    std::string hugeHeader = good;
    hugeHeader[18] = '\xFF', hugeHeader[19] = '\xFF', hugeHeader[20] = '\xFF', hugeHeader[21] = '\x7F';   // width
    const Case cases[] = {{"truncated bitmap", "BMP", good.substr(0, good.size() - 5)},
                          {"huge width", "BMP", hugeHeader},
                          {"bit depth 7", "BMP", [&] { std::string s = good; s[28] = 7; return s; }()},
                          {"not a metafile", "WMF", "garbage bytes of no kind"},
                          {"empty", "EMF", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWPOImage obj;
        obj.SetDataType(c.type);
        TMemoryStream in(c.bytes);
        EXPECT_NO_THROW(obj.ReadData(in));
        EXPECT_EQ(obj.GetPicture()->Graphic(), nullptr);
        EXPECT_TRUE(obj.HasKeptData());
        EXPECT_EQ(obj.GetDataType(), c.type);
        // Saved again, the same bytes; read again, still kept.
        const std::string stream = objectStream(obj);
        EXPECT_EQ(stream.substr(stream.size() - c.bytes.size()), c.bytes);
        TWPOImage again;
        TMemoryStream s(stream);
        again.LoadFromStream(&s);
        EXPECT_EQ(again.KeptBytes(), std::vector<std::uint8_t>(c.bytes.begin(), c.bytes.end()));
        // A new graphic replaces the kept bytes.
        TBitmap b = gradient(2, 2);
        obj.SetPicture(&b);
        EXPECT_FALSE(obj.HasKeptData());
    }
}

TEST_F(PictureObject, AssignTakesPicturesImagesAndOtherPictureObjects) {
    const TBitmap bitmap = gradient(5, 5);
    const TMetafile metafile = rectangleMetafile();
    TPicture withBitmap, withMetafile, empty;
    withBitmap.SetGraphic(&bitmap);
    withMetafile.SetGraphic(&metafile);
    TImage image;
    image.Picture().SetGraphic(&bitmap);
    TWPOImage other;
    other.SetPicture(const_cast<TMetafile*>(&metafile));

    struct Case {
        const char* name;
        const TPersistent* source;
        const char* type;
    };
    const Case cases[] = {{"bitmap picture", &withBitmap, "BMP"},
                          {"metafile picture", &withMetafile, "WMF"},
                          {"image", &image, "BMP"},
                          {"picture object", &other, "WMF"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWPOImage obj;
        obj.Assign(c.source);
        EXPECT_EQ(obj.GetDataType(), c.type);
        EXPECT_NE(obj.GetPicture()->Graphic(), nullptr);
    }
    TWPOImage obj;
    obj.SetPicture(const_cast<TBitmap*>(&bitmap));
    TBitmap plain = gradient(2, 2);
    EXPECT_THROW(obj.Assign(&empty), EConvertError);
    EXPECT_THROW(obj.Assign(&plain), EConvertError);
    EXPECT_EQ(obj.GetDataType(), "BMP");   // a refused source changes nothing

    // Decoded pictures of pages become bitmaps.
    TJPEGImage jpeg;
    TMemoryStream file;
    file.LoadFromFile(std::string(WP_TEST_DATA) + "/pictures/photo-101x75.jpg");
    jpeg.LoadFromStream(file);
    obj.SetPicture(&jpeg);
    EXPECT_EQ(obj.GetDataType(), "BMP");
    EXPECT_EQ(obj.GetPicture()->Bitmap().Width(), 101);
}

TEST_F(PictureObject, PaintsThePlaceholderWithItsCaption) {
    TRecordingDevice dev;
    TCanvas canvas(dev);
    TWPOImage obj;
    obj.Canvas = &canvas;
    obj.CanvasRect = Rect(10, 20, 60, 50);
    TTextObj rec;
    struct Case {
        const char* name;
        std::string recName, objName, caption;
    };
    const Case cases[] = {{"record name", "cap", "obj", "cap"}, {"object name", "", "obj", "obj"}, {"neither", "", "", "<Graphic>"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dev.Clear();
        rec.Name = c.recName;
        obj.ObjName = c.objName;
        obj.TextObj = &rec;
        canvas.SetTextAlign(TA_LEFT | TA_TOP);
        obj.Paint();
        EXPECT_TRUE(obj.Opaque);
        const auto rects = dev.CallsOf(TDrawKind::Rectangle);
        ASSERT_EQ(rects.size(), 1u);
        EXPECT_EQ(rects[0].Rect, Rect(10, 20, 60, 50));
        EXPECT_EQ(rects[0].State.Brush.Color, clWindow);
        EXPECT_EQ(rects[0].State.Brush.Style, bsSolid);
        EXPECT_EQ(rects[0].State.Pen.Color, clWindow);
        const auto texts = dev.CallsOf(TDrawKind::Text);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].Text, c.caption);
        EXPECT_EQ(texts[0].Origin, Point(11, 21 + 13));   // top-aligned at left + 1, top + 1
        EXPECT_TRUE(texts[0].Clipped);
        EXPECT_EQ(texts[0].ClipRect, Rect(10, 20, 60, 50));
        EXPECT_EQ(canvas.GetTextAlign(), TA_BASELINE | TA_UPDATECP);
        EXPECT_EQ(canvas.Pen().Color(), clBlack);   // pen and brush as they were
    }
}

TEST_F(PictureObject, PaintsBitmapsStretchedAndMetafilesTransparent) {
    TRecordingDevice dev;
    TCanvas canvas(dev);
    TWPOImage obj;
    obj.Canvas = &canvas;
    obj.CanvasRect = Rect(10, 20, 70, 50);
    TBitmap b = gradient(6, 3);
    obj.SetPicture(&b);
    obj.Paint();
    EXPECT_TRUE(obj.Opaque);
    auto bitmaps = dev.CallsOf(TDrawKind::Bitmap);
    ASSERT_EQ(bitmaps.size(), 1u);
    EXPECT_EQ(bitmaps[0].Rect, Rect(10, 20, 70, 50));
    // Drawn from the scaled copy: its pixels are the picture's, ten times as wide.
    EXPECT_EQ(bitmaps[0].BitmapSize, (TSize{60, 30}));
    EXPECT_EQ(bitmaps[0].SourceRect, Rect(0, 0, 60, 30));

    dev.Clear();
    TMetafile m = rectangleMetafile();
    obj.SetPicture(&m);
    canvas.SetTextAlign(TA_BASELINE);
    obj.Paint();
    EXPECT_FALSE(obj.Opaque);
    const auto rects = dev.CallsOf(TDrawKind::Rectangle);
    ASSERT_EQ(rects.size(), 1u);
    // The metafile's window 100 x 50 stretched into 60 x 30: its rectangle 10,10-90,40.
    EXPECT_EQ(rects[0].Rect, Rect(16, 26, 64, 44));
    EXPECT_EQ(canvas.GetTextAlign(), TA_BASELINE | TA_UPDATECP);
}

TEST_F(PictureObject, RepaintsAtTheSameSizeReuseTheScaledCopy) {
    TRecordingDevice dev;
    TCanvas canvas(dev);
    TWPOImage obj;
    obj.Canvas = &canvas;
    obj.CanvasRect = Rect(0, 0, 1440, 720);   // twips, mapped as the layout does at zoom 100
    TBitmap b = gradient(96, 48);
    obj.SetPicture(&b);
    const auto zoom = [&](int percent) {
        canvas.SetMapMode(MM_ANISOTROPIC);
        canvas.SetWindowExtEx(1440, 1440);
        canvas.SetViewportExtEx(96 * percent / 100, 96 * percent / 100);
    };
    zoom(100);
    obj.Paint();
    obj.Paint();
    EXPECT_EQ(obj.ScaledCopies(), 0);   // the device size is the bitmap's: no copy at all
    zoom(250);
    for (int i = 0; i < 5; ++i) obj.Paint();
    EXPECT_EQ(obj.ScaledCopies(), 1);
    const auto last = dev.CallsOf(TDrawKind::Bitmap).back();
    EXPECT_EQ(last.BitmapSize, (TSize{240, 120}));
    EXPECT_EQ(last.Rect, Rect(0, 0, 240, 120));
    zoom(100);
    obj.Paint();
    zoom(250);
    obj.Paint();
    EXPECT_EQ(obj.ScaledCopies(), 1);   // painting at the bitmap's own size keeps the copy
    zoom(200);
    obj.Paint();
    zoom(250);
    obj.Paint();
    EXPECT_EQ(obj.ScaledCopies(), 3);   // one copy is kept, for the last size
    // A new picture makes a new copy.
    TBitmap other = gradient(96, 48);
    other.SetPixel(0, 0, pixelRGB(1, 2, 3));
    obj.SetPicture(&other);
    obj.Paint();
    obj.Paint();
    EXPECT_EQ(obj.ScaledCopies(), 4);
    EXPECT_EQ(dev.CallsOf(TDrawKind::Bitmap).back().Rect, Rect(0, 0, 240, 120));
    // Printers are stretched by the device: no copy.
    dev.SetTechnology(DT_RASPRINTER);
    zoom(200);
    obj.Paint();
    EXPECT_EQ(obj.ScaledCopies(), 4);
    EXPECT_EQ(dev.CallsOf(TDrawKind::Bitmap).back().BitmapSize, (TSize{96, 48}));
}

TEST_F(PictureObject, PaintBoxDrawsOnceUntilInvalidated) {
    PlacingText text;
    TRecordingDevice dev;
    TCanvas canvas(dev);
    TWPOPaintBox box;
    box.Text = &text;
    box.Canvas = &canvas;
    box.CanvasRect = Rect(0, 0, 30, 20);
    int paints = 0;
    TSize seen;
    box.OnPaint = [&](TObject* sender) {
        ++paints;
        EXPECT_EQ(sender, &box);
        const TBitmap& b = box.GetPicture()->Bitmap();
        seen = TSize{b.Width(), b.Height()};
    };
    box.Paint();
    box.Paint();
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(seen, (TSize{30, 20}));   // the window rectangle's size
    EXPECT_TRUE(box.Painted());
    box.ClearPainted();
    text.Screen = Rect(5, 5, 45, 15);
    box.Paint();
    EXPECT_EQ(paints, 2);
    EXPECT_EQ(seen, (TSize{40, 10}));
    // With Stretch a sized bitmap keeps its size and is stretched.
    box.Stretch = true;
    box.GetPicture()->Bitmap().SetSize(8, 4);
    box.ClearPainted();
    box.Paint();
    EXPECT_EQ(seen, (TSize{8, 4}));
    EXPECT_EQ(dev.CallsOf(TDrawKind::Bitmap).back().Rect, Rect(0, 0, 30, 20));
    // Without a handler nothing is drawn into the bitmap and it paints as a picture.
    TWPOPaintBox bare;
    bare.Canvas = &canvas;
    bare.CanvasRect = Rect(0, 0, 10, 10);
    bare.Paint();
    EXPECT_EQ(bare.GetPicture()->Graphic(), nullptr);
}

TEST_F(PictureObject, PaintBoxStretchAndColourTravelInTheStream) {
    TWPOPaintBox box;
    box.Stretch = true;
    box.SetColor(clRed);
    box.Font().SetName("Arial");
    box.FileName = "pic.gif";
    TMemoryStream s;
    box.SaveToStream(s);
    TWPOPaintBox back;
    s.SetPosition(0);
    back.LoadFromStream(&s);
    EXPECT_TRUE(back.Stretch);
    EXPECT_EQ(back.Color(), clRed);
    EXPECT_EQ(back.Font().Name(), "Arial");
    EXPECT_EQ(back.FileName, "pic.gif");
}

TEST_F(PictureObject, AFailedSaveToFileLeavesTheOldFileWhole) {
    wptest::TempDir dir;
    const std::string path = dir.file("pic.bmp");
    wptest::writeFile(path, "the old picture");
    TWPOImage empty;   // nothing to write as BMP
    EXPECT_THROW(empty.SaveToFile(path), EStreamError);
    EXPECT_EQ(wptest::readFile(path), "the old picture");
    TWPOImage metafile;   // a metafile is no BMP data either
    TMetafile m = rectangleMetafile();
    metafile.SetPicture(&m);
    EXPECT_THROW(metafile.SaveToFile(path), EStreamError);
    EXPECT_EQ(wptest::readFile(path), "the old picture");

    TWPOImage obj;
    TBitmap b = gradient(4, 3);
    obj.SetPicture(&b);
    obj.SaveToFile(path);
    TWPOImage back;
    back.WidthTW = back.HeightTW = 0;
    back.LoadFromFile(path);
    ASSERT_NE(back.GetPicture()->Graphic(), nullptr);
    EXPECT_EQ(back.GetPicture()->Bitmap().Pixels(), b.Pixels());
    EXPECT_EQ(back.WidthTW, 60);   // the natural size at 96 pixels per inch
    EXPECT_EQ(back.HeightTW, 45);
    // Nothing but the picture is left in the directory.
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(PictureObject, ChangesOfThePictureRepaintTheObject) {
    PlacingText text;
    TWPOImage obj;
    obj.Text = &text;
    TBitmap b = gradient(2, 2);
    obj.SetPicture(&b);
    ASSERT_FALSE(text.Repaints.empty());
    const std::size_t n = text.Repaints.size();
    obj.GetPicture()->Bitmap().SetSize(3, 3);
    EXPECT_GT(text.Repaints.size(), n);
    EXPECT_EQ(text.Repaints.back(), &obj);
}

// The object copies a bitmap onto the page as it is, so a pixel that is not fully opaque
// shows on white as the page would show it: transparent parts of GIF and 32-bit pictures
// were painted black. Every way a bitmap gets into the object takes that form.
TEST_F(PictureObject, TransparentPixelsShowWhiteBeneathThemWhereverThePictureComesFrom) {
    // Opaque red, transparent with black and with red colour bytes, blue half covering.
    const TPixel given[4] = {pixelRGB(255, 0, 0), 0, pixelARGB(0, 255, 0, 0), pixelARGB(128, 0, 0, 255)};
    const TPixel shown[4] = {pixelRGB(255, 0, 0), pixOpaqueWhite, pixOpaqueWhite, pixelRGB(127, 127, 255)};
    TBitmap alpha(4, 1);
    for (int x = 0; x < 4; ++x) alpha.SetPixel(x, 0, given[x]);
    alpha.SetPixelBits(32);

    // The same pixels in a bitmap file with an alpha mask, as drawing programs write them.
    std::vector<std::uint8_t> v5(124 + 16, 0);
    const auto put = [&v5](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) v5[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put(0, 124), put(4, 4), put(8, 1), put(12, 1 | (32 << 16)), put(16, 3);
    put(40, 0x00FF0000), put(44, 0x0000FF00), put(48, 0x000000FF), put(52, 0xFF000000);
    for (int x = 0; x < 4; ++x) put(124 + 4 * x, given[x]);
    std::vector<std::uint8_t> file(14 + v5.size(), 0);
    file[0] = 'B';
    file[1] = 'M';
    file[2] = static_cast<std::uint8_t>(14 + v5.size());
    file[10] = 14 + 124;
    std::copy(v5.begin(), v5.end(), file.begin() + 14);

    struct Source {
        const char* name;
        std::function<void(TWPOImage&)> fill;
    };
    const Source sources[] = {
        {"bitmap", [&](TWPOImage& o) { o.SetPicture(&alpha); }},
        {"RTF device-independent bitmap", [&](TWPOImage& o) {
             TWPRTFPictureProps props;
             props.Kind = rtfPictDib;
             TMemoryStream in(std::string(v5.begin(), v5.end()));
             o.ReadRTFPicture(in, props);
         }},
        {"RTF bitmap file", [&](TWPOImage& o) {
             TWPRTFPictureProps props;
             props.Kind = rtfPictBitmapFile;
             TMemoryStream in(std::string(file.begin(), file.end()));
             o.ReadRTFPicture(in, props);
         }},
        {"object data", [&](TWPOImage& o) {
             o.SetDataType("BMP");
             TMemoryStream in(std::string(file.begin(), file.end()));
             o.ReadData(in);
         }},
    };
    for (const Source& src : sources) {
        SCOPED_TRACE(src.name);
        TWPOImage obj;
        src.fill(obj);
        ASSERT_EQ(obj.GetDataType(), "BMP");
        const TBitmap& b = obj.GetPicture()->Bitmap();
        ASSERT_EQ(b.Width(), 4);
        for (int x = 0; x < 4; ++x) EXPECT_EQ(b.Pixel(x, 0), shown[x]) << x;
        // Painted through the canvas as those pixels.
        TRecordingDevice dev;
        TCanvas canvas(dev);
        obj.Canvas = &canvas;
        obj.CanvasRect = Rect(0, 0, 4, 1);
        obj.Paint();
        obj.Canvas = nullptr;
        EXPECT_TRUE(obj.Opaque);
    }
    // A GIF with a transparent colour: its first frame's transparent corner.
    TGIFImage gif;
    TMemoryStream in(wptest::readFile(std::string(WP_TEST_DATA) + "/pictures/anim.gif"));
    gif.LoadFromStream(in);
    ASSERT_EQ(pixelA(gif.FrameBitmap().Pixel(0, 0)), 0);
    TWPOImage obj;
    obj.SetPicture(&gif);
    EXPECT_EQ(obj.GetPicture()->Bitmap().Pixel(0, 0), pixOpaqueWhite);
    EXPECT_EQ(obj.GetPicture()->Bitmap().Pixel(1, 0), pixelRGB(255, 0, 0));
    EXPECT_FALSE(obj.GetPicture()->Bitmap().HasTransparency());
}
