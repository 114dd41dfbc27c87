// Tables, fields, footnotes, bookmarks, styles, header and footer, pictures and objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RtfReaderSupport.h"
#include "engine/WPObj.h"
#include "platform/testing/TestSupport.h"

using namespace rtftest;
using Texts = std::vector<std::string>;

namespace {

// Feeds short RTF strings to the reader and checks the document model that comes out. Most tests
// build a Loaded, which reads the string in its constructor, then walk the paragraph chain from
// first() or the flat character list from all(). Table facts hang on the paragraph of each cell,
// while pictures, fields, footnotes and bookmarks are reached through a character's style flags
// and its Tag. Tests that need a picture class call registerTestPicture() before loading, because
// the reader creates the object during the load. Expected values are mostly worked out by hand
// from the numbers in the RTF, so changing an input means working them out again.
const TParObjectTable* cellOf(TWPRTFText& t, PTParagraph p) { return t.GetParObjectTable(p); }

// A picture class for the tests: it keeps the bytes and the picture state it was given.
class TTestPicture : public TWPOImageObject {
public:
    using TWPOImageObject::TWPOImageObject;
    std::string ClassName() const override { return "TTestPicture"; }
    // The picture state lives in the reader, not in the stream, so it must be copied here, while
    // the reader is still on this picture. The stream holds only the decoded bytes.
    void ReadRTF(TStream* s) override {
        auto* r = dynamic_cast<TWPRtfReader*>(ReaderWriter);
        if (!r) throw Exception("no reader");
        Kind = r->Picture().Kind;
        WidthTW = r->Picture().GoalWidth;
        HeightTW = r->Picture().GoalHeight;
        std::string b(static_cast<std::size_t>(s->Size()), '\0');
        s->Read(b.data(), s->Size());
        // Stored before the check below, so the object holds its bytes even when the read ends in
        // an exception.
        Bytes = b;
        // Exactly these two bytes, written as "dead" in hex, stand for a picture that fails to
        // load. The explicit length makes the comparison cover both bytes and nothing more.
        if (Bytes == std::string("\xDE\xAD", 2)) throw Exception("damaged picture");
    }
    std::string Bytes;
    // Starts at -1 because 0 is a real value, the one expected for a metafile. A picture whose
    // ReadRTF did not run can thus be told apart.
    int Kind = -1;
};

// Loaded calls WPRegisterAllClasses() again, and the tests rely on these extension entries still
// holding after that. The INCLUDEPICTURE test finds the class through them.
void registerTestPicture() {
    WPRegisterAllClasses();
    RegisterObjectClass<TTestPicture>("TTestPicture");
    RegisterObjectExt(".BMP", "TTestPicture");
    RegisterObjectExt(".WMF", "TTestPicture");
}

std::string hex(const std::string& bytes) { return wptest::hexOf(bytes); }

// The object stream of a named plain object, as the writer puts it into "\*\razevaz".
std::string objectStream(const std::string& name, int w, int h) {
    WPRegisterAllClasses();
    TWPObject o;
    o.ObjName = name;
    o.WidthTW = w;
    o.HeightTW = h;
    TMemoryStream m;
    o.SaveToStream(m);
    // Hex digits keep the binary stream free of braces and backslashes, which the reader would
    // otherwise take as RTF syntax.
    return hex(m.AsString());
}

}  // namespace

TEST(RtfReaderTables, TwoCellsWithoutLeftPosition) {
    Loaded l("{\\rtf1\\trowd\\cellx2000\\cellx4000\\intbl a\\cell\\intbl b\\cell\\row after}");
    ASSERT_EQ(l.texts(), (Texts{"a", "b", "after"}));
    PTParagraph a = l.first(), b = a->Next;
    // Widths are shares of a row 255 units wide, not twips. The first edge is 2000 of 4000, which
    // is 127.5 and rounds to 128. The second cell gets what is left, 127, so that the two add up
    // to 255.
    EXPECT_EQ(cellOf(*l.t, a)->CellWidth, 128);
    EXPECT_EQ(cellOf(*l.t, a)->CellLeft, 0);
    EXPECT_EQ(cellOf(*l.t, b)->CellWidth, 127);
    EXPECT_EQ(cellOf(*l.t, b)->CellLeft, 128);
    // The mask keeps the four low flag bits, so the comparison also proves that neither cell has a
    // neighbour flag it should not have.
    EXPECT_EQ(a->Flags & 0xF, parTableCell | parCellHasNext);
    EXPECT_EQ(b->Flags & 0xF, parTableCell | parCellHasPrev) << "the last cell loses its follower flag at \\row";
}

