// Cursor moves, clicks and selection changes near the end of a long text cost what they cost
// near its start: the shortcuts they take give the answers of the walks from the chain's
// start, and the layout after a deleted selection is the one a full layout gives.
#include <random>

#include "tests/engine/ViewFixture.h"

namespace {

class ViewCostTest : public ViewFixture {
protected:
    void PutCursor(PTParagraph p, PTLine l, int pos) {
        T->CursorPar = p;
        T->CursorLine = l;
        T->CursorPos = pos;
    }

    // Every probe (y over the whole text and a little beyond, x inside and outside cells)
    // with the cursor on each given paragraph: the look-up from near the cursor and the walk
    // from the start name the same line.
    void ExpectSameLines(const std::vector<PTParagraph>& cursorPars) {
        for (PTParagraph c : cursorPars) {
            PutCursor(c, LastLine(c), 0);
            for (int y = -20; y < T->TextHeight + 40; y += 3) {
                for (int x : {0, 5, 150, 390}) {
                    PTParagraph p1 = nullptr, p2 = nullptr;
                    PTLine l1 = nullptr, l2 = nullptr;
                    T->FindLineAtYNear(p1, l1, x, y);
                    T->FindLineAtY(p2, l2, x, y);
                    ASSERT_EQ(p1, p2) << "y " << y << " x " << x;
                    ASSERT_EQ(l1, l2) << "y " << y << " x " << x;
                }
            }
        }
    }

