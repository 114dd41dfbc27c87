// The selection: the attribute mask, selected text and positions, setting the selection,
// repaint economy, cell marking, deleting with undo, and a differential test of deletions
// and attribute changes against a plain per-character model.
#include <random>

#include "engine/WPUndo.h"
#include "tests/engine/ViewFixture.h"

namespace {

// Fixture for the selection tests. The edit object T and the Build helpers come from ViewFixture;
// this class adds only shorthands for placing both marks and for making a sparse attribute.
class SelectionTest : public ViewFixture {
protected:
    // Sets the start mark (third argument 0) before the end mark (1). Both go on the first line of
    // their paragraph, so pa and pb count from the paragraph's start, and a later wrapped line has
    // to be selected with SetSelectionMark directly. Passing the later place first gives a
    // reversed selection.
    void Select(PTParagraph a, int pa, PTParagraph b, int pb) {
        T->SetSelectionMark(a, a->FirstLine, 0, pa);
        T->SetSelectionMark(b, b->FirstLine, 1, pb);
    }
    // Everything except size and style stays zero. The size is narrowed to eight bits, so only 0
    // to 255 survive the cast.
    static TAttr WithSize(int size, std::uint32_t style = 0) {
        TAttr a{};
        a.Size = static_cast<std::uint8_t>(size);
        a.Style = style;
        return a;
    }
};

TEST_F(SelectionTest, MaskSizesSaturateAndTreatZeroAsTenPoints) {
    struct Case {
        int target, source;
        std::uint16_t mask;
        int expected;
    } cases[] = {
        {12, 2, 0x0004, 14}, {12, 2, 0x0008, 10}, {12, 2, 0x0006, 2}, {12, 12, 0x0008, 1}, {12, 20, 0x0008, 1},
        {250, 10, 0x0004, 255}, {0, 2, 0x0004, 12}, {0, 2, 0x0008, 8},  {12, 3, 0x000C, 15},
    };
    // Bit 0x0004 adds the source size and 0x0008 subtracts it. In 0x0006 the extra bit 0x0002
    // replaces the size and beats adding, hence 2, and in 0x000C adding beats subtracting: 12 + 3
    // = 15. A target of 0 counts as 10, so 0 - 2 gives 8. Results are held between 1 and 255: 12 -
    // 20 gives 1 and 250 + 10 gives 255.
    for (const Case& c : cases) {
        TAttr t = WithSize(c.target);
        T->ApplyAttrMask(t, WithSize(c.source), c.mask);
        EXPECT_EQ(t.Size, c.expected) << c.target << " " << c.source << " mask " << c.mask;
    }
}

TEST_F(SelectionTest, MaskStylesAndTheSuperSubRule) {
    struct Case {
        std::uint32_t target, source;
        std::uint16_t mask;
        std::uint32_t expected;
    } cases[] = {
        {0x101, afsItalic, 0x0040, 0x103},
        {0x101, afsItalic, 0x0080, 0x102},
        {0x81, afsItalic, 0x0100, 0x82},
        {0x81 | afsBookmark | afsIsObject, 0, 0x0080, afsIsObject},
        {0x7, afsBold | afsUnderline, 0x0200, afsItalic},
        {0, afsSuper | afsSub, 0x0040, afsSuper},
        {afsSub, afsSuper, 0x0040, afsSuper},
        {afsSuper, afsSub, 0x0100, afsSub},
        {afsIsFootnote, afsSub, 0x0040, afsIsFootnote},
    };
    // Mask 0x0040 adds the source styles and 0x0200 removes them. 0x0080 and 0x0100 both replace
    // the basic styles but spare different bits: 0x101 keeps its 0x100 under the first, 0x81 keeps
    // its 0x80 under the second. Super and sub exclude each other: the newly applied one wins,
    // super wins when both arrive together, and a footnote character accepts no sub.
    for (const Case& c : cases) {
        TAttr t = WithSize(10, c.target);
        T->ApplyAttrMask(t, WithSize(0, c.source), c.mask);
        EXPECT_EQ(t.Style, c.expected) << std::hex << c.target << " mask " << c.mask;
    }
    TAttr col{};
    col.Colors = 0x21;
    TAttr src{};
    src.Colors = 0x54;
    // Colors packs two values into one byte. Mask 0x0010 copies only the low four bits, turning
    // 0x21 into 0x24, and 0x0020 then copies the high four, giving 0x54.
    T->ApplyAttrMask(col, src, 0x0010);
    EXPECT_EQ(col.Colors, 0x24);
    T->ApplyAttrMask(col, src, 0x0020);
    EXPECT_EQ(col.Colors, 0x54);
}

TEST_F(SelectionTest, ColorOfIndexOutsideTheTableIsBlack) {
    // 15 is the last index accepted. 16 and -1 are the nearest values outside on either side and
    // must yield 0 without reading the table.
    T->Header.Colors[15] = 0x123456;
    EXPECT_EQ(T->ColorOfIndex(15), 0x123456);
    EXPECT_EQ(T->ColorOfIndex(16), 0);
    EXPECT_EQ(T->ColorOfIndex(-1), 0);
}

TEST_F(SelectionTest, SelectedTextAndPositions) {
    auto p = Build({"ab", "cd"});
    Select(p[0], 1, p[1], 1);
    char buf[8];
    TAttr attrs[8];
    // The break between paragraphs counts as one character, so "b", the break and "c" make 3. The
    // limit of 7 leaves the eighth byte of buf for the terminator.
    EXPECT_EQ(T->GetSelText(buf, attrs, 7), 3);
    EXPECT_EQ(std::string(buf), std::string("b\rc"));
    // With neither buffer given, the limit is ignored and the full length comes back, so a caller
    // can ask for the size first.
    EXPECT_EQ(T->GetSelText(nullptr, nullptr, 0), 3);
    // Bounded: never more than max entries, and the text stays terminated.
    EXPECT_EQ(T->GetSelText(buf, attrs, 2), 2);
    EXPECT_EQ(std::string(buf), std::string("b\r"));
    TAttr only[1];
    // Attributes can be fetched without text. The limit then applies to them, so the one-element
    // array is filled and not overrun.
    EXPECT_EQ(T->GetSelText(nullptr, only, 1), 1);
    std::string s;
    std::vector<TAttr> v;
    EXPECT_EQ(T->GetSelText(s, &v), 3);
    EXPECT_EQ(s, "b\rc");
    EXPECT_EQ(v.size(), 3u);
    int start = -1, length = -1;
    // Start and length use the same counting as GetSelText: the selection starts after "a", at 1,
    // and its 3 positions include the paragraph break.
    ASSERT_TRUE(T->GetSelStartLength(start, length));
    EXPECT_EQ(start, 1);
    EXPECT_EQ(length, 3);
    // Reversed: the same text.
    Select(p[1], 1, p[0], 1);
    EXPECT_TRUE(T->SelReversed);
    EXPECT_EQ(T->GetSelText(s), 3);
    EXPECT_EQ(s, "b\rc");
}

TEST_F(SelectionTest, SetSelectionByPositions) {
    auto p = Build({"hello", "world"});
    // Position 3 is the second "l" of "hello" and position 5 is the paragraph break, so five
    // positions from 3 reach "wo" in the next paragraph.
    T->SetSelection(3, 5);
    std::string s;
    T->GetSelText(s);
    EXPECT_EQ(s, "lo\rwo");
    T->SetSelection(1, 2);
    T->GetSelText(s);
    EXPECT_EQ(s, "el");
    // A length of 0 removes the selection altogether, leaving both end paragraphs null rather than
    // an empty range at position 1.
    T->SetSelection(1, 0);
    EXPECT_EQ(T->SelStartPar, nullptr);
    EXPECT_EQ(T->SelEndPar, nullptr);
}

TEST_F(SelectionTest, SelectObjectByIdTakesTheLastPlaceholder) {
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // \x01 escape. The placeholders end up at positions 1 and 3.
    auto p = Build({"a\x01" "b\x01", "c"});
    for (int i : {1, 3}) {
        p[0]->FirstLine->Attrs[i].Style |= afsIsObject;
        p[0]->FirstLine->Attrs[i].Tag = 7;
    }
    // Both placeholders carry Tag 7. The selection covers exactly the later one, from 3 to 4.
    T->SelectObjectById(7);
    EXPECT_EQ(T->SelStartPar, p[0]);
    EXPECT_EQ(T->SelStartPos, 3);
    EXPECT_EQ(T->SelEndPos, 4);
}

TEST_F(SelectionTest, ExtendingRepaintsOnlyLinesWhoseStateChanges) {
    auto p = BuildLines(12);
    T->SetSelectionMark(p[2], p[2]->FirstLine, 0, 0);
    T->SetSelectionMark(p[6], p[6]->FirstLine, 1, 1);
    // Painting records the lines it drew wholly selected.
    for (int i = 3; i < 6; ++i) EXPECT_EQ(p[i]->FirstLine->SelState, 2) << i;
    EXPECT_EQ(p[6]->FirstLine->SelState, 3);
    // The counter adds up over calls, so it is set back to zero before each step that is to be
    // measured.
    T->SelectionLinesPainted = 0;
    // One character further: the end line only (the anchor line is an end too).
    T->SetSelectionMark(p[6], p[6]->FirstLine, 1, 2);
    EXPECT_EQ(T->SelectionLinesPainted, 2);
    // Onto the same place: nothing.
    T->SelectionLinesPainted = 0;
    T->SetSelectionMark(p[6], p[6]->FirstLine, 1, 2);
    EXPECT_EQ(T->SelectionLinesPainted, 0);
    // Back two lines: the two lines that leave the selection and the new end.
    T->SetSelectionMark(p[4], p[4]->FirstLine, 1, 0);
    EXPECT_EQ(T->SelectionLinesPainted, 4);
    EXPECT_EQ(p[5]->FirstLine->SelState, 0);
    EXPECT_EQ(p[6]->FirstLine->SelState, 0);
    // Across the anchor: lines before it join, lines after it leave.
    T->SelectionLinesPainted = 0;
    T->SetSelectionMark(p[0], p[0]->FirstLine, 1, 0);
    EXPECT_TRUE(T->SelReversed);
    EXPECT_EQ(p[3]->FirstLine->SelState, 0);
    EXPECT_EQ(p[4]->FirstLine->SelState, 0);
    EXPECT_NE(p[1]->FirstLine->SelState, 0);
    for (PTParagraph q : p)
        if (q != p[0] && q != p[1] && q != p[2]) {
            EXPECT_EQ(q->FirstLine->SelState, 0);
        }
}

TEST_F(SelectionTest, DraggingBetweenCellsMarksTheRectangle) {
    auto p = Build({"x", "a", "b", "c", "d", "y"});
    // Two rows of two cells: a b / c d.
    for (int i = 1; i <= 4; ++i) p[i]->Flags |= parTableCell;
    p[1]->Flags |= parCellHasNext;
    p[2]->Flags |= parCellHasPrev;
    p[3]->Flags |= parCellHasNext;
    p[4]->Flags |= parCellHasPrev;
    // CellBelow and CellAbove return the first cell of the neighbouring row, not the cell in the
    // same column: below b is c, and above d is a. A caller who needs the same column has to
    // combine them with CellColumnIndex and CellInRow, which count from 0.
    EXPECT_EQ(T->CellBelow(p[2]), p[3]);
    EXPECT_EQ(T->CellAbove(p[4]), p[1]);
    EXPECT_EQ(T->CellAbove(p[1]), nullptr);
    EXPECT_EQ(T->CellInRow(p[4], 1), p[4]);
    EXPECT_EQ(T->CellColumnIndex(p[4]), 1);
    EXPECT_EQ(T->CellColumnIndex(p[0]), -1);

    T->SetSelectionMark(p[1], p[1]->FirstLine, 0, 0);
    T->SetSelectionMark(p[3], p[3]->FirstLine, 1, 1);
    EXPECT_EQ(T->MarkedCount, 2);   // a and c, one column
    EXPECT_TRUE(p[1]->Flags & parMarkedCell);
    EXPECT_TRUE(p[3]->Flags & parMarkedCell);
    // Cell b lies between a and c in document order but outside the marked column, so it must not
    // be painted as selected.
    EXPECT_EQ(p[2]->FirstLine->SelState, 0);
    // The end moves to the second column, so the rectangle grows from one column of two cells to
    // two columns of two.
    T->SetSelectionMark(p[4], p[4]->FirstLine, 1, 1);
    EXPECT_EQ(T->MarkedCount, 4);
    // Back inside the first cell, short of its end: no cells stay marked.
    T->SetSelectionMark(p[1], p[1]->FirstLine, 1, 0);
    EXPECT_EQ(T->MarkedCount, 0);
    // The whole of one cell marks that cell.
    T->SetSelectionMark(p[2], p[2]->FirstLine, 0, 0);
    T->SetSelectionMark(p[2], p[2]->FirstLine, 1, 1);
    EXPECT_EQ(T->MarkedCount, 1);
    EXPECT_TRUE(p[2]->Flags & parMarkedCell);
    // Marked cells go to the edit control on deletion; a new anchor unmarks them.
    int cleared = 0;
    T->OnClearMarkedPars = [&](TObject*) { ++cleared; };
    // With cells marked, the call succeeds by handing the work to OnClearMarkedPars, which fires
    // once for the whole deletion and not once per cell.
    EXPECT_TRUE(T->DeleteSelection());
    EXPECT_EQ(cleared, 1);
    T->SetSelectionMark(p[0], p[0]->FirstLine, 0, 0);
    EXPECT_EQ(T->MarkedCount, 0);
}

// Turns on undo, so that a test can check both the result of a deletion and that one Undo brings
// back what was there.
class DeleteSelectionTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        T->EditOptions |= wpActivateUndo;
    }
};

