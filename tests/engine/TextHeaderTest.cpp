/*
 * Checks the document header that holds page size, margins, fonts, colours and a 64-slot table of
 * tab stops, on bare TTextHeader objects and, in the last two tests, through a whole text. A stop
 * is named by its slot: AddTab answers the slot and leaves its bit in LastTabSet, paragraphs keep
 * such bits in TabSet, and TabOrder lists the slots by position. A slot whose TabPos is 0 is free.
 * Slots therefore keep their numbers when stops come and go, and a full table asks through
 * OnTabTableFull for unused ones to be released. Pixel values and tab rounding need XRes, so tests
 * that rely on them set it first.
 */
#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "engine/WPDefs.h"
#include "engine/WPRtfTxt.h"

namespace {

TEST(TextHeader, CreateAndResetGiveTheDefaults) {
    TTextHeader h;
    int changes = 0;
    h.OnChange = [&] { ++changes; };
    EXPECT_EQ(h.UsedUnit, UnitCm);
    EXPECT_TRUE(h.RoundTabs);
    EXPECT_TRUE(h.PrintHeaderFooterInPageMargins);
    EXPECT_EQ(h.DecimalTabChar, '.');
    EXPECT_EQ(h.LastExtension, "AUTO");
    EXPECT_EQ(h.StoreOptions, 0);
    EXPECT_EQ(h.RulerStepPx, 0) << "no resolution yet";

    h.SetPageWidth(1000);
    h.SetLeftMargin(10);
    h.SetBottomMargin(20);
    h.FontNames[0] = "Arial";
    h.FontNames[1] = "Tahoma";
    h.FontNames[98] = "Last";
    h.Colors[4] = 0x123456;
    h.ColorUsed[4] = true;
    h.DefaultTabKind = 2;
    h.DecimalTabChar = ',';
    h.XRes = 144;
    h.YRes = 96;
    h.TabPos[0] = 2880;
    h.TabPos[1] = 720;
    // The three Set calls report a change; the fields written directly do not. Reset below adds a
    // single report, although it changes many values.
    EXPECT_EQ(changes, 3);

    // Font 0, the resolution, the tab stops and the chosen unit survive a Reset; the other fonts,
    // the colours and their used marks go back to the defaults.
    h.Reset();
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(h.PageWidth(), 12240);
    EXPECT_EQ(h.PageHeight(), 15840);
    EXPECT_EQ(h.TopMargin(), 1440);
    EXPECT_EQ(h.BottomMargin(), 1440);
    EXPECT_EQ(h.LeftMargin(), 1880);
    EXPECT_EQ(h.RightMargin(), 1880);
    EXPECT_EQ(h.FontNames[0], "Arial");
    EXPECT_EQ(h.FontNames[1], "");
    EXPECT_EQ(h.FontNames[98], "");
    const TColor expected[16] = {0x000000, 0x0000FF, 0x008000, 0xFF0000, 0x00FFFF, 0xFF00FF,
                                 0x800080, 0x000080, 0x00FF00, 0xFFFF00, 0x808000, 0x800000,
                                 0xFFFFFF, 0xC0C0C0, 0x808080, 0x000000};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(h.Colors[i], expected[i]) << i;
        EXPECT_FALSE(h.ColorUsed[i]);
    }
    EXPECT_EQ(h.DefaultTabKind, 0);
    EXPECT_EQ(h.DecimalTabChar, '.');
    // 144 / 2.54 is 56.7, rounded to 57. The text area is 8480 x 12960 twips, which gives 848 px
    // at 144 ppi across and 864 px at 96 ppi down, so swapped resolutions would show here.
    EXPECT_EQ(h.RulerStepPx, 57);                          // a centimetre at 144 ppi
    EXPECT_EQ(h.TextWidthPx, MulDiv(12240 - 3760, 144, 1440));
    EXPECT_EQ(h.TextHeightPx, MulDiv(15840 - 2880, 96, 1440));
    EXPECT_EQ(h.TabPos[0], 2880) << "stops stay";
    // The stops were written straight into TabPos without a sort, so this order comes from Reset:
    // 720 in slot 1 precedes 2880 in slot 0.
    EXPECT_EQ(h.TabOrder[0], 1) << "and their order stays sorted";
    EXPECT_EQ(h.TabOrder[1], 0);

