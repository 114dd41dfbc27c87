/*
 * Checks that a TPicture owns one graphic, creates a bitmap or metafile when asked for one, copies
 * on Assign and reports changes through OnChange. Two ways of reading a file are compared:
 * LoadFromFile looks up the class by extension and raises on failure, while decodePictureFile goes
 * by content and returns an empty optional with an error text. The fixture registers the picture
 * classes first, because the extension lookup depends on that registration. Files to load are
 * written into a temporary directory from smallBitmap or from stored fixtures.
 */
#include <gtest/gtest.h>

#include "platform/core/BitmapFile.h"
#include "platform/core/GIF.h"
#include "platform/core/JPEG.h"
#include "platform/core/Picture.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/testing/TestSupport.h"

#include <sys/stat.h>

namespace {

std::string fixturePath(const char* name) { return std::string(WP_TEST_DATA) + "/pictures/" + name; }

// A graphic of a class that is neither bitmap nor metafile, as an icon would be.
class TTestIcon : public TGraphic {
public:
    std::string ClassName() const override { return "TIcon"; }
    std::int32_t Width() const override { return 32; }
    std::int32_t Height() const override { return 32; }
    void SetWidth(std::int32_t) override {}
    void SetHeight(std::int32_t) override {}
    bool Empty() const override { return false; }
    void LoadFromStream(TStream&) override {}
    void SaveToStream(TStream&) const override {}
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TTestIcon>(*this); }
    // Overriding one Assign hides the inherited overloads, so the using line below is needed to
    // keep them callable on this class.
    void Assign(const TGraphic&) override {}
    using TGraphic::Assign;
    void Draw(TGraphicRenderer&, const TRect&) const override {}
};

class Picture : public ::testing::Test {
protected:
    void SetUp() override { RegisterPictureClasses(); }
};

TBitmap smallBitmap() {
    TBitmap b(3, 2);
    b.SetPixel(1, 1, pixelRGB(10, 20, 30));
    b.SetPixelBits(24);
    return b;
}

}  // namespace

// Graphic(), Width() and the Holds calls only look, so the picture stays empty through them;
// Bitmap() and Metafile() create what is missing. The count runs 1 for the created bitmap, 2 for
// its resize and 3 for the metafile that takes its place.
TEST_F(Picture, EmptyPictureGetsABitmapOrMetafileOnDemand) {
    TPicture p;
    int changes = 0;
    p.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &p);
        ++changes;
    };
    EXPECT_EQ(p.Graphic(), nullptr);
    EXPECT_EQ(p.Width(), 0);
    EXPECT_FALSE(p.HoldsBitmap());
    EXPECT_FALSE(p.HoldsMetafile());
    TBitmap& b = p.Bitmap();
    EXPECT_TRUE(b.Empty());
    EXPECT_TRUE(p.HoldsBitmap());
    EXPECT_EQ(&p.Bitmap(), &b);       // the same bitmap the second time
    EXPECT_EQ(changes, 1);
    b.SetSize(4, 5);                  // a change of the graphic is a change of the picture
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(p.Width(), 4);
    // Replaces the bitmap, so the reference b is not used from here on.
    p.Metafile();
    EXPECT_TRUE(p.HoldsMetafile());
    EXPECT_FALSE(p.HoldsBitmap());
    EXPECT_EQ(changes, 3);
    p.SetGraphic(nullptr);
    EXPECT_EQ(p.Graphic(), nullptr);
}

TEST_F(Picture, AssignCopiesTheGraphic) {
    TPicture a, b;
    a.SetGraphic(std::make_unique<TBitmap>(smallBitmap()));
    b.Assign(a);
    ASSERT_TRUE(b.HoldsBitmap());
    // Changes the source after the copy: b keeps its old colour only if Assign cloned the bitmap
    // instead of sharing it.
    a.Bitmap().SetPixel(1, 1, 0);
    EXPECT_EQ(b.Bitmap().Pixel(1, 1), pixelRGB(10, 20, 30));

    // Other graphics (an icon) are held as they are but are neither bitmap nor metafile.
    TTestIcon icon;
    b.Assign(&icon);
    EXPECT_EQ(b.Graphic()->ClassName(), "TIcon");
    EXPECT_FALSE(b.HoldsBitmap());
    EXPECT_FALSE(b.HoldsMetafile());

    // A graphic assigned from a picture copies the picture's graphic.
    TBitmap target;
    // The cast selects the TPersistent overload, which has to find out at run time that the source
    // is a picture. A bitmap target accepts the picture's bitmap; the metafile below refuses it
    // with EConvertError.
    target.Assign(static_cast<const TPersistent*>(&a));
    EXPECT_EQ(target.Width(), 3);
    TMetafile wrong;
    EXPECT_THROW(wrong.Assign(static_cast<const TPersistent*>(&a)), EConvertError);
    TPersistent other;
    EXPECT_THROW(b.Assign(&other), EConvertError);
    b.Assign(static_cast<const TPersistent*>(nullptr));
    EXPECT_EQ(b.Graphic(), nullptr);
}

