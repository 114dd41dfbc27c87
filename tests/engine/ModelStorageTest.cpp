/*
 * Exercises the storage of the text model: paragraphs linked in a chain, each with a chain of
 * lines that hold text and, in rich mode, one attribute per character. The tests build a small
 * document, call one operation and compare the chain, read back as nested strings, with the
 * expected one, while expectChainSound checks the structure. FirstPar is the head of whichever
 * text part is active, so the tests return to part 0 before they look at the body through it. The
 * last test mixes the operations at random and compares the text with a string model after each
 * step.
 */
#include <gtest/gtest.h>

#include <random>

#include "ModelTestSupport.h"
#include "engine/WPObj.h"
#include "engine/WPRtfTxt.h"

namespace {

// A layer that counts the calls the model makes into it.
class CountingText : public TWPRTFText {
public:
    using TWPRTFText::TWPRTFText;
    // The base version is not called, so no layout runs and the lines stay as a test has set them.
    void Reformat(int mode) override {
        ++reformats;
        lastMode = mode;
    }
    int reformats = 0;
    int lastMode = -1;
};

// Counts destructions through a reference, so the counter has to outlive the object. A second
// destruction of a shared object would raise the count too far.
class CountedObject : public TWPObject {
public:
    explicit CountedObject(int& count) : FCount(count) {}
    ~CountedObject() override { ++FCount; }

private:
    int& FCount;
};

// Runs f and fails if it returns normally. The exact message is compared, so a different Exception
// does not pass as the length limit; an exception of another type leaves this function and fails
// the test.
void expectLineTooLong(const std::function<void()>& f) {
    try {
        f();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Len>10000");
    }
}

TEST(ModelStorage, NewDocumentHasOneEmptyRichParagraph) {
    auto t = TWPRTFText::Create();
    ASSERT_NE(t->FirstPar, nullptr);
    EXPECT_EQ(t->FirstPar->Next, nullptr);
    PTLine l = t->FirstPar->FirstLine;
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->Next, nullptr);
    // The same capacity that NewLine gives for a count of 40.
    EXPECT_EQ(l->Capacity, 44);
    EXPECT_EQ(l->Length, 0);
    EXPECT_EQ(l->Height, 16);
    ASSERT_TRUE(l->Attrs);
    // Even an empty line has a filled attribute slot at index 0, the position just behind its
    // text.
    EXPECT_EQ(l->Attrs[0], t->CurrentAttr);
    EXPECT_EQ(t->CurrentAttr.Size, 10);
    EXPECT_TRUE(t->Inserting);
    EXPECT_FALSE(t->PlainMode);
    EXPECT_TRUE(t->Header.RichText);
    EXPECT_TRUE(t->HeaderFooterEnabled);
    EXPECT_EQ(t->TextPart, 0);
    EXPECT_EQ(t->Header.UsedUnit, UnitIn);
    EXPECT_EQ(t->DefaultLineHeight, 16);
    EXPECT_EQ(t->PlainLineHeight, 16);
    EXPECT_EQ(t->PlainBaseLine, 14);
    for (int w : t->CharWidths) EXPECT_EQ(w, 16);
    EXPECT_EQ(t->CursorPar, t->FirstPar);
    EXPECT_EQ(t->CursorLine, l);

    EXPECT_EQ(t->InsertPointAttr.TextColor(), 0x0000FF);
    EXPECT_TRUE(t->InsertPointAttr.UseTextColor());
    for (TCharacterAttr* a : {&t->HyperlinkTextAttr, &t->BookmarkTextAttr}) {
        EXPECT_TRUE(a->UseUnderlineColor());
        EXPECT_EQ(a->Underline(), tsTRUE);
    }
    EXPECT_EQ(t->HyperlinkTextAttr.UnderlineColor(), 0xFF0000);
    EXPECT_EQ(t->BookmarkTextAttr.UnderlineColor(), 0x008000);
    EXPECT_EQ(t->AutomaticTextAttr.Underline(), tsIgnore);
    EXPECT_FALSE(t->AutomaticTextAttr.UseTextColor());
}

