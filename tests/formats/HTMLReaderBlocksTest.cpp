// The HTML reader's block tags: paragraphs, line breaks, headings, lists, tables and rules.
#include <gtest/gtest.h>

#include <string>

#include "tests/formats/HTMLReaderSupport.h"

namespace {

using namespace htmlread;
using Texts = std::vector<std::string>;

// In the expected texts "\n" separates lines of one paragraph, while separate strings are separate
// paragraphs. So <br> stays inside its paragraph, but within <pre> each line end starts a new one,
// and the blank line there becomes an empty paragraph.
TEST(HTMLReaderBlocks, ParagraphsAndBreaks) {
    const struct {
        std::string in;
        Texts out;
    } cases[] = {
        {"<p>a<p>b", {"a", "b"}},
        {"<p><p>b", {"b"}},                         // the empty paragraph is used
        {"a<br>b", {"a\nb"}},
        {"a<br>\r\n  b", {"a\nb"}},                 // a break starts a line without blanks
        {"<p>a</p>\r\n<p>b</p>\r\n", {"a", "b"}},
        {"<pre>a  b\r\nc\n\nd</pre>", {"a  b", "c", "", "d"}},
        {"<h1>T</h1>x", {"T", "x"}},
        {"<h2>T</h2>\r\n<p>x</p>", {"T", "x"}},
        {"<li>a<li>b", {"a", "b"}},                 // items outside a list are paragraphs
    };
    for (const auto& c : cases) {
        // Each case gets a reader of its own, so no open tag or text attribute carries over into
        // the next.
        Read r(c.in);
        r.run();
        EXPECT_EQ(r.texts(), c.out) << testing::PrintToString(c.in);
        expectChainSound(r.chain, true);
    }
}

TEST(HTMLReaderBlocks, ParagraphValues) {
    // <center> starts no paragraph here, so "b" and "c" share one. Alignment belongs to the whole
    // paragraph, and the last setting is the one that remains.
    Read r("<p ALIGN=right>a<p align=\"CENTER\">b<center>c</center><p>d");
    r.run();
    ASSERT_EQ(r.count(), 3);
    EXPECT_EQ(r.par(0)->Align, paralRight);
    EXPECT_EQ(r.par(0)->SpaceBefore, 144);
    EXPECT_EQ(r.par(0)->SpaceAfter, 144);
    EXPECT_EQ(r.par(0)->IndentLeft, 144);
    EXPECT_EQ(r.par(1)->Align, paralLeft);   // the end of <center> sets left
    EXPECT_EQ(textOf(r.par(1)), "bc");
    EXPECT_EQ(r.par(2)->Align, paralLeft);
}

TEST(HTMLReaderBlocks, PreformattedText) {
    Read r("<pre>a  b\r\nc</pre>");
    r.run();
    ASSERT_EQ(r.count(), 2);
    const PTParagraph c = r.par(1);
    EXPECT_EQ(c->SpaceBefore, 0);
    EXPECT_EQ(c->SpaceAfter, 0);
    EXPECT_TRUE(c->Flags & parNoWordWrap);
    EXPECT_TRUE(r.par(0)->Flags & parNoWordWrap);
    const auto runs = runsOf(c);
    ASSERT_EQ(runs.size(), 1u);
    // A run holds only an index, so the font is compared through the document's name table.
    EXPECT_EQ(r.doc->Header.FontNames[runs[0].attr.FontIndex], "Courier New");
    EXPECT_EQ(runs[0].attr.Size, 10);
}

TEST(HTMLReaderBlocks, HeadingsAndTheParagraphAfter) {
    Read r("<p>a<h1>T</h1>x<h3 ALIGN=right>U</h3>");
    r.run();
    ASSERT_EQ(r.count(), 4);
    const PTParagraph h = r.par(1);
    EXPECT_EQ(h->Align, paralCenter);
    EXPECT_EQ(h->SpaceBefore, 200);
    EXPECT_EQ(h->SpaceAfter, 250);
    EXPECT_EQ(h->IndentLeft, 0);
    // Both arguments are passed as variables because the call writes to them: the lower case "h1"
    // comes back as "H1", and id receives the number that the heading's StyleId must equal.
    std::string name = "h1";
    int id = 0;
    ASSERT_NE(r.doc->FindParProps(name, id), nullptr);
    EXPECT_EQ(name, "H1");
    EXPECT_EQ(h->StyleId, id);
    EXPECT_EQ(runsOf(h)[0].attr.Size, 22);
    // The paragraph after the heading takes the indents of the one before it.
    const PTParagraph x = r.par(2);
    EXPECT_EQ(textOf(x), "x");
    EXPECT_EQ(x->IndentLeft, 144);
    EXPECT_EQ(x->SpaceBefore, 144);
    // Not everything returns from the paragraph before the heading: its space after was 144, and
    // this one has 50.
    EXPECT_EQ(x->SpaceAfter, 50);
    EXPECT_EQ(x->StyleId, 0);
    // The heading's size 22 must not leak into the text behind it, which goes back to the reader's
    // current size.
    EXPECT_EQ(runsOf(x)[0].attr.Size, r.reader.CurrentAttr.Size);
    const PTParagraph u = r.par(3);
    EXPECT_EQ(u->Align, paralRight);
    EXPECT_EQ(runsOf(u)[0].attr.Style, afsItalic);
    EXPECT_EQ(u->IndentLeft, 288);
    // A record the document already has gives its values.
    Read again("<h1>T</h1>");
    TParProps mine;
    mine.Attr.Size = 30;
    mine.Align = paralRight;
    // The record must be in the document before run(), which looks for it when it meets the
    // heading. Its size 30 and right alignment then replace the 22 and centre seen above.
    again.doc->AddParProps(mine, "H1");
    again.run();
    EXPECT_EQ(again.par(0)->Align, paralRight);
    EXPECT_EQ(runsOf(again.par(0))[0].attr.Size, 30);
}

TEST(HTMLReaderBlocks, BulletList) {
    Read r("<ul><li>a</ul>");
    // Unit and resolution are set before the run because the list indent is worked out from them
    // during reading.
    r.doc->Header.UsedUnit = UnitIn;
    r.doc->Header.XRes = 96;
    r.run();
    ASSERT_EQ(r.count(), 1);   // the paragraph the end tag started is dropped at the end
    const PTParagraph p = r.par(0);
    // The high four bits hold the kind of list and the low four the level, so 0x11 is kind 1 on
    // level 1.
    EXPECT_EQ(p->Numbering, 0x11);
    EXPECT_EQ(p->IndentLeft, 576);
    EXPECT_EQ(p->IndentFirst, 0);
    EXPECT_EQ(p->SpaceBefore, 0);
    EXPECT_EQ(p->SpaceAfter, 50);
    const auto runs = runsOf(p);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "l\t");
    // The bullet and its tab are real characters in the paragraph, in a run marked afsNumbers.
    // That mark is what separates them from the item's own text.
    EXPECT_EQ(runs[0].attr.Style, afsNumbers);
    EXPECT_EQ(r.doc->Header.FontNames[runs[0].attr.FontIndex], "WingDings");
    EXPECT_EQ(runs[1].text, "a");
    // There must be a tab stop at the left indent, so that the text behind the bullet's tab begins
    // where wrapped lines do.
    const int slot = r.doc->Header.FindTab(576, 0, p->TabSet);
    EXPECT_GE(slot, 0);
    // Centimetre units put the stop on their grid.
    Read cm("<ul><li>a</ul>");
    // The resolution stays at 96, so the change from 576 to 564 comes from the unit alone.
    cm.doc->Header.UsedUnit = UnitCm;
    cm.doc->Header.XRes = 96;
    cm.run();
    EXPECT_EQ(cm.par(0)->IndentLeft, 564);
}