    h.UsedUnit = UnitIn;
    h.Reset();
    EXPECT_EQ(h.RulerStepPx, 48);                          // a third of an inch
}

// Both headers differ from the defaults beforehand, so a value left over in the target shows up as
// clearly as one that was not copied. Title, RoundTabs, UsedUnit and the used marks of the colours
// are not taken over.
TEST(TextHeader, AssignCopiesThePageNotTheSettings) {
    TTextHeader src, dst;
    src.FontNames[0] = "Arial";
    src.FontNames[2] = "Tahoma";
    src.FontCharsets[2] = 222;
    src.Colors[5] = 0x010203;
    src.ColorUsed[5] = true;
    src.TabPos[3] = 1440;
    src.TabKind[3] = 2;
    src.SortTabs();
    src.SetPageWidth(9000);
    src.DefaultTopMargin = 500;
    src.MarginFooterText = 300;
    src.Landscape = true;
    src.PrintHeaderFooterInPageMargins = false;
    src.Title = "title";
    src.RoundTabs = false;
    src.UsedUnit = UnitPt;
    dst.FontNames[1] = "Old";
    // A Reset alone would keep font 0, so "Keep" has to be overwritten by the copy itself, while
    // "Old" has to go although the source has an empty entry there.
    dst.FontNames[0] = "Keep";

    int changes = 0;
    dst.OnChange = [&] { ++changes; };
    dst.Assign(&src);
    EXPECT_GE(changes, 1);
    EXPECT_EQ(dst.FontNames[0], "Arial");
    EXPECT_EQ(dst.FontNames[1], "");
    EXPECT_EQ(dst.FontNames[2], "Tahoma");
    EXPECT_EQ(dst.FontCharsets[2], 222);
    EXPECT_EQ(dst.Colors[5], 0x010203);
    EXPECT_FALSE(dst.ColorUsed[5]);
    EXPECT_EQ(dst.TabPos[3], 1440);
    EXPECT_EQ(dst.TabKind[3], 2);
    EXPECT_EQ(dst.TabOrder[0], 3);
    EXPECT_EQ(dst.PageWidth(), 9000);
    EXPECT_EQ(dst.DefaultTopMargin, 500);
    EXPECT_EQ(dst.MarginFooterText, 300);
    EXPECT_TRUE(dst.Landscape);
    EXPECT_FALSE(dst.PrintHeaderFooterInPageMargins);
    EXPECT_EQ(dst.Title, "");
    EXPECT_TRUE(dst.RoundTabs);
    EXPECT_EQ(dst.UsedUnit, UnitCm);
}

TEST(TextHeader, AssignFromNilOrAForeignClassChangesNothing) {
    TTextHeader h;
    h.SetPageWidth(777);
    TCharacterAttr other;
    // Both a null source and an object of another class must be refused before the Reset inside
    // Assign; otherwise the width would be back at 12240 instead of 777.
    for (const TPersistent* src : {static_cast<const TPersistent*>(nullptr),
                                   static_cast<const TPersistent*>(&other)}) {
        EXPECT_THROW(h.Assign(src), EConvertError);
        EXPECT_EQ(h.PageWidth(), 777);
    }
}

// Assign starts with a Reset; from itself it must not lose what it would copy.
TEST(TextHeader, AssignFromItselfKeepsEverything) {
    TTextHeader h;
    h.FontNames[3] = "Tahoma";
    h.Colors[5] = 0x123456;
    h.SetPageWidth(5000);
    h.SetLeftMargin(700);
    h.Landscape = true;
    h.AddTab(1440, 1);
    // The copy is taken first as a yardstick for the tables; the page values are compared with
    // plain numbers, so they do not depend on Assign being right.
    TTextHeader before;
    before.Assign(&h);
    h.Assign(&h);
    EXPECT_EQ(h.FontNames, before.FontNames);
    EXPECT_EQ(h.Colors, before.Colors);
    EXPECT_EQ(h.PageWidth(), 5000);
    EXPECT_EQ(h.LeftMargin(), 700);
    EXPECT_TRUE(h.Landscape);
    EXPECT_EQ(h.TabPos, before.TabPos);
}