// Counts below 8, negative ones included, give 8 cells. From 8 on, four spare cells are added and
// the sum is capped at 10000: 9995 gives 9999, while 9996 and 9999 both give 10000. A count of
// 10001 throws.
TEST(ModelStorage, NewLineCapacityFollowsTheCount) {
    struct Case { int count; int capacity; };
    const Case cases[] = {{-3, 8}, {0, 8}, {5, 8}, {7, 8}, {8, 12}, {9, 13}, {40, 44},
                          {100, 104}, {9995, 9999}, {9996, 10000}, {9999, 10000}, {10000, 10000}};
    for (bool plain : {false, true}) {
        auto t = TWPRTFText::Create();
        t->SetMemoryFormat(plain ? fmPlainText : fmRichText);
        for (const Case& c : cases) {
            // A null pointer asks for a line that is not linked to any other, which is why the
            // test deletes it itself.
            PTLine line = nullptr;
            t->NewLine(line, c.count);
            EXPECT_EQ(line->Capacity, c.capacity) << c.count;
            EXPECT_EQ(line->Length, 0);
            // Plain lines carry no attribute array at all, so code that reads Attrs has to know
            // the mode or test the pointer.
            EXPECT_EQ(line->Attrs != nullptr, !plain);
            delete line;
        }
        PTLine line = nullptr;
        expectLineTooLong([&] { t->NewLine(line, 10001); });
        // The caller's pointer is not touched when the call throws.
        EXPECT_EQ(line, nullptr);
    }
}

// NewLine takes the line to insert after and moves the caller's pointer on to the new line. Both
// calls start from a, so the second line lands between a and b and the order becomes a, mid, b.
TEST(ModelStorage, NewLineLinksAfterTheGivenLine) {
    auto t = TWPRTFText::Create();
    PTLine a = t->FirstPar->FirstLine;
    PTLine b = a;
    t->NewLine(b, 5);
    PTLine mid = a;
    t->NewLine(mid, 5);
    EXPECT_EQ(a->Next, mid);
    EXPECT_EQ(mid->Prev, a);
    EXPECT_EQ(mid->Next, b);
    EXPECT_EQ(b->Prev, mid);
    expectChainSound(t->FirstPar, true);
}

// Odd counts are rounded up to even ones, so 13 gives 14. The call can also shrink: a new line
// starts with 44 cells and ends here with 14. The floor is Length + 1, which is 7 for six
// characters, and it is not rounded.
TEST(ModelStorage, GrowLineSizesToEvenCountsAndKeepsText) {
    struct Case { int count; int capacity; };
    const Case cases[] = {{13, 14}, {14, 14}, {15, 16}, {9999, 10000}, {10000, 10000},
                          {3, 7} /* never below Length + 1 */, {0, 7}};
    for (const Case& c : cases) {
        auto t = TWPRTFText::Create();
        PTLine line = t->FirstPar->FirstLine;
        t->CurrentAttr.Style = afsBold;
        setLineText(*t, line, "abcdef");
        ASSERT_TRUE(t->GrowLine(line, c.count));
        EXPECT_EQ(line->Capacity, c.capacity) << c.count;
        EXPECT_EQ(line->Str(), "abcdef");
        EXPECT_EQ(line->Text[6], 0);
        // The loop includes index 6, because the slot behind the last character must keep a valid
        // attribute too.
        for (int i = 0; i <= 6; ++i) EXPECT_EQ(line->Attrs[i].Style, afsBold);
    }
}

// A null line is reported by the result, a count above 10000 by an exception.
TEST(ModelStorage, GrowLineRefusesTheLimitAndNull) {
    auto t = TWPRTFText::Create();
    EXPECT_FALSE(t->GrowLine(nullptr, 20));
    PTLine line = t->FirstPar->FirstLine;
    setLineText(*t, line, "keep");
    const auto* before = line->Text.get();
    expectLineTooLong([&] { t->GrowLine(line, 10001); });
    EXPECT_EQ(line->Capacity, 44);
    // The same buffer address shows that the limit is tested before anything is reallocated, so
    // the line stays usable after the exception.
    EXPECT_EQ(line->Text.get(), before);
    EXPECT_EQ(line->Str(), "keep");
}

