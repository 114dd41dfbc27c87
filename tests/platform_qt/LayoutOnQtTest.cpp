// Layout measured through the Qt device: widths, line heights, line breaks and x positions
// agree with the font's own per-character advances.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/WPRtfPA.h"
#include "platform/core/Canvas.h"
#include "platform/qt/QtCanvasDevice.h"

namespace {

struct QtLayout {
    QImage image{400, 300, QImage::Format_RGB32};
    TQtImageDevice device{&image};
    TCanvas canvas{device};
    std::unique_ptr<TWPRTFTextPaint> text = TWPRTFText::Create<TWPRTFTextPaint>();

    explicit QtLayout(std::int32_t width) {
        device.PixelsPerInch = 96;
        text->SetCanvas(&canvas);
        text->WordWrap = true;
        text->LayoutWidth = width;
        text->UpdatePageMetrics();
    }

    // One paragraph of s in font `name` at `size` points, laid out.
    PTParagraph Lay(const std::string& name, std::uint8_t size, const std::string& s) {
        TAttr a{};
        a.FontIndex = static_cast<std::uint8_t>(text->Header.AddFont(name));
        a.Size = size;
        PTParagraph p = text->FirstPar;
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
        text->CursorPar = p;
        text->CursorLine = l;
        text->CursorPos = 0;
        text->ReformatMarked(true);
        return p;
    }
};

// The font as the device should make it: 12 points at 96 pixels per inch is an em of 16.
QFont liberationSans() {
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(16);
    f.setKerning(false);
    return f;
}

}  // namespace

TEST(LayoutOnQt, WidthsHeightsBreaksAndPositionsFollowTheAdvances) {
    const QFont font = liberationSans();
    ASSERT_EQ(QFontInfo(font).family(), QStringLiteral("Liberation Sans"));
    const QFontMetrics fm(font);
    auto adv = [&](unsigned char c) { return fm.horizontalAdvance(QChar(c)); };
    ASSERT_LT(adv('i'), adv('W'));   // proportional: the test sees real metrics

    QtLayout t(300);
    const std::string s =
        "The quick brown fox jumps over the lazy dog while the wide Wombats wait, "
        "and it goes on with small words until the line must wrap several times over.";
    PTParagraph p = t.Lay("Liberation Sans", 12, s);

    std::string joined;
    int lines = 0;
    for (PTLine l = p->FirstLine; l; l = l->Next, ++lines) {
        joined.append(l->Str());
        SCOPED_TRACE(std::string(l->Str()));
        EXPECT_EQ(l->Height, fm.ascent() + fm.descent() + std::max(0, fm.leading()));
        EXPECT_EQ(l->BaseLine, fm.ascent());
        std::int32_t x = 0, used = 0;
        for (int i = 0; i < l->Length; ++i) {
            const unsigned char c = l->Text[i];
            EXPECT_EQ(l->Attrs[i].Width, std::max(adv(c), 1)) << i;
            // Position i lies after the advances before it (a left line starts at 1).
            EXPECT_EQ(t.text->CharX(p, l, i), 1 + x) << i;
            if (adv(c) >= 2) {
                EXPECT_EQ(t.text->CharIndexAtX(p, l, 1 + x), i) << i;
            }
            x += adv(c);
            if (c != ' ') used = x;
        }
        // A line fits the room, and the next line's first word would not have.
        EXPECT_LT(used, 300);
        if (l->Next) {
            std::int32_t word = 0;
            for (int i = 0; i < l->Next->Length && l->Next->Text[i] != ' '; ++i) word += adv(l->Next->Text[i]);
            EXPECT_GE(x + word, 300);
            EXPECT_EQ(l->Text[l->Length - 1], ' ');   // breaks fall after blanks
        }
    }
    EXPECT_EQ(joined, s);
    EXPECT_GE(lines, 3);
}

TEST(LayoutOnQt, ThaiMarksTakeOnePixel) {
    // Ko kai with the tone mark mai ek, then mo ma: the mark has no advance of its own.
    QtLayout t(300);
    const std::string s = "\xA1\xE8\xC1";
    PTParagraph p = t.Lay("Garuda", 12, s);
    PTLine l = p->FirstLine;
    ASSERT_EQ(l->Length, 3);
    std::int32_t widths[256] = {};
    ASSERT_TRUE(t.canvas.GetCharWidth32(0, 255, widths));   // the canvas still holds the font
    for (int i = 0; i < 3; ++i) {
        const unsigned char c = l->Text[i];
        EXPECT_EQ(l->Attrs[i].Width, std::max(widths[c], 1)) << i;
    }
    EXPECT_EQ(l->Attrs[1].Width, 1);
    EXPECT_EQ(t.text->CharX(p, l, 2), 1 + widths[0xA1] + 1);
}
