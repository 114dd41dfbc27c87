/*
 * Exercises the editing operations of the text engine: typing, replacing, deleting, splitting,
 * joining, splicing chains, protection, access by index and tables. The usual path is to write a
 * small document from a string, run one step on it and compare text, styles, flags and cursor with
 * what the step must leave. Two tables of cases drive the short steps through one shared body
 * each, while longer scenarios have tests of their own. Steps may free or relink lines and
 * paragraphs, so the checks look them up by index again after the step. The undo checks compare
 * exact snapshots taken before the step and after Undo.
 */
#include <gtest/gtest.h>

#include <functional>

#include "EditTestSupport.h"
#include "engine/WPObj.h"
#include "engine/WPRtfTxt.h"
#include "engine/WPUndo.h"
#include "platform/core/Beep.h"

namespace {

// The walk starts at FirstPar on each call, so P and L name whatever stands at that index now. A
// pointer fetched before an edit may name a paragraph or line that has since moved or gone, which
// is why expectations call P and L again.
PTParagraph P(TWPRTFText& t, int i) { return parAt(t.FirstPar, i); }
PTLine L(TWPRTFText& t, int i, int j) { return lineAt(P(t, i), j); }
const unsigned char* U(const char* s) { return reinterpret_cast<const unsigned char*>(s); }

// Copies CurrentAttr and adds one bit, so a run inserted with it differs from the surrounding
// plain text in bold alone. The cases call it inside the step, when the document has already been
// built from the same CurrentAttr.
TAttr bold(const TWPRTFText& t) {
    TAttr a = t.CurrentAttr;
    a.Style |= afsBold;
    return a;
}

// Kept to one letter so that the expected flag lists below stay readable, as in {R, 0} for a
// marked paragraph followed by an untouched one.
constexpr std::uint16_t R = parNeedsReformat;

// One editing step on a document written as text and styles: the text, styles, result and
// paragraph flags it must leave. Texts start with CurrentAttr everywhere; protection by
// afsProtected, insert points (while not inserting) and automatic text is on.
struct EditCase {
    const char* Name;
    const char* Doc;
    const char* Styles;
    // Methods that answer with a bool are cast to 0 or 1 here, and steps without a result return
    // 0, so that one WantResult serves them all.
    std::function<int(TWPRTFText&)> Op;
    const char* WantDoc;
    const char* WantStyles;   // null: every character plain
    int WantResult;
    // Compared as a whole list, so it also fixes the number of paragraphs, and a 0 means that no
    // flag at all may be set, not even the one for reformatting.
    std::vector<std::uint16_t> WantFlags;
};

// Keeps the line and paragraph separators and turns the rest into dots: "ab|XY|cd" gives
// "..|..|..". The result has the shape that docStyles returns for text without any of the listed
// styles.
std::string plainStylesOf(const std::string& doc) {
    std::string s = doc;
    for (char& c : s) {
        if (c != '|' && c != '\n') c = '.';
    }
    return s;
}

const EditCase kEditCases[] = {
    // ReplaceText
    {"ReplaceInsertsMidLine", "abcdef", "", [](TWPRTFText& t) {
         TAttr a = bold(t);
         return t.ReplaceText(P(t, 0), L(t, 0, 0), 3, 0, U("XY"), 2, &a); },
     "abcXYdef", "...bb...", 2, {R}},
    {"ReplaceOverwritesEqualCounts", "abcdef", "", [](TWPRTFText& t) {
         // The result is the change in length here: two characters out and two in give 0, while
         // the next case takes three out and puts one in for -2.
         return t.ReplaceText(P(t, 0), L(t, 0, 0), 1, 2, U("XY"), 2, nullptr); },
     "aXYdef", nullptr, 0, {R}},
    {"ReplaceShrinksMidLine", "abcdefgh", "", [](TWPRTFText& t) {
         return t.ReplaceText(P(t, 0), L(t, 0, 0), 2, 3, U("Z"), 1, nullptr); },
     "abZfgh", nullptr, -2, {R}},
    {"ReplaceCutsAtTheLineEnd", "abcdef", "", [](TWPRTFText& t) {
         // Five characters are asked for but three are left after position 3, so the line is cut
         // there. The expected result is then 0, not -3, unlike a deletion that ends inside the
         // line.
         return t.ReplaceText(P(t, 0), L(t, 0, 0), 3, 5, nullptr, 0, nullptr); },
     "abc", nullptr, 0, {R}},
    {"ReplaceTakesTheAttributeAtPos", "abcdef", "..bb..", [](TWPRTFText& t) {
         return t.ReplaceText(P(t, 0), L(t, 0, 0), 2, 0, U("X"), 1, nullptr); },
     "abXcdef", "..bbb..", 1, {R}},
    {"ReplaceClampsAPositionPastTheEnd", "abc", "", [](TWPRTFText& t) {
         // Position 99 is drawn back to 3, the line end, where the two characters to replace do
         // not exist. Nothing is removed and the result is 1.
         return t.ReplaceText(P(t, 0), L(t, 0, 0), 99, 2, U("X"), 1, nullptr); },
     "abcX", nullptr, 1, {R}},
    {"ReplaceClampsANegativePosition", "abc", "", [](TWPRTFText& t) {
         // Position -5 becomes 0 but the count stays 1, so "XY" takes the place of "a" and the
         // length grows by 1. DeleteChars treats a negative position differently and shortens its
         // count.
         return t.ReplaceText(P(t, 0), L(t, 0, 0), -5, 1, U("XY"), 2, nullptr); },
     "XYbc", nullptr, 1, {R}},
    {"ReplaceDeletesMidLineWithoutCharacters", "abcdef", "", [](TWPRTFText& t) {
         return t.ReplaceText(P(t, 0), L(t, 0, 0), 1, 2, nullptr, 0, nullptr); },
     "adef", nullptr, -2, {R}},
    {"ReplaceInsertsNothingWithoutCharacters", "abc", "", [](TWPRTFText& t) {
         // A null character pointer counts as no characters whatever the count says, so the 3 is
         // ignored. The paragraph is marked for reformatting all the same.
         return t.ReplaceText(P(t, 0), L(t, 0, 0), 1, 0, nullptr, 3, nullptr); },
     "abc", nullptr, 0, {R}},
    {"ReplaceWithNothingOnlyMarks", "abc", "", [](TWPRTFText& t) {
         return t.ReplaceText(P(t, 0), L(t, 0, 0), 1, 0, U("X"), 0, nullptr); },
     "abc", nullptr, 0, {R}},
    {"ReplaceOnANullLineChangesNothing", "abc", "", [](TWPRTFText& t) {
         return t.ReplaceText(P(t, 0), nullptr, 0, 1, U("X"), 1, nullptr); },
     "abc", nullptr, 0, {0}},
    // InsertChar
    {"InsertCharInserts", "abcd", "", [](TWPRTFText& t) {
         // Set after the document is built, so the old characters stay plain and the bold in the
         // result can come from the typed one alone. InsertChar leaves the paragraph flags at 0;
         // it marks the line with lnChanged instead, as a later test shows.
         t.CurrentAttr.Style = afsBold;
         return int(t.InsertChar(P(t, 0), L(t, 0, 0), 2, 'X')); },
     "abXcd", "..b..", 1, {0}},
    {"InsertCharOverwrites", "abcd", "", [](TWPRTFText& t) {
         t.Inserting = false;
         return int(t.InsertChar(P(t, 0), L(t, 0, 0), 2, 'X')); },
     "abXd", nullptr, 1, {0}},
    {"InsertCharPastTheEndAppends", "abcd", "", [](TWPRTFText& t) {
         return int(t.InsertChar(P(t, 0), L(t, 0, 0), 40, 'X')); },
     "abcdX", nullptr, 1, {0}},
    {"InsertCharRefusesProtected", "abcd", "..P.", [](TWPRTFText& t) {
         return int(t.InsertChar(P(t, 0), L(t, 0, 0), 2, 'X')); },
     "abcd", "..P.", 0, {0}},
    {"InsertCharRefusesAnInsertPointInOverwriteMode", "abcd", ".I..", [](TWPRTFText& t) {
         // Insert points are refused in overwrite mode, where typing would replace the marked
         // character. The mode must be switched before the call, since the document starts in
         // insert mode.
         t.Inserting = false;
         return int(t.InsertChar(P(t, 0), L(t, 0, 0), 1, 'X')); },
     "abcd", ".I..", 0, {0}},
    // Runs of text
    {"InsertTextInParagraphMidLine", "abcd", "", [](TWPRTFText& t) {
         t.InsertTextInParagraph(P(t, 0), 2, "XY", bold(t));
         return 0; },
     "ab|XY|cd", "..|bb|..", 0, {R}},
    {"InsertTextInParagraphAtALineEndStaysInThatLine", "ab|cd", "", [](TWPRTFText& t) {
         // Position 2 counts characters over the whole paragraph and is both the end of "ab" and
         // the start of "cd". The run becomes a line between the two, and neither neighbour is
         // split or left with an empty piece.
         t.InsertTextInParagraph(P(t, 0), 2, "XY", t.CurrentAttr);
         return 0; },
     "ab|XY|cd", nullptr, 0, {R}},
    {"InsertTextInParagraphAtTheStart", "ab|cd", "", [](TWPRTFText& t) {
         t.InsertTextInParagraph(P(t, 0), 0, "XY", t.CurrentAttr);
         return 0; },
     "XY|ab|cd", nullptr, 0, {R}},
    {"InsertTextInParagraphPastTheEnd", "ab|cd", "", [](TWPRTFText& t) {
         t.InsertTextInParagraph(P(t, 0), 50, "XY", t.CurrentAttr);
         return 0; },
     "ab|cd|XY", nullptr, 0, {R}},
    {"InsertTextAtCursorSplitsTheCursorLine", "abc\nde", "", [](TWPRTFText& t) {
         t.CursorPar = P(t, 0);
         t.CursorLine = L(t, 0, 0);
         t.CursorPos = 1;
         t.InsertTextAtCursor("XY", bold(t));
         // Packs two facts into one number: 10 if the cursor is on the second line, plus its
         // position. The wanted 12 therefore means that the cursor stands behind the two inserted
         // characters in their own line.
         return int(t.CursorLine == L(t, 0, 1)) * 10 + t.CursorPos; },
     "a|XY|bc\nde", ".|bb|..\n..", 12, {R, 0}},
    // DeleteChars
    {"DeleteCharsAcrossASoftLineEnd", "abc|def|gh", "", [](TWPRTFText& t) {
         // The soft line end takes up no position, so positions 2, 3 and 4 are "c", "d" and "e".
         // The lines are shortened but not joined, which leaves "ab|f|gh".
         t.DeleteChars(P(t, 0), 2, 3);
         return 0; },
     "ab|f|gh", nullptr, 0, {R}},
    {"DeleteCharsAtALineEndTakesTheNextLine", "abc|def", "", [](TWPRTFText& t) {
         t.DeleteChars(P(t, 0), 3, 1);
         return 0; },
     "abc|ef", nullptr, 0, {R}},
    {"DeleteCharsEmptiesCoveredLines", "ab|cd|ef", "", [](TWPRTFText& t) {
         // The four characters are "b", "c", "d" and "e". The middle line loses all its text yet
         // stays in the chain as an empty line, hence the double bar in "a||f".
         t.DeleteChars(P(t, 0), 1, 4);
         return 0; },
     "a||f", nullptr, 0, {R}},
    {"DeleteCharsNegativePositionShortensTheCount", "abcd", "", [](TWPRTFText& t) {
         // The range covers positions -2, -1 and 0, of which just the last exists, so a single
         // character goes.
         t.DeleteChars(P(t, 0), -2, 3);
         return 0; },
     "bcd", nullptr, 0, {R}},
    {"DeleteCharsBeyondTheParagraphDoesNothing", "abcd", "", [](TWPRTFText& t) {
         t.DeleteChars(P(t, 0), 5, 3);
         return 0; },
     "abcd", nullptr, 0, {0}},
    // DeleteCharAt
    {"DeleteCharAtRemovesOne", "abc", ".b.", [](TWPRTFText& t) {
         return int(t.DeleteCharAt(P(t, 0), L(t, 0, 0), 1)); },
     "ac", "..", 1, {R}},
    {"DeleteCharAtLeavesProtected", "abc", ".P.", [](TWPRTFText& t) {
         return int(t.DeleteCharAt(P(t, 0), L(t, 0, 0), 1)); },
     "abc", ".P.", 1, {0}},
    {"DeleteCharAtLeavesAnInsertPointWhileInserting", "abc", ".I.", [](TWPRTFText& t) {
         // Inserting is read after the call, as && works from left to right. The wanted 1 needs
         // both a true answer and insert mode still being on afterwards, although the marked
         // character was left alone.
         return int(t.DeleteCharAt(P(t, 0), L(t, 0, 0), 1) && t.Inserting); },
     "abc", ".I.", 1, {0}},
    {"DeleteCharAtAnInnerLineEndTakesTheNextCharacter", "ab|cd", "", [](TWPRTFText& t) {
         // Position 2 is the end of "ab", with no character of its own. The next line is joined on
         // and its first character "c" is removed, so one key press has a visible effect and gives
         // "abd".
         return int(t.DeleteCharAt(P(t, 0), L(t, 0, 0), 2)); },
     "abd", nullptr, 1, {R}},
    {"DeleteCharAtAnInnerLineEndBeforeProtectedJoinsOnly", "ab|cd", "..|P.", [](TWPRTFText& t) {
         // Here the character after the line end is protected. The lines are still joined, but the
         // text keeps all four characters and the protection mark moves along with its "P" place.
         return int(t.DeleteCharAt(P(t, 0), L(t, 0, 0), 2)); },
     "abcd", "..P.", 1, {R}},
    {"DeleteCharAtTheParagraphEndJoins", "ab|c\nde|f\ng", "", [](TWPRTFText& t) {
         // The end of the last line is also the end of the paragraph, so the next paragraph is
         // joined with its lines kept apart: "ab|c" and "de|f" become four lines of one paragraph.
         // The third paragraph is not marked.
         return int(t.DeleteCharAt(P(t, 0), L(t, 0, 1), 1)); },
     "ab|c|de|f\ng", nullptr, 1, {R, 0}},
    {"DeleteCharAtTheEndOfTheTextDoesNothing", "ab\ncd", "", [](TWPRTFText& t) {
         return int(t.DeleteCharAt(P(t, 1), L(t, 1, 0), 2)); },
     "ab\ncd", nullptr, 1, {0, 0}},
    {"DeleteCharAtTheEndOfACellDoesNothing", "ab\ncd", "", [](TWPRTFText& t) {
         // The flags make the two paragraphs neighbouring cells of a row. Joining them would
         // destroy the row, so nothing changes, yet the answer is still true.
         P(t, 0)->Flags = parTableCell | parCellHasNext;
         P(t, 1)->Flags = parTableCell | parCellHasPrev;
         return int(t.DeleteCharAt(P(t, 0), L(t, 0, 0), 2)); },
     "ab\ncd", nullptr, 1, {parTableCell | parCellHasNext, parTableCell | parCellHasPrev}},
    // SplitParagraph
    {"SplitMidLine", "abcd", "", [](TWPRTFText& t) {
         return int(t.SplitParagraph(P(t, 0), L(t, 0, 0), 2)); },
     "ab\ncd", nullptr, 1, {R, R}},
    {"SplitAtTheStartLeavesAnEmptyParagraphBefore", "abcd", "", [](TWPRTFText& t) {
         return int(t.SplitParagraph(P(t, 0), L(t, 0, 0), 0)); },
     "\nabcd", nullptr, 1, {R, R}},
    {"SplitAtTheEndMakesAnEmptyParagraphAfter", "abcd", "", [](TWPRTFText& t) {
         return int(t.SplitParagraph(P(t, 0), L(t, 0, 0), 4)); },
     "abcd\n", nullptr, 1, {R, R}},
    {"SplitClampsThePosition", "abcd", "", [](TWPRTFText& t) {
         return int(t.SplitParagraph(P(t, 0), L(t, 0, 0), 9)); },
     "abcd\n", nullptr, 1, {R, R}},
    {"SplitTakesTheFollowingLinesAlong", "ab|cd|ef", "", [](TWPRTFText& t) {
         return int(t.SplitParagraph(P(t, 0), L(t, 0, 1), 1)); },
     "ab|c\nd|ef", nullptr, 1, {R, R}},
    {"SplitRefusesProtected", "abcd", "..P.", [](TWPRTFText& t) {
         return int(t.SplitParagraph(P(t, 0), L(t, 0, 0), 2)); },
     "abcd", "..P.", 0, {0}},
    {"SplitClearsTheSpellMarkUpToTheSplit", "ab|cdef", "WW|WWWW", [](TWPRTFText& t) {
         // The mark goes from the lines before the split, from the "c" left of it and from the "d"
         // right of it, because the split may change the words on both sides. "ef" keeps its
         // marks, so the new paragraph reads ".WW".
         return int(t.SplitParagraph(P(t, 0), L(t, 0, 1), 1)); },
     "ab|c\ndef", "..|.\n.WW", 1, {R, R}},
};

// The test framework finds this overload through the namespace of the type and prints the name of
// a failing case. Without it the message would hold a dump of the object's bytes.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.Name; }

class EditCases : public ::testing::TestWithParam<EditCase> {};

// Protection is set on for all cases, so a step on marked text meets it without further setup. The
// flags are compared last among the values, and the chain check then catches broken links that the
// text alone would not show.
TEST_P(EditCases, LeaveTextAttributesAndFlags) {
    const EditCase& c = GetParam();
    auto t = TWPRTFText::Create();
    t->ProtectedProp = ppProtected | ppIsInsertpoint | ppAutomatic;
    makeDoc(*t, c.Doc, c.Styles);
    const int result = c.Op(*t);
    EXPECT_EQ(docText(*t), c.WantDoc);
    EXPECT_EQ(docStyles(*t), c.WantStyles ? std::string(c.WantStyles) : plainStylesOf(c.WantDoc));
    EXPECT_EQ(result, c.WantResult);
    EXPECT_EQ(parFlags(*t), c.WantFlags);
    expectChainSound(t->FirstPar, true);
}

// The case names become part of the test names, so they must be unique and made of letters and
// digits without blanks.
INSTANTIATE_TEST_SUITE_P(Editing, EditCases, ::testing::ValuesIn(kEditCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------- attributes and limits

TEST(Editing, TypingAtTheEndSetsTheNewLineEndAttribute) {
    auto t = TWPRTFText::Create();
    makeDoc(*t, "ab");
    t->CurrentAttr.FontIndex = 3;
    ASSERT_TRUE(t->InsertChar(P(*t, 0), L(*t, 0, 0), 2, 'c'));
    PTLine l = L(*t, 0, 0);
    // Attrs holds one entry more than the line has characters. After typing at position 2 the line
    // has three characters, so entry 2 belongs to the new one and entry 3 to the line end, which
    // must take the new font too.
    EXPECT_EQ(l->Attrs[2].FontIndex, 3);
    EXPECT_EQ(l->Attrs[3].FontIndex, 3) << "line end";
    EXPECT_TRUE(l->Flags & lnChanged);
}

TEST(Editing, ACoveredCellRefusesTypingWithOneBeep) {
    auto t = TWPRTFText::Create();
    makeDoc(*t, "ab");
    P(*t, 0)->Flags |= parTableCell;
    t->GetParObjectTable(P(*t, 0))->Spans = 0xF0;
    int beeps = 0;
    // Adding 100 for any other type lets a single number check both things: a total of 1 means
    // exactly one beep, of type 0. The former handler is put back afterwards because the setting
    // outlives this test.
    auto old = SetMessageBeepHandler([&](unsigned type) { beeps += type == 0 ? 1 : 100; });
    EXPECT_FALSE(t->InsertChar(P(*t, 0), L(*t, 0, 0), 1, 'X'));
    SetMessageBeepHandler(old);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(docText(*t), "ab");
}

TEST(Editing, LinesGrowToTheLimitAndNoFurther) {
    auto t = TWPRTFText::Create();
    makeDoc(*t, "");
    PTLine l = L(*t, 0, 0);
    // One below the limit, so that the next typed character fills the line exactly. That step must
    // succeed before the one after it may fail.
    const std::string big(WPMaxLineLength - 1, 'x');
    EXPECT_EQ(t->ReplaceText(P(*t, 0), l, 0, 0, U(big.c_str()), static_cast<int>(big.size()), nullptr),
              WPMaxLineLength - 1);
    // The last free place takes one more character though the usual slack does not fit.
    EXPECT_TRUE(t->InsertChar(P(*t, 0), l, 0, 'y'));
    EXPECT_EQ(l->Length, WPMaxLineLength);
    // Clears the mark left by the earlier steps. If it is set again below, the failing call itself
    // set it.
    P(*t, 0)->Flags = 0;
    try {
        t->ReplaceText(P(*t, 0), l, 0, 0, U("z"), 1, nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Len>10000");
    }
    EXPECT_EQ(l->Length, WPMaxLineLength) << "the line is unchanged";
    EXPECT_TRUE(P(*t, 0)->Flags & parNeedsReformat) << "marked also when the step fails";
    expectChainSound(t->FirstPar, true);
}

TEST(Editing, LongRunsBecomeSeveralLines) {
    auto t = TWPRTFText::Create();
    makeDoc(*t, "ab");
    std::string run;
    // The letters repeat every 26 characters, which does not divide the line limit. With pieces of
    // 10000 the second starts with "q" and the third with "g", so pieces in the wrong order would
    // change the joined text.
    for (int i = 0; i < 25000; ++i) run += static_cast<char>('a' + i % 26);
    t->InsertTextInParagraph(P(*t, 0), 1, run, t->CurrentAttr);
    EXPECT_EQ(parTexts(*t), std::vector<std::string>{"a" + run + "b"});
    t->CursorPar = P(*t, 0);
    t->CursorLine = L(*t, 0, 0);
    t->CursorPos = 0;
    t->InsertTextAtCursor(run, t->CurrentAttr);
    EXPECT_EQ(parTexts(*t), std::vector<std::string>{run + "a" + run + "b"});
    // The run fills two lines of 10000 and leaves 5000 characters for a third. The cursor ends
    // behind the last piece, so its position counts within that line and not over the whole run.
    EXPECT_EQ(t->CursorPos, 25000 % WPMaxLineLength);
    expectChainSound(t->FirstPar, true);
}

// ---------------------------------------------------------------- joining paragraphs

TEST(Editing, JoiningFromAnEmptyParagraphTakesTheNextOnesProperties) {
    auto t = TWPRTFText::Create();
    makeDoc(*t, "\nHeading");
    PTParagraph h = P(*t, 1);
    h->Flags = parOutline;
    h->Numbering = 2;
    h->IndentLeft = 720;
    h->IndentFirst = -100;
    h->SpaceBefore = 240;
    h->StyleId = 3;
    h->TabSet = 0x5;
    // Position 0 is the end of the empty paragraph, so this is a join. As the first paragraph has
    // no text of its own, the properties of the heading must win; otherwise deleting a blank line
    // above it would strip its format.
    ASSERT_TRUE(t->DeleteCharAt(P(*t, 0), L(*t, 0, 0), 0));
    PTParagraph p = P(*t, 0);
    ASSERT_EQ(p->Next, nullptr);
    EXPECT_EQ(docText(*t), "|Heading");
    EXPECT_EQ(p->Flags & ~parNeedsReformat, parOutline);
    EXPECT_EQ(p->Numbering, 2);
    EXPECT_EQ(p->IndentLeft, 720);
    EXPECT_EQ(p->IndentFirst, -100);
    EXPECT_EQ(p->SpaceBefore, 240);
    EXPECT_EQ(p->StyleId, 3);
    EXPECT_EQ(p->TabSet, 0x5u);
}

TEST(Editing, JoiningKeepsTheOwnPropertiesOfAParagraphWithText) {
    auto t = TWPRTFText::Create();
    makeDoc(*t, "ab\ncd");
    P(*t, 0)->IndentLeft = 100;
    P(*t, 1)->IndentLeft = 900;
    P(*t, 1)->Align = paralRight;
    // The cursor is put in the paragraph that is about to disappear. Its line is moved over into
    // the first paragraph, so CursorLine can stay but CursorPar has to change with it.
    t->CursorPar = P(*t, 1);
    t->CursorLine = L(*t, 1, 0);
    t->CursorPos = 1;
    ASSERT_TRUE(t->DeleteCharAt(P(*t, 0), L(*t, 0, 0), 2));
    EXPECT_EQ(docText(*t), "ab|cd");
    EXPECT_EQ(P(*t, 0)->IndentLeft, 100);
    EXPECT_EQ(P(*t, 0)->Align, paralLeft);
    EXPECT_EQ(t->CursorPar, P(*t, 0)) << "the cursor follows its line";
    EXPECT_EQ(t->CursorLine, L(*t, 0, 1));
}

TEST(Editing, DeletingAnObjectCharacterHidesTheObjectAndKeepsItsRecord) {
    auto t = TWPRTFText::Create();
    // The literal is written in two parts because "b" is a hexadecimal digit: joined to the escape
    // it would be read as part of one character.
    makeDoc(*t, "a\x01" "b");
    int hides = 0;
    auto* rec = new TTextObj{};
    rec->Number = 7;
    rec->Painted = true;
    rec->Obj = new HidingObject(hides);
    t->FirstTextObj = rec;
    PTLine l = L(*t, 0, 0);
    l->Attrs[1].Style |= afsIsObject;
    // The character and its record are linked by number alone: Tag 7 matches rec->Number. Deleting
    // the character hides the object and clears Painted, while the record stays at the head of the
    // list.
    l->Attrs[1].Tag = 7;
    ASSERT_TRUE(t->DeleteCharAt(P(*t, 0), l, 1));
    EXPECT_EQ(docText(*t), "ab");
    EXPECT_EQ(t->FirstTextObj, rec);
    EXPECT_FALSE(rec->Painted);
    EXPECT_EQ(hides, 1);
}

// ---------------------------------------------------------------- splicing a chain

struct SpliceCase {
    const char* Name;
    const char* Doc;
    int Line, Pos;
    const char* Chain;
    const char* WantDoc;
    int WantEndPar;       // the paragraph `par` names afterwards
    const char* WantRest; // the text of the line `line` names: what followed the cursor
};

// The text after the cursor stays a line of its own; line breaking joins the lines again.
const SpliceCase kSpliceCases[] = {
    {"OneParagraphMidLine", "abcd\nz", 0, 2, "XY", "ab|XY|cd\nz", 0, "cd"},
    {"OneParagraphInAWrappedParagraph", "ab|cd|ef", 1, 1, "XY", "ab|c|XY|d|ef", 0, "d"},
    {"SeveralParagraphs", "abcd\nz", 0, 2, "X\nY\nW", "ab|X\nY\nW|cd\nz", 2, "cd"},
    {"AtTheStart", "abcd", 0, 0, "X\nY", "|X\nY|abcd", 1, "abcd"},
};

void PrintTo(const SpliceCase& c, std::ostream* os) { *os << c.Name; }

class SpliceCases : public ::testing::TestWithParam<SpliceCase> {};

// InsertParagraphsAtCursor takes par, line and pos by reference and moves them to the text that
// followed the cursor. With "abcd", position 2 and the chain X, Y, W, the first paragraph becomes
// "ab|X", "Y" stays whole, and the last becomes "W|cd", with par on it, line on "cd" and pos 0.
TEST_P(SpliceCases, PutTheChainAtTheCursor) {
    const SpliceCase& c = GetParam();
    auto t = TWPRTFText::Create();
    makeDoc(*t, c.Doc);
    auto src = TWPRTFText::Create();
    makeDoc(*src, c.Chain);
    PTParagraph chain = src->FirstPar;
    // The chain now passes to the other text, so the source must forget it. Otherwise two texts
    // would hold the same paragraphs, and the source would take them along when it is destroyed.
    src->FirstPar = src->CursorPar = nullptr;
    PTParagraph par = P(*t, 0);
    PTLine line = L(*t, 0, c.Line);
    int pos = c.Pos;
    ASSERT_TRUE(t->InsertParagraphsAtCursor(par, line, chain, pos));
    EXPECT_EQ(docText(*t), c.WantDoc);
    EXPECT_EQ(par, P(*t, c.WantEndPar));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Str(), c.WantRest);
    // The right text in line is not enough: it must also hang in the paragraph that par names,
    // because callers go on editing with the two as a pair.
    bool inPar = false;
    for (PTLine l = par->FirstLine; l; l = l->Next) inPar = inPar || l == line;
    EXPECT_TRUE(inPar);
    EXPECT_EQ(pos, 0);
    expectChainSound(t->FirstPar, true);
}

INSTANTIATE_TEST_SUITE_P(Editing, SpliceCases, ::testing::ValuesIn(kSpliceCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Editing, SplicingAtTheStartSwapsTheProperties) {
    auto t = TWPRTFText::Create();
    makeDoc(*t, "abcd");
    P(*t, 0)->IndentLeft = 500;
    P(*t, 0)->Shading = 30;
    PTParagraph chain = nullptr;
    t->InsertParagraphAfter(chain, 4);
    setLineText(*t, chain->FirstLine, "X");
    chain->IndentLeft = 1000;
    chain->Align = paralCenter;
    // InsertParagraphAfter moves the pointer it is given to the new paragraph. A copy is passed so
    // that chain still names the head, which the splice needs.
    PTParagraph second = chain;
    t->InsertParagraphAfter(second, 4);
    setLineText(*t, second->FirstLine, "Y");
    second->IndentLeft = 2000;
    PTParagraph par = P(*t, 0);
    PTLine line = L(*t, 0, 0);
    int pos = 0;
    ASSERT_TRUE(t->InsertParagraphsAtCursor(par, line, chain, pos));
    ASSERT_EQ(docText(*t), "|X\nY|abcd");
    // Nothing stands before the cursor, so the first paragraph looks like the chain's first one,
    // with indent 1000. The old text moves to the end and brings its 500 and shading 30 along, and
    // the 2000 of the chain's last paragraph is dropped.
    EXPECT_EQ(P(*t, 0)->IndentLeft, 1000) << "the cursor paragraph takes the first's properties";
    EXPECT_EQ(P(*t, 0)->Align, paralCenter);
    EXPECT_EQ(P(*t, 1)->IndentLeft, 500) << "the last ends with the old text and takes its properties";
    EXPECT_EQ(P(*t, 1)->Shading, 30);
}

TEST(Editing, AChainStartingWithACellGoesIntoAParagraphOfItsOwn) {
    auto t = TWPRTFText::Create();
    makeDoc(*t, "abcd");
    PTParagraph chain = nullptr;
    t->InsertParagraphAfter(chain, 4);
    setLineText(*t, chain->FirstLine, "C");
    chain->Flags = parTableCell;
    // The width sits in a record attached to the paragraph, not in the paragraph itself. It shows
    // below whether the splice keeps that record with the cell when the text around it is
    // rearranged.
    t->GetParObjectTable(chain)->CellWidth = 200;
    PTParagraph par = P(*t, 0);
    PTLine line = L(*t, 0, 0);
    int pos = 2;
    ASSERT_TRUE(t->InsertParagraphsAtCursor(par, line, chain, pos));
    EXPECT_EQ(docText(*t), "ab\n|C|cd");
    EXPECT_TRUE(P(*t, 1)->Flags & parTableCell);
    ASSERT_NE(cellData(P(*t, 1)), nullptr);
    EXPECT_EQ(cellData(P(*t, 1))->CellWidth, 200) << "the cell keeps its cell data";
}

// The call takes over the chain even when it answers false, so a caller must not use or free it
// afterwards. That is why the second call passes null, which is refused as well.
TEST(Editing, SplicingIntoACellIsRefusedAndTheChainFreed) {
    auto t = TWPRTFText::Create();
    makeDoc(*t, "ab");
    P(*t, 0)->Flags = parTableCell;
    PTParagraph chain = nullptr;
    t->InsertParagraphAfter(chain, 4);
    PTParagraph par = P(*t, 0);
    PTLine line = L(*t, 0, 0);
    int pos = 1;
    EXPECT_FALSE(t->InsertParagraphsAtCursor(par, line, chain, pos));  // the leak check sees the chain freed
    EXPECT_FALSE(t->InsertParagraphsAtCursor(par, line, nullptr, pos));
    EXPECT_EQ(docText(*t), "ab");
}

// ---------------------------------------------------------------- protection events

struct ProtectionEvent {
    TObject* Sender;
    std::string Text;
    int Tag;
};

TEST(Editing, ProtectionAnswersAndReportsTheRun) {
    auto t = TWPRTFText::Create();
    std::vector<ProtectionEvent> events;
    t->OnProtectedChange = [&](TObject* s, const std::string& text, int tag) { events.push_back({s, text, tag}); };
    t->ProtectedProp = ppProtected;
    // The run ignores bold; it stops at 254 characters.
    std::string doc = "ab" + std::string(300, 'p') + "cd";
    std::string styles = ".." + std::string(300, 'P') + "..";
    makeDoc(*t, doc, styles);
    // Bold at index 5 lies inside the protected run. Were the run ended by any change of style,
    // the reported text would be far shorter than 254 characters.
    L(*t, 0, 0)->Attrs[5].Style |= afsBold;
    EXPECT_TRUE(t->IsProtected(P(*t, 0), L(*t, 0, 0), 10));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Sender, t.get()) << "the text itself is the sender";
    EXPECT_EQ(events[0].Text, std::string(254, 'p'));
    EXPECT_EQ(events[0].Tag, 0);

    EXPECT_FALSE(t->IsProtected(P(*t, 0), L(*t, 0, 0), 0));
    EXPECT_FALSE(t->IsProtected(P(*t, 0), L(*t, 0, 0), 304)) << "the line end is no character";
    // Suspending makes the answer itself false, while ProtectionNotifyOff below keeps the answer
    // true and drops just the report. The final count of one event covers both, and the two
    // unprotected positions before them.
    t->ProtectionSuspended = true;
    EXPECT_FALSE(t->IsProtected(P(*t, 0), L(*t, 0, 0), 10));
    t->ProtectionSuspended = false;
    t->ProtectionNotifyOff = true;
    EXPECT_TRUE(t->IsProtected(P(*t, 0), L(*t, 0, 0), 10));
    EXPECT_EQ(events.size(), 1u) << "no report while notification is off";
}

TEST(Editing, AProtectedParagraphReportsItsFirstLine) {
    auto t = TWPRTFText::Create();
    std::vector<ProtectionEvent> events;
    t->OnProtectedChange = [&](TObject* s, const std::string& text, int tag) { events.push_back({s, text, tag}); };
    makeDoc(*t, "first|second");
    P(*t, 0)->Flags |= parProtected;
    // The paragraph flag has no effect until ProtectedProp contains ppParProtected. This call must
    // also send no report, since the count below allows for one event in all.
    EXPECT_FALSE(t->IsProtected(P(*t, 0), L(*t, 0, 1), 2)) << "without ppParProtected";
    t->ProtectedProp = ppParProtected;
    EXPECT_TRUE(t->IsProtected(P(*t, 0), L(*t, 0, 1), 2));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Text, "first");
    EXPECT_EQ(events[0].Tag, 0);
    // A protected paragraph covers its line ends too, whereas protection by character style
    // answers false there, as the test before this one shows.
    EXPECT_TRUE(t->IsProtected(P(*t, 0), L(*t, 0, 1), 6)) << "also at the line end";
}

TEST(Editing, AnAutomaticRunStartsAtItsInsertPoint) {
    auto t = TWPRTFText::Create();
    std::vector<ProtectionEvent> events;
    t->OnProtectedChange = [&](TObject*, const std::string& text, int tag) { events.push_back({nullptr, text, tag}); };
    t->ProtectedProp = ppAutomatic;
    makeDoc(*t, "xiAUTOy", "..AAAA.");
    PTLine l = L(*t, 0, 0);
    l->Attrs[1].Style = afsIsInsertpoint;
    l->Attrs[1].Tag = 42;
    // The automatic characters get another tag than the insert point, so the expected 42 proves
    // that the report takes its tag from the start of the run. The search begins at position 4,
    // goes back to index 1 and leaves pos at 6, on the "y".
    for (int i = 2; i < 6; ++i) l->Attrs[i].Tag = 9;
    PTParagraph p = P(*t, 0);
    int pos = 4;
    t->NotifyProtected(p, l, false, pos);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Text, "iAUTO");
    EXPECT_EQ(events[0].Tag, 42);
    EXPECT_EQ(pos, 6) << "after the run";
}

// ---------------------------------------------------------------- queries and access by index

TEST(Editing, QueriesOnTheChain) {
    auto t = TWPRTFText::Create();
    // A new text already owns a paragraph with a line, which the InsertChar below uses. As long as
    // it is empty, both counts are 0.
    EXPECT_EQ(t->ParagraphCount(), 0);
    EXPECT_EQ(t->PageCount(), 0);
    ASSERT_TRUE(t->InsertChar(t->FirstPar, t->FirstPar->FirstLine, 0, 'a'));
    EXPECT_EQ(t->ParagraphCount(), 1);
    EXPECT_EQ(t->PageCount(), 1);

    makeDoc(*t, "ab|c\n\ndefg");
    EXPECT_EQ(t->ParagraphCount(), 3);
    L(*t, 0, 1)->Flags |= lnPageStart;
    L(*t, 2, 0)->Flags |= lnPageStart;
    P(*t, 1)->Flags |= parPageBreak;
    // Two lines that start a page and one paragraph with a page break make three changes of page,
    // hence four pages.
    EXPECT_EQ(t->PageCount(), 4);
    EXPECT_EQ(t->ParagraphLength(0), 3);
    EXPECT_EQ(t->ParagraphLength(2), 4);
    EXPECT_EQ(t->ParagraphLength(3), 0);
    EXPECT_EQ(t->ParagraphLength(-1), 0);
    EXPECT_EQ(t->GetParagraphText(0), "abc");
    EXPECT_EQ(t->GetParagraphText(7), "");
    // ParagraphIndex counts from 1, unlike ParagraphLength and GetParagraphText, which count from
    // 0. The last of three paragraphs therefore gives 3, the same value as a paragraph that is not
    // in the chain.
    EXPECT_EQ(t->ParagraphIndex(P(*t, 2), t->FirstPar), 3);
    PTParagraph stray = nullptr;
    t->InsertParagraphAfter(stray, 4);
    EXPECT_EQ(t->ParagraphIndex(stray, t->FirstPar), 3) << "not in the chain: the count";
    t->FreeParagraph(stray);
    EXPECT_EQ(TWPRTFText::LastLine(P(*t, 0)), L(*t, 0, 1));
    EXPECT_EQ(TWPRTFText::LastLine(nullptr), nullptr);
}

class ReformatCounter : public TWPRTFText {
public:
    using TWPRTFText::TWPRTFText;
    // Counts calls with mode 1 and does not call the base method, so no layout runs through it and
    // the flags can be checked just as the editing step left them.
    void Reformat(int mode) override { reformats += mode == 1; }
    int reformats = 0;
};

TEST(Editing, ParagraphsByIndex) {
    auto t = TWPRTFText::Create<ReformatCounter>();
    TAttr b = bold(*t);
    t->InsertParagraphText(5, U("one"), 3, &b);
    EXPECT_EQ(docText(*t), "one") << "the only paragraph of an empty document is used";
    EXPECT_EQ(docStyles(*t), "bbb");
    // Index 0 goes before "one", index 1 between the two, and index 9, past the end, appends. With
    // the first call that makes four inserts and four requests to reformat.
    t->InsertParagraphText(0, U("zero"), 4, nullptr);
    t->InsertParagraphText(1, U("half"), 4, nullptr);
    t->InsertParagraphText(9, U("end"), 3, nullptr);
    EXPECT_EQ(docText(*t), "zero\nhalf\none\nend");
    EXPECT_EQ(t->reformats, 4);
    for (PTParagraph p = t->FirstPar; p; p = p->Next) EXPECT_TRUE(p->Flags & parNeedsReformat);

    makeDoc(*t, "a|b\nc");
    t->SetParagraphText(0, U("xyz"), 3, nullptr);
    // An index past the end means the last paragraph for SetParagraphText, so "c" is replaced.
    // DeleteParagraphAt below ignores such an index instead.
    t->SetParagraphText(8, U("last"), 4, &b);
    EXPECT_EQ(docText(*t), "xyz\nlast");
    EXPECT_EQ(docStyles(*t), "...\nbbbb");

    t->DeleteParagraphAt(0);
    EXPECT_EQ(docText(*t), "last");
    t->DeleteParagraphAt(3);
    EXPECT_EQ(docText(*t), "last");
    t->DeleteParagraphAt(0);
    EXPECT_EQ(docText(*t), "") << "the only paragraph is emptied";
    EXPECT_EQ(t->ParagraphCount(), 0);
    expectChainSound(t->FirstPar, true);
}

// Whether the cursor and the selection still name lines of the active chain.
void expectCursorAndSelectionInTheChain(TWPRTFText& t) {
    // Compares addresses and does not read through the pointers it looks for. Paragraph and line
    // must match as a pair, so a line that moved to another paragraph fails, and so does a null
    // cursor; a selection that was dropped is accepted by the checks below.
    auto holds = [&](PTParagraph par, PTLine line) {
        for (PTParagraph p = t.FirstPar; p; p = p->Next) {
            for (PTLine l = p->FirstLine; l; l = l->Next) {
                if (p == par && l == line) return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(holds(t.CursorPar, t.CursorLine)) << "cursor";
    EXPECT_LE(t.CursorPos, t.CursorLine ? t.CursorLine->Length : 0);
    if (t.SelStartPar) {
        EXPECT_TRUE(holds(t.SelStartPar, t.SelStartLine)) << "selection start";
    }
    if (t.SelEndPar) {
        EXPECT_TRUE(holds(t.SelEndPar, t.SelEndLine)) << "selection end";
    }
}

// Lines and chains that go away take no cursor or selection with them.
TEST(Editing, FreedLinesLeaveNoCursorOrSelectionBehind) {
    struct Case {
        const char* Name;
        const char* Doc;
        int Par, Line, Pos;   // cursor and selection (start and end) placed here
        std::function<void(TWPRTFText&)> Op;
        const char* WantDoc;
    };
    const Case cases[] = {
        {"SetParagraphText", "ab|cd\nef", 0, 1, 1,
         [](TWPRTFText& t) { t.SetParagraphText(0, U("xy"), 2, nullptr); }, "xy\nef"},
        {"DeleteParagraphAtOnTheOnlyParagraph", "ab|cd", 0, 1, 1,
         [](TWPRTFText& t) { t.DeleteParagraphAt(0); }, ""},
        {"InsertParagraphTextIntoAnEmptyText", "", 0, 0, 0,
         [](TWPRTFText& t) { t.InsertParagraphText(0, U("xy"), 2, nullptr); }, "xy"},
        {"DeleteCharAtJoiningTheNextLine", "ab|cd", 0, 1, 1,
         [](TWPRTFText& t) { t.DeleteCharAt(P(t, 0), L(t, 0, 0), 2); }, "abd"},
        {"DeleteLineOfTheFirstLine", "ab|cd\nef", 0, 0, 1,
         [](TWPRTFText& t) { t.DeleteLine(P(t, 0), L(t, 0, 0)); }, "cd\nef"},
        {"DeleteLineOfAParagraphsOnlyLine", "ab\ncd", 1, 0, 1,
         [](TWPRTFText& t) { t.DeleteLine(P(t, 1), L(t, 1, 0)); }, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto t = TWPRTFText::Create();
        makeDoc(*t, c.Doc);
        // Cursor and both selection ends go into the same line, one that the step rewrites or
        // removes. In the last case the whole paragraph "cd" goes, so CursorPar must find a new
        // home in "ab" and not just a new line.
        t->CursorPar = t->SelStartPar = t->SelEndPar = P(*t, c.Par);
        t->CursorLine = t->SelStartLine = t->SelEndLine = L(*t, c.Par, c.Line);
        t->CursorPos = t->SelStartPos = c.Pos;
        t->SelEndPos = c.Pos + 1;
        c.Op(*t);
        EXPECT_EQ(docText(*t), c.WantDoc);
        expectCursorAndSelectionInTheChain(*t);
    }
}

// A selection made in the header does not stay behind in the body.
TEST(Editing, LeavingTheHeaderDropsItsSelection) {
    auto t = TWPRTFText::Create();
    t->SetTextPart(1);
    t->SelStartPar = t->SelEndPar = t->FirstPar;
    t->SelStartLine = t->SelEndLine = t->FirstPar->FirstLine;
    t->SetTextPart(0);
    EXPECT_EQ(t->SelStartPar, nullptr);
    EXPECT_EQ(t->SelEndPar, nullptr);
    expectCursorAndSelectionInTheChain(*t);
}

TEST(Editing, AParagraphInsertedAfterACellIsNoCell) {
    auto t = TWPRTFText::Create();
    makeDoc(*t, "cell");
    P(*t, 0)->Flags = parTableCell;
    t->InsertParagraphText(1, U("after"), 5, nullptr);
    EXPECT_EQ(P(*t, 1)->Flags, parNeedsReformat);
}

TEST(Editing, MarkStyleParagraphsFlagsThoseWithTheStyle) {
    auto t = TWPRTFText::Create();
    makeDoc(*t, "ab\ncd\nef\ngh", "..\n.L\n.P\n.A");
    // Starts from clean flags so that the marks come from the call alone. The mask names two
    // styles, so the paragraphs with "L" and "P" are marked, while "A" is outside it and its
    // paragraph stays at 0.
    for (PTParagraph p = t->FirstPar; p; p = p->Next) p->Flags = 0;
    EXPECT_TRUE(t->MarkStyleParagraphs(afsHyperLink | afsProtected));
    EXPECT_EQ(parFlags(*t), (std::vector<std::uint16_t>{0, R, R, 0}));
    EXPECT_FALSE(t->Busy);
    t->Busy = true;
    EXPECT_FALSE(t->MarkStyleParagraphs(afsAutomatic));
    t->Busy = false;
    t->SetMemoryFormat(fmPlainText);
    EXPECT_FALSE(t->MarkStyleParagraphs(afsAutomatic));
}

// ---------------------------------------------------------------- tables

TParProps cellProps(const char* text) {
    TParProps p;
    p.Text = text;
    p.IndentLeft = 11;
    p.SpaceBefore = 22;
    // Different from the other values and wanted nowhere in the result: it lets the table test
    // show that SpaceAfter is not copied into the cells.
    p.SpaceAfter = 33;
    p.BorderSides = 0x41;
    p.Shading = 50;
    return p;
}

TEST(Editing, InsertTableMakesOneRow) {
    auto t = TWPRTFText::Create();
    makeDoc(*t, "before\nafter");
    P(*t, 0)->Number = 4;
    // Made before the table so that its number is known. The cells must carry this same number as
    // their RowId.
    const int rowId = t->AddListRecord("", 16, 0, 0);
    TParProps cells[3] = {cellProps("A"), cellProps(""), cellProps("C")};
    TTextObj obj{};
    obj.Number = 9;
    cells[2].TextObj = &obj;
    PTParagraph par = P(*t, 0);
    t->InsertTable(par, 3, cells);
    EXPECT_EQ(par, P(*t, 3));
    EXPECT_EQ(docText(*t), "before\nA\n\n\x01\nafter");
    // The values follow the place in the row: bit 0x4 is set in all cells but the last and bit 0x2
    // in all but the first.
    const std::uint16_t flags[3] = {0x100C, 0x100E, 0x100A};
    for (int i = 0; i < 3; ++i) {
        PTParagraph c = P(*t, 1 + i);
        SCOPED_TRACE(i);
        EXPECT_EQ(c->Flags, flags[i]);
        EXPECT_EQ(c->TabSet, 0u);
        EXPECT_EQ(c->Number, 5u + i);
        EXPECT_EQ(c->IndentLeft, 11);
        EXPECT_EQ(c->SpaceBefore, 22);
        EXPECT_EQ(c->SpaceAfter, 0) << "not taken";
        EXPECT_EQ(c->BorderSides, 0x41);
        EXPECT_EQ(c->Shading, 50);
        ASSERT_NE(cellData(c), nullptr);
        // No widths are given, so the three cells share 255 equally at 85 each and start at 0, 85
        // and 170.
        EXPECT_EQ(cellData(c)->CellWidth, 85);
        EXPECT_EQ(cellData(c)->CellLeft, 85 * i);
        EXPECT_EQ(cellData(c)->RowId, rowId);
    }
    const TAttr& oa = L(*t, 3, 0)->Attrs[0];
    EXPECT_TRUE(oa.Style & afsIsObject);
    EXPECT_EQ(oa.Tag, 9);
}

TEST(Editing, InsertTableUsesAnEmptyDocumentsOnlyParagraph) {
    auto t = TWPRTFText::Create();
    t->EditOptions = wpActivateUndo;
    t->UndoInsertedCells = true;
    const DocSnapshot before = snapshotOf(*t);
    TParProps cells[2] = {cellProps(""), cellProps("B")};
    cells[0].CellWidth = 100;
    // With widths given, a cell starts where those before it end, so the second begins at 100. The
    // single empty paragraph of the document becomes the first cell, and Undo must bring it back
    // as it was.
    cells[1].CellWidth = 200;
    PTParagraph par = t->FirstPar;
    t->InsertTable(par, 2, cells);
    EXPECT_EQ(docText(*t), " \nB") << "an empty first cell holds a blank";
    EXPECT_EQ(cellData(P(*t, 0))->CellWidth, 100);
    EXPECT_EQ(cellData(P(*t, 1))->CellLeft, 100);
    EXPECT_EQ(cellData(P(*t, 1))->CellWidth, 200);
    t->Undo();
    EXPECT_EQ(snapshotOf(*t), before) << snapshotDiff(snapshotOf(*t), before);
}

TEST(Editing, InsertTableAfterAMidRowCellGoesAfterTheRow) {
    auto t = TWPRTFText::Create();
    makeDoc(*t, "a\nb\nc\nz");
    P(*t, 0)->Flags = parTableCell | parCellHasNext;
    P(*t, 1)->Flags = parTableCell | parCellHasNext | parCellHasPrev;
    P(*t, 2)->Flags = parTableCell | parCellHasPrev;
    TParProps cells[1] = {cellProps("new")};
    // The cursor paragraph is the middle of three cells. Inserting right behind it would tear the
    // row apart, so the new cell goes behind "c".
    PTParagraph par = P(*t, 1);
    t->InsertTable(par, 1, cells);
    EXPECT_EQ(docText(*t), "a\nb\nc\nnew\nz");
    EXPECT_EQ(P(*t, 3)->Flags, 0x1008);
}

TEST(Editing, InsertTableRefusesNoCellsAndSaturatesWidths) {
    auto t = TWPRTFText::Create();
    makeDoc(*t, "x");
    PTParagraph par = P(*t, 0);
    TParProps cells[2] = {cellProps("a"), cellProps("b")};
    t->InsertTable(par, 0, cells);
    t->InsertTable(par, -1, cells);
    EXPECT_EQ(docText(*t), "x");
    cells[0].CellWidth = 200;
    cells[1].CellWidth = 300;
    t->InsertTable(par, 2, cells);
    EXPECT_EQ(cellData(P(*t, 2))->CellLeft, 200);
    EXPECT_EQ(cellData(P(*t, 2))->CellWidth, 255) << "8-bit fields saturate";
}

TEST(Editing, InsertTableGridBuildsRowsAndUndoesInOneStep) {
    auto t = TWPRTFText::Create();
    t->EditOptions = wpActivateUndo;
    makeDoc(*t, "text\nz");
    PTParagraph par = P(*t, 0);
    // These flags and the tab stops must vanish from the paragraph when it becomes the first cell,
    // while SpaceBefore passes on to all six cells. The snapshot is taken after this setup, so
    // Undo has to restore every one of them.
    par->Flags = parPageBreak | parNoWordWrap | parKeepTogether;
    par->TabSet = 0x3;
    par->BorderSides = 0x10;
    par->SpaceBefore = 120;
    const DocSnapshot before = snapshotOf(*t);
    const int rowId = t->AddListRecord("", 16, 0, 0);
    const TWPRTFText::TTableGridBorder border{0x41, 0};
    t->InsertTableGrid(par, 3, 2, nullptr, &border);
    // The given paragraph turns into the first cell and keeps "text"; five new cells follow, and
    // then an ordinary empty paragraph. par moves on to that one, index 6, so typing can continue
    // below the table.
    EXPECT_EQ(par, P(*t, 6));
    EXPECT_EQ(docText(*t), "text\n\n\n\n\n\n\nz");
    const std::uint16_t flags[3] = {0x100C, 0x100E, 0x100A};
    for (int i = 0; i < 6; ++i) {
        PTParagraph c = P(*t, i);
        SCOPED_TRACE(i);
        EXPECT_EQ(c->Flags, flags[i % 3]);
        EXPECT_EQ(c->BorderSides, 0x41 | brdGroupEnd);
        EXPECT_EQ(c->TabSet, 0u);
        EXPECT_EQ(c->SpaceBefore, 120);
        ASSERT_NE(cellData(c), nullptr);
        EXPECT_EQ(cellData(c)->CellWidth, 85);
        EXPECT_EQ(cellData(c)->CellLeft, 85 * (i % 3));
        EXPECT_EQ(cellData(c)->RowId, rowId);
    }
    EXPECT_EQ(P(*t, 6)->Flags, parNeedsReformat) << "an ordinary paragraph follows";
    EXPECT_EQ(P(*t, 6)->BorderSides, 0);
    EXPECT_FALSE(t->UndoNoCursor);
    t->Undo();
    EXPECT_EQ(snapshotOf(*t), before) << "one Undo gives par back exactly: " << snapshotDiff(snapshotOf(*t), before);
    // An empty stack after a single Undo proves that the six cells and the paragraph after them
    // were recorded as one step.
    EXPECT_EQ(t->UndoStack, nullptr);
}

TEST(Editing, InsertTableGridRefusesABadGrid) {
    auto t = TWPRTFText::Create();
    t->EditOptions = wpActivateUndo;
    makeDoc(*t, "text");
    const DocSnapshot before = snapshotOf(*t);
    PTParagraph par = P(*t, 0);
    for (auto [cols, rows] : {std::pair{0, 2}, std::pair{3, 0}, std::pair{-1, -1}}) t->InsertTableGrid(par, cols, rows, nullptr);
    PTParagraph none = nullptr;
    t->InsertTableGrid(none, 2, 2, nullptr);
    EXPECT_EQ(snapshotOf(*t), before);
    // A refused grid must not leave an empty step behind, or the next Undo would seem to do
    // nothing.
    EXPECT_EQ(t->UndoStack, nullptr);
    const int widths[2] = {100, 400};
    t->InsertTableGrid(par, 2, 1, widths);
    EXPECT_EQ(cellData(P(*t, 1))->CellLeft, 100);
    // The wanted 400 does not fit the 8-bit field and is held at 255 instead of wrapping round to
    // 144.
    EXPECT_EQ(cellData(P(*t, 1))->CellWidth, 255);
}

}  // namespace