// The first number is the characters to hold, with one more cell needed behind them. 43 characters
// fit into the existing 44 cells, so nothing changes. 44 do not: 44 + 6 + 1 is 51, rounded up to
// 52. Slack is cut at the limit, so 9990 + 20 gives 10000 instead of failing.
TEST(ModelStorage, GrowLineForAddsSlackUpToTheLimit) {
    struct Case { int chars; int slack; int capacity; };
    const Case cases[] = {{43, 6, 44} /* fits already */, {44, 6, 52}, {60, 0, 62},
                          {9990, 20, 10000}, {9999, 6, 10000}};
    for (const Case& c : cases) {
        auto t = TWPRTFText::Create();
        PTLine line = t->FirstPar->FirstLine;
        EXPECT_TRUE(t->GrowLineFor(line, c.chars, c.slack));
        EXPECT_EQ(line->Capacity, c.capacity) << c.chars;
    }
    auto t = TWPRTFText::Create();
    EXPECT_FALSE(t->GrowLineFor(nullptr, 5, 5));
    // 10000 characters need 10001 cells, so this throws even without slack, whereas 9999
    // characters still fit.
    expectLineTooLong([&] { t->GrowLineFor(t->FirstPar->FirstLine, 10000, 0); });
    EXPECT_EQ(t->FirstPar->FirstLine->Capacity, 44);
}

// Removing the first line of a later paragraph also removes the paragraph break: b2 moves to the
// end of the paragraph before. The first paragraph has none before it, so it just loses the line
// and keeps the rest.
TEST(ModelStorage, DeleteLineCases) {
    struct Case { const char* what; int par; int line; Doc after; };
    const Doc start = {{"a1", "a2"}, {"b1", "b2"}};
    const Case cases[] = {
        {"later line", 1, 1, {{"a1", "a2"}, {"b1"}}},
        {"first line of a later paragraph", 1, 0, {{"a1", "a2", "b2"}}},
        {"first line of the first paragraph", 0, 0, {{"a2"}, {"b1", "b2"}}},
    };
    for (const Case& c : cases) {
        // Each case starts from a new text, because DeleteLine changes the chain that the par and
        // line indexes refer to.
        auto t = TWPRTFText::Create();
        setDoc(*t, start);
        PTParagraph p = parAt(t->FirstPar, c.par);
        t->GetParObjectTable(p);  // freed with its paragraph
        t->DeleteLine(p, lineAt(p, c.line));
        EXPECT_EQ(chainText(t->FirstPar), c.after) << c.what;
        expectChainSound(t->FirstPar, true);
    }
}

TEST(ModelStorage, DeleteLineNeverLeavesTheDocumentEmpty) {
    auto t = TWPRTFText::Create();
    setDoc(*t, {{"x"}, {"y"}});
    t->DeleteLine(t->FirstPar, t->FirstPar->FirstLine);  // the single line of the first paragraph
    EXPECT_EQ(chainText(t->FirstPar), (Doc{{"y"}}));
    // The last remaining line is emptied instead of removed, so FirstPar and its FirstLine can
    // still be followed afterwards.
    t->DeleteLine(t->FirstPar, t->FirstPar->FirstLine);
    EXPECT_EQ(chainText(t->FirstPar), (Doc{{""}}));
    expectChainSound(t->FirstPar, true);
}

TEST(ModelStorage, DeleteParagraphUpdatesTheHead) {
    auto t = TWPRTFText::Create();
    setDoc(*t, {{"a"}, {"b"}, {"c"}});
    PTParagraph p = t->FirstPar->Next;
    t->GetParObjectTable(p);
    t->DeleteParagraph(p);
    EXPECT_EQ(chainText(t->FirstPar), (Doc{{"a"}, {"c"}}));
    // The call moves the caller's pointer on to the paragraph that followed the deleted one, here
    // the one with c.
    EXPECT_EQ(p, t->FirstPar->Next);
    p = t->FirstPar;
    t->DeleteParagraph(p);
    // Deleting the head makes the next paragraph the new FirstPar, and p follows to the same one.
    EXPECT_EQ(t->FirstPar, p);
    EXPECT_EQ(chainText(t->FirstPar), (Doc{{"c"}}));
    expectChainSound(t->FirstPar, true);
}