TEST_F(Picture, LoadFromFileChoosesTheClassByExtension) {
    wptest::TempDir dir;
    const auto bmpBytes = writeBitmapFile(smallBitmap());
    const std::string bmp(bmpBytes.begin(), bmpBytes.end());
    const std::string jpg = wptest::readFile(fixturePath("photo-101x75.jpg"));
    const std::string gif = wptest::readFile(fixturePath("anim.gif"));
    const auto header = placeableMetafileHeader(0, 0, 10, 10, 96);
    // The explicit length of 24 matters: the literal holds zero bytes, and without it the string
    // would stop at the first of them.
    const std::string wmf = std::string(header.begin(), header.end()) +
                            std::string("\x01\x00\x09\x00\x00\x03\x0c\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00"
                                        "\x03\x00\x00\x00\x00\x00", 24);
    struct Case { const char* name; const std::string& bytes; const char* cls; int width; };
    const Case cases[] = {
        {"a.BMP", bmp, "TBitmap", 3},          {"b.jpg", jpg, "TJPEGImage", 101},
        {"c.JPEG", jpg, "TJPEGImage", 101},    {"d.GIF", gif, "TGIFImage", 8},
        {"e.wmf", wmf, "TMetafile", 10},       {"dir.v2/f.Gif", gif, "TGIFImage", 8},
    };
    ASSERT_EQ(::mkdir(dir.file("dir.v2").c_str(), 0700), 0);
    for (const auto& c : cases) {
        wptest::writeFile(dir.file(c.name), c.bytes);
        TPicture p;
        p.LoadFromFile(dir.file(c.name));
        ASSERT_NE(p.Graphic(), nullptr) << c.name;
        EXPECT_EQ(p.Graphic()->ClassName(), c.cls) << c.name;
        EXPECT_EQ(p.Width(), c.width) << c.name;
    }

    // Unknown extensions and damaged files raise and leave the picture as it was.
    TPicture p;
    // Loads a good 3-pixel-wide bitmap first, so that the loop can see it survive each failed
    // load. g.png holds valid bitmap bytes and fails for its extension alone; h.jpg and i.bmp have
    // a known extension and fail for their cut contents.
    p.LoadFromFile(dir.file("a.BMP"));
    wptest::writeFile(dir.file("g.png"), bmp);
    wptest::writeFile(dir.file("h.jpg"), jpg.substr(0, 40));
    wptest::writeFile(dir.file("i.bmp"), bmp.substr(0, 60));
    for (const char* name : {"g.png", "h.jpg", "i.bmp", "missing.gif", "dir.v2\\noext"}) {
        EXPECT_ANY_THROW(p.LoadFromFile(dir.file(name))) << name;
        EXPECT_TRUE(p.HoldsBitmap()) << name;
        EXPECT_EQ(p.Width(), 3);
    }
    // A backslash ends the directory part too, so the dot in dir.v2 does not count. The result
    // carries no dot and keeps the case of the name.
    EXPECT_EQ(pictureFileExtension("dir.v2\\noext"), "");
    EXPECT_EQ(pictureFileExtension("C:\\x\\Pic.JPeG"), "JPeG");

    // A later registration of an extension wins.
    RegisterGraphicClass(".PNG", [] { return std::make_unique<TBitmap>(); });
    // The same bytes that failed above load now, and the .PNG registration matches the lower-case
    // name.
    p.LoadFromFile(dir.file("g.png"));
    EXPECT_EQ(p.Width(), 3);

    // Save writes the graphic's own form.
    p.SaveToFile(dir.file("out.bmp"));
    EXPECT_EQ(wptest::readFile(dir.file("out.bmp")), bmp);
}

TEST_F(Picture, DecodePictureFileNeverRaises) {
    wptest::TempDir dir;
    const std::string jpg = wptest::readFile(fixturePath("photo-101x75.jpg"));
    wptest::writeFile(dir.file("gif-named.jpg"), wptest::readFile(fixturePath("anim.gif")));
    wptest::writeFile(dir.file("pic.bmp"), [] {
        const auto v = writeBitmapFile(smallBitmap());
        return std::string(v.begin(), v.end());
    }());
    wptest::writeFile(dir.file("junk.gif"), "not a picture at all");
    wptest::writeFile(dir.file("cut.jpg"), jpg.substr(0, 100));
    wptest::writeFile(dir.file("bad.bmp"), "BM\x10");
    wptest::writeFile(dir.file("empty.bmp"), "");
    struct Case { std::string path; int width, height; };
    const Case good[] = {
        {fixturePath("anim.gif"), 8, 6},
        {fixturePath("anim-cut.gif"), 8, 6},    // the frame before the damage
        {fixturePath("progressive-101x75.jpg"), 101, 75},
        {dir.file("gif-named.jpg"), 8, 6},      // the content decides, not the name
        {dir.file("pic.bmp"), 3, 2},
    };
    for (const auto& c : good) {
        std::string error;
        const auto b = decodePictureFile(c.path, &error);
        ASSERT_TRUE(b.has_value()) << c.path << ": " << error;
        EXPECT_EQ(b->Width(), c.width) << c.path;
        EXPECT_EQ(b->Height(), c.height) << c.path;
    }
    // An animation decodes to its first frame: the pixels must equal frame 0 composed directly
    // from the same file.
    EXPECT_EQ(decodePictureFile(fixturePath("anim.gif"))->Pixels(),
              composeGIFFrame([] {
                  const std::string s = wptest::readFile(fixturePath("anim.gif"));
                  return decodeGIF(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
              }(), 0).Pixels());
    for (const char* name : {"junk.gif", "cut.jpg", "bad.bmp", "empty.bmp", "missing.gif"}) {
        std::string error;
        EXPECT_FALSE(decodePictureFile(dir.file(name), &error).has_value()) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
    EXPECT_FALSE(decodePictureFile(dir.path()).has_value());   // a directory
}
