// Page layout: 16-px lines, page 15840 twips high with margins of 1440: a body of 864 px,
// 54 lines a page.
#include <random>

#include "LayoutFixture.h"

namespace {

class PageLayout : public LayoutFixture {
protected:
    std::vector<PTParagraph> Lines60() {
        return Build(std::vector<std::string>(60, "x"));
    }
    static bool Breaks(PTLine l) { return (l->Flags & lnPageStart) != 0; }
};

TEST_F(PageLayout, ComputedBreakAndQueries) {
    auto pars = Lines60();
    for (int i = 0; i < 60; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Breaks(pars[i]->FirstLine), i == 54);
        EXPECT_EQ(pars[i]->FirstLine->PageNumber, i < 54 ? 0 : 1);
        EXPECT_EQ(pars[i]->FirstLine->Y, 16 * i);
        EXPECT_EQ(pars[i]->Number, static_cast<std::uint32_t>(i));
    }
    EXPECT_EQ(T->TextHeight, 60 * 16);
    PTParagraph par = nullptr;
    PTLine line = nullptr;
    EXPECT_EQ(T->FindPageStart(1, par, line), 54);
    EXPECT_EQ(par, pars[54]);
    EXPECT_EQ(line, pars[54]->FirstLine);
    EXPECT_EQ(T->FindPageStart(0, par, line), 0);
    EXPECT_EQ(par, pars[0]);
    T->FindPageStart(2, par, line);
    EXPECT_EQ(par, nullptr);
    struct Cursor {
        int par, page, lineInPage;
    };
    for (Cursor c : {Cursor{0, 0, 0}, Cursor{53, 0, 53}, Cursor{54, 1, 0}, Cursor{55, 1, 1}, Cursor{59, 1, 5}}) {
        T->CursorPar = pars[c.par];
        T->CursorLine = pars[c.par]->FirstLine;
        EXPECT_EQ(T->CursorPage(), c.page) << c.par;
        EXPECT_EQ(T->CursorLineInPage(), c.lineInPage) << c.par;
    }
}

TEST_F(PageLayout, ForcedBreaks) {
    auto pars = Build(std::vector<std::string>(80, "x"), false);
    pars[10]->Flags |= parPageBreak;
    T->ReformatMarked(true);
    EXPECT_FALSE(Breaks(pars[10]->FirstLine));
    EXPECT_EQ(pars[9]->FirstLine->PageNumber, 0);
    EXPECT_EQ(pars[10]->FirstLine->PageNumber, 1);
    // The forced page holds 54 lines from paragraph 10.
    EXPECT_TRUE(Breaks(pars[64]->FirstLine));
    EXPECT_EQ(pars[64]->FirstLine->PageNumber, 2);
    PTParagraph par;
    PTLine line;
    EXPECT_EQ(T->FindPageStart(1, par, line), 10);
    EXPECT_EQ(par, pars[10]);
    // A first paragraph with a forced break numbers its lines as page 1, and the page of
    // the cursor always finds the cursor's page.
    pars[0]->Flags |= parPageBreak;
    T->InvalidateLayout();
    T->CalcLayout(0);
    EXPECT_EQ(pars[0]->FirstLine->PageNumber, 1);
    T->CursorPar = pars[0];
    T->CursorLine = pars[0]->FirstLine;
    EXPECT_EQ(T->CursorPage(), 1);
    T->FindPageStart(T->CursorPage(), par, line);
    EXPECT_EQ(par, pars[0]);
}

TEST_F(PageLayout, UnpagedLayoutMarksNoPages) {
    auto pars = Build(std::vector<std::string>(80, "x"), false);
    pars[70]->Flags |= parPageBreak;
    T->ReformatMarked(true);
    T->CalcLayout(1);
    for (int i = 0; i < 80; ++i) {
        EXPECT_FALSE(Breaks(pars[i]->FirstLine)) << i;
        EXPECT_EQ(pars[i]->FirstLine->PageNumber, i < 70 ? 0 : 1) << i;
    }
    // Paged again afterwards: the break is back.
    T->CalcLayout(0);
    EXPECT_TRUE(Breaks(pars[54]->FirstLine));
}