// Most properties go over to the new paragraph, but three depend on its predecessor. Tab stops are
// dropped after a table cell, borders after the end of a border group, and numbering after an
// outline paragraph.
TEST(ModelStorage, InsertParagraphAfterCopiesProperties) {
    auto t = TWPRTFText::Create();
    PTParagraph p = t->FirstPar;
    p->IndentLeft = 64999;  // wider than 16 bits on purpose
    p->SpaceAfter = -200;
    p->Align = paralBlock;
    p->TabSet = 0x5;
    p->BorderSides = brdOn | brdBox;
    p->BorderColor = 3;
    p->Numbering = 0x63;
    p->StyleId = 2;
    p->Shading = 40;

    struct Case { std::uint16_t flags; std::uint8_t sides; bool tabs; bool borders; std::uint8_t numbering; };
    const Case cases[] = {
        {0, brdOn | brdBox, true, true, 0x63},
        {parTableCell, brdOn | brdBox, false, true, 0x63},
        {0, brdOn | brdGroupEnd, true, false, 0x63},
        {parOutline, brdOn, true, true, 0},
    };
    for (const Case& c : cases) {
        p->Flags = c.flags;
        p->BorderSides = c.sides;
        // InsertParagraphAfter moves its argument to the new paragraph, so a copy is passed and p
        // keeps pointing at the source.
        PTParagraph n = p;
        t->InsertParagraphAfter(n, 20);
        ASSERT_EQ(p->Next, n);
        EXPECT_EQ(n->Prev, p);
        // The count is handed on to the first line with the usual four spare cells: 20 gives 24.
        EXPECT_EQ(n->FirstLine->Capacity, 24);
        EXPECT_EQ(n->IndentLeft, 64999);
        EXPECT_EQ(n->SpaceAfter, -200);
        EXPECT_EQ(n->Align, paralBlock);
        EXPECT_EQ(n->Flags, c.flags);
        EXPECT_EQ(n->StyleId, 2);
        EXPECT_EQ(n->Shading, 40);
        EXPECT_EQ(n->TabSet, c.tabs ? 0x5u : 0u);
        EXPECT_EQ(n->BorderSides, c.borders ? c.sides : 0);
        EXPECT_EQ(n->BorderColor, c.borders ? 3 : 0);
        EXPECT_EQ(n->Numbering, c.numbering);
        EXPECT_EQ(n->ParObjects, nullptr);
        // Removes the new paragraph again, so that each case begins with p as the single
        // paragraph.
        PTParagraph dead = n;
        t->DeleteParagraph(dead);
    }
}

// The list starts with an object of another kind, so the first call must create a table and puts
// it in front, with the old object still linked behind. The second call finds that table instead
// of adding another.
TEST(ModelStorage, GetParObjectTableFindsOrCreatesOne) {
    auto t = TWPRTFText::Create();
    PTParagraph p = t->FirstPar;
    p->ParObjects = new TParRectObject;
    TParObjectTable* a = t->GetParObjectTable(p);
    EXPECT_EQ(p->ParObjects, a);
    a->RowId = 7;
    EXPECT_EQ(t->GetParObjectTable(p), a);
    EXPECT_NE(a->Next, nullptr);
}

