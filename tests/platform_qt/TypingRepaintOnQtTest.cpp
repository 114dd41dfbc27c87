// A key that moves the text below it (Enter, a join, a paragraph that grows or shrinks by a
// line) repaints the view by moving its pixels and painting only the changed paragraphs and
// what the move uncovered. Every such repaint must leave the image a repaint of the whole
// view leaves: each case is compared pixel for pixel with one, on the Qt device with real
// fonts.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/WPRtfInp.h"
#include "platform/core/Canvas.h"
#include "platform/qt/QtCanvasDevice.h"

namespace {

constexpr int kW = 400, kH = 300;

struct TypingView {
    QImage image{kW, kH, QImage::Format_RGB32};
    TQtImageDevice device{&image};
    TCanvas canvas{device};
    std::unique_ptr<TWPRTFTextInput> text = TWPRTFText::Create<TWPRTFTextInput>();
    TAttr attr{};

    explicit TypingView(int pars) {
        image.fill(0xFF808080);
        device.PixelsPerInch = 96;
        text->SetCanvas(&canvas);
        text->WordWrap = true;
        text->LayoutWidth = text->ScreenWidth = kW;
        text->LayoutHeight = text->ScreenHeight = kH;
        text->Color = RGB(255, 255, 230);
        text->UpdatePageMetrics();
        attr.FontIndex = static_cast<std::uint8_t>(text->Header.AddFont("Liberation Sans"));
        attr.Size = 11;
        text->CurrentAttr = attr;
        static const char* words[] = {"move", "the", "pixels", "of", "a", "view", "down", "by", "one", "line"};
        text->UpdateLock = true;
        PTParagraph p = text->FirstPar;
        for (int k = 0; k < pars; ++k) {
            std::string s;
            for (int i = 0; i < 4 + (k * 7) % 23; ++i) {
                if (i) s += ' ';
                s += words[(i * 3 + k) % 10];
            }
            if (k) text->InsertParagraphAfter(p, static_cast<int>(s.size()) + 8);
            PTLine l = p->FirstLine;
            text->GrowLine(l, static_cast<int>(s.size()) + 8);
            for (std::size_t i = 0; i <= s.size(); ++i) {
                l->Text[i] = i < s.size() ? static_cast<unsigned char>(s[i]) : 0;
                l->Attrs[i] = attr;
            }
            l->Length = static_cast<std::uint16_t>(s.size());
        }
        text->UpdateLock = false;
        text->CursorPar = text->FirstPar;
        text->CursorLine = text->FirstPar->FirstLine;
        text->ReformatAll();
        text->Repaint();
    }

    PTParagraph Par(int n) const {
        PTParagraph p = text->FirstPar;
        while (n-- > 0 && p->Next) p = p->Next;
        return p;
    }

    void Put(PTParagraph p, PTLine l, int pos) {
        text->CursorPar = p;
        text->CursorLine = l;
        text->CursorPos = pos;
        text->CaretX = 0;
    }

    // Types the key and answers whether the view was moved; the image it leaves must be the
    // one a whole repaint gives.
    bool TypeAndCompare(const char* key, const std::string& what) {
        const int before = text->ShiftedRepaints;
        text->InputString(key);
        const QImage typed = image.copy();
        text->Repaint();
        EXPECT_TRUE(typed == image) << what << ": " << Differing(typed) << " pixels differ";
        return text->ShiftedRepaints > before;
    }

    int Differing(const QImage& other) const {
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) n += other.pixel(x, y) != image.pixel(x, y);
        return n;
    }
};

// Where the cursor stands for a case: paragraph, line of it (-1 the last), position (-1 the
// line's end).
struct KeyCase {
    const char* name;
    int par, line, pos;
    const char* key;
    std::int32_t scroll;
    bool shifted;   // the view is moved, not repainted whole
};

