// A page painted by the text engine through the Qt device, checked at chosen pixels: text
// where the layout puts it, the view's colour around it, a placeholder for an object, a Thai
// line with stacked marks and a tiled background picture. The painted page is written as
// a PNG under the build tree (screenshots/painted-page.png) for a person to look at.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <memory>
#include <string>
#include <vector>

#include "engine/WPRtfPA.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Canvas.h"
#include "platform/qt/QtCanvasDevice.h"

namespace {

constexpr QRgb kBlack = 0xFF000000;
const TColor kPaper = RGB(255, 255, 200);

struct QtPage {
    QImage image{400, 240, QImage::Format_RGB32};
    TQtImageDevice device{&image};
    TCanvas canvas{device};
    std::unique_ptr<TWPRTFTextPaint> text = TWPRTFText::Create<TWPRTFTextPaint>();
    PTParagraph last = nullptr;

    QtPage() {
        image.fill(0xFF808080);
        device.PixelsPerInch = 96;
        device.Antialias = false;
        text->SetCanvas(&canvas);
        text->WordWrap = true;
        text->LayoutWidth = 400;
        text->LayoutHeight = 240;
        text->Color = kPaper;
        text->UpdatePageMetrics();
    }

    // A paragraph after the last one (the first paragraph at first) in a font and size.
    PTParagraph Add(const std::string& font, std::uint8_t size, const std::string& s) {
        TAttr a{};
        a.FontIndex = static_cast<std::uint8_t>(text->Header.AddFont(font));
        a.Size = size;
        PTParagraph p = last ? last : text->FirstPar;
        if (last) text->InsertParagraphAfter(p, 8);
        PTLine l = p->FirstLine;
        text->GrowLine(l, static_cast<int>(s.size()) + 2);
        for (std::size_t i = 0; i < s.size(); ++i) {
            l->Text[i] = static_cast<unsigned char>(s[i]);
            l->Attrs[i] = a;
        }
        l->Length = static_cast<std::uint16_t>(s.size());
        l->Text[s.size()] = 0;
        l->Attrs[s.size()] = a;
        text->MarkForReformat(p);
        last = p;
        return p;
    }

    void Layout() {
        text->CursorPar = text->FirstPar;
        text->CursorLine = text->FirstPar->FirstLine;
        text->CursorPos = 0;
        text->ReformatMarked(true);
    }