TEST(RtfReaderTables, LeftPositionGapAndRowRecord) {
    Loaded l("{\\rtf1\\trowd\\trleft100\\trgaph108\\cellx2000\\cellx4000\\intbl a\\cell\\intbl b\\cell\\row}");
    PTParagraph a = l.first(), b = a->Next;
    // Shares are measured from the left position: (2000 - 100) of (4000 - 100) is 0.487, and 0.487
    // * 255 gives 124. The second cell takes the remaining 131.
    EXPECT_EQ(cellOf(*l.t, a)->CellWidth, 124);
    EXPECT_EQ(cellOf(*l.t, b)->CellWidth, 131);
    EXPECT_EQ(cellOf(*l.t, b)->CellLeft, 124);
    const TWPRowRec* row = l.t->RowList.RecordOf(cellOf(*l.t, a)->RowId);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Left, 100);
    // The right value is the room left beside the row: the default page width of 12240 less both
    // default margins of 1880 and the last cell edge at 4000, which is 4480.
    EXPECT_EQ(row->Right, 12240 - 1880 - 1880 - 4000);
    EXPECT_EQ(row->Gap, 108);
    // Both cells refer to the same row record, so the left position, the edges and the gap are
    // kept once for the row.
    EXPECT_EQ(cellOf(*l.t, b)->RowId, cellOf(*l.t, a)->RowId);
}

TEST(RtfReaderTables, MergedCellsAndHostileRows) {
    Loaded merged("{\\rtf1\\trowd\\cellx2000\\clmrg\\cellx4000\\intbl a\\cell b\\cell\\row}");
    ASSERT_GE(merged.texts().size(), 1u);
    EXPECT_EQ(merged.texts()[0], "ab") << "one cell spans both";
    // With the second cell merged into the first, one cell takes the full 255 units.
    EXPECT_EQ(cellOf(*merged.t, merged.first())->CellWidth, 255);

    // No edge right of the left position: equal shares, no division by zero.
    Loaded zero("{\\rtf1\\trowd\\cellx0\\intbl a\\cell\\row}");
    // The only edge equals the left position 0, so the row has no extent to divide by. One cell
    // with an equal share gets all 255.
    EXPECT_EQ(cellOf(*zero.t, zero.first())->CellWidth, 255);
    Loaded negative("{\\rtf1\\trowd\\trleft500\\cellx100\\cellx200\\intbl a\\cell b\\cell\\row}");
    // Both edges lie left of 500. Two equal shares of 255 are 127 each in whole numbers.
    EXPECT_EQ(cellOf(*negative.t, negative.first())->CellWidth, 127);

    // More "\cell" than defined cells, and more "\cellx" than the 255 entries.
    std::string many = "{\\rtf1\\trowd\\cellx1000\\cellx2000";
    // The row defines two cells but closes sixty, so all from the third on have no definition of
    // their own.
    for (int i = 0; i < 60; ++i) many += "\\intbl x\\cell";
    many += "\\row\\trowd";
    // Each of the 300 definitions also carries a border word, so the words that fill an entry are
    // tried beyond the last entry as well.
    for (int i = 1; i <= 300; ++i) many += "\\clbrdrt\\cellx" + std::to_string(i * 100);
    many += "\\intbl y\\cell\\row}";
    Loaded hostile(many);
    EXPECT_EQ(hostile.result(), 0);
    const auto texts = hostile.texts();
    // The sixty x cells and the y cell make 61 paragraphs, and one more stands after the last row.
    EXPECT_EQ(texts.size(), 62u);
    // Index 5 is the sixth x cell, well past the two defined ones, and it gets the fixed width 10
    // instead of a share.
    EXPECT_EQ(cellOf(*hostile.t, nth(hostile.first(), 5))->CellWidth, 10) << "a cell without an entry";
}