TEST(HTMLReaderBlocks, NumberedListsAndBreaksInItems) {
    Read r("<ol TYPE=a><li>x<li>y</ol>z<ul><li>a<br>b</ul>");
    r.run();
    // Inside a list item <br> starts a new paragraph, unlike in plain text: "b" is the fifth one,
    // without a bullet.
    EXPECT_EQ(r.texts(), (Texts{"a)\tx", "b)\ty", "z", "l\ta", "b"}));
    EXPECT_EQ(r.par(0)->Numbering, 0x31);
    EXPECT_EQ(r.par(1)->Numbering, 0x31);
    EXPECT_EQ(r.par(2)->Numbering, 0);
    EXPECT_EQ(r.par(2)->IndentLeft, 144);
    EXPECT_EQ(r.par(4)->Numbering, 8);
    // The two halves of the broken item have no space between them, so they still read as one
    // item.
    EXPECT_EQ(r.par(3)->SpaceAfter, 0);
    EXPECT_EQ(r.par(4)->SpaceBefore, 0);
    // The letter's case matters, as "A" and "a" are different kinds, and an unknown type such as
    // "x" falls back to wp_1.
    const struct {
        const char* type;
        std::uint8_t kind;
    } kinds[] = {{"A", wp_lg_a}, {"a", wp_a}, {"I", wp_lg_i}, {"i", wp_i}, {"1", wp_1}, {"x", wp_1}};
    for (const auto& k : kinds) {
        Read o(std::string("<ol TYPE=") + k.type + "><li>q</ol>");
        o.run();
        // The kind is shifted into the high four bits and the level added. For TYPE=a this is the
        // 0x31 above, so wp_a is 3.
        EXPECT_EQ(o.par(0)->Numbering, k.kind * 16 + 1) << k.type;
    }
}

