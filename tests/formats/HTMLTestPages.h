// Small documents for the HTML writer's tests and the exact pages they give. The golden
// test, the line-structure test and the parser test all run over this one table.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/WPObj.h"
#include "engine/WPRtfTxt.h"
#include "formats/WPWrtHT.h"
#include "tests/formats/TestDocRuns.h"

namespace htmlpages {

using testdocs::R;

// A paragraph: lines of runs and the paragraph fields the writer reads.
struct P {
    // The outer level holds lines and the inner one the runs of a line. Two lines come out joined,
    // "ab" and "cd" as "abcd", unless soHardLineBreaks is set, which puts a "<br>" between them.
    testdocs::RunLines lines;
    // The left default gives a plain "<p>" without an ALIGN attribute, while a heading writes
    // ALIGN="LEFT" even so.
    std::uint8_t Align = paralLeft;
    std::uint16_t Flags = 0;
    // The low four bits are the level and the high four the kind of list: 0x32 is kind 3 at level
    // 2, written as "<ol TYPE=a>" one level down. With no kind, as in 0x01 or 8, the paragraph
    // gets no list item, but an open list stays open around it.
    std::uint8_t Numbering = 0;
    // With brdOn, a paragraph holding just "\xA0" becomes "<hr>"; one with other text becomes a
    // one-cell table.
    std::uint8_t Borders = 0;
    // Counts from 1 through the names given to addHeadings; 0 means no named style. A number
    // without a matching name, such as 9 where three names exist, leaves a plain paragraph.
    std::uint8_t StyleId = 0;
    // The cell's share of a row that is 255 wide. The writer finds column spans from the edges of
    // all rows: widths 170+85 above 128+127 give edges at 128, 170 and 255, so the 170 cell covers
    // two columns and gets COLSPAN=2.
    std::uint8_t CellWidth = 0;
    // In the cases 0x10 gives ROWSPAN=2, and a cell with 0xF0 is covered and writes no "<td>".
    std::uint8_t Spans = 0;

    // Left implicit so that a case can list bare strings as its paragraphs. The text becomes one
    // line of one run with no style, and it ends at the first zero byte.
    P(const char* text) : lines{{R{text}}} {}
    P(std::vector<R> runs) : lines{std::move(runs)} {}
    // Like the other setters below, this changes a copy and returns it, so calls chain on
    // temporaries and the paragraph they start from stays as it was. Each call adds one more line
    // after those already there.
    P line(std::vector<R> runs) const { P c = *this; c.lines.push_back(std::move(runs)); return c; }
    P align(std::uint8_t v) const { P c = *this; c.Align = v; return c; }
    P numbering(std::uint8_t v) const { P c = *this; c.Numbering = v; return c; }
    P borders(std::uint8_t v) const { P c = *this; c.Borders = v; return c; }
    P style(std::uint8_t v) const { P c = *this; c.StyleId = v; return c; }
    // A table cell with its row flags (parCellHasPrev, parCellHasNext).
    P cell(std::uint16_t rowFlags, std::uint8_t width, std::uint8_t spans = 0) const {
        P c = *this;
        // The cell flag is added here, so callers pass just the neighbours: parCellHasNext for the
        // first of two cells, parCellHasPrev for the second, and 0 for a cell that is a row by
        // itself.
        c.Flags |= parTableCell | rowFlags;
        c.CellWidth = width;
        c.Spans = spans;
        return c;
    }
};

// The cases fill this by position, so a new field belongs at the end, with a default. A case that
// needs parserComplaints but no setup has to pass "{}" in between.
struct PageCase {
    // The round-trip tests pick out cases by this name to skip or relax their checks, so a renamed
    // case must be renamed there too.
    std::string name;
    std::vector<P> pars;
    std::vector<std::string> lines;               // the whole page, line by line
    // Runs after the paragraphs are built and may be left empty; makeDocument tests it before the
    // call.
    std::function<void(TWPRTFText&)> setup = {};  // title, options, names, records, objects
    // What an HTML 4 parser says of markup that the page format prescribes.
    std::vector<std::string> parserComplaints = {};
};

// The face is the name makeDocument gives font 0, so the two must change together.
constexpr const char* BaseFontLine = "<BASEFONT FACE=\"Base\" COLOR=#000000>";

// Puts the two opening lines before the body; the closing "" and "</html>" stay with the caller. A
// page with a title can't use this, because its title line stands between these two.
inline std::vector<std::string> head(std::vector<std::string> body) {
    body.insert(body.begin(), {"<html>", BaseFontLine});
    return body;
}

inline std::string joinLines(const std::vector<std::string>& lines) {
    std::string s;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The line end goes between lines and not after the last, so a page ends right at
        // "</html>". An empty string in the list gives a blank line: "a", "", "b" becomes
        // "a\r\n\r\nb".
        if (i) s += "\r\n";
        s += lines[i];
    }
    return s;
}

