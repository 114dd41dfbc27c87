// The HTML reader's scanner, tags, entities, colours, character formatting, links, comments,
// objects and title.
#include <gtest/gtest.h>

#include <string>

#include "engine/WPObj.h"
#include "engine/WPRtfIO.h"
#include "tests/formats/HTMLReaderSupport.h"

namespace {

using namespace htmlread;
using namespace std::string_literals;

TEST(HTMLReader, TagTableHoldsThirtyFiveTagsAndNoMore) {
    THTMLSymbolTable t;
    WPAddHTMLSymbols(t);
    EXPECT_EQ(t.Count(), 35);
    ASSERT_NE(t.Find("h8"), nullptr);
    EXPECT_EQ(t.Find("h8")->Sub, 8);
    EXPECT_EQ(t.Find("th")->Sub, 2);
    EXPECT_EQ(t.Find("B"), nullptr);   // the table holds lower-case names only
    try {
        t.AddHTMLSymbol("x", 0, 0, 0);
        FAIL() << "a 36th tag was taken";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "HTSymCount too small");
    }
}

TEST(HTMLReader, NeedsDocumentAndHeader) {
    TWPHTMLReader r;
    TMemoryStream s("<p>x"s);
    PTParagraph first = nullptr;
    try {
        r.ReadText(&s, first);
        FAIL() << "read without a document";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Wrong Arguments");
    }
}

// Blanks, line ends and entities; text as the paragraphs hold it.
TEST(HTMLReader, TextBlanksAndEntities) {
    const struct {
        std::string in;
        std::vector<std::string> out;
    } cases[] = {
        {"  a \r\n\t b  ", {"a b"}},
        {"a\nb", {"a b"}},                         // a lone LF ends a line too
        {"a\r\nb\rc", {"a b c"}},
        {"x &amp; y", {"x & y"}},                  // the blank before an entity stays
        {"&lt;b&gt;", {"<b>"}},                    // text, not a tag
        {"&quot;&AMP;&auml;&uuml;&ouml;", {"\"&\xE4\xFC\xF6"}},
        {"a&nbsp;&nbsp;b", {"a  b"}},
        {"&nbsp;a", {" a"}},
        {"&copy;x", {"x"}},                        // unknown with ";": nothing
        {"AT&T rocks", {"AT&T rocks"}},            // a bare "&" stays text
        {"Q&A", {"Q&A"}},
        {"a & b", {"a & b"}},
        {"x&", {"x&"}},
        {"&amp x", {"& x"}},                       // the blank after the name counts
        {"&amp<b>x</b>", {"&x"}},                  // "<" still opens a tag
        {"a\x01\x02\x7F" "b", {"a\x7F" "b"}},
        {"a\0b"s, {"ab"}},                         // NUL is no end of the page
        {"<br/>x", {"x"}},                         // "br/" is no tag of ours
        {"a<unknown attr=1>b</unknown>", {"ab"}},
        {"<B>x</B>", {"x"}},
    };
    for (const auto& c : cases) {
        Read r(c.in);
        r.run();
        EXPECT_EQ(r.texts(), c.out) << testing::PrintToString(c.in);
        EXPECT_EQ(r.reader.Result, 0);
        expectChainSound(r.chain, true);
    }
}

// Numeric references go through the code page; code points the code page lacks read as
// the byte of that value when below 256.
TEST(HTMLReader, NumericReferencesThroughTheCodePage) {
    const struct {
        const char* ref;
        std::string bytes;
    } cases[] = {
        {"&#3585;", "\xA1"}, {"&#161;", "\xA1"},  {"&#8364;", "\x80"}, {"&#128;", "\x80"},
        {"&#160;", "\xA0"},  {"&#63681;", "\xDB"}, {"&#129;", "\x81"}, {"&#65;", "A"},
        {"&#9731;", ""},     {"&#0;", ""},         {"&#1;", ""},       {"&#3;", ""},
        {"&#x41;", ""},      {"&#;", ""},          {"&#99999999999999;", ""},
    };
    for (const auto& c : cases) {
        Read r(std::string("[") + c.ref + "]");
        r.run();
        EXPECT_EQ(textOf(r.chain), "[" + c.bytes + "]") << c.ref;
    }
}

TEST(HTMLReader, AttributesOfTheCurrentTagOnly) {
    // Eight attributes on the first tag: the second tag's COLOR lookup must not find the
    // first tag's seventh slot.
    Read r("<span a=1 b=1 c=1 d=1 e=1 f=1 COLOR=red g=1><font SIZE=3>x</font>");
    r.run();
    const auto runs = runsOf(r.chain);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].attr.Colors, 0);
    EXPECT_EQ(runs[0].attr.Size, 12);
}

