// The Qt clipboard: the formats other programs see, the code page at the boundary, pictures
// as images, refused pictures, and the cached state that follows any change of the clipboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>

#include "platform/core/Bitmap.h"
#include "platform/core/Clipboard.h"
#include "platform/qt/QtClipboard.h"
#include "platform/qt/QtText.h"

namespace {

class QtClipboardTest : public ::testing::Test {
protected:
    TQtClipboard Clip;
    TClipboard* Previous = nullptr;
    void SetUp() override {
        Previous = SetClipboard(&Clip);
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override { SetClipboard(Previous); }
    const QMimeData* Mime() { return QGuiApplication::clipboard()->mimeData(); }
};

TEST_F(QtClipboardTest, RtfAndTextGoOutWithoutTheWritersZerosAndTextAsUnicode) {
    TClipboardContent c;
    c.Rtf = std::string("{\\rtf1 x}\0\0\0\0", 13);
    c.Text = std::string("ab \xA1\xE0 \0\0\0\0\0", 11);   // Thai ko kai and sara e, then the writers' zeros
    Clip.SetContent(c);
    ASSERT_NE(Mime(), nullptr);
    for (const char* f : {"text/rtf", "Rich Text Format"}) EXPECT_EQ(Mime()->data(f), QByteArray("{\\rtf1 x}")) << f;
    EXPECT_EQ(Mime()->text(), QString::fromUtf8("ab \u0E01\u0E40 "));
    EXPECT_EQ(Mime()->data("text/plain"), QString::fromUtf8("ab \u0E01\u0E40 ").toUtf8());
    EXPECT_EQ(Clip.GetRtf(), std::string("{\\rtf1 x}"));
    EXPECT_EQ(Clip.GetText(), std::string("ab \xA1\xE0 "));
    EXPECT_TRUE(Clip.HasTextOrRtf());
    EXPECT_FALSE(Clip.HasPicture());
}

TEST_F(QtClipboardTest, RtfOfOtherProgramsIsTakenUnderEachNameAndMissingCharactersDropped) {
    for (const char* f : {"text/rtf", "Rich Text Format", "application/rtf"}) {
        auto* m = new QMimeData;
        m->setData(f, "{\\rtf1 y}");
        QGuiApplication::clipboard()->setMimeData(m);
        EXPECT_EQ(Clip.GetRtf(), std::string("{\\rtf1 y}")) << f;
        EXPECT_TRUE(Clip.HasTextOrRtf()) << f;
        EXPECT_EQ(Clip.GetText(), std::nullopt) << f;
    }
    QGuiApplication::clipboard()->setText(QString::fromUtf8("a\u20ACb\u4E2Dc"));   // the euro is in the code page
    EXPECT_EQ(Clip.GetText(), std::string("a\x80" "bc"));
    EXPECT_EQ(Clip.GetRtf(), std::nullopt);
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(Clip.HasTextOrRtf());   // the cache follows the clipboard's own change signal
}

TEST_F(QtClipboardTest, BitmapsTravelAsImagesAndTooLargeImagesAreRefused) {
    TClipboardContent c;
    auto bmp = std::make_shared<TBitmap>(3, 2);
    bmp->ScanLine(1)[2] = pixelRGB(10, 20, 30);
    c.Picture = bmp;
    Clip.SetContent(c);
    ASSERT_TRUE(Clip.HasPicture());
    const QImage img = qvariant_cast<QImage>(Mime()->imageData());
    ASSERT_EQ(img.size(), QSize(3, 2));
    EXPECT_EQ(img.pixel(2, 1), qRgb(10, 20, 30));
    std::unique_ptr<TGraphic> back = Clip.GetPicture();
    auto* b = dynamic_cast<TBitmap*>(back.get());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->ScanLine(1)[2], pixelRGB(10, 20, 30));
    EXPECT_FALSE(Clip.HasTextOrRtf());

    // Wider than any bitmap may be: refused whole, never half taken.
    QImage wide(MaxBitmapSide + 1, 1, QImage::Format_RGB32);
    wide.fill(Qt::white);
    QGuiApplication::clipboard()->setImage(wide);
    EXPECT_TRUE(Clip.HasPicture());
    EXPECT_EQ(Clip.GetPicture(), nullptr);
}

TEST(Clipboard, WithoutAServiceTheClipboardIsEmptyAndKeepsNothing) {
    TClipboard* previous = SetClipboard(nullptr);
    TClipboardContent c;
    c.Text = "x";
    Clipboard().SetContent(c);
    EXPECT_EQ(Clipboard().GetText(), std::nullopt);
    EXPECT_FALSE(Clipboard().HasTextOrRtf());
    EXPECT_EQ(Clipboard().GetPicture(), nullptr);
    SetClipboard(previous);
}

}  // namespace