// Rows of more than 50 columns, as other programs write them (up to 63 and beyond): every cell
// takes its own share of the row, in order, up to its right edge, none past the row's end.
TEST(RtfReaderTables, EveryCellOfAWideRowHasItsOwnPlace) {
    for (int columns : {51, 63, 120}) {
        SCOPED_TRACE(columns);
        std::string rtf = "{\\rtf1\\trowd";
        // Multiplying before dividing puts the last edge at exactly 8000 for each column count.
        // The steps between differ slightly: with 51 columns the first edges are 156 and 313.
        for (int i = 1; i <= columns; ++i) rtf += "\\cellx" + std::to_string(i * 8000 / columns);
        for (int i = 0; i < columns; ++i) rtf += "\\intbl c" + std::to_string(i) + "\\cell";
        rtf += "\\row after}";
        Loaded l(rtf);
        ASSERT_EQ(l.texts().size(), static_cast<std::size_t>(columns) + 1);
        std::vector<int> places;
        int end = 0;
        PTParagraph p = l.first();
        for (int i = 0; i < columns; ++i, p = p->Next) {
            const TParObjectTable* c = cellOf(*l.t, p);
            // Each cell must start where the one before it ended, so a gap or an overlap anywhere
            // in the row fails here.
            EXPECT_EQ(c->CellLeft, end) << i;
            EXPECT_GE(c->CellWidth, 1) << i;
            end = c->CellLeft + c->CellWidth;
            // One unit of tolerance covers the rounding on both sides. With 120 columns a cell is
            // only about 2.1 units wide, so the ends go 2, 4, 6 and now and then skip a unit.
            EXPECT_NEAR(end, 255 * (i + 1) / columns, 1) << i;
            places.push_back(end);
        }
        EXPECT_EQ(end, 255);
        // Saved and read again, the cells stand where they were.
        TMemoryStream out;
        l.t->TextSaveFormat = "RTF";
        l.t->SaveToStream(out);
        Loaded again(out.AsString());
        std::vector<int> placesAgain;
        p = again.first();
        // The test on p ends the loop if the second read gives fewer paragraphs. The list is then
        // shorter and the comparison below fails, instead of a null pointer being followed.
        for (int i = 0; i < columns && p; ++i, p = p->Next) {
            const TParObjectTable* c = cellOf(*again.t, p);
            placesAgain.push_back(c->CellLeft + c->CellWidth);
        }
        EXPECT_EQ(placesAgain, places);
    }
}

// A cell is one paragraph in this model, so \par inside it must not start another. It becomes a
// newline character in the cell's text.
TEST(RtfReaderTables, ParInACellIsALineBreak) {
    Loaded l("{\\rtf1\\trowd\\cellx2000\\intbl a\\par b\\cell\\row}");
    ASSERT_GE(l.texts().size(), 1u);
    EXPECT_EQ(l.texts()[0], "a\nb");
}

TEST(RtfReaderTables, CellBordersAndShading) {
    Loaded l("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green255\\blue0;}"
             "\\trowd\\clbrdrt\\brdrs\\brdrcf1\\clbrdrb\\clbrdrl\\clbrdrr\\brdrcf2\\brdrw40\\clcfpat1\\clcbpat2\\cellx2000"
             "\\intbl a\\cell\\row}");
    PTParagraph a = l.first();
    // Four sides were given, so the box flag is set too, and a cell standing alone also ends its
    // border group.
    EXPECT_EQ(a->BorderSides, brdOn | brdGroupEnd | brdTop | brdBottom | brdLeft | brdRight | brdBox);
    EXPECT_EQ(a->BorderWidth, 40);
    // The colour given after the top side lands in the low four bits of BorderColor, and the one
    // after the right side in the high four bits of CellBorderColors. The sides therefore keep
    // separate colours, unlike those of a plain paragraph.
    EXPECT_EQ(a->BorderColor & 15, 1);
    EXPECT_EQ(a->CellBorderColors >> 4, 2);
    // Two colour numbers share one byte: foreground 1 in the low four bits and background 2 in the
    // high four, together 33.
    EXPECT_EQ(a->ShadingColors, 1 | 2 << 4);
    // No percent given: the background shows.
    EXPECT_EQ(a->Shading, 1);
}

TEST(RtfReaderFields, MergeFieldInsertPointAndAutomaticText) {
    Loaded l("{\\rtf1 {\\field{\\*\\fldinst { MERGEFIELD \"Customer Name\" }}XYZ}Q}");
    const auto cs = l.all();
    // X, Y, Z and Q: the field adds no character of its own. Its first result character becomes
    // the insert point and the rest of the result is marked automatic.
    ASSERT_EQ(cs.size(), 4u);
    const int id = l.t->NameList.IdOfName("Customer Name");
    ASSERT_GT(id, 0);
    // Masking both flags and comparing with one proves that the other is off. The Tag ties all
    // three characters to the name's entry in NameList, stored without its quotes.
    EXPECT_EQ(cs[0].A.Style & (afsIsInsertpoint | afsAutomatic), afsIsInsertpoint);
    EXPECT_EQ(cs[0].A.Tag, id);
    for (int i : {1, 2}) {
        EXPECT_EQ(cs[i].A.Style & (afsIsInsertpoint | afsAutomatic), afsAutomatic);
        EXPECT_EQ(cs[i].A.Tag, id);
    }
    EXPECT_EQ(cs[3].A.Style & (afsIsInsertpoint | afsAutomatic), 0u);
}

