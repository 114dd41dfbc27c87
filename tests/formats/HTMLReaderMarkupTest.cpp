// Markup as pages really hold it: elements closed out of order, preformatted blocks, the
// page's character set. What the document gets, run by run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/WPRtfIO.h"
#include "tests/formats/HTMLReaderSupport.h"
#include "tests/formats/HTMLTestPages.h"

namespace {

using namespace htmlread;

constexpr std::uint32_t B = afsBold, I = afsItalic, L = afsHyperLink, H = afsHidden;

struct Want {
    std::string text;
    std::uint32_t style = 0;
    int colour = 0;   // text colour index
    int size = 0;
    friend bool operator==(const Want&, const Want&) = default;
};

std::ostream& operator<<(std::ostream& o, const Want& w) {
    return o << testing::PrintToString(w.text) << " style " << std::hex << w.style << std::dec << " colour "
             << w.colour << " size " << w.size;
}

std::vector<Want> seen(PTParagraph p) {
    std::vector<Want> v;
    for (const Run& r : runsOf(p)) {
        v.push_back({r.text, r.attr.Style & (B | I | L | H), r.attr.Colors & 15, r.attr.Size});
    }
    return v;
}

// The end of a font tag gives back the face, colour and size it changed, and nothing else:
// a style opened or closed inside the font's element is not undone or brought back.
TEST(HTMLReaderMarkup, FontEndRestoresOnlyWhatTheFontSet) {
    const struct {
        std::string in;
        std::vector<Want> out;
    } cases[] = {
        {"<i>a<font size=5>b</i>c</font>d", {{"a", I}, {"b", I, 0, 18}, {"c", 0, 0, 18}, {"d"}}},
        {"<b><font color=red>W:</b> t</font> rest", {{"W:", B, 1}, {" t", 0, 1}, {" rest"}}},
        {"<font color=red><b>a</font>b</b>c", {{"a", B, 1}, {"b", B}, {"c"}}},
        // The link goes on to its end tag, which then writes its target.
        {"<font color=red><a href=\"u\">l</font>m</a>n", {{"l", L, 1}, {"m", L}, {"u", H}, {"n"}}},
        {"<a href=\"u\"><font color=red>l</a>m</font>n", {{"l", L, 1}, {"u", H, 1}, {"m", 0, 1}, {"n"}}},
        {"<font size=5><font color=blue>x</font>y</font>z", {{"x", 0, 1, 18}, {"y", 0, 0, 18}, {"z"}}},
        {"<b>x</font>y</b>z", {{"xy", B}, {"z"}}},   // an end tag without its start changes nothing
    };
    for (const auto& c : cases) {
        Read r(c.in);
        r.run();
        ASSERT_EQ(r.count(), 1) << c.in;
        EXPECT_EQ(seen(r.par(0)), c.out) << c.in;
    }
}

// A font opened inside a heading and closed after it: the text between the two and after
// them has the attribute the heading ended with, not the heading's size.
TEST(HTMLReaderMarkup, FontsOpenedInAHeadingEndWithIt) {
    const struct {
        std::string in;
        std::vector<Want> heading, after;
    } cases[] = {
        {"<h1>a<font color=red>b</h1>c</font>d", {{"a", 0, 0, 22}, {"b", 0, 1, 22}}, {{"cd"}}},
        {"<h2><font size=7>T</h2>c</font>d", {{"T", B, 0, 36}}, {{"cd"}}},
        {"<font color=blue><h2><font color=red>T</h2>c</font>more</font>x", {{"T", B, 2, 15}},
         {{"cmore", 0, 1}, {"x"}}},
        {"<h3>a<pre>b</h3>c</pre>d", {{"a", I, 0, 15}, {"b", 0, 0, 10}}, {{"cd"}}},
        {"<font size=5><h2>T</h2>c</font>d", {{"T", B, 0, 15}}, {{"c", 0, 0, 18}, {"d"}}},
    };
    for (const auto& c : cases) {
        Read r(c.in);
        r.run();
        ASSERT_EQ(r.count(), 2) << c.in;
        EXPECT_EQ(seen(r.par(0)), c.heading) << c.in;
        EXPECT_EQ(seen(r.par(1)), c.after) << c.in;
    }
}

// A list after a line break that is not in a list: the items are paragraphs of their own, the
// text before them gets no number, and no number becomes text at a save.
TEST(HTMLReaderMarkup, AListAfterALineBreakStartsItsOwnParagraphs) {
    const struct {
        std::string in;
        std::vector<std::string> out;   // as the reader gives it
    } cases[] = {
        {"a<br><ul><li>x</ul>", {"a\n", "l\tx"}},
        {"<br><ul><li>x<li>y</ul>", {"\n", "l\tx", "l\ty"}},
        {"<ol><li>a</ol>b<br>\r\n<ol><li>c</ol>", {"1.\ta", "b\n", "1.\tc"}},
        {"<ul><li>a<br><li>b</ul>", {"l\ta", "l\tb"}},   // a break inside a list: as before
    };
    for (const auto& c : cases) {
        Read r(c.in);
        r.run();
        EXPECT_EQ(r.texts(), c.out) << c.in;
    }

    auto doc = openPage("<p>Steps:<br><ol><li>one<li>two</ol>");
    const std::vector<std::string> texts = parTexts(doc->FirstPar);
    ASSERT_EQ(texts, (std::vector<std::string>{"Steps:\n", "1.\tone", "2.\ttwo"}));
    EXPECT_EQ(doc->FirstPar->Numbering, 0);
    const std::string page = htmlpages::pageOf(*doc);
    auto back = openPage(page);
    EXPECT_EQ(parTexts(back->FirstPar), texts);
    EXPECT_EQ(htmlpages::pageOf(*back), page);
}

// The paragraph the last line end of a preformatted block opened holds what follows the
// block, which wraps as any paragraph; the block's own lines do not.
TEST(HTMLReaderMarkup, TextAfterAPreformattedBlockWraps) {
    Read r("<pre>a\r\n  b\r\n</pre>after the block");
    r.run();
    ASSERT_EQ(r.texts(), (std::vector<std::string>{"a", "  b", "after the block"}));
    EXPECT_TRUE(r.par(0)->Flags & parNoWordWrap);
    EXPECT_TRUE(r.par(1)->Flags & parNoWordWrap);
    EXPECT_FALSE(r.par(2)->Flags & parNoWordWrap);
    EXPECT_EQ(seen(r.par(2)), (std::vector<Want>{{"after the block"}}));

    Read last("<pre>a\r\nb</pre>");
    last.run();
    ASSERT_EQ(last.texts(), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(last.par(1)->Flags & parNoWordWrap);
}

// A page that says it is UTF-8 (a byte-order mark, or a meta tag naming the character set)
// gives each character its code-page byte; one the code page lacks gives nothing, as its
// numeric reference does. A page that says nothing keeps its bytes.
TEST(HTMLReaderMarkup, UTF8PagesGiveCodePageCharacters) {
    const std::string ko = "\xE0\xB8\x81", kho = "\xE0\xB8\x82";   // U+0E01, U+0E02
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"\xEF\xBB\xBF" "abc", "abc"},
        {"\xEF\xBB\xBF" + ko + " " + kho, "\xA1 \xA2"},
        {"<meta charset=\"utf-8\"><p>" + ko + kho + " x</p>", "\xA1\xA2 x"},
        {"<META CHARSET=UTF8>" + ko, "\xA1"},
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\xE2\x80\x9Cq\xE2\x80\x9D \xE2\x82\xAC",
         "\x93q\x94 \x80"},
        {"<meta http-equiv=content-type content=text/html;charset=utf-8>caf\xC3\xA9!", "caf!"},
        {"<meta charset=utf-8>&" + ko + " &amp;" + kho, "&\xA1 &\xA2"},
        // Bytes that form no sequence stay as they are.
        {"<meta charset=utf-8>\xA1\xC3x\xE0\xB8", "\xA1\xC3x\xE0\xB8"},
        {"<meta charset=utf-8>\xC0\x80\xED\xA0\x80", "\xC0\x80\xED\xA0\x80"},
        // No declaration, or another character set: the bytes of the page.
        {ko, ko},
        {"<meta charset=windows-874>\xA1\xA2", "\xA1\xA2"},
        {"<meta http-equiv=refresh content=\"5; charset=utf-8\">" + ko, ko},
    };
    for (const auto& c : cases) {
        Read r(c.in);
        r.run();
        EXPECT_EQ(r.texts(), std::vector<std::string>{c.out}) << testing::PrintToString(c.in);
    }

    Read title("<meta charset=utf-8><title>" + ko + " " + kho + "</title>x");
    title.run();
    EXPECT_EQ(title.doc->Header.Title, "\xA1 \xA2");
    // A title before the meta tag, as older pages have it.
    Read before("<head><title>" + ko + "\xA1" + kho + "</title><meta http-equiv=Content-Type content=\"text/html; charset=utf-8\">"
                "</head>" + ko);
    before.run();
    EXPECT_EQ(before.doc->Header.Title, "\xA1\xA1\xA2");
    EXPECT_EQ(before.texts(), std::vector<std::string>{"\xA1"});
    // A text read into a document keeps the document's title when the page has none.
    Read kept("<meta charset=utf-8>" + ko);
    kept.doc->Header.Title = ko;
    kept.run();
    EXPECT_EQ(kept.doc->Header.Title, ko);

    // A sequence across the end of the reader's buffer.
    const std::string head = "<meta charset=utf-8>";
    const std::string pad(static_cast<std::size_t>(TWPCustomTextReader::InBufferSize) - head.size() - 1, 'a');
    Read split(head + pad + ko + "z");
    split.run();
    ASSERT_EQ(split.count(), 1);
    const std::string text = split.texts()[0];
    EXPECT_EQ(text.size(), pad.size() + 2);
    EXPECT_EQ(text.substr(std::min(text.size(), pad.size())), "\xA1z");
    EXPECT_EQ(text.find_first_not_of('a'), pad.size());
}

