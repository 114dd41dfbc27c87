// Paragraph borders, grid lines and table-line rules of painted lines.
#include <gtest/gtest.h>

#include "PaintFixture.h"

namespace {

class PaintBorders : public PaintFixture {
protected:
    // The strokes of one painted line (the text draws none).
    std::vector<TDrawCall> BorderStrokes(PTParagraph p, PTLine l) {
        PaintOnly(p, l);
        return Strokes();
    }
    static bool Horizontal(const TDrawCall& s) { return s.Points.front().Y == s.Points.back().Y; }
    static std::vector<TDrawCall> Only(const std::vector<TDrawCall>& all, bool horizontal) {
        std::vector<TDrawCall> out;
        for (const TDrawCall& s : all)
            if (Horizontal(s) == horizontal) out.push_back(s);
        return out;
    }
};

TEST_F(PaintBorders, BoxSidesLieOnTheParagraphBoundsAndTheBottomAboveTheLineEnd) {
    PTParagraph p = One("ab", Plain());
    p->BorderSides = brdOn | brdBox;
    const auto strokes = BorderStrokes(p, p->FirstLine);
    ASSERT_EQ(strokes.size(), 4u);
    const auto h = Only(strokes, true), v = Only(strokes, false);
    ASSERT_EQ(h.size(), 2u);
    ASSERT_EQ(v.size(), 2u);
    // Bottom first, then top, left, right; the right side one pixel inside the bound.
    EXPECT_EQ(h[0].Points.front(), (TPoint{0, 15}));
    EXPECT_EQ(h[0].Points.back(), (TPoint{199, 15}));
    EXPECT_EQ(h[1].Points.front(), (TPoint{0, 0}));
    EXPECT_EQ(v[0].Points.front(), (TPoint{0, 0}));
    EXPECT_EQ(v[1].Points.front(), (TPoint{199, 0}));
    EXPECT_EQ(v[1].Points.back(), (TPoint{199, 16}));
    for (const TDrawCall& s : strokes) {
        EXPECT_EQ(s.State.Pen.Color, clBlack);
        EXPECT_EQ(s.State.Pen.Style, psSolid);
    }
}

TEST_F(PaintBorders, WidthFollowsTheResolutionAndHairlinesStayThin) {
    struct Case {
        int ppi;
        std::uint8_t style;
        std::int32_t width;
    };
    for (const Case c : {Case{96, 0, 2}, Case{144, 0, 3}, Case{96, brsHairline, 1}}) {
        Dev.SetPixelsPerInch(c.ppi, c.ppi);
        SetUp();
        PTParagraph p = One("ab", Plain());
        p->BorderSides = brdOn | brdBox | brdDouble;
        p->BorderWidth = 30;
        p->BorderStyle = c.style;
        const auto h = Only(BorderStrokes(p, p->FirstLine), true);
        ASSERT_EQ(h.size(), 4u) << c.ppi;
        EXPECT_EQ(h[0].State.Pen.Width, c.width) << c.ppi;
        // The double line lies D = 2 W inside.
        EXPECT_EQ(h[0].Points.front().Y - h[1].Points.front().Y, 2 * c.width) << c.ppi;
        EXPECT_EQ(h[1].Points.front().X, 2 * c.width) << c.ppi;
    }
    Dev.SetPixelsPerInch(96, 96);
}

TEST_F(PaintBorders, ConsecutiveBorderedParagraphsFormOneBox) {
    auto pars = Build({"one", "two"});
    for (PTParagraph p : pars) p->BorderSides = brdOn | brdTop | brdBottom | brdLeft | brdRight;
    auto first = Only(BorderStrokes(pars[0], pars[0]->FirstLine), true);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].Points.front().Y, 0);        // top only
    auto second = Only(BorderStrokes(pars[1], pars[1]->FirstLine), true);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].Points.front().Y, 31);      // bottom only

    // The group ends with the first: two boxes.
    pars[0]->BorderSides |= brdGroupEnd;
    EXPECT_EQ(Only(BorderStrokes(pars[0], pars[0]->FirstLine), true).size(), 2u);
    EXPECT_EQ(Only(BorderStrokes(pars[1], pars[1]->FirstLine), true).size(), 2u);
    pars[0]->BorderSides &= ~brdGroupEnd;
    // A page starting between them closes the first box too.
    pars[1]->FirstLine->Flags |= lnPageStart;
    T->OptionFlags |= wpoHidePageBreaks;
    EXPECT_EQ(Only(BorderStrokes(pars[0], pars[0]->FirstLine), true).size(), 2u);
    EXPECT_EQ(Only(BorderStrokes(pars[1], pars[1]->FirstLine), true).size(), 2u);
}

TEST_F(PaintBorders, GridLinesAndGreyTablesColourTheSides) {
    PTParagraph p = One("ab", Plain());
    p->Flags |= parTableCell;
    T->ViewOptions |= wpShowGridlines;
    auto strokes = BorderStrokes(p, p->FirstLine);
    ASSERT_EQ(strokes.size(), 4u);
    for (const TDrawCall& s : strokes) {
        EXPECT_EQ(s.State.Pen.Color, clBtnShadow);
        EXPECT_EQ(s.State.Pen.Style, psDot);
        EXPECT_EQ(s.State.Pen.Width, 1);
    }
    // Not on a printed page.
    T->OptionFlags |= wpoRenderingPage;
    EXPECT_TRUE(BorderStrokes(p, p->FirstLine).empty());
    T->OptionFlags &= ~wpoRenderingPage;

    T->ViewOptions = wpGrayTables;
    p->BorderSides = brdOn | brdBox;
    strokes = BorderStrokes(p, p->FirstLine);
    ASSERT_EQ(strokes.size(), 4u);
    // Bottom, top, left, right.
    EXPECT_EQ(strokes[0].State.Pen.Color, clWhite);
    EXPECT_EQ(strokes[1].State.Pen.Color, clBtnShadow);
    EXPECT_EQ(strokes[2].State.Pen.Color, clBtnShadow);
    EXPECT_EQ(strokes[3].State.Pen.Color, clWhite);
}

TEST_F(PaintBorders, TableLineRulesStandAtTheParagraphsTabStops) {
    PTParagraph p = One("ab", Plain());
    const int slot = T->Header.AddTab(1440, 0);   // 96 px
    T->Header.RecalcPixels();
    p->TabSet |= TabBit(slot);
    p->BorderSides = brdOn | brdTop;
    p->BorderStyle = brsTableLine;
    T->HorzScroll = -10;
    const auto v = Only(BorderStrokes(p, p->FirstLine), false);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].Points.front(), (TPoint{96 - 10 - 3, 2}));   // below the top side's gap
    EXPECT_EQ(v[0].Points.back(), (TPoint{83, 16}));
    // And a rule under the line, since no bottom side was drawn.
    const auto h = Only(BorderStrokes(p, p->FirstLine), true);
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[1].Points.front().Y, 15);
    // The editor's left margin moves the rules with the text and its tabs.
    T->OriginX = 20;
    const auto m = Only(BorderStrokes(p, p->FirstLine), false);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].Points.front().X, 20 + 96 - 10 - 3);
}

}  // namespace