TEST(TypingRepaintOnQt, KeysThatMoveTheTextBelowGiveTheWholeRepaint) {
    const KeyCase cases[] = {
        {"Enter inside a paragraph", 3, 1, 4, "\r", 0, true},
        {"Enter at a paragraph start", 4, 0, 0, "\r", 0, true},
        {"Enter at the text start", 0, 0, 0, "\r", 0, true},
        {"Enter at a line end", 2, 0, -1, "\r", 0, true},
        {"Backspace joining two paragraphs", 5, 0, 0, "\b", 0, true},
        {"Backspace at a continuation line", 3, 1, 0, "\b", 0, true},
        {"Delete joining the next paragraph", 6, -1, -1, "\x7F", 0, true},
        {"Enter with the view scrolled into a paragraph", 9, 0, 3, "\r", 137, true},
        {"Backspace with the view scrolled", 10, 0, 0, "\b", 151, true},
        {"Page break inside a line", 4, 0, 5, "\x0C", 0, true},
    };
    for (const KeyCase& c : cases) {
        TypingView v(40);
        v.text->VertScroll = c.scroll;
        v.text->Repaint();
        PTParagraph p = v.Par(c.par);
        PTLine l = p->FirstLine;
        if (c.line < 0) {
            while (l->Next) l = l->Next;
        } else {
            for (int i = 0; i < c.line && l->Next; ++i) l = l->Next;
        }
        ASSERT_TRUE(c.line <= 0 || l != p->FirstLine) << c.name << ": the paragraph has one line";
        v.Put(p, l, c.pos < 0 ? l->Length : c.pos);
        EXPECT_EQ(v.TypeAndCompare(c.key, c.name), c.shifted) << c.name;
        EXPECT_EQ(v.text->LastRepaintClass, TWPRTFTextInput::wprcView) << c.name;
    }
}

TEST(TypingRepaintOnQt, RandomKeysInTheViewGiveTheWholeRepaint) {
    TypingView v(60);
    std::mt19937 rng(16);
    const char* keys[] = {"x", " ", "\r", "\r", "\b", "\b", "\x7F", "m"};
    int shifted = 0;
    for (int step = 0; step < 300; ++step) {
        // A place in the view, sometimes scrolled; the cursor's paragraph near the view.
        if (step % 50 == 0) {
            v.text->VertScroll = static_cast<std::int32_t>(rng() % 400);
            v.text->Repaint();
        }
        PTParagraph p = nullptr;
        PTLine l = nullptr;
        v.text->FindLineAtY(p, l, 0, v.text->VertScroll + static_cast<std::int32_t>(rng() % kH));
        ASSERT_NE(l, nullptr);
        v.Put(p, l, static_cast<int>(rng() % (l->Length + 1)));
        const char* key = keys[rng() % 8];
        const std::string what = "step " + std::to_string(step) + " key " + std::to_string(key[0]) + " pos " +
                                 std::to_string(v.text->CursorPos) + " of " + std::to_string(l->Length) +
                                 (l == p->FirstLine ? " first line" : "") + (l->Next ? "" : " last line") +
                                 " y " + std::to_string(l->Y - v.text->VertScroll);
        if (v.TypeAndCompare(key, what)) ++shifted;
        if (HasFailure()) return;
    }
    // Enter, joins and lines gained or lost, not only typed characters on one line.
    EXPECT_GT(shifted, 60);
}

TEST(TypingRepaintOnQt, ADeferredLayoutIsMovedAndStaysDeferred) {
    TypingView v(1500);
    PTParagraph p = v.Par(4);
    v.Put(p, p->FirstLine, 2);
    EXPECT_TRUE(v.TypeAndCompare("\r", "Enter near the start"));
    ASSERT_TRUE(v.text->LayoutDeferred());
    // The next key starts from a deferred layout.
    p = v.Par(7);
    v.Put(p, p->FirstLine, 0);
    EXPECT_TRUE(v.TypeAndCompare("\b", "Backspace near the start"));
    EXPECT_TRUE(v.text->LayoutDeferred());
}

TEST(TypingRepaintOnQt, ViewsAMoveCannotKeepAreRepaintedWhole) {
    struct Case {
        const char* name;
        std::function<void(TypingView&)> setUp;
    };
    const Case cases[] = {
        {"page marks shown", [](TypingView& v) { v.text->OptionFlags &= ~wpoHidePageBreaks; }},
        {"a bordered paragraph in the view",
         [](TypingView& v) {
             v.Par(8)->BorderSides = brdOn | brdBox;
             v.text->Repaint();
         }},
        {"an indent line", [](TypingView& v) { v.text->ShowIndentLine = true; }},
    };
    for (const Case& c : cases) {
        TypingView v(40);
        c.setUp(v);
        v.text->Repaint();
        PTParagraph p = v.Par(3);
        v.Put(p, p->FirstLine, 3);
        EXPECT_FALSE(v.TypeAndCompare("\r", c.name)) << c.name;
    }
}

}  // namespace