    static PTLine LastLine(PTParagraph p) { return TWPRTFText::LastLine(p); }
};

TEST_F(ViewCostTest, LineLookUpFromTheCursorAgreesWithTheWalkFromTheStart) {
    // Wrapped paragraphs of one to four lines, rows whose cells differ in height, space
    // before and after, forced page breaks, kept paragraphs, a paint origin.
    std::mt19937 rng(4242);
    std::vector<std::string> texts;
    for (int i = 0; i < 160; ++i) texts.push_back(std::string(1 + rng() % 150, 'a' + i % 26));
    auto pars = Build(texts);
    for (int i = 7; i < 160; i += 31) pars[i]->Flags |= parPageBreak;
    for (int i = 3; i < 160; i += 17) pars[i]->Flags |= parKeepTogether;
    for (int i = 11; i < 160; i += 13) {
        pars[i]->SpaceBefore = 90;
        pars[i + 1]->SpaceAfter = 150;
    }
    for (int i = 20; i < 150; i += 25) {
        pars[i]->Flags |= parTableCell | parCellHasNext;
        pars[i + 1]->Flags |= parTableCell | parCellHasPrev | parCellHasNext;
        pars[i + 2]->Flags |= parTableCell | parCellHasPrev;
        pars[i + 2]->SpaceAfter = 200;
    }
    for (PTParagraph p : pars) T->MarkForReformat(p);
    T->ReformatMarked(true);
    ASSERT_GT(T->TextHeight, 3000);
    std::vector<PTParagraph> cursors;
    for (int i : {0, 1, 21, 22, 40, 80, 121, 159}) cursors.push_back(pars[i]);
    ExpectSameLines(cursors);
    T->OriginY = 7;
    ExpectSameLines({pars[0], pars[80], pars[159]});
}

TEST_F(ViewCostTest, LineLookUpWithADeferredLayoutAgrees) {
    auto pars = BuildLines(1200);
    // A line feed near the start defers the layout of the end.
    PTParagraph p = pars[5];
    FillLine(*T, p->FirstLine, std::string("ab\ncd"), Plain());
    PutCursor(p, p->FirstLine, 0);
    T->MeasureParagraph(p);
    T->WrapParagraph(p, true);
    T->CalcLayout(0);
    ASSERT_TRUE(T->LayoutDeferred());
    // Inside the laid-out part the look-up keeps the deferred part for later.
    PTParagraph p1 = nullptr, p2 = nullptr;
    PTLine l1 = nullptr, l2 = nullptr;
    T->FindLineAtYNear(p1, l1, 5, 16 * 20 + 3);
    EXPECT_TRUE(T->LayoutDeferred());
    EXPECT_EQ(p1, pars[19]);
    // Beyond it, the answer is the completed layout's.
    T->FindLineAtYNear(p1, l1, 5, 16 * 1000 + 3);
    EXPECT_FALSE(T->LayoutDeferred());
    T->FindLineAtY(p2, l2, 5, 16 * 1000 + 3);
    EXPECT_EQ(p1, p2);
    EXPECT_EQ(p1, pars[999]);
}

TEST_F(ViewCostTest, ClickNearTheEndVisitsOnlyTheParagraphsNearTheView) {
    auto pars = BuildLines(3000);
    // The cursor and the view near the end.
    PTParagraph c = pars[2950];
    PutCursor(c, c->FirstLine, 0);
    T->VertScroll = c->FirstLine->Y - 100;
    T->SetCursorToXY(15, 100 + 16 * 3 + 5, false, true);
    EXPECT_EQ(T->CursorPar, pars[2953]);
    EXPECT_EQ(T->CursorPos, 1);
    EXPECT_LT(T->LastHitVisited(), 20);
    // Above the cursor, too.
    T->SetCursorToXY(15, 100 - 16 * 4 + 5, false, true);
    EXPECT_EQ(T->CursorPar, pars[2946]);
    EXPECT_LT(T->LastHitVisited(), 20);
}

TEST_F(ViewCostTest, ClickAfterAScrollAwayFromTheCursorStartsAtTheView) {
    auto pars = BuildLines(3000);
    // The cursor stays at the start; the thumb takes the view near the end.
    T->VScroll(5, 16 * 2900);
    ASSERT_EQ(T->CursorPar, pars[0]);
    T->SetCursorToXY(15, 16 * 2 + 5, false, true);
    EXPECT_EQ(T->CursorPar, pars[2902]);
    EXPECT_LT(T->LastHitVisited(), 20);
    // The paragraph of the last answer freed: it is not started from, the answer stays right.
    T->CursorPar = pars[0];
    T->CursorLine = pars[0]->FirstLine;
    T->VertScroll = 16 * 2900;
    PTParagraph gone = pars[2902];
    T->DeleteParagraph(gone);
    T->InvalidateLayout();
    T->CalcLayout(0);
    T->SetCursorToXY(15, 16 * 2 + 5, false, false);
    EXPECT_EQ(T->CursorPar, pars[2903]);
}

TEST_F(ViewCostTest, TextEndFollowsEveryChangeOfTheChain) {
    auto pars = BuildLines(50);
    auto textEnd = [&] {
        T->MoveCursor(4, false);
        T->MoveCursor(5, false);
        return T->CursorPar;
    };
    EXPECT_EQ(textEnd(), pars[49]);
    EXPECT_EQ(T->CursorPos, 3);
    // A paragraph after the last one, linked by the model.
    PTParagraph added = pars[49];
    T->InsertParagraphAfter(added, 8);
    FillLine(*T, added->FirstLine, "added", Plain());
    T->MarkForReformat(added);
    T->ReformatMarked(true);
    EXPECT_EQ(textEnd(), added);
    EXPECT_EQ(T->CursorPos, 5);
    // The last paragraph freed (the cursor is moved off it first).
    T->MoveCursor(4, false);
    PTParagraph gone = added;
    T->DeleteParagraph(gone);
    EXPECT_EQ(textEnd(), pars[49]);
    // A selection deleted up to the end, then the whole text replaced.
    T->SetSelectionMark(pars[40], pars[40]->FirstLine, 0, 1);
    T->SetSelectionMark(pars[49], pars[49]->FirstLine, 1, 2);
    ASSERT_TRUE(T->DeleteSelection());
    EXPECT_EQ(textEnd(), pars[40]);
    EXPECT_EQ(T->CursorPos, 2);   // "p" and the "9" of "p49"
    T->Clear();
    auto fresh = BuildLines(3);
    EXPECT_EQ(textEnd(), fresh[2]);
}

struct LayoutValues {
    std::vector<std::int32_t> y;
    std::vector<int> flags, page, number, spaceAfter;
    std::int32_t height = 0;
    friend bool operator==(const LayoutValues&, const LayoutValues&) = default;
};

LayoutValues Values(TWPRTFTextPaint& t) {
    LayoutValues v;
    v.height = t.TextHeight;
    for (PTParagraph p = t.FirstPar; p; p = p->Next) {
        v.number.push_back(static_cast<int>(p->Number));
        v.spaceAfter.push_back(p->SpaceAfter);
        for (PTLine l = p->FirstLine; l; l = l->Next) {
            v.y.push_back(l->Y);
            v.flags.push_back(l->Flags & lnPageStart);
            v.page.push_back(l->PageNumber);
        }
    }
    return v;
}

TEST_F(ViewCostTest, DeletedSelectionsLayOutAsAFullLayoutDoes) {
    // Selections over one to six paragraph ends, in a text with forced breaks, kept
    // paragraphs and rows, long enough that layouts after a change defer its end.
    std::mt19937 rng(99);
    std::vector<std::string> texts;
    for (int i = 0; i < 700; ++i) texts.push_back(std::string(1 + rng() % 120, 'a' + i % 26));
    auto pars = Build(texts);
    for (int i = 9; i < 700; i += 41) pars[i]->Flags |= parPageBreak;
    for (int i = 4; i < 700; i += 19) pars[i]->Flags |= parKeepTogether;
    for (int i = 50; i < 690; i += 67) {
        pars[i]->Flags |= parTableCell | parCellHasNext;
        pars[i + 1]->Flags |= parTableCell | parCellHasPrev;
    }
    for (PTParagraph p : pars) T->MarkForReformat(p);
    T->ReformatMarked(true);
    int local = 0;
    for (int step = 0; step < 80; ++step) {
        SCOPED_TRACE(step);
        int n = 0;
        for (PTParagraph p = T->FirstPar; p; p = p->Next) ++n;
        const int a = static_cast<int>(rng() % (n - 8));
        PTParagraph pa = ParAt(a), pb = ParAt(a + 1 + static_cast<int>(rng() % 6));
        PTLine la = LineAt(pa, 0), lb = LastLine(pb);
        T->SetSelectionMark(pa, la, 0, static_cast<int>(rng() % (la->Length + 1)));
        T->SetSelectionMark(pb, lb, 1, static_cast<int>(rng() % (lb->Length + 1)));
        ASSERT_TRUE(T->DeleteSelection());
        ASSERT_EQ(T->CursorPar, pa);
        if (T->LastLayoutVisited() < 300) ++local;
        T->EnsureLayout();
        const LayoutValues incremental = Values(*T);
        T->InvalidateLayout();
        T->CalcLayout(0);
        ASSERT_EQ(incremental, Values(*T));
    }
    // Most deletions lay out a few pages, not the text.
    EXPECT_GT(local, 60);
}

// The reformat driver visits only the paragraphs marked since its last run; once paragraphs
// were linked or freed, or more were marked than are kept, it walks the chain. Either way the
// layout is the one a full reformat gives.
TEST_F(ViewCostTest, ReformatDriverVisitsOnlyTheMarkedParagraphs) {
    std::mt19937 rng(7);
    auto pars = BuildLines(3000);
    auto fullLayoutAgrees = [&] {
        T->EnsureLayout();
        const LayoutValues marked = Values(*T);
        T->ReformatAll();
        return marked == Values(*T);
    };
    struct Case {
        const char* name;
        int marks;        // paragraphs whose text changes
        bool link;        // a paragraph is linked in as well
        bool walks;
    };
    const Case cases[] = {
        {"one paragraph", 1, false, false},
        {"a few far apart", 5, false, false},
        {"more than are kept", 80, false, true},
        {"a paragraph linked in", 2, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        T->ReformatMarked(true);   // a walk: from here on the marks are kept
        for (int k = 0; k < c.marks; ++k) {
            PTParagraph p = ParAt(static_cast<int>(rng() % 2990));
            FillLine(*T, p->FirstLine, std::string(40 + rng() % 90, 'm'), Plain());   // wraps anew
            T->MarkForReformat(p);
        }
        if (c.link) {
            PTParagraph after = ParAt(100);
            T->InsertParagraphAfter(after, 8);
            FillLine(*T, after->FirstLine, "linked", Plain());
            T->MarkForReformat(after);
        }
        T->ReformatMarked(true);
        if (c.walks) EXPECT_GE(T->LastReformatVisited(), 3000);
        else EXPECT_LE(T->LastReformatVisited(), 2 * c.marks);
        EXPECT_TRUE(fullLayoutAgrees());
    }
    // An empty paragraph after a marked one is measured along and wrapped as well.
    T->ReformatMarked(true);
    PTParagraph p = ParAt(500), empty = ParAt(501);
    FillLine(*T, empty->FirstLine, "", Plain());
    T->MarkForReformat(empty);
    T->ReformatMarked(true);
    FillLine(*T, p->FirstLine, std::string(150, 'w'), Plain());
    T->MarkForReformat(p);
    T->ReformatMarked(true);
    EXPECT_FALSE(empty->Flags & parNeedsReformat);
    EXPECT_LE(T->LastReformatVisited(), 4);
    EXPECT_TRUE(fullLayoutAgrees());
    (void)pars;
}

TEST_F(ViewCostTest, DeletingTheStartOfTheDeferredPartLaysOutWhole) {
    auto pars = BuildLines(1200);
    PTParagraph p = pars[5];
    FillLine(*T, p->FirstLine, std::string("ab\ncd"), Plain());
    PutCursor(p, p->FirstLine, 0);
    T->MeasureParagraph(p);
    T->WrapParagraph(p, true);
    T->CalcLayout(0);
    ASSERT_TRUE(T->LayoutDeferred());
    // A selection set without the layout's help, over every paragraph the deferred part
    // may start with.
    T->SelStartPar = pars[10];
    T->SelStartLine = pars[10]->FirstLine;
    T->SelStartPos = 1;
    T->SelEndPar = pars[600];
    T->SelEndLine = pars[600]->FirstLine;
    T->SelEndPos = 1;
    ASSERT_TRUE(T->DeleteSelection());
    T->EnsureLayout();
    const LayoutValues after = Values(*T);
    T->InvalidateLayout();
    T->CalcLayout(0);
    EXPECT_EQ(after, Values(*T));
    EXPECT_EQ(T->TextHeight, 16 * (1200 - 590 + 1));
}

}  // namespace