TEST_F(DeleteSelectionTest, AcrossParagraphsKeepsTheFirstParagraphsProperties) {
    auto p = Build({"hello", "big", "world"});
    p[0]->IndentLeft = 720;
    p[2]->IndentLeft = 100;
    T->SelectionLinesPainted = 0;
    Select(p[0], 2, p[2], 3);
    ASSERT_TRUE(T->DeleteSelection());
    // "he" from the first paragraph joins "ld" from the last. The joined paragraph keeps the
    // indent of 720, and the cursor stands at the join, position 2.
    EXPECT_EQ(Text(), "held");
    EXPECT_EQ(T->FirstPar->IndentLeft, 720);
    EXPECT_EQ(T->CursorPar, T->FirstPar);
    EXPECT_EQ(T->CursorPos, 2);
    EXPECT_EQ(T->SelStartPar, nullptr);
    T->Undo();
    EXPECT_EQ(Text(), "hello|big|world");
    // The last paragraph lost its own indent of 100 in the join, so undo has to bring back
    // paragraph properties as well as text. It is looked up again by index, since the pointers in
    // p date from before the deletion.
    EXPECT_EQ(ParAt(2)->IndentLeft, 100);
}

TEST_F(DeleteSelectionTest, WithinOneLineAndWithinOneParagraph) {
    auto p = Build({"abcdefgh"});
    Select(p[0], 2, p[0], 5);
    ASSERT_TRUE(T->DeleteSelection());
    EXPECT_EQ(Text(), "abfgh");
    T->Undo();
    EXPECT_EQ(Text(), "abcdefgh");
    // Two lines of one paragraph (wrapped at 5 characters).
    T->LayoutWidth = 50;
    T->UpdatePageMetrics();
    PTParagraph q = T->FirstPar;
    ASSERT_NE(q->FirstLine->Next, nullptr);
    PTLine second = LineAt(q, 1);
    // The expected text is put together from the lines the layout really produced, so the check
    // doesn't depend on where the wrap falls. The strings are copied now because the deletion
    // changes the lines.
    const std::string l0(q->FirstLine->Str()), l1(second->Str());
    std::string rest;
    for (PTLine l = second->Next; l; l = l->Next) rest += l->Str();
    T->SetSelectionMark(q, q->FirstLine, 0, 1);
    // The end mark is in the second line, at offset 1 of that line, which Select cannot express.
    T->SetSelectionMark(q, second, 1, 1);
    ASSERT_TRUE(T->DeleteSelection());
    EXPECT_EQ(Text(), l0.substr(0, 1) + l1.substr(1) + rest);
    T->Undo();
    EXPECT_EQ(Text(), "abcdefgh");
}