    int InkIn(const QRect& r) const {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += image.pixel(x, y) == kBlack;
        return n;
    }
    QRgb At(int x, int y) const { return image.pixel(x, y); }
    static QRgb Rgb(TColor c) {
        const TColor v = ColorToRGB(c);
        return qRgb(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
    }
};

QRect lineRect(PTParagraph p, std::int32_t right) {
    PTLine l = p->FirstLine;
    return QRect(QPoint(0, l->Y), QPoint(right - 1, l->Y + l->Height - 1));
}

}  // namespace

TEST(PaintOnQt, PageShowsTextPlaceholderAndThaiWhereTheLayoutPutsThem) {
    QtPage page;
    PTParagraph hello = page.Add("Liberation Sans", 12, "Hello world");
    // "กิ่ง": a consonant carrying sara i with mai ek stacked above it, then another one.
    PTParagraph thai = page.Add("Tahoma", 20, std::string("\xA1\xD4\xE8\xA7"));
    PTParagraph obj = page.Add("Liberation Sans", 12, "x\x01");
    PTTextObj rec = page.text->AddTextObj(nullptr);
    rec->WidthTW = 1440;
    rec->HeightTW = 720;
    obj->FirstLine->Attrs[1].Style |= afsIsObject;
    obj->FirstLine->Attrs[1].Tag = rec->Number;
    page.Layout();
    page.text->Paint();

    const QString dir = QStringLiteral(WP_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    EXPECT_TRUE(page.image.save(dir + QStringLiteral("/painted-page.png")));

    // The words in their line, the view's colour right of them and below the text.
    const std::int32_t textRight = page.text->CharX(hello, hello->FirstLine, hello->FirstLine->Length);
    EXPECT_GT(page.InkIn(lineRect(hello, textRight)), 40);
    const int midY = hello->FirstLine->Y + hello->FirstLine->Height / 2;
    EXPECT_EQ(page.At(textRight + 20, midY), QtPage::Rgb(kPaper));
    EXPECT_EQ(page.At(200, 235), QtPage::Rgb(kPaper));
    EXPECT_EQ(page.InkIn(QRect(textRight + 5, hello->FirstLine->Y, 100, hello->FirstLine->Height)), 0);

    // The placeholder: a crossed box standing on the bottom of its line.
    PTLine ol = obj->FirstLine;
    const std::int32_t boxLeft = ol->Attrs[0].Width;   // the line starts at x 0
    const std::int32_t boxBottom = ol->Y + ol->Height - 1;
    const std::int32_t boxTop = ol->Y + ol->Height - ol->Attrs[1].Height;
    EXPECT_EQ(page.At(boxLeft, boxBottom), kBlack);
    EXPECT_EQ(page.At(boxLeft + 95, boxTop), kBlack);
    const int cx = boxLeft + 48, cy = (boxTop + boxBottom) / 2;
    EXPECT_GT(page.InkIn(QRect(cx - 2, cy - 2, 5, 5)), 0);   // where the diagonals cross
    EXPECT_EQ(page.At(boxLeft + 48, boxTop + 6), QtPage::Rgb(kPaper));

    // Thai: the two marks stand stacked over the first consonant, well above the top of
    // the second one, which carries none.
    PTLine tl = thai->FirstLine;
    const std::int32_t ko = tl->Attrs[0].Width;
    const int lineEnd = ko + tl->Attrs[3].Width;
    auto topInk = [&](int x0, int x1) {
        for (int y = tl->Y; y < tl->Y + tl->Height; ++y)
            for (int x = x0; x < x1; ++x)
                if (page.At(x, y) == kBlack) return y;
        return tl->Y + tl->Height;
    };
    const int ngoTop = topInk(ko + 1, lineEnd);
    const int firstTop = topInk(0, ko);
    EXPECT_LT(ngoTop, tl->Y + tl->BaseLine);
    EXPECT_GT(ngoTop - firstTop, 8);
    EXPECT_GT(page.InkIn(QRect(0, firstTop, ko, ngoTop - 1 - firstTop)), 10);
}

TEST(PaintOnQt, BackgroundPictureIsTiledBehindTheText) {
    QtPage page;
    page.Add("Liberation Sans", 12, "Tiles");
    page.Layout();
    auto bmp = std::make_shared<TBitmap>(10, 10);
    bmp->Fill(pixelRGB(0, 160, 0));
    bmp->SetPixel(0, 0, pixelRGB(200, 0, 0));
    page.text->BackgroundBitmap = bmp;
    page.text->HasBackgroundImage = true;
    page.text->Paint();
    const QRgb red = qRgb(200, 0, 0), green = qRgb(0, 160, 0);
    // Right of the text on the first line, and below the text, every tile starts red.
    for (int y : {0, 100, 230})
        for (int x : {200, 300, 390}) {
            EXPECT_EQ(page.At(x, y), red) << x << "," << y;
            EXPECT_EQ(page.At(x + 5, y + 5), green) << x << "," << y;
        }
    // The text itself is drawn over the picture.
    EXPECT_GT(page.InkIn(QRect(0, 0, 40, 16)), 20);
}

namespace {

// The device's text with antialiasing off, into a white image.
QImage DeviceText(const std::string& font, const std::string& s, const std::vector<std::int32_t>& adv) {
    QImage img(200, 40, QImage::Format_RGB32);
    img.fill(0xFFFFFFFF);
    TQtImageDevice dev(&img);
    dev.PixelsPerInch = 96;
    dev.Antialias = false;
    TCanvas c(dev);
    c.Font().SetName(font);
    c.Font().SetHeight(-16);
    c.Brush().SetStyle(bsClear);
    c.SetTextAlign(TA_BASELINE);
    c.ExtTextOut(5, 30, 0, nullptr, s, adv.data());
    return img;
}

}  // namespace

TEST(PaintOnQt, RunsInOneCallPlaceEveryCharacterAsSingleCharactersWould) {
    const std::string s = "Wavy lines";
    std::vector<std::int32_t> adv;
    for (std::size_t i = 0; i < s.size(); ++i) adv.push_back(9 + static_cast<std::int32_t>(i % 3));
    const QImage run = DeviceText("Liberation Sans", s, adv);
    QImage single(run.size(), QImage::Format_RGB32);
    single.fill(0xFFFFFFFF);
    {
        QPainter p(&single);
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPixelSize(16);
        f.setKerning(false);
        f.setStyleStrategy(QFont::NoAntialias);
        p.setFont(f);
        p.setPen(Qt::black);
        int x = 5;
        for (std::size_t i = 0; i < s.size(); ++i) {
            p.drawText(QPoint(x, 30), QString(QChar(s[i])));
            x += adv[i];
        }
    }
    int ink = 0, differ = 0;
    for (int y = 0; y < run.height(); ++y)
        for (int x = 0; x < run.width(); ++x) {
            ink += run.pixel(x, y) == kBlack;
            differ += run.pixel(x, y) != single.pixel(x, y);
        }
    EXPECT_GT(ink, 50);
    EXPECT_EQ(differ, 0);
    // A character the font lacks still comes from another font.
    const QImage thai = DeviceText("Liberation Sans", "\xA1", {12});
    int thaiInk = 0;
    for (int y = 0; y < thai.height(); ++y)
        for (int x = 0; x < thai.width(); ++x) thaiInk += thai.pixel(x, y) == kBlack;
    EXPECT_GT(thaiInk, 10);
}