TEST(RtfReaderFields, PageFieldsShareOneObject) {
    Loaded l("{\\rtf1 a{\\field{\\*\\fldinst{PAGE }}}b{\\field{\\*\\fldinst{PAGE }}}}");
    const auto cs = l.all();
    ASSERT_EQ(cs.size(), 4u);
    ASSERT_EQ(cs[1].C, WPObjectChar);
    EXPECT_TRUE(cs[1].A.Style & afsIsObject);
    // Equal tags mean that both characters lead to the same object record, although the text holds
    // two separate fields.
    EXPECT_EQ(cs[3].A.Tag, cs[1].A.Tag);
    PTTextObj rec = l.t->FindTextObj(cs[1].A.Tag);
    ASSERT_NE(rec, nullptr);
    auto* f = dynamic_cast<TWPObjectField*>(rec->Obj);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->FieldName, "PAGE");
    EXPECT_EQ(f->ObjName, "#PAGEFIELD");
}

TEST(RtfReaderFields, IncludePictureNamesAndClasses) {
    registerTestPicture();
    // Backslashes are reduced three times: by the C++ literal, by the RTF escape, and by the
    // field, which turns a remaining pair into one. In the first case 8 in the source are 4 in the
    // RTF, 2 after the escapes and 1 in the name. In the second, 4 become 2 and then 1, and a
    // single one stays.
    const struct {
        std::string inst;
        std::string name;
    } cases[] = {
        {"INCLUDEPICTURE \"C:\\\\\\\\a.bmp\" MERGEFORMAT", "C:\\a.bmp"},
        {"INCLUDEPICTURE \"C:\\\\dir\\\\b.BMP\"", "C:\\dir\\b.BMP"},
        {"INCLUDEPICTURE \"C:\\\\\\\\\\\\\\\\two.bmp\"", "C:\\\\two.bmp"},
        {"IMPORT c.bmp", "c.bmp"},
    };
    for (const auto& c : cases) {
        Loaded l("{\\rtf1 {\\field{\\*\\fldinst{" + c.inst + "}}}}");
        const auto cs = l.all();
        ASSERT_EQ(cs.size(), 1u) << c.inst;
        PTTextObj rec = l.t->FindTextObj(cs[0].A.Tag);
        ASSERT_TRUE(rec && rec->Obj) << c.inst;
        EXPECT_EQ(rec->Obj->ClassName(), "TTestPicture");
        EXPECT_EQ(rec->Obj->FileName, c.name);
        EXPECT_EQ(rec->Obj->StreamName, c.name);
    }
    // An extension no class serves adds nothing (GIF and JPEG files of pages are pictures).
    Loaded gif("{\\rtf1 a{\\field{\\*\\fldinst{INCLUDEPICTURE \"x.png\"}}}b}");
    EXPECT_EQ(gif.texts(), Texts{"ab"});
    // No object record is left behind either, so the failed lookup has no effect beyond the
    // missing picture.
    EXPECT_EQ(gif.t->FirstTextObj, nullptr);
}

TEST(RtfReaderFootnotes, TheSystemsOwnFootnoteForm) {
    Loaded l("{\\rtf1\\pard\\li300\\sb40 ab{\\cs16\\super #{\\*\\footnote \\wpfnnr3 \\pard\\plain \\s15\\widctlpar "
             "\\f4\\fs20\\lang1031 {\\cs16\\super\t#}\r\nT<&>}}c}");
    ASSERT_EQ(l.texts(), Texts{"ab#c"});
    const auto cs = l.all();
    EXPECT_TRUE(cs[2].A.Style & afsIsFootnote);
    // The mark was written with \super, but on a footnote character the footnote flag takes the
    // place of superscript.
    EXPECT_FALSE(cs[2].A.Style & afsSuper);
    PTLinkRec rec = l.t->FindLinkRecord(cs[2].A.Tag);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->Mark, '#');
    EXPECT_EQ(rec->Number, 3);
    // The note's text leaves out the repeated mark in its own group and the line end after it. The
    // number comes from \wpfnnr3.
    EXPECT_EQ(rec->Text, "T<&>");
    EXPECT_FALSE(cs[3].A.Style & (afsIsFootnote | afsSuper)) << "the group end restores the attribute";
    // The footnote's paragraph words leave the body paragraph alone.
    PTParagraph p = l.first();
    // The note contains \pard and \s15. Had they reached the body, the indent of 300 would be
    // gone, and \s15, which names no style here, could have set an outline level.
    EXPECT_EQ(p->IndentLeft, 300);
    EXPECT_EQ(p->SpaceBefore, 40);
    EXPECT_FALSE(p->Flags & parOutline);
    EXPECT_EQ(p->Numbering, 0);
}

