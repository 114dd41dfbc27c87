// Pictures where documents put them: in table cells, in the header, positioned on the page,
// and named by a page whose picture file is damaged. Each survives saving as RTF and reading
// back in its place and at its size; a damaged file gives the placeholder box.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <QDir>

#include "EditorFixture.h"
#include "engine/WPObj.h"
#include "engine/WPObjEnv.h"
#include "objects/WPEmObj.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Files.h"
#include "platform/core/Picture.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"

using namespace edtest;

namespace {

class ObjectPlacesTest : public EditorTest {
protected:
    std::string SaveRtf() {
        TMemoryStream s;
        E().SetTextSaveFormat("RTF");
        E().SaveToStream(s);
        return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.Size()));
    }

    void InsertPicture(int w, int h) {
        TBitmap bmp(w, h);
        bmp.ScanLine(h / 2)[w / 2] = pixelRGB(200, 10, 30);
        E().ObjectEnv().InsertGraphic(&bmp);
        Image();
    }

    // The object records named by characters of a chain, with the paragraph index of each.
    static std::vector<std::pair<int, TTextObj*>> ObjectsOf(TWPRTFText& t, PTParagraph first) {
        std::vector<std::pair<int, TTextObj*>> out;
        int index = 0;
        for (PTParagraph p = first; p; p = p->Next, ++index)
            for (PTLine l = p->FirstLine; l; l = l->Next)
                for (int i = 0; i < l->Length; ++i)
                    if (l->Text[i] == WPObjectChar && l->Attrs && (l->Attrs[i].Style & afsIsObject))
                        out.emplace_back(index, t.FindTextObj(static_cast<std::uint16_t>(l->Attrs[i].Tag)));
        return out;
    }

    static const TBitmap* BitmapOf(TTextObj* rec) {
        auto* image = rec ? dynamic_cast<TWPOImage*>(rec->Obj) : nullptr;
        return image && image->GetPicture()->HoldsBitmap() ? &image->GetPicture()->Bitmap() : nullptr;
    }
};

// A picture in the second cell of a table and one in the header come back in their places
// with their sizes and pixels, trip after trip.
TEST_F(ObjectPlacesTest, PicturesInACellAndInTheHeaderKeepTheirPlaces) {
    Show(400, 200);
    Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\trowd\\cellx2000\\cellx4000\\intbl A\\cell B\\cell\\row\\pard after\\par}");
    PTParagraph cell = T().FirstPar->Next;
    ASSERT_TRUE(cell && (cell->Flags & parTableCell));
    T().CursorPar = cell;
    T().CursorLine = cell->FirstLine;
    T().CursorPos = 1;
    InsertPicture(30, 20);
    E().SetWorkOnText(1);
    ASSERT_EQ(T().TextPart, 1);
    InsertPicture(24, 12);
    E().SetWorkOnText(0);
    for (int trip = 0; trip < 2; ++trip) {
        SCOPED_TRACE(trip);
        const std::string rtf = SaveRtf();
        Load(rtf);
        Image();
        const auto body = ObjectsOf(T(), T().FirstPar);
        ASSERT_EQ(body.size(), 1u) << rtf;
        EXPECT_EQ(body[0].first, 1);
        PTParagraph p = T().FirstPar->Next;
        EXPECT_TRUE(p->Flags & parTableCell);
        EXPECT_EQ(p->FirstLine->Str(), "B\x01");
        const TBitmap* b = BitmapOf(body[0].second);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->Width(), 30);
        EXPECT_EQ(const_cast<TBitmap*>(b)->ScanLine(10)[15], pixelRGB(200, 10, 30));
        EXPECT_EQ(body[0].second->WidthTW, 30 * 15);
        const auto header = ObjectsOf(T(), T().HeaderPar);
        ASSERT_EQ(header.size(), 1u) << rtf;
        const TBitmap* h = BitmapOf(header[0].second);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->Width(), 24);
        EXPECT_EQ(header[0].second->HeightTW, 12 * 15);
    }
}