TEST(HTMLReader, AttributeValuesAreDecoded) {
    EXPECT_EQ(TWPHTMLReader::DecodeAttrValue("a.php?x=1&amp;y=&quot;2&quot;&lt;&gt;"), "a.php?x=1&y=\"2\"<>");
    EXPECT_EQ(TWPHTMLReader::DecodeAttrValue("&#3585;&#161;&#10;&#0;"), "\xA1\xA1\n");
    EXPECT_EQ(TWPHTMLReader::DecodeAttrValue("a&b=c&copy;&"), "a&b=c&copy;&");   // raw "&" as it stands
    Read r("<a HREF=\"x.htm?a=1&amp;b=2\" NAME=\"b&quot;m\">t</a>");
    r.run();
    const auto runs = runsOf(r.chain);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].text, "x.htm?a=1&b=2");
    ASSERT_EQ(r.doc->BookmarkNames.size(), 1u);
    EXPECT_EQ(r.doc->BookmarkNames[0], "b\"m");
}

TEST(HTMLReader, CharacterTags) {
    Read r("<b>b<i>bi</b>i</i><u>u</u><sub>d</sub><sup>p</sup><strong>s</strong>");
    r.run();
    const auto runs = runsOf(r.chain);
    ASSERT_EQ(runs.size(), 7u);
    const std::uint32_t want[] = {afsBold, afsBold | afsItalic, afsItalic, afsUnderline, afsSub, afsSuper, afsBold};
    for (std::size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i].attr.Style, want[i]) << runs[i].text;
}

// Font sizes from a base of 12 points.
TEST(HTMLReader, FontSizesAndSmall) {
    const struct {
        const char* size;
        int points;
    } cases[] = {{"+1", 14}, {"-1", 10}, {"9", 36}, {"0", 8}, {"1", 8}, {"7", 36}, {"4", 14},
                 {"x", 8},   {"+99999999999", 36}, {"-99999999999", 8}, {"12px", 36}};
    for (const auto& c : cases) {
        Read r(std::string("<font SIZE=") + c.size + ">a</font>b");
        r.reader.CurrentAttr.Size = 12;
        r.run();
        const auto runs = runsOf(r.chain);
        ASSERT_EQ(runs.size(), 2u) << c.size;
        EXPECT_EQ(runs[0].attr.Size, c.points) << c.size;
        EXPECT_EQ(runs[1].attr.Size, 12) << c.size;
    }
    Read s("<small>a</small>b");
    s.reader.CurrentAttr.Size = 12;
    s.run();
    const auto runs = runsOf(s.chain);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].attr.Size, 10);
    EXPECT_EQ(runs[1].attr.Size, 12);
}

TEST(HTMLReader, FontFacesAndColours) {
    Read r("<font color=#FF0000>a</font><font color=red>b</font><font FACE=\"courier\" BGCOLOR=#00ff00 color=blue>c"
           "</font><font color=purple>d</font>");
    r.run();
    const auto runs = runsOf(r.chain);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].text, "ab");
    EXPECT_EQ(runs[0].attr.Colors, 1);
    EXPECT_EQ(r.doc->Header.Colors[1], TColor(0x0000FF));
    EXPECT_EQ(runs[1].attr.Colors, 0x32);
    EXPECT_EQ(r.doc->Header.Colors[2], TColor(0xFF0000));
    EXPECT_EQ(r.doc->Header.Colors[3], TColor(0x00FF00));
    EXPECT_EQ(r.doc->Header.FontNames[runs[1].attr.FontIndex], "Courier New");
    EXPECT_EQ(runs[2].attr.Colors, 0);   // an unknown colour name is ignored
}

TEST(HTMLReader, ColourTableFillsFifteenEntriesThenTakesTheNearest) {
    std::string page;
    for (int i = 1; i <= 15; ++i) page += "<font color=#" + std::string(2, "0123456789ABCDEF"[i]) + "0000>x</font>";
    page += "<font color=#EE0101>y</font>";
    Read r(page);
    r.run();
    const auto runs = runsOf(r.chain);
    ASSERT_EQ(runs.size(), 16u);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(runs[static_cast<std::size_t>(i)].attr.Colors, i + 1);
    EXPECT_EQ(runs[15].attr.Colors, 14);   // #EE0000 is the nearest
}

