#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RtfReaderSupport.h"
#include "engine/WPObj.h"

using namespace rtftest;
using namespace std::string_literals;
using Texts = std::vector<std::string>;

TEST(RtfKeywordTable, HoldsTheKeywordsInTheirKindsAndFirstEntriesWin) {
    WPRegisterAllClasses();
    const TWPRtfSymbolTable& t = RtfSymbolTable();
    ASSERT_EQ(t.Count(), 185);
    int kinds[5] = {};
    for (int i = 0; i < t.Count(); ++i) ++kinds[t.At(i).Kind];
    EXPECT_EQ(kinds[rtfKindChar], 10);
    EXPECT_EQ(kinds[rtfKindDest], 38);
    EXPECT_EQ(kinds[rtfKindProp], 134);
    EXPECT_EQ(kinds[rtfKindSpecial], 3);
    // Duplicates: the first entry is the one found.
    EXPECT_EQ(t.Find("pict")->Index, rdcPict);
    EXPECT_EQ(t.Find("ldblquote")->Kind, rtfKindChar);
    EXPECT_EQ(t.Find("ldblquote")->Index, 34);
    EXPECT_EQ(t.Find("tab")->Index, 9);
    EXPECT_EQ(t.Find("B"), nullptr) << "lookup is case-sensitive";
    EXPECT_EQ(t.Find("\n")->Index, 10);

    TWPRtfSymbolTable own;
    BuildRtfSymbolTable(own);
    try {
        own.AddRtfSymbol("extra", 0, false, rtfKindProp, 1);
        FAIL() << "a 186th entry must raise";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "isym_max too small");
    }
}

TEST(RtfReader, PlainTextAndEscapes) {
    const struct {
        std::string in;
        Texts out;
    } cases[] = {
        {"{\\rtf1 Hello}", {"Hello"}},
        {"{\\rtf1 Hello}tail", {"Hello"}},
        {"{\\rtf1 a\\par b\\par\r\nc}", {"a", "b", "c"}},
        {"{\\rtf1 a\\B b\\b0 c}", {"abc"}},
        {"{\\rtf1 a\\ApplyBrkRules1 b\\Xyz9\\b0 c}", {"abc"}},
        {"{\\rtf1 \\'e0\\'E0}", {"\xE0\xE0"}},
        {"{\\rtf1 {\\*\\unknownword stuff}x}", {"x"}},
        {"{\\rtf1 {\\unknownword stuff}}", {"stuff"}},
        {"{\\rtf1 \\ldblquote a\\rdblquote \\lquote\\rquote\\endash\\enspace}", {"\"a\"''\x96 "}},
        {"{\\rtf1 a\\tab b\\line c}", {"a\tb\nc"}},
        {"{\\rtf1 a\r\n\tb}", {"ab"}},
        // A backslash before a line end ends the paragraph.
        {"{\\rtf1 a\\\r\nb}", {"a", "b"}},
        // Control symbols are characters of the destination that reads them.
        {"{\\rtf1 {\\*\\unknown a\\{b}c}", {"c"}},
        {"{\\rtf1 x\\{\\}\\\\y}", {"x{}\\y"}},
        // A broken escape is dropped and the byte that broke it is read.
        {"{\\rtf1 a\\'zb}", {"azb"}},
        {"{\\rtf1 a\\'4}b}", {"a"}},
        // Raw bytes are not parsed, also in a skipped group.
        {"{\\rtf1 {\\*\\unknown\\bin3 {{{}b}", {"b"}},
        {"{\\rtf1 a\\bin0 b}", {"ab"}},
        // Object characters come only from pictures and fields.
        {"{\\rtf1 a\\'01\\'02\\'03b}", {"ab"}},
        // Unicode with its fallback: the code page's byte, or the fallback.
        {"{\\rtf1 \\u3585?\\u3586?}", {"\xA1\xA2"}},
        {"{\\rtf1 \\uc2\\u3585\\'3f\\'3fx}", {"\xA1x"}},
        {"{\\rtf1 \\u1050?}", {"?"}},
        {"{\\rtf1 \\uc0\\u3585 x}", {"\xA1x"}},
        {"{\\rtf1 \\u-3913?}", {"?"}},
    };
    for (const auto& c : cases) {
        Loaded l(c.in);
        EXPECT_EQ(l.texts(), c.out) << testing::PrintToString(c.in);
        EXPECT_EQ(l.result(), 0) << testing::PrintToString(c.in);
    }
}

