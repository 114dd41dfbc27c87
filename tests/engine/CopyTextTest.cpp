// Copying texts: Assign makes a text a copy of another; AppendText carries paragraphs with
// their fonts, objects, footnotes and bookmarks.
#include <memory>
#include <string>
#include <vector>

#include "EditTestSupport.h"
#include "formats/WPRegister.h"
#include "engine/WPObj.h"
#include "engine/WPRtfIO.h"
#include "platform/core/Streams.h"

namespace {

// Gives each test two separate texts, so that fonts, row records, objects and links have to be
// carried from the tables of one into those of the other. Numbers stored in a character or cell
// are therefore followed through the tables of Dst rather than simply compared with those of Src.
class CopyText : public testing::Test {
protected:
    std::unique_ptr<TWPRTFTextIo> Src = TWPRTFText::Create<TWPRTFTextIo>();
    std::unique_ptr<TWPRTFTextIo> Dst = TWPRTFText::Create<TWPRTFTextIo>();

    // This runs before each test, so registering the same classes again must do no harm.
    void SetUp() override { WPRegisterAllClasses(); }

    // Character k of the first line of paragraph `par` gets the attribute change f.
    template <class F>
    static void EditAttr(TWPRTFText& t, int par, int k, F f) {
        // There is no bounds check: the paragraph must exist and k must lie within its first line.
        // Only the chain at FirstPar is reached, so a header or footer has to be edited directly.
        f(parAt(t.FirstPar, par)->FirstLine->Attrs[k]);
    }
    static PTLine FirstLineOf(TWPRTFText& t, int par) { return parAt(t.FirstPar, par)->FirstLine; }
};

// Fills the source with paragraph settings, two table cells, page settings, a font, a name, a
// header and a footer, then assigns it over a text that already has content. The values differ
// from field to field, so two fields swapped in the copying would show up.
TEST_F(CopyText, AssignCopiesEveryChainAndTheSettings) {
    setDoc(*Src, {{"one"}, {"two"}, {"cell a"}, {"cell b"}, {""}});
    PTParagraph p1 = parAt(Src->FirstPar, 1);
    p1->Align = paralRight;
    p1->IndentLeft = 720;
    p1->IndentFirst = -200;
    p1->IndentRight = 100;
    p1->SpaceBefore = 120;
    p1->SpaceAfter = 240;
    p1->LineSpacing = 360;
    p1->BorderSides = brdGroupEnd | 1;
    p1->BorderSpacing = 3;
    p1->Numbering = 0x61;
    p1->Shading = 50;
    p1->TabSet = 0x5;
    p1->Flags |= parPageBreak | parKeepTogether;
    PTParagraph a = parAt(Src->FirstPar, 2), b = a->Next;
    TWPRowRec row;
    row.Left = 144;
    const int rowId = Src->RowList.Add("", &row);
    a->Flags |= parTableCell | parCellHasNext;
    b->Flags |= parTableCell | parCellHasPrev;
    // The two cells share one row record. The second starts at 128 and is 127 wide, so it ends at
    // 255, the largest value a byte can hold.
    for (auto [cell, left] : {std::pair{a, 0}, {b, 128}}) {
        TParObjectTable* t = Src->GetParObjectTable(cell);
        t->CellLeft = static_cast<std::uint8_t>(left);
        t->CellWidth = 127;
        t->RowId = rowId;
    }
    b->Next->ParAttr.Size = 24;   // an empty paragraph measured by its own attribute
    Src->Header.SetPageWidth(15000);
    Src->Header.FontNames[1] = "Liberation Serif";
    EditAttr(*Src, 0, 1, [](TAttr& x) { x.FontIndex = 1; x.Style |= afsBold; x.Colors = 0x23; });
    Src->NameList.Add("merge field", nullptr);
    Src->HeaderPar = buildChain(*Src, {{"head"}});
    Src->FooterPar = buildChain(*Src, {{"foot", "more"}});
    // Taken after all edits to the source, so one snapshot serves to check both the copy and the
    // untouched source.
    const Doc before = chainText(Src->FirstPar);

    // The old content shows that Assign replaces the text; if it appended, this paragraph would
    // still come first.
    setDoc(*Dst, {{"old text"}});
    Dst->Assign(Src.get());

    EXPECT_EQ(chainText(Dst->FirstPar), before);
    EXPECT_EQ(chainText(Src->FirstPar), before);   // the source is left as it was
    EXPECT_EQ(chainText(Dst->HeaderPar), (Doc{{"head"}}));
    // The two literals have no comma between them and form the single line "footmore", whereas the
    // source paragraph was built from two lines.
    EXPECT_EQ(chainText(Dst->FooterPar), (Doc{{"foot" "more"}}));   // joined until re-wrapped
    expectChainSound(Dst->FirstPar, true);
    expectChainSound(Dst->HeaderPar, true);
    PTParagraph q1 = parAt(Dst->FirstPar, 1);
    EXPECT_EQ(q1->Align, paralRight);
    EXPECT_EQ(q1->IndentLeft, 720);
    EXPECT_EQ(q1->IndentFirst, -200);
    EXPECT_EQ(q1->IndentRight, 100);
    EXPECT_EQ(q1->SpaceBefore, 120);
    EXPECT_EQ(q1->SpaceAfter, 240);
    EXPECT_EQ(q1->LineSpacing, 360);
    EXPECT_EQ(q1->BorderSides, brdGroupEnd | 1);
    EXPECT_EQ(q1->BorderSpacing, 3);
    EXPECT_EQ(q1->Numbering, 0x61);
    EXPECT_EQ(q1->Shading, 50);
    EXPECT_EQ(q1->TabSet, 0x5u);
    EXPECT_EQ(q1->Flags & (parPageBreak | parKeepTogether), parPageBreak | parKeepTogether);
    EXPECT_NE(q1->Flags & parNeedsReformat, 0);
    // The page break belongs to the second paragraph alone and must not spread to the one before
    // it.
    EXPECT_EQ(parAt(Dst->FirstPar, 0)->Flags & parPageBreak, 0);
    PTParagraph qa = parAt(Dst->FirstPar, 2), qb = qa->Next;
    EXPECT_EQ(qa->Flags & (parTableCell | parCellHasNext), parTableCell | parCellHasNext);
    EXPECT_EQ(qb->Flags & (parTableCell | parCellHasPrev), parTableCell | parCellHasPrev);
    EXPECT_EQ(Dst->GetParObjectTable(qb)->CellLeft, 128);
    EXPECT_EQ(Dst->GetParObjectTable(qb)->CellWidth, 127);
    // A cell holds only the id of its row record, so the id is looked up in the row list of Dst.
    // This fails if the cell arrives without its record.
    const TWPRowRec* r = Dst->RowList.RecordOf(Dst->GetParObjectTable(qa)->RowId);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Left, 144);
    EXPECT_EQ(qb->Next->ParAttr.Size, 24);
    EXPECT_EQ(Dst->Header.PageWidth(), 15000);
    // The font is checked by name because its slot number has a meaning only within one text's own
    // table.
    const TAttr& x = FirstLineOf(*Dst, 0)->Attrs[1];
    EXPECT_EQ(Dst->Header.FontNames[x.FontIndex], "Liberation Serif");
    EXPECT_NE(x.Style & afsBold, 0);
    EXPECT_EQ(x.Colors, 0x23);
    EXPECT_EQ(Dst->NameList.IdOfName("merge field"), Src->NameList.IdOfName("merge field"));
    // The cursor ends at the end of the body.
    EXPECT_EQ(Dst->CursorPar, qb->Next);
    EXPECT_EQ(Dst->CursorPos, 0);
}