// Part 0 is the body, 1 the header and 2 the footer. SetTextPart swaps FirstPar to the chain of
// the wanted part, creating it on first use, and puts the body's cursor aside until part 0
// returns.
TEST(ModelStorage, TextPartsKeepTheirChainsAndTheBodyCursor) {
    auto t = TWPRTFText::Create<CountingText>();
    setDoc(*t, {{"b1"}, {"b2", "b3"}});
    PTParagraph body = t->FirstPar;
    t->CursorPar = body->Next;
    t->CursorLine = body->Next->FirstLine->Next;
    t->CursorPos = 1;
    // Set only so that the switch has a selection to drop; a start paragraph left over from the
    // body would point into a chain that is no longer active.
    t->SelStartPar = body;

    t->SetTextPart(2);
    EXPECT_EQ(t->TextPart, 2);
    ASSERT_NE(t->FirstPar, body);
    EXPECT_EQ(t->FooterPar, t->FirstPar);
    EXPECT_EQ(t->FirstPar->FirstLine->Capacity, 44);
    EXPECT_TRUE(t->FirstPar->Flags & parNeedsReformat);
    EXPECT_EQ(t->CursorLine, t->FirstPar->FirstLine);
    EXPECT_EQ(t->SelStartPar, nullptr);
    EXPECT_EQ(t->reformats, 1);
    EXPECT_EQ(t->lastMode, 1);
    setLineText(*t, t->FirstPar->FirstLine, "foot");

    t->SetTextPart(2);
    EXPECT_EQ(t->reformats, 1) << "a second switch to the same part does nothing";

    t->SetTextPart(1);
    setLineText(*t, t->FirstPar->FirstLine, "head");
    t->SetTextPart(0);
    EXPECT_EQ(t->FirstPar, body);
    EXPECT_EQ(t->CursorPar, body->Next);
    EXPECT_EQ(t->CursorLine, body->Next->FirstLine->Next);
    EXPECT_EQ(t->CursorPos, 1);
    EXPECT_EQ(chainText(t->HeaderPar), (Doc{{"head"}}));
    EXPECT_EQ(chainText(t->FooterPar), (Doc{{"foot"}}));

    t->SetTextPart(2);
    EXPECT_EQ(chainText(t->FirstPar), (Doc{{"foot"}})) << "an existing chain is reused";
    t->SetTextPart(0);

    t->HeaderFooterEnabled = false;
    t->SetTextPart(1);
    // With headers and footers disabled the request is ignored and the body stays active.
    EXPECT_EQ(t->TextPart, 0);
}

// The body put aside while a header is edited may be wrapped anew meanwhile, which frees its
// lines: its cursor comes back at the same place of its paragraph, in the lines it has then,
// and in the line it stood in while that line is still there.
TEST(ModelStorage, TheBodyCursorComesBackInTheLinesItsParagraphHasThen) {
    auto t = TWPRTFText::Create<CountingText>();
    setDoc(*t, {{"b1"}, {"ab", "cd", "ef"}});
    PTParagraph par = t->FirstPar->Next;
    t->CursorPar = par;
    t->CursorLine = par->FirstLine->Next;
    // Position 0 of the second line and the end of the first are the same offset in the paragraph,
    // 2, so the offset alone could not tell which line to return to.
    t->CursorPos = 0;
    t->SetTextPart(1);
    t->SetTextPart(0);
    EXPECT_EQ(t->CursorLine, par->FirstLine->Next) << "the start of a line, not the end of the one before";
    EXPECT_EQ(t->CursorPos, 0);

    t->CursorLine = par->FirstLine->Next->Next;
    // In the paragraph as a whole this is offset 2 + 2 + 1 = 5, the position expected once the
    // three lines have become one.
    t->CursorPos = 1;
    t->SetTextPart(1);
    // Wrapped anew: one line for the three.
    setLineText(*t, par->FirstLine, "abcdef");
    // This frees the very line the saved cursor stood in, so the cursor can only come back by its
    // offset within the paragraph.
    t->DeleteLine(par, par->FirstLine->Next->Next);
    t->DeleteLine(par, par->FirstLine->Next);
    ASSERT_EQ(par->FirstLine->Next, nullptr);
    t->SetTextPart(0);
    EXPECT_EQ(t->CursorPar, par);
    EXPECT_EQ(t->CursorLine, par->FirstLine);
    EXPECT_EQ(t->CursorPos, 5);
}

