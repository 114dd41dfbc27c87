// One line on the recording device: selection, runs, widths of tabs, blanks and hidden text,
// raised runs, decorations, page-break and paragraph marks, borders.
#include <gtest/gtest.h>

#include "PaintFixture.h"

namespace {

class PaintLine : public PaintFixture {
protected:
    TAttr Style(std::uint32_t style) const {
        TAttr a = Plain();
        a.Style = style;
        return a;
    }

    // Both ends lie in the same line and `to` is exclusive: 2 to 5 selects characters 2, 3 and 4.
    // SelState is set to 3 by hand before painting; the paint keeps it for a partly selected line
    // and turns it into 2 where the line counts as wholly selected.
    void Select(PTParagraph p, PTLine l, int from, int to) {
        T->SelStartPar = T->SelEndPar = p;
        T->SelStartLine = T->SelEndLine = l;
        T->SelStartPos = from;
        T->SelEndPos = to;
        l->SelState = 3;
    }

    // Counts bytes, which equals characters here because the tests that use it paint plain ASCII
    // text.
    static std::vector<int> RunLengths(const std::vector<TDrawCall>& texts) {
        std::vector<int> out;
        for (const TDrawCall& c : texts) out.push_back(static_cast<int>(c.Text.size()));
        return out;
    }
};

TEST_F(PaintLine, SelectionMarksItsCharactersAndDrawsThemHighlighted) {
    PTParagraph p = One("abcdefgh", Plain());
    PTLine l = p->FirstLine;
    Select(p, l, 2, 5);
    PaintOnly(p, l);
    for (int i = 0; i < 8; ++i) EXPECT_EQ((l->Attrs[i].Style & afsIsMarked) != 0, i >= 2 && i < 5) << i;
    EXPECT_EQ(l->SelState, 3);
    const auto texts = Texts();
    ASSERT_EQ(TextStrings(), (std::vector<std::string>{"ab", "cde", "fgh"}));
    EXPECT_TRUE(texts[1].Opaque);
    EXPECT_EQ(texts[1].BkColor, clHighlight);
    EXPECT_EQ(texts[1].State.TextColor, clHighlightText);
    // Characters 2 to 4 span 2 * 10 = 20 to 5 * 10 = 50 px, and the highlight fills the whole line
    // height, not just the glyphs.
    EXPECT_EQ(texts[1].OpaqueRect, (TRect{20, 0, 50, 16}));
    EXPECT_NE(texts[2].BkColor, clHighlight);

    // Hidden selection: nothing marked, nothing highlighted.
    T->OptionFlags |= wpoHideSelection;
    // The same line is painted again without a new layout, so this paint has to take away the
    // marks the first one left in Attrs. The text then falls back into a single run.
    PaintOnly(p, l);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(l->Attrs[i].Style & afsIsMarked, 0u) << i;
    EXPECT_EQ(TextStrings(), (std::vector<std::string>{"abcdefgh"}));
}

TEST_F(PaintLine, EndsBeyondTheLineAreLimitedToIt) {
    PTParagraph p = One("abcd", Plain());
    PTLine l = p->FirstLine;
    // The end position 400 is cut to the four characters of the line, so 1, 2 and 3 are marked.
    Select(p, l, 1, 400);
    PaintOnly(p, l);
    for (int i = 0; i < 4; ++i) EXPECT_EQ((l->Attrs[i].Style & afsIsMarked) != 0, i >= 1) << i;
    EXPECT_EQ(l->Attrs[4].Style & afsIsMarked, 0u);   // the line end entry is untouched
}

TEST_F(PaintLine, WhollySelectedLineStateInRichAndPlainText) {
    for (bool plain : {false, true}) {
        SCOPED_TRACE(plain ? "plain" : "rich");
        SetUp();
        if (plain) T->SetMemoryFormat(fmPlainText);
        auto pars = Build({"first", "middle", "last"});
        PTLine l = pars[1]->FirstLine;
        // The selection starts in the line before and ends in the line after, so the middle line
        // is covered without holding either end. That is what moves its state from 3 to 2, in both
        // text formats.
        T->SelStartPar = pars[0];
        T->SelStartLine = pars[0]->FirstLine;
        T->SelStartPos = 1;
        T->SelEndPar = pars[2];
        T->SelEndLine = pars[2]->FirstLine;
        T->SelEndPos = 2;
        l->SelState = 3;
        PaintOnly(pars[1], l);
        EXPECT_EQ(l->SelState, 2);
        const auto texts = Texts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].BkColor, clHighlight);
    }
}