TEST_F(DeleteSelectionTest, ProtectedRunRefusesAndPutsTheCursorOnIt) {
    auto p = Build({"abcdef", "gh"});
    T->ProtectedProp = ppProtected;
    for (int i = 1; i <= 3; ++i) p[0]->FirstLine->Attrs[i].Style |= afsProtected;
    int told = 0;
    T->OnProtectedChange = [&](TObject*, const std::string&, int) { ++told; };
    Select(p[0], 2, p[1], 1);
    EXPECT_FALSE(T->DeleteSelection());
    EXPECT_EQ(Text(), "abcdef|gh");
    EXPECT_EQ(T->CursorPar, p[0]);
    // The cursor goes to the first protected character inside the selection, 2, not to the start
    // of the protected run at 1. The refusal doesn't call OnProtectedChange, keeps the selection
    // and leaves Busy cleared.
    EXPECT_EQ(T->CursorPos, 2);
    EXPECT_EQ(told, 0);
    EXPECT_NE(T->SelStartPar, nullptr);
    EXPECT_FALSE(T->Busy);
    // Selected text protected as a whole only with the option.
    Select(p[0], 1, p[0], 5);
    EXPECT_TRUE(T->DeleteSelection());
    EXPECT_EQ(Text(), "af|gh");
    T->ProtectedProp |= ppProtectSelectedTextToo;
    T->Undo();
    Select(p[0], 0, p[0], 5);
    EXPECT_FALSE(T->DeleteSelection());
    EXPECT_EQ(T->CursorPos, 1);
}