// Fills as much state as possible first, then checks what Clear resets and what it keeps. It
// returns to the body, drops the header and footer chains, rows, names, links, bookmarks and undo
// records, but leaves tab stops and named paragraph records.
TEST(ModelStorage, ClearLeavesOneEmptyBodyParagraph) {
    auto t = TWPRTFText::Create<CountingText>();
    int undoKinds = 0;
    TObject owner;
    t->Owner = &owner;
    t->OnUNDOKindChanged = [&](TObject* sender, int kind) {
        // Handlers get the Owner as sender, not the text object itself.
        EXPECT_EQ(sender, &owner);
        EXPECT_EQ(kind, 0);
        ++undoKinds;
    };
    setDoc(*t, {{"a", "b"}, {"c"}});
    t->Header.FontNames[3] = "Courier New";
    t->Header.FontNames[5] = "Tahoma";
    // The current font is number 3 when Clear runs. Its name moves to entry 0, the other names are
    // emptied and the index becomes 0, so new text keeps the typeface.
    t->CurrentAttr.FontIndex = 3;
    t->CurrentAttr.Size = 0;
    t->Header.XRes = 96;
    t->Header.AddTab(1440, 0);
    t->AddListRecord("", 16, 100, 200);
    t->NameList.Add("FIELD", nullptr);
    t->AddLinkRecord('#', 1, "note");
    t->AddParProps(TParProps{}, "h1");
    t->BookmarkNames.push_back("mark");
    t->UndoStack = new TUndoRec;
    t->UndoStack->Copy = t->NewParagraphRec();
    t->SetTextPart(1);
    // The switch to the header may already have called Reformat, so counting starts again here.
    t->reformats = 0;

    t->Clear();
    EXPECT_EQ(t->TextPart, 0);
    EXPECT_EQ(chainText(t->FirstPar), (Doc{{""}}));
    // A count of 100 plus the four spare cells, more than the 44 of a new document.
    EXPECT_EQ(t->FirstPar->FirstLine->Capacity, 104);
    EXPECT_TRUE(t->FirstPar->Flags & parNeedsReformat);
    EXPECT_EQ(t->HeaderPar, nullptr);
    EXPECT_EQ(t->FooterPar, nullptr);
    EXPECT_EQ(t->CursorPar, t->FirstPar);
    EXPECT_EQ(t->reformats, 1);
    EXPECT_EQ(undoKinds, 1);
    EXPECT_EQ(t->UndoStack, nullptr);
    EXPECT_EQ(t->Header.FontNames[0], "Courier New");
    EXPECT_EQ(t->Header.FontNames[5], "");
    EXPECT_EQ(t->CurrentAttr.FontIndex, 0);
    EXPECT_EQ(t->CurrentAttr.Size, 10);
    EXPECT_EQ(t->DefaultAttr.Size, 10);
    EXPECT_EQ(t->Header.TabPos[0], 1440) << "tab stops stay";
    EXPECT_EQ(t->RowList.First, nullptr);
    EXPECT_EQ(t->NameList.First, nullptr);
    EXPECT_EQ(t->FirstLinkRec, nullptr);
    EXPECT_NE(t->FirstParProps, nullptr) << "named records survive Clear";
    EXPECT_TRUE(t->BookmarkNames.empty());
    EXPECT_TRUE(t->Header.RichText);
    expectChainSound(t->FirstPar, true);
}

// Without a name to carry over, font 0 becomes Arial. While Busy is set, Clear returns with the
// text untouched.
TEST(ModelStorage, ClearNamesAnEmptyFontArialAndDoesNothingWhileBusy) {
    auto t = TWPRTFText::Create();
    t->Clear();
    EXPECT_EQ(t->Header.FontNames[0], "Arial");

    setDoc(*t, {{"kept"}});
    t->Busy = true;
    t->Clear();
    EXPECT_EQ(chainText(t->FirstPar), (Doc{{"kept"}}));
}

// The exception reaches the caller, but only with the work complete: the body is active again and
// holds one empty paragraph. Starting in the footer makes the way back to part 0 part of the
// check.
TEST(ModelStorage, ClearFinishesEvenWhenAHandlerThrows) {
    auto t = TWPRTFText::Create();
    setDoc(*t, {{"a"}, {"b"}});
    t->OnUNDOKindChanged = [](TObject*, int) { throw Exception("handler"); };
    t->SetTextPart(2);
    EXPECT_THROW(t->Clear(), Exception);
    EXPECT_EQ(t->TextPart, 0);
    EXPECT_EQ(chainText(t->FirstPar), (Doc{{""}}));
    EXPECT_EQ(t->FirstPar->FirstLine->Capacity, 104);
    expectChainSound(t->FirstPar, true);
}