TEST(TextHeader, AddFontFindsIgnoringCaseAndAnswersTheSpareWhenFull) {
    TTextHeader h;
    EXPECT_EQ(h.AddFont("Arial"), 0);
    EXPECT_EQ(h.AddFont("Tahoma"), 1);
    EXPECT_EQ(h.AddFont("ARIAL"), 0);
    EXPECT_EQ(h.FontNames[0], "Arial");
    // Entries 2 to 98 fill up here, which leaves 99 as the answer for a name that finds no room.
    // Known names are looked up before that, so "f50" is still found in the full table.
    for (int i = 2; i < 99; ++i) EXPECT_EQ(h.AddFont("F" + std::to_string(i)), i);
    EXPECT_EQ(h.AddFont("Another"), 99);
    EXPECT_EQ(h.FontNames[99], "") << "the spare entry is never written";
    EXPECT_EQ(h.AddFont("f50"), 50);
}

TEST(TextHeader, ColorIndexMatchesExactlyThenNearestThenFillsFreeEntries) {
    TTextHeader h;
    int index = 99;
    struct Step { TColor color; int index; bool result; };
    // The steps build on each other. The second one overwrites red in entry 1 with 0x123456, so
    // the third finds no exact red and gets the nearest used entry. The result tells whether the
    // entry holds the very colour asked for.
    const Step steps[] = {
        {0x000000, 0, true},    // black: entry 0, not marked
        {0x123456, 1, true},    // nothing used yet: first free entry from 1
        {0x0000FF, 1, false},   // red is now nearest to the used entry 1
        {0x008000, 2, true},    // exact
        {clWindow, 12, true},   // system colour resolved first (white)
        {0x0000FE, 1, false},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(h.ColorIndex(s.color, index), s.result) << std::hex << s.color;
        EXPECT_EQ(index, s.index) << std::hex << s.color;
    }
    EXPECT_FALSE(h.ColorUsed[0]);
    EXPECT_TRUE(h.ColorUsed[2]);
    EXPECT_TRUE(h.ColorUsed[12]);
    EXPECT_EQ(h.Colors[1], 0x123456);

    // Without matching, even a colour that sits in entry 2 is answered with -1, so callers must be
    // ready for an index outside the table.
    h.NoColorMatching = true;
    EXPECT_FALSE(h.ColorIndex(0x008000, index));
    EXPECT_EQ(index, -1);
}

TEST(TextHeader, ColorIndexWithEveryEntryUsedTakesTheNearest) {
    TTextHeader h;
    for (int i = 0; i < 16; ++i) h.ColorUsed[i] = true;
    // Far from every used entry but one step from white.
    for (int i = 0; i < 16; ++i) h.Colors[i] = RGB(i * 8, 0, 0);
    // Against RGB(0, 255, 255) the grey is off by 200, 55 and 55, while each dark red is off by
    // 255 in both green and blue. Entries 9 and 10 tie, and the first one wins.
    h.Colors[9] = RGB(200, 200, 200);
    h.Colors[10] = RGB(200, 200, 200);
    int index = -1;
    EXPECT_FALSE(h.ColorIndex(RGB(0, 255, 255), index));
    EXPECT_EQ(index, 9) << "lowest index among equals";
}

// Index 15 is the last valid one. The loop over the other entries would reveal a write that an
// index outside the range had sent to a wrong place.
TEST(TextHeader, SetColorIgnoresIndexesPastTheTable) {
    TTextHeader h;
    h.SetColor(15, 0x111111);
    h.SetColor(16, 0x222222);
    h.SetColor(-1, 0x333333);
    EXPECT_EQ(h.Colors[15], 0x111111);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(h.Colors[i], ColorToRGB(WPInitialColors[i]));
}