TEST_F(DeleteSelectionTest, BusyRefusesAndEveryExitFiresTheChange) {
    auto p = Build({"abc"});
    Select(p[0], 0, p[0], 2);
    T->Busy = true;
    Calls.clear();
    EXPECT_FALSE(T->DeleteSelection());
    EXPECT_EQ(Text(), "abc");
    T->Busy = false;
    // The selection outlived the refused attempt, so it is not set again. Calls was cleared before
    // that attempt, so the single "edit" counts for both attempts together.
    EXPECT_TRUE(T->DeleteSelection());
    EXPECT_EQ(Calls["edit"], 1);
    EXPECT_FALSE(T->Busy);
    EXPECT_FALSE(T->ProtectionSuspended);
}

TEST_F(DeleteSelectionTest, TablesWholeRowsGoPartsAreEmptied) {
    auto table = [&] {
        T->Clear();
        // Set again after Clear, so that the undo checks below don't depend on what Clear leaves
        // in the options.
        T->EditOptions |= wpActivateUndo;
        auto p = Build({"x", "a", "b", "c", "d", "y"});
        for (int i = 1; i <= 4; ++i) p[i]->Flags |= parTableCell;
        p[1]->Flags |= parCellHasNext;
        p[2]->Flags |= parCellHasPrev;
        p[3]->Flags |= parCellHasNext;
        p[4]->Flags |= parCellHasPrev;
        return p;
    };
    // Part of the table: from inside x into cell c; the cells between are emptied, the end
    // cells stay apart.
    auto p = table();
    Select(p[0], 0, p[3], 1);
    T->SetSelectionMark(p[0], p[0]->FirstLine, 0, 0);
    // The end is written straight into the fields because moving the mark between cells would mark
    // them, and the deletion would then go to OnClearMarkedPars instead of the path tested here.
    T->SelEndPar = p[3];
    T->SelEndLine = p[3]->FirstLine;
    T->SelEndPos = 1;
    ASSERT_TRUE(T->DeleteSelection());
    // x, a, b and c are emptied but remain as four paragraphs, hence the four separators before d.
    // Nothing is joined across a cell border, so the count stays at 6.
    EXPECT_EQ(Text(), "||||d|y");
    T->Undo();
    EXPECT_EQ(Text(), "x|a|b|c|d|y");
    EXPECT_EQ(T->ParagraphCount(), 6);
    // Whole rows: both rows' cells go as paragraphs.
    p = table();
    T->SetSelectionMark(p[1], p[1]->FirstLine, 0, 0);
    T->SelEndPar = p[4];
    T->SelEndLine = p[4]->FirstLine;
    T->SelEndPos = 1;
    ASSERT_TRUE(T->DeleteSelection());
    // All four cell paragraphs are gone and one empty paragraph stands between x and y. Undo must
    // bring back the table flag along with the text.
    EXPECT_EQ(Text(), "x||y");
    T->Undo();
    EXPECT_EQ(Text(), "x|a|b|c|d|y");
    EXPECT_TRUE(ParAt(3)->Flags & parTableCell);
}

