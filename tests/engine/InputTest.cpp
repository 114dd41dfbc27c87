// Typing through InputString: characters, the command codes, undo records, the repaint
// classes and the paths that must not lose text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/WPUndo.h"
#include "ViewFixture.h"

namespace {

// Counts the text's callbacks in Calls under short keys, so a test can check how many undo saves,
// new paragraphs and margin paints an input caused. Undo is switched on and the typing attribute
// set to Plain() before each test.
class InputTest : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        T->EditOptions |= wpActivateUndo;
        T->SaveForUNDO = [this](TObject*) { ++Calls["saveForUndo"]; };
        T->OnNewParCreatedEvent = [this](TObject*) { ++Calls["newPar"]; };
        T->OnPaintMargins = [this](TObject*) { ++Calls["margins"]; };
        T->CurrentAttr = Plain();
    }

    // Type hands the whole string to one InputString call, while Key sends a single character. The
    // difference matters: a longer string leaves repainting and renumbering undone, so tests of
    // the repaint class go through Key.
    void Type(const std::string& s) { T->InputString(s); }
    void Key(char c) { T->InputString(std::string(1, c)); }

    // Sets the three cursor fields directly and touches neither the selection nor the typing
    // attribute. pos counts from the start of the given line, not of the paragraph.
    void CursorTo(int par, int line, int pos) {
        T->CursorPar = ParAt(par);
        T->CursorLine = LineAt(T->CursorPar, line);
        T->CursorPos = pos;
    }

    // The undo stack, newest first, as (paragraph index, op, kind).
    std::vector<std::vector<int>> UndoRecords() const {
        std::vector<std::vector<int>> out;
        for (PTUndoRec r = T->UndoStack; r; r = r->Older) out.push_back({r->ParNumber, r->Op, r->Kind});
        return out;
    }

    // Text and paragraph flags (without the layout's marks).
    std::string Snapshot() const {
        // Two plain paragraphs give "ab|cd #0,0,". The mask lets a comparison before and after
        // Undo notice a lost page break or cell flag without tripping over flags that layout sets.
        std::string s = Text() + " #";
        for (PTParagraph p = T->FirstPar; p; p = p->Next)
            s += std::to_string(p->Flags & (parPageBreak | parTableCell | parCellHasNext | parCellHasPrev)) + ",";
        return s;
    }

    // Turns the cursor into an offset within its paragraph, so a result can be checked without
    // knowing where the text wraps. The walk has no null test: CursorLine must be a line of
    // CursorPar.
    int CursorOffset() const {
        int n = 0;
        for (PTLine l = T->CursorPar->FirstLine; l != T->CursorLine; l = l->Next) n += l->Length;
        return n + T->CursorPos;
    }
};

TEST_F(InputTest, TypedCharactersGoInAtTheCursorAndRecordOneUndoStepPerParagraph) {
    Build({"ab", "cd"});
    CursorTo(0, 0, 1);
    Key('x');
    Key('y');
    Key('z');
    // The three keys move the cursor from 1 to 4 but share one undo record, because LastUndoPar
    // still names the paragraph that was saved for the first of them.
    EXPECT_EQ(Text(), "axyzb|cd");
    EXPECT_EQ(T->CursorPos, 4);
    EXPECT_EQ(Calls["saveForUndo"], 1);
    EXPECT_EQ(T->LastUndoPar, ParAt(0));
    EXPECT_EQ(UndoRecords(), (std::vector<std::vector<int>>{{0, undoText, wpuInput}}));
    CursorTo(1, 0, 0);
    Key('w');
    EXPECT_EQ(Calls["saveForUndo"], 2);
    EXPECT_EQ(Text(), "axyzb|wcd");
    T->NewUndoGroup();
    // One Undo takes back the typing in both paragraphs: moving the cursor between them made a
    // second record but did not start a second step.
    T->Undo();
    EXPECT_EQ(Text(), "ab|cd");
}