TEST(HTMLReaderBlocks, NestedListsStopAtFifteenLevels) {
    std::string page;
    for (int i = 0; i < 20; ++i) page += "<ul>";
    page += "<li>deep";
    for (int i = 0; i < 20; ++i) page += "</ul>";
    page += "<li>after";
    Read r(page);
    r.run();
    // Twenty lists are open, but the level has only four bits: 1 * 16 + 15 is 0x1F. Without the
    // limit, level 16 would spill over into the kind.
    EXPECT_EQ(r.par(0)->Numbering, 0x1F);
    EXPECT_EQ(r.texts().back(), "after");
    EXPECT_EQ(r.par(r.count() - 1)->Numbering, 0);   // the list is over: a paragraph
}

TEST(HTMLReaderBlocks, Rule) {
    Read r("<p>a<hr>b");
    r.run();
    EXPECT_EQ(r.texts(), (Texts{"a", "\xA0", "b"}));
    const PTParagraph rule = r.par(1);
    // The rule's thickness is kept as the character size of its one character 160: 1 without a
    // SIZE, 3 for SIZE=3 below.
    EXPECT_EQ(runsOf(rule)[0].attr.Size, 1);
    EXPECT_EQ(rule->BorderSides, 7);
    EXPECT_EQ(rule->SpaceBefore, 25);
    EXPECT_EQ(rule->SpaceAfter, 0);
    EXPECT_EQ(rule->LineSpacing, 0);
    EXPECT_EQ(rule->IndentLeft, 288);
    EXPECT_EQ(rule->Align, paralRight);
    const PTParagraph after = r.par(2);
    // The rule's own values, such as the indent 288 and the space 25, must not pass on to the text
    // after it, which continues with those of the paragraph before.
    EXPECT_EQ(after->IndentLeft, r.par(0)->IndentLeft);
    EXPECT_EQ(after->SpaceBefore, r.par(0)->SpaceBefore);
    EXPECT_EQ(after->SpaceAfter, r.par(0)->SpaceAfter);
    Read thick("<hr SIZE=3>");
    thick.run();
    EXPECT_EQ(thick.texts(), (Texts{"\xA0", ""}));   // the page's first paragraph takes the rule
    EXPECT_EQ(thick.par(0)->BorderSides, 67);
    EXPECT_EQ(runsOf(thick.par(0))[0].attr.Size, 3);
}