TEST_F(PaintLine, SelectionEndingAtACellEndKeepsTheLineWhole) {
    for (bool cell : {true, false}) {
        SCOPED_TRACE(cell ? "cell" : "paragraph");
        SetUp();
        T->SetMemoryFormat(fmPlainText);
        auto pars = Build({"abc"});
        if (cell) pars[0]->Flags |= parTableCell;
        PTLine l = pars[0]->FirstLine;
        Select(pars[0], l, 0, 3);
        PaintOnly(pars[0], l);
        // The selection ends after the last character in both cases. In a table cell that counts
        // as the whole line, giving 2; in an ordinary paragraph the line stays partly selected,
        // giving 3.
        EXPECT_EQ(l->SelState, cell ? 2 : 3);
    }
}

TEST_F(PaintLine, RunsAreCutAtOneHundredCharactersAndAtTabs) {
    // 250 characters need 2500 px, so the width of 5000 keeps them in one line and the cuts seen
    // are those of painting, not of wrapping.
    SetWrapWidth(5000);
    PTParagraph p = One(std::string(250, 'x'), Plain());
    PaintOnly(p, p->FirstLine);
    EXPECT_EQ(RunLengths(Texts()), (std::vector<int>{100, 100, 50}));

    p = One("ab\tcd", Plain());
    PaintOnly(p, p->FirstLine);
    // A tab ends the run before it and opens the next one, which is why the blank stands in front
    // of "cd" and not after "ab".
    EXPECT_EQ(TextStrings(), (std::vector<std::string>{"ab", " cd"}));   // the tab drawn as a blank
    EXPECT_TRUE(Strokes().empty());

    T->ViewOptions |= wpShowTAB;
    PaintOnly(p, p->FirstLine);
    // With tabs shown, the arrow takes the tab's place, so the second run starts after the tab and
    // its origin moves right by the tab's width.
    EXPECT_EQ(TextStrings(), (std::vector<std::string>{"ab", "cd"}));
    // The arrow: a shaft half the tab wide in its middle and a head of two strokes.
    const std::int32_t tabLeft = 20, tabW = p->FirstLine->Attrs[2].Width;
    const auto strokes = Strokes();
    ASSERT_EQ(strokes.size(), 3u);
    EXPECT_EQ(strokes[0].Points.front(), (TPoint{tabLeft + tabW / 4, 8}));
    EXPECT_EQ(strokes[0].Points.back(), (TPoint{tabLeft + tabW / 4 + tabW / 2, 8}));
    EXPECT_EQ(Texts()[1].Origin.X, tabLeft + tabW);
}

TEST_F(PaintLine, JustifiedRunsInTwipsModeHoldThreeCharacters) {
    T->ScreenResMode = rm1440;
    T->ScreenWidth = 400;
    T->UpdateResolution();
    PTParagraph p = One("abcdefghij", Plain());
    // Set after the layout, so the line keeps its widths and only the painting sees a justified
    // paragraph. Ten characters then give runs of 3, 3, 3 and 1.
    p->Align = paralBlock;
    PaintOnly(p, p->FirstLine);
    EXPECT_EQ(RunLengths(Texts()), (std::vector<int>{3, 3, 3, 1}));
}

TEST_F(PaintLine, HiddenCharactersAreNeitherDrawnNorAdvancedOver) {
    TAttr a = Plain();
    PTParagraph p = One("abcde", a);
    PTLine l = p->FirstLine;
    l->Attrs[2].Style |= afsHidden;
    // The hidden flag changes the character's width, so the paragraph has to be laid out again
    // before painting; the width of 0 checked below comes from that.
    T->MarkForReformat(p);
    T->ReformatMarked(true);
    l = p->FirstLine;   // wrapping makes new lines
    ASSERT_EQ(l->Attrs[2].Width, 0);
    PaintOnly(p, l);
    EXPECT_EQ(TextStrings(), (std::vector<std::string>{"ab", "de"}));
    // The "d" starts at 20 px, where the hidden "c" would have stood: two visible characters of 10
    // px lie before it.
    EXPECT_EQ(Texts()[1].Origin.X, 20);
}