TEST(RtfReaderBookmarks, MarkTheTextBetweenStartAndEnd) {
    Loaded l("{\\rtf1 {\\*\\bkmkstart bm}abc{\\*\\bkmkend bm}def{\\*\\bkmkstart BM}g\\plain h{\\*\\bkmkend BM}i}");
    const auto cs = l.all();
    ASSERT_EQ(cs.size(), 9u);
    // The second bookmark, BM, adds no name, so its characters use the same entry, index 0.
    ASSERT_EQ(l.t->BookmarkNames, std::vector<std::string>{"bm"}) << "names fold ASCII case";
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(cs[i].A.Style & afsBookmark) << i;
        EXPECT_EQ(cs[i].A.Tag, 0);
    }
    for (int i = 3; i < 6; ++i) EXPECT_FALSE(cs[i].A.Style & afsBookmark) << "ended without \\plain: " << i;
    EXPECT_TRUE(cs[7].A.Style & afsBookmark) << "\\plain keeps an active bookmark";
    EXPECT_FALSE(cs[8].A.Style & afsBookmark);
}

// A name is read as the writer wrote it, blanks inside it included; blanks around it and
// control characters are not part of it.
TEST(RtfReaderBookmarks, NamesKeepTheirInnerBlanks) {
    const struct {
        const char* rtf;
        const char* name;
    } cases[] = {
        {"{\\*\\bkmkstart my section}", "my section"},
        {"{\\*\\bkmkstart   two  blanks  }", "two  blanks"},
        {"{\\*\\bkmkstart a\\tab b\\'a1}", "ab\xA1"},
        {"{\\*\\bkmkstart _Toc1}", "_Toc1"},
    };
    for (const auto& c : cases) {
        // The end names x, which none of the started bookmarks is called, and y must still come
        // out unmarked. An end therefore closes the open bookmark without comparing names.
        Loaded l(std::string("{\\rtf1 ") + c.rtf + "x{\\*\\bkmkend x}y}");
        ASSERT_EQ(l.t->BookmarkNames, std::vector<std::string>{c.name}) << c.rtf;
        const auto cs = l.all();
        ASSERT_EQ(cs.size(), 2u) << c.rtf;
        EXPECT_TRUE(cs[0].A.Style & afsBookmark) << c.rtf;
        EXPECT_FALSE(cs[1].A.Style & afsBookmark) << c.rtf;
    }
}

TEST(RtfReaderStyles, StyleSheetAndOutlineLevels) {
    Loaded l("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier;}}{\\stylesheet{\\s0 Normal;}{\\s2\\li720\\f1\\b Heading 2;}}"
             "\\pard\\s2 h\\par\\pard\\s3 o\\par\\pard\\outlinelevel4 q}");
    // Outline paragraphs get their number text from the numbering layer after the read.
    ASSERT_EQ(l.texts().size(), 3u);
    // Only the first paragraph's text is compared, since the two outline paragraphs may carry
    // number text.
    EXPECT_EQ(l.texts()[0], "h");
    PTParagraph h = l.first();
    EXPECT_EQ(h->IndentLeft, 720);
    EXPECT_EQ(h->StyleId, 0) << "an RTF style names no named paragraph record";
    EXPECT_FALSE(h->Flags & parOutline);
    // Index 0 is the h, which comes before any number text, so its position in the flat list is
    // certain.
    const auto cs = l.all();
    EXPECT_TRUE(cs[0].A.Style & afsBold);
    EXPECT_EQ(l.t->Header.FontNames[cs[0].A.FontIndex], "Courier");
    PTParagraph o = h->Next;
    EXPECT_EQ(o->Numbering & 15, 3) << "no style 3: an outline level";
    EXPECT_TRUE(o->Flags & parOutline);
    // \outlinelevel counts from 0 and the stored level from 1, so 4 becomes 5. The \s3 above is
    // stored unchanged as 3.
    EXPECT_EQ(o->Next->Numbering & 15, 5);
    // The style sheet's paragraph words describe the style, not the first paragraph.
    Loaded plain("{\\rtf1{\\stylesheet{\\s1\\li900\\qc Big;}}x}");
    EXPECT_EQ(plain.first()->IndentLeft, 0);
    EXPECT_EQ(plain.first()->Align, paralLeft);
    ASSERT_NE(plain.t->StyleList.FindRecordByField(1, 1), nullptr);
    EXPECT_EQ(plain.t->StyleList.FindRecordByField(1, 1)->Name, "Big");
}

