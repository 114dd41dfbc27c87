/*
 * Checks the undo stack of TWPRTFText by editing small documents through the model's own
 * primitives and comparing whole-document snapshots from before the edits and after Undo. The
 * primitives do not record by themselves, so each test calls SaveUndo as an editing command would:
 * before the change for texts, properties and deletions, and around it for paragraphs that come
 * in. Records made between two NewUndoGroup calls form one group, and a single Undo takes back the
 * newest group. The fixed tests pin down merging, paragraph indices, cursor and object handling.
 * RandomEditor then mixes the same patterns at random, with plain strings as a second model of the
 * text.
 */
#include <gtest/gtest.h>

#include <random>

#include "EditTestSupport.h"
#include "engine/WPObj.h"
#include "engine/WPRtfTxt.h"
#include "engine/WPUndo.h"

namespace {

// Looked up from FirstPar on each call, so an index names the paragraph that stands there now.
// After a split or a deletion the same index can mean another paragraph than before.
PTParagraph P(TWPRTFText& t, int i) { return parAt(t.FirstPar, i); }
PTLine L(TWPRTFText& t, int i, int j) { return lineAt(P(t, i), j); }
PTLine LastLine(PTParagraph p) { return TWPRTFText::LastLine(p); }

// A text with undo on whose kind reports are kept.
struct UndoText {
    std::unique_ptr<TWPRTFText> T = TWPRTFText::Create();
    std::vector<int> Kinds;
    UndoText() {
        T->EditOptions = wpActivateUndo;
        // The callback holds the address of this UndoText, so the object has to stay where it was
        // built; the tests keep it as a local variable for that reason.
        T->OnUNDOKindChanged = [this](TObject*, int kind) { Kinds.push_back(kind); };
    }
    // With the two operators, t-> and *t reach the text itself, while t.Kinds reaches the reports
    // kept beside it.
    TWPRTFText* operator->() { return T.get(); }
    TWPRTFText& operator*() { return *T; }
};

int recordCount(const TWPRTFText& t) {
    int n = 0;
    // UndoStack is the newest record and Older leads to the ones before it. Merged records count
    // once, which is what the merge tests rely on.
    for (PTUndoRec r = t.UndoStack; r; r = r->Older) ++n;
    return n;
}

void type(TWPRTFText& t, int par, const std::string& s) {
    for (char c : s) {
        // SaveUndo comes ahead of every character because a record has to hold the paragraph as it
        // was before the change. The calls after the first are expected to merge, so typing ten
        // characters leaves one record with the text from before the first.
        t.SaveUndo(P(t, par), undoText, wpuInput);
        PTLine l = LastLine(P(t, par));
        // A failed ASSERT leaves only this helper, not the test that called it; the test runs on
        // and is still reported as failed.
        ASSERT_TRUE(t.InsertChar(P(t, par), l, l->Length, static_cast<unsigned char>(c)));
    }
}

// Enter as the input engine records it: a copy of the paragraph, then the first half as inserted.
void enter(TWPRTFText& t, int par, int pos) {
    t.SaveUndo(P(t, par), undoParAndText, wpuInput);
    ASSERT_TRUE(t.SplitParagraph(P(t, par), P(t, par)->FirstLine, pos));
    // After the split the index par names the first half. "abcdef" split at 4 gives "abcd" at par
    // and "ef" behind it. Undo goes from the newest record back: it removes "abcd", then puts the
    // saved "abcdef" into the paragraph that has moved up to the same index.
    t.SaveUndo(P(t, par), undoInserted, wpuInput);
}

// ---------------------------------------------------------------- group and merge rules

TEST(Undo, TypingInOneParagraphIsOneRecord) {
    UndoText t;
    makeDoc(*t, "abc\nxyz");
    const DocSnapshot before = snapshotOf(*t);
    type(*t, 0, "0123456789");
    EXPECT_EQ(recordCount(*t), 1);
    EXPECT_EQ(parTexts(*t)[0], "abc0123456789");
    t->Undo();
    EXPECT_EQ(snapshotOf(*t), before);
    EXPECT_EQ(t->UndoStack, nullptr);
}

TEST(Undo, TwoParagraphsInOneGroupComeBackTogether) {
    UndoText t;
    makeDoc(*t, "abc\nxyz");
    const DocSnapshot before = snapshotOf(*t);
    type(*t, 0, "1");
    type(*t, 1, "2");
    EXPECT_EQ(recordCount(*t), 2);
    t->Undo();
    EXPECT_EQ(snapshotOf(*t), before);
}

TEST(Undo, SplitsNeverMergeTheirInsertions) {
    UndoText t;
    makeDoc(*t, "abcdef\nz");
    const DocSnapshot before = snapshotOf(*t);
    // The first Enter gives "abcd", "ef" and the second "ab", "cd", "ef", both at index 0 and in
    // one group. Had the second pair of records merged into the first, one inserted paragraph
    // would be left over after Undo, so four records are needed.
    enter(*t, 0, 4);
    enter(*t, 0, 2);
    EXPECT_EQ(parTexts(*t), (std::vector<std::string>{"ab", "cd", "ef", "z"}));
    EXPECT_EQ(recordCount(*t), 4);
    t->Undo();
    EXPECT_EQ(snapshotOf(*t), before) << snapshotDiff(snapshotOf(*t), before);
}

TEST(Undo, GroupsAreTakenBackOneAtATime) {
    UndoText t;
    makeDoc(*t, "abc");
    const DocSnapshot s0 = snapshotOf(*t);
    type(*t, 0, "1");
    t->NewUndoGroup();
    const DocSnapshot s1 = snapshotOf(*t);
    type(*t, 0, "2");
    EXPECT_EQ(recordCount(*t), 2) << "a new group starts a new record";
    t->Undo();
    EXPECT_EQ(snapshotOf(*t), s1);
    t->Undo();
    EXPECT_EQ(snapshotOf(*t), s0);
}

TEST(Undo, PropertiesComeBackAsBeforeTheFirstChangeOfTheGroup) {
    UndoText t;
    makeDoc(*t, "abc");
    PTParagraph p = P(*t, 0);
    p->IndentLeft = 100;
    t->SaveUndo(p, undoIndents, wpuIndents);
    p->IndentLeft = 200;
    // This call finds a record of the same paragraph, operation and group, so the value 200 is not
    // saved. Undo goes straight from 300 to 100, the value at the first SaveUndo.
    t->SaveUndo(p, undoIndents, wpuIndents);
    p->IndentLeft = 300;
    p->IndentFirst = -50;
    EXPECT_EQ(recordCount(*t), 1);
    t->Undo();
    EXPECT_EQ(p->IndentLeft, 100);
    EXPECT_EQ(p->IndentFirst, 0);
}

TEST(Undo, NewUndoGroupOpensOneGroupPerRecord) {
    UndoText t;
    makeDoc(*t, "abc");
    t->NewUndoGroup();
    EXPECT_EQ(t->UndoGroup, 0) << "nothing on the stack";
    type(*t, 0, "1");
    t->NewUndoGroup();
    // No record has been made since the previous call, so this one must not open a further group.
    // Otherwise an Undo could meet groups with nothing in them.
    t->NewUndoGroup();
    EXPECT_EQ(t->UndoGroup, 1);
}

TEST(Undo, AMergedRecordTakesTheNewKindAndReportsIt) {
    UndoText t;
    makeDoc(*t, "abcdef");
    type(*t, 0, "x");
    // Same paragraph and same group as the typing, so the record is shared although the kind
    // differs. The text goes from "abcdef" to "abcdefx" to "bcdefx", and one Undo takes back both
    // steps. With the stack empty again the kind is 0, and that change is reported too.
    t->SaveUndo(P(*t, 0), undoText, wpuDelete);
    t->DeleteCharAt(P(*t, 0), L(*t, 0, 0), 0);
    EXPECT_EQ(recordCount(*t), 1);
    EXPECT_EQ(t->LastUndoKind(), wpuDelete);
    EXPECT_EQ(t.Kinds, (std::vector<int>{wpuInput, wpuDelete}));
    t->Undo();
    EXPECT_EQ(t->LastUndoKind(), 0);
    EXPECT_EQ(t.Kinds, (std::vector<int>{wpuInput, wpuDelete, 0}));
    EXPECT_EQ(docText(*t), "abcdef");
}

TEST(Undo, UndoKindsAreNamedByTheMessages) {
    const std::pair<TWPUndoKind, const char*> names[] = {
        {wpuNone, ""}, {wpuChanges, "Changes"}, {wpuInput, "Input"}, {wpuAttributes, "Attribute Modification"},
        {wpuDeletion, "Deletion"}, {wpuDragDrop, "Drag and Drop"}, {wpuPaste, "Paste"}, {13, ""},
    };
    for (auto [kind, name] : names) EXPECT_EQ(UndoKindName(kind), name) << int(kind);
}

// ---------------------------------------------------------------- what is not recorded

TEST(Undo, NothingIsRecordedOutsideTheRules) {
    UndoText t;
    makeDoc(*t, "abc");
    // A null paragraph, the operation numbers 0 and 11, and a text without wpActivateUndo are each
    // turned down before anything happens: neither the stack nor the list of reported kinds may
    // change.
    t->SaveUndo(nullptr, undoText, wpuInput);
    t->SaveUndo(P(*t, 0), 0, wpuInput);
    t->SaveUndo(P(*t, 0), 11, wpuInput);
    t->EditOptions = 0;
    t->SaveUndo(P(*t, 0), undoText, wpuInput);
    EXPECT_EQ(t->UndoStack, nullptr);
    EXPECT_TRUE(t.Kinds.empty());

    t->EditOptions = wpActivateUndo;
    type(*t, 0, "1");
    // Noted while the body is active, for comparison after switching back. An Undo called with the
    // header active must leave the body's record on the stack for later, not use it up.
    const std::string body = docText(*t);
    t->SetTextPart(1);
    t->SaveUndo(t->FirstPar, undoText, wpuInput);
    EXPECT_EQ(recordCount(*t), 1) << "header changes are not recorded";
    t->Undo();
    t->SetTextPart(0);
    EXPECT_EQ(docText(*t), body) << "Undo does nothing while the header is active";
    EXPECT_EQ(recordCount(*t), 1);
}

TEST(Undo, TextsComeBackAlsoWithRecordingSwitchedOff) {
    UndoText t;
    makeDoc(*t, "abc\ndef");
    const DocSnapshot before = snapshotOf(*t);
    t->SaveUndo(P(*t, 1), undoDeleted, wpuDeletion);
    t->SaveUndo(P(*t, 0), undoText, wpuDeletion);
    PTParagraph gone = P(*t, 1);
    t->DeleteParagraph(gone);
    t->DeleteChars(P(*t, 0), 0, 2);
    // The option governs only the making of records. Those already on the stack must still work,
    // so "c" becomes "abc" again and "def" returns behind it.
    t->EditOptions = 0;
    t->Undo();
    EXPECT_EQ(snapshotOf(*t), before);
}

// ---------------------------------------------------------------- paragraphs by index

TEST(Undo, ADeletedFirstParagraphComesBackFirst) {
    UndoText t;
    makeDoc(*t, "first\nsecond");
    P(*t, 0)->IndentLeft = 77;
    const DocSnapshot before = snapshotOf(*t);
    t->SaveUndo(P(*t, 0), undoDeleted, wpuDelete);
    // -1 is no paragraph's index. It marks a paragraph that had none before it, so Undo has to
    // link it in front of FirstPar instead of behind some other paragraph.
    EXPECT_EQ(t->UndoStack->ParNumber, -1);
    PTParagraph first = P(*t, 0);
    t->DeleteParagraph(first);
    t->Undo();
    EXPECT_EQ(snapshotOf(*t), before);
}

TEST(Undo, StaleLayoutNumbersDoNotMatter) {
    UndoText t;
    makeDoc(*t, "a\nb\nc");
    for (PTParagraph p = t->FirstPar; p; p = p->Next) p->Number = 0;   // no layout yet
    const DocSnapshot before = snapshotOf(*t);
    type(*t, 2, "x");
    type(*t, 0, "y");
    EXPECT_EQ(recordCount(*t), 2) << "two paragraphs, though both say Number 0";
    t->Undo();
    EXPECT_EQ(snapshotOf(*t), before);
}

TEST(Undo, UndoingTheInsertionOfTheOnlyParagraphEmptiesIt) {
    UndoText t;
    makeDoc(*t, "abc");
    t->SaveUndo(P(*t, 0), undoInserted, wpuInput);
    t->Undo();
    // Taking back the insertion would leave a text without paragraphs. The last one is therefore
    // kept and only emptied, since the text must have a FirstPar.
    ASSERT_NE(t->FirstPar, nullptr);
    EXPECT_EQ(docText(*t), "");
    expectChainSound(t->FirstPar, true);
}

TEST(Undo, ARecordBeyondTheChainMovesOnlyTheCursor) {
    UndoText t;
    makeDoc(*t, "ab\ncd\nef");
    t->CursorPar = P(*t, 1);
    t->CursorLine = L(*t, 1, 0);
    t->CursorPos = 1;
    // The record takes the cursor along with the paragraph index: paragraph 1, offset 1. The two
    // deletions further down are left unrecorded on purpose, so that neither index 2 nor index 1
    // exists when Undo runs.
    t->SaveUndo(P(*t, 2), undoText, wpuInput);
    t->CursorPar = P(*t, 0);
    t->CursorLine = L(*t, 0, 0);
    t->CursorPos = 0;
    PTParagraph p = P(*t, 1);
    t->DeleteParagraph(p);
    p = P(*t, 0);
    t->DeleteParagraph(p);   // the recorded paragraph (index 2) no longer exists
    // The second deletion took away the paragraph the cursor stood in, so the cursor is moved to
    // the remaining one before Undo is called.
    t->CursorPar = t->FirstPar;
    t->CursorLine = t->FirstPar->FirstLine;
    const std::string text = docText(*t);
    t->Undo();
    EXPECT_EQ(docText(*t), text);
    EXPECT_EQ(t->CursorPar, t->FirstPar) << "the cursor paragraph stops at the last one";
    EXPECT_EQ(t->CursorPos, 1);
}

TEST(Undo, TheCursorComesBackByItsOffset) {
    const std::string ten(10, 'x'), five(5, 'y');
    // The paragraph has wrapped lines of 10 and 5 characters. Offset 12 comes back as position 2
    // of the second line. Offset 10 is both the end of the first line and the start of the second,
    // and is given to the first. Offset 40 lies beyond the text and ends at position 5, the end of
    // the last line.
    for (auto [offset, line, pos] : {std::tuple{12, 1, 2}, std::tuple{10, 0, 10}, std::tuple{40, 1, 5}}) {
        UndoText t;
        makeDoc(*t, ten + "|" + five);
        t->CursorPar = P(*t, 0);
        t->CursorLine = offset >= 10 && offset != 10 ? L(*t, 0, 1) : L(*t, 0, 0);
        // For offset 40 this sets position 30 in a line of 5 characters. The record keeps the
        // offset as 10 + 30 without cutting it; the limit is applied when the cursor is put back.
        t->CursorPos = t->CursorLine == L(*t, 0, 1) ? offset - 10 : offset;
        t->VertScroll = 33;
        t->SaveUndo(P(*t, 0), undoAlign, wpuAlignment);
        EXPECT_EQ(t->UndoStack->CursorOffset, offset);
        t->CursorLine = L(*t, 0, 0);
        t->CursorPos = 0;
        t->VertScroll = 0;
        t->Undo();
        EXPECT_EQ(t->CursorLine, L(*t, 0, line)) << offset;
        EXPECT_EQ(t->CursorPos, pos) << offset;
        EXPECT_EQ(t->VertScroll, 33);
    }
}

// ---------------------------------------------------------------- what each operation restores

TEST(Undo, PropertyOperationsRestoreWhatTheirCommandsChange) {
    struct Case {
        std::uint8_t Op;
        std::function<void(PTParagraph)> Change;
    };
    const Case cases[] = {
        {undoIndents, [](PTParagraph p) { p->IndentFirst = 1; p->IndentLeft = 2; p->IndentRight = 3; }},
        {undoSpacing, [](PTParagraph p) { p->SpaceBefore = 1; p->LineSpacing = 2; p->SpaceAfter = 3;
                                          p->Flags ^= parLineSpacingMultiple; }},
        {undoAlign, [](PTParagraph p) { p->Align = paralBlock; }},
        {undoBorders, [](PTParagraph p) { p->BorderSides = 0x7F; p->BorderSpacing = 9; p->BorderColor = 3;
                                          p->Shading = 20; p->ShadingColors = 0x21; }},
        {undoTabs, [](PTParagraph p) { p->TabSet = 0xF0; }},
        {undoParProps, [](PTParagraph p) { p->IndentLeft = 5; p->SpaceAfter = 6; p->Align = paralRight;
                                           p->TabSet = 1; p->BorderWidth = 4; p->ShadingColors = 0x12;
                                           p->Shading = 10; p->Numbering = 0x23;
                                           p->Flags ^= parOutline | parLineSpacingMultiple; }},
    };
    for (const Case& c : cases) {
        UndoText t;
        makeDoc(*t, "abc");
        PTParagraph p = P(*t, 0);
        // The flag that some cases toggle starts out set and Shading starts at 100, so putting
        // back cleared values would show up as a difference. parKeepTogether is changed by no case
        // and has to survive each Undo.
        p->Flags = parLineSpacingMultiple | parKeepTogether;
        p->LineSpacing = 2;
        p->Shading = 100;
        const DocSnapshot before = snapshotOf(*t);
        t->SaveUndo(p, c.Op, wpuChanges);
        c.Change(p);
        t->Undo();
        EXPECT_EQ(snapshotOf(*t), before) << "op " << int(c.Op);
    }
}

TEST(Undo, OpTwoKeepsThePropertiesOpOneRestoresThem) {
    UndoText t;
    makeDoc(*t, "abc");
    PTParagraph p = P(*t, 0);
    t->SaveUndo(p, undoText, wpuAttributes);
    t->DeleteChars(p, 0, 1);
    p->IndentLeft = 400;
    t->Undo();
    EXPECT_EQ(docText(*t), "abc");
    EXPECT_EQ(p->IndentLeft, 400);
    // The Undo before emptied the stack, so this makes a new record, taken with IndentLeft at 400.
    // It saves the properties along with the text, so the 0 set below is undone this time, while
    // the earlier text-only record left the indent alone.
    t->SaveUndo(p, undoParAndText, wpuChanges);
    t->DeleteChars(p, 0, 1);
    p->IndentLeft = 0;
    t->Undo();
    EXPECT_EQ(docText(*t), "abc");
    EXPECT_EQ(p->IndentLeft, 400);
}

TEST(Undo, ACellGetsItsCellDataBack) {
    UndoText t;
    makeDoc(*t, "a\nb");
    for (int i = 0; i < 2; ++i) {
        P(*t, i)->Flags = parTableCell | (i ? parCellHasPrev : parCellHasNext);
        TParObjectTable* c = t->GetParObjectTable(P(*t, i));
        c->CellWidth = 100 + i;
        c->CellLeft = i * 100;
        c->Spans = 0x10;
        c->RowId = 5;
    }
    const DocSnapshot before = snapshotOf(*t);
    t->SaveUndo(P(*t, 1), undoDeleted, wpuDeletion);
    t->SaveUndo(P(*t, 0), undoParAndText, wpuDeletion);
    PTParagraph second = P(*t, 1);
    t->DeleteParagraph(second);
    // Clearing the flags leaves the cell data in place, as the next line still writes to it. Undo
    // has to put back both the flags that make this a cell and the width in its data.
    P(*t, 0)->Flags = 0;
    cellData(P(*t, 0))->CellWidth = 1;
    t->Undo();
    EXPECT_EQ(snapshotOf(*t), before) << snapshotDiff(snapshotOf(*t), before);
}

TEST(Undo, SavedTextsFollowASwitchOfTheMemoryFormat) {
    UndoText t;
    makeDoc(*t, "abc");
    t->SaveUndo(P(*t, 0), undoText, wpuInput);
    t->DeleteChars(P(*t, 0), 0, 3);
    // The record was taken in the earlier format. The switch has to convert saved texts as well,
    // or Undo would put lines of the old format into a plain text chain. The check below passes
    // false where the tests that keep the format pass true.
    t->SetMemoryFormat(fmPlainText);
    t->Undo();
    EXPECT_EQ(docText(*t), "abc");
    expectChainSound(t->FirstPar, false);
}

TEST(Undo, ObjectsInSavedTextsAreHiddenAndTheirRecordsKept) {
    UndoText t;
    makeDoc(*t, "a\x01");
    int hides = 0;
    PTTextObj rec = t->AddTextObj(new HidingObject(hides));
    rec->Painted = true;
    PTLine l = L(*t, 0, 0);
    l->Attrs[1].Style |= afsIsObject;
    // The tag ties the character to its object record. It is the only link, so a saved copy of the
    // line still refers to the object after the character has left the text.
    l->Attrs[1].Tag = rec->Number;
    t->SaveUndo(P(*t, 0), undoText, wpuDelete);
    EXPECT_FALSE(rec->Painted);
    EXPECT_EQ(hides, 1) << "shown again where the restored text puts it";
    t->DeleteChars(P(*t, 0), 0, 2);
    EXPECT_TRUE(t->UndoReferencesTextObj(rec->Number));
    EXPECT_FALSE(t->UndoReferencesTextObj(rec->Number + 1));
    t->ClearInTextMarks();
    // The character is gone from the text and the marks are cleared, so only the undo record still
    // refers to the object. If the purge did not ask the stack, Undo would bring back a character
    // whose object no longer exists.
    t->PurgeUnusedTextObjs();
    ASSERT_EQ(t->FindTextObj(rec->Number), rec) << "the record waits for the Undo";
    t->Undo();
    EXPECT_EQ(docText(*t), "a\x01");
    EXPECT_FALSE(t->UndoReferencesTextObj(rec->Number));
}

// ---------------------------------------------------------------- the callers' record patterns

TEST(Undo, JoiningByDeleteComesBack) {
    UndoText t;
    makeDoc(*t, "ab\ncd\nef");
    P(*t, 1)->Align = paralCenter;
    const DocSnapshot before = snapshotOf(*t);
    // Both records are made before the join. The second paragraph is saved whole because its
    // centred alignment is lost when its text moves into the first. Undo cuts "abcd" back to "ab"
    // and then links "cd" in behind it.
    t->SaveUndo(P(*t, 1), undoDeleted, wpuDelete);
    t->SaveUndo(P(*t, 0), undoParAndText, wpuDelete);
    t->DeleteCharAt(P(*t, 0), L(*t, 0, 0), 2);
    ASSERT_EQ(parTexts(*t), (std::vector<std::string>{"abcd", "ef"}));
    t->Undo();
    EXPECT_EQ(snapshotOf(*t), before);
}

TEST(Undo, DeletingARangeOfParagraphsComesBack) {
    UndoText t;
    makeDoc(*t, "0\nab\ncd\nef\ngh\n5");
    for (int i = 0; i < 6; ++i) P(*t, i)->IndentLeft = 10 * i;
    const DocSnapshot before = snapshotOf(*t);
    // From position 1 of paragraph 1 to position 1 of paragraph 4, recorded from the end back.
    for (int i = 4; i >= 2; --i) t->SaveUndo(P(*t, i), undoDeleted, wpuDeletion);
    t->SaveUndo(P(*t, 1), undoText, wpuDeletion);
    // Traced: "ab" becomes "a" and "gh" becomes "h", then "cd" and "ef" are removed, each from
    // index 2 because the chain moves up. What is left of paragraph 4 then stands at index 2, and
    // its line is hung onto paragraph 1, giving "ah".
    t->DeleteChars(P(*t, 1), 1, 1);
    t->DeleteChars(P(*t, 4), 0, 1);
    for (int i = 0; i < 2; ++i) {
        PTParagraph p = P(*t, 2);
        t->DeleteParagraph(p);
    }
    PTParagraph end = P(*t, 2);
    LastLine(P(*t, 1))->Next = end->FirstLine;
    end->FirstLine->Prev = LastLine(P(*t, 1));
    // The line now belongs to paragraph 1. The emptied paragraph has to let go of it first, or
    // DeleteParagraph would take the line away with it.
    end->FirstLine = nullptr;
    t->DeleteParagraph(end);
    ASSERT_EQ(parTexts(*t), (std::vector<std::string>{"0", "ah", "5"}));
    t->Undo();
    EXPECT_EQ(snapshotOf(*t), before) << snapshotDiff(snapshotOf(*t), before);
}

// One group whose records jump back and forth over the chain, insert and delete paragraphs
// (also the first) and leave the cursor far from the last one found: each record still names
// its own paragraph, and the cursor comes back from the oldest.
TEST(Undo, OneGroupOverFarApartParagraphsComesBack) {
    UndoText t;
    std::string doc;
    for (int i = 0; i < 40; ++i) doc += (i ? "\np" : "p") + std::to_string(i);
    makeDoc(*t, doc);
    for (int i = 0; i < 40; ++i) P(*t, i)->IndentLeft = 10 * i;
    t->CursorPar = P(*t, 30);
    t->CursorLine = L(*t, 30, 0);
    t->CursorPos = 2;
    const DocSnapshot before = snapshotOf(*t);
    type(*t, 35, "x");
    enter(*t, 2, 1);
    type(*t, 38, "y");
    t->SaveUndo(P(*t, 21), undoDeleted, wpuDelete);   // a join at 20
    t->SaveUndo(P(*t, 20), undoParAndText, wpuDelete);
    t->DeleteCharAt(P(*t, 20), L(*t, 20, 0), P(*t, 20)->FirstLine->Length);
    type(*t, 0, "z");
    type(*t, 36, "q");
    t->SaveUndo(P(*t, 0), undoDeleted, wpuDelete);
    PTParagraph first = P(*t, 0);
    t->DeleteParagraph(first);
    // Index 36 was p36 when "q" was typed; with the first paragraph gone it is p37. The two
    // records carry the same index but mean different paragraphs, so merging them would lose the
    // text p37 had before the "r".
    type(*t, 36, "r");
    enter(*t, 38, 2);
    type(*t, 5, "w");
    t->CursorPar = P(*t, 1);
    t->CursorLine = L(*t, 1, 0);
    t->CursorPos = 0;
    // Two Enters add two paragraphs, while the join and the deleted first one take two away, so
    // the count is 40 again although the indices in between have shifted.
    ASSERT_EQ(parTexts(*t).size(), 40u);
    t->Undo();
    EXPECT_EQ(snapshotOf(*t), before) << snapshotDiff(snapshotOf(*t), before);
    EXPECT_EQ(t->CursorPar, P(*t, 30));
    EXPECT_EQ(t->CursorPos, 2);
}

TEST(Undo, InsertingAChainComesBack) {
    UndoText t;
    makeDoc(*t, "abcd\nz");
    const DocSnapshot before = snapshotOf(*t);
    PTParagraph chain = nullptr;
    // Given a null paragraph, the call starts a chain of its own and leaves the new paragraph in
    // the variable. In the loop below it links behind the given paragraph and moves the variable
    // on to the new one.
    t->InsertParagraphAfter(chain, 4);
    setLineText(*t, chain->FirstLine, "X");
    PTParagraph second = chain;
    for (const char* s : {"Y", "W"}) {
        t->InsertParagraphAfter(second, 4);
        setLineText(*t, second->FirstLine, s);
    }
    t->SaveUndo(P(*t, 0), undoParAndText, wpuPaste);
    PTParagraph par = P(*t, 0);
    PTLine line = L(*t, 0, 0);
    int pos = 2;
    ASSERT_TRUE(t->InsertParagraphsAtCursor(par, line, chain, pos));
    // The insertion has moved par to "Wcd", the paragraph holding the old end of the text. The
    // ones before it, "abX" and "Y", are recorded as inserted. Undo removes them and then writes
    // the saved "abcd" into the one that stays.
    for (PTParagraph p = P(*t, 0); p != par; p = p->Next) t->SaveUndo(p, undoInserted, wpuPaste);
    ASSERT_EQ(parTexts(*t), (std::vector<std::string>{"abX", "Y", "Wcd", "z"}));
    t->Undo();
    EXPECT_EQ(snapshotOf(*t), before) << snapshotDiff(snapshotOf(*t), before);
}

TEST(Undo, EnterAtTheStartOfTheTextComesBack) {
    UndoText t;
    makeDoc(*t, "abc");
    const DocSnapshot before = snapshotOf(*t);
    // The record needs only the index, so it can be made before the new paragraph exists. By the
    // time Undo runs, index 0 is the empty paragraph linked in front, and "abc" moves back up.
    t->SaveUndo(P(*t, 0), undoInserted, wpuInput);
    PTParagraph created = nullptr;
    t->InsertParagraphAfter(created, 4);
    created->Next = t->FirstPar;
    t->FirstPar->Prev = created;
    t->FirstPar = created;
    t->Undo();
    EXPECT_EQ(snapshotOf(*t), before);
}

// ---------------------------------------------------------------- thousands of random edits

// Edits a document through the primitives, recording undo as the editing layers do, and
// makes the same edits on plain strings. The texts must agree after every edit; each Undo
// must give back exactly the document from before its group, and undoing everything the
// document from the start.
class RandomEditor {
public:
    explicit RandomEditor(unsigned seed) : FRng(seed) {
        T->EditOptions = wpActivateUndo;
        // Makes characters with the afsProtected style refuse typing, splitting and the Delete
        // key, so that step can also check refused edits.
        T->ProtectedProp = ppProtected;
        build();
        FOracle = parTexts(*T);
        FStart = snapshotOf(*T);
    }

