// Measuring and line breaking on the recording device (characters 10 px, line 16/13).
#include <numeric>

#include "LayoutFixture.h"
#include "engine/WPObj.h"

namespace {

struct BreakCase {
    const char* text;
    std::int32_t width;
    std::uint16_t flags;
    std::int32_t indentLeft, indentFirst, indentRight;   // twips (15 per pixel at 96 ppi)
    std::vector<std::string> lines;
};

class BreakTest : public LayoutFixture, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(BreakTest, BreaksAsExpected) {
    const BreakCase& c = GetParam();
    SetWrapWidth(c.width);
    auto pars = Build({c.text}, false);
    PTParagraph p = pars[0];
    p->Flags |= c.flags;
    p->IndentLeft = c.indentLeft;
    p->IndentFirst = c.indentFirst;
    p->IndentRight = c.indentRight;
    T->ReformatMarked(true);
    EXPECT_EQ(Lines(p), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BreakTest,
    ::testing::Values(
        // A blank at index 0 or 1 is no break point; the word is broken instead.
        BreakCase{"a bcdefgh", 50, 0, 0, 0, 0, {"a bc", "defg", "h"}},
        BreakCase{"ab cdefgh", 50, 0, 0, 0, 0, {"ab ", "cdef", "gh"}},
        // A character that exactly fills the room goes to the next line.
        BreakCase{"abcde", 50, 0, 0, 0, 0, {"abcd", "e"}},
        BreakCase{"abcd", 50, 0, 0, 0, 0, {"abcd"}},
        // Blanks hang past the edge rather than starting the next line.
        BreakCase{"abc     de", 50, 0, 0, 0, 0, {"abc     ", "de"}},
        BreakCase{"ab cd ef gh", 80, 0, 0, 0, 0, {"ab cd ", "ef gh"}},
        // No word wrap keeps the line whole.
        BreakCase{"abcdefghij", 50, parNoWordWrap, 0, 0, 0, {"abcdefghij"}},
        // A line feed ends its line.
        BreakCase{"ab\ncd", 200, 0, 0, 0, 0, {"ab\n", "cd"}},
        // Left indent 20 px leaves 30: three characters per line.
        BreakCase{"abcdefg", 50, 0, 300, 0, 0, {"ab", "cd", "ef", "g"}},
        // First-line indent only on the first line.
        BreakCase{"abcdefghij", 50, 0, 0, 300, 0, {"ab", "cdef", "ghij"}},
        // Right indent 20 px.
        BreakCase{"abcdefg", 50, 0, 0, 0, 300, {"ab", "cd", "ef", "g"}},
        // A room below 1 becomes 16: one character a line.
        BreakCase{"abc", 50, 0, 900, 0, 0, {"a", "b", "c"}},
        BreakCase{"", 50, 0, 0, 0, 0, {""}}));

TEST_F(LayoutFixture, BordersNarrowTheRoom) {
    // One unit of border spacing is 72 twips: 5 px on each side at 96 ppi.
    auto pars = Build({"abcdefgh"}, false);
    pars[0]->BorderSides = brdOn;
    pars[0]->BorderSpacing = 1;
    SetWrapWidth(60);
    T->ReformatMarked(true);
    EXPECT_EQ(Lines(pars[0]), (std::vector<std::string>{"abcd", "efgh"}));
    EXPECT_EQ(T->ParLeftBound(pars[0], false), 5);
    EXPECT_EQ(T->ParRightBound(pars[0], false), 55);
    EXPECT_EQ(T->ParRightBound(pars[0], true), 60);
}

TEST_F(LayoutFixture, HiddenCharactersTakeNoRoomButStay) {
    auto pars = Build({"abcdefg"}, false);
    PTLine l = pars[0]->FirstLine;
    for (int i = 1; i <= 3; ++i) l->Attrs[i].Style |= afsHidden;
    T->ReformatMarked(true);
    l = pars[0]->FirstLine;
    EXPECT_EQ(l->Attrs[1].Width, 0);
    EXPECT_EQ(Lines(pars[0]), (std::vector<std::string>{"abcdefg"}));
}

TEST_F(LayoutFixture, LineHeightFromSpacing) {
    struct Case {
        std::int32_t spacing;
        bool multiple;
        std::int32_t before, after;
        int h, b;
        std::int32_t storedSpacing;
    };
    const Case cases[] = {
        {360, true, 0, 0, 24, 17, 360},
        {120, true, 0, 0, 16, 13, 240},     // a multiple below single is raised
        {-300, false, 0, 0, 20, 15, -300},  // exact: 20 px, base line centred
        {-150, false, 0, 0, 10, 10, -150},
        {300, false, 0, 0, 20, 15, 300},    // at least 20 px
        {150, false, 0, 0, 16, 13, 150},    // at least 10 px: no change
        {0, false, 240, 0, 32, 29, 0},
        {0, false, 0, 240, 32, 13, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spacing);
        auto pars = Build({"ab"}, false);
        PTParagraph p = pars[0];
        p->LineSpacing = c.spacing;
        p->SpaceBefore = c.before;
        p->SpaceAfter = c.after;
        if (c.multiple) p->Flags |= parLineSpacingMultiple;
        T->ReformatMarked(true);
        EXPECT_EQ(p->FirstLine->Height, c.h);
        EXPECT_EQ(p->FirstLine->BaseLine, c.b);
        EXPECT_EQ(p->LineSpacing, c.storedSpacing);
        T->Clear();
    }
}

TEST_F(LayoutFixture, ALineOfOnlyBlanksIsAsTallAsItsBlanksWhateverWasMeasuredLast) {
    // Fonts measure by their size. A line of small blanks (a paragraph of them, or the blanks
    // a narrow width leaves on a line of their own) must not take the height of the font
    // measured last: a re-wrap after another paragraph was measured would change it.
    Dev.ScaleWithFont = true;
    T->SetCanvas(Cv.get());
    SetWrapWidth(400);
    struct Case {
        const char* small;   // size 8
        std::int32_t width;
    };
    for (const Case& c : {Case{"   ", 400}, Case{"  bc", 10}}) {
        SCOPED_TRACE(c.small);
        SetWrapWidth(c.width);
        auto pars = Build({c.small, "XX"}, false);
        for (int i = 0; i < 2; ++i)
            for (PTLine l = pars[i]->FirstLine; l; l = l->Next)
                for (int k = 0; k <= l->Length; ++k) l->Attrs[k].Size = i == 0 ? 8 : 28;
        T->ReformatAll();
        PTLine blanks = pars[0]->FirstLine;
        while (blanks && blanks->Str().find_first_not_of(' ') != std::string_view::npos) blanks = blanks->Next;
        ASSERT_NE(blanks, nullptr) << "no line of only blanks";
        const std::int32_t own = blanks->Attrs[0].Height;
        ASSERT_LT(own, pars[1]->FirstLine->Height);
        EXPECT_EQ(blanks->Height, own);
        // Re-wrapped after the tall paragraph was measured: the same lines and heights.
        const auto lines = Lines(pars[0]);
        T->WrapParagraph(pars[0]);
        EXPECT_EQ(Lines(pars[0]), lines);
        for (PTLine l = pars[0]->FirstLine; l; l = l->Next) EXPECT_LE(l->Height, own) << l->Str();
        T->Clear();
    }
}

TEST_F(LayoutFixture, SpaceGoesToFirstAndLastLineOnly) {
    auto pars = Build({"abcdefghij"}, false);
    pars[0]->SpaceBefore = 240;
    pars[0]->SpaceAfter = 480;
    T->ReformatMarked(true);
    ASSERT_EQ(LineCount(pars[0]), 3);
    EXPECT_EQ(LineAt(pars[0], 0)->Height, 16 + 16);
    EXPECT_EQ(LineAt(pars[0], 1)->Height, 16);
    EXPECT_EQ(LineAt(pars[0], 2)->Height, 16 + 32);
    EXPECT_EQ(LineAt(pars[0], 1)->Y, 32);
    EXPECT_EQ(LineAt(pars[0], 2)->Y, 48);
}

// ---------------------------------------------------------------- tabs

struct TabCase {
    const char* name;
    std::int32_t stopTw;   // 0: default stops
    int kind;
    const char* text;
    std::int32_t width;
    std::int32_t tabWidth;   // of the first tab
    std::int32_t originX = 0;   // the editor's left margin, screen pixels
};

class TabTest : public LayoutFixture, public ::testing::WithParamInterface<TabCase> {};

TEST_P(TabTest, TabWidth) {
    const TabCase& c = GetParam();
    T->Header.UsedUnit = UnitCm;   // default stops every centimetre: 38 px
    T->UpdateResolution();
    T->OriginX = c.originX;
    SetWrapWidth(c.width);
    auto pars = Build({c.text}, false);
    if (c.stopTw) {
        T->Header.RoundTabs = false;
        T->Header.AddTab(c.stopTw, c.kind);
        pars[0]->TabSet |= T->Header.LastTabSet;
    }
    T->ReformatMarked(true);
    PTLine l = pars[0]->FirstLine;
    const std::string s(l->Str());
    const auto at = s.find('\t');
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(l->Attrs[at].Width, c.tabWidth) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TabTest,
    ::testing::Values(
        TabCase{"default step from 40", 0, 0, "abcd\tx", 400, 76 - 40},
        TabCase{"default step from 76", 0, 0, "abcd\t\tx", 400, 76 - 40},
        TabCase{"left stop", 1440, 0, "a\tbc", 300, 96 - 10},
        TabCase{"right stop", 1440, 1, "a\tbc", 300, 96 - 20 - 10},
        TabCase{"centre stop", 1440, 2, "a\tbc", 300, 96 - 10 - 10},
        TabCase{"decimal stop", 1440, 3, "a\t12.5", 300, 96 - 20 - 10},
        TabCase{"decimal stops at a bracket", 1440, 3, "a\t12)5", 300, 96 - 20 - 10},
        // Text wider than the room: the tab ends where it starts.
        TabCase{"right not fitting", 1440, 1, "a\tbcdefghijk", 300, 0},
        TabCase{"centre wider than twice the room", 1440, 2, "a\tbcdefghijklmnopqrstu", 400, 0},
        // A stop beyond the right limit is not taken.
        TabCase{"stop past the limit", 5760, 0, "a\tb", 300, 0},
        // Stops and the default step count from the text's left edge, not the window's.
        TabCase{"left stop with a margin", 1440, 0, "a\tbc", 300, 96 - 10, 20},
        TabCase{"right stop with a margin", 1440, 1, "a\tbc", 300, 96 - 20 - 10, 20},
        TabCase{"default step with a margin", 0, 0, "abcd\tx", 400, 76 - 40, 20}));

TEST_F(LayoutFixture, SecondDefaultStop) {
    T->Header.UsedUnit = UnitCm;
    T->UpdateResolution();
    SetWrapWidth(400);
    auto pars = Build({"abcd\t\tx"}, false);
    T->ReformatMarked(true);
    PTLine l = pars[0]->FirstLine;
    EXPECT_EQ(l->Attrs[4].Width, 36);   // 40 -> 76
    EXPECT_EQ(l->Attrs[5].Width, 38);   // 76 -> 114
}

TEST_F(LayoutFixture, LineEndsNeverTakeThePaintedSelectionMark) {
    SetWrapWidth(400);
    auto pars = Build({"aaaa bbbb cccc dddd"});
    ASSERT_EQ(LineCount(pars[0]), 1);
    // Painting a wholly selected line leaves the mark on every character.
    for (PTLine l = pars[0]->FirstLine; l; l = l->Next)
        for (int i = 0; i < l->Length; ++i) l->Attrs[i].Style |= afsIsMarked;
    SetWrapWidth(60);
    T->MarkForReformat(pars[0]);
    T->ReformatMarked(true);
    ASSERT_GT(LineCount(pars[0]), 2);
    for (PTLine l = pars[0]->FirstLine; l; l = l->Next)
        EXPECT_EQ(l->Attrs[l->Length].Style & afsIsMarked, 0u) << l->Str();
}

TEST_F(LayoutFixture, RightTabBrokenFromItsTextTakesItBackWhenThereIsRoom) {
    // A right stop at 96: at width 96 "bb" goes to the next line; at 110 "aaaa\tbb" fits
    // (the tab ends at 76). The line break the narrow width left must not decide it.
    T->Header.RoundTabs = false;
    SetWrapWidth(96);
    auto pars = Build({"aaaa\tbb"}, false);
    T->Header.AddTab(1440, 1);
    pars[0]->TabSet |= T->Header.LastTabSet;
    T->ReformatMarked(true);
    ASSERT_EQ(Lines(pars[0]), (std::vector<std::string>{"aaaa\t", "bb"}));
    SetWrapWidth(110);
    T->MarkForReformat(pars[0]);
    T->ReformatMarked(true);
    ASSERT_EQ(Lines(pars[0]), (std::vector<std::string>{"aaaa\tbb"}));
    EXPECT_EQ(pars[0]->FirstLine->Attrs[4].Width, 36);
    EXPECT_EQ(T->CharX(pars[0], pars[0]->FirstLine, 7) - T->CharX(pars[0], pars[0]->FirstLine, 0), 96);
}

TEST_F(LayoutFixture, CentreTabBrokenFromItsTextCentresItAsAFreshLayoutDoes) {
    // A centre stop at 96: "bb" is centred on it (the tab ends at 86). At width 96 "bb" goes
    // to the next line; at 120 the re-wrap of those lines must give what a fresh layout gives.
    T->Header.RoundTabs = false;
    T->Header.AddTab(1440, 2);
    const std::uint64_t set = T->Header.LastTabSet;
    auto layout = [&](std::int32_t width, bool viaNarrow) {
        T->Clear();
        SetWrapWidth(viaNarrow ? 96 : width);
        auto pars = Build({"aaaa\tbb"}, false);
        pars[0]->TabSet |= set;
        T->ReformatMarked(true);
        if (viaNarrow) {
            EXPECT_EQ(Lines(pars[0]), (std::vector<std::string>{"aaaa\t", "bb"}));
            SetWrapWidth(width);
            T->MarkForReformat(pars[0]);
            T->ReformatMarked(true);
        }
        std::vector<std::string> lines = Lines(pars[0]);
        lines.push_back(std::to_string(pars[0]->FirstLine->Attrs[4].Width));
        return lines;
    };
    for (std::int32_t width : {110, 200}) {
        const auto fresh = layout(width, false);
        EXPECT_EQ(fresh.back(), "46") << width;
        EXPECT_EQ(layout(width, true), fresh) << width;
    }
}

TEST_F(LayoutFixture, AlignedTabsEndTheirTextAtALineFeed) {
    // A stop at 96 of each kind; the text after the line feed belongs to the next line and
    // takes no part in where the tab ends.
    struct Kind {
        int kind;
        std::int32_t width;   // of the tab before "bb"
    };
    T->Header.RoundTabs = false;
    SetWrapWidth(300);
    for (const Kind& c : {Kind{1, 96 - 20 - 10}, Kind{2, 96 - 10 - 10}, Kind{3, 96 - 20 - 10}}) {
        auto pars = Build({"a\tbb\ncccccccccccc"}, false);
        T->Header.AddTab(1440, c.kind);
        pars[0]->TabSet = T->Header.LastTabSet;
        T->ReformatMarked(true);
        ASSERT_EQ(Lines(pars[0]), (std::vector<std::string>{"a\tbb\n", "cccccccccccc"})) << c.kind;
        EXPECT_EQ(pars[0]->FirstLine->Attrs[1].Width, c.width) << c.kind;
        T->Clear();
        T->Header.ClearTabs();
    }
}

TEST_F(LayoutFixture, TabWithoutAnyStopIsEmpty) {
    // No stops and no default step: the tab ends at its start, never a negative width.
    auto pars = Build({"ab\tc"}, false);
    T->Header.RulerStepPx = 0;
    T->WrapParagraph(pars[0]);
    EXPECT_EQ(pars[0]->FirstLine->Attrs[2].Width, 0);
    EXPECT_EQ(T->NextTabStop(pars[0], pars[0]->FirstLine, 20, 2), 0);
}

// ---------------------------------------------------------------- justification

TEST_F(LayoutFixture, JustifiedLinesWidenTheirBlanks) {
    SetWrapWidth(75);
    auto pars = Build({"aa bb cc dd ee"}, false);
    pars[0]->Align = paralBlock;
    T->ReformatMarked(true);
    ASSERT_EQ(Lines(pars[0]), (std::vector<std::string>{"aa bb ", "cc dd ", "ee"}));
    // used 50 before the break blank, one gap of 10: extra = 10 + 75 - 50 - 3 = 32.
    PTLine l0 = pars[0]->FirstLine;
    EXPECT_EQ(l0->JustifyFrom, 0);
    EXPECT_EQ(l0->JustifyExtra, 32);
    EXPECT_EQ(l0->JustifyRemainder, 0);
    // The last line keeps its own widths; JustifyFrom then holds the used width.
    PTLine last = LineAt(pars[0], 2);
    EXPECT_EQ(last->JustifyExtra, 0);
    EXPECT_EQ(last->JustifyFrom, 20);
}

TEST_F(LayoutFixture, LastLineJustifiedOnlyWithItsFlag) {
    SetWrapWidth(200);
    for (bool flag : {false, true}) {
        auto pars = Build({"a bb cc"}, false);
        pars[0]->Align = paralBlock;
        if (flag) pars[0]->Flags |= parJustifyLastLine;
        T->ReformatMarked(true);
        // 70 used, two gaps of 10: extra = 20 + 200 - 70 - 3 = 147, 73 each and one more.
        EXPECT_EQ(pars[0]->FirstLine->JustifyExtra, flag ? 73 : 0);
        EXPECT_EQ(pars[0]->FirstLine->JustifyRemainder, flag ? 1 : 0);
        T->Clear();
    }
}

// A widened line fills its room less 3 pixels: the last visible character ends there, never
// past the right edge. Blanks that end the line are no gaps between words.
struct FillCase {
    const char* name;
    const char* text;
    std::int32_t width;
    std::int32_t indentTw;   // left and right
    bool lastLineToo;
};

class JustifiedFill : public LayoutFixture, public ::testing::WithParamInterface<FillCase> {};

TEST_P(JustifiedFill, WidenedLinesEndAtTheirRoom) {
    const FillCase& c = GetParam();
    SetWrapWidth(c.width);
    auto pars = Build({c.text}, false);
    PTParagraph p = pars[0];
    p->Align = paralBlock;
    p->IndentLeft = p->IndentRight = c.indentTw;
    if (c.lastLineToo) p->Flags |= parJustifyLastLine;
    T->ReformatMarked(true);
    const std::int32_t room = c.width - 2 * MulDiv(c.indentTw, T->Header.XRes, 1440);
    int widened = 0;
    for (PTLine l = p->FirstLine; l; l = l->Next) {
        if (l->JustifyExtra == 0) continue;
        ++widened;
        std::int32_t end = l->Length;
        while (end > 0 && l->Text[end - 1] == ' ') --end;
        EXPECT_EQ(T->CharX(p, l, end) - T->CharX(p, l, 0), room - 3) << c.name << ": " << l->Str();
    }
    EXPECT_GT(widened, 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JustifiedFill,
    ::testing::Values(FillCase{"broken after a blank", "aa bb cc dd ee", 75, 0, false},
                      FillCase{"several gaps and a remainder", "aa b cc d eee ff g hh i jj", 120, 0, false},
                      FillCase{"with indents", "aa bb cc dd ee ff gg", 135, 300, false},
                      FillCase{"after a tab", "aa bb\tcc dd ee ff gg hh ii jj", 200, 0, false},
                      FillCase{"last line with its flag", "a bb cc", 200, 0, true},
                      FillCase{"last line ending in a blank", "a bb cc ", 200, 0, true}));

TEST_F(LayoutFixture, LineEndedByLineFeedIsNeverWidened) {
    SetWrapWidth(200);
    auto pars = Build({"a b c\nd"}, false);
    pars[0]->Align = paralBlock;
    pars[0]->Flags |= parJustifyLastLine;
    T->ReformatMarked(true);
    EXPECT_EQ(pars[0]->FirstLine->JustifyExtra, 0);
}

// ---------------------------------------------------------------- results and invariants

TEST_F(LayoutFixture, WrapResultCodes) {
    SetWrapWidth(50);
    auto pars = Build({"aaaa bbbb cccc"});
    PTParagraph p = pars[0];
    ASSERT_EQ(Lines(p), (std::vector<std::string>{"aaaa ", "bbbb ", "cccc"}));
    EXPECT_EQ(T->WrapParagraph(p, true), 0);
    // Characters that move between lines of unchanged heights: only those lines change.
    FillLine(*T, LineAt(p, 0), "a ", Plain());
    T->MeasureParagraph(p);
    EXPECT_EQ(T->WrapParagraph(p, true), 1);
    ASSERT_EQ(Lines(p), (std::vector<std::string>{"a bb", "bb ", "cccc"}));
    EXPECT_EQ(LineAt(p, 0)->Flags & lnChanged, lnChanged);
    EXPECT_EQ(LineAt(p, 1)->Flags & lnChanged, lnChanged);
    EXPECT_EQ(LineAt(p, 2)->Flags & lnChanged, 0);
    // Heights that move between lines 2 and 3: the sum stays, a line height changes.
    for (int i = 0; i < 4; ++i) LineAt(p, 1)->Attrs[i].Height = 24;
    T->WrapParagraph(p, false);
    for (int i = 0; i < 4; ++i) {
        LineAt(p, 1)->Attrs[i].Height = 16;
        LineAt(p, 2)->Attrs[i].Height = 24;
    }
    EXPECT_EQ(T->WrapParagraph(p, true), 2);
    // One more line: the paragraph's height changed.
    FillLine(*T, LineAt(p, 2), "cccc dddd", Plain());
    T->MeasureParagraph(p);
    EXPECT_EQ(T->WrapParagraph(p, true), 3);
    EXPECT_EQ(LineCount(p), 4);
}

TEST_F(LayoutFixture, MeasureReportsTheFollowingEmptyParagraph) {
    auto pars = Build({"abc", "", "def"});
    EXPECT_EQ(T->MeasureParagraph(pars[0]), 777);
    EXPECT_EQ(T->MeasureParagraph(pars[1]), 0);
    EXPECT_NE(pars[0]->Flags & parNeedsReformat, 0);
}

TEST_F(LayoutFixture, FrozenLinesKeepTheirCharacters) {
    auto pars = Build({"abcdefghijklmnop"});
    const auto before = Lines(pars[0]);
    T->FreezeLines = true;
    SetWrapWidth(120);
    EXPECT_EQ(Lines(pars[0]), before);
    T->FreezeLines = false;
    T->WrapParagraph(pars[0]);
    EXPECT_NE(Lines(pars[0]), before);
}

TEST_F(LayoutFixture, CursorAndSelectionFollowTheirOffsets) {
    auto pars = Build({"a bcdefgh"});
    PTParagraph p = pars[0];
    // Offsets 7 and 4 once the paragraph is one line again.
    SetWrapWidth(400);
    T->CursorPar = p;
    T->CursorLine = p->FirstLine;
    T->CursorPos = 7;
    T->SelStartPar = p;
    T->SelStartLine = p->FirstLine;
    T->SelStartPos = 2;
    T->SelEndPar = p;
    T->SelEndLine = p->FirstLine;
    T->SelEndPos = 9;
    SetWrapWidth(50);   // "a bc" | "defg" | "h"
    EXPECT_EQ(T->CursorLine, LineAt(p, 1));
    EXPECT_EQ(T->CursorPos, 3);
    EXPECT_EQ(T->SelStartLine, LineAt(p, 0));
    EXPECT_EQ(T->SelStartPos, 2);
    EXPECT_EQ(T->SelEndLine, LineAt(p, 2));
    EXPECT_EQ(T->SelEndPos, 1);
    EXPECT_EQ(LineAt(p, 0)->SelState, 2);
    EXPECT_EQ(LineAt(p, 1)->SelState, 3);
    // A cursor at the end of a line that another follows goes to the next line's start.
    T->CursorLine = LineAt(p, 0);
    T->CursorPos = 4;
    T->WrapParagraph(p);
    EXPECT_EQ(T->CursorLine, LineAt(p, 1));
    EXPECT_EQ(T->CursorPos, 0);
}

TEST_F(LayoutFixture, WrappingKeepsTextAndFits) {
    const std::string text = "the quick  brown fox\tjumps over a lazy dog; pack my box with five dozen jugs";
    for (std::int32_t w : {15, 40, 55, 77, 100, 133, 1000}) {
        SCOPED_TRACE(w);
        SetWrapWidth(w);
        auto pars = Build({text});
        PTParagraph p = pars[0];
        std::string joined;
        for (const auto& s : Lines(p)) joined += s;
        EXPECT_EQ(joined, text);
        for (PTLine l = p->FirstLine; l; l = l->Next) {
            std::int32_t used, trailing;
            T->LineTextWidth(l, used, trailing);
            if (l->Length > 1) {
                EXPECT_LT(used, w);
            }
        }
        EXPECT_EQ(T->WrapParagraph(p, true), 0);
        T->Clear();
    }
}

TEST_F(LayoutFixture, NoWrapLinesStayWithinTheLineLimit) {
    // Lines that may not break still never grow past the line limit.
    const std::string big(WPMaxLineLength + 500, 'x');
    auto pars = Build({"a"}, false);
    PTLine l = pars[0]->FirstLine;
    T->GrowLine(l, WPMaxLineCapacity);
    FillLine(*T, l, big.substr(0, WPMaxLineLength), Plain());
    PTLine second = l;
    T->NewLine(second, 600);
    FillLine(*T, second, big.substr(0, 500), Plain());
    pars[0]->Flags |= parNoWordWrap;
    T->MeasureParagraph(pars[0]);
    T->WrapParagraph(pars[0]);
    std::size_t total = 0;
    for (PTLine x = pars[0]->FirstLine; x; x = x->Next) {
        EXPECT_LE(x->Length, WPMaxLineLength);
        total += x->Length;
    }
    EXPECT_EQ(total, big.size());
}

TEST_F(LayoutFixture, SpellCheckMarksWordsAndIgnoresBadPositions) {
    std::vector<std::string> words;
    T->OnSpellCheckWord = [&](TObject*, const std::string& w, std::uint8_t& res, std::uint8_t (&hy)[8]) {
        words.push_back(w);
        res = (w == "Bad") ? 2 | 4 : 4;
        hy[0] = 2;
        hy[1] = 0;     // no position
        hy[2] = 200;   // beyond the word
    };
    SetWrapWidth(400);
    auto pars = Build({"Good Bad"});
    EXPECT_EQ(words, (std::vector<std::string>{"Good", "Bad"}));
    PTLine l = pars[0]->FirstLine;
    EXPECT_EQ(l->Attrs[0].Style & afsMisSpelled, 0u);
    EXPECT_NE(l->Attrs[5].Style & afsMisSpelled, 0u);
    for (int i = 0; i < 8; ++i) {
        const bool inWord = i != 4;
        EXPECT_EQ((l->Attrs[i].Style & afsWasChecked) != 0, inWord) << i;
        EXPECT_EQ((l->Attrs[i].Style & afsHyphen) != 0, i == 1 || i == 6) << i;
    }
    // Checked words are not handed on again.
    words.clear();
    T->WrapParagraph(pars[0]);
    EXPECT_TRUE(words.empty());
}

// ---------------------------------------------------------------- objects in lines

TEST_F(LayoutFixture, ObjectCharactersMeasureFromTheirRecord) {
    auto pars = Build({"ab"}, false);
    auto* rec = new TTextObj;
    rec->Number = 7;
    rec->WidthTW = 300;    // 20 px
    rec->HeightTW = 450;   // 30 px
    T->FirstTextObj = rec;
    PTLine l = pars[0]->FirstLine;
    l->Text[1] = WPObjectChar;
    l->Attrs[1].Style |= afsIsObject;
    l->Attrs[1].Tag = 7;
    T->ReformatMarked(true);
    l = pars[0]->FirstLine;
    EXPECT_EQ(l->Attrs[1].Width, 20);
    EXPECT_EQ(l->Attrs[1].Height, 31);
    EXPECT_EQ(l->Attrs[1].Ascent, 27);
    EXPECT_EQ(l->Height, 31);
    EXPECT_EQ(l->BaseLine, 27);
    EXPECT_NE(l->Flags & lnHasObject, 0);
    EXPECT_TRUE(rec->InText);
    EXPECT_EQ(rec->WidthPx, 20);
    EXPECT_EQ(rec->X, 10);
    EXPECT_EQ(rec->Y, 0);
    // A character whose record is gone takes no room.
    l->Attrs[1].Tag = 8;
    T->MeasureParagraph(pars[0]);
    EXPECT_EQ(pars[0]->FirstLine->Attrs[1].Width, 0);
}

TEST_F(LayoutFixture, ALineHoldsTheHighestAscentAndTheDeepestDescentOfItsCharacters) {
    // An object reaches 4 px below the base line; text of 16/13 reaches 3, text of size 28
    // (metrics scaled by the font) 7. Neither the object nor the text may stick out of the line.
    struct Case {
        bool scaled;
        std::int32_t objectTw;                 // object height in twips (15 per px)
        std::int32_t height, baseLine;
    };
    const Case cases[] = {
        {false, 225, 17, 13},    // object 16/12 before 16/13 text: the text's ascent decides the top
        {false, 450, 31, 27},    // object 31/27: the object decides both
        {true, 585, 43, 36},     // object 40/36 beside 28-point text of 37/30
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objectTw);
        Dev.ScaleWithFont = c.scaled;
        T->SetCanvas(Cv.get());
        SetWrapWidth(400);
        auto pars = Build({"xab"}, false);
        auto* rec = new TTextObj;
        rec->Number = 7;
        rec->WidthTW = 300;
        rec->HeightTW = c.objectTw;
        T->FirstTextObj = rec;
        PTLine l = pars[0]->FirstLine;
        l->Text[0] = WPObjectChar;
        l->Attrs[0].Style |= afsIsObject;
        l->Attrs[0].Tag = 7;
        if (c.scaled)
            for (int k = 0; k <= l->Length; ++k) l->Attrs[k].Size = 28;
        T->ReformatMarked(true);
        l = pars[0]->FirstLine;
        for (int k = 0; k < l->Length; ++k) {
            EXPECT_LE(l->Attrs[k].Ascent, l->BaseLine) << k;
            EXPECT_LE(l->Attrs[k].Height - l->Attrs[k].Ascent, l->Height - l->BaseLine) << k;
        }
        EXPECT_EQ(l->Height, c.height);
        EXPECT_EQ(l->BaseLine, c.baseLine);
        T->Clear();
    }
}

// A field is as wide as its text in the character's font unless its bounds say otherwise;
// its height and base come from the bounds, or from the font.
TEST_F(LayoutFixture, FieldObjectsMeasureTheirTextOrBounds) {
    struct Case {
        const char* text;            // from the text event; nullptr: the field's own text
        std::int32_t width, height, base;   // bounds in twips, -1 unset
        std::int32_t wantW, wantH, wantAsc;
    };
    const Case cases[] = {
        {"12345", -1, -1, -1, 50, 16, 13},   // five characters of 10 px, the font's metrics
        {nullptr, -1, -1, -1, 70, 16, 13},   // no text of its own: "<Datum>"
        {"12345", 300, 450, 300, 20, 30, 20},
        {"12345", 300, 450, -1, 20, 30, 30},  // no base: it stands on the base line
        {"12345", 0, 150, 75, 0, 10, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wantW);
        T->Clear();
        auto pars = Build({"ab"}, false);
        auto* field = new TWPObjectField;
        field->FieldName = "Datum";
        field->Text = T.get();
        PTTextObj rec = T->AddTextObj(field);
        T->OnTextFieldGetText = [&](TObject*, TWPObject* f, std::string& text, bool& done) {
            EXPECT_EQ(f, field);
            if (c.text) {
                text = c.text;
                done = true;
            }
        };
        T->OnTextFieldGetBounds = [&](TObject*, TWPObject*, int& w, int& h, int& b) {
            w = c.width;
            h = c.height;
            b = c.base;
        };
        PTLine l = pars[0]->FirstLine;
        l->Text[1] = WPObjectChar;
        l->Attrs[1].Style |= afsIsObject;
        l->Attrs[1].Tag = rec->Number;
        T->MeasureParagraph(pars[0]);
        EXPECT_EQ(l->Attrs[1].Width, c.wantW);
        EXPECT_EQ(l->Attrs[1].Height, c.wantH);
        EXPECT_EQ(l->Attrs[1].Ascent, c.wantAsc);
        EXPECT_EQ(rec->WidthPx, c.wantW);
        EXPECT_NE(pars[0]->Flags & parObjectsMeasured, 0);
        T->OnTextFieldGetText = nullptr;
        T->OnTextFieldGetBounds = nullptr;
    }
}

namespace {
class TControlledObject : public TWPObject {
public:
    TControl Control;
    TControl* GetControl() override { return &Control; }
};
}  // namespace

TEST_F(LayoutFixture, ObjectsTakeParentFontColourAndWindow) {
    TControl owner;
    T->Owner = &owner;
    T->Color = clYellow;
    T->Header.FontNames[3] = "Liberation Serif";
    SetWrapWidth(300);
    auto pars = Build({"ab"}, false);
    auto* obj = new TControlledObject;
    obj->SetParentFont(true);
    obj->SetParentColor(true);
    obj->WidthTW = 600;   // the record's size 0 stands for the object's own
    obj->HeightTW = 300;
    PTTextObj rec = T->AddTextObj(obj);
    PTLine l = pars[0]->FirstLine;
    l->Text[1] = WPObjectChar;
    l->Attrs[1].Style |= afsIsObject;
    l->Attrs[1].Tag = rec->Number;
    l->Attrs[1].FontIndex = 3;
    l->Attrs[1].Size = 12;
    T->ReformatMarked(true);
    l = pars[0]->FirstLine;
    EXPECT_EQ(l->Attrs[1].Width, 40);
    EXPECT_EQ(l->Attrs[1].Height, 21);
    EXPECT_EQ(pars[0]->Flags & parObjectsMeasured, 0);
    EXPECT_EQ(obj->Font().Name(), "Liberation Serif");
    EXPECT_EQ(obj->Font().Height(), Cv->Font().Height());
    EXPECT_EQ(obj->Font().PixelsPerInch(), T->ScreenPPI);
    EXPECT_EQ(obj->Color(), clYellow);
    EXPECT_EQ(obj->Control.Parent(), &owner);
    T->Owner = nullptr;
}

}  // namespace

namespace {

TEST_F(LayoutFixture, ProgressOnlyForLongChains) {
    for (int n : {100, 101}) {
        std::vector<int> values;
        T->OnSetGaugeValue = [&](TObject*, int v) { values.push_back(v); };
        auto pars = Build(std::vector<std::string>(n, "x"), false);
        T->MarkForReformat(pars[0]);
        values.clear();
        T->ReformatMarked(true);
        EXPECT_EQ(!values.empty(), n > 100) << n;
        T->OnSetGaugeValue = nullptr;
        T->Clear();
    }
}

}  // namespace

TEST_F(LayoutFixture, BreaksInsideThaiWordsKeepMarksWithTheirBase) {
    // Ko kai with sara i and mai ek, twelve times and no blank: every line is broken inside
    // the word. Marks measure nothing on a real device (the layout gives them 1 px), so most
    // widths put a break right before a mark.
    Dev.SetCharWidth(0xD4, 0);
    Dev.SetCharWidth(0xE8, 0);
    std::string text;
    for (int i = 0; i < 12; ++i) text += "\xA1\xD4\xE8";
    const std::string mixed = "ab " + text + " cd";
    for (std::int32_t w = 8; w <= 60; ++w) {
        SCOPED_TRACE(w);
        SetWrapWidth(w);
        for (PTParagraph p : Build({text, mixed})) {
            std::string joined;
            for (PTLine l = p->FirstLine; l; l = l->Next) {
                ASSERT_GT(l->Length, 0);
                EXPECT_FALSE(IsThaiCombiningByte(static_cast<unsigned char>(l->Text[0])));
                // Only a cluster alone on its line may be wider than the room.
                std::int32_t used, trailing;
                T->LineTextWidth(l, used, trailing);
                const bool oneCluster = l->Length == 3 && static_cast<unsigned char>(l->Text[0]) == 0xA1;
                if (!oneCluster && l->Length > 1) {
                    EXPECT_LT(used, w);
                }
                joined += l->Str();
            }
            EXPECT_EQ(joined, p == T->FirstPar ? text : mixed);
        }
        T->Clear();
    }
}