// Character, section and unknown (skipped) style entries have no paragraph-style number of
// their own; "\s0" and the other numbers name paragraph styles only, whatever comes later.
TEST(RtfReaderStyles, ParagraphStyleNumbersNameParagraphStylesOnly) {
    // The style sheet group is left open so that each case can append its entry before closing it.
    // Normal has no \s word and so counts as style 0.
    const std::string sheet =
        "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier;}}{\\stylesheet{\\fs20\\sa100 Normal;}"
        "{\\s1\\li360\\i Quote;}";
    struct Case {
        const char* later;   // entries after the paragraph styles
        const char* why;
    };
    const Case cases[] = {
        {"{\\*\\cs10\\additive\\b\\fs40\\f1 Strong;}", "a character style"},
        {"{\\cs1\\ul\\sa999 Underlined;}", "a character style numbered like a paragraph style"},
        {"{\\ds2\\sa999\\b Section;}", "a section style"},
        {"{\\*\\ts11\\tsrowd\\sa999\\b Normal Table;}", "an entry of a kind the reader skips"},
    };
    // Each later entry carries values that neither paragraph style has, such as \sa999, \fs40 or
    // \b. If such an entry overwrote style 0 or 1, one of them would show up on n or q.
    for (const Case& c : cases) {
        Loaded l(sheet + c.later + "}\\pard\\s0 n\\par\\pard\\s1 q\\par}");
        ASSERT_EQ(l.texts().size(), 3u) << c.why;
        const auto cs = l.all();
        PTParagraph n = l.first(), q = n->Next;
        EXPECT_EQ(n->SpaceAfter, 100) << c.why;
        EXPECT_EQ(cs[0].A.Style & (afsBold | afsUnderline), 0u) << c.why;
        // \fs counts half points, so Normal's 20 is size 10. The \fs40 of the character style
        // would show as 20.
        EXPECT_EQ(cs[0].A.Size, 10) << c.why;
        EXPECT_EQ(l.t->Header.FontNames[cs[0].A.FontIndex], "Arial") << c.why;
        EXPECT_EQ(q->IndentLeft, 360) << c.why;
        // Quote sets no space after. A value of 999 would come from the later entry, and 100 would
        // come from Normal.
        EXPECT_EQ(q->SpaceAfter, 0) << c.why;
        EXPECT_TRUE(cs[1].A.Style & afsItalic) << c.why;
        EXPECT_EQ(cs[1].A.Style & (afsBold | afsUnderline), 0u) << c.why;
    }
}

TEST(RtfReaderBorders, ParagraphBordersColourAndSpacing) {
    Loaded l("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}{\\pard\\brdrb\\brdrs\\brdrl\\brdrw15\\brsp113\\brdrcf1 a\\par b\\par}"
             "\\pard c}");
    ASSERT_EQ(l.texts(), (Texts{"a", "b", "c"}));
    PTParagraph a = l.first(), b = a->Next, c = b->Next;
    for (PTParagraph p : {a, b}) {
        // The group end flag is masked out because it depends on the neighbouring paragraph, while
        // the sides must be the same for both.
        EXPECT_EQ(p->BorderSides & ~brdGroupEnd, brdOn | brdBottom | brdLeft);
        EXPECT_EQ(p->BorderWidth, 15);
        EXPECT_EQ(p->BorderSpacing, 2) << "the inverse of the writer's spacing form";
        EXPECT_EQ(p->BorderColor & 15, 1) << "the paragraph's colour whatever the last side";
    }
    // The paragraph after b has no borders, so the group that a and b share ends at b.
    EXPECT_TRUE(b->BorderSides & brdGroupEnd);
    EXPECT_EQ(c->BorderSides, 0);
}

TEST(RtfReaderHeaderFooter, FirstOfEachIsReadIntoItsOwnChain) {
    Loaded l("{\\rtf1{\\header\t{\\pard head\\par}}{\\header second}{\\footer foot}body}");
    EXPECT_EQ(l.texts(), Texts{"body"});
    ASSERT_NE(l.t->HeaderPar, nullptr);
    // The \par inside the header opens a second, empty paragraph. The footer has no \par and stays
    // a single one.
    EXPECT_EQ(parTexts(l.t->HeaderPar), (Texts{"head", ""}));
    ASSERT_NE(l.t->FooterPar, nullptr);
    EXPECT_EQ(parTexts(l.t->FooterPar), Texts{"foot"});
}

