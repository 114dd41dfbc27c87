// What painting costs in lines and layout: a typed character repaints only the lines whose
// wrapping changed, and a long document scrolled to its end is laid out once, measured never.
#include <gtest/gtest.h>

#include "PaintFixture.h"

namespace {

class PaintCost : public PaintFixture {};

TEST_F(PaintCost, TypedCharacterRepaintsTheChangedLinesOnly) {
    SetWrapWidth(200);
    T->LayoutHeight = 400;
    std::vector<std::string> texts;
    for (int k = 0; k < 20; ++k) texts.push_back("words in a paragraph that wraps twice over");
    auto pars = Build(texts);
    T->PaintedLineCount = 0;
    T->Paint();
    const int view = T->PaintedLineCount;
    EXPECT_GE(view, 20);

    PTParagraph p = pars[5];
    T->InsertChar(p, p->FirstLine, 5, 'x');
    T->MeasureParagraph(p);
    const std::uint8_t wrapped = T->WrapParagraph(p, true);
    ASSERT_LE(wrapped, 1);
    // As the input engine repaints a paragraph whose heights stayed: the changed lines, or
    // the cursor line when the wrapping is the same.
    if (wrapped == 0) p->FirstLine->Flags |= lnChanged;
    T->CalcLayout(0);
    T->PaintedLineCount = 0;
    Dev.Clear();
    for (PTLine l = p->FirstLine; l; l = l->Next)
        if (l->Flags & lnChanged) {
            T->PaintLine(p, l);
            l->Flags &= ~lnChanged;
        }
    EXPECT_GE(T->PaintedLineCount, 1);
    EXPECT_LE(T->PaintedLineCount, 2);
    EXPECT_NE(Dev.AllText().find("wordsx"), std::string::npos);
}

TEST_F(PaintCost, LongDocumentScrolledToItsEndIsLaidOutOnceAndNotMeasured) {
    SetWrapWidth(200);
    T->LayoutHeight = 600;
    // Six paragraphs of one line to a page: 12,000 paragraphs make 2,000 pages.
    constexpr int kPars = 12000;
    std::vector<std::string> texts;
    texts.reserve(kPars);
    for (int k = 0; k < kPars; ++k) texts.push_back("p" + std::to_string(k));
    T->UpdateLock = true;
    auto pars = Build(texts, false);
    for (PTParagraph p : pars) p->SpaceAfter = 2100;
    T->UpdateLock = false;
    T->ReformatAll();
    ASSERT_GE(T->PageCount(), 2000);

    // A change near the start leaves the layout past a few pages deferred.
    PTParagraph p = pars[1];
    p->SpaceAfter = 2400;
    T->CursorPar = p;
    T->CursorLine = p->FirstLine;
    T->MeasureParagraph(p);
    T->WrapParagraph(p, true);
    T->CalcLayout(0);
    ASSERT_TRUE(T->LayoutDeferred());

    // Painting the first screen leaves it deferred.
    T->MeasuredParCount = 0;
    T->Paint();
    EXPECT_TRUE(T->LayoutDeferred());

    T->VertScroll = T->TextHeight - T->LayoutHeight;
    Dev.Clear();
    T->Paint();
    EXPECT_FALSE(T->LayoutDeferred());
    EXPECT_LE(T->LastLayoutVisited(), kPars);
    EXPECT_EQ(T->MeasuredParCount, 0);
    const std::string painted = Dev.AllText();
    EXPECT_NE(painted.find("p" + std::to_string(kPars - 1)), std::string::npos);
    // The last line stands where the whole layout puts it.
    const std::int32_t y = pars.back()->FirstLine->Y - T->VertScroll;
    T->InvalidateLayout();
    T->CalcLayout(0);
    EXPECT_EQ(pars.back()->FirstLine->Y - T->VertScroll, y);
}

}  // namespace

namespace {

class PaintFromCursor : public PaintFixture {};

// The view's first paragraph is found from the cursor, wherever it stands: every rectangle
// paints exactly what the walk from the first paragraph paints, table rows whose later cells
// start higher included.
TEST_F(PaintFromCursor, PaintsWhatTheWalkFromTheStartPaints) {
    SetWrapWidth(200);
    T->LayoutHeight = 300;
    std::vector<std::string> texts;
    for (int k = 0; k < 120; ++k)
        texts.push_back(k % 3 == 0 ? "a paragraph that wraps onto a second line" : "p" + std::to_string(k));
    auto pars = Build(texts);
    for (int i = 12; i < 110; i += 18) {
        // A row of a tall first cell and a short second one.
        pars[i]->Flags |= parTableCell | parCellHasNext;
        pars[i + 1]->Flags |= parTableCell | parCellHasPrev;
        T->GetParObjectTable(pars[i])->CellWidth = 127;
        TParObjectTable* b = T->GetParObjectTable(pars[i + 1]);
        b->CellLeft = 127;
        b->CellWidth = 128;
        T->MarkForReformat(pars[i]);
        T->MarkForReformat(pars[i + 1]);
    }
    T->ReformatMarked(true);
    auto paintWithCursorAt = [&](PTParagraph cursor, std::int32_t scroll, std::int32_t y, std::int32_t h) {
        T->CursorPar = cursor;
        T->CursorLine = cursor->FirstLine;
        T->CursorPos = 0;
        T->VertScroll = scroll;
        T->PaintedLineCount = 0;
        Dev.Clear();
        T->PaintRect(0, y, T->LayoutWidth, h);
        return std::make_pair(T->PaintedLineCount, Dev.AllText());
    };
    int compared = 0;
    for (std::int32_t scroll : {0, 150, 700, 1300, T->TextHeight - 250}) {
        for (std::int32_t y = 0; y < 240; y += 3) {
            const auto reference = paintWithCursorAt(T->FirstPar, scroll, y, 90);
            for (std::size_t c : {std::size_t{0}, std::size_t{11}, std::size_t{45}, std::size_t{79}, pars.size() - 1}) {
                EXPECT_EQ(paintWithCursorAt(pars[c], scroll, y, 90), reference)
                    << "scroll " << scroll << " y " << y << " cursor in paragraph " << c;
                ++compared;
            }
            if (y < 200) {
                EXPECT_GT(reference.first, 0) << "scroll " << scroll << " y " << y;
            }
        }
    }
    EXPECT_EQ(compared, 5 * 80 * 5);
}

}  // namespace