TEST(RtfReader, ResultsAndWhereTheStreamStops) {
    const struct {
        std::string in;
        int result;
        Texts out;
    } cases[] = {
        {"x}", 2, {"x"}},
        {"{\\rtf1\\b", 5, {""}},
        {"{\\rtf1 a\\fs99999999999 b}", 5, {"a"}},
        {"{\\rtf1 a\\fs-2147483648 b}", 0, {"ab"}},
        {"{\\rtf1 a", 0, {"a"}},
        {"{\\rtf1 a\0b}"s, 0, {"a"}},
    };
    for (const auto& c : cases) {
        Direct d(c.in);
        EXPECT_EQ(d.run(), c.out) << testing::PrintToString(c.in);
        EXPECT_EQ(d.reader.Result, c.result) << testing::PrintToString(c.in);
    }
    // The clipboard's and the "Data" property's bytes after the closing brace stay unread.
    Direct d("{\\rtf1 Hello}\0\0\0\0"s);
    d.run();
    EXPECT_EQ(d.stream.Position(), 13);
}

// Some programs write RTF with a UTF-8 byte-order mark before the opening brace. It is no
// text of the file (RTF is 7-bit): read as bytes it put three Thai letters before the text,
// which every save kept, and a file without an extension was taken for plain text. The same
// bytes inside the text stay what they are.
TEST(RtfReader, AByteOrderMarkBeforeTheFileIsNoText) {
    const struct {
        const char* format;
        std::string in;
        Texts out;
    } cases[] = {
        {"RTF", "\xEF\xBB\xBF{\\rtf1 a\\u3585?b}", {"a\xA1" "b"}},
        {"AUTO", "\xEF\xBB\xBF{\\rtf1 a\\u3585?b}", {"a\xA1" "b"}},
        {"RTF", "{\\rtf1 a\xEF\xBB\xBF" "b}", {"a\xEF\xBB\xBF" "b"}},
        {"AUTO", "\xEF\xBB{\\rtf1 a}", {"\xEF\xBB{\\rtf1 a}"}},   // no mark: plain text
    };
    for (const auto& c : cases) {
        Loaded l(c.in, c.format);
        EXPECT_EQ(l.result(), 0) << testing::PrintToString(c.in);
        EXPECT_EQ(l.texts(), c.out) << c.format << " " << testing::PrintToString(c.in);
    }
}

TEST(RtfReader, WithoutHeaderOrDocumentRaisesAndLeavesNoProgressLevel) {
    WPRegisterAllClasses();
    auto doc = TWPRTFText::Create<>();
    TWPRtfReader r;
    r.Document = doc.get();
    TMemoryStream s("{\\rtf1 a}");
    PTParagraph chain = nullptr;
    try {
        r.ReadText(&s, chain);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Wrong Arguments in\tTWPRTFReader");
    }
    EXPECT_EQ(doc->ProgressStack, nullptr);
}

TEST(RtfReader, InfoTextsFirstOneKept) {
    Loaded l("{\\rtf1{\\title A}{\\title B}{\\info{\\subject S\\}x}{\\author me}{\\comment C}junk}body}");
    EXPECT_EQ(l.t->Header.Title, "A");
    EXPECT_EQ(l.t->Header.Subject, "S}x");
    EXPECT_EQ(l.t->Header.Comment, "C");
    EXPECT_EQ(l.texts(), Texts{"body"});
}