// Names are matched without regard to case: slots 1 and 5 hold the same name in different
// spelling, and both characters end at slot 1. Slot 7 has no name, so its character falls back to
// slot 0.
TEST_F(CopyText, FontsAreMergedByName) {
    setDoc(*Src, {{"abc"}});
    Src->Header.FontNames[1] = "Liberation Sans";
    Src->Header.FontNames[5] = "LIBERATION SANS";
    EditAttr(*Src, 0, 0, [](TAttr& x) { x.FontIndex = 5; });
    EditAttr(*Src, 0, 1, [](TAttr& x) { x.FontIndex = 1; });
    EditAttr(*Src, 0, 2, [](TAttr& x) { x.FontIndex = 7; });   // an empty slot
    Dst->Assign(Src.get());
    PTLine l = FirstLineOf(*Dst, 0);
    EXPECT_EQ(l->Attrs[0].FontIndex, 1);
    EXPECT_EQ(l->Attrs[1].FontIndex, 1);
    EXPECT_EQ(l->Attrs[2].FontIndex, 0);
}

// The pieces are not even hundreds, but 97 + 101 + 52 gives 250, so no character is lost or
// doubled where the paragraph is divided.
TEST_F(CopyText, LongParagraphsArriveInLinesOfAHundred) {
    setDoc(*Src, {{std::string(250, 'x')}, {"short"}});
    Dst->Assign(Src.get());
    std::vector<int> lengths;
    for (PTLine l = Dst->FirstPar->FirstLine; l; l = l->Next) lengths.push_back(l->Length);
    EXPECT_EQ(lengths, (std::vector<int>{97, 101, 52}));
    EXPECT_EQ(chainText(Dst->FirstPar->Next), (Doc{{"short"}}));
    expectChainSound(Dst->FirstPar, true);
}