TEST_F(PaintLine, JustifiedBlanksTakeTheExtraAndTheFirstOnesTheRemainder) {
    PTParagraph p = One("a b c", Plain());
    PTLine l = p->FirstLine;
    l->JustifyFrom = 0;
    // The extra is the blank's advance itself, not an addition to a character's 10 px. With a
    // remainder of 1, the first blank gets 7 + 1 = 8 and the second gets 7.
    l->JustifyExtra = 7;
    l->JustifyRemainder = 1;
    PaintOnly(p, l);
    const auto texts = Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].Advances, (std::vector<std::int32_t>{10, 8, 10, 7, 10}));
}

TEST_F(PaintLine, LeftTabsReachTheNextStopAndKeepTheWidthInCentredText) {
    SetWrapWidth(400);
    PTParagraph p = One("abcd\tx", Plain());
    T->Header.RulerStepPx = 38;   // default stops every 38 px
    PTLine l = p->FirstLine;
    l->Attrs[4].Width = 1;   // painting computes it again
    PaintOnly(p, l);
    // The text before the tab ends at 4 * 10 = 40 px. The next multiple of 38 after it is 76, so
    // the tab is 76 - 40 = 36 px wide, and painting writes that back into the line.
    EXPECT_EQ(l->Attrs[4].Width, 36);
    EXPECT_EQ(Texts()[1].Advances.front(), 36);

    // In centred text the stored width is kept: the 5 set here survives the paint and is also the
    // advance that is drawn.
    p->Align = paralCenter;
    l->Attrs[4].Width = 5;
    PaintOnly(p, l);
    EXPECT_EQ(l->Attrs[4].Width, 5);
    EXPECT_EQ(Texts()[1].Advances.front(), 5);
}

TEST_F(PaintLine, UnderlinePenGrowsWithTheTallestCharacter) {
    struct Case {
        bool plain;
        std::uint16_t height;
        std::int32_t width;
    };
    for (const Case c : {Case{false, 16, 1}, Case{false, 40, 3}, Case{true, 40, 1}}) {
        SetUp();
        if (c.plain) T->SetMemoryFormat(fmPlainText);
        PTParagraph p = One("ab", Style(afsUnderline));
        PTLine l = p->FirstLine;
        if (c.plain) {
            // In plain text the style is taken from CurrentAttr, so the underline is switched on
            // there. The character heights are left alone in this case; only the line becomes 40
            // high.
            T->CurrentAttr.Style = afsUnderline;
        } else {
            for (int i = 0; i < 2; ++i) l->Attrs[i].Height = c.height;
        }
        // A line of 40 px leaves room below the base line, so the underline can stand at its
        // normal place, 2 px under it.
        l->Height = 40;
        PaintOnly(p, l);
        const auto strokes = Strokes();
        ASSERT_EQ(strokes.size(), 1u) << c.height;
        EXPECT_EQ(strokes[0].State.Pen.Width, c.width) << c.height;
        EXPECT_EQ(strokes[0].Points.front().Y, l->BaseLine + 2);
    }
}

TEST_F(PaintLine, UnderlineStaysAboveTheLineBottomAndHyperlinksAreDotted) {
    PTParagraph p = One("ab", Style(afsUnderline | afsHyperLink));
    PTLine l = p->FirstLine;
    l->BaseLine = 15;   // base + 2 would lie below the line
    PaintOnly(p, l);
    const auto strokes = Strokes();
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0].Points.front(), (TPoint{0, 15}));
    EXPECT_EQ(strokes[0].Points.back(), (TPoint{20, 15}));
    EXPECT_EQ(strokes[0].State.Pen.Style, psDot);
}

TEST_F(PaintLine, RaisedAndLoweredRunsLeaveTheBaseLineOnlyWhenItIsHighEnough) {
    struct Case {
        std::uint32_t style;
        std::uint16_t baseLine;
        std::int32_t y;
    };
    for (const Case c : {Case{afsSuper, 13, 10}, Case{afsSub, 13, 14}, Case{afsSuper, 9, 9}}) {
        SetUp();
        PTParagraph p = One("ab", Plain());
        PTLine l = p->FirstLine;
        l->Attrs[1].Style = c.style;
        l->Attrs[1].Ascent = 9;
        l->BaseLine = c.baseLine;
        PaintOnly(p, l);
        const auto texts = Texts();
        // The differing style of the second character cuts the text into two runs, so the first
        // can be checked to keep the plain base line.
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0].Origin.Y, c.baseLine);
        EXPECT_EQ(texts[1].Origin, (TPoint{10, c.y})) << c.style << " " << c.baseLine;
    }
}