    void run(int steps) {
        for (int i = 0; i < steps; ++i) {
            if (pick(10) < 3) T->NewUndoGroup();
            // Must stand between opening the group and the edit: the snapshot has to show the
            // document before the first change of the group.
            noteGroup();
            step();
            ASSERT_EQ(parTexts(*T), FOracle) << "after step " << i;
            if (pick(40) == 0) undoOnce();
            // An ASSERT inside step or undoOnce returns only from that function, so the loop looks
            // for failures itself. Otherwise every later step would report the same broken
            // document again.
            if (::testing::Test::HasFailure()) return;
        }
        expectChainSound(T->FirstPar, true);
        while (T->UndoStack) {
            undoOnce();
            if (::testing::Test::HasFailure()) return;
        }
        const DocSnapshot end = snapshotOf(*T);
        EXPECT_EQ(end, FStart) << snapshotDiff(end, FStart);
    }

    int Undos = 0;
    int Refusals = 0;

private:
    // Gives 0 to n - 1, so n must be at least 1. The standard leaves the distribution's method
    // open, so a seed repeats its run only with the same standard library.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(FRng); }

    TAttr randomAttr() {
        TAttr a = T->CurrentAttr;
        // Bold comes up in one of two cases, italic in one of three, protected in one of eight.
        a.Style = (pick(2) ? afsBold : 0) | (pick(3) ? 0 : afsItalic) | (pick(8) ? 0 : afsProtected);
        a.FontIndex = static_cast<std::uint8_t>(pick(4));
        a.Colors = static_cast<std::uint8_t>(pick(256));
        a.Size = static_cast<std::uint8_t>(8 + pick(12));
        return a;
    }

