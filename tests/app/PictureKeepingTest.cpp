// Pictures as a user inserts and keeps them in the main window: files of several kinds
// inserted, painted in the editor, resized, published as a page and saved as rich text,
// reopened and compared.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <string>
#include <vector>

#include "app/MainORV.h"
#include "editor/WPRich.h"
#include "engine/WPObjEnv.h"
#include "engine/WPRtfTxt.h"
#include "objects/WPEmObj.h"
#include "platform/core/Files.h"
#include "platform/core/Picture.h"
#include "platform/core/Streams.h"
#include "platform/qt/QtWindowSurface.h"
#include "platform/testing/TestSupport.h"
#include "MainWindowFixture.h"

namespace {

class PictureKeepingTest : public wptest::TMainWindowFixture {
protected:
    TWPOImage* Image(int i) {
        return dynamic_cast<TWPOImage*>(Frm->ORVRichText->ObjectEnv().GetObjectByIndex(i));
    }
    PTTextObj Record(int i) {
        TWPOImage* img = Image(i);
        for (PTTextObj r = Frm->ORVRichText->RtfText()->FirstTextObj; r; r = r->Next)
            if (r->Obj == img) return r;
        return nullptr;
    }
    // The editor's painted page.
    QImage Shot() {
        Frm->ORVRichText->PaintPending();
        return Frm->ORVRichText->Surface().Image();
    }
};

void copyFixture(const char* name, const std::string& to) {
    TMemoryStream in;
    in.LoadFromFile(std::string(WP_TEST_DATA) + "/pictures/" + name);
    in.SaveToFile(to);
}

// A w x h bitmap file with an alpha mask, as drawing programs write it: the left half
// opaque blue, the right half transparent.
void writeAlphaBmp(const std::string& path, int w, int h) {
    std::string b;
    const auto put = [&b](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b += static_cast<char>(v >> (8 * i));
    };
    const std::uint32_t bits = 4u * w * h, offset = 14 + 124;
    b += "BM";
    put(offset + bits, 4), put(0, 4), put(offset, 4);
    put(124, 4), put(w, 4), put(h, 4), put(1, 2), put(32, 2), put(3, 4), put(bits, 4);
    put(2835, 4), put(2835, 4), put(0, 4), put(0, 4);
    put(0x00FF0000, 4), put(0x0000FF00, 4), put(0x000000FF, 4), put(0xFF000000, 4);
    b.resize(offset, '\0');
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) put(x < w / 2 ? 0xFF0000FFu : 0u, 4);
    TMemoryStream out(b);
    out.SaveToFile(path);
}

}  // namespace

// A GIF with a transparent corner and a 32-bit bitmap file whose right half is transparent,
// beside an opaque JPEG: the transparent parts show the white page, not black, when inserted,
// after the page is published and reopened, and after the text is saved as rich text and
// reopened; the files published beside the page are the user's own, byte for byte.
TEST_F(PictureKeepingTest, TransparentPartsOfPicturesShowThePageThroughEverySave) {
    Frm->resize(700, 400);
    Frm->show();
    QApplication::processEvents();
    CreateDir(app.file("src"));
    copyFixture("anim.gif", app.file("src/logo.gif"));   // 8 x 6, the top-left pixel transparent, the rest red
    writeAlphaBmp(app.file("src/half.bmp"), 40, 20);
    QImage photo(40, 20, QImage::Format_RGB32);
    photo.fill(QColor(0, 160, 0));
    ASSERT_TRUE(photo.save(QString::fromStdString(app.file("src/photo.jpg")), "JPEG", 100));
    Frm->ORVRichText->HandleNeeded();
    const char* names[] = {"logo.gif", "half.bmp", "photo.jpg"};
    for (const char* n : names) {
        ASSERT_TRUE(Frm->InsertPictureFile(app.file(std::string("src/") + n))) << n;
        Frm->ORVRichText->InputString(" ");
    }

    struct Spot {
        int picture;
        double fx, fy;   // where in the picture, as a fraction of its size
        QRgb colour;
    };
    const Spot spots[] = {{0, 0.0, 0.0, 0xFFFFFFFF}, {0, 0.5, 0.5, 0xFFFF0000}, {1, 0.25, 0.5, 0xFF0000FF},
                          {1, 0.75, 0.5, 0xFFFFFFFF}, {2, 0.5, 0.5, 0}};
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        const QImage shot = Shot();
        for (const Spot& s : spots) {
            PTTextObj r = Record(s.picture);
            ASSERT_NE(r, nullptr);
            ASSERT_GT(r->WidthPx, 0);
            ASSERT_GT(r->HeightPx, 0);
            const QPoint at(r->X + static_cast<int>(s.fx * (r->WidthPx - 1)), r->Y + static_cast<int>(s.fy * (r->HeightPx - 1)));
            const QColor c(shot.pixel(at));
            if (s.colour != 0) {
                EXPECT_EQ(c.rgb(), s.colour) << names[s.picture] << " at " << s.fx << "," << s.fy;
            } else {   // a JPEG's green, give or take its coding
                EXPECT_LT(c.red(), 16);
                EXPECT_GT(c.green(), 140);
                EXPECT_LT(c.blue(), 16);
            }
        }
    };
    check("inserted");
    const QImage inserted = Shot();
    CreateDir(WP_SCREENSHOT_DIR);
    EXPECT_TRUE(inserted.save(QString(WP_SCREENSHOT_DIR) + "/pictures-transparent-parts.png"));

    CreateDir(app.file("site"));
    dialogs.AnswerSave(app.file("site/p.htm"));
    ASSERT_TRUE(Frm->ORVSaveFile());
    for (const char* n : names)
        EXPECT_EQ(wptest::readFile(app.file(std::string("site/") + n)), wptest::readFile(app.file(std::string("src/") + n))) << n;
    dialogs.AnswerOpen(std::vector<std::string>{app.file("site/p.htm")});
    ASSERT_TRUE(Frm->ORVOpenFile());
    check("page reopened");

    dialogs.AnswerSave(app.file("site/p.rtf"));
    ASSERT_TRUE(Frm->SaveAsMnuClick());
    dialogs.AnswerOpen(std::vector<std::string>{app.file("site/p.rtf")});
    ASSERT_TRUE(Frm->ORVOpenFile());
    check("rich text reopened");
}