inline void buildPage(TWPRTFText& t, const std::vector<P>& pars) {
    // The text's present chain goes first. The new one is then built apart from it and handed over
    // by setChain at the end, so the text should not be walked in between.
    t.FreeParagraphChain(t.FirstPar);
    PTParagraph first = nullptr, par = nullptr;
    for (const P& p : pars) {
        // The call moves par on to the paragraph it inserts, starting from null for the first one.
        // The lines below rely on this, as they fill in whatever par now points to.
        t.InsertParagraphAfter(par, 10);
        if (!first) first = par;
        testdocs::fillLines(t, par, p.lines);
        par->Align = p.Align;
        par->Flags = p.Flags;
        par->Numbering = p.Numbering;
        par->BorderSides = p.Borders;
        par->StyleId = p.StyleId;
        // Width and spans live in the paragraph's table record, not in the paragraph, and that
        // record is asked for just when the paragraph is a cell. CellWidth or Spans set without
        // the cell flag would be dropped.
        if (p.Flags & parTableCell) {
            TParObjectTable* c = t.GetParObjectTable(par);
            c->CellWidth = p.CellWidth;
            c->Spans = p.Spans;
        }
    }
    testdocs::setChain(t, first);
}

// A document of the case, with the fonts every case shares.
template <class T = TWPRTFText>
std::unique_ptr<T> makeDocument(const PageCase& c) {
    // The type is a parameter so that the round-trip tests can have a TWPRTFTextIo, while the
    // default is the plain text class.
    auto doc = TWPRTFText::Create<T>();
    // A run with font index 0 gets no FACE tag, since the base font line already names this font;
    // index 1 is written as FACE="WingDings".
    doc->Header.FontNames[0] = "Base";
    doc->Header.FontNames[1] = "WingDings";
    buildPage(*doc, c.pars);
    // Comes last so that a case can replace the shared settings, as the escaping case does with
    // font 0. Runs refer to names, records and objects by number, so these can be added after the
    // paragraphs.
    if (c.setup) c.setup(*doc);
    return doc;
}

// Header, walk and footer, the way the saving frame runs a writer.
inline std::uint8_t writePage(TWPRTFText& doc, TStream& out) {
    TWPHTMLWriter w;
    w.Reset();
    w.Document = &doc;
    w.FirstPar = doc.FirstPar;
    // A result other than 0 stops the sequence: the later steps are skipped and that result is
    // returned. The header has to come first, as each step writes on where the one before stopped.
    std::uint8_t r = w.WriteHeader(&out);
    if (!r) r = w.WriteText(&out);
    if (!r) r = w.WriteFooter(&out);
    return r;
}

inline std::string pageOf(TWPRTFText& doc) {
    TMemoryStream out;
    // A failed write is reported without ending the test, and the caller still gets whatever
    // reached the stream.
    EXPECT_EQ(writePage(doc, out), 0);
    return out.AsString();
}

// ---------------------------------------------------------------- the cases

inline void addHeadings(TWPRTFText& t, std::initializer_list<const char*> names) {
    // The order of the names sets the style numbers, and the heading level comes from the name:
    // with "H2" alone, style 1 writes "<H2>".
    for (const char* n : names) t.AddParProps(TParProps{}, n);
}

inline PTLinkRec addKeptTag(TWPRTFText& t, const std::string& text, const std::string& buffer) {
    PTLinkRec r = t.AddLinkRecord('!', 0, text);
    // When the buffer is not empty it is written in place of the text; otherwise the text is.
    r->Buffer = buffer;
    return r;
}