    std::string randomText(int maxLen) {
        std::string s;
        const int n = 1 + pick(maxLen);
        for (int i = 0; i < n; ++i) s += static_cast<char>('a' + pick(26));
        return s;
    }

    // Paragraphs with wrapped lines, random attributes and properties, and one table row.
    void build() {
        Doc d;
        for (int i = 0; i < 7; ++i) {
            Lines ls;
            for (int j = pick(3); j >= 0; --j) ls.push_back(randomText(12));
            d.push_back(ls);
        }
        setDoc(*T, d);
        int i = 0;
        for (PTParagraph p = T->FirstPar; p; p = p->Next, ++i) {
            p->IndentLeft = pick(2000);
            p->SpaceBefore = pick(300);
            p->Align = static_cast<std::uint8_t>(pick(4));
            p->TabSet = static_cast<TTabSet>(pick(1 << 16));
            p->Shading = static_cast<std::uint8_t>(pick(101));
            p->Flags = pick(2) ? parKeepTogether : 0;
            for (PTLine l = p->FirstLine; l; l = l->Next) {
                // Runs up to and including Length, because a line has one more attribute entry
                // behind its last character.
                for (int k = 0; k <= l->Length; ++k) l->Attrs[k] = randomAttr();
            }
            if (i >= 3 && i <= 5) {   // a row of three cells
                p->Flags = parTableCell | (i < 5 ? parCellHasNext : 0) | (i > 3 ? parCellHasPrev : 0);
                TParObjectTable* c = T->GetParObjectTable(p);
                c->CellWidth = 85;
                c->CellLeft = static_cast<std::uint8_t>(85 * (i - 3));
                c->RowId = 1;
            }
        }
    }