// Inserted into a text, the page's colours are matched against the text's table instead of
// overwriting its entries.
TEST(HTMLReader, InsertedPageKeepsTheTextsColours) {
    Read r("<font color=red>a</font>");
    r.doc->Header.NoColorMatching = false;
    r.doc->Header.SetColor(1, 0x0000FE);
    r.doc->Header.ColorUsed[1] = true;
    r.run();
    EXPECT_EQ(r.doc->Header.Colors[1], TColor(0x0000FE));
    const auto runs = runsOf(r.chain);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].attr.Colors, 1);   // the nearest colour the text already uses
}

TEST(HTMLReader, LinksAndBookmarks) {
    Read r("<a HREF=u>t</a> x <a NAME=top>m</a><a name=TOP>n</a>");
    r.run();
    const auto runs = runsOf(r.chain);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].text, "t");
    EXPECT_EQ(runs[0].attr.Style, afsHyperLink);
    EXPECT_EQ(runs[1].text, "u");
    EXPECT_EQ(runs[1].attr.Style, afsHidden);
    EXPECT_EQ(runs[2].text, " x");
    EXPECT_EQ(runs[2].attr.Style, 0u);
    EXPECT_EQ(runs[3].text, " mn");   // the blank before a word takes the word's attribute   // the name found again ignoring case
    EXPECT_EQ(runs[3].attr.Style, afsBookmark);
    EXPECT_EQ(runs[3].attr.Tag, 0);
    EXPECT_EQ(r.doc->BookmarkNames, std::vector<std::string>{"top"});
}

TEST(HTMLReader, TitleTakesItsText) {
    Read r("<title> The  &amp; &#10;T </title>\r\n <p>x");
    r.run();
    EXPECT_EQ(r.doc->Header.Title, "The & \nT");
    EXPECT_EQ(r.texts(), std::vector<std::string>{"x"});
}

TEST(HTMLReader, CommentsAsKeptTags) {
    const std::string page = "a <!-- c <!-- d --> e --> b";
    {
        Read r(page);
        r.reader.StoreComments = shcOFF;
        r.run();
        EXPECT_EQ(r.texts(), std::vector<std::string>{"a b"});
        EXPECT_EQ(r.doc->FirstLinkRec, nullptr);
    }
    for (const TStoreHTMLComment mode : {shcFootnote, shcHiddenFootnote}) {
        Read r(page);
        // A record the document already holds: the character names the new record's id.
        r.doc->AddLinkRecord('#', 7, "old");
        r.reader.StoreComments = mode;
        r.run();
        EXPECT_EQ(r.texts(), std::vector<std::string>{"a ! b"});
        const auto runs = runsOf(r.chain);
        ASSERT_EQ(runs.size(), 3u);
        const std::uint32_t style = afsIsFootnote | (mode == shcHiddenFootnote ? afsHidden : 0);
        EXPECT_EQ(runs[1].attr.Style, style);
        const PTLinkRec rec = r.doc->FindLinkRecord(runs[1].attr.Tag);
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->Mark, '!');
        EXPECT_EQ(rec->Text, "<!-- c <!-- d --> e -->");
        EXPECT_EQ(rec->Number, 1);
        EXPECT_TRUE(rec->Verbatim);
    }
    // An unclosed comment ends the page and is not kept.
    Read u("a<!-- open");
    u.run();
    EXPECT_EQ(u.texts(), std::vector<std::string>{"a"});
    EXPECT_EQ(u.doc->FirstLinkRec, nullptr);
}

// A picture object that reads its tag through the reader, as pictures do.
class TFakeImage : public TWPObject {
public:
    using TWPObject::TWPObject;
    std::string ClassName() const override { return "TWPOImage"; }
    bool ReadHTMLTag(const std::string& tag, TObject* reader) override {
        auto* r = dynamic_cast<TWPCustomTextReader*>(reader);
        SeenTag = tag;
        if (auto v = r->GetAttribute("src")) FileName = AttrValueString(*v);
        if (auto v = r->GetAttribute("WIDTH")) WidthTW = AttrValueInt(*v) * 15;
        if (auto v = r->GetAttribute("HEIGHT")) HeightTW = AttrValueInt(*v) * 15;
        return false;
    }
    std::string SeenTag;
};

