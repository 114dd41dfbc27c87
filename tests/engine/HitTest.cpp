// x positions and hit testing agree with each other and with wrapping.
#include <set>

#include "LayoutFixture.h"

namespace {

TEST_F(LayoutFixture, CharXAndBackAgree) {
    // Widths 10, a tab, a hidden character, a justified line and a centred one.
    T->Header.UsedUnit = UnitCm;
    T->UpdateResolution();
    SetWrapWidth(300);
    auto pars = Build({"ab\tcd e", "x y zz w", "mid"}, false);
    pars[0]->FirstLine->Attrs[5].Style |= afsHidden;
    pars[1]->Align = paralBlock;
    pars[1]->Flags |= parJustifyLastLine;
    pars[2]->Align = paralCenter;
    T->ReformatMarked(true);
    for (PTParagraph p : pars) {
        PTLine l = p->FirstLine;
        for (int i = 0; i <= l->Length; ++i) {
            const std::int32_t x = T->CharX(p, l, i);
            SCOPED_TRACE(testing::Message() << l->Str() << " index " << i << " x " << x);
            const std::int32_t w = i < l->Length ? T->CharX(p, l, i + 1) - x : 0;
            if (i < l->Length && w == 0) continue;   // hidden: shares its x with the next
            EXPECT_EQ(T->CharIndexAtXRounded(p, l, x), i);
            if (i < l->Length && w >= 2) {
                EXPECT_EQ(T->CharIndexAtX(p, l, x), i);
            }
        }
    }
    // The tab ends where wrapping put its stop: 38 px, one more for the line start.
    EXPECT_EQ(T->CharX(pars[0], pars[0]->FirstLine, 3), 39);
    // The hidden character moves nothing.
    EXPECT_EQ(T->CharX(pars[0], pars[0]->FirstLine, 6), T->CharX(pars[0], pars[0]->FirstLine, 5));
    // Centred: the free space is split.
    std::int32_t used, trailing;
    T->LineTextWidth(pars[2]->FirstLine, used, trailing);
    EXPECT_EQ(T->CharX(pars[2], pars[2]->FirstLine, 0), (300 - used) / 2);
}

TEST_F(LayoutFixture, LineStartAndRounding) {
    auto pars = Build({"abc"});
    PTParagraph p = pars[0];
    PTLine l = p->FirstLine;
    EXPECT_EQ(T->CharX(p, l, 0), 1);
    EXPECT_EQ(T->CharX(p, l, 2), 21);
    EXPECT_EQ(T->CharX(p, l, 99), 31);
    struct Case {
        std::int32_t x;
        int rounded, whole;
    };
    for (Case c : {Case{-20, 0, 0}, Case{4, 0, 0}, Case{5, 0, 0}, Case{6, 1, 0}, Case{10, 1, 1}, Case{14, 1, 1},
                   Case{16, 2, 1}, Case{29, 3, 2}, Case{1000, 3, 3}}) {
        EXPECT_EQ(T->CharIndexAtXRounded(p, l, c.x), c.rounded) << c.x;
        EXPECT_EQ(T->CharIndexAtX(p, l, c.x), c.whole) << c.x;
    }
}

TEST_F(LayoutFixture, ObjectsAreTakenWhole) {
    auto pars = Build({"ab"});
    PTLine l = pars[0]->FirstLine;
    l->Text[0] = WPObjectChar;
    l->Attrs[0].Style |= afsIsObject;
    l->Attrs[0].Width = 20;
    for (auto [x, index] : {std::pair{15, 0}, {20, 0}, {21, 1}, {25, 1}, {26, 2}})
        EXPECT_EQ(T->CharIndexAtXRounded(pars[0], l, x), index) << x;
}

TEST_F(LayoutFixture, JustifiedAdvances) {
    auto pars = Build({"a b c"});
    PTLine l = pars[0]->FirstLine;
    for (int i : {1, 3}) l->Attrs[i].Width = 4;
    l->JustifyFrom = 0;
    l->JustifyExtra = 7;
    l->JustifyRemainder = 1;
    // The first widened blank gets the extra pixel.
    EXPECT_EQ(T->CharX(pars[0], l, 2), 1 + 10 + 8);
    EXPECT_EQ(T->CharX(pars[0], l, 4), 1 + 10 + 8 + 10 + 7);
    EXPECT_EQ(T->CharIndexAtXRounded(pars[0], l, 19), 2);
    EXPECT_EQ(T->CharIndexAtXRounded(pars[0], l, 36), 4);
    // Blanks before JustifyFrom keep their own width.
    l->JustifyFrom = 2;
    EXPECT_EQ(T->CharX(pars[0], l, 4), 1 + 10 + 4 + 10 + 8);
}

TEST_F(LayoutFixture, Caret) {
    auto pars = Build({"abc"});
    T->CursorPar = pars[0];
    T->CursorLine = pars[0]->FirstLine;
    T->CursorPos = 1;
    T->Inserting = true;
    T->UpdateCaretMetrics();
    EXPECT_EQ(T->CaretWidth, 1);
    EXPECT_EQ(T->CaretHeight, 13);
    EXPECT_EQ(T->CaretY, 0);
    T->Inserting = false;
    T->UpdateCaretMetrics();
    EXPECT_EQ(T->CaretWidth, 10);
    // At the line end the plain base line, lowered to the line's; never above the line's
    // top on the screen.
    T->CursorPos = 3;
    T->OriginY = 30;
    T->UpdateCaretMetrics();
    EXPECT_EQ(T->CaretWidth, 1);
    EXPECT_EQ(T->CaretHeight, 13);
    EXPECT_EQ(T->CaretY, 30);
}

TEST_F(LayoutFixture, FindLineAtY) {
    SetWrapWidth(100);
    auto pars = Build({"first", "a", "bbbb cccc", "last"}, false);
    pars[1]->Flags |= parTableCell | parCellHasNext;
    pars[2]->Flags |= parTableCell | parCellHasPrev;
    T->GetParObjectTable(pars[1])->CellWidth = 127;
    T->GetParObjectTable(pars[2])->CellLeft = 127;
    T->GetParObjectTable(pars[2])->CellWidth = 128;
    T->ReformatMarked(true);
    // Row from 16 to 48: cell a at x 0..49, cell b at 50..99.
    struct Case {
        std::int32_t x, y;
        int par, line;
    };
    for (Case c : {Case{5, 5, 0, 0}, Case{10, 20, 1, 0}, Case{60, 20, 2, 0}, Case{60, 40, 2, 1},
                   Case{5, 50, 3, 0}, Case{5, 5000, 3, 0}}) {
        PTParagraph par = nullptr;
        PTLine line = nullptr;
        EXPECT_TRUE(T->FindLineAtY(par, line, c.x, c.y));
        EXPECT_EQ(par, pars[c.par]) << c.x << "," << c.y;
        EXPECT_EQ(line, LineAt(pars[c.par], c.line)) << c.x << "," << c.y;
    }
}

TEST_F(LayoutFixture, PositionsFromXNeverFallInsideAThaiCluster) {
    // "ab", then ko kai with sara i and mai ek, then ngo ngu. The marks take the 1 px the
    // layout gives them, so an x just right of the consonant pointed between it and its
    // marks: a click or a move up or down put the cursor inside the cluster there, and
    // typing took the marks away from their consonant.
    Dev.SetCharWidth(0xD4, 0);
    Dev.SetCharWidth(0xE8, 0);
    Cv = std::make_unique<TCanvas>(Dev);   // the canvas reads the widths again
    T->SetCanvas(Cv.get());
    auto pars = Build({"ab\xA1\xD4\xE8\xA7"});
    PTParagraph p = pars[0];
    PTLine l = p->FirstLine;
    ASSERT_EQ(l->Length, 6);
    ASSERT_EQ(T->CharX(p, l, 5) - T->CharX(p, l, 3), 2);
    int lastWhole = 0, lastRounded = 0;
    std::set<int> seen;
    for (std::int32_t x = T->CharX(p, l, 2); x <= T->CharX(p, l, 5) + 2; ++x) {
        SCOPED_TRACE(x);
        const int whole = T->CharIndexAtX(p, l, x), rounded = T->CharIndexAtXRounded(p, l, x);
        EXPECT_TRUE(whole == 2 || whole == 5) << whole;
        EXPECT_TRUE(rounded == 2 || rounded == 5) << rounded;
        EXPECT_GE(whole, lastWhole);
        EXPECT_GE(rounded, lastRounded);
        EXPECT_LE(whole, rounded);
        lastWhole = whole;
        lastRounded = rounded;
        seen.insert(whole);
        seen.insert(rounded);
    }
    EXPECT_EQ(seen, (std::set<int>{2, 5}));
}

}  // namespace