// An empty last paragraph takes the new text itself, and a filled one gets a new paragraph after
// it. A filled table cell is continued instead, so "in" and "new" become "innew".
TEST_F(CopyText, AppendingFillsAnEmptyLastParagraphOrACell) {
    setDoc(*Src, {{"new"}});
    struct Case {
        Doc target;
        bool cell;
        Doc want;
    };
    for (const Case& c : {Case{{{"x"}, {""}}, false, {{"x"}, {"new"}}},
                          Case{{{"x"}}, false, {{"x"}, {"new"}}},
                          Case{{{"x"}, {"in"}}, true, {{"x"}, {"innew"}}}}) {
        setDoc(*Dst, c.target);
        if (c.cell) parAt(Dst->FirstPar, 1)->Flags |= parTableCell;
        Dst->AppendText(Src->FirstPar);
        EXPECT_EQ(chainText(Dst->FirstPar), c.want);
    }
}

class PicObject : public TWPObject {
public:
    using TWPObject::TWPObject;
    std::string ClassName() const override { return "TWPTestCopyPic"; }
};

// Its name is not registered anywhere in these tests, which makes it the object that cannot be
// cloned.
class UnregisteredObject : public TWPObject {
public:
    std::string ClassName() const override { return "TWPTestNotRegistered"; }
};