TEST_F(PageLayout, KeepTogetherMovesWholeParagraph) {
    std::vector<std::string> texts(52, "x");
    texts.push_back("aaaa bbbb cccc dddd");   // four lines at 52..55
    auto pars = Build(texts, false);
    pars[52]->Flags |= parKeepTogether;
    T->ReformatMarked(true);
    ASSERT_EQ(LineCount(pars[52]), 4);
    EXPECT_TRUE(Breaks(pars[52]->FirstLine));
    EXPECT_FALSE(Breaks(LineAt(pars[52], 2)));
    // Without the flag the break falls inside at the third line.
    pars[52]->Flags &= ~parKeepTogether;
    T->InvalidateLayout();
    T->CalcLayout(0);
    EXPECT_FALSE(Breaks(pars[52]->FirstLine));
    EXPECT_TRUE(Breaks(LineAt(pars[52], 2)));
}

TEST_F(PageLayout, KeepTogetherTallerThanAPageMovesOnce) {
    // 60 lines in one paragraph after 10 lines: it moves to page 1, then breaks at 54 lines.
    std::vector<std::string> texts(10, "x");
    std::string big;
    for (int i = 0; i < 60; ++i) big += "abc ";
    texts.push_back(big);
    auto pars = Build(texts, false);
    pars[10]->Flags |= parKeepTogether;
    T->ReformatMarked(true);
    ASSERT_EQ(LineCount(pars[10]), 60);
    EXPECT_TRUE(Breaks(LineAt(pars[10], 0)));
    for (int k = 1; k < 60; ++k) EXPECT_EQ(Breaks(LineAt(pars[10], k)), k == 54) << k;
}

TEST_F(PageLayout, LineTallerThanTheBodyStandsAlone) {
    // No empty page before a line taller than the body at the top of a page.
    auto pars = Build({"x", "y"}, false);
    pars[0]->SpaceBefore = 20000;
    T->ReformatMarked(true);
    EXPECT_FALSE(Breaks(pars[0]->FirstLine));
    EXPECT_EQ(pars[0]->FirstLine->PageNumber, 0);
    EXPECT_TRUE(Breaks(pars[1]->FirstLine));
    EXPECT_EQ(pars[1]->FirstLine->PageNumber, 1);
}

// ---------------------------------------------------------------- tables

class TableLayout : public PageLayout {
protected:
    // Cells a and b of one row after `before` one-line paragraphs.
    std::pair<PTParagraph, PTParagraph> Row(int before, const std::string& a, const std::string& b) {
        std::vector<std::string> texts(before, "x");
        texts.push_back(a);
        texts.push_back(b);
        texts.push_back("after");
        auto pars = Build(texts, false);
        PTParagraph ca = pars[before], cb = pars[before + 1];
        ca->Flags |= parTableCell | parCellHasNext;
        cb->Flags |= parTableCell | parCellHasPrev;
        T->GetParObjectTable(ca)->CellWidth = 127;
        TParObjectTable* tb = T->GetParObjectTable(cb);
        tb->CellLeft = 127;
        tb->CellWidth = 128;
        return {ca, cb};
    }
};

TEST_F(TableLayout, CellsGetTheRowHeight) {
    SetWrapWidth(100);
    auto [a, b] = Row(0, "x", "aaaa bbbb cccc");   // b: 50 px wide cell, three lines
    T->ReformatMarked(true);
    ASSERT_EQ(LineCount(b), 3);
    EXPECT_EQ(a->SpaceAfter, 480);   // 32 px of filler
    EXPECT_EQ(a->FirstLine->Height, 48);
    EXPECT_EQ(b->SpaceAfter, 0);
    EXPECT_EQ(a->FirstLine->Y, 0);
    EXPECT_EQ(b->FirstLine->Y, 0);
    EXPECT_EQ(b->Next->FirstLine->Y, 48);
    EXPECT_EQ(T->GetParObjectTable(a)->Top, 0);
    EXPECT_EQ(T->GetParObjectTable(a)->Bottom, 48);
    // Laid out again, the filler is not counted twice.
    T->InvalidateLayout();
    T->CalcLayout(0);
    EXPECT_EQ(a->SpaceAfter, 480);
    EXPECT_EQ(b->Next->FirstLine->Y, 48);
}