// Flattens a paragraph and its cell record into plain values, so that a whole table can be
// compared in one EXPECT_EQ. Paragraphs outside a table have -1 for width, left and spans.
struct CellView {
    std::string text;
    std::uint16_t flags;
    int width, left, spans;
    std::uint8_t border;
    friend bool operator==(const CellView&, const CellView&) = default;
};
std::ostream& operator<<(std::ostream& o, const CellView& c) {
    // The border is a std::uint8_t, which a stream would print as a character, hence the
    // conversion to int.
    return o << testing::PrintToString(c.text) << " flags " << c.flags << " width " << c.width << " left " << c.left
             << " spans " << c.spans << " border " << int(c.border);
}

std::vector<CellView> cells(const Read& r) {
    std::vector<CellView> v;
    for (PTParagraph p = r.chain; p; p = p->Next) {
        const TParObjectTable* c = cellOf(p);
        // The mask keeps just the three cell bits, so other paragraph flags can't disturb a
        // comparison.
        v.push_back({textOf(p), static_cast<std::uint16_t>(p->Flags & (parTableCell | parCellHasPrev | parCellHasNext)),
                     c ? c->CellWidth : -1, c ? c->CellLeft : -1, c ? c->Spans : -1, p->BorderSides});
    }
    return v;
}

// Neighbours within a row are told by these bits: the first cell of several has C | N, a middle
// one C | P | N and the last C | P.
constexpr std::uint16_t C = parTableCell, P = parCellHasPrev, N = parCellHasNext;

TEST(HTMLReaderBlocks, TableWithBorder) {
    Read r("<table BORDER><tr><td>a<td>b</table>");
    r.run();
    // Columns share a width of 255 in equal parts rounded down: 255 / 2 is 127, and with three
    // columns it is 85. A cell's left edge is its column number times that width. The last entry
    // is the empty paragraph after the table.
    EXPECT_EQ(cells(r), (std::vector<CellView>{{"a", C | N, 127, 0, 0, 67}, {"b", C | P, 127, 127, 0, 67}, {"", 0, -1, -1, -1, 0}}));
    const PTParagraph a = r.par(0);
    EXPECT_EQ(a->BorderSpacing, 1);
    EXPECT_EQ(a->SpaceBefore, 57);
    EXPECT_EQ(a->IndentLeft, 100);
    // Both cells name the table's row record.
    const std::int32_t row = cellOf(a)->RowId;
    EXPECT_NE(row, 0);
    EXPECT_EQ(cellOf(r.par(1))->RowId, row);
    EXPECT_NE(r.doc->RowList.FindNode(row), nullptr);
}

TEST(HTMLReaderBlocks, RowsAreCompletedAndCellsAligned) {
    Read r("<table><tr><th>h<td ALIGN=right>r<tr><td>a<td>b<td>c</table>x");
    r.run();
    // The widest row sets the number of columns for all rows, so the first row, with two cells,
    // gets an empty third one at 170.
    EXPECT_EQ(cells(r), (std::vector<CellView>{{"h", C | N, 85, 0, 0, 0},
                                                {"r", C | P | N, 85, 85, 0, 0},
                                                {"", C | P, 85, 170, 0, 0},
                                                {"a", C | N, 85, 0, 0, 0},
                                                {"b", C | P | N, 85, 85, 0, 0},
                                                {"c", C | P, 85, 170, 0, 0},
                                                {"x", 0, -1, -1, -1, 0}}));
    EXPECT_EQ(r.par(0)->Align, paralCenter);
    EXPECT_EQ(r.par(1)->Align, paralRight);
}