// Covers what a character refers to by number: objects, a footnote and a bookmark. It first
// assigns the text to Dst and then appends the same paragraph again, to see what is shared the
// second time.
TEST_F(CopyText, ObjectsFootnotesAndBookmarksTravel) {
    RegisterObjectClass<PicObject>("TWPTestCopyPic");
    // The literal is split because f and b are hex digits and would otherwise be read as part of
    // the second escape. The result is four characters: two for objects, one for the footnote and
    // one for the bookmark.
    setDoc(*Src, {{"\x01\x01" "fb"}});
    auto* pic = new PicObject;
    pic->ObjName = "Pic";
    PTTextObj pr = Src->AddTextObj(pic);
    pr->WidthTW = 300;
    pr->HeightTW = 200;
    PTTextObj ur = Src->AddTextObj(new UnregisteredObject);
    ur->Name = "lost";
    ur->WidthTW = 100;
    ur->HeightTW = 50;
    // No character's Tag points to this record; it is tied to its paragraph by the anchor fields
    // alone, so a copy that only follows characters would miss it.
    PTTextObj placed = Src->AddTextObj(nullptr);
    placed->Anchor = 1;
    placed->AnchorPar = 0;
    placed->RelX = 77;
    PTLinkRec note = Src->AddLinkRecord('#', 1, "the note");
    Src->BookmarkNames = {"zero", "one"};
    // The meaning of Tag depends on the style bit: an object record's number, a link record's id
    // or, for a bookmark, an index into BookmarkNames.
    EditAttr(*Src, 0, 0, [&](TAttr& x) { x.Style |= afsIsObject; x.Tag = pr->Number; });
    EditAttr(*Src, 0, 1, [&](TAttr& x) { x.Style |= afsIsObject; x.Tag = ur->Number; });
    EditAttr(*Src, 0, 2, [&](TAttr& x) { x.Style |= afsIsFootnote; x.Tag = note->Id; });
    EditAttr(*Src, 0, 3, [](TAttr& x) { x.Style |= afsBookmark; x.Tag = 1; });

    // Dst starts with a bookmark name of its own, so the copied tag is checked by the name it
    // leads to and not by its number.
    Dst->BookmarkNames = {"other"};
    Dst->Assign(Src.get());
    PTLine l = FirstLineOf(*Dst, 0);
    PTTextObj cp = Dst->FindTextObj(l->Attrs[0].Tag);
    ASSERT_NE(cp, nullptr);
    ASSERT_NE(cp->Obj, nullptr);
    EXPECT_NE(cp->Obj, pic);   // a clone of its own
    EXPECT_EQ(cp->Obj->ClassName(), "TWPTestCopyPic");
    EXPECT_EQ(cp->Obj->ObjName, "Pic");
    // The clone must point to the text it now lives in; a pointer back to Src would dangle once
    // Src is gone.
    EXPECT_EQ(cp->Obj->Text, Dst.get());
    EXPECT_EQ(cp->WidthTW, 300);
    EXPECT_EQ(cp->Obj->WidthTW, 300);
    // An object that cannot be cloned leaves a placeholder record.
    PTTextObj cu = Dst->FindTextObj(l->Attrs[1].Tag);
    ASSERT_NE(cu, nullptr);
    EXPECT_EQ(cu->Obj, nullptr);
    EXPECT_EQ(cu->Name, "lost");
    EXPECT_EQ(cu->WidthTW, 100);
    // A positioned object has no character, and comes all the same.
    PTTextObj cpl = nullptr;
    for (PTTextObj r = Dst->FirstTextObj; r; r = r->Next)
        if (r->Anchor == 1) cpl = r;
    ASSERT_NE(cpl, nullptr);
    EXPECT_EQ(cpl->RelX, 77);
    PTLinkRec cn = Dst->FindLinkRecord(l->Attrs[2].Tag);
    ASSERT_NE(cn, nullptr);
    EXPECT_EQ(cn->Text, "the note");
    EXPECT_EQ(Dst->BookmarkNames.at(l->Attrs[3].Tag), "one");

    // Appended once more, the object is shared by its name; a footnote whose text is gone
    // is no footnote in the copy, and the source keeps its mark.
    Src->FreeLinkRecords();
    // AppendText receives only a chain of paragraphs, so the text that owns the chain is named
    // here for the length of the call and cleared afterwards.
    Dst->AppendSource = Src.get();
    Dst->AppendText(Src->FirstPar);
    Dst->AppendSource = nullptr;
    PTLine l2 = FirstLineOf(*Dst, 1);
    // The two characters may have records of their own, but both must lead to the one object named
    // "Pic".
    EXPECT_EQ(Dst->FindTextObj(l2->Attrs[0].Tag)->Obj, cp->Obj);
    EXPECT_EQ(l2->Attrs[2].Style & afsIsFootnote, 0u);
    EXPECT_NE(FirstLineOf(*Src, 0)->Attrs[2].Style & afsIsFootnote, 0u);
}

// Anything other than a text, including null, is refused with a conversion error.
TEST_F(CopyText, OnlyTextsAssign) {
    setDoc(*Dst, {{"kept"}});
    TTextHeader header;
    EXPECT_THROW(Dst->Assign(&header), EConvertError);
    EXPECT_THROW(Dst->Assign(nullptr), EConvertError);
    // Assigning a text to itself must leave it alone; emptying the target first would destroy the
    // source as well.
    Dst->Assign(Dst.get());
    EXPECT_EQ(chainText(Dst->FirstPar), (Doc{{"kept"}}));
}