TEST(TextHeader, RoundTabPosUsesTheUnitGrid) {
    struct Case { TWPUnit unit; std::int32_t pos; std::int32_t rounded; };
    // Inches and points use steps of 144 twips, centimetres steps of 141: 1000 becomes 7 * 144 =
    // 1008 or 7 * 141 = 987. The pairs 70/71 and 69/70 pin the switch from 0 to the first step,
    // just under half a step.
    const Case cases[] = {{UnitIn, 70, 0},    {UnitIn, 71, 144},   {UnitIn, 1000, 1008},
                          {UnitIn, 1440, 1440}, {UnitPt, 71, 144}, {UnitCm, 69, 0},
                          {UnitCm, 70, 141},  {UnitCm, 1000, 987}, {UnitCm, 1440, 1410}};
    TTextHeader h;
    h.XRes = 96;
    for (const Case& c : cases) {
        h.UsedUnit = c.unit;
        EXPECT_EQ(h.RoundTabPos(c.pos), c.rounded) << c.unit << " " << c.pos;
    }
    h.RoundTabs = false;
    EXPECT_EQ(h.RoundTabPos(1000), 1000);
    h.RoundTabs = true;
    // With no resolution the position passes through unrounded, even though RoundTabs is on.
    h.XRes = 0;
    EXPECT_EQ(h.RoundTabPos(1000), 1000);
}

TEST(TextHeader, AddTabRoundsStoresAndSorts) {
    TTextHeader h;
    h.UsedUnit = UnitIn;
    h.XRes = 96;
    h.DefaultTabKind = 3;

    EXPECT_EQ(h.AddTab(2880, 1), 0);
    EXPECT_EQ(h.LastTabSet, TabBit(0));
    EXPECT_EQ(h.AddTab(720, 4), 1);
    EXPECT_EQ(h.TabKind[1], 3) << "kind 4 takes the default kind";
    EXPECT_EQ(h.AddTab(1430, 0), 2);                // rounds to 1440
    EXPECT_EQ(h.TabPos[2], 1440);
    EXPECT_EQ(h.TabPx[2], 96);
    // The order runs by position: 720 in slot 1, 1440 in slot 2, 2880 in slot 0. The free slots
    // follow behind the used ones.
    EXPECT_EQ(h.TabOrder[0], 1);
    EXPECT_EQ(h.TabOrder[1], 2);
    EXPECT_EQ(h.TabOrder[2], 0);
    for (int i = 3; i < 64; ++i) EXPECT_EQ(h.TabOrder[i], i);

    // The answer -1 has two meanings, told apart by LastTabSet: the bit of the existing stop means
    // it can be used as it is, 0 means there is no stop at all.
    EXPECT_EQ(h.AddTab(1440, 0), -1) << "an existing stop is not added again";
    EXPECT_EQ(h.LastTabSet, TabBit(2));
    EXPECT_EQ(h.AddTab(1445, 0), -1) << "nor one that rounds onto it";
    EXPECT_EQ(h.LastTabSet, TabBit(2));

    for (std::int32_t tiny : {0, -5, 30, 70}) {
        EXPECT_EQ(h.AddTab(tiny, 0), -1) << tiny;
        EXPECT_EQ(h.LastTabSet, 0u) << "a position rounding to 0 matches no free slot";
    }
    EXPECT_EQ(h.TabPos[3], 0);
}