// Objects that write their own HTML the way pictures and form fields do; they note what
// the writer showed them. The picture writes through the raising WriteBuffer, the field
// through the counted Write, so both ways of failing are met.
class TTestPicture : public TWPObject {
public:
    std::string ClassName() const override { return "TTestPicture"; }
    void WriteHTML(TStream& Stream, const std::string& ImagePath) override {
        SeenRecord = TextObj;
        SeenPath = ImagePath;
        // Path and file name are joined with no separator, so the path has to end in its own. Both
        // are escaped together, which turns "b&c.gif" into "b&amp;c.gif".
        Stream.WriteString("<IMG SRC=\"" + WPHTMLAttrValue(ImagePath + FileName) + "\">");
    }
    PTTextObj SeenRecord = nullptr;
    // This start value tells a picture that was not written from one written with an empty path.
    std::string SeenPath = "unset";
};

class TTestField : public TWPObject {
public:
    std::string ClassName() const override { return "TTestField"; }
    void WriteHTML(TStream& Stream, const std::string&) override {
        const std::string s = "<INPUT TYPE=\"text\" NAME=\"" + WPHTMLAttrValue(ObjName) + "\">";
        Stream.Write(s.data(), static_cast<std::int64_t>(s.size()));
    }
};

// Pictures get their numbers in the order they are added, and a run's tag refers to that number.
// The pointer comes back so that a test can look at what the picture noted.
inline TTestPicture* addPicture(TWPRTFText& t, const std::string& fileName) {
    auto* o = new TTestPicture;
    o->FileName = fileName;
    t.AddTextObj(o);
    return o;
}