TEST_F(InputTest, OneCharacterWithoutNewBreaksRepaintsOnlyItsLine) {
    Build({"one", "two", "three"});
    CursorTo(1, 0, 3);
    const int before = T->PaintedLineCount;
    Key('s');
    EXPECT_EQ(T->LastRepaintClass, TWPRTFTextInput::wprcChangedLines);
    EXPECT_EQ(T->PaintedLineCount - before, 1);
    EXPECT_EQ(Calls["margins"], 1);
    // Painting takes the changed mark off the line again; if it stayed, a later repaint of changed
    // lines would draw this line once more.
    EXPECT_EQ(ParAt(1)->FirstLine->Flags & lnChanged, 0);
    EXPECT_EQ(Text(), "one|twos|three");
}

TEST_F(InputTest, EnterSplitsTheParagraphAndRepaintsTheView) {
    Build({"hello world"});
    CursorTo(0, 0, 5);
    Key('\r');
    EXPECT_EQ(T->LastRepaintClass, TWPRTFTextInput::wprcView);
    EXPECT_EQ(Text(), "hello| world");
    EXPECT_EQ(T->CursorPar, ParAt(1));
    EXPECT_EQ(T->CursorPos, 0);
    EXPECT_EQ(T->CaretX, T->CharX(T->CursorPar, T->CursorLine, 0));
    EXPECT_EQ(Calls["newPar"], 1);
    EXPECT_EQ(Calls["saveForUndo"], 1);
    // Enter leaves no paragraph remembered as already saved, which is why the second Enter below
    // counts as another undo save.
    EXPECT_EQ(T->LastUndoPar, nullptr);
    // Newest first: the paragraph as it was before the split was recorded first, then the inserted
    // one. Undo therefore removes the new paragraph before it gives the old one its full text
    // back.
    EXPECT_EQ(UndoRecords(), (std::vector<std::vector<int>>{{0, undoInserted, wpuInput}, {0, undoParAndText, wpuInput}}));
    Key('\r');
    EXPECT_EQ(Calls["saveForUndo"], 2);   // every Enter
    T->Undo();
    EXPECT_EQ(Text(), "hello world");
}

TEST_F(InputTest, EnterAtTheStartOfTheTextAddsAnEmptyFirstParagraph) {
    auto pars = Build({"abc", "def"});
    // A flag on the old first paragraph shows that the new one put before it does not inherit its
    // properties.
    pars[0]->Flags |= parKeepTogether;
    Key('\r');
    EXPECT_EQ(Text(), "|abc|def");
    EXPECT_EQ(T->FirstPar->Flags, 0);
    // The old paragraph object keeps its text and the cursor and merely moves to index 1. Nothing
    // in it changed, so a single undoInserted record is enough.
    EXPECT_EQ(T->CursorPar, pars[0]);
    EXPECT_EQ(ParAt(1), pars[0]);
    EXPECT_EQ(Calls["newPar"], 1);
    EXPECT_EQ(UndoRecords(), (std::vector<std::vector<int>>{{0, undoInserted, wpuInput}}));
    // Layout goes on from the new first paragraph.
    EXPECT_EQ(pars[0]->FirstLine->Y, T->FirstPar->FirstLine->Height);
    T->Undo();
    EXPECT_EQ(Text(), "abc|def");
}