// The first argument chooses the chain, true for the header and false for the footer. The other
// chain and the body must come through unchanged.
TEST_F(CopyText, AHeaderOrFooterComesFromAnotherTextsBodyWithItsFontsByName) {
    setDoc(*Src, {{"head"}, {"second"}});
    Src->Header.FontNames[1] = "Liberation Serif";
    EditAttr(*Src, 0, 0, [](TAttr& x) { x.FontIndex = 1; });
    setDoc(*Dst, {{"body"}});
    Dst->Header.FontNames[1] = "Arial";
    Dst->FooterPar = buildChain(*Dst, {{"foot"}});
    const Doc srcBefore = chainText(Src->FirstPar);

    Dst->LoadHeaderFooterFrom(true, Src.get());
    EXPECT_EQ(chainText(Dst->HeaderPar), (Doc{{"head"}, {"second"}}));
    EXPECT_EQ(chainText(Dst->FirstPar), (Doc{{"body"}}));
    EXPECT_EQ(chainText(Dst->FooterPar), (Doc{{"foot"}}));
    EXPECT_EQ(chainText(Src->FirstPar), srcBefore);
    // Slot 1 is taken by different fonts in the two texts, so the copied character needs another
    // slot in Dst, and Arial must keep its place.
    EXPECT_EQ(Dst->Header.FontNames[Dst->HeaderPar->FirstLine->Attrs[0].FontIndex], "Liberation Serif");
    EXPECT_EQ(Dst->Header.FontNames[1], "Arial");
    EXPECT_EQ(Dst->CursorPar, Dst->FirstPar);   // the cursor stays in the body
    EXPECT_FALSE(Dst->Appending);
    EXPECT_EQ(Dst->AppendSource, nullptr);
    expectChainSound(Dst->HeaderPar, true);

    // Without a source the footer is emptied.
    Dst->LoadHeaderFooterFrom(false, nullptr);
    EXPECT_EQ(Dst->FooterPar, nullptr);
    EXPECT_EQ(chainText(Dst->HeaderPar), (Doc{{"head"}, {"second"}}));
}

// While the header is edited, FirstPar is the header chain itself, so replacing it would pull the
// paragraphs away from under the cursor and the selection. The text therefore has to return to the
// body before the old chain goes.
TEST_F(CopyText, ReplacingTheHeaderBeingEditedGoesBackToTheBodyFirst) {
    setDoc(*Src, {{"new head"}});
    setDoc(*Dst, {{"body"}});
    Dst->HeaderPar = buildChain(*Dst, {{"old head"}});
    Dst->HeaderFooterEnabled = true;
    Dst->SetTextPart(1);
    ASSERT_EQ(Dst->FirstPar, Dst->HeaderPar);
    // The selection is placed inside the old header. It must be null afterwards, or it would point
    // into paragraphs that have been replaced.
    Dst->SelStartPar = Dst->SelEndPar = Dst->FirstPar;
    Dst->SelStartLine = Dst->SelEndLine = Dst->FirstPar->FirstLine;
    Dst->SelEndPos = 3;

    Dst->LoadHeaderFooterFrom(true, Src.get());
    EXPECT_EQ(Dst->TextPart, 0);
    EXPECT_EQ(chainText(Dst->FirstPar), (Doc{{"body"}}));
    EXPECT_EQ(chainText(Dst->HeaderPar), (Doc{{"new head"}}));
    // BodyPar is expected to be null again once the body is back as the active chain.
    EXPECT_EQ(Dst->BodyPar, nullptr);
    EXPECT_EQ(Dst->CursorPar, Dst->FirstPar);
    EXPECT_EQ(Dst->SelStartPar, nullptr);

    // Replacing the footer while the header is edited keeps the header active.
    Dst->SetTextPart(1);
    // The footer is not the active chain here, so there is no need to leave the header, and the
    // cursor stays in it.
    Dst->LoadHeaderFooterFrom(false, Src.get());
    EXPECT_EQ(Dst->TextPart, 1);
    EXPECT_EQ(Dst->FirstPar, Dst->HeaderPar);
    EXPECT_EQ(Dst->CursorPar, Dst->FirstPar);
    EXPECT_EQ(chainText(Dst->FooterPar), (Doc{{"new head"}}));
}