TEST_F(PaintLine, ItalicLineEndWidensAndLowCharactersBecomeGreyBoxes) {
    PTParagraph p = One("ab", Style(afsItalic));
    PaintOnly(p, p->FirstLine);
    ASSERT_EQ(Texts().size(), 1u);
    // The two characters end at 20 px; the background reaches 8 px further, to 28, so the slanted
    // end of the last one is covered.
    EXPECT_EQ(Texts()[0].OpaqueRect, (TRect{0, 0, 28, 16}));

    // A limit of 20 lies above the 16 px of the text, so the run is replaced by a filled box over
    // the same widened rectangle.
    T->MinTextHeight = 20;
    PaintOnly(p, p->FirstLine);
    EXPECT_TRUE(Texts().empty());
    bool grey = false;
    for (const TDrawCall& f : Fills()) grey = grey || (f.Color == clBtnShadow && f.Rect == TRect{0, 0, 28, 16});
    EXPECT_TRUE(grey);
}

TEST_F(PaintLine, MisspelledRunGetsShortRedStrokes) {
    PTParagraph p = One("ab", Plain());
    PTLine l = p->FirstLine;
    l->Attrs[0].Style |= afsMisSpelled;
    PaintOnly(p, l);
    std::vector<std::pair<TPoint, TPoint>> got;
    for (const TDrawCall& s : Strokes()) {
        EXPECT_EQ(s.State.Pen.Color, RGB(255, 0, 0));
        got.emplace_back(s.Points.front(), s.Points.back());
    }
    // Strokes start every 3 px on the base line and run 3 px left and 2 px down. Just the first
    // character is flagged, so they start at 2, 5 and 8 and none starts past its 10 px.
    const std::vector<std::pair<TPoint, TPoint>> want = {
        {{2, 13}, {-1, 15}}, {{5, 13}, {2, 15}}, {{8, 13}, {5, 15}}};
    EXPECT_EQ(got, want);
}

TEST_F(PaintLine, PageBreakMarksTellForcedBreaksFromPageStarts) {
    struct Case {
        bool forced, start;
        std::uint32_t options;
        int strokes;
        TPenStyle style;
    };
    // A forced break at a page start is dash-dotted, a page start alone dotted, a forced break
    // alone dashed. The last three cases each set one option that leaves the line without a mark.
    const Case cases[] = {
        {true, true, 0, 1, psDashDot},           {false, true, 0, 1, psDot},
        {true, false, 0, 1, psDash},             {true, true, wpoRenderingPage, 0, psSolid},
        {false, true, wpoHidePageBreaks, 0, psSolid}, {true, false, wpoHideForcedBreaks, 0, psSolid},
    };
    for (const Case& c : cases) {
        SetUp();
        PTParagraph p = One("ab", Plain());
        PTLine l = p->FirstLine;
        // Assigned, not added, so each case runs with exactly the options it names and no default
        // flag can hide a mark.
        T->OptionFlags = c.options;
        if (c.forced) p->Flags |= parPageBreak;
        if (c.start) l->Flags |= lnPageStart;
        PaintOnly(p, l);
        const auto strokes = Strokes();
        ASSERT_EQ(static_cast<int>(strokes.size()), c.strokes) << c.forced << c.start << c.options;
        if (c.strokes == 0) continue;
        EXPECT_EQ(strokes[0].State.Pen.Style, c.style);
        EXPECT_EQ(strokes[0].Points.front(), (TPoint{0, 0}));
        EXPECT_EQ(strokes[0].Points.back(), (TPoint{199, 0}));
    }
}

