// The RTF the writer gives as another program would read it: cell edges in order, and the
// document read back from it by our reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RTFTestDocs.h"
#include "RtfReaderSupport.h"
#include "engine/WPRtfTxt.h"

using namespace rtftest;

namespace {

// The numbers after every "\word" of the text, in order.
std::vector<long> numbersOf(const std::string& rtf, const std::string& word) {
    std::vector<long> v;
    const std::string key = "\\" + word;
    for (std::size_t at = rtf.find(key); at != std::string::npos; at = rtf.find(key, at + 1)) {
        const std::size_t n = at + key.size();
        if (n < rtf.size() && (rtf[n] == '-' || std::isdigit(static_cast<unsigned char>(rtf[n]))))
            v.push_back(std::stol(rtf.substr(n)));
    }
    return v;
}

std::vector<int> cellWidths(TWPRTFTextIo& t) {
    std::vector<int> w;
    for (PTParagraph p = t.FirstPar; p; p = p->Next)
        if (p->Flags & parTableCell) w.push_back(t.GetParObjectTable(p)->CellWidth);
    return w;
}

// A table narrower than the text, or set in from the left, on a page whose margins were
// then widened: the row has less room than its own offsets take. Its edges must still run
// left to right from the row's left side, and the cells keep their shares when read again.
TEST(RtfWriterOutput, CellEdgesStayInOrderWhenThePageLeavesTheRowNoRoom) {
    struct Case {
        const char* table;          // the row as another program wrote it
        std::int32_t margins;       // left and right margin set afterwards
    };
    const Case cases[] = {
        {"\\trleft200\\cellx2000\\cellx4000\\cellx4500", 5000},     // room on the right
        {"\\trleft0\\cellx1000\\cellx4000\\cellx5000", 4500},       // 1:3:1
        {"\\trleft6000\\cellx7000\\cellx9000\\cellx9500", 2000},    // set in past the new width
        {"\\trleft200\\cellx2000\\cellx4000\\cellx4500", 6120},     // no text width at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        Loaded before(std::string("{\\rtf1\\paperw12240\\margl1440\\margr1440{\\pard\\trowd") + c.table +
                      "\\intbl{a\\cell}\\intbl{b\\cell}\\intbl{c\\cell}\\row}end}");
        ASSERT_EQ(before.result(), 0);
        const std::vector<int> shares = cellWidths(*before.t);
        before.t->Header.SetLeftMargin(c.margins);
        before.t->Header.SetRightMargin(c.margins);
        const std::string rtf = rtfOf(*before.t);
        const std::vector<long> left = numbersOf(rtf, "trleft"), edges = numbersOf(rtf, "cellx");
        ASSERT_EQ(left.size(), 1u) << rtf;
        ASSERT_EQ(edges.size(), numbersOf(c.table, "cellx").size()) << rtf;
        long previous = left[0];
        for (const long e : edges) {
            EXPECT_GT(e, previous) << rtf;
            previous = e;
        }
        Loaded after(rtf);
        ASSERT_EQ(after.result(), 0);
        EXPECT_EQ(after.texts(), before.texts());
        const std::vector<int> back = cellWidths(*after.t);
        ASSERT_EQ(back.size(), shares.size());
        for (std::size_t i = 0; i < shares.size(); ++i) EXPECT_NEAR(back[i], shares[i], 1) << i << "\n" << rtf;
    }
}