TEST_F(TableLayout, RowMovesWholeToTheNextPage) {
    SetWrapWidth(100);
    auto [a, b] = Row(52, "x", "aaaa bbbb cccc");   // 52 lines, then a row of 48 px
    T->ReformatMarked(true);
    EXPECT_TRUE(Breaks(a->FirstLine));
    for (PTLine l = b->FirstLine; l; l = l->Next) EXPECT_FALSE(Breaks(l));
    EXPECT_EQ(a->FirstLine->PageNumber, 1);
    EXPECT_EQ(LineAt(b, 2)->PageNumber, 1);
}

TEST_F(TableLayout, AForcedBreakOnAnyCellMovesTheWholeRow) {
    // A row of three cells after one paragraph; the forced break sits on one of the cells.
    for (int broken = 0; broken < 3; ++broken) {
        SCOPED_TRACE(broken);
        SetUp();
        SetWrapWidth(150);
        auto pars = Build({"x", "a", "b", "c", "after"}, false);
        for (int k = 1; k <= 3; ++k) {
            pars[k]->Flags |= parTableCell | (k > 1 ? parCellHasPrev : 0) | (k < 3 ? parCellHasNext : 0);
            TParObjectTable* t = T->GetParObjectTable(pars[k]);
            t->CellLeft = static_cast<std::uint8_t>(85 * (k - 1));
            t->CellWidth = 85;
        }
        pars[1 + broken]->Flags |= parPageBreak;
        T->ReformatMarked(true);
        EXPECT_EQ(pars[0]->FirstLine->PageNumber, 0);
        for (int k = 1; k <= 4; ++k) EXPECT_EQ(pars[k]->FirstLine->PageNumber, 1) << k;
        EXPECT_EQ(T->PageCount(), 2);
        PTParagraph par = nullptr;
        PTLine line = nullptr;
        EXPECT_EQ(T->FindPageStart(1, par, line), 1);
        EXPECT_EQ(par, pars[1]);
        T->FindPageStart(2, par, line);
        EXPECT_EQ(par, nullptr);
        for (int k = 1; k <= 3; ++k) {
            T->CursorPar = pars[k];
            T->CursorLine = pars[k]->FirstLine;
            EXPECT_EQ(T->CursorPage(), 1) << k;
        }
        T->CursorPar = pars[1];
        T->CursorLine = pars[1]->FirstLine;
        EXPECT_EQ(T->CursorLineInPage(), 0);
        // The break stays where it was put (saves and undo keep it there).
        EXPECT_TRUE(pars[1 + broken]->Flags & parPageBreak);
    }
}

TEST_F(TableLayout, LoneCellBecomesOrdinaryParagraph) {
    auto pars = Build({"x", "y"}, false);
    pars[1]->Flags |= parTableCell;
    pars[0]->Flags |= parCellHasNext;   // no 0x8: both row flags go
    T->ReformatMarked(true);
    EXPECT_EQ(pars[1]->Flags & (parTableCell | parCellHasPrev | parCellHasNext), 0);
    EXPECT_EQ(pars[0]->Flags & (parTableCell | parCellHasPrev | parCellHasNext), 0);
}

TEST_F(PageLayout, HeaderRoomNotOnFirstPage) {
    auto pars = Build(std::vector<std::string>(120, "x"));
    EXPECT_TRUE(Breaks(pars[54]->FirstLine));
    // A header of one line 1440 twips from the edge: 96 + 16 px, 16 beyond the top margin.
    T->HeaderPar = nullptr;
    T->InsertParagraphAfter(T->HeaderPar, 8);
    FillLine(*T, T->HeaderPar->FirstLine, "h", Plain());
    T->Header.MarginHeaderText = 1440;
    T->FormatChain(T->HeaderPar);
    T->HeaderFooterInLayout = wprNotOnFirstPage;
    T->CalcLayout(0);
    EXPECT_TRUE(Breaks(pars[54]->FirstLine));    // page 0: 54 lines
    EXPECT_TRUE(Breaks(pars[107]->FirstLine));   // page 1: 53 lines
    T->HeaderFooterInLayout = wprOnAllPages;
    T->CalcLayout(0);
    EXPECT_TRUE(Breaks(pars[53]->FirstLine));
    EXPECT_TRUE(Breaks(pars[106]->FirstLine));
}

// ---------------------------------------------------------------- incremental layout