// A page in UTF-16 (a byte-order mark of either order) is no page of single bytes: what the
// reader makes of it is its markup as text. The read fails, so that no save of that text can
// pass for the page; a page of single bytes that starts with the same two bytes as letters
// has no such mark and reads as before.
TEST(HTMLReaderMarkup, UTF16PagesFailTheRead) {
    using namespace std::string_literals;
    const struct {
        std::string in;
        bool fails;
    } cases[] = {
        {"\xFF\xFE<\0p\0>\0a\0<\0/\0p\0>\0"s, true},
        {"\xFE\xFF\0<\0p\0>\0a\0<\0/\0p\0>"s, true},
        {"\xFF\xFE"s, true},
        {"<p>\xFF\xFE</p>"s, false},
        {"\xFF<p>a</p>"s, false},
        {"\xEF\xBB\xBF<p>a</p>"s, false},
    };
    for (const auto& c : cases) {
        Read r(c.in);
        EXPECT_EQ(r.reader.ReadText(&r.stream, r.chain) != 0, c.fails) << testing::PrintToString(c.in);
    }
    // Through the frame, as the program opens a file.
    WPRegisterAllClasses();
    auto t = TWPRTFText::Create<TWPRTFTextIo>();
    t->TextLoadFormat = "HTML";
    TMemoryStream page("\xFF\xFE<\0p\0>\0a\0"s);
    t->LoadFromStream(page);
    EXPECT_NE(t->IOResult, 0);
}

}  // namespace