TEST_F(PaintLine, ParagraphMarkOnlyOnTheLastLineOfOrdinaryParagraphsOnScreen) {
    // 50 px hold five characters, so the text wraps after "aaaa " and the paragraph has a first
    // line that must stay without a mark.
    SetWrapWidth(50);
    T->ViewOptions |= wpShowCR;
    PTParagraph p = One("aaaa bbbb", Plain());
    ASSERT_EQ(LineCount(p), 2);
    PaintOnly(p, LineAt(p, 0));
    for (const TDrawCall& t : Texts()) EXPECT_FALSE(t.Utf8);
    PaintOnly(p, LineAt(p, 1));
    const auto texts = Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_TRUE(texts.back().Utf8);
    EXPECT_EQ(texts.back().Text, "\xC2\xB6");
    // The mark follows the four characters of "bbbb" at 40 px. Its height is the second line's
    // top, 16, plus the base line at 13.
    EXPECT_EQ(texts.back().Origin, (TPoint{40, 16 + 13}));

    // Two reasons for no mark, one at a time: first a table cell on screen, then an ordinary
    // paragraph while a page is rendered.
    for (std::uint16_t cellFlag : {parTableCell, std::uint16_t(0)}) {
        p->Flags = static_cast<std::uint16_t>((p->Flags & ~parTableCell) | cellFlag);
        T->OptionFlags = cellFlag ? 0 : wpoRenderingPage;
        PaintOnly(p, LineAt(p, 1));
        for (const TDrawCall& t : Texts()) EXPECT_FALSE(t.Utf8);
    }
}

TEST_F(PaintLine, SpecialTextIsDrawnAsItsDisplayAttributeSays) {
    struct Case {
        std::uint32_t style;
        TCharacterAttr TWPRTFText::*attr;
    };
    const Case cases[] = {{afsHyperLink, &TWPRTFText::HyperlinkTextAttr},
                          {afsIsInsertpoint, &TWPRTFText::InsertPointAttr},
                          {afsAutomatic, &TWPRTFText::AutomaticTextAttr},
                          {afsProtected, &TWPRTFText::ProtectedTextAttr},
                          {afsBookmark, &TWPRTFText::BookmarkTextAttr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        SetUp();
        // The member pointer is applied after SetUp, so the reference belongs to the engine that
        // this case paints with.
        TCharacterAttr& shown = T.get()->*c.attr;
        shown.SetTextColor(clBlue);
        shown.SetUseTextColor(true);
        shown.SetBackgroundColor(clYellow);
        shown.SetUseBackgroundColor(true);
        shown.SetUnderline(tsTRUE);
        PTParagraph p = One("ab", Plain());
        // Only the second character gets the style. The first stays as a control: it must not take
        // the display colour, and the underline must start at 10 px, not at 0.
        p->FirstLine->Attrs[1].Style |= c.style;
        PaintOnly(p, p->FirstLine);
        const auto texts = Texts();
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_NE(texts[0].State.TextColor, clBlue);
        EXPECT_EQ(texts[1].State.TextColor, clBlue);
        EXPECT_EQ(texts[1].BkColor, clYellow);
        EXPECT_TRUE(texts[1].Opaque);
        const auto strokes = Strokes();
        ASSERT_EQ(strokes.size(), 1u);
        EXPECT_EQ(strokes[0].Points.front(), (TPoint{10, 15}));
        // Dotted only for a hyperlink that is underlined itself.
        EXPECT_EQ(strokes[0].State.Pen.Style, psSolid);
    }
}

TEST_F(PaintLine, LinePaintsLeftBackgroundTextRightBackgroundMarksThenBorders) {
    T->ViewOptions |= wpShowCR;
    PTParagraph p = One("ab", Plain());
    p->IndentLeft = 300;   // 20 px
    p->BorderSides = brdOn | brdBottom;
    p->Flags |= parPageBreak;
    T->OptionFlags &= ~wpoHideForcedBreaks;
    PaintOnly(p, p->FirstLine);
    std::string order;
    for (const TDrawCall& c : Dev.Calls()) {
        // Fills are told apart by their left edge: the one starting at 0 lies left of the indented
        // text. Strokes are told apart by pen: the forced break is dashed, whatever else is
        // stroked counts as border.
        char k = c.Kind == TDrawKind::FillRect ? (c.Rect.Left == 0 ? 'L' : 'R')
                 : c.Kind == TDrawKind::Text   ? (c.Utf8 ? 'P' : 'T')
                 : c.Kind == TDrawKind::Polyline ? (c.State.Pen.Style == psDash ? 'M' : 'B')
                                                 : '?';
        // Neighbouring calls of the same kind count once, so the test fixes the order of the steps
        // and not how many calls each one takes.
        if (order.empty() || order.back() != k) order += k;
    }
    // Left of the text, the text, right of it, the page-break mark, the pilcrow, the border.
    EXPECT_EQ(order, "LTRMPB");
}

}  // namespace