TEST(HTMLReaderBlocks, RowAndColumnSpans) {
    Read r("<table><tr><td ROWSPAN=2>a<td>b<tr><td>c</table>");
    r.run();
    // Spans holds further rows in the high four bits and further columns in the low four.
    // ROWSPAN=2 is one further row, 0x10. The place it covers in the next row gets an empty cell
    // marked 0xF0, which moves "c" to the second column.
    EXPECT_EQ(cells(r), (std::vector<CellView>{{"a", C | N, 127, 0, 0x10, 0},
                                                {"b", C | P, 127, 127, 0, 0},
                                                {"", C | N, 127, 0, 0xF0, 0},
                                                {"c", C | P, 127, 127, 0, 0},
                                                {"", 0, -1, -1, -1, 0}}));
    Read big("<table BORDER><tr><td COLSPAN=20>a<td ROWSPAN=16>b<tr><td>c</table>");
    big.run();
    const auto v = cells(big);
    ASSERT_GE(v.size(), 2u);
    EXPECT_EQ(v[0].spans, 14);   // 19 further columns, held to the nibble's 14
    // ROWSPAN=16 means 15 further rows, but 15 in these bits is the mark of a covered cell, so the
    // count stops at 14.
    EXPECT_EQ(v[1].spans >> 4, 14);
    EXPECT_EQ(v[1].border, 55);
}

TEST(HTMLReaderBlocks, TablesInsideTablesAndCellBreaks) {
    // A table inside a cell becomes lines of that cell: the outer rows keep their cells, and
    // the text after the inner table is in the same cell on a line of its own.
    const struct {
        std::string in;
        Texts out;
    } nested[] = {
        {"<table><tr><td>a<p>b<table><tr><td>x<td>y</table><td>c</table>", {"a\nb\nx\ny", "c", ""}},
        {"<table><tr><td>a<td>b<table><tr><td>x</td></tr><tr><td>y</td></tr></table>c</td></tr>"
         "<tr><td>d<td>e</table>",
         {"a", "b\nx\ny\nc", "d", "e", ""}},
        // More inner cells than the outer table has columns add none.
        {"<table><tr><td>a<table><tr><td>1<td>2<td>3<td>4</table><td>b</table>", {"a\n1\n2\n3\n4", "b", ""}},
        // Two levels down; an inner cell at the start of a cell and a break before it add no
        // empty line.
        {"<table><tr><td><table><tr><td><table><tr><td>x<td>y</table></table><td>z</table>", {"x\ny", "z", ""}},
        {"<table><tr><td>a<br><table><tr><td>x</table>b<td>c</table>", {"a\nx\nb", "c", ""}},
    };
    for (const auto& c : nested) {
        Read r(c.in);
        r.run();
        EXPECT_EQ(r.texts(), c.out) << c.in;
        expectChainSound(r.chain, true);
        const auto v = cells(r);
        // Leaves out the last paragraph, the one after the table, which is no cell.
        for (std::size_t i = 0; i + 1 < v.size(); ++i) {
            EXPECT_TRUE(v[i].flags & C) << c.in << " paragraph " << i;
            // 127 shows that only the outer table's two columns were counted. The inner table of
            // four cells in a row would otherwise have made the cells narrower.
            EXPECT_EQ(v[i].width, 127) << c.in << " paragraph " << i;
        }
    }
    // No columns: a framed paragraph.
    Read framed("<table BORDER>text</table>after");
    framed.run();
    EXPECT_EQ(framed.texts(), (Texts{"text", "after"}));
    EXPECT_EQ(framed.par(0)->BorderSides, 61 | brdGroupEnd);
    // The frame must end with the table and not carry on into the text behind it.
    EXPECT_EQ(framed.par(1)->BorderSides, 0);
}

}  // namespace