// Each case names the cursor before the key, then the expected text and cursor. The expected
// offset counts within the paragraph: joining "ab" and "cd" leaves the cursor at 2, where "ab"
// ended.
TEST_F(InputTest, BackspaceCases) {
    struct Case {
        const char* name;
        std::vector<std::string> pars;
        int par, line, pos;
        std::string text;
        int cursorPar, cursorOffset;
    };
    const std::vector<Case> cases = {
        {"start of the text", {"ab", "cd"}, 0, 0, 0, "ab|cd", 0, 0},
        {"inside a line", {"ab", "cd"}, 1, 0, 1, "ab|d", 1, 0},
        {"start of a paragraph joins", {"ab", "cd"}, 1, 0, 0, "abcd", 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp is run again by hand so that a case does not start with the text and undo records
        // of the one before it.
        SetUp();
        Build(c.pars);
        CursorTo(c.par, c.line, c.pos);
        const std::string before = Snapshot();
        Key('\b');
        EXPECT_EQ(Text(), c.text);
        EXPECT_EQ(T->CursorPar, ParAt(c.cursorPar));
        EXPECT_EQ(CursorOffset(), c.cursorOffset);
        T->NewUndoGroup();
        T->Undo();
        EXPECT_EQ(Snapshot(), before);
    }
}

TEST_F(InputTest, BackspaceAtTheStartOfAContinuationLineRemovesTheBlankAboveAndCanBeUndone) {
    // 40 characters a line: the paragraph wraps after "aaaa ".
    const std::string a(35, 'a'), b(20, 'b');
    Build({a + " " + b});
    ASSERT_NE(ParAt(0)->FirstLine->Next, nullptr);
    CursorTo(0, 1, 0);
    Key('\b');
    EXPECT_EQ(Text(), a + b);
    EXPECT_EQ(T->LastRepaintClass, TWPRTFTextInput::wprcView);
    T->Undo();
    EXPECT_EQ(Text(), a + " " + b);
}

TEST_F(InputTest, BackspaceAtTheStartOfACellChangesNothing) {
    Build({"x", "cell", "y"});
    // Backspace at a paragraph start normally joins it to the one above. For a table cell that
    // would merge the cell's text into "x", so the key must do nothing.
    ParAt(1)->Flags |= parTableCell;
    CursorTo(1, 0, 0);
    Key('\b');
    EXPECT_EQ(Text(), "x|cell|y");
}

TEST_F(InputTest, DeleteAtAnInnerLineEndRemovesOneCharacterAndUndoesWithoutADuplicate) {
    const std::string a(35, 'a'), b(20, 'b');
    Build({a + " " + b, "next"});
    PTLine first = ParAt(0)->FirstLine;
    ASSERT_NE(first->Next, nullptr);
    // Position 36 is the end of the first line but not of the paragraph. Delete must take the
    // first b from the next line, and must not treat this as a paragraph join, which would pull in
    // "next".
    CursorTo(0, 0, first->Length);
    const std::string before = Text();
    Key('\x7f');
    EXPECT_EQ(Text(), a + " " + b.substr(1) + "|next");
    EXPECT_EQ(UndoRecords(), (std::vector<std::vector<int>>{{0, undoText, wpuDelete}}));
    T->Undo();
    EXPECT_EQ(Text(), before);
}

TEST_F(InputTest, DeleteAtAParagraphEndJoinsAndUndoGivesBothBack) {
    auto pars = Build({"ab", "cd", "ef"});
    // The page break sits on the paragraph that disappears in the join. Snapshot includes that
    // flag, so Undo has to restore the properties along with the text.
    pars[1]->Flags |= parPageBreak;
    CursorTo(0, 0, 2);
    const std::string before = Snapshot();
    Key('\x7f');
    EXPECT_EQ(Text(), "abcd|ef");
    // Both records carry index 0: the removed paragraph is filed under the one it was joined to,
    // not under its own former index 1.
    EXPECT_EQ(UndoRecords(), (std::vector<std::vector<int>>{{0, undoParAndText, wpuDelete}, {0, undoDeleted, wpuDelete}}));
    T->Undo();
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(InputTest, DeleteAtTheEndOfTheTextKeepsTheTextAndClearsThePropertiesUndoably) {
    auto pars = Build({"ab", "cd"});
    pars[1]->BorderSides = 0x1F;
    pars[1]->Shading = 20;
    pars[1]->Flags |= parPageBreak;
    CursorTo(1, 0, 2);
    // No paragraph follows, so there is nothing to join. The key instead strips borders, shading
    // and the page break from the last paragraph, and that change needs an undo record although no
    // text is lost.
    Key('\x7f');
    EXPECT_EQ(Text(), "ab|cd");
    EXPECT_EQ(pars[1]->BorderSides, 0);
    EXPECT_EQ(pars[1]->Shading, 0);
    EXPECT_EQ(pars[1]->Flags & parPageBreak, 0);
    T->Undo();
    EXPECT_EQ(pars[1]->BorderSides, 0x1F);
    EXPECT_EQ(pars[1]->Shading, 20);
    EXPECT_NE(pars[1]->Flags & parPageBreak, 0);
}

TEST_F(InputTest, DeleteAtTheEndOfAFinalTableCellKeepsTheCell) {
    auto pars = Build({"ab", "cd"});
    pars[0]->Flags |= parTableCell | parCellHasNext;
    pars[1]->Flags |= parTableCell | parCellHasPrev;
    // Makes sure the cell has a table record before the key is pressed; otherwise the last check
    // could not show that Delete kept it.
    T->GetParObjectTable(pars[1]);
    CursorTo(1, 0, 2);
    Key('\x7f');
    EXPECT_EQ(pars[1]->Flags & (parTableCell | parCellHasPrev), parTableCell | parCellHasPrev);
    EXPECT_NE(TWPRTFTextPaint::FindParObjectTable(pars[1]), nullptr);
}

TEST_F(InputTest, PageBreakAtALineStartTogglesAndInsideALineSplits) {
    Build({"abcd"});
    Key('\f');
    EXPECT_NE(ParAt(0)->Flags & parPageBreak, 0);
    EXPECT_EQ(T->LastRepaintClass, TWPRTFTextInput::wprcView);
    Key('\f');
    EXPECT_EQ(ParAt(0)->Flags & parPageBreak, 0);
    // Inside a line the break needs a paragraph to sit on, so the text is split and the flag goes
    // to the second half, leaving "ab" without one.
    CursorTo(0, 0, 2);
    Key('\f');
    EXPECT_EQ(Text(), "ab|cd");
    EXPECT_EQ(ParAt(0)->Flags & parPageBreak, 0);
    EXPECT_NE(ParAt(1)->Flags & parPageBreak, 0);
    // The cursor is at the end of "ab", so Enter puts an empty paragraph at index 1 and "cd" with
    // its break moves on to index 2. The check reads the new paragraph.
    CursorTo(0, 0, 2);
    Key('\r');   // a plain Enter gives no break
    EXPECT_EQ(ParAt(1)->Flags & parPageBreak, 0);
}

TEST_F(InputTest, IgnoredLineFeedsAndTheHiddenTypingAttribute) {
    Build({""});
    T->IgnoreLineFeed = true;
    // The carriage return alone splits the text; the line feed after it is dropped, so the pair
    // gives one new paragraph and not two.
    Type("a\r\nb");
    EXPECT_EQ(Text(), "a|b");
    T->IgnoreLineFeed = false;
    T->CurrentAttr.Style |= afsHidden;
    // UpdateInsertPointAttr clears afsHidden after each input: set it for each.
    Key('h');
    EXPECT_EQ(Text(), "a|b");
    T->CurrentAttr.Style |= afsHidden;
    // A hidden typing attribute blocks keys from the user, but not input marked as coming from the
    // program.
    T->ProgramInput = true;
    Key('h');
    T->ProgramInput = false;
    EXPECT_EQ(Text(), "a|bh");
}

TEST_F(InputTest, LongStringsAreNeitherRepaintedNorRenumberedHere) {
    Build({"x"});
    CursorTo(0, 0, 1);
    const int before = T->PaintedLineCount;
    // Set beforehand so the test can see that a string of several characters leaves the pending
    // renumbering to the caller, as it does the painting. The cursor still advances, from 1 to 8.
    T->NumberingPending = true;
    Type("abc def");
    EXPECT_EQ(Text(), "xabc def");
    EXPECT_EQ(T->PaintedLineCount, before);
    EXPECT_TRUE(T->NumberingPending);
    EXPECT_EQ(T->CursorPos, 8);
}

TEST_F(InputTest, ARunIsMeasuredAlsoWhenItsLastCharacterIsRefused) {
    auto pars = Build({"ab"});
    T->ProtectedProp |= ppProtected;
    pars[0]->FirstLine->Attrs[1].Style |= afsProtected;
    // Index 2 is the attribute entry just past the two characters. Entries up to and including
    // Length are in use, and protection is set on that one too.
    pars[0]->FirstLine->Attrs[2].Style |= afsProtected;
    CursorTo(0, 0, 1);
    Type("xyz");   // x and y go in before the protected b; z is refused at it
    // A character that was not measured would still have width 0. This fails if refusing z makes
    // the input return before it measures x and y.
    for (int i = 0; i < pars[0]->FirstLine->Length; ++i) EXPECT_GT(pars[0]->FirstLine->Attrs[i].Width, 0) << i;
}

TEST_F(InputTest, TypingOverASelectionReplacesItAndRepaintsTheView) {
    Build({"hello world"});
    T->SetSelection(0, 5);
    Key('J');
    EXPECT_EQ(Text(), "J world");
    EXPECT_EQ(T->LastRepaintClass, TWPRTFTextInput::wprcView);
    EXPECT_EQ(T->SelStartPar, nullptr);
}

// A keystroke over a selection belongs to the step its caller opened: one Undo takes back
// the typing before it, the deletion and the key together, and leaves nothing behind.
TEST_F(InputTest, AKeyOverASelectionStaysInTheCallersUndoStep) {
    struct Case {
        char key;
        int from, to;   // the selection, as absolute positions after the typed "x"
        const char* after;
    };
    // After the x the text is "xabc|de", and a paragraph end counts as one position. Selecting 1
    // to 3 covers "ab"; 2 to 5 covers "bc" and the paragraph end, so Delete joins to "xade" and
    // Enter splits again at the same place.
    const Case cases[] = {
        {'y', 1, 3, "xyc|de"}, {'\b', 1, 3, "xc|de"}, {'\x7f', 2, 5, "xade"}, {'\r', 2, 5, "xa|de"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        T->Clear();
        T->FreeUndo();
        Build({"abc", "de"});
        T->NewUndoGroup();
        Key('x');
        T->SetSelection(c.from, c.to - c.from);
        Key(c.key);
        EXPECT_EQ(Text(), c.after);
        T->Undo();
        EXPECT_EQ(Text(), "abc|de");
        EXPECT_EQ(T->UndoStack, nullptr);
    }
}

TEST_F(InputTest, NothingHappensOnAReadOnlyBusyOrBlockedText) {
    Build({"ab"});
    T->ReadOnly = true;
    // Each switch is turned off again before the next is set, so each of the three has to stop the
    // key on its own.
    Key('x');
    T->ReadOnly = false;
    T->Busy = true;
    Key('x');
    T->Busy = false;
    T->OptionFlags |= wpoCursorBlocked;
    Key('x');
    EXPECT_EQ(Text(), "ab");
}

// An empty line that is not its paragraph's only one takes the paragraph's attribute: the
// re-wrap after an edit and a full layout agree.
TEST_F(InputTest, AnEmptiedLineMeasuresAsInAFullLayout) {
    // Without scaling, lines of different font sizes would be equally high and the comparison of
    // heights could not fail. The size 28 below is the typing attribute's, not the paragraphs'.
    Dev.ScaleWithFont = true;
    Build({"abc", "", "", "", "xyz"});
    CursorTo(1, 0, 0);
    T->CurrentAttr.Size = 28;
    Key('\x7f');
    const std::int32_t edited = T->TextHeight;
    std::vector<int> heights;
    for (PTParagraph p = T->FirstPar; p; p = p->Next) heights.push_back(p->FirstLine->Height);
    T->ReformatAll();
    EXPECT_EQ(T->TextHeight, edited);
    std::vector<int> full;
    for (PTParagraph p = T->FirstPar; p; p = p->Next) full.push_back(p->FirstLine->Height);
    EXPECT_EQ(heights, full);
}

// An empty paragraph is as high as its own attribute, after Enter with a typing attribute of
// another size and after a full layout alike.
TEST_F(InputTest, AnEmptyParagraphKeepsItsAttributesHeightInAFullLayout) {
    Dev.ScaleWithFont = true;
    T->SetCanvas(Cv.get());
    for (const int size : {8, 28}) {
        SCOPED_TRACE(size);
        T->Clear();
        Build({"abc", "xyz"});
        CursorTo(0, 0, 3);
        T->CurrentAttr.Size = static_cast<std::uint8_t>(size);
        Key('\r');
        ASSERT_EQ(Text(), "abc||xyz");
        // MulDiv rounds to the nearest: size 8 gives 11 pixels and size 28 gives 37.
        const int expected = MulDiv(size, 96, 72);   // the font's pixel height, as the device scales it
        EXPECT_EQ(ParAt(1)->FirstLine->Height, expected);
        const std::int32_t edited = T->TextHeight;
        T->ReformatAll();
        EXPECT_EQ(ParAt(1)->FirstLine->Height, expected);
        EXPECT_EQ(T->TextHeight, edited);
    }
}

TEST_F(InputTest, TheChainIndexFollowsEditsWithoutCounting) {
    BuildLines(30);
    for (int k : {25, 3, 17, 0, 29}) {
        CursorTo(k, 0, 1);
        // Odd indexes press Enter and even ones Delete, so four of the five edits insert a
        // paragraph. The indexes jump about so that an index remembered from one edit is of little
        // direct use for the next.
        Key(k % 2 ? '\r' : '\x7f');
        int n = 0;
        for (PTParagraph p = T->FirstPar; p; p = p->Next, ++n) EXPECT_EQ(T->ChainIndexOf(p), n);
    }
}

}  // namespace

// Deleting a selection over many paragraphs records each of them for undo: their indexes are
// found near the ones just recorded, not counted from the text's start, and undo gives the
// text back. Spans: the whole text, from inside the first paragraph into the last, from the
// middle to the end, and a run in the middle.
TEST_F(InputTest, DeletingManyParagraphsFindsEachUndoIndexNearTheLast) {
    constexpr int n = 3000;
    struct Case {
        int From, To;   // paragraph of the selection's start and end; the start is at offset 1
    };
    for (const Case c : {Case{0, n - 1}, Case{0, n - 2}, Case{n / 2, n - 1}, Case{1000, 2500}}) {
        SCOPED_TRACE(std::to_string(c.From) + ".." + std::to_string(c.To));
        T->Clear();
        BuildLines(n);
        const std::string before = Text();
        T->SetSelectionMark(ParAt(c.From), ParAt(c.From)->FirstLine, 0, 1);
        T->SetSelectionMark(ParAt(c.To), ParAt(c.To)->FirstLine, 1, 1);
        CursorTo(c.To, 0, 1);
        T->NewUndoGroup();
        T->IndexStepCount = 0;
        Key('\x7f');
        // The limit is 60000 steps. Counting from the start for each of 3000 paragraphs would take
        // about 4.5 million, so the bound separates the two ways clearly without fixing an exact
        // count.
        EXPECT_LT(T->IndexStepCount, 20u * n) << "a walk per paragraph";
        int pars = 0;
        for (PTParagraph p = T->FirstPar; p; p = p->Next) ++pars;
        EXPECT_EQ(pars, n - (c.To - c.From));
        // The first paragraph keeps its "p" and the last one loses its own, so what is joined is
        // "p" plus the last number: for 2999 that is "p2999", 5 characters.
        EXPECT_EQ(ParAt(c.From)->FirstLine->Length, static_cast<int>(("p" + std::to_string(c.To)).size()));
        T->Undo();
        EXPECT_EQ(Text(), before);
    }
}