TEST(ModelStorage, ClearKeepsPositionedObjectsAndDestroyFreesSharedOnesOnce) {
    int freed = 0;
    {
        auto t = TWPRTFText::Create();
        auto* shared = new CountedObject(freed);
        // Puts a record at the head of the doubly linked list. The record holds a plain pointer to
        // the object, so two records can name the same one.
        auto add = [&](TWPObject* obj, std::uint8_t anchor, bool inText) {
            auto* r = new TTextObj;
            r->Obj = obj;
            r->Anchor = anchor;
            r->InText = inText;
            r->Prev = nullptr;
            r->Next = t->FirstTextObj;
            if (t->FirstTextObj) t->FirstTextObj->Prev = r;
            t->FirstTextObj = r;
        };
        add(new CountedObject(freed), 0, true);   // in-line: purged by Clear
        add(new CountedObject(freed), 2, false);  // positioned: survives Clear
        add(shared, 1, false);
        add(shared, 0, false);                    // a copy of the record: object stays
        t->Clear();
        // Records with Anchor 0 go, whatever InText says. Of the two removed, only the in-line one
        // takes its object with it, because another record still refers to the shared object.
        EXPECT_EQ(freed, 1);
        int records = 0;
        for (PTTextObj r = t->FirstTextObj; r; r = r->Next) {
            ++records;
            EXPECT_NE(r->Anchor, 0);
        }
        EXPECT_EQ(records, 2);
    }
    // The two objects left are freed with the text, which makes 1 + 2 = 3; freeing the shared one
    // per record would give a higher count.
    EXPECT_EQ(freed, 3);
}

TEST(ModelStorage, PlainToRichGivesEveryCharacterTheCurrentAttribute) {
    auto t = TWPRTFText::Create<CountingText>();
    t->SetMemoryFormat(fmPlainText);
    EXPECT_TRUE(t->PlainMode);
    EXPECT_FALSE(t->Header.RichText);
    setDoc(*t, {{"ab\xA1"}, {"c", ""}});
    // Gives the text a second chain, to show that a conversion also reaches parts that are not
    // active.
    t->SetTextPart(1);
    setLineText(*t, t->FirstPar->FirstLine, "h");
    t->SetTextPart(0);
    expectChainSound(t->FirstPar, false);
    // Cleared so that the flag found later must come from the conversion.
    for (PTParagraph p = t->FirstPar; p; p = p->Next) p->Flags = 0;

    t->CharWidths['a'] = 7;
    t->CharWidths[0xA1] = 11;
    // A size of 0 is replaced by 10 in the conversion, both in CurrentAttr and in the attributes
    // made from it.
    t->CurrentAttr.Size = 0;
    t->CurrentAttr.Height = 19;
    t->CurrentAttr.Ascent = 15;
    t->CurrentAttr.Style = afsItalic;
    t->reformats = 0;
    t->SetMemoryFormat(fmRichText);
    EXPECT_FALSE(t->PlainMode);
    EXPECT_TRUE(t->Header.RichText);
    EXPECT_EQ(t->reformats, 1);
    EXPECT_EQ(t->CurrentAttr.Size, 10);
    expectChainSound(t->FirstPar, true);
    expectChainSound(t->HeaderPar, true);
    PTLine l = t->FirstPar->FirstLine;
    // Widths come from CharWidths by byte value: a has 7, b the default 16, and 0xA1 has 11, which
    // needs an unsigned index. The fourth is the slot behind the text.
    const int widths[] = {7, 16, 11, 16};
    for (int i = 0; i <= 3; ++i) {
        EXPECT_EQ(l->Attrs[i].Width, widths[i]) << i;
        EXPECT_EQ(l->Attrs[i].Style, afsItalic);
        EXPECT_EQ(l->Attrs[i].Size, 10);
    }
    EXPECT_EQ(l->Height, 19);
    EXPECT_EQ(l->BaseLine, 15);
    for (PTParagraph p = t->FirstPar; p; p = p->Next) EXPECT_TRUE(p->Flags & parNeedsReformat);
    EXPECT_EQ(chainText(t->FirstPar), (Doc{{"ab\xA1"}, {"c", ""}}));

    t->reformats = 0;
    t->SetMemoryFormat(fmPlainText);
    EXPECT_EQ(t->reformats, 1);
    expectChainSound(t->FirstPar, false);
    expectChainSound(t->HeaderPar, false);
    // Going back to plain replaces the height and baseline taken from the attribute, 19 and 15, by
    // the fixed plain values.
    EXPECT_EQ(t->FirstPar->FirstLine->Height, 16);
    EXPECT_EQ(t->FirstPar->FirstLine->BaseLine, 14);

    t->Busy = true;
    t->SetMemoryFormat(fmRichText);
    EXPECT_EQ(t->reformats, 1) << "nothing is converted while busy";
    EXPECT_FALSE(t->PlainMode);
}