struct LayoutSnapshot {
    std::vector<std::int32_t> y;
    std::vector<int> flags, page, number, spaceAfter;
    friend bool operator==(const LayoutSnapshot&, const LayoutSnapshot&) = default;
};

LayoutSnapshot Snap(TWPRTFTextPaint& t) {
    LayoutSnapshot s;
    for (PTParagraph p = t.FirstPar; p; p = p->Next) {
        s.number.push_back(static_cast<int>(p->Number));
        s.spaceAfter.push_back(p->SpaceAfter);
        for (PTLine l = p->FirstLine; l; l = l->Next) {
            s.y.push_back(l->Y);
            s.flags.push_back(l->Flags & lnPageStart);
            s.page.push_back(l->PageNumber);
        }
    }
    return s;
}

TEST_F(PageLayout, LocalEditsLayOutAsAFullLayoutDoes) {
    // A document of short and long paragraphs, forced breaks, kept paragraphs and rows;
    // random edits at the cursor each followed by a layout must match a full layout.
    std::mt19937 rng(12345);
    std::vector<std::string> texts;
    for (int i = 0; i < 400; ++i) texts.push_back(std::string(1 + rng() % 30, 'a' + i % 26));
    auto pars = Build(texts, false);
    for (int i = 5; i < 400; i += 37) pars[i]->Flags |= parPageBreak;
    for (int i = 9; i < 400; i += 23) pars[i]->Flags |= parKeepTogether;
    for (int i = 100; i < 400; i += 61) {
        pars[i]->Flags |= parTableCell | parCellHasNext;
        pars[i + 1]->Flags |= parTableCell | parCellHasPrev;
    }
    T->ReformatMarked(true);
    int localLayouts = 0;
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE(step);
        PTParagraph p = ParAt(static_cast<int>(rng() % 400));
        T->CursorPar = p;
        T->CursorLine = p->FirstLine;
        T->CursorPos = 0;
        PTLine l = p->FirstLine;
        const int op = static_cast<int>(rng() % 3);
        std::string s(l->Str());
        if (op == 0) s.insert(s.begin() + rng() % (s.size() + 1), 'q');
        else if (op == 1 && !s.empty()) s.erase(s.begin() + rng() % s.size());
        else s += "  zz";
        FillLine(*T, l, s, Plain());
        T->MeasureParagraph(p);
        T->WrapParagraph(p, true);
        T->CalcLayout(0);
        if (T->LastLayoutVisited() < 200) ++localLayouts;
        T->EnsureLayout();
        const LayoutSnapshot incremental = Snap(*T);
        T->InvalidateLayout();
        T->CalcLayout(0);
        ASSERT_EQ(incremental, Snap(*T));
    }
    // Most edits end within a page or two of the change.
    EXPECT_GT(localLayouts, 200);
}

int IndexOf(TWPRTFTextPaint& t, PTParagraph par) {
    int i = 0;
    for (PTParagraph p = t.FirstPar; p; p = p->Next, ++i)
        if (p == par) return i;
    return -1;
}

int LineIndexOf(PTParagraph par, PTLine line) {
    int i = 0;
    for (PTLine l = par ? par->FirstLine : nullptr; l; l = l->Next, ++i)
        if (l == line) return i;
    return -1;
}