TEST(RtfReader, CharacterProperties) {
    Loaded l("{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman\\fcharset222 Tahoma;}}"
             "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
             "\\b a\\b0 b\\i\\ul c\\plain\\f1\\fs21 d\\fs0 e\\fs24\\cf1\\cb2 f\\cf15 g\\cf20 h\\super i\\nosupersub\\strike\\v j}");
    const auto cs = l.all();
    ASSERT_EQ(cs.size(), 10u);
    EXPECT_EQ(cs[0].A.Style, afsBold);
    EXPECT_EQ(cs[1].A.Style, 0u);
    EXPECT_EQ(cs[2].A.Style, afsItalic | afsUnderline);
    const int tahoma = cs[3].A.FontIndex;
    EXPECT_EQ(l.t->Header.FontNames[tahoma], "Tahoma");
    EXPECT_EQ(l.t->Header.FontCharsets[tahoma], 222);
    EXPECT_EQ(cs[3].A.Size, 10);
    EXPECT_EQ(cs[4].A.Size, 10);
    EXPECT_EQ(cs[5].A.Size, 12);
    const int red = cs[5].A.Colors & 15;
    const int blue = cs[5].A.Colors >> 4;
    EXPECT_EQ(l.t->Header.Colors[red], TColor(0x0000FF));
    EXPECT_EQ(l.t->Header.Colors[blue], TColor(0xFF0000));
    EXPECT_EQ(cs[6].A.Colors & 15, 0) << "\\cf15 gives colour 0";
    EXPECT_EQ(cs[7].A.Colors & 15, 0) << "\\cf20 keeps the colour";
    EXPECT_EQ(cs[8].A.Style, afsSuper);
    EXPECT_EQ(cs[9].A.Style, afsStrikeOut | afsHidden);
}

