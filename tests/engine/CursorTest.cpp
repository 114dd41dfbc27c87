// Cursor movement by character, word, line, page and to the ends of the text, through
// table cells, with the wanted column, zero-width characters and the extension frame.
#include "tests/engine/ViewFixture.h"

namespace {

class CursorTest : public ViewFixture {
protected:
    void At(PTParagraph p, int line, int pos) {
        T->CursorPar = p;
        T->CursorLine = LineAt(p, line);
        T->CursorPos = pos;
    }
};

TEST_F(CursorTest, CodesAboveElevenOnlyClearTheSelection) {
    auto p = Build({"hello", "world"});
    T->SetSelection(1, 3);
    At(p[0], 0, 2);
    T->MoveCursor(12, false);
    EXPECT_EQ(T->SelStartPar, nullptr);
    EXPECT_EQ(T->CursorPos, 2);
}

TEST_F(CursorTest, CharacterStepsCrossLineAndParagraphEnds) {
    auto p = Build({"ab", "cd"});
    At(p[1], 0, 0);
    T->MoveCursor(6, false);
    EXPECT_EQ(T->CursorPar, p[0]);
    EXPECT_EQ(T->CursorPos, 2);
    T->MoveRight(1, false, true);
    EXPECT_EQ(T->CursorPar, p[1]);
    EXPECT_EQ(T->CursorPos, 0);
    T->MoveRight(2, false, true);
    EXPECT_EQ(T->CursorPos, 2);
    T->MoveRight(1, false, true);   // the end of the text
    EXPECT_EQ(T->CursorPos, 2);
    At(p[0], 0, 0);
    T->MoveLeft(1, false, true);
    EXPECT_EQ(T->CursorPar, p[0]);
    EXPECT_EQ(T->CursorPos, 0);
}

TEST_F(CursorTest, ZeroWidthCharactersAreNoStop) {
    auto p = Build({"abXYcd"});
    for (int i : {2, 3}) p[0]->FirstLine->Attrs[i].Width = 0;
    struct Case {
        int from;
        bool right, program;
        int to;
    } cases[] = {{1, true, false, 4}, {2, true, false, 4}, {4, false, false, 1}, {1, true, true, 2}, {4, false, true, 3}};
    for (const Case& c : cases) {
        T->ProgramInput = c.program;
        At(p[0], 0, c.from);
        if (c.right) T->MoveRight(1, false, true);
        else T->MoveLeft(1, false, true);
        EXPECT_EQ(T->CursorPos, c.to) << c.from << (c.right ? " right" : " left");
    }
}

// Steps of more than one character go on over line and paragraph changes in both
// directions, and never stop between a character and its combining marks.
TEST_F(CursorTest, CharacterStepsGoOnOverLineChangesAndClusters) {
    auto p = Build({"ab", "c\xA1\xD4\xE8" "d", "wrapped text wrapped text wrapped text wrapped text"});
    ASSERT_NE(p[2]->FirstLine->Next, nullptr);
    const int firstLen = p[2]->FirstLine->Length;
    struct Case {
        int par, line, pos;
        bool right;
        int n;
        int toPar, toLine, toPos;
    } cases[] = {
        {1, 0, 1, false, 3, 0, 0, 1},              // over the paragraph start, on to "a|b"
        {1, 0, 0, false, 1, 0, 0, 2},              // one step ends at the line above's end
        {1, 0, 1, true, 1, 1, 0, 4},               // over the whole cluster
        {1, 0, 4, false, 1, 1, 0, 1},
        {1, 0, 5, false, 2, 1, 0, 1},
        {0, 0, 2, true, 3, 1, 0, 4},               // paragraph change, "c", the cluster
        {2, 1, 0, false, 2, 2, 0, firstLen - 1},   // the wrap is a step too
        {2, 0, firstLen - 1, true, 2, 2, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.par) + "/" + std::to_string(c.line) + "/" + std::to_string(c.pos) +
                     (c.right ? " right " : " left ") + std::to_string(c.n));
        for (const bool extend : {false, true}) {
            T->MoveCursor(12, false);
            At(p[c.par], c.line, c.pos);
            if (c.right) T->MoveRight(c.n, extend, true);
            else T->MoveLeft(c.n, extend, true);
            EXPECT_EQ(T->CursorPar, p[c.toPar]);
            EXPECT_EQ(T->CursorLine, LineAt(p[c.toPar], c.toLine));
            EXPECT_EQ(T->CursorPos, c.toPos);
        }
    }
}