// A drop-down list that takes its options as they come.
class TFakeCombo : public TWPObject {
public:
    using TWPObject::TWPObject;
    std::string ClassName() const override { return "TWPOComboBox"; }
    bool ReadHTMLTag(const std::string&, TObject*) override { return true; }
    void ReadHTMLChar(unsigned char c) override { Items.back().push_back(static_cast<char>(c)); }
    bool ReadHTMLInnerTag(const std::string& tag, TObject*) override {
        if (tag == "option") Items.emplace_back();
        return tag != "/select";
    }
    std::vector<std::string> Items{""};
};

TEST(HTMLReader, ObjectsFromTheirTags) {
    const auto image = ScopedObjectClass::with<TFakeImage>("TWPOImage");
    const auto combo = ScopedObjectClass::with<TFakeCombo>("TWPOComboBox");

    Read r("a <img src=\"a&amp;b.bmp\" width=96 height=48> b <select>\r\n<option>x\r\n<option> y z </select> c");
    r.run();
    EXPECT_EQ(r.texts(), std::vector<std::string>{"a \x01 b \x01 c"});
    const auto runs = runsOf(r.chain);
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[1].attr.Style, afsIsObject);
    const PTTextObj img = r.doc->FindTextObj(runs[1].attr.Tag);
    ASSERT_NE(img, nullptr);
    auto* pic = dynamic_cast<TFakeImage*>(img->Obj);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->SeenTag, "img");
    EXPECT_EQ(pic->FileName, "a&b.bmp");
    EXPECT_EQ(img->WidthTW, 1440);
    EXPECT_EQ(img->HeightTW, 720);
    const PTTextObj comboRec = r.doc->FindTextObj(runs[3].attr.Tag);
    ASSERT_NE(comboRec, nullptr);
    auto* list = dynamic_cast<TFakeCombo*>(comboRec->Obj);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Items, (std::vector<std::string>{"", "x", "y z"}));
}

TEST(HTMLReader, ObjectsWithoutTheirClassAreLeftOut) {
    std::vector<ScopedObjectClass> hidden;
    for (const char* n : {"TWPOImage", "TWPOEdit", "TWPOCheckBox", "TWPOComboBox", "TWPOMemo"})
        hidden.push_back(ScopedObjectClass::hidden(n));
    Read r("a<input TYPE=checkbox NAME=c>b<textarea>t</textarea><select><option>o</select><img src=x>");
    r.run();
    EXPECT_EQ(r.reader.Result, 0);
    EXPECT_EQ(r.texts(), std::vector<std::string>{"abto"});
    EXPECT_EQ(r.doc->FirstTextObj, nullptr);
}

// The frame reads HTML by extension, by format name and by a tag near the start.
TEST(HTMLReader, LoadedThroughTheFrame) {
    WPRegisterAllClasses();
    auto reader = CreateTextReader("twphtmlreader");
    ASSERT_NE(dynamic_cast<TWPHTMLReader*>(reader.get()), nullptr);
    const struct {
        const char* format;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"HTML", "a<b>b</b>", "ab"},
        {"AUTO", "x <p>a</p>", "a"},
        {"AUTO", "plain <text> only", "plain <text> only"},
    };
    for (const auto& c : cases) {
        auto t = TWPRTFText::Create<TWPRTFTextIo>();
        t->TextLoadFormat = c.format;
        TMemoryStream in(c.bytes);
        t->LoadFromStream(in);
        EXPECT_EQ(t->IOResult, 0) << c.bytes;
        EXPECT_EQ(parTexts(t->FirstPar).back(), c.text) << c.bytes;
    }
}

// The picture object reads its own tag: source, text and size at the screen's resolution.
TEST(HTMLReader, PictureObject) {
    WPRegisterAllClasses();
    ASSERT_NE(ObjectClasses().GetClass("TWPOImage"), nullptr);
    Read r("a <img src=\"a.bmp\" ALT=\"the &amp; alt\" width=96 height=48> b");
    r.run();
    EXPECT_EQ(r.texts(), std::vector<std::string>{"a \x01 b"});   // no blank added after it
    const auto runs = runsOf(r.chain);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].attr.Style, afsIsObject);
    const PTTextObj rec = r.doc->FindTextObj(runs[1].attr.Tag);
    ASSERT_NE(rec, nullptr);
    ASSERT_NE(rec->Obj, nullptr);
    EXPECT_EQ(rec->Obj->ClassName(), "TWPOImage");
    EXPECT_EQ(rec->Obj->FileName, "a.bmp");
    EXPECT_EQ(rec->Name, "the & alt");
    EXPECT_EQ(rec->WidthTW, 1440);
    EXPECT_EQ(rec->HeightTW, 720);
}

}  // namespace