// Random storage operations on a text and on a plain model of it: the text must always
// read back as the model, and its chain must stay sound.
TEST(ModelStorage, RandomStorageOperationsMatchAStringModel) {
    // The fixed seed repeats the same sequence on each run, so a reported step can be reached
    // again. Taking the remainder in pick avoids the standard distributions, whose results differ
    // between libraries.
    std::mt19937 rng(4711);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto randomText = [&]() {
        // One text in four may reach 299 characters, which makes lines outgrow their capacity; the
        // others stay below 12, and either kind can be empty.
        std::string s(pick(4) == 0 ? pick(300) : pick(12), ' ');
        for (char& c : s) c = static_cast<char>(pick(2) ? 'a' + pick(26) : 0x80 + pick(128));
        return s;
    };

    auto t = TWPRTFText::Create();
    Doc model = {{""}};
    for (int step = 0; step < 4000; ++step) {
        const int pi = pick(static_cast<int>(model.size()));
        // Looked up anew in each step, because the operations free paragraphs and lines and move
        // the pointers passed to them.
        PTParagraph par = parAt(t->FirstPar, pi);
        const int li = pick(static_cast<int>(model[pi].size()));
        PTLine line = lineAt(par, li);
        switch (pick(9)) {
            case 0:
            case 1: {
                const std::string s = randomText();
                setLineText(*t, line, s);
                model[pi][li] = s;
                break;
            }
            case 2: {
                t->NewLine(line, pick(30));
                model[pi].insert(model[pi].begin() + li + 1, "");
                break;
            }
            case 3: {
                const int count = pick(40);
                t->GrowLine(line, count);
                EXPECT_GE(line->Capacity, count);
                break;
            }
            case 4: {
                t->DeleteLine(par, line);
                // Follows the rules of DeleteLine in the same order: a later line just goes, the
                // first line of a later paragraph joins the rest to the one before, and the first
                // paragraph loses its line, then itself, and is finally only emptied.
                if (li > 0) model[pi].erase(model[pi].begin() + li);
                else if (pi > 0) {
                    model[pi - 1].insert(model[pi - 1].end(), model[pi].begin() + 1, model[pi].end());
                    model.erase(model.begin() + pi);
                } else if (model[0].size() > 1) model[0].erase(model[0].begin());
                else if (model.size() > 1) model.erase(model.begin());
                else model[0][0].clear();
                break;
            }
            case 5: {
                t->InsertParagraphAfter(par, pick(50));
                model.insert(model.begin() + pi + 1, Lines{""});
                break;
            }
            case 6: {
                // The model must keep at least one paragraph, since pick would otherwise divide by
                // zero in the next step.
                if (model.size() > 1) {
                    t->DeleteParagraph(par);
                    model.erase(model.begin() + pi);
                }
                break;
            }
            case 7: {
                // A copy of the text, so that the comparison does not depend on the line's own
                // buffer.
                const std::string before(line->Str());
                const auto capacity = line->Capacity;
                expectLineTooLong([&] { t->GrowLine(line, 10001 + pick(100000)); });
                EXPECT_EQ(line->Str(), before);
                EXPECT_EQ(line->Capacity, capacity);
                break;
            }
            default: {
                t->SetMemoryFormat(t->PlainMode ? fmRichText : fmPlainText);
                t->SetTextPart(static_cast<std::uint8_t>(1 + pick(2)));
                // Back to the body, because the comparison below and the next step both start from
                // FirstPar.
                t->SetTextPart(0);
                break;
            }
        }
        // ASSERT ends the test at the first difference, since later steps pick paragraphs and
        // lines by the model's indexes and would look for ones the text lacks.
        ASSERT_EQ(chainText(t->FirstPar), model) << "step " << step;
        if (step % 50 == 0) expectChainSound(t->FirstPar, !t->PlainMode);
    }
    // The check in the loop last runs at step 3950, so this one covers the steps after it.
    expectChainSound(t->FirstPar, !t->PlainMode);
}

}  // namespace