// A list item and then paragraphs without numbering, the first of them in a group of its own
// (a table cell, a shaded, tabbed or bordered paragraph): a reader takes the numbering back
// at that group's end, so the paragraphs after it must still be told they have none.
TEST(RtfWriterOutput, NumberingEndsAlsoAfterAParagraphInAGroupOfItsOwn) {
    using rtfdocs::P;
    WPRegisterAllClasses();
    const P item = P("item").numbering(0x61), plain("after");
    struct Case {
        const char* name;
        std::vector<P> pars;
    };
    const Case cases[] = {
        {"cell", {item, P("cell").cell(0, 0, 255), plain, plain}},
        {"shaded", {item, P("shaded").shading(0x21, 50), plain, plain}},
        {"tabs", {item, P("tabbed").tabs(1), plain, plain}},
        {"border", {item, P("boxed").border(brdOn | brdBox, 5), plain, plain}},
        {"shaded in border", {item, P("both").border(brdOn | brdBox, 5).shading(0x21, 50), P("x").border(brdOn | brdBox, 5), plain}},
        {"cells of two rows", {item, P("c1").cell(0, 0, 255), P("c2").cell(0, 0, 255), item, P("c3").cell(0, 0, 255), plain}},
        {"numbered cell", {P("n").cell(0, 0, 255).numbering(0x61), plain, item, plain}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = rtfdocs::makeDoc(c.pars, [](TWPRTFTextIo& t) {
            t.Header.TabPos[0] = 720;
            t.Header.FontNames[1] = "WingDings";
        });
        const std::string rtf = rtfOf(*doc);
        Loaded back(rtf);
        ASSERT_EQ(back.result(), 0);
        std::vector<int> want, got;
        for (PTParagraph p = doc->FirstPar; p; p = p->Next) want.push_back(p->Numbering);
        for (PTParagraph p = back.first(); p; p = p->Next) got.push_back(p->Numbering);
        // A table at the end is followed by the paragraph a text always has after it.
        if (got.size() == want.size() + 1) got.pop_back();
        EXPECT_EQ(got, want) << rtf;
    }
}

// Tab stops of a cell are its own: the cells after it in the row, and the first cell of the
// next row, have none unless they were given them.
TEST(RtfWriterOutput, TabStopsOfACellStayInThatCell) {
    using rtfdocs::P;
    WPRegisterAllClasses();
    const auto cell = [](std::uint16_t row, TTabSet tabs) { return P("c").cell(row, 0, 85).tabs(tabs); };
    constexpr std::uint16_t first = parCellHasNext, middle = parCellHasPrev | parCellHasNext, last = parCellHasPrev;
    const std::vector<std::vector<TTabSet>> cases = {
        {1, 0, 0},            // the first cell only
        {0, 2, 0},            // the middle one
        {0, 0, 3, 0, 0, 0},   // the last cell of a row, then a row without
        {1, 1, 0, 2, 0, 2},   // shared by two, then others
    };
    for (const auto& tabs : cases) {
        std::vector<P> pars;
        for (std::size_t i = 0; i < tabs.size(); ++i) pars.push_back(cell(i % 3 == 0 ? first : i % 3 == 1 ? middle : last, tabs[i]));
        pars.push_back(P("after"));
        auto doc = rtfdocs::makeDoc(pars, [](TWPRTFTextIo& t) {
            t.Header.TabPos[0] = 720;
            t.Header.TabPos[1] = 1440;
        });
        const std::string rtf = rtfOf(*doc);
        Loaded back(rtf);
        ASSERT_EQ(back.result(), 0);
        // The stops of each paragraph by position.
        const auto stops = [](TWPRTFText& t) {
            std::vector<std::vector<int>> all;
            for (PTParagraph p = t.FirstPar; p; p = p->Next) {
                std::vector<int> s;
                for (int k = 0; k < WPTabCount; ++k)
                    if (p->TabSet & TabBit(k)) s.push_back(t.Header.TabPos[static_cast<std::size_t>(k)]);
                std::sort(s.begin(), s.end());
                all.push_back(s);
            }
            return all;
        };
        EXPECT_EQ(stops(*back.t), stops(*doc)) << rtf;
    }
}

// Tab stops that change inside a shaded paragraph's or a bordered block's groups: every
// paragraph reads back with its own stops, borders and shading. A group opened without
// stops takes those of the group around it, so that one has to end first.
TEST(RtfWriterOutput, TabStopsChangingAroundShadingAndBordersComeBackAsTheyWere) {
    using rtfdocs::P;
    WPRegisterAllClasses();
    const std::uint8_t box = brdOn | brdBox;
    struct Case {
        const char* name;
        std::vector<P> pars;
    };
    const Case cases[] = {
        {"after a shaded one", {P("a").tabs(1), P("b").tabs(1).shading(0x21, 50), P("c"), P("d")}},
        {"other stops after a shaded one", {P("a").tabs(1), P("b").tabs(1).shading(0x21, 50), P("c").tabs(2)}},
        {"a border begun with stops", {P("a").tabs(1), P("b").tabs(1).border(box, 5), P("c").border(box, 5), P("d")}},
        {"a border then other stops", {P("a").tabs(1), P("b").tabs(1).border(box, 5), P("c").tabs(2).border(box, 5), P("d")}},
        {"stops inside a border", {P("a").border(box, 5), P("b").tabs(1).border(box, 5), P("c").border(box, 5)}},
        {"shaded in a border", {P("a").tabs(1).border(box, 5), P("b").tabs(1).border(box, 5).shading(0x21, 50),
                                P("c").border(box, 5), P("d")}},
        {"a border after a bordered cell", {P("x").cell(0, 0, 255).border(box | brdTop | brdBottom | brdLeft | brdRight, 5), P("a").border(box, 5), P("b").border(box, 5)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<P> pars = c.pars;
        for (std::size_t i = 0; i + 1 < pars.size(); ++i)
            if ((pars[i].f.BorderSides & brdOn) && !(pars[i + 1].f.BorderSides & brdOn)) pars[i].f.BorderSides |= brdGroupEnd;
        auto doc = rtfdocs::makeDoc(pars, [](TWPRTFTextIo& t) {
            t.Header.TabPos[0] = 720;
            t.Header.TabPos[1] = 1440;
        });
        const std::string rtf = rtfOf(*doc);
        Loaded back(rtf);
        ASSERT_EQ(back.result(), 0);
        const auto view = [](TWPRTFText& t) {
            std::vector<std::string> all;
            for (PTParagraph p = t.FirstPar; p; p = p->Next) {
                std::string s = std::string(p->FirstLine->Str()) + " tabs";
                for (int k = 0; k < WPTabCount; ++k)
                    if (p->TabSet & TabBit(k)) s += " " + std::to_string(t.Header.TabPos[static_cast<std::size_t>(k)]);
                s += " border " + std::to_string(p->BorderSides & ~brdGroupEnd) + " shading " + std::to_string(p->ShadingColors);
                all.push_back(s);
            }
            return all;
        };
        EXPECT_EQ(view(*back.t), view(*doc)) << rtf;
    }
}

// Copied from inside a bordered block (from its second paragraph on), the paragraphs still
// have their border when pasted.
TEST(RtfWriterOutput, ASelectionFromInsideABorderedBlockKeepsTheBorder) {
    using rtfdocs::P;
    WPRegisterAllClasses();
    const std::uint8_t box = brdOn | brdBox;
    auto doc = rtfdocs::makeDoc({P("a").border(box, 5), P("b").border(box, 5), P("c").border(box | brdGroupEnd, 5), P("d")});
    for (int from = 1; from <= 2; ++from) {
        SCOPED_TRACE(from);
        const PTParagraph start = nth(doc->FirstPar, from), end = nth(doc->FirstPar, 3);
        doc->SelStartPar = start;
        doc->SelStartLine = start->FirstLine;
        doc->SelStartPos = 0;
        doc->SelEndPar = end;
        doc->SelEndLine = end->FirstLine;
        doc->SelEndPos = 1;
        TMemoryStream out;
        doc->TextSaveFormat = "RTF";
        doc->SaveSelectionToStream(out);
        ASSERT_EQ(doc->IOResult, 0);
        Loaded back(out.AsString());
        ASSERT_EQ(back.result(), 0);
        std::vector<int> want, got;
        for (PTParagraph p = start; p; p = p->Next) want.push_back(p->BorderSides & brdBox);
        for (PTParagraph p = back.first(); p; p = p->Next) got.push_back(p->BorderSides & brdBox);
        EXPECT_EQ(got, want) << out.AsString();
    }
}

}  // namespace