TEST_F(DeleteSelectionTest, PositionedObjectsFollowTheirParagraphs) {
    auto p = Build({"a", "b", "c", "d"});
    PTTextObj onGone = T->AddTextObj(nullptr);
    PTTextObj later = T->AddTextObj(nullptr);
    onGone->Anchor = later->Anchor = 1;
    onGone->AnchorPar = 1;
    later->AnchorPar = 3;
    Select(p[0], 1, p[2], 0);
    ASSERT_TRUE(T->DeleteSelection());
    EXPECT_EQ(Text(), "ac|d");
    // AnchorPar is a paragraph index counted from 0. Paragraph 1 was deleted, so its object moves
    // to the joined paragraph 0; paragraph 3 is now paragraph 1, so its object moves down by two.
    EXPECT_EQ(onGone->AnchorPar, 0);
    EXPECT_EQ(later->AnchorPar, 1);
}

// Random selections deleted or restyled, against a plain string of characters with one
// style word each; every step is undone and must give back exactly what was there.
TEST_F(DeleteSelectionTest, DifferentialAgainstAPlainModel) {
    // The fixed seed gives the same steps on every run, so the round number in a failure message
    // is enough to find the case again.
    std::mt19937 rng(12345);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    struct Model {
        std::vector<std::string> pars;
        std::vector<std::vector<std::uint32_t>> styles;
    };
    // Lines are run together per paragraph, so a different wrap after an edit is no difference.
    // afsIsMarked is masked out because it reflects the selection, not the formatting.
    auto snapshot = [&] {
        Model m;
        for (PTParagraph q = T->FirstPar; q; q = q->Next) {
            m.pars.emplace_back();
            m.styles.emplace_back();
            for (PTLine l = q->FirstLine; l; l = l->Next)
                for (int i = 0; i < l->Length; ++i) {
                    m.pars.back() += static_cast<char>(l->Text[i]);
                    m.styles.back().push_back(l->Attrs[i].Style & ~afsIsMarked);
                }
        }
        return m;
    };
    std::vector<std::string> texts;
    for (int i = 0; i < 8; ++i) texts.push_back(std::string(1 + pick(14), static_cast<char>('a' + i)));
    Build(texts);
    // Narrow enough to wrap the longer paragraphs, so that ends also fall in later lines of a
    // paragraph.
    T->LayoutWidth = 60;
    T->UpdatePageMetrics();
    for (int round = 0; round < 150; ++round) {
        Model before = snapshot();
        // Absolute positions: characters plus one per paragraph end.
        int total = -1;
        // Starting at -1 takes off the end of the last paragraph, which has no break after it:
        // "ab" and "cd" give -1 + 3 + 3 = 5, the length of the flat text.
        for (auto& s : before.pars) total += static_cast<int>(s.size()) + 1;
        const int a = pick(total + 1), b = pick(total + 1);
        const int start = std::min(a, b), len = std::abs(a - b);
        if (len == 0) continue;
        // The model's answer, by flattening.
        std::string flat;
        std::vector<std::uint32_t> flatStyles;
        for (std::size_t i = 0; i < before.pars.size(); ++i) {
            if (i) {
                flat += '\r';
                // A dummy style for the break keeps flat and flatStyles at the same index.
                flatStyles.push_back(0);
            }
            flat += before.pars[i];
            flatStyles.insert(flatStyles.end(), before.styles[i].begin(), before.styles[i].end());
        }
        T->SetSelection(start, len);
        std::string sel;
        T->GetSelText(sel);
        ASSERT_EQ(sel, flat.substr(start, len)) << "round " << round;
        const bool restyle = pick(2) == 0;
        // Opens a group for this step, so that the single Undo below takes back this step and
        // nothing from an earlier round.
        T->NewUndoGroup();
        if (restyle) {
            TAttr st{};
            st.Style = afsBold;
            T->ApplyAttrToSelection(st, 0x0040);
            Model after = snapshot();
            std::string expectText;
            int k = 0;
            for (std::size_t i = 0; i < after.pars.size(); ++i) {
                // k runs over the flat text, so it has to step over the break before each
                // paragraph but the first. The selected range is half open: start is in it, start
                // + len is not.
                if (i) ++k;
                for (std::size_t j = 0; j < after.pars[i].size(); ++j, ++k) {
                    const bool inSel = k >= start && k < start + len;
                    const std::uint32_t want = flatStyles[k] | (inSel ? afsBold : 0u);
                    ASSERT_EQ(after.styles[i][j], want) << "round " << round << " at " << k;
                }
            }
        } else {
            ASSERT_TRUE(T->DeleteSelection());
            std::string expect = flat.substr(0, start) + flat.substr(start + len);
            Model after = snapshot();
            std::string got;
            for (std::size_t i = 0; i < after.pars.size(); ++i) got += (i ? "\r" : "") + after.pars[i];
            ASSERT_EQ(got, expect) << "round " << round;
        }
        T->Undo();
        Model undone = snapshot();
        ASSERT_EQ(undone.pars, before.pars) << "round " << round;
        ASSERT_EQ(undone.styles, before.styles) << "round " << round;
        // Keep some change for the next round now and then.
        if (pick(3) == 0) {
            T->SetSelection(start, len);
            T->DeleteSelection();
            // This deletion is meant to stay. Dropping its undo data starts the next round with an
            // empty history.
            T->FreeUndo();
        }
        // Too few paragraphs would leave little to join, so the text is built afresh.
        if (T->ParagraphCount() < 3) {
            T->Clear();
            T->EditOptions |= wpActivateUndo;
            Build(texts);
        }
    }
}