TEST_F(CursorTest, WordSteps) {
    auto p = Build({"hello world foo"});
    struct Case {
        int from;
        std::uint8_t code;
        int to;
    } cases[] = {{1, 11, 6}, {5, 11, 12}, {11, 10, 6}, {6, 10, 0}, {15, 10, 12}, {13, 10, 12}, {0, 11, 6}};
    for (const Case& c : cases) {
        At(p[0], 0, c.from);
        T->MoveCursor(c.code, false);
        EXPECT_EQ(T->CursorPos, c.to) << "from " << c.from << " code " << int(c.code);
    }
    // A blank before the word: it starts one further.
    auto q = Build({" ab"});
    At(q[0], 0, 3);
    T->MoveWordLeft(1, false, true);
    EXPECT_EQ(T->CursorPos, 1);
    // Thai letters count as letters.
    auto th = Build({"\xA1\xA2 \xA3"});
    At(th[0], 0, 0);
    T->MoveWordRight(1, false, true);
    EXPECT_EQ(T->CursorPos, 3);
}

TEST_F(CursorTest, WordLeftAtAContinuationLineStartGoesUp) {
    T->LayoutWidth = 60;
    T->UpdatePageMetrics();
    auto p = Build({"aaaa bbbb"});
    ASSERT_NE(p[0]->FirstLine->Next, nullptr);
    At(p[0], 1, 0);
    T->MoveWordLeft(1, false, true);
    EXPECT_EQ(T->CursorLine, p[0]->FirstLine);
    EXPECT_EQ(T->CursorPos, p[0]->FirstLine->Length);
}

TEST_F(CursorTest, VerticalMovesKeepTheWantedColumn) {
    auto p = Build({"abcdefgh", "ab", "abcdefgh"});
    At(p[0], 0, 6);
    T->ShowCursor();
    T->MoveCursor(9, false);
    EXPECT_EQ(T->CursorPar, p[1]);
    EXPECT_EQ(T->CursorPos, 2);
    T->MoveCursor(9, false);
    EXPECT_EQ(T->CursorPar, p[2]);
    EXPECT_EQ(T->CursorPos, 6);
    T->MoveCursor(8, false);
    T->MoveCursor(8, false);
    EXPECT_EQ(T->CursorPar, p[0]);
    EXPECT_EQ(T->CursorPos, 6);
    // A horizontal move starts a new column.
    T->MoveCursor(6, false);
    T->MoveCursor(9, false);
    T->MoveCursor(9, false);
    EXPECT_EQ(T->CursorPos, 5);
    T->MoveCursor(9, false);   // last line: stays
    EXPECT_EQ(T->CursorPar, p[2]);
}

TEST_F(CursorTest, SpreadsheetMovesBetweenRows) {
    auto p = Build({"before", "a1", "b1", "a2", "b2xx", "after"});
    for (int i = 1; i <= 4; ++i) p[i]->Flags |= parTableCell;
    p[1]->Flags |= parCellHasNext;
    p[2]->Flags |= parCellHasPrev;
    p[3]->Flags |= parCellHasNext;
    p[4]->Flags |= parCellHasPrev;
    T->EditOptions |= wpSpreadsheetCursorMovement;
    At(p[4], 0, 3);
    T->MoveCursor(8, false);
    EXPECT_EQ(T->CursorPar, p[2]);
    EXPECT_EQ(T->CursorPos, 2);   // kept, limited to the line
    T->MoveCursor(8, false);      // no row above: out of the table
    EXPECT_EQ(T->CursorPar, p[0]);
    At(p[2], 0, 1);
    T->MoveCursor(9, false);
    EXPECT_EQ(T->CursorPar, p[4]);
    EXPECT_EQ(T->CursorPos, 1);
    T->MoveCursor(9, false);      // below the last row
    EXPECT_EQ(T->CursorPar, p[5]);
    EXPECT_EQ(T->CursorPos, 0);
}