// A picture positioned on the page is written with its anchor and position, and reads back
// the same; another text loaded in its place starts without it; a click selects it (a
// drag moves it) and Delete takes it away.
TEST_F(ObjectPlacesTest, APositionedPictureKeepsItsAnchorAndPosition) {
    Show(400, 200);
    Load("ab\\par cd");
    E().SetCPAbsolute(1);
    InsertPicture(40, 30);
    std::string rtf = SaveRtf();
    // The same picture as a page-positioned object, as a file would hold it.
    const std::string inLine = "{\\*\\razevaz{";
    const std::size_t at = rtf.find(inLine);
    ASSERT_NE(at, std::string::npos) << rtf;
    rtf.replace(at, inLine.size(), "{\\*\\razevaz\\ppag\\relx300\\rely450{");
    Load(rtf);
    Image();
    for (int trip = 0; trip < 3; ++trip) {
        SCOPED_TRACE(trip);
        EXPECT_TRUE(ObjectsOf(T(), T().FirstPar).empty());
        int count = 0;
        PTTextObj rec = nullptr;
        for (PTTextObj r = T().FirstTextObj; r; r = r->Next)
            if (r->Obj) {
                ++count;
                rec = r;
            }
        ASSERT_EQ(count, 1);
        EXPECT_EQ(rec->Anchor, 2);
        EXPECT_EQ(rec->RelX, 300);
        EXPECT_EQ(rec->RelY, 450);
        EXPECT_EQ(rec->WidthTW, 600);
        EXPECT_EQ(rec->HeightTW, 450);
        ASSERT_NE(BitmapOf(rec), nullptr);
        Load(SaveRtf());
        Image();
    }
    PTTextObj rec = T().FirstTextObj;
    while (rec && !rec->Obj) rec = rec->Next;
    ASSERT_NE(rec, nullptr);
    {
        TComponentPtr<TWPCustomRtfEdit> other(TComponent::Create<TWPCustomRtfEdit>(nullptr));
        other->SetTextFromBuffer(SaveRtf());
        other->SetTextFromBuffer("plain");
        int kept = 0;
        for (PTTextObj r = other->RtfText()->FirstTextObj; r; r = r->Next) kept += r->Obj ? 1 : 0;
        EXPECT_EQ(kept, 0);
    }
    E().SetEditOptions(E().EditOptions() | wpObjectDeletion);
    Image();
    ASSERT_GT(rec->WidthPx, 0);
    const QPoint centre(rec->X + rec->WidthPx / 2, rec->Y + rec->HeightPx / 2);
    // A drag moves it without selecting it.
    QTest::mousePress(Edit.get(), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseMove(Edit.get(), centre + QPoint(4, 2));
    QTest::mouseRelease(Edit.get(), Qt::LeftButton, Qt::NoModifier, centre + QPoint(4, 2));
    QApplication::processEvents();
    EXPECT_EQ(rec->RelX, 300 + 4 * 15);
    EXPECT_EQ(rec->RelY, 450 + 2 * 15);
    EXPECT_FALSE(rec->Selected);
    Image();
    QTest::mouseClick(Edit.get(), Qt::LeftButton, Qt::NoModifier, QPoint(rec->X + rec->WidthPx / 2, rec->Y + rec->HeightPx / 2));
    QApplication::processEvents();
    ASSERT_TRUE(rec->Selected);
    QTest::keyClick(Edit.get(), Qt::Key_Delete);
    Image();
    int left = 0;
    for (PTTextObj r = T().FirstTextObj; r; r = r->Next) left += r->Obj ? 1 : 0;
    EXPECT_EQ(left, 0);
    EXPECT_EQ(T().SelectedObject, nullptr);
    EXPECT_EQ(Text(), "ab\\par cd");
    EXPECT_EQ(SaveRtf().find("razevaz"), std::string::npos);
}

// A page whose picture files are damaged loads whole: each picture is a placeholder box of
// the size the page gives, painted, saved and read again without trouble.
TEST_F(ObjectPlacesTest, DamagedPictureFilesOfAPageShowPlaceholders) {
    char tmpl[] = "/tmp/wp-objplaces-XXXXXX";
    const char* d = mkdtemp(tmpl);
    ASSERT_NE(d, nullptr);
    const std::string dir = d;
    // A whole file to cut: 40 x 30 at 24 bits.
    TBitmap whole(40, 30);
    whole.SaveToFile(joinPath(dir, "whole.bmp"));
    std::string bytes;
    {
        std::ifstream in(joinPath(dir, "whole.bmp"), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(bytes.size(), 100u);
    auto write = [&](const std::string& name, const std::string& data) {
        std::ofstream out(joinPath(dir, name), std::ios::binary);
        out << data;
    };
    write("cut.bmp", bytes.substr(0, 80));
    write("junk.bmp", std::string(300, '\x5a'));
    write("empty.bmp", "");
    // A header that claims 60000 x 60000 pixels over a few bytes.
    std::string huge = bytes.substr(0, 100);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k) huge[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
    };
    put32(18, 60000);
    put32(22, 60000);
    write("huge.bmp", huge);
    Show(400, 200);
    T().HTMLFilePath = dir;
    const std::vector<std::string> names = {"cut.bmp", "junk.bmp", "empty.bmp", "huge.bmp"};
    std::string page = "<html><body><p>x";
    for (const std::string& n : names) page += "<IMG SRC=\"" + n + "\" WIDTH=\"40\" HEIGHT=\"30\">";
    page += "y</p></body></html>";
    Load(page);
    const QImage& img = Image();
    const auto objs = ObjectsOf(T(), T().FirstPar);
    ASSERT_EQ(objs.size(), names.size());
    for (std::size_t i = 0; i < objs.size(); ++i) {
        SCOPED_TRACE(names[i]);
        TTextObj* rec = objs[i].second;
        ASSERT_NE(rec, nullptr);
        auto* image = dynamic_cast<TWPOImage*>(rec->Obj);
        ASSERT_NE(image, nullptr);
        const TPicture* pic = image->GetPicture();
        EXPECT_TRUE(!pic->Graphic() || pic->Graphic()->Empty());
        EXPECT_EQ(rec->WidthTW, 600);
        EXPECT_EQ(rec->HeightTW, 450);
        // The box is painted in the window colour where the picture would be.
        ASSERT_GT(rec->WidthPx, 0);
        EXPECT_EQ(img.pixel(rec->X + rec->WidthPx - 4, rec->Y + rec->HeightPx - 4), Rgb(clWindow));
        // Its caption is written inside it.
        int inked = 0;
        for (int y = rec->Y; y < rec->Y + rec->HeightPx; ++y)
            for (int x = rec->X; x < rec->X + rec->WidthPx; ++x) inked += img.pixel(x, y) != Rgb(clWindow) ? 1 : 0;
        EXPECT_GT(inked, 0);
    }
    QDir().mkpath(WP_SCREENSHOT_DIR);
    EXPECT_TRUE(img.save(QStringLiteral(WP_SCREENSHOT_DIR "/objects-damaged-pictures.png")));
    const std::string rtf = SaveRtf();
    Load(rtf);
    Image();
    EXPECT_EQ(ObjectsOf(T(), T().FirstPar).size(), names.size()) << rtf;
    for (const std::string& n : names) std::remove(joinPath(dir, n).c_str());
    std::remove(joinPath(dir, "whole.bmp").c_str());
    rmdir(dir.c_str());
}

}  // namespace