    bool isCell(int par) { return P(*T, par)->Flags & parTableCell; }
    int parCount() { return static_cast<int>(FOracle.size()); }
    static bool protectedAt(PTLine l, int i) { return i < l->Length && (l->Attrs[i].Style & afsProtected); }

    // The line and position in it of paragraph position pos (a line end stays in its line).
    std::pair<PTLine, int> locate(int par, int pos) {
        PTLine l = P(*T, par)->FirstLine;
        while (l->Next && pos > l->Length) {
            pos -= l->Length;
            l = l->Next;
        }
        return {l, pos};
    }

    // Changes exactly the fields that a property operation puts back.
    void changeProperties(PTParagraph p, std::uint8_t op) {
        const bool all = op == undoParProps;
        if (all || op == undoIndents) {
            // Adding at least 1 makes sure the value really changes, as does stepping Align on by
            // one below; the other fields may happen to draw their old value.
            p->IndentFirst += 1 + pick(50);
            p->IndentRight = pick(900);
        }
        if (all || op == undoSpacing) {
            p->SpaceAfter += 1 + pick(50);
            p->LineSpacing = pick(400);
            p->Flags ^= parLineSpacingMultiple;
        }
        if (all || op == undoAlign) p->Align = static_cast<std::uint8_t>((p->Align + 1) % 4);
        if (all || op == undoBorders) {
            p->BorderSides = static_cast<std::uint8_t>(pick(256));
            p->BorderColor = static_cast<std::uint8_t>(pick(256));
            p->Shading = static_cast<std::uint8_t>(pick(101));
            p->ShadingColors = static_cast<std::uint8_t>(pick(256));
        }
        if (all || op == undoTabs) p->TabSet ^= TabBit(pick(64));
        if (all) {
            p->Numbering = static_cast<std::uint8_t>(pick(256));
            p->Flags ^= parOutline;
        }
    }