TEST_F(SelectionTest, ApplyingAttributes) {
    auto p = Build({"abcd", "ef"});
    T->CurrentAttr = WithSize(12);
    Select(p[0], 1, p[1], 1);
    T->ApplyAttrToSelection(WithSize(2), 0x0004);
    EXPECT_EQ(p[0]->FirstLine->Attrs[0].Size, 10);
    EXPECT_EQ(p[0]->FirstLine->Attrs[1].Size, 12);
    EXPECT_EQ(p[0]->FirstLine->Attrs[3].Size, 12);
    EXPECT_EQ(p[1]->FirstLine->Attrs[0].Size, 12);
    EXPECT_EQ(p[1]->FirstLine->Attrs[1].Size, 10);
    // The typing attribute takes the step once.
    EXPECT_EQ(T->CurrentAttr.Size, 14);
    // Read-only: only the typing attribute.
    T->ReadOnly = true;
    int told = 0;
    T->OnCharAttrChanged = [&](TObject*) { ++told; };
    T->ApplyAttrToSelection(WithSize(2), 0x0004);
    EXPECT_EQ(p[0]->FirstLine->Attrs[1].Size, 12);
    EXPECT_EQ(T->CurrentAttr.Size, 16);
    EXPECT_EQ(told, 1);
    // SetSelectionStyle with the empty set removes the basic styles but keeps protection.
    T->ReadOnly = false;
    p[0]->FirstLine->Attrs[1].Style = afsBold | afsProtected | afsBookmark | afsHidden;
    auto style = [&] { return p[0]->FirstLine->Attrs[1].Style & ~afsIsMarked; };
    // An empty set passed with true doesn't mean "add nothing": it clears bold, bookmark and
    // hidden here and leaves only the protection. A non-empty set is added with true and removed
    // with false.
    T->SetSelectionStyle(0, true);
    EXPECT_EQ(style(), afsProtected);
    T->SetSelectionStyle(afsItalic, true);
    EXPECT_EQ(style(), afsProtected | afsItalic);
    T->SetSelectionStyle(afsItalic, false);
    EXPECT_EQ(style(), afsProtected);
}