TEST(RtfReaderPictures, StandardPicturesReachTheirClass) {
    registerTestPicture();
    Loaded l("{\\rtf1 a{\\pict\\dibitmap0\\picwgoal1440\\pichgoal720{\\*\\picprop{\\sp x}}0A1b\r\n2C}b"
             "{\\pict\\wmetafile8\\picwgoal100\\pichgoal100 01}{\\pict\\wbitmap0 \\bin3 \x7f{}}}");
    const auto cs = l.all();
    ASSERT_EQ(cs.size(), 5u);
    // The cast gives null for an object of another class, so the assertions on picture(n) check
    // the class before its fields are read.
    const auto picture = [&](int i) { return dynamic_cast<TTestPicture*>(l.t->FindTextObj(cs[i].A.Tag)->Obj); };
    ASSERT_TRUE(picture(1));
    // Hex digits are read in either case and across the line end, and the nested \picprop group
    // adds nothing to the data.
    EXPECT_EQ(picture(1)->Bytes, std::string("\x0A\x1B\x2C"));
    EXPECT_EQ(picture(1)->Kind, 1);
    EXPECT_EQ(l.t->FindTextObj(cs[1].A.Tag)->WidthTW, 1440);
    ASSERT_TRUE(picture(3));
    EXPECT_EQ(picture(3)->Bytes, std::string(22, '\0') + "\x01") << "room for the placeable header";
    ASSERT_TRUE(picture(4));
    // \bin3 counts three raw bytes, so the two braces among them neither open nor close a group.
    EXPECT_EQ(picture(4)->Bytes, std::string("\x7f{}", 3)) << "raw bytes are data";
}

TEST(RtfReaderPictures, ADamagedPictureIsInsertedWithoutEndingTheRead) {
    registerTestPicture();
    Loaded l("{\\rtf1 a{\\pict\\dibitmap0 dead}b}");
    EXPECT_EQ(l.result(), 0);
    // The object keeps its place between a and b even though its class threw while reading.
    ASSERT_EQ(l.all().size(), 3u);
    EXPECT_EQ(l.all()[2].C, 'b');
}

TEST(RtfReaderObjects, ObjectStreamsSharingAndTheOneShotSkip) {
    registerTestPicture();
    const std::string obj = objectStream("shared", 500, 400);
    // The stream and its standard copy: inserted once. A second stream of the same name
    // shares the object, anchored to its paragraph with its own position.
    Loaded l("{\\rtf1 a{\\*\\razevaz{" + obj + "}}{\\pict\\dibitmap0 00}b\\par {\\*\\razevaz\\ppar\\relx10\\rely20{" + obj +
             "}}c}");
    const auto cs = l.all();
    // These are a, the object, b and c. The second stream is anchored to its paragraph, so it gets
    // a record but no character in the text.
    ASSERT_EQ(cs.size(), 4u);
    ASSERT_TRUE(cs[1].A.Style & afsIsObject);
    PTTextObj first = l.t->FindTextObj(cs[1].A.Tag);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Obj->ObjName, "shared");
    EXPECT_EQ(first->WidthTW, 500);
    PTTextObj second = first->Next;
    ASSERT_NE(second, nullptr);
    // The two records point to one object and differ only in placement, so a change to the object
    // shows at both places.
    EXPECT_EQ(second->Obj, first->Obj);
    EXPECT_EQ(second->Anchor, 1);
    EXPECT_EQ(second->RelX, 10);
    EXPECT_EQ(second->RelY, 20);
    EXPECT_EQ(second->AnchorPar, 1);
    // With only two records in the chain, the standard picture after the first stream was skipped
    // and not inserted as a third.
    EXPECT_EQ(second->Next, nullptr);

    // A stream of an unregistered class adds nothing; the picture after it is inserted.
    Loaded unknown("{\\rtf1{\\*\\razevaz{110e0600544e6f6e6500}}{\\pict\\dibitmap0 aa}}");
    ASSERT_EQ(unknown.all().size(), 1u);
    // The stream produced no object, so it must not cause the skip. Otherwise the document would
    // lose both forms of the picture.
    EXPECT_TRUE(dynamic_cast<TTestPicture*>(unknown.t->FindTextObj(unknown.all()[0].A.Tag)->Obj));

    // The skip holds only for a picture directly after the stream.
    Loaded later("{\\rtf1{\\*\\razevaz{" + objectStream("", 100, 100) + "}}x{\\pict\\dibitmap0 bb}}");
    // The object, x and the picture: the letter between them cancels the skip.
    ASSERT_EQ(later.all().size(), 3u);
    EXPECT_TRUE(dynamic_cast<TTestPicture*>(later.t->FindTextObj(later.all()[2].A.Tag)->Obj));
}

