// Pages written by other programs, read as a user opens them: the text the document gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/formats/HTMLReaderSupport.h"

namespace {

using namespace htmlread;

// Scripts and style sheets: none of their text reaches the document, and the markup they
// hold as text starts no paragraph and changes no attribute.
TEST(HTMLReaderPages, ScriptAndStyleTextIsNotShown) {
    const struct {
        std::string in;
        std::vector<std::string> out;
    } cases[] = {
        {"<HEAD><TITLE>T</TITLE><SCRIPT>var a = 1 < 2;</SCRIPT><STYLE>p { color: red }</STYLE></HEAD>x", {"x"}},
        {"<script>document.write('<p>x</p><table><tr><td>c');</script>y", {"y"}},
        {"<style type=text/css><!-- p { margin: 0 } --></style>z", {"z"}},
        {"<script><!-- var s = '-->'; --></script>w", {"w"}},
        {"a <script src=x.js></script> b", {"a b"}},
        {"<Script>if (a</b) f();</sCrIpT >c", {"c"}},
        {"<script>x = '</scripts>';</script/>d", {"d"}},         // only the element's own end tag ends it
        {"<p>one</p><script>f('<p>two</p>')", {"one"}},             // never closed: to the end of the page
        {"<p>e<style>p{}</style", {"e"}},
        {"<scripts>s</scripts> <styles>t</styles>", {"s t"}},     // other tags are ordinary unknown tags
    };
    for (const auto& c : cases) {
        Read r(c.in);
        r.run();
        EXPECT_EQ(r.texts(), c.out) << c.in;
        EXPECT_EQ(r.doc->Header.Title.find("var"), std::string::npos) << c.in;
    }
    // The table's column count does not see the cells a script writes.
    Read table("<table><tr><td>a</td><script>document.write('<td>x</td>')</SCRIPT ><td>b</td></tr></table>");
    table.run();
    EXPECT_EQ(table.texts(), (std::vector<std::string>{"a", "b", ""}));
    ASSERT_NE(cellOf(table.par(0)), nullptr);
    EXPECT_EQ(cellOf(table.par(0))->CellWidth, 127);

    Read r("<b>a<script>'</b>'</script>b</b>c");
    r.run();
    const auto runs = runsOf(r.par(0));
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "ab");
    EXPECT_TRUE(runs[0].attr.Style & afsBold);
    EXPECT_EQ(runs[1].text, "c");
    EXPECT_FALSE(runs[1].attr.Style & afsBold);
}

// A "<" that cannot open a tag (a blank or "=" follows) is text, and the text after it
// stays; in a table it does not hide the next cell from the column count.
TEST(HTMLReaderPages, LessThanBeforeBlankIsText) {
    const struct {
        std::string in;
        std::vector<std::string> out;
    } cases[] = {
        {"a < b", {"a < b"}},
        {"x <\r\ny", {"x < y"}},
        {"if a <= b then <b>c</b>", {"if a <= b then c"}},
        {"<p>1 <\t2</p><p>3</p>", {"1 < 2", "3"}},
        {"a<", {"a"}},
    };
    for (const auto& c : cases) {
        Read r(c.in);
        r.run();
        EXPECT_EQ(r.texts(), c.out) << c.in;
    }
    Read bold("if a <= b then <b>c</b>");
    bold.run();
    const auto runs = runsOf(bold.par(0));
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_TRUE(runs[1].attr.Style & afsBold);

    Read table("<table><tr><td>1 < 2<td>b</table>");
    table.run();
    EXPECT_EQ(table.texts(), (std::vector<std::string>{"1 < 2", "b", ""}));
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(table.par(i), nullptr);
        EXPECT_TRUE(table.par(i)->Flags & parTableCell) << i;
        ASSERT_NE(cellOf(table.par(i)), nullptr) << i;
        EXPECT_EQ(cellOf(table.par(i))->CellWidth, 127) << i;
    }
}

// Items whose text stands in paragraphs ("<li><p>", as many programs write lists): the
// text follows the item's number in the item's own paragraph; a further paragraph of the
// item is a paragraph of its own.
TEST(HTMLReaderPages, ParagraphOpeningAListItemIsTheItem) {
    const struct {
        std::string in;
        std::vector<std::string> out;
    } cases[] = {
        {"<ul><li><p>a</p><li><p>b</p></ul>", {"l\ta", "l\tb"}},
        {"<ol><li><p>one</p><p>more</p><li>\n  <P>two</ol>x", {"1.\tone", "more", "2.\ttwo", "x"}},
        {"<ul><li>a<p>b</ul>", {"l\ta", "b"}},
    };
    for (const auto& c : cases) {
        Read r(c.in);
        r.run();
        EXPECT_EQ(r.texts(), c.out) << c.in;
    }
    Read r("<ol><li><p align=center>a</p><li><p>b</ol>");
    r.run();
    ASSERT_EQ(r.count(), 2);
    for (int i = 0; i < 2; ++i) {
        const PTParagraph p = r.par(i);
        EXPECT_EQ(p->Numbering, wp_1 * 16 + 1) << i;
        EXPECT_EQ(p->IndentLeft, r.doc->Header.RoundTabPos(576)) << i;
        EXPECT_EQ(p->IndentFirst, 0) << i;
    }
    EXPECT_EQ(r.par(0)->Align, paralCenter);
    EXPECT_EQ(r.par(1)->Align, paralLeft);
}

// Values in single quotes, as many programs write them: the quotes are no part of the value
// and a blank inside does not end it; a "'" elsewhere in a value stays.
TEST(HTMLReaderPages, SingleQuotedAttributeValues) {
    const struct {
        std::string in;
        std::string target;
        std::string text;
    } cases[] = {
        {"<a href='x.html'>l</a>", "x.html", "lx.html"},
        {"<a title='a b' href = 'y z.html'>l</a>", "y z.html", "ly z.html"},
        {"<a href=\"it's.html\">l</a>", "it's.html", "lit's.html"},
        {"<a href=don't.html>l</a>", "don't.html", "ldon't.html"},
        {"<a href=''>l</a>", "", "l"},
    };
    for (const auto& c : cases) {
        Read r(c.in);
        r.run();
        EXPECT_EQ(r.texts(), std::vector<std::string>{c.text}) << c.in;
        const auto runs = runsOf(r.par(0));
        ASSERT_FALSE(runs.empty()) << c.in;
        if (c.target.empty()) continue;
        ASSERT_EQ(runs.size(), 2u) << c.in;
        EXPECT_TRUE(runs[0].attr.Style & afsHyperLink) << c.in;
        EXPECT_EQ(runs[1].text, c.target) << c.in;
        EXPECT_TRUE(runs[1].attr.Style & afsHidden) << c.in;
    }
    Read r("<font color='red' size='5'>a</font>");
    r.run();
    const auto runs = runsOf(r.par(0));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].attr.Size, 18);
    EXPECT_EQ(runs[0].attr.Colors & 15, 1);
    EXPECT_EQ(ColorToRGB(r.doc->Header.Colors[1]), static_cast<TColor>(0x0000FF));
}

}  // namespace