// Bold or a size over a long selection measures each run of characters that ends up in one
// attribute once, not every character, and leaves every character measured as a full
// re-measure measures it. Paragraphs of runs in two sizes, one run bold already.
TEST_F(SelectionTest, AttributesOverALongSelectionMeasureEachRunOnce) {
    constexpr int n = 150;
    const std::string text = "aaaaabbbbbcccccdddddeeeeefffffggggghhhhhiiiiijjjjj";
    struct Case {
        const char* Name;
        TAttr Attr;
        std::uint16_t Mask;
    };
    TAttr bold{};
    bold.Style = afsBold;
    for (const Case& c : {Case{"bold", bold, 0x0040}, Case{"size", WithSize(2), 0x0004}}) {
        SCOPED_TRACE(c.Name);
        T->Clear();
        std::vector<std::string> texts(n, text);
        auto pars = Build(texts);
        for (PTParagraph p : pars)
            for (int i = 0; i < p->FirstLine->Length; ++i) {
                // Groups of five characters alternate between sizes 10 and 14, matching the letter
                // groups of the text. The fifth group, 20 to 24, is also italic.
                p->FirstLine->Attrs[i].Size = static_cast<std::uint8_t>(i / 5 % 2 ? 14 : 10);
                if (i >= 20 && i < 25) p->FirstLine->Attrs[i].Style |= afsItalic;
            }
        // The attributes were written directly, so the text is measured here first; the counter is
        // reset afterwards to count only what applying the attribute costs.
        T->ReformatAll();
        Select(pars.front(), 2, pars.back(), static_cast<int>(text.size()) - 2);
        T->CharMetricsCount = 0;
        T->ApplyAttrToSelection(c.Attr, c.Mask);
        // 150 paragraphs of 50 characters are 7500 characters, so the limit is 3750. One measure
        // per group of five would be about 1500.
        EXPECT_LT(T->CharMetricsCount, n * static_cast<int>(text.size()) / 2) << "one measure per character";
        std::vector<TAttr> applied;
        for (PTParagraph p : pars)
            for (PTLine l = p->FirstLine; l; l = l->Next) {
                applied.insert(applied.end(), l->Attrs.get(), l->Attrs.get() + l->Length);
                // The measures are wiped once they have been copied, so that an old value cannot
                // pass for a fresh one in the comparison.
                for (int i = 0; i < l->Length; ++i) l->Attrs[i].Width = l->Attrs[i].Height = l->Attrs[i].Ascent = 0;
            }
        T->ReformatAll();
        std::vector<TAttr> remeasured;
        for (PTParagraph p : pars)
            for (PTLine l = p->FirstLine; l; l = l->Next)
                remeasured.insert(remeasured.end(), l->Attrs.get(), l->Attrs.get() + l->Length);
        ASSERT_EQ(applied.size(), remeasured.size());
        for (std::size_t k = 0; k < applied.size(); ++k) ASSERT_EQ(applied[k], remeasured[k]) << "at " << k;
        // Paragraph 3 is selected in full and character 22 is in the italic group: the bold case
        // must add to italic, and the size case must leave the style as it was.
        EXPECT_EQ(pars[3]->FirstLine->Attrs[22].Style & (afsBold | afsItalic), c.Mask == 0x0040 ? afsBold | afsItalic : afsItalic);
    }
}

}  // namespace