// Edits near a moving cursor in a long document, some of them changing heights or the
// paragraph count, so that the layout past the edits stays deferred over several edits.
// A second text gets the same edits and a full layout after each: the text height must
// agree after every edit, and the queries and the completed layout whenever they are asked.
TEST_F(PageLayout, DeferredLayoutAgreesWithAFullLayout) {
    std::mt19937 rng(777);
    std::vector<std::string> texts;
    // More paragraphs than the layout looks for the deferred part around the cursor.
    constexpr int kPars = 1600;
    for (int i = 0; i < kPars; ++i) texts.push_back(std::string(1 + rng() % 30, 'a' + i % 26));
    auto setUp = [&](TWPRTFTextPaint& t) {
        PTParagraph p = t.FirstPar;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (i > 0) t.InsertParagraphAfter(p, 8);
            FillLine(t, p->FirstLine, texts[i], Plain());
            t.MarkForReformat(p);
            if (i % 41 == 5) p->Flags |= parPageBreak;
            if (i % 23 == 9) p->Flags |= parKeepTogether;
        }
        for (int i = 300; i < kPars; i += 97) {
            PTParagraph a = t.ParagraphAt(i);
            a->Flags = (a->Flags & ~parPageBreak) | parTableCell | parCellHasNext;
            a->Next->Flags = (a->Next->Flags & ~parPageBreak) | parTableCell | parCellHasPrev;
        }
        t.CursorPar = t.FirstPar;
        t.CursorLine = t.FirstPar->FirstLine;
        t.CursorPos = 0;
        t.ReformatMarked(true);
    };
    setUp(*T);
    auto ref = TWPRTFText::Create<TWPRTFTextPaint>();
    ref->SetCanvas(Cv.get());
    ref->WordWrap = true;
    ref->LayoutWidth = 50;
    ref->UpdatePageMetrics();
    setUp(*ref);
    ASSERT_EQ(Snap(*T), Snap(*ref));

    auto rewrap = [](TWPRTFTextPaint& t, PTParagraph p) {
        t.MeasureParagraph(p);
        t.WrapParagraph(p, true);
    };
    int at = 20, deferred = 0;
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        at = rng() % 16 == 0 ? static_cast<int>(rng() % (kPars - 10))
                             : std::clamp(at + static_cast<int>(rng() % 7) - 3, 0, kPars - 20);
        const int op = static_cast<int>(rng() % 6);
        const std::size_t where = rng();
        for (TWPRTFTextPaint* t : {T.get(), ref.get()}) {
            PTParagraph p = t->ParagraphAt(at);
            t->CursorPar = p;
            t->CursorLine = p->FirstLine;
            t->CursorPos = 0;
            std::string s(p->FirstLine->Str());
            const bool plain = !(p->Flags & (parTableCell | parCellHasPrev | parCellHasNext)) && p->Next &&
                               !(p->Next->Flags & (parTableCell | parCellHasPrev | parCellHasNext));
            if (op == 0) s.insert(s.begin() + where % (s.size() + 1), 'q');
            else if (op == 1 && s.size() > 1) s.erase(s.begin() + where % s.size());
            else if (op == 2) s.insert(s.begin() + where % (s.size() + 1), '\n');   // one line more
            else if (op == 3) s += "  zz";
            if (op == 4 && plain) {
                // A new paragraph after p, wrapped as the input engine does.
                PTParagraph n = p;
                t->InsertParagraphAfter(n, 8);
                FillLine(*t, n->FirstLine, "new", Plain());
                rewrap(*t, n);
            } else if (op == 5 && plain && p->Next->Next) {
                PTParagraph gone = p->Next;
                t->DeleteParagraph(gone);
            } else {
                FillLine(*t, p->FirstLine, s, Plain());
            }
            rewrap(*t, p);
            t->CalcLayout(0);
        }
        ref->InvalidateLayout();
        ref->CalcLayout(0);
        ASSERT_EQ(T->TextHeight, ref->TextHeight);
        if (T->LayoutDeferred()) ++deferred;
        // The page count the layout keeps, read without completing anything: the count of
        // the whole layout's marks, or none while the end is deferred.
        if (T->LayoutDeferred()) EXPECT_EQ(T->PageCountIfKnown(), -1);
        else EXPECT_EQ(T->PageCountIfKnown(), ref->TWPRTFText::PageCount());
        switch (rng() % 8) {
        case 0: {
            T->EnsureLayout();
            ASSERT_FALSE(T->LayoutDeferred());
            ASSERT_EQ(Snap(*T), Snap(*ref));
            break;
        }
        case 1:
            EXPECT_EQ(T->CursorPage(), ref->CursorPage());
            EXPECT_EQ(T->CursorLineInPage(), ref->CursorLineInPage());
            break;
        case 2: {
            const std::int32_t y = static_cast<std::int32_t>(where % static_cast<std::size_t>(ref->TextHeight + 40));
            PTParagraph pa = nullptr, pb = nullptr;
            PTLine la = nullptr, lb = nullptr;
            T->FindLineAtY(pa, la, 0, y);
            ref->FindLineAtY(pb, lb, 0, y);
            EXPECT_EQ(IndexOf(*T, pa), IndexOf(*ref, pb)) << y;
            EXPECT_EQ(LineIndexOf(pa, la), LineIndexOf(pb, lb)) << y;
            break;
        }
        case 3: {
            const int page = static_cast<int>(where % 90);
            PTParagraph pa = nullptr, pb = nullptr;
            PTLine la = nullptr, lb = nullptr;
            EXPECT_EQ(T->FindPageStart(page, pa, la), ref->FindPageStart(page, pb, lb)) << page;
            EXPECT_EQ(IndexOf(*T, pa), IndexOf(*ref, pb)) << page;
            EXPECT_EQ(LineIndexOf(pa, la), LineIndexOf(pb, lb)) << page;
            break;
        }
        case 4:
            EXPECT_EQ(T->PageCount(), ref->PageCount());
            break;
        case 5: {
            // Up to a paragraph: everything before it is as a full layout has it.
            const int k = static_cast<int>(where % kPars);
            T->EnsureLayoutTo(T->ParagraphAt(k));
            PTParagraph pa = T->FirstPar, pb = ref->FirstPar;
            for (int i = 0; i <= k && pa && pb; ++i, pa = pa->Next, pb = pb->Next) {
                ASSERT_EQ(pa->Number, pb->Number) << i;
                for (PTLine la = pa->FirstLine, lb = pb->FirstLine; la && lb; la = la->Next, lb = lb->Next) {
                    ASSERT_EQ(la->Y, lb->Y) << i;
                    ASSERT_EQ(la->PageNumber, lb->PageNumber) << i;
                    ASSERT_EQ(la->Flags & lnPageStart, lb->Flags & lnPageStart) << i;
                }
            }
            break;
        }
        default:
            break;
        }
    }
    T->EnsureLayout();
    EXPECT_EQ(Snap(*T), Snap(*ref));
    // The deferred part lived across edits often enough to be tested.
    EXPECT_GT(deferred, 50);
}