TEST(RtfReaderFootnotes, SavedAsHtmlTheirTextIsEscaped) {
    Loaded l("{\\rtf1 ab{\\cs16\\super #{\\*\\footnote \\wpfnnr1 \\pard\\plain {\\cs16\\super\t#}\r\nT<&>}}}");
    TMemoryStream out;
    l.t->TextSaveFormat = "HTML";
    l.t->SaveToStream(out);
    const std::string page = out.AsString();
    EXPECT_NE(page.find("T&lt;&amp;&gt;"), std::string::npos) << page;
    // Checked as well as the escaped form, because the page could otherwise hold the text twice,
    // once raw.
    EXPECT_EQ(page.find("T<&>"), std::string::npos) << page;
}

// Lines are split where a line made for 60 (first) or 200 characters fills, a header read
// in the middle of a paragraph does not split the body's line, and every line of the read
// text ends with its exact size (length + 2, made even) and a zero after its text.
TEST(RtfReaderLines, SplitsAndExactSizes) {
    const std::string a(300, 'a');
    Loaded l("{\\rtf1 " + a + "\\par ab{\\header head}cd\\par{\\b x}y\\par\\par}");
    std::vector<std::vector<int>> lengths;
    for (PTParagraph p = l.first(); p; p = p->Next) {
        lengths.emplace_back();
        for (PTLine ln = p->FirstLine; ln; ln = ln->Next) {
            lengths.back().push_back(ln->Length);
            // For example, length 61 gives 64 & ~1 = 64, length 38 gives 41 & ~1 = 40, and an
            // empty line still gets 2.
            EXPECT_EQ(ln->Capacity, (ln->Length + 3) & ~1) << ln->Str();
            EXPECT_EQ(ln->Text[ln->Length], 0);
        }
    }
    // The 300 letters fill lines of 61 and 201 characters and leave 38. The second paragraph stays
    // one line of 4 although the header is read between its halves.
    EXPECT_EQ(lengths, (std::vector<std::vector<int>>{{61, 201, 38}, {4}, {2}, {0}, {0}}));
    EXPECT_EQ(l.texts(), (Texts{a, "abcd", "xy", "", ""}));
    const auto cs = l.all();
    // Index 304 is the x: 300 letters of the first paragraph and 4 of the second come before it.
    EXPECT_TRUE(cs[304].A.Style & afsBold);
    EXPECT_FALSE(cs[305].A.Style & afsBold);
    EXPECT_EQ(parTexts(l.t->HeaderPar), Texts{"head"});
}

// Other programs put their own picture (JPEG, PNG) into "{\*\shppict ...}", a destination
// this reader does not know, and a metafile copy into "{\nonshppict ...}". The first is
// skipped whole and the copy is read; a file with only the first keeps its text.
TEST(RtfReaderPictures, ShapePicturesGiveWayToTheirMetafileCopy) {
    registerTestPicture();
    Loaded both("{\\rtf1 a{\\*\\shppict{\\pict\\jpegblip\\picwgoal510\\pichgoal510 ffd8ffe0}}"
                "{\\nonshppict{\\pict\\wmetafile8\\picwgoal100\\pichgoal200 0102}}b}");
    const auto cs = both.all();
    ASSERT_EQ(cs.size(), 3u);
    EXPECT_EQ(cs[0].C, 'a');
    EXPECT_EQ(cs[2].C, 'b');
    ASSERT_TRUE(cs[1].A.Style & afsIsObject);
    auto* p = dynamic_cast<TTestPicture*>(both.t->FindTextObj(cs[1].A.Tag)->Obj);
    ASSERT_TRUE(p);
    // Kind 0 and the 22 bytes of room show that the metafile was read. The JPEG's goal height of
    // 510 would also show in HeightTW below, where 200 is expected.
    EXPECT_EQ(p->Kind, 0);
    EXPECT_EQ(p->Bytes, std::string(22, '\0') + "\x01\x02");
    EXPECT_EQ(both.t->FindTextObj(cs[1].A.Tag)->HeightTW, 200);

    Loaded only("{\\rtf1 a{\\*\\shppict{\\pict\\pngblip\\picwgoal480\\pichgoal480 89504e47}}b}");
    EXPECT_EQ(only.result(), 0);
    EXPECT_EQ(only.texts(), Texts{"ab"});
    EXPECT_EQ(only.t->FirstTextObj, nullptr);
}