TEST_F(CursorTest, TextStartEndAndExtension) {
    auto p = Build({"hello", "world"});
    At(p[0], 0, 2);
    T->MoveCursor(5, true);
    EXPECT_EQ(T->CursorPar, p[1]);
    EXPECT_EQ(T->CursorPos, 5);
    std::string s;
    T->GetSelText(s);
    EXPECT_EQ(s, "llo\rworld");
    T->MoveCursor(0, true);
    T->GetSelText(s);
    EXPECT_EQ(s, "llo\r");
    T->MoveCursor(4, false);
    EXPECT_EQ(T->SelStartPar, nullptr);
    EXPECT_FALSE(T->SelAnchorSet);
    EXPECT_EQ(T->CursorPar, p[0]);
    EXPECT_EQ(T->CursorPos, 0);
    T->MoveCursor(1, false);
    EXPECT_EQ(T->CursorPos, 5);
}

TEST_F(CursorTest, AnExtensionAfterAClearedSelectionStartsAtTheCursor) {
    auto p = Build({"hello"});
    std::string s;
    for (const bool right : {true, false}) {
        SCOPED_TRACE(right ? "right" : "left");
        At(p[0], 0, right ? 1 : 4);
        if (right) T->MoveRight(2, true, true);
        else T->MoveLeft(2, true, true);
        T->GetSelText(s);
        EXPECT_EQ(s, right ? "el" : "ll");
        // Esc clears the selection without a cursor move.
        T->SetSelectionMark(nullptr, nullptr, 0, 0);
        if (right) T->MoveRight(1, true, true);
        else T->MoveLeft(1, true, true);
        T->GetSelText(s);
        EXPECT_EQ(s, right ? "l" : "e");
        T->MoveCursor(12, false);
    }
}

TEST_F(CursorTest, PageKeys) {
    auto p = BuildLines(62);
    // Without the option the page keys scroll and the cursor stays.
    T->MoveCursor(3, false);
    EXPECT_EQ(T->VertScroll, 300);
    EXPECT_EQ(T->CursorPar, p[0]);
    T->VertScroll = 100;
    T->MoveCursor(2, false);
    EXPECT_EQ(T->VertScroll, 0);
    // With it the cursor moves a view at a time; on the last page to the text end.
    T->EditOptions |= wpMoveCPOnPageUpDown;
    At(p[0], 0, 1);
    T->MoveCursor(3, true);
    EXPECT_EQ(T->CursorPar, p[18]);
    EXPECT_EQ(T->CursorPos, 1);
    for (int k = 0; k < 4; ++k) T->MoveCursor(3, true);
    EXPECT_EQ(T->CursorPar, p[61]);
    EXPECT_EQ(T->CursorPos, 3);
    int start = 0, length = 0;
    ASSERT_TRUE(T->GetSelStartLength(start, length));
    EXPECT_EQ(start, 1);
    T->MoveCursor(2, false);
    EXPECT_EQ(T->CursorPar, p[42]);   // the line that fills the view
}

TEST_F(CursorTest, BlockedCursorDoesNotMove) {
    auto p = Build({"hello", "world"});
    At(p[0], 0, 2);
    T->OptionFlags |= wpoCursorBlocked;
    for (std::uint8_t code = 0; code <= 11; ++code) T->MoveCursor(code, code % 2 == 0);
    T->MoveLeft(1, false, true);
    T->MoveDown(1, false, true, true);
    T->MoveWordRight(1, false, true);
    EXPECT_EQ(T->CursorPar, p[0]);
    EXPECT_EQ(T->CursorPos, 2);
    EXPECT_EQ(T->VertScroll, 0);
}

TEST_F(CursorTest, TypingAttributeComesFromBesideTheCursor) {
    auto p = Build({"abc", ""});
    T->Header.RichText = true;
    p[0]->FirstLine->Attrs[1].Style = afsBold;
    p[0]->FirstLine->Attrs[2].Style = afsItalic | afsHidden;
    At(p[0], 0, 1);
    T->MoveRight(1, false, true);
    EXPECT_EQ(T->CurrentAttr.Style, afsBold);
    T->MoveRight(1, false, true);
    EXPECT_EQ(T->CurrentAttr.Style, afsItalic);   // hidden is never typed
    T->MoveDown(1, false, true, false);           // an empty paragraph: from the one before
    EXPECT_EQ(T->CursorPar, p[1]);
    EXPECT_EQ(T->CurrentAttr.Style, afsItalic);
}

}  // namespace