TEST_F(PageLayout, AnEditPastPage65535CountsThePagesAsAFullLayout) {
    // Margins taller than the page: every line is a page of its own.
    T->Header.SetTopMargin(8000);
    T->Header.SetBottomMargin(8000);
    T->UpdatePageMetrics();
    auto pars = Build(std::vector<std::string>(66000, "x"));
    ASSERT_EQ(T->PageCount(), 66000);
    // One line more near the end.
    PTParagraph p = pars[65900];
    T->CursorPar = p;
    T->CursorLine = p->FirstLine;
    T->CursorPos = 0;
    FillLine(*T, p->FirstLine, "x\ny", Plain());
    T->MeasureParagraph(p);
    T->WrapParagraph(p, true);
    T->CalcLayout(0);
    EXPECT_EQ(T->PageCount(), 66001);
    T->CursorPar = pars[65999];
    T->CursorLine = pars[65999]->FirstLine;
    EXPECT_EQ(T->CursorPage(), 66000);
}

TEST_F(PageLayout, NewAndRemovedParagraphsRenumber) {
    auto pars = Build(std::vector<std::string>(100, "x"));
    // Split paragraph 40: the new paragraph is wrapped, as the input engine does.
    PTParagraph p = pars[40];
    T->InsertParagraphAfter(p, 8);
    FillLine(*T, p->FirstLine, "new", Plain());
    T->CursorPar = p;
    T->CursorLine = p->FirstLine;
    T->MeasureParagraph(pars[40]);
    T->WrapParagraph(pars[40]);
    T->MeasureParagraph(p);
    T->WrapParagraph(p);
    T->CalcLayout(0);
    const LayoutSnapshot after = Snap(*T);
    T->InvalidateLayout();
    T->CalcLayout(0);
    EXPECT_EQ(after, Snap(*T));
    EXPECT_EQ(ParAt(100)->Number, 100u);
    // Join it again.
    PTParagraph q = p;
    T->DeleteParagraph(q);
    T->CursorPar = pars[40];
    T->CursorLine = pars[40]->FirstLine;
    T->WrapParagraph(pars[40]);
    T->CalcLayout(0);
    const LayoutSnapshot joined = Snap(*T);
    T->InvalidateLayout();
    T->CalcLayout(0);
    EXPECT_EQ(joined, Snap(*T));
    EXPECT_EQ(ParAt(99)->Number, 99u);
}

}  // namespace