// Other programs often end underlining with \ulnone rather than \ul0: the text after it is not
// underlined, whatever else it keeps.
TEST(RtfReader, UnderlineEndsAtUlnone) {
    const struct {
        const char* body;
        std::vector<std::uint32_t> styles;   // of the characters a, b
    } cases[] = {
        {"\\ul a\\ulnone b", {afsUnderline, 0}},
        {"\\b\\ul a\\ulnone b", {afsBold | afsUnderline, afsBold}},
        {"\\i\\ul a\\ulnone0 b", {afsItalic | afsUnderline, afsItalic}},
        {"\\uldb a\\ulnone b", {afsHyperLink, 0}},
        {"a\\ulnone b", {0, 0}},
        {"\\ul a\\ulnone\\ul b", {afsUnderline, afsUnderline}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        Loaded l(std::string("{\\rtf1{\\fonttbl{\\f0 Arial;}}") + c.body + "}");
        const auto cs = l.all();
        ASSERT_EQ(cs.size(), c.styles.size());
        for (std::size_t i = 0; i < cs.size(); ++i) EXPECT_EQ(cs[i].A.Style, c.styles[i]) << cs[i].C;
    }
}

TEST(RtfReader, ColourFifteenMapsOnlyWithASixteenthEntry) {
    std::string table = "{\\colortbl";
    for (int i = 0; i < 17; ++i) table += "\\red" + std::to_string(i * 10) + "\\green1\\blue2;";
    table += "}";
    Loaded l("{\\rtf1" + table + "\\cf15 a\\cf14 b}");
    const auto cs = l.all();
    ASSERT_EQ(cs.size(), 2u);
    EXPECT_EQ(l.t->Header.Colors[cs[0].A.Colors & 15], TColor(150 | 1 << 8 | 2 << 16));
    EXPECT_EQ(l.t->Header.Colors[cs[1].A.Colors & 15], TColor(140 | 1 << 8 | 2 << 16));
    // Without the sixteenth entry colour 15 is colour 0.
    Loaded short_("{\\rtf1{\\colortbl;\\red1\\green1\\blue1;}\\cf15 a}");
    EXPECT_EQ(short_.all()[0].A.Colors & 15, 0);
}

TEST(RtfReader, ParagraphProperties) {
    Loaded l("{\\rtf1\\pard\\li-100\\ri-100\\qr a\\par\\pard\\qc\\li720\\fi-360 b\\par\\pard\\li720 c\\par"
             "\\pard\\fi200\\li100\\sb10\\sa20\\sl240\\slmult1\\qj d\\par\\pard\\sl300 e}");
    PTParagraph p = l.first();
    ASSERT_EQ(l.texts(), (Texts{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(p->IndentLeft, 0);
    EXPECT_EQ(p->IndentRight, -100);
    EXPECT_EQ(p->Align, paralRight);
    p = p->Next;
    EXPECT_EQ(p->Align, paralCenter);
    EXPECT_EQ(p->IndentLeft, 720);
    EXPECT_EQ(p->IndentFirst, -360);
    p = p->Next;
    EXPECT_EQ(p->IndentFirst, 0) << "the pending first-line value ends with its paragraph";
    p = p->Next;
    EXPECT_EQ(p->IndentFirst, 200);
    EXPECT_EQ(p->IndentLeft, 100);
    EXPECT_EQ(p->SpaceBefore, 10);
    EXPECT_EQ(p->SpaceAfter, 20);
    EXPECT_EQ(p->LineSpacing, 240);
    EXPECT_TRUE(p->Flags & parLineSpacingMultiple);
    EXPECT_EQ(p->Align, paralBlock);
    p = p->Next;
    EXPECT_FALSE(p->Flags & parLineSpacingMultiple);
    EXPECT_EQ(p->LineSpacing, 300);
}

TEST(RtfReader, PageBreaks) {
    Loaded l("{\\rtf1\\page a\\page b}");
    ASSERT_EQ(l.texts(), (Texts{"a", "b"}));
    EXPECT_TRUE(l.first()->Flags & parPageBreak);
    EXPECT_TRUE(l.first()->Next->Flags & parPageBreak);
}

TEST(RtfReader, TabStops) {
    Loaded l("{\\rtf1\\pard\\tx720\\tqr\\tx1440 a\\par\\pard\\tqc\\tx720 b}");
    PTParagraph a = l.first();
    PTParagraph b = a->Next;
    const TTextHeader& h = l.t->Header;
    std::vector<std::pair<int, int>> stopsA, stopsB;
    for (int i = 0; i < WPTabCount; ++i) {
        if (a->TabSet & TabBit(i)) stopsA.emplace_back(h.TabPos[i], h.TabKind[i]);
        if (b->TabSet & TabBit(i)) stopsB.emplace_back(h.TabPos[i], h.TabKind[i]);
    }
    std::sort(stopsA.begin(), stopsA.end());
    EXPECT_EQ(stopsA, (std::vector<std::pair<int, int>>{{720, 0}, {1440, 1}}));
    EXPECT_EQ(stopsB, (std::vector<std::pair<int, int>>{{720, 2}}));
}

TEST(RtfReader, PageSettings) {
    Loaded l("{\\rtf1\\paperw11906\\paperh16838\\margl1000\\margr900\\margt800\\margb700\\landscape a}");
    const TTextHeader& h = l.t->Header;
    EXPECT_EQ(h.PageWidth(), 11906);
    EXPECT_EQ(h.PageHeight(), 16838);
    EXPECT_EQ(h.LeftMargin(), 1000);
    EXPECT_EQ(h.RightMargin(), 900);
    EXPECT_EQ(h.TopMargin(), 800);
    EXPECT_EQ(h.BottomMargin(), 700);
    EXPECT_TRUE(h.Landscape);
    Loaded def("{\\rtf1\\paperh a}");
    EXPECT_EQ(def.t->Header.PageHeight(), 15840);
}

TEST(RtfReader, PageLengthsBeyondAnyPaperLeaveThePageAsItWas) {
    // 288000 twips (200 inches) is the longest page taken; the layout adds page lengths up,
    // which lengths near the 32-bit limit would overflow.
    const struct {
        const char* page;
        std::int32_t width, height, left, right, top, bottom;
    } cases[] = {
        {"\\paperw288000\\paperh288000\\margl288000\\margr0\\margt0\\margb288000", 288000, 288000, 288000, 0, 0, 288000},
        {"\\paperw288001\\paperh2147483647\\margl2147483000\\margr288001\\margt2000000000\\margb2147483647", 12240,
         15840, 1880, 1880, 1440, 1440},
        {"\\paperw2147483647\\paperh16838\\margl1000\\margr2147483647", 12240, 16838, 1000, 1880, 1440, 1440},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        Loaded l(std::string("{\\rtf1") + c.page + " a}");
        ASSERT_EQ(l.result(), 0);
        const TTextHeader& h = l.t->Header;
        EXPECT_EQ(h.PageWidth(), c.width);
        EXPECT_EQ(h.PageHeight(), c.height);
        EXPECT_EQ(h.LeftMargin(), c.left);
        EXPECT_EQ(h.RightMargin(), c.right);
        EXPECT_EQ(h.TopMargin(), c.top);
        EXPECT_EQ(h.BottomMargin(), c.bottom);
    }
}

// Parameters at the limits of 32 bits, with the word inside the input buffer and with the
// word running across the buffer's end (read byte by byte there).
// Body text with escapes is appended in runs inside the input buffer; where an escape
// crosses the buffer's end, or a progress listener wants positions, it is read byte by
// byte. Both must give the same characters with the same attributes.
TEST(RtfReader, BodyEscapesReadTheSameWhereverTheyLie) {
    const struct {
        std::string body;
        std::string text;
    } cases[] = {
        {"a\\'e0b\\'E1c", "a\xe0" "b\xe1" "c"},
        // Object codes and line ends arriving as escapes are dropped.
        {"x\\'41\\'0d\\'0a\\'01\\'03\\'04y", "xA\x04y"},
        {"\\{x\\}\\\\y", "{x}\\y"},
        // An incomplete escape is dropped and the byte after it read as it is.
        {"p\\'4zq\\'", "pzq"},
        {"ab\r\ncd\tef\\'41\r\n\\'42", "abcdefAB"},
        {"a\\b b\\b0 c\\'41\\i d", "abcAd"},
        {"{\\*\\{a}b", "{ab"},
        // Long runs, bytes from 128 on among them, broken by every kind of byte.
        {"The quick brown fox \\'e0 jumps\\{over\\} the lazy dog, and then some\\tab more",
         "The quick brown fox \xe0 jumps{over} the lazy dog, and then some\tmore"},
        {"caf\xe9 na\xefve \xff\x80\xa0 bytes, long enough\x01 for eight\x7f at once{\\b !}~",
         "caf\xe9 na\xefve \xff\x80\xa0 bytes, long enough for eight\x7f at once!~"},
        // The fallback of a character the code page holds is skipped, an escape too.
        {"\\u3585?\\'41z", "\xa1" "Az"},
        {"\\u3585\\'a1z", "\xa1" "z"},
    };
    const auto read = [](const std::string& bytes, bool progress) {
        Direct d(bytes);
        if (progress) d.doc->OnSetGaugeValue = [](TObject*, int) {};
        const auto texts = d.run();
        std::string text;
        for (const auto& t : texts) text += t;
        std::vector<TAttr> attrs;
        for (const Char& c : chars(d.chain)) attrs.push_back(c.A);
        return std::make_pair(text, attrs);
    };
    constexpr std::size_t buf = TWPCustomTextReader::InBufferSize;
    for (const auto& c : cases) {
        std::vector<TAttr> first;
        for (const bool progress : {false, true}) {
            for (const std::size_t at : {std::size_t{14}, buf - 4, buf - 3, buf - 2, buf - 1}) {
                // The body starts at byte at of the stream; a skipped group fills the room before it.
                std::string in = "{\\rtf1 {\\*\\x ";
                in += std::string(at - in.size() - 1, 'x') + "}";
                in += c.body + "}";
                SCOPED_TRACE(c.body + " at " + std::to_string(at) + (progress ? " with progress" : ""));
                const auto [text, attrs] = read(in, progress);
                EXPECT_EQ(text, c.text);
                if (first.empty()) first = attrs;
                else EXPECT_EQ(attrs, first);
            }
        }
    }
}

TEST(RtfReader, ParametersAtTheLimitsWhereverTheWordLies) {
    const struct {
        std::string word;
        bool fails;
        std::int32_t right;
        std::string text;   // what follows the word
    } cases[] = {
        {"\\ri2147483647", false, 2147483647, "b"},
        {"\\ri-2147483648", false, -2147483647 - 1, "b"},
        {"\\ri2147483648", true, 0, ""},
        {"\\ri-2147483649", true, 0, ""},
        // Digits past the nineteenth are read and dropped.
        {"\\ri00000000000000000012345", false, 1, "b"},
        {"\\ri-", false, 0, "b"},
        {"\\ri12{}", false, 12, " b"},   // the delimiter is read again
    };
    for (const auto& c : cases) {
        constexpr std::size_t buf = TWPCustomTextReader::InBufferSize;
        for (const std::size_t at : {std::size_t{14}, buf - 6, buf - 2}) {
            // The word starts at byte at of the stream; a skipped group fills the room before it.
            std::string in = "{\\rtf1 {\\*\\x ";
            in += std::string(at - in.size() - 1, 'x') + "}";
            ASSERT_EQ(in.size(), at);
            in += c.word + " b}";
            Direct d(in);
            const auto texts = d.run();
            SCOPED_TRACE(c.word + " at " + std::to_string(at));
            EXPECT_EQ(d.reader.Result, c.fails ? 5 : 0);
            EXPECT_EQ(texts, Texts{c.text});
            if (!c.fails) { EXPECT_EQ(d.chain->IndentRight, c.right); }
        }
    }
}

TEST(RtfReader, OtherProgramsWordsAndLineEndsWhereverTheyLie) {
    const struct {
        std::string body;
        Texts texts;
    } cases[] = {
        // Words in mixed case are words: none of their letters or digits is text.
        {"a\\trftsWidth3 b\\clNoWrap c\\trwWidthB-20\\b d", {"abcd"}},
        {"{\\mmathPr\\mmathFont34\\mbrkBin0\\mdispDef1}y", {"y"}},
        {"{\\*\\mmathPr x}\\fs24 y", {"y"}},
        // Paragraphs ended by a backslash before the line end, as in
        // "Normal text\\" LF "added".
        {"one\\\ntwo\\\n\\\nfour\\\r\nfive", {"one", "two", "", "four", "five"}},
        // In a table cell it breaks the line, as "\\par" does there.
        {"\\trowd\\cellx2000\\intbl a\\\nb\\cell\\row after", {"a\nb", "after"}},
        // Inside a skipped group it does nothing.
        {"{\\*\\unknown a\\\nb}c", {"c"}},
    };
    constexpr std::size_t buf = TWPCustomTextReader::InBufferSize;
    for (const auto& c : cases) {
        for (const std::size_t at : {std::size_t{14}, buf - 12, buf - 8, buf - 4, buf - 2}) {
            // The body starts at byte at of the stream; a skipped group fills the room before it.
            std::string in = "{\\rtf1 {\\*\\x ";
            in += std::string(at - in.size() - 1, 'x') + "}";
            ASSERT_EQ(in.size(), at);
            in += c.body + "}";
            SCOPED_TRACE(testing::PrintToString(c.body) + " at " + std::to_string(at));
            Direct d(in);
            EXPECT_EQ(d.run(), c.texts);
            EXPECT_EQ(d.reader.Result, 0);
        }
    }
}