namespace {

class PaintFromNearTheView : public PaintFixture {};

// With a deferred layout and with the view far from the cursor, PaintRect starts from a
// paragraph near the view (the cursor's when its layout is current, else where the last paint
// started): every rectangle paints what the walk from the first paragraph paints, the laid-out
// part stays deferred, and only the paragraphs near the view are visited.
TEST_F(PaintFromNearTheView, PaintsWhatTheWalkFromTheStartPaints) {
    T->LayoutHeight = 120;
    constexpr int kPars = 1500;
    std::vector<std::string> texts;
    for (int k = 0; k < kPars; ++k) texts.push_back(k % 5 == 0 ? "a paragraph that wraps onto a second line" : "p" + std::to_string(k));
    auto pars = Build(texts);
    // A line more near the start defers the layout of the end.
    PTParagraph changed = pars[3];
    FillLine(*T, changed->FirstLine, "p3 now wraps onto a second line as well", Plain());
    T->CursorPar = changed;
    T->CursorLine = changed->FirstLine;
    T->MeasureParagraph(changed);
    T->WrapParagraph(changed, true);
    T->CalcLayout(0);
    ASSERT_TRUE(T->LayoutDeferred());

    auto paint = [&](PTParagraph cursor, std::int32_t scroll, std::int32_t y, std::int32_t h) {
        T->CursorPar = cursor;
        T->CursorLine = cursor->FirstLine;
        T->VertScroll = scroll;
        T->PaintedLineCount = 0;
        Dev.Clear();
        T->PaintRect(0, y, T->LayoutWidth, h);
        return std::make_pair(T->PaintedLineCount, Dev.AllText());
    };
    // The walk from the start: the cursor on the first paragraph and no earlier paint to
    // start from (the link version moves on).
    auto reference = [&](std::int32_t scroll, std::int32_t y, std::int32_t h) {
        T->ChainChanged();
        return paint(T->FirstPar, scroll, y, h);
    };
    int compared = 0;
    // Views in the laid-out part; the cursor on the change, on a paragraph of the deferred part
    // (its values are stale: not started from) and again on the change after a paint far away.
    for (std::int32_t scroll : {0, 700, 2300}) {
        for (std::int32_t y : {0, 31, 90}) {
            const auto expected = reference(scroll, y, 40);
            ASSERT_GT(expected.first, 0);
            EXPECT_EQ(paint(changed, scroll, y, 40), expected) << "scroll " << scroll << " y " << y;
            EXPECT_LT(T->LastPaintVisited(), 300);
            EXPECT_EQ(paint(pars[1400], scroll, y, 40), expected) << "scroll " << scroll << " y " << y;
            // From where the last paint started: the cursor stays far from the view.
            EXPECT_EQ(paint(pars[1400], scroll + 1, y, 40), reference(scroll + 1, y, 40));
            paint(pars[1400], scroll, y, 40);
            EXPECT_EQ(paint(pars[1400], scroll + 17, y, 40), reference(scroll + 17, y, 40));
            compared += 4;
        }
    }
    EXPECT_TRUE(T->LayoutDeferred());
    EXPECT_EQ(compared, 36);
    // A view in the deferred part completes the layout and paints what the walk then paints.
    const std::int32_t deep = pars[1300]->FirstLine->Y + 40;   // stale, but deep in the deferred part
    const auto seen = paint(changed, deep, 0, 120);
    EXPECT_FALSE(T->LayoutDeferred());
    EXPECT_EQ(seen, reference(deep, 0, 120));
    EXPECT_GT(seen.first, 0);
    // Scrolled near the end with the cursor at the start: the first paint walks to the view,
    // the next one starts where it did.
    const std::int32_t nearEnd = pars[1450]->FirstLine->Y;
    T->ChainChanged();
    paint(T->FirstPar, nearEnd, 0, 120);
    EXPECT_GT(T->LastPaintVisited(), 1000);
    const auto again = paint(T->FirstPar, nearEnd + 30, 0, 120);
    EXPECT_LT(T->LastPaintVisited(), 20);
    EXPECT_EQ(again, reference(nearEnd + 30, 0, 120));
}

}  // namespace