    void step() {
        const int par = pick(parCount());
        PTParagraph p = P(*T, par);
        // A reference into the vector, which inserting or erasing paragraphs can leave dangling.
        // The cases below finish with it before they change the number of strings.
        std::string& text = FOracle[par];
        const int len = static_cast<int>(text.size());
        const int pos = pick(len + 1);
        auto [line, at] = locate(par, pos);
        switch (pick(11)) {
            case 0: {   // typing, refused on a protected character
                T->Inserting = pick(4) != 0;
                T->CurrentAttr = randomAttr();
                const bool refused = protectedAt(line, at);
                const bool overwrite = !T->Inserting && at < line->Length;
                const char c = static_cast<char>('A' + pick(26));
                // Recorded even when the edit will be refused. The record then holds an unchanged
                // paragraph, and undoing it must do no harm.
                T->SaveUndo(p, undoText, wpuInput);
                ASSERT_EQ(T->InsertChar(p, line, at, static_cast<unsigned char>(c)), !refused);
                T->Inserting = true;
                if (refused) ++Refusals;
                else if (overwrite) text[pos] = c;
                else text.insert(text.begin() + pos, c);
                break;
            }
            case 1: {   // a run of text
                const std::string s = randomText(15);
                T->SaveUndo(p, undoText, wpuPaste);
                T->InsertTextInParagraph(p, pos, s, randomAttr());
                text.insert(pos, s);
                break;
            }
            case 2: {   // replacing inside one line
                // Runs from -1 to one more than the characters left in the line. With 2 left, del
                // is -1 to 3 while cut is 0 to 2: a negative count must delete nothing, and a
                // count that is too large must stop at the line end.
                const int del = pick(line->Length - at + 3) - 1;
                const std::string s = pick(3) ? randomText(5) : "";
                const int cut = std::clamp(del, 0, line->Length - at);
                TAttr a = randomAttr();
                T->SaveUndo(p, undoText, wpuChanges);
                T->ReplaceText(p, line, at, del, reinterpret_cast<const unsigned char*>(s.data()),
                               static_cast<int>(s.size()), pick(2) ? &a : nullptr);
                text.replace(pos, cut, s);
                break;
            }
            case 3: {   // deleting across line ends
                const int count = pick(8);
                T->SaveUndo(p, undoText, wpuDelete);
                // The count may reach past the end of the paragraph. DeleteChars has to stop there
                // just as string erase does. Protection is not looked at here, unlike with the
                // Delete key.
                T->DeleteChars(p, pos, count);
                text.erase(pos, count);
                break;
            }
            case 4: {   // the Delete key inside the paragraph, also at an inner line end
                if (pos >= len) break;
                PTLine next = line->Next;
                const bool atLineEnd = at == line->Length;
                // Since pos is below the length of the text, a line end here has a line after it.
                // The key then acts on that line's first character, but earlier deletions may have
                // left the line empty, and then nothing goes. DeleteCharAt returns true in either
                // case.
                const bool deletes = atLineEnd ? next->Length > 0 && !protectedAt(next, 0) : !protectedAt(line, at);
                T->SaveUndo(p, undoText, wpuDelete);
                ASSERT_TRUE(T->DeleteCharAt(p, line, at));
                if (deletes) text.erase(pos, 1);
                else ++Refusals;
                break;
            }
            case 5: {   // joining with the next paragraph
                if (par + 1 >= parCount() || isCell(par) || isCell(par + 1)) break;
                T->SaveUndo(P(*T, par + 1), undoDeleted, wpuDelete);
                T->SaveUndo(p, undoParAndText, wpuDelete);
                PTLine last = LastLine(p);
                ASSERT_TRUE(T->DeleteCharAt(p, last, last->Length));
                text += FOracle[par + 1];
                FOracle.erase(FOracle.begin() + par + 1);
                break;
            }
            case 6: {   // Enter
                if (isCell(par)) break;
                const bool refused = protectedAt(line, at);
                T->SaveUndo(p, undoParAndText, wpuInput);
                ASSERT_EQ(T->SplitParagraph(p, line, at), !refused);
                if (refused) {
                    ++Refusals;
                    break;
                }
                T->SaveUndo(p, undoInserted, wpuInput);
                const std::string rest = text.substr(pos);
                text.erase(pos);
                FOracle.insert(FOracle.begin() + par + 1, rest);
                break;
            }
            case 7: {   // a paragraph property
                static const std::uint8_t ops[] = {undoIndents, undoSpacing, undoAlign, undoBorders, undoTabs, undoParProps};
                const std::uint8_t op = ops[pick(6)];
                T->SaveUndo(p, op, wpuChanges);
                changeProperties(p, op);
                break;
            }
            case 8: {   // attributes of a range
                T->SaveUndo(p, undoText, wpuAttributes);
                const TAttr a = randomAttr();
                const int n = pick(6);
                int base = 0;
                // base is the paragraph position of the line's first character, so the range can
                // run across line ends. The strings know no attributes; a mistake here shows only
                // in the snapshot comparison after an Undo.
                for (PTLine l = p->FirstLine; l; l = l->Next) {
                    for (int i = 0; i < l->Length; ++i) {
                        if (base + i >= pos && base + i < pos + n) l->Attrs[i] = a;
                    }
                    base += l->Length;
                }
                break;
            }
            case 9: {   // deleting whole paragraphs after this one, recorded from the end back
                const int end = std::min(parCount(), par + 2 + pick(3));
                bool cells = false;
                for (int i = par + 1; i < end; ++i) cells = cells || isCell(i);
                if (cells || end <= par + 1) break;
                // From the end back, so that Undo, starting with the newest record, links in the
                // paragraph at par + 1 first and each following one finds its predecessor already
                // in place.
                for (int i = end - 1; i > par; --i) T->SaveUndo(P(*T, i), undoDeleted, wpuDeletion);
                for (int i = par + 1; i < end; ++i) {
                    PTParagraph gone = P(*T, par + 1);
                    T->DeleteParagraph(gone);
                }
                FOracle.erase(FOracle.begin() + par + 1, FOracle.begin() + end);
                break;
            }
            case 10: {   // pasting a chain
                if (isCell(par)) break;
                std::vector<std::string> pieces;
                PTParagraph chain = nullptr, tail = nullptr;
                for (int i = pick(3); i >= 0; --i) {
                    T->InsertParagraphAfter(tail, 4);
                    if (!chain) chain = tail;
                    pieces.push_back(randomText(6));
                    setLineText(*T, tail->FirstLine, pieces.back());
                    tail->IndentRight = pick(500);
                }
                T->SaveUndo(p, undoParAndText, wpuPaste);
                PTParagraph cur = p;
                PTLine curLine = line;
                int curPos = at;
                ASSERT_TRUE(T->InsertParagraphsAtCursor(cur, curLine, chain, curPos));
                for (PTParagraph q = p; q != cur; q = q->Next) T->SaveUndo(q, undoInserted, wpuPaste);
                const std::string rest = text.substr(pos);
                text.erase(pos);
                text += pieces[0];
                for (std::size_t i = 1; i < pieces.size(); ++i)
                    FOracle.insert(FOracle.begin() + par + static_cast<long>(i), pieces[i]);
                // With "ab" and "cd" around the cursor and the pieces X, Y, W, the strings become
                // "abX", "Y", "W", and the rest makes the last "Wcd". With one piece the loop adds
                // nothing and the rest goes back to the same string. Indexed afresh because the
                // insertions may have moved the strings.
                FOracle[par + pieces.size() - 1] += rest;
                break;
            }
        }
    }