TEST(TextHeader, FindTabLooksInTheSetExactFirstThenRounded) {
    TTextHeader h;
    h.UsedUnit = UnitIn;
    h.XRes = 96;
    // Rounding is off while adding, because 1000 would otherwise land on 1008 and the two stops
    // could not stand side by side.
    h.RoundTabs = false;
    h.AddTab(1000, 0);   // slot 0 at 1000
    h.AddTab(1008, 1);   // slot 1 at 1008
    h.RoundTabs = true;
    const TTabSet all = ~TTabSet{0};
    // Kind 4 accepts a stop of either kind. Asked for kind 1, the exact stop at 1000 has the wrong
    // kind, so the search goes on with the rounded 1008.
    EXPECT_EQ(h.FindTab(1000, 4, all), 0);
    EXPECT_EQ(h.FindTab(1000, 1, all), 1) << "kind decides; the rounded pass finds 1008";
    EXPECT_EQ(h.FindTab(1000, 4, TabBit(1)), 1);
    EXPECT_EQ(h.FindTab(1000, 2, all), -1);
    EXPECT_EQ(h.FindTab(30, 4, all), -1) << "free slots never match";
    // FindTabSlot also changes the position passed in to the one of the stop it found.
    std::int32_t pos = 1003;
    EXPECT_EQ(h.FindTabSlot(pos, 1), 1);
    EXPECT_EQ(pos, 1008);
}

TEST(TextHeader, FullTableAsksItsOwnerToCompact) {
    TTextHeader h;
    h.UsedUnit = UnitIn;
    h.XRes = 96;
    for (int i = 0; i < 64; ++i) ASSERT_EQ(h.AddTab(144 * (i + 1), 0), i);
    EXPECT_EQ(h.AddTab(144 * 70, 0), -1);
    EXPECT_EQ(h.LastTabSet, 0u);

    int calls = 0;
    // The handler frees a slot by zeroing its position and need not sort. AddTab then tries again
    // and sorts itself: 144 * 70 lies beyond the other stops, so slot 10 comes last.
    h.OnTabTableFull = [&] {
        ++calls;
        h.TabPos[10] = 0;
    };
    EXPECT_EQ(h.AddTab(144 * 70, 0), 10);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(h.TabOrder[63], 10);
}

TEST(TextHeader, CompactTabsKeepsStopsOfParagraphsUndoAndStyles) {
    auto t = TWPRTFText::Create();
    t->Header.XRes = 96;
    for (int i = 0; i < 6; ++i) t->Header.AddTab(1440 * (i + 1), 0);
    // Each place that can hold tab bits gets one of its own: the paragraphs of two text parts, an
    // undo record, the paragraph copy inside it, and a style. A place that CompactTabs missed
    // would lose its stop.
    t->FirstPar->TabSet = TabBit(0);
    t->SetTextPart(1);
    t->FirstPar->TabSet = TabBit(1);
    t->SetTextPart(0);
    t->UndoStack = new TUndoRec;
    t->UndoStack->TabSet = TabBit(3);
    t->UndoStack->Copy = t->NewParagraphRec();
    t->UndoStack->Copy->TabSet = TabBit(4);
    TWPStyleRec style;
    style.Par.TabSet = TabBit(5);
    t->StyleList.Add("Heading", &style);

    t->CompactTabs();
    EXPECT_EQ(t->Header.TabPos[2], 0) << "only slot 2 is used by nothing";
    const int order[] = {0, 1, 3, 4, 5, 2};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(t->Header.TabOrder[i], order[i]) << i;
        if (order[i] != 2) { EXPECT_EQ(t->Header.TabPos[order[i]], 1440 * (order[i] + 1)); }
    }
}

TEST(TextHeader, TextsLetTheSixtyFifthTabInByCompacting) {
    auto t = TWPRTFText::Create();
    t->Header.XRes = 96;
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(t->Header.AddTab(144 * (i + 1), 0), i);
        t->FirstPar->TabSet |= t->Header.LastTabSet;
    }
    EXPECT_EQ(t->Header.AddTab(144 * 70, 0), -1) << "every stop is in use";
    // Dropping the bit from the paragraph is enough; slot 7 is released when the next AddTab finds
    // the table full.
    t->FirstPar->TabSet &= ~TabBit(7);
    EXPECT_EQ(t->Header.AddTab(144 * 70, 0), 7);
}

}  // namespace