// A run lists text, style, size, font, colours and tag, and what is left out counts as plain. In
// the colours the low four bits are the text and the high four the background: 0x31 takes colour 1
// for the text and 3 behind it. Sizes turn into steps, 12 into SIZE=3 and 30 into SIZE=7.
inline std::vector<PageCase> allCases() {
    // A link is a run with L followed by a run with H that holds its target: "t" and "x.htm"
    // become one anchor around "t". Hidden text that follows no link is left out of the page.
    const std::uint32_t B = afsBold, I = afsItalic, U = afsUnderline, L = afsHyperLink, H = afsHidden;
    // The tag of a bookmark run counts from 0 in BookmarkNames, unlike the tags of objects and
    // kept records, which start at 1.
    const std::uint32_t M = afsBookmark;
    return {
        {"PlainParagraphs", {"a", "b c"}, head({"<p>a</p>", "<p>b c</p>", "", "</html>"})},
        {"EmptyDocument", {""}, head({"<p></p>", "", "</html>"})},
        {"TitleAndCentredParagraph",
         {P({{"a<b", 0, 12}}).align(paralCenter)},
         {"<html>", "<title>T</title>", BaseFontLine, "<p ALIGN=\"CENTER\"><FONT SIZE=3>a&lt;b</FONT></p>", "",
          "</html>"},
         [](TWPRTFText& t) { t.Header.Title = "T"; }},
        {"Alignment",
         {P("j").align(paralBlock), P("r").align(paralRight), P("l"), P("h").style(1)},
         head({"<p ALIGN=\"JUSTIFIED\">j</p>", "<p ALIGN=\"RIGHT\">r</p>", "<p>l</p>", "<H1 ALIGN=\"LEFT\">h</H1>", "",
               "</html>"}),
         [](TWPRTFText& t) { addHeadings(t, {"H1"}); }},
        {"CharacterStyles",
         {P({{"x", B | I | U}, {"y"}, {"z", afsSuper | afsSub}, {"w", afsStrikeOut}, {"v", afsSub}})},
         head({"<p><b><u><i>x</i></u></b>y<sup>z</sup>w<sub>v</sub></p>", "", "</html>"})},
        {"HeadingsWriteNoStyleTagsButBookmarks",
         {P({{"a", B | M, 14, 1, 0x01, 0}, {"b", I}}).style(1).align(paralCenter), P("c")},
         head({"<H2 ALIGN=\"CENTER\"><a NAME=\"top\">a</a>b</H2>", "<p>c</p>", "", "</html>"}),
         [](TWPRTFText& t) {
             addHeadings(t, {"H2"});
             // The bookmark is the one thing of the first run's formatting that the heading still
             // writes; its bold, size, font and colour leave no tags.
             t.BookmarkNames = {"top"};
         }},
        {"FontsSizesAndColours",
         {P({{"f", 0, 0, 1}, {"s", 0, 12}, {"c", 0, 0, 0, 0x31}, {"a", 0, 30, 1, 0x02}, {"n"}})},
         head({"<p><FONT FACE=\"WingDings\">f</FONT><FONT SIZE=3>s</FONT><FONT COLOR=#FF0000 BGCOLOR=#0000FF>c</FONT>"
               "<FONT FACE=\"WingDings\" SIZE=7 COLOR=#008000>a</FONT>n</p>",
               "", "</html>"})},
        {"LinksAndBookmarks",
         {P({{"t", L}, {"x.htm", H}, {" after"}}),
          P({{"u", L}, {"v"}}),
          P({{"w", L | M, 0, 0, 0, 0}, {"y.htm", H}, {"."}}),
          P({{"p", M, 0, 0, 0, 1}, {"q", B | M, 0, 0, 0, 1}}),
          P({{"z", L | B}}),
          P({{"m", L}, {"m.htm", H}, {"n", L}, {"n.htm", H}})},
         head({"<p><A HREF=\"x.htm\">t</A> after</p>", "<p><A>u</A>v</p>",
               "<p><A HREF=\"y.htm\" NAME=\"bm\">w</A>.</p>", "<p><a NAME=\"bm2\">p</a><b>q</b></p>",
               "<p><A><b>z</b></A></p>", "<p><A HREF=\"m.htm\">m</A><A HREF=\"n.htm\">n</A></p>", "", "</html>"}),
         [](TWPRTFText& t) { t.BookmarkNames = {"bm", "bm2"}; }},
        // A line break in a link's text stays inside its anchor, with the tags opened there.
        {"LineBreakInsideALink",
         {P({{"a\nb", L, 10}, {"x.htm", H}, {" c"}})},
         head({"<p><A HREF=\"x.htm\"><FONT SIZE=2>a<br>", "b</FONT></A> c</p>", "", "</html>"})},
        // A link that directly follows another keeps its own bookmark.
        {"BookmarkOnTheSecondOfTwoLinks",
         {P({{"m", L}, {"m.htm", H}, {"n", L | M, 0, 0, 0, 0}, {"n.htm", H}, {"."}})},
         head({"<p><A HREF=\"m.htm\">m</A><A HREF=\"n.htm\" NAME=\"bm\">n</A>.</p>", "", "</html>"}),
         [](TWPRTFText& t) { t.BookmarkNames = {"bm"}; }},
        {"NestedNumberedList",
         {P({{"1.", afsNumbers}, {"a"}}).numbering(0x61), P("b").numbering(0x62), P("c").numbering(0x63), P("d")},
         head({"<ol TYPE=1><li>a</li>", "<ol TYPE=1><li>b</li>", "<ol TYPE=1><li>c</li>", "</ol>", "</ol>", "</ol>",
               "<p>d</p>", "", "</html>"})},
        {"ListKindsAndLevels",
         {P("a").numbering(0x11), P("b").numbering(0x32), P("c").numbering(0x42),
          P("d").numbering(0x21), P("e").numbering(0x52), P("f").numbering(0x73), P("g").numbering(0x24)},
         // Items of another kind at the same level close the list and open their own.
         head({"<ul><li>a</li>", "<ol TYPE=a><li>b</li>", "</ol>", "<ol TYPE=I><li>c</li>", "</ol>", "</ul>",
               "<ol TYPE=A><li>d</li>", "<ol TYPE=i><li>e</li>", "<ol><li>f</li>", "<ol TYPE=A><li>g</li>",
               "</ol>", "</ol>", "</ol>", "</ol>", "", "</html>"}),
         {},
         {"Unexpected end tag : ul\n"}},   // a list of another kind opens directly inside the outer one
        // A paragraph that stays in the list without an item of its own.
        {"ParagraphInsideAList",
         {P("a").numbering(0x11), P("a2").numbering(8), P("b").numbering(0x11)},
         head({"<ul><li>a</li>", "<p>a2</p>", "<li>b</li>", "</ul>", "", "</html>"})},
        // Levels without a number style show no number: paragraphs, outside a list and inside one.
        {"LevelsWithoutANumberStyle",
         {P("h").numbering(0x01), P("s").numbering(0x02), P("a").numbering(0x61), P("b").numbering(0x01),
          P("c").numbering(0x61)},
         head({"<p>h</p>", "<p>s</p>", "<ol TYPE=1><li>a</li>", "<p>b</p>", "<li>c</li>", "</ol>", "", "</html>"})},
        {"ListLevelsAboveSeven",
         {P("deep").numbering(0x19), P("top").numbering(0x11)},
         head({"<ul><ul><ul><ul><ul><ul><ul><ul><ul><li>deep</li>", "</ul>", "</ul>", "</ul>", "</ul>", "</ul>",
               "</ul>", "</ul>", "</ul>", "<li>top</li>", "</ul>", "", "</html>"})},
        {"TableRow",
         {P("a").cell(parCellHasNext, 128), P("b").cell(parCellHasPrev, 127)},
         head({"", "<table BORDER><tr><td>a</td>", "<td>b</td>", "</tr>", "</table>", "", "</html>"})},
        // A table that a numbered cell opens inside a list keeps its row when a cell without a
        // number follows; the list closes after the table.
        {"TableInsideAList",
         {P("x").numbering(0x11), P("a").cell(parCellHasNext, 128).numbering(0x11), P("b").cell(parCellHasPrev, 127),
          P("c").cell(parCellHasNext, 128), P("d").cell(parCellHasPrev, 127), P("y")},
         head({"<ul><li>x</li>", "", "<table BORDER><tr><td>a</td>", "<td>b</td>", "</tr>", "<tr><td>c</td>",
               "<td>d</td>", "</tr>", "</table>", "</ul>", "<p>y</p>", "", "</html>"})},
        {"TableSpansAndCoveredCells",
         {P("a").cell(parCellHasNext, 170), P("b").cell(parCellHasPrev, 85),
          P("c").cell(parCellHasNext, 128, 0x10).align(paralCenter), P("d").cell(parCellHasPrev, 127, 0x01),
          P("e").cell(parCellHasNext, 128), P("").cell(parCellHasPrev, 127, 0xF0), P("g")},
         head({"", "<table BORDER><tr><td COLSPAN=2>a</td>", "<td>b</td>", "</tr>",
               "<tr><td ROWSPAN=2 ALIGN=\"CENTER\">c</td>", "<td COLSPAN=2>d</td>", "</tr>", "<tr><td>e</td>",
               "</tr>", "</table>", "<p>g</p>", "", "</html>"})},
        {"OneColumnTable",
         {P("a").cell(0, 255), P("b").cell(0, 255), P("c")},
         head({"", "<table BORDER><tr><td>a</td>", "</tr>", "<tr><td>b</td>", "</tr>", "</table>", "<p>c</p>", "",
               "</html>"})},
        {"BorderedParagraphAndRules",
         {P({{"\xA0", 0, 1}}).borders(brdOn), P("b"), P("box").borders(brdOn | brdBox), P({{"z", 0, 0}}).borders(brdOn)},
         head({"<hr><FONT SIZE=1></FONT><p>b</p>", "", "<table BORDER><td>box</td></table>", "",
               "<table BORDER><td>z</td></table>", "", "</html>"})},
        {"RuleInsideAList",
         {P("a").numbering(0x11), P({{"\xA0", 0, 1}}).borders(brdOn).numbering(8), P("b").numbering(0x11), P("c")},
         head({"<ul><li>a</li>", "<hr><FONT SIZE=1></FONT><li>b</li>", "</ul>", "<p>c</p>", "", "</html>"})},
        {"Characters",
         {P("{}\\ <>& \t\x01\x02\x03\x05\x1F\x7F\xA0 end"), P("a\nb"), P("\xA1\xE0\xDB\x80\x85"),
          P(std::string(95, 'x').append("<y").c_str())},
         head({"<p>{}\\ &lt;&gt;&amp;  &#5;&#31;&#127;&#160; end</p>", "<p>a<br>", "b</p>",
               "<p>&#3585;&#3648;&#63681;&#8364;&#8230;</p>", "<p>" + std::string(95, 'x') + "&lt;y</p>", "",
               "</html>"}),
         {},
         {"htmlParseCharRef: invalid xmlChar value 5\n", "htmlParseCharRef: invalid xmlChar value 31\n"}},
        {"SoftBreaksJoinLines", {P("ab").line({{"cd"}})}, head({"<p>abcd</p>", "", "</html>"})},
        {"HardLineBreaks",
         {P("ab").line({{"cd"}})},
         head({"<p>ab<br>", "cd</p>", "", "</html>"}),
         [](TWPRTFText& t) { t.Header.StoreOptions = soHardLineBreaks; }},
        {"HiddenTextIsNotPublished",
         {P({{"shown"}, {" secret", H | B, 14}, {" end"}})},
         head({"<p>shown end</p>", "", "</html>"})},
        {"TitleAndValuesEscaped",
         {P({{"t", L}, {"a.php?x=1&y=\"2\"", H}, {"u", M}})},
         {"<html>", "<title>a &lt;b&gt; &amp; \"q\" &#3585;</title>", "<BASEFONT FACE=\"Ba&quot;se&gt;\" COLOR=#000000>",
          "<p><A HREF=\"a.php?x=1&amp;y=&quot;2&quot;\">t</A><a NAME=\"b&quot;m\">u</a></p>", "", "</html>"},
         [](TWPRTFText& t) {
             // Quotes stay as they are in the title but become "&quot;" inside attribute values,
             // so the two need separate expectations. The byte \xA1 is written as "&#3585;".
             t.Header.Title = "a <b> & \"q\" \xA1";
             t.Header.FontNames[0] = "Ba\"se>";
             t.BookmarkNames = {"b\"m"};
         }},
        {"KeptTags",
         {P({{"a"}, {"*", afsIsFootnote, 0, 0, 0, 1}, {"*", afsIsFootnote, 0, 0, 0, 99}, {"*", afsIsFootnote, 0, 0, 0, 2},
             {"b"}})},
         head({"<p>a<!-- kept --><!-- t -->b</p>", "", "</html>"}),
         [](TWPRTFText& t) {
             // Tag 1 shows that the buffer wins over the text, and tag 2 below shows the text used
             // for an empty buffer. Tag 99 has no record and writes nothing.
             addKeptTag(t, "<!-- not this -->", "<!-- kept -->");
             addKeptTag(t, "<!-- t -->", "");
         }},
        // Objects 1 and 2 are pictures, 3 a form field; 77 names no object.
        {"ObjectsWriteTheirOwnHTML",
         {P({{"a"}, {"\x01", afsIsObject, 0, 0, 0, 1}, {"b"}}),
          P({{"pic", L}, {"\x01", afsIsObject | L, 0, 0, 0, 2}, {"x.htm", H}, {"."}}),
          P({{"\x01", afsIsObject, 0, 0, 0, 3}, {"\x01", afsIsObject, 0, 0, 0, 77}})},
         head({"<p>a<IMG SRC=\"a.gif\">b</p>", "<p><A HREF=\"x.htm\">pic<IMG SRC=\"b&amp;c.gif\"></A>.</p>",
               "<p><INPUT TYPE=\"text\" NAME=\"f1\"></p>", "", "</html>"}),
         [](TWPRTFText& t) {
             // These three calls must keep their order, because the runs above name the objects as
             // 1, 2 and 3.
             addPicture(t, "a.gif");
             addPicture(t, "b&c.gif");
             auto* f = new TTestField;
             f->ObjName = "f1";
             t.AddTextObj(f);
         }},
        {"StyleNumbersNameHeadings",
         {P("s").style(2), P("t").style(3).align(paralCenter), P("u").style(9)},
         head({"<H2 ALIGN=\"LEFT\">s</H2>", "<p ALIGN=\"CENTER\">t</p>", "<p>u</p>", "", "</html>"}),
         [](TWPRTFText& t) { addHeadings(t, {"H1", "H2", "HEADER"}); }},
    };
}


}  // namespace htmlpages