// The opposite direction: a header or footer chain of Src replaces the body of Dst, together with
// the page width and the fonts it uses. The cursor ends at the start, unlike after Assign, which
// leaves it at the end.
TEST_F(CopyText, AHeaderOrFooterBecomesAnotherTextsBody) {
    setDoc(*Src, {{"body"}});
    Src->HeaderPar = buildChain(*Src, {{"the header"}});
    Src->FooterPar = buildChain(*Src, {{"the", "footer"}, {"two"}});
    Src->Header.SetPageWidth(13000);
    Src->Header.FontNames[4] = "Liberation Mono";
    Src->FooterPar->FirstLine->Attrs[0].FontIndex = 4;
    setDoc(*Dst, {{"old"}, {"text"}});

    Src->CopyHeaderFooterTo(false, Dst.get());
    EXPECT_EQ(parTexts(*Dst), (std::vector<std::string>{"thefooter", "two"}));
    EXPECT_EQ(Dst->HeaderPar, nullptr);
    EXPECT_EQ(Dst->Header.PageWidth(), 13000);
    EXPECT_EQ(Dst->Header.FontNames[Dst->FirstPar->FirstLine->Attrs[0].FontIndex], "Liberation Mono");
    EXPECT_EQ(Dst->CursorPar, Dst->FirstPar);
    EXPECT_EQ(Dst->CursorLine, Dst->FirstPar->FirstLine);
    EXPECT_EQ(Dst->CursorPos, 0);
    EXPECT_FALSE(Dst->Appending);
    EXPECT_EQ(Dst->AppendSource, nullptr);

    // The header being edited is the active chain.
    Src->HeaderFooterEnabled = true;
    Src->SetTextPart(1);
    Src->CopyHeaderFooterTo(true, Dst.get());
    EXPECT_EQ(parTexts(*Dst), (std::vector<std::string>{"the header"}));
    // A text without that chain gives an empty text.
    Src->SetTextPart(0);
    // The pointer is cleared right after the chain is freed, so that the copy below finds no
    // footer instead of freed paragraphs.
    Src->FreeParagraphChain(Src->FooterPar);
    Src->FooterPar = nullptr;
    Src->CopyHeaderFooterTo(false, Dst.get());
    EXPECT_TRUE(Dst->IsEmpty());
}

// The chain is saved as a header and loaded as a footer, so the stream's content must not depend
// on which of the two it came from.
TEST_F(CopyText, HeadersTravelThroughStreams) {
    setDoc(*Src, {{"body"}});
    Src->HeaderPar = buildChain(*Src, {{"page head"}, {"line two"}});
    Src->TextSaveFormat = "ANSI";
    TMemoryStream stream;
    Src->SaveHeaderFooterToStream(true, stream);
    EXPECT_EQ(Src->IOResult, 0);
    // Writing leaves the position at the end of the stream, where a load would find nothing to
    // read.
    stream.SetPosition(0);
    setDoc(*Dst, {{"other body"}});
    Dst->TextLoadFormat = "ANSI";
    Dst->LoadHeaderFooterFromStream(false, stream);
    EXPECT_EQ(Dst->IOResult, 0);
    EXPECT_EQ(parTexts(*Dst), (std::vector<std::string>{"other body"}));
    std::vector<std::string> footer;
    for (PTParagraph p = Dst->FooterPar; p; p = p->Next) footer.push_back(std::string(p->FirstLine->Str()));
    EXPECT_EQ(footer, (std::vector<std::string>{"page head", "line two"}));
}

}  // namespace