    // The document and the strings as they were when a group began.
    struct GroupStart {
        std::int32_t Group;
        DocSnapshot Doc;
        std::vector<std::string> Texts;
    };

    void noteGroup() {
        // A new entry is needed only when the group number has changed. Steps that do nothing
        // leave the document as noted, so the existing entry stays right.
        if (FGroups.empty() || FGroups.back().Group != T->UndoGroup)
            FGroups.push_back({T->UndoGroup, snapshotOf(*T), FOracle});
    }

    void undoOnce() {
        if (!T->UndoStack) return;
        // Undo takes back the group of the newest record, which can be older than the current one
        // when the steps since then recorded nothing. The entries of such empty groups are dropped
        // first, so that the last entry is the start of this group.
        const std::int32_t g = T->UndoStack->Group;
        while (!FGroups.empty() && FGroups.back().Group > g) FGroups.pop_back();   // groups left empty
        ASSERT_FALSE(FGroups.empty());
        ASSERT_EQ(FGroups.back().Group, g);
        T->Undo();
        ++Undos;
        const DocSnapshot now = snapshotOf(*T);
        ASSERT_EQ(now, FGroups.back().Doc) << "undo of group " << g << ": " << snapshotDiff(now, FGroups.back().Doc);
        // The strings go back along with the document, or the comparison after the next step would
        // fail.
        FOracle = FGroups.back().Texts;
        FGroups.pop_back();
        expectChainSound(T->FirstPar, true);
    }

    std::mt19937 FRng;
    std::unique_ptr<TWPRTFText> T = TWPRTFText::Create();
    std::vector<std::string> FOracle;
    DocSnapshot FStart;
    std::vector<GroupStart> FGroups;
};

TEST(Undo, ThousandsOfRandomEditsAgreeWithStringsAndUndoToTheStart) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        RandomEditor e(seed);
        e.run(2500);
        // One step in 40 undoes a group, about 62 times in 2500 steps. The rest come from run
        // taking back whatever is still on the stack at the end.
        EXPECT_GT(e.Undos, 100);
        EXPECT_GT(e.Refusals, 0) << "protected characters were met";
    }
}

}  // namespace
