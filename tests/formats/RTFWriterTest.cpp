/*
 * Compares what the RTF writer puts out, byte for byte, with expected files pieced together from
 * literal text and the helpers of RTFTestDocs.h. One table of cases drives three checks: the exact
 * file, a stream that runs out at a given byte, and a stream on which a single write comes short.
 * Further tests cover objects held in the text, selections, and the route through the saving
 * frame, where the tests call WPRegisterAllClasses first. At the end random documents go through a
 * small RTF checker, which is itself tried on broken input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "formats/WPRegister.h"
#include "platform/testing/TestSupport.h"
#include "tests/formats/RTFTestDocs.h"

namespace {

using namespace rtfdocs;
using namespace std::string_literals;

// In the run lists below, the values after the text are style bits, point size, font index, colour
// byte and tag. A size of 12 comes out as \fs24, since \fs counts half points, and size 0 gives
// \fs20. The colour byte 0x31 gives \cf1\cb3: the low four bits are the text colour, the high four
// the background.
constexpr std::uint32_t B = afsBold, I = afsItalic, U = afsUnderline, H = afsHidden, M = afsBookmark;
constexpr std::uint32_t IP = afsIsInsertpoint, AU = afsAutomatic, RC = afsIsRTFCode, FN = afsIsFootnote;

// The paragraph start of a table cell: the space before stands where others have the space after.
const std::string CQ = "\\ql\\li0\\fi0\\ri0\\sl\\sb0 ";

// An object with data of its own and an RTF form of its own.
class TTestObj : public TWPObject {
public:
    std::string ClassName() const override { return "TTestObj"; }
    std::string GetDataType() override { return "TST"; }
    void WriteData(TStream& s) override { s.WriteString(Payload); }
    void WriteRTF(TStream& s) override {
        // Both values are noted during the call because the writer lends the object its size and
        // the link to itself for this call alone; after the save they are back to what they were.
        SeenWidth = WidthTW;
        SeenRTFWriter = dynamic_cast<TWPRTFWriter*>(ReaderWriter) != nullptr;
        s.WriteString("{\\pict ");
        const char data[2] = {'\x12', '\xAB'};
        // The bytes 0x12 0xAB must come out as "12ab". The callback is tested before use, and -1
        // records that the writer had not set it.
        HexResult = WriteHexData ? WriteHexData(data, 2) : -1;
        s.WriteString("}");
    }
    std::string Payload = "DATA";
    std::int32_t SeenWidth = 0;
    bool SeenRTFWriter = false;
    // -2 means WriteRTF was never called, -1 that no hexadecimal writer was set, and 0 that the
    // two bytes were written.
    int HexResult = -2;
};

// The object stream as the writer would take it, in lowercase hexadecimal.
std::string streamHex(TWPObject& obj, std::int32_t width, std::int32_t height, bool keptOut) {
    // Size and DataWritten are put back at the end and DataKeptOut is left false, so building an
    // expected text leaves nothing behind on the object for the save under test.
    const std::int32_t w = obj.WidthTW, h = obj.HeightTW;
    const bool written = obj.DataWritten;
    obj.WidthTW = width;
    obj.HeightTW = height;
    // With true this gives the form that a named object takes once its data has already gone into
    // the same save.
    obj.DataKeptOut = keptOut;
    TMemoryStream m;
    obj.SaveToStream(m);
    obj.WidthTW = w;
    obj.HeightTW = h;
    obj.DataKeptOut = false;
    obj.DataWritten = written;
    return wptest::hexOf(m.AsString());
}

// One document and the exact file it must give. The setup runs after the paragraphs are in place,
// so it can change the header, add records or hang header and footer chains on the finished text;
// an empty one is skipped.
struct Case {
    std::string name;
    std::vector<P> pars;
    std::string out;                                   // the whole file
    std::function<void(TWPRTFTextIo&)> setup = {};
};

// The cases serve the golden test and both tests of failing writes, so a case added here is also
// cut short at each of its bytes and failed at each of its writes. The list is built anew on each
// call.
std::vector<Case> goldenCases() {
    // The right value is a distance from the right margin. The default page leaves 12240 - 1880 -
    // 1880 = 8480 for text, so the row runs from 100 to 8480 - 4480 = 4000. Cell positions are
    // 255ths of that width: the first cell ends at 124, which is 100 + 3900 * 124 / 255 = 1996
    // with the fraction dropped, and the second at 124 + 131 = 255, which is 4000.
    const auto row = [](TWPRTFTextIo& t) {
        TWPRowRec r;
        r.Left = 100;
        r.Right = 4480;
        r.Gap = 77;   // stored only; never written
        t.RowList.AddWithId(1, "", &r);
    };
    // Gives each of the first four tab slots its own kind, 0 to 3. A paragraph's tab set has one
    // bit per slot: 0x3 takes slots 0 and 1 and writes \tx720\tqr\tx1440, 0xC takes slots 2 and 3
    // and writes \tqc\tx2000\tqdec\tx3000.
    const auto tabs = [](TWPRTFTextIo& t) {
        const std::int32_t pos[] = {720, 1440, 2000, 3000};
        for (int i = 0; i < 4; ++i) {
            t.Header.TabPos[static_cast<std::size_t>(i)] = pos[i];
            t.Header.TabKind[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
        }
    };
    // The ids are what the tags of insert points refer to. Tag 1 gives MERGEFIELD "Customer Name",
    // quoted because of the space, and tag 2 gives City without quotes. A tag with no name, such
    // as 7, gives \inspnt7 instead of a field group, and automatic text outside a field is marked
    // \inaut.
    const auto names = [](TWPRTFTextIo& t) {
        t.NameList.AddWithId(1, "Customer Name", nullptr);
        t.NameList.AddWithId(2, "City", nullptr);
    };
    // Each field gets a value of its own, so two fields written in each other's place would show.
    // The negative first indent must keep its sign, as \fi-360.
    const auto spaced = [](TParagraph& p) {
        p.IndentLeft = 720;
        p.IndentFirst = -360;
        p.IndentRight = 100;
        p.SpaceBefore = 60;
        p.SpaceAfter = 120;
    };
    // Value and flag belong together: the flag adds \slmult1 behind \sl240. A paragraph with no
    // line spacing gets a bare \sl.
    const auto line240 = [](TParagraph& p) {
        p.LineSpacing = 240;
        p.Flags |= parLineSpacingMultiple;
    };
    const auto spacing3 = [](TParagraph& p) { p.BorderSpacing = 3; };
    // The top side is left out on purpose of the check: the words below name bottom, left and
    // right only, in that order.
    const std::uint8_t sides = brdOn | brdBottom | brdLeft | brdRight;
    // Starts with the brace that opens the border group; its closing brace stands in the expected
    // text of the case, after the last paragraph that shares the border. Width 10 gives \brdrw10,
    // spacing 2 gives \brsp113 and colour 3 gives \brdrcf3.
    const std::string bwords = "{\\brdrb\\brdrs\\brdrl\\brdrs\\brdrr\\brdrs\\brdrw10\\brsp113\\brdrcf3";
    // A paragraph end is written between paragraphs, not after the last one, so each body closes
    // straight after its last text. In the case of characters and escapes the bytes 1, 2 and 3
    // vanish, other control bytes and those above 126 become hex escapes, and tab and line feed
    // become words. A soft line break leaves no mark except new attribute words; with
    // soHardLineBreaks it becomes \par, and the line feed inside the text is dropped.
    return {
        {"EmptyDocument", {""}, file(Q)},
        {"Paragraphs", {"a", "b"}, file(Q + Plain + "a\\par\r\n" + Q + Plain + "b")},
        {"CharactersAndEscapes",
         {P(("a{b}\\\xA1\x05\x7f\t\n"s + "\x01\x02\x03z").c_str()), P(std::string(200, 'x').c_str())},
         file(Q + Plain + "a\\{b\\}\\\\\\'a1\\'05\\'7f\\tab \\line z\\par\r\n" + Q + Plain + std::string(200, 'x'))},
        {"SoftBreaksAndLineFeeds",
         {P("ab").line({{"c\nd"}})},
         file(Q + Plain + "ab" + Plain + "c\\line d")},
        {"HardLineBreaks",
         {P("ab").line({{"c\nd"}})},
         file(Q + Plain + "ab\\par " + Plain + "cd"),
         [](TWPRTFTextIo& t) { t.Header.StoreOptions = soHardLineBreaks; }},
        {"Runs",
         {P({{"a", 0, 12}, {"b", 0, 0, 0, 0x31}, {"c", B | U | I, 0, 1},
             {"d", B | U | afsHyperLink | afsSuper | afsSub | I | afsStrikeOut | afsProtected | H | afsNumbers}}),
          P("x")},
         file(Q + "\\plain\\f0\\fs24\\cf0 a\\plain\\f0\\fs20\\cf1\\cb3 b\\plain\\f1\\fs20\\cf0\\b\\ul\\i c"
                  "\\plain\\f0\\fs20\\cf0\\b\\ul\\uldb\\super\\sub\\i\\strike\\shad\\v\\wpnr d\\plain\\par\r\n" +
              Q + Plain + "x")},
        {"ParagraphStarts",
         {P("c").align(paralCenter), P("r").align(paralRight), P("j").align(paralBlock), P("s").with(line240),
          P("p").flags(parPageBreak), P("o").flags(parOutline).numbering(2), P("z").flags(parOutline),
          P("n").numbering(0x31), P("m"), P("i").with(spaced), P("k").flags(parKeepTogether)},
         file("\\qc\\li0\\fi0\\ri0\\sb0\\sl\\sa0 " + Plain + "c\\par\r\n" + "\\qr\\li0\\fi0\\ri0\\sb0\\sl\\sa0 " + Plain +
              "r\\par\r\n" + "\\qj\\li0\\fi0\\ri0\\sb0\\sl\\sa0 " + Plain + "j\\par\r\n" +
              "\\ql\\li0\\fi0\\ri0\\sb0\\sl240\\slmult1\\sa0 " + Plain + "s\\par\r\n" + "\\page" + Q + Plain +
              "p\\par\r\n" + "\\ql\\li0\\fi0\\ri0\\sb0\\sl\\sa0\\outlinelevel1\\s2 " + Plain + "o\\par\r\n" +
              "\\ql\\li0\\fi0\\ri0\\sb0\\sl\\sa0\\s0 " + Plain + "z\\par\r\n" +
              "\\ql\\li0\\fi0\\ri0\\sb0\\sl\\sa0\\wpsnr49 " + Plain + "n\\par\r\n" +
              "\\ql\\li0\\fi0\\ri0\\sb0\\sl\\sa0\\wpsnr0 " + Plain + "m\\par\r\n" +
              "\\ql\\li720\\fi-360\\ri100\\sb60\\sl\\sa120 " + Plain + "i\\par\r\n" + "\\keep" + Q + Plain + "k")},
        // Same borders share a group; the end of a block opens a new one; a paragraph without
        // a border closes it.
        {"Borders",
         {P("a").border(sides, 10, 3, 2), P("b").border(sides | brdGroupEnd, 10, 3, 2), P("c").border(sides, 10, 3, 2),
          P("d"), P("x").border(brdOn | brdBox | brdTop | brdDouble, 15, 0, 0,
                                brsDotted | brsHairline | brsBar | brsTableLine)},
         file(bwords + Q + Plain + "a\\par\r\n" + Q + Plain + "b\\par\r\n}" + bwords + Q + Plain + "c\\par\r\n}" + Q +
              Plain + "d\\par\r\n" + "{\\box\\brdrdb\\brdrt\\brdrdb\\brdrbar\\brdrtablin\\brdrw15\\brdrdot\\brdrhair" +
              Q + Plain + "x}")},
        {"Shading",
         {P("s").shading(0x21, 0), P("t").shading(0x10, 0), P("u").shading(0x03, 100), P("w").shading(0x12, 50), P("v")},
         file("{\\shading10000\\cfpat1\\cbpat2{" + Q + Plain + "s\\par\r\n}\\pard " + "}{\\shading1\\cfpat0\\cbpat1{" + Q +
              Plain + "t\\par\r\n}\\pard " + "}{\\shading10000\\cfpat3{" + Q + Plain + "u\\par\r\n}\\pard " +
              "}{\\shading5000\\cfpat2\\cbpat1{" + Q + Plain + "w\\par\r\n}\\pard " + "}" + Q + Plain + "v")},
        // The last paragraph of the text gets no paragraph end; its shading group still
        // closes, with no "\pard" after its text.
        {"ShadedLastParagraph",
         {P("s").shading(0x21, 0)},
         file("{\\shading10000\\cfpat1\\cbpat2{" + Q + Plain + "s}}")},
        {"Tabs",
         {P("a").tabs(0x3), P("b").tabs(0x3), P("c").tabs(0xC), P("d")},
         file("{\\tx720\\tqr\\tx1440 " + Q + Plain + "a\\par\r\n" + Q + Plain + "b\\par\r\n}{\\tqc\\tx2000\\tqdec\\tx3000 " +
              Q + Plain + "c\\par\r\n}" + Q + Plain + "d"),
         tabs},
        {"TableRow",
         {P("a").cell(parCellHasNext, 0, 124, 1).with(spacing3), P("b").cell(parCellHasPrev, 124, 131, 1).with(spacing3),
          P("c")},
         file("{\\pard\\trowd\\trgaph108\\trleft100\\cellx1996\\cellx4000\\intbl{" + CQ + Plain + "a\\cell}\r\n" +
              "\\intbl{" + CQ + Plain + "b\\cell}\\row\r\n" + "}" + Q + Plain + "c"),
         row},
        {"OneColumnTable",
         {P("x").cell(0, 0, 255), P("y").cell(0, 0, 255), P("z")},
         file("{\\pard\\trowd\\trgaph0\\trleft0\\cellx8480\\intbl{" + CQ + Plain + "x\\cell}\\row\r\n" + "\\intbl{" + CQ +
              Plain + "y\\cell}\\row\r\n" + "}" + Q + Plain + "z")},
        {"RowWithFewerCells",
         {P("a").cell(parCellHasNext, 0, 128), P("b").cell(parCellHasPrev, 128, 127), P("c").cell(0, 0, 128), P("d")},
         file("{\\pard\\trowd\\trgaph0\\trleft0\\cellx4256\\cellx8480\\intbl{" + CQ + Plain + "a\\cell}\r\n\\intbl{" + CQ +
              Plain + "b\\cell}\\row\r\n}{\\pard\\trowd\\trgaph0\\trleft0\\cellx4256\\intbl{" + CQ + Plain +
              "c\\cell}\\row\r\n}" + Q + Plain + "d")},
        {"CellBordersAndShading",
         {P("a").cell(0, 0, 255)
              .border(brdOn | brdBox | brdDouble, 5, 0x21, 0, brsDotted | brsHairline)
              .with([](TParagraph& p) {
                  // The four sides take their colours from two bytes, low four bits first. The
                  // border colour 0x21 gives top 1 and bottom 2, and 0x43 here gives left 3 and
                  // right 4.
                  p.CellBorderColors = 0x43;
                  p.SpaceBefore = 40;
                  p.SpaceAfter = 999;   // layout's row height, never written
              })
              .shading(0x12, 50)},
         file("{\\pard\\trowd\\trgaph0\\trleft0\\clbrdrt\\brdrdb\\brdrcf1\\clbrdrb\\brdrdb\\brdrcf2\\clbrdrl\\brdrdb"
              "\\brdrcf3\\clbrdrr\\brdrdb\\brdrcf4\\brdrw5\\brdrdot\\brdrhair\\clshdng\\clcfpat2\\clcbpat1\\cellx8480"
              "\\intbl{\\ql\\li0\\fi0\\ri0\\sl\\sb40 " +
              Plain + "a\\cell}\\row\r\n}")},
        {"NamedFieldWithAutomaticText",
         {P({{"C", IP, 0, 0, 0, 1}, {"Jo", AU, 0, 0, 0, 1}, {" x"}})},
         file(Q + "\\plain\\f0\\fs20\\cf0{\\field{\\*\\fldinst { MERGEFIELD \"Customer Name\" }}C" + Plain + "Jo}" + Plain +
              " x"),
         names},
        // Each field closes before the next one opens, so the groups balance and the second
        // field's words count for it.
        {"TwoFieldsInARow",
         {P({{"A", IP, 0, 0, 0, 2}, {"b", AU, 0, 0, 0, 2}, {"C", IP | B, 0, 0, 0, 1}, {"d", AU, 0, 0, 0, 1}}), P("e")},
         file(Q + "\\plain\\f0\\fs20\\cf0{\\field{\\*\\fldinst { MERGEFIELD City }}A" + Plain +
              "b}\\plain\\f0\\fs20\\cf0\\b{\\field{\\*\\fldinst { MERGEFIELD \"Customer Name\" }}C" + Plain +
              "d}\\par\r\n" + Q + Plain + "e"),
         names},
        // An insert point right after automatic text starts a field of its own.
        {"InsertPointsAfterAutomaticText",
         {P({{"A", IP, 0, 0, 0, 2}, {"b", AU, 0, 0, 0, 2}, {"C", IP | AU, 0, 0, 0, 1}, {"X", IP, 0, 0, 0, 7}, {"d"}})},
         file(Q + "\\plain\\f0\\fs20\\cf0{\\field{\\*\\fldinst { MERGEFIELD City }}A" + Plain +
              "b}\\plain\\f0\\fs20\\cf0{\\field{\\*\\fldinst { MERGEFIELD \"Customer Name\" }}C}"
              "\\plain\\f0\\fs20\\cf0\\inspnt7 X" + Plain + "d"),
         names},
        // A field never holds a paragraph end; its automatic text goes on marked as such.
        {"FieldAtAParagraphEnd",
         {P({{"A", IP, 0, 0, 0, 2}, {"b", AU, 0, 0, 0, 2}}), P({{"c", AU, 0, 0, 0, 2}})},
         file(Q + "\\plain\\f0\\fs20\\cf0{\\field{\\*\\fldinst { MERGEFIELD City }}A" + Plain + "b}\\par\r\n" + Q +
              "\\plain\\f0\\fs20\\cf0\\inaut c"),
         names},
        {"UnnamedInsertPoint",
         {P({{"X", IP, 0, 0, 0, 7}, {"yy", AU, 0, 0, 0, 7}, {"z"}})},
         file(Q + "\\plain\\f0\\fs20\\cf0\\inspnt7 X\\plain\\f0\\fs20\\cf0\\inaut yy" + Plain + "z")},
        {"Bookmarks",
         {P({{"a", M, 0, 0, 0, 0}, {"b", M | B, 0, 0, 0, 0}, {"c", M, 0, 0, 0, 1}, {"d", M, 0, 0, 0, 5}, {"e"}})},
         file(Q + "{\\*\\bkmkstart top}" + Plain + "a\\plain\\f0\\fs20\\cf0\\b b{\\*\\bkmkend top}{\\*\\bkmkstart a\\}b}" +
              Plain + "c{\\*\\bkmkend a\\}b}{\\*\\bkmkstart BM5}" + Plain + "d{\\*\\bkmkend BM5}" + Plain + "e"),
         [](TWPRTFTextIo& t) { t.BookmarkNames = {"top", "a}b"}; }},
        {"BookmarkAtTheEnd",
         {P({{"x", M, 0, 0, 0, 0}})},
         file(Q + "{\\*\\bkmkstart top}" + Plain + "x{\\*\\bkmkend top}"),
         [](TWPRTFTextIo& t) { t.BookmarkNames = {"top"}; }},
        {"Footnotes",
         {P({{"a"}, {"#", FN, 0, 0, 0, 1}, {"#", FN, 0, 0, 0, 2}, {"!", FN, 0, 0, 0, 3}, {"#", FN, 0, 0, 0, 99}, {"b"}})},
         file(Q + Plain + "a" + Plain +
              "{\\cs16\\super #{\\*\\footnote \\wpfnnr3 \\pard\\plain \\s15\\widctlpar \\f4\\fs20\\lang1031 "
              "{\\cs16\\super\t#}\r\nT}}" +
              Plain + "{\\cs16\\super #{\\*\\footnote \\pard\\plain\t\\s15\\widctlpar \\f4\\fs20\\lang1031 {\\cs16\\super #}"
                      "\r\na\\{b\\}\\'a1}}" +
              Plain + "{\\cs16\\super !{\\*\\footnote \\pard\\plain\t\\s15\\widctlpar \\f4\\fs20\\lang1031 {\\cs16\\super !}"
                      "\r\n<!-- c -->}}" +
              Plain + Plain + "b"),
         [](TWPRTFTextIo& t) {
             // Footnote tags count these records from 1. Record 1 carries its number as \wpfnnr3,
             // while record 2 has number 0 and writes none. Tag 99 has no record, so that run
             // leaves its attribute words and nothing else, which is why two sets of them stand in
             // a row before the "b".
             t.AddLinkRecord('#', 3, "T");
             t.AddLinkRecord('#', 0, "a{b}\xA1");
             // A verbatim record writes its buffer: neither the number 5 nor the text given here
             // may show up in the file.
             PTLinkRec kept = t.AddLinkRecord('!', 5, "not this");
             kept->Buffer = "<!-- c -->";
             kept->Verbatim = true;
         }},
        // RTF code stays as it is and ends before the paragraph end; runs of code in a row
        // write no words between them.
        {"RTFCode",
         {P({{"{\\b x}", RC}}), P({{"{a", RC}, {"b}", RC | B}, {"c"}, {"n", RC | afsNumbers}}), P("e")},
         file(Q + "\\plain\\f0\\fs20\\cf0\\wprtf1 {\\b x}\\wprtf0\\par\r\n" + Q +
              "\\plain\\f0\\fs20\\cf0\\wprtf1 {ab}\\wprtf0" + Plain + "c\\plain\\f0\\fs20\\cf0\\wpnr\\wprtf1 n\\wprtf0\\par\r\n" +
              Q + Plain + "e")},
        // A footnote inside RTF code is written as RTF of its own.
        {"FootnoteInsideRTFCode",
         {P({{"{x", RC}, {"#", RC | FN, 0, 0, 0, 1}, {"y}", RC}})},
         file(Q + "\\plain\\f0\\fs20\\cf0\\wprtf1 {x\\wprtf0{\\cs16\\super #{\\*\\footnote \\wpfnnr3 \\pard\\plain "
                  "\\s15\\widctlpar \\f4\\fs20\\lang1031 {\\cs16\\super\t#}\r\nT}}\\plain\\f0\\fs20\\cf0\\wprtf1 y}\\wprtf0"),
         [](TWPRTFTextIo& t) { t.AddLinkRecord('#', 3, "T"); }},
        {"FontTableInfoAndColourFifteen",
         {""},
         "{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl{\\f0\\fswiss\\charset222 \\fcharset222Tahoma;}{\\f1\\fswiss\\charset0 "
         "Arial;}{\\f2\\fmodern\\charset0 Courier New;}{\\f3\\fnil\\charset0 Times New Roman;}{\\f4\\fnil\\charset2 "
         "\\fcharset2No\\{Such\\}Face;}}" +
             InitialColorTable.substr(0, InitialColorTable.size() - 20) + "\\red1\\green2\\blue3;}" + DefaultPage +
             "{\\title a\\}b}{\\subject\tS}{\\comment\tC\\\\\\'a1}{" + Q + "}\r\n}",
         [](TWPRTFTextIo& t) {
             // The first font replaces the "Arial" that makeDoc put into slot 0. Braces in a face
             // name are escaped, and a charset other than 0 is repeated as \fcharset in front of
             // the name.
             const char* fonts[] = {"Tahoma", "Arial", "Courier New", "Times New Roman", "No{Such}Face"};
             const std::int32_t charsets[] = {222, 0, 0, 0, 2};
             for (int i = 0; i < 5; ++i) {
                 t.Header.FontNames[static_cast<std::size_t>(i)] = fonts[i];
                 t.Header.FontCharsets[static_cast<std::size_t>(i)] = charsets[i];
             }
             // Slot 5 stays empty and the font table ends at the first empty slot, so this name
             // must not appear.
             t.Header.FontNames[6] = "AfterTheGap";
             // Red sits in the lowest byte, so this is \red1\green2\blue3. The expected table cuts
             // the last 20 characters off the initial one, which are exactly the sixteenth entry
             // "\red0\green0\blue0;" and the closing brace, and puts the new entry there.
             t.Header.Colors[15] = 0x030201;
             // Title, subject and comment are escaped like body text: the brace gets a backslash,
             // and in the comment the backslash is doubled and 0xA1 becomes \'a1.
             t.Header.Title = "a}b";
             t.Header.Subject = "S";
             t.Header.Comment = "C\\\xA1";
         }},
        {"NoColourTableNoPageFormat",
         {"a"},
         "{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl{\\f0\\fswiss\\charset0 Arial;}}{" + Q + Plain + "a}\r\n}",
         [](TWPRTFTextIo& t) { t.Header.StoreOptions = soNoColorTableInRTF | soNoPageFormatInRTF; }},
        {"PageFormat",
         {""},
         ArialHeader.substr(0, ArialHeader.size() - DefaultPage.size()) +
             "\\paperw16840\\paperh11900\\margl-20\\margr1000\\margt0\\margb720{" + Q + "}\r\n}",
         [](TWPRTFTextIo& t) {
             // The odd margins are the point here: -20 keeps its sign and 0 is still written as
             // \margt0 rather than left out.
             t.Header.SetPageWidth(16840);
             t.Header.SetPageHeight(11900);
             t.Header.SetLeftMargin(-20);
             t.Header.SetRightMargin(1000);
             t.Header.SetTopMargin(0);
             t.Header.SetBottomMargin(720);
         }},
        // Header and footer go first, each in its own group; a footer ending in RTF code
        // leaves it before its group closes.
        {"HeaderAndFooterChains",
         {P({{"b", M, 0, 0, 0, 0}})},
         ArialHeader + "{\\header\t{" + Q + "{\\*\\bkmkstart top}" + Plain + "h{\\*\\bkmkend top}}}\r\n" +
             "{\\footer\t{{\\shading10000\\cfpat1\\cbpat2{" + Q + "\\plain\\f0\\fs20\\cf0\\wprtf1 f\\wprtf0}}}}\r\n" +
             "{" + Q + "{\\*\\bkmkstart top}" + Plain + "b{\\*\\bkmkend top}}\r\n}",
         [](TWPRTFTextIo& t) {
             t.BookmarkNames = {"top"};
             // Header and body both use bookmark 0. Each part opens and closes it for itself, so
             // no bookmark reaches across the end of a group.
             t.HeaderPar = buildPars(t, {P({{"h", M, 0, 0, 0, 0}})});
             t.FooterPar = buildPars(t, {P({{"f", RC}}).shading(0x21, 0)});
         }},
    };
}

// Whole files are compared, so a stray blank or an extra attribute word fails a case. The helper
// rtfOf also expects the save to answer 0.
TEST(RTFWriter, GoldenFiles) {
    for (const Case& c : goldenCases()) {
        auto doc = makeDoc(c.pars, c.setup);
        EXPECT_EQ(rtfOf(*doc), c.out) << c.name;
    }
}

// A text in plain-text memory format has one font entry: the current attribute's font.
TEST(RTFWriter, PlainTextMemoryFormat) {
    auto doc = makeDoc({"a{", "b"});
    doc->Header.FontNames[1] = "Courier New";
    doc->SetMemoryFormat(fmPlainText);
    // Font 1 is the one entry of the font table and is numbered \f0 there; "Arial" in slot 0 is
    // not written. The paragraphs carry no attribute words in this format, but the brace in the
    // text is still escaped.
    doc->CurrentAttr.FontIndex = 1;
    EXPECT_EQ(rtfOf(*doc), "{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl{\\f0\\fmodern\\charset0 Courier New;}}" +
                               InitialColorTable + DefaultPage + "{" + Q + "a\\{\\par\r\n" + Q + "b}\r\n}");
}

// Every write is checked: a stream that takes fewer bytes than the file ends the save with 5
// wherever it runs out, and the bytes it took are the file's own.
TEST(RTFWriter, ShortWritesGiveResultFive) {
    for (const Case& c : goldenCases()) {
        auto doc = makeDoc(c.pars, c.setup);
        const std::string rtf = rtfOf(*doc);
        // Runs up to and including the full length: the last pass offers just enough room and must
        // answer 0, which shows that 5 comes from the lack of room alone.
        for (std::size_t limit = 0; limit <= rtf.size(); ++limit) {
            TLimitedStream out(static_cast<std::int64_t>(limit));
            const std::uint8_t expected = limit < rtf.size() ? 5 : 0;
            ASSERT_EQ(writeRtf(*doc, out), expected) << c.name << " limit " << limit;
            ASSERT_EQ(out.AsString(), rtf.substr(0, limit)) << c.name << " limit " << limit;
        }
    }
}

// A stream whose n-th write comes short and whose other writes succeed: a write left
// unchecked anywhere would let the save end as a success.
class OneFailingWrite : public TMemoryStream {
public:
    // Writes are counted from 1. The counter is raised before it is compared, so 0 matches no
    // write and gives a stream that merely counts.
    explicit OneFailingWrite(int failing) : FFailing(failing) {}
    std::int64_t Write(const void* buffer, std::int64_t count) override {
        // Nothing is stored and one byte less than asked is reported, so even a write of a single
        // byte shows up as short.
        if (++Writes == FFailing) return count - 1;
        return TMemoryStream::Write(buffer, count);
    }
    int Writes = 0;

private:
    int FFailing;
};

TEST(RTFWriter, EveryWriteIsChecked) {
    for (const Case& c : goldenCases()) {
        auto doc = makeDoc(c.pars, c.setup);
        // A first save without failures finds out how many writes this document takes; the loop
        // then lets each of them fail once. This relies on the same document giving the same
        // sequence of writes each time.
        OneFailingWrite all(0);
        ASSERT_EQ(writeRtf(*doc, all), 0);
        for (int n = 1; n <= all.Writes; ++n) {
            // A new stream for each round, since the count has to start from zero.
            OneFailingWrite out(n);
            EXPECT_EQ(writeRtf(*doc, out), 5) << c.name << " write " << n;
        }
    }
}

// ---------------------------------------------------------------- objects

struct ObjectDoc {
    // The document is handed the objects; the pointers below are there to name them in
    // expectations, and no test deletes them.
    std::unique_ptr<TWPRTFTextIo> doc;
    TTestObj* a = nullptr;      // in the text twice, named "Pic"
    TTestObj* b = nullptr;      // named "pic" too, so it shares the data
    TTestObj* c = nullptr;      // unnamed, anchored to paragraph 1
    TTestObj* d = nullptr;      // named, never shared, anchored to the page
    TWPObjectField* page = nullptr;
};

// The tags in the runs are the numbers of the records added below, counted from 1 in the order of
// the calls, so moving one AddTextObj call changes which object a run shows. Records 5 and 6 have
// no run of their own because they are positioned, and tag 77 has no record at all.
ObjectDoc objectDoc() {
    ObjectDoc o;
    o.doc = makeDoc({P({{"a"}, {"\x01", afsIsObject, 0, 0, 0, 1}, {"\x01", afsIsObject, 0, 0, 0, 2}}),
                     P({{"\x01", afsIsObject, 0, 0, 0, 3}, {"\x01", afsIsObject, 0, 0, 0, 4},
                        {"\x01", afsIsObject, 0, 0, 0, 77}})});
    TWPRTFTextIo& t = *o.doc;
    o.a = new TTestObj;
    o.a->ObjName = "Pic";
    PTTextObj ra = t.AddTextObj(o.a);              // 1
    // A size unlike the object's own 1440 by 720, so the test can tell whether the record's size
    // was used.
    ra->WidthTW = 2000;
    ra->HeightTW = 1000;
    // A width of 0 stands for no size of its own: this second occurrence is expected with the
    // object's width and height.
    t.AddTextObj(o.a)->WidthTW = 0;                // 2: the same object, its own size
    o.b = new TTestObj;
    o.b->ObjName = "pic";
    // Data unlike that of the first picture. The names differ only in case, so this object counts
    // as already written and its data is kept out of the file.
    o.b->Payload = "OTHER";
    t.AddTextObj(o.b);                             // 3
    o.page = new TWPObjectField;
    o.page->FieldName = "PAGE";
    t.AddTextObj(o.page);                          // 4
    o.c = new TTestObj;
    PTTextObj rc = t.AddTextObj(o.c);              // 5
    // Anchor 1 gives \ppar and anchor 2 gives \ppag. AnchorPar counts from 0, so this object goes
    // into the start of the second paragraph and the one below into the start of the first.
    rc->Anchor = 1;
    rc->AnchorPar = 1;
    rc->RelX = 300;
    rc->RelY = -40;
    o.d = new TTestObj;
    o.d->ObjName = "Solo";
    o.d->NeverShared = true;
    PTTextObj rd = t.AddTextObj(o.d);              // 6
    rd->Anchor = 2;
    rd->AnchorPar = 0;
    rd->RelX = 10;
    rd->RelY = 20;
    return o;
}

// A named object carries its data only at its first occurrence in a save, and every save
// starts again; positioned objects go into their paragraph's start.
TEST(RTFWriter, ObjectsThroughTheObjectStream) {
    ObjectDoc o = objectDoc();
    // The page-anchored object comes before the "a" although its record was added last. The lone
    // attribute words at the end belong to tag 77, which has no record and so writes nothing more.
    const std::string expected = file(
        Q + "{\\*\\razevaz\\ppag\\relx10\\rely20{" + streamHex(*o.d, o.d->WidthTW, o.d->HeightTW, false) + "}}" + Plain +
        "a" + Plain + "{\\*\\razevaz{" + streamHex(*o.a, 2000, 1000, false) + "}}" + Plain + "{\\*\\razevaz{" +
        streamHex(*o.a, o.a->WidthTW, o.a->HeightTW, true) + "}}\\par\r\n" + Q + "{\\*\\razevaz\\ppar\\relx300\\rely-40{" +
        streamHex(*o.c, o.c->WidthTW, o.c->HeightTW, false) + "}}" + Plain + "{\\*\\razevaz{" +
        streamHex(*o.b, o.b->WidthTW, o.b->HeightTW, true) + "}}" + Plain + "{\\field{\\*\\fldinst{PAGE }}}" + Plain);
    // The stream with the data and the one without differ, so the check sees the sharing.
    ASSERT_NE(streamHex(*o.a, 2000, 1000, false), streamHex(*o.a, 2000, 1000, true));
    // The second save must carry the data of "Pic" again. If the names already written were
    // remembered from one save to the next, it would be kept out and the two files would differ.
    for (int save = 0; save < 2; ++save) EXPECT_EQ(rtfOf(*o.doc), expected) << "save " << save;
    // The sizes lent from the records, such as 2000 by 1000, are gone again after the save, and so
    // are the links to the record and the writer.
    EXPECT_EQ(o.a->WidthTW, 1440);
    EXPECT_EQ(o.a->HeightTW, 720);
    EXPECT_EQ(o.a->TextObj, nullptr);
    EXPECT_EQ(o.a->ReaderWriter, nullptr);
}

// wobOnlyRTF writes only the object's own RTF, wobBoth the stream first and then it; the
// object writes with the record's size, this writer and its hexadecimal data writer.
TEST(RTFWriter, ObjectsOwnRTF) {
    for (const TWPObjectWriteRTFMode mode : {wobOnlyRTF, wobBoth}) {
        auto doc = makeDoc({P({{"\x01", afsIsObject, 0, 0, 0, 1}})});
        auto* obj = new TTestObj;
        obj->WriteRTFMode = mode;
        // Only the width is set; the height stays unset in the record, so the object's own is
        // expected in the stream.
        doc->AddTextObj(obj)->WidthTW = 3000;
        const std::string own = "{\\pict 12ab}";
        const std::string stream =
            mode == wobBoth ? "{\\*\\razevaz{" + streamHex(*obj, 3000, obj->HeightTW, false) + "}}" : "";
        EXPECT_EQ(rtfOf(*doc), file(Q + Plain + stream + own)) << int(mode);
        // Width and writer were noted while the object wrote; the checks after them look at the
        // object once the save is over, when the link, the callback and the width must be back as
        // before.
        EXPECT_EQ(obj->SeenWidth, 3000);
        EXPECT_EQ(obj->HexResult, 0);
        EXPECT_TRUE(obj->SeenRTFWriter);
        EXPECT_EQ(obj->ReaderWriter, nullptr);
        EXPECT_FALSE(obj->WriteHexData);
        EXPECT_EQ(obj->WidthTW, 1440);
        // Its short writes end the save too.
        const std::string rtf = rtfOf(*doc);
        // WriteRTF returns nothing, so the writer has to notice by itself that a write made inside
        // it came short. The full length is left out because the save above has shown it to
        // succeed.
        for (std::size_t limit = 0; limit < rtf.size(); ++limit) {
            TLimitedStream out(static_cast<std::int64_t>(limit));
            ASSERT_EQ(writeRtf(*doc, out), 5) << int(mode) << " limit " << limit;
        }
    }
}

// Repeats both kinds of failing stream for a document of objects, which the golden cases do not
// hold: first room that runs out at each byte, then one short write among good ones.
TEST(RTFWriter, ObjectShortWrites) {
    ObjectDoc o = objectDoc();
    const std::string rtf = rtfOf(*o.doc);
    for (std::size_t limit = 0; limit < rtf.size(); ++limit) {
        TLimitedStream out(static_cast<std::int64_t>(limit));
        ASSERT_EQ(writeRtf(*o.doc, out), 5) << "limit " << limit;
        ASSERT_EQ(out.AsString(), rtf.substr(0, limit));
    }
    OneFailingWrite all(0);
    ASSERT_EQ(writeRtf(*o.doc, all), 0);
    for (int n = 1; n <= all.Writes; ++n) {
        OneFailingWrite out(n);
        EXPECT_EQ(writeRtf(*o.doc, out), 5) << "write " << n;
    }
}

// ---------------------------------------------------------------- selections and the frame

std::unique_ptr<TWPRTFTextIo> selectedDoc() {
    auto doc = makeDoc({"ab", "cd", "ef"});
    // The header is there to be left out: a saved selection must hold the selected text only.
    doc->HeaderPar = buildPars(*doc, {P("h")});
    doc->SelStartPar = doc->FirstPar;
    doc->SelStartLine = doc->FirstPar->FirstLine;
    // Positions count the characters before them, so the selection starts behind the "a" and ends
    // behind the "e", giving "b", "cd" and "e".
    doc->SelStartPos = 1;
    doc->SelEndPar = doc->FirstPar->Next->Next;
    doc->SelEndLine = doc->SelEndPar->FirstLine;
    doc->SelEndPos = 1;
    return doc;
}

TEST(RTFWriter, SelectionAndClipboardForms) {
    WPRegisterAllClasses();
    const std::string sel = file(Q + Plain + "b\\par\r\n" + Q + Plain + "cd\\par\r\n" + Q + Plain + "e");
    {
        // A selection that ends in a shaded paragraph closes the shading group after its
        // last part, with no "\pard" after that part's text.
        auto doc = selectedDoc();
        // Low four bits are the pattern colour, high four the background: 0x21 with no percentage
        // gives \shading10000\cfpat1\cbpat2.
        doc->SelEndPar->ShadingColors = 0x21;
        TMemoryStream out;
        EXPECT_EQ(WPWriteRTFSelection(*doc, out, false), 0);
        EXPECT_EQ(out.AsString(), file(Q + Plain + "b\\par\r\n" + Q + Plain + "cd\\par\r\n" +
                                       "{\\shading10000\\cfpat1\\cbpat2{" + Q + Plain + "e}}"));
    }
    {
        auto doc = selectedDoc();
        TMemoryStream out;
        EXPECT_EQ(WPWriteRTFSelection(*doc, out, false), 0);
        EXPECT_EQ(out.AsString(), sel);
    }
    {
        auto doc = selectedDoc();
        // The same selection made backwards: the flag is set and all three parts of the two ends
        // are swapped. The file must be the same as for the forward one.
        doc->SelReversed = true;
        std::swap(doc->SelStartPar, doc->SelEndPar);
        std::swap(doc->SelStartLine, doc->SelEndLine);
        std::swap(doc->SelStartPos, doc->SelEndPos);
        TMemoryStream out;
        EXPECT_EQ(WPWriteRTFSelection(*doc, out, true), 0);
        // With true as the last argument four zero bytes follow the RTF. The expected zeros need
        // the s suffix, since a plain literal would end at the first zero and add nothing.
        EXPECT_EQ(out.AsString(), sel + "\0\0\0\0"s);
        // The range takes in the four closing zeros, so a stream with room for the RTF but not for
        // all of them must also answer 5.
        for (std::size_t limit = 0; limit < sel.size() + 4; ++limit) {
            TLimitedStream cut(static_cast<std::int64_t>(limit));
            EXPECT_EQ(WPWriteRTFSelection(*doc, cut, true), 5) << limit;
        }
    }
    {
        auto doc = selectedDoc();
        doc->TextSaveFormat = "RTF";
        TMemoryStream out;
        doc->SaveSelectionToStream(out);
        EXPECT_EQ(doc->IOResult, 0);
        EXPECT_EQ(out.AsString(), sel);
        // With no selection the answer is a code of its own and the stream stays empty, without
        // even a header or the closing zeros.
        doc->SelStartPar = doc->SelEndPar = nullptr;
        TMemoryStream none;
        EXPECT_EQ(WPWriteRTFSelection(*doc, none, true), wprNothingToWrite);
        EXPECT_EQ(none.AsString(), "");
    }
}

// The frame chooses the writer for .RTF and .DOC, the format "RTF" and a rich text under
// "AUTO"; the form's "Data" property is the RTF and four zero bytes. A whole-text save is
// the body with its header, also while the header is being edited.
TEST(RTFWriter, SavedThroughTheFrame) {
    WPRegisterAllClasses();
    const std::string body = file(Q + Plain + "ab\\par\r\n" + Q + Plain + "cd");
    for (const char* name : {"doc.rtf", "DOC.DOC"}) {
        auto doc = makeDoc({"ab", "cd"});
        doc->TextSaveFormat = "AUTO";
        wptest::TempDir dir;
        doc->SaveToFile(dir.file(name));
        EXPECT_EQ(doc->IOResult, 0);
        EXPECT_EQ(wptest::readFile(dir.file(name)), body) << name;
    }
    // An empty format name must choose the same writer for rich text as "AUTO" does.
    for (const char* format : {"RTF", "AUTO", ""}) {
        auto doc = makeDoc({"ab", "cd"});
        doc->TextSaveFormat = format;
        TMemoryStream out;
        doc->SaveToStream(out);
        EXPECT_EQ(doc->IOResult, 0);
        EXPECT_EQ(out.AsString(), body) << format;
    }
    {
        auto doc = makeDoc({"ab", "cd"});
        TMemoryStream out;
        doc->WriteData(out);
        EXPECT_EQ(doc->IOResult, 0);
        EXPECT_EQ(out.AsString(), body + "\0\0\0\0"s);
    }
    {
        auto doc = makeDoc({"ab", "cd"});
        doc->HeaderFooterEnabled = true;
        // From here on FirstPar is the header's paragraph, so the "h" below goes into the header.
        // The save must still write "ab" and "cd" as the body, with the header in its own group
        // before it.
        doc->SetTextPart(1);
        setLineText(*doc, doc->FirstPar->FirstLine, "h");
        doc->TextSaveFormat = "RTF";
        TMemoryStream out;
        doc->SaveToStream(out);
        EXPECT_EQ(out.AsString(), ArialHeader + "{\\header\t{" + Q + Plain + "h}}\r\n{" + Q + Plain + "ab\\par\r\n" +
                                      Q + Plain + "cd}\r\n}");
    }
}

TEST(RTFWriter, RegisteredByNameWithoutRegardToCase) {
    WPRegisterAllClasses();
    // The name is given in lower case, yet the writer made from it must report its own spelling.
    auto w = CreateTextWriter("twprtfwriter");
    ASSERT_NE(dynamic_cast<TWPRTFWriter*>(w.get()), nullptr);
    EXPECT_EQ(w->ClassName(), "TWPRTFWriter");
}

// ---------------------------------------------------------------- well-formed output

// Walks RTF as a reader does: groups balance and close only at the very end, every "\"
// starts a control word, an escaped symbol or a hex byte, and no byte outside 32..126 stands
// raw except CR, LF and TAB. Text after "\wprtf1" up to "\wprtf0" is verbatim code. Answers
// an empty string for well-formed input, else what is wrong and where.
std::string checkRtf(const std::string& s, int& maxDepth) {
    int depth = 0;
    maxDepth = 0;
    bool verbatim = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Inside code nothing but the closing word is looked at, so braces there do not count
        // towards the depth and raw bytes are allowed.
        if (verbatim) {
            if (s.compare(i, 7, "\\wprtf0") == 0) {
                verbatim = false;
                // The closing word has seven characters; the loop's own step supplies the seventh.
                i += 6;
            }
            continue;
        }
        // The byte was made unsigned above, so 0xA1 compares as 161 and is caught; as a signed
        // char it could be negative.
        if ((c < 32 && c != '\r' && c != '\n' && c != '\t') || c > 126)
            return "raw byte " + std::to_string(c) + " at " + std::to_string(i);
        if (c == '{') {
            maxDepth = std::max(maxDepth, ++depth);
        } else if (c == '}') {
            if (--depth < 0) return "unbalanced } at " + std::to_string(i);
            // Depth 0 is allowed at the very last character alone. For "{a}{b}" the first closing
            // brace is reported, since a second group follows it.
            if (depth == 0 && i + 1 != s.size()) return "document closed early at " + std::to_string(i);
        } else if (c == '\\') {
            if (i + 1 >= s.size()) return "lone \\ at the end";
            const char n = s[i + 1];
            if (n == '\'') {
                // Both digits have to lie inside the string before they are looked at. In "{\'a}"
                // the second one is the closing brace, so the escape is rejected.
                if (i + 3 >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[i + 2])) ||
                    !std::isxdigit(static_cast<unsigned char>(s[i + 3])))
                    return "bad hex escape at " + std::to_string(i);
                i += 3;
            } else if (n == '{' || n == '}' || n == '\\' || n == '*') {
                // The escaped character is stepped over, so an escaped brace does not change the
                // depth.
                ++i;
            } else if (std::isalpha(static_cast<unsigned char>(n))) {
                std::size_t j = i + 1;
                while (j < s.size() && std::isalpha(static_cast<unsigned char>(s[j]))) ++j;
                const std::string word = s.substr(i + 1, j - i - 1);
                // A control word is letters, then an optional minus sign and digits, as in
                // \fi-360.
                if (j < s.size() && s[j] == '-') ++j;
                while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
                // The letters alone are compared, so the digit in front of j tells the opening
                // \wprtf1 from \wprtf0.
                if (word == "wprtf" && s[j - 1] == '1') verbatim = true;
                // One blank ends a control word and belongs to it. With \wprtf1 it is taken here,
                // so the code starts at the character behind it.
                if (j < s.size() && s[j] == ' ') ++j;
                // The loop adds one, so the next character looked at is the one at j.
                i = j - 1;
            } else {
                return "unknown control symbol at " + std::to_string(i);
            }
        }
    }
    // Tested before the depth, because braces swallowed by open code would otherwise be reported
    // as groups left open.
    if (verbatim) return "RTF code left open";
    return depth == 0 ? "" : "groups left open: " + std::to_string(depth);
}

TEST(RTFWriter, WellFormedForAnyDocument) {
    // The seed is fixed, so a failing round comes up again when the test is repeated.
    std::mt19937 rng(20);
    // Gives 0 to n - 1. Most choices below use "== 0", so pick(6) hits once in six on average.
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const std::uint32_t styleBits[] = {B, I, U, afsHyperLink, afsSuper, afsHidden, afsProtected, RC,
                                       IP, AU, M, afsNumbers, FN};
    for (int round = 0; round < 300; ++round) {
        std::vector<P> pars;
        const int count = 1 + pick(12);
        for (int n = 0; n < count; ++n) {
            std::vector<R> runs;
            // The loop goes down to and includes 0, so a paragraph has one to five runs.
            for (int k = pick(5); k >= 0; --k) {
                std::string text;
                // One to six bytes from 1 to 255: control bytes, braces, backslashes and code-page
                // letters all turn up, but never a zero.
                for (int m = 1 + pick(6); m > 0; --m) text += static_cast<char>(1 + pick(255));
                R r{text};
                for (const std::uint32_t bit : styleBits)
                    if (pick(6) == 0) r.style |= bit;
                if (r.style & RC) {
                    // Code is verbatim RTF of its own; keep it free of the word that ends it.
                    for (char& ch : text) if (ch == '\\') ch = '/';
                    r.text = text;
                }
                // Tags from 0 to 3 reach both what the setup below defines and what it does not:
                // names exist for 1 and 2, bookmarks for 0 and 1, and footnote records for 1 and
                // 2.
                r.tag = static_cast<std::uint16_t>(pick(4));
                r.size = static_cast<std::uint8_t>(pick(3) * 6);
                r.colors = static_cast<std::uint8_t>(pick(256));
                runs.push_back(r);
            }
            P p(runs);
            // Any mix of sides and line kinds, but always with brdOn set.
            if (pick(3) == 0) p = p.border(static_cast<std::uint8_t>(pick(256)) | brdOn, 5, 3, 1);
            if (pick(4) == 0) p = p.shading(static_cast<std::uint8_t>(1 + pick(255)), static_cast<std::uint8_t>(pick(101)));
            // The set uses bits 0 and 1 at most, the two tab slots that get a position in the
            // setup below.
            if (pick(4) == 0) p = p.tabs(static_cast<TTabSet>(pick(4)));
            if (pick(4) == 0) p = p.flags(parPageBreak);
            if (pick(3) == 0) {
                // Gives 0, 2, 4 or 6 without regard to the paragraphs around it, so a cell may
                // claim neighbours that are not there and rows may start or stop anywhere.
                const std::uint16_t rowFlags = static_cast<std::uint16_t>(pick(4) * 2);
                // Left edge and width are at most 127 each, so their sum stays below the 255 that
                // stand for a full row.
                p = p.cell(rowFlags, static_cast<std::uint8_t>(pick(128)), static_cast<std::uint8_t>(pick(128)));
            }
            pars.push_back(p);
        }
        auto doc = makeDoc(pars, [&](TWPRTFTextIo& t) {
            // Names, bookmarks, footnotes and the title hold braces, backslashes, line ends and a
            // code-page byte: text from outside the paragraphs must be escaped as well, or the
            // groups would no longer balance.
            t.NameList.AddWithId(1, "A {name}", nullptr);
            t.NameList.AddWithId(2, "b\\c", nullptr);
            t.BookmarkNames = {"x}", "\xA1"};
            t.AddLinkRecord('#', 1, "{a\r\n");
            t.AddLinkRecord('#', 0, "}}");
            t.Header.Title = "}{\xA1";
            t.Header.TabPos[0] = 720;
            t.Header.TabPos[1] = 1440;
            // Header and footer reuse a body paragraph, so cells, shading, fields and code are
            // tried there too. At least one paragraph exists, so back and front are valid.
            if (pick(2)) t.HeaderPar = buildPars(t, {pars.back()});
            if (pick(2)) t.FooterPar = buildPars(t, {pars.front()});
        });
        const std::string rtf = rtfOf(*doc);
        int depth = 0;
        // Stops at the first bad document and prints the round and the whole RTF, which is enough
        // to find the place the checker names.
        ASSERT_EQ(checkRtf(rtf, depth), "") << "round " << round << "\n" << rtf;
        // Nesting stays shallow however many paragraphs there are.
        EXPECT_LE(depth, 12) << "round " << round;
    }
}

// The checker itself catches the faults it is there for.
TEST(RTFWriter, WellFormedCheckerFindsFaults) {
    int depth = 0;
    EXPECT_EQ(checkRtf("{\\rtf1 a\\'a1{\\b b}}", depth), "");
    EXPECT_EQ(depth, 2);
    // In order: text behind the end of the document, a group left open, a second group, a raw byte
    // above 126, half a hex escape, code never closed and a raw control byte. In the sixth the
    // brace counts as code, so it is the open code that is reported.
    for (const char* bad : {"{\\rtf1 a}}", "{\\rtf1 {a}", "{a}{b}", "{\xA1}", "{\\'a}", "{\\wprtf1 x}", "{\x05}"})
        EXPECT_NE(checkRtf(bad, depth), "") << bad;
}

}  // namespace
