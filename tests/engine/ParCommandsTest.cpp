// Paragraph and page commands of the editing layer: the keep and ignore values, undo of every
// command against a copy taken before, commands that change nothing, read-only texts, the
// visible-only indents, spacing over whole rows, row indents, attributes under a mask,
// numbering, tab use, and the page format.
#include <functional>

#include "tests/engine/CommandFixture.h"

namespace {

class ParCommandsTest : public CommandFixture {
protected:
    // Five paragraphs of two lines each at the 400-px view, with assorted properties.
    std::vector<PTParagraph> BuildVaried() {
        T->Clear();
        T->EditOptions |= wpActivateUndo;
        std::vector<std::string> texts;
        for (int i = 0; i < 5; ++i) texts.push_back("para" + std::to_string(i) + " " + std::string(40, 'a' + i));
        auto p = Build(texts);
        p[1]->Numbering = 0x61;
        p[1]->TabSet = 0x2;
        p[2]->LineSpacing = 300;   // exact
        p[2]->Shading = 20;
        p[2]->ShadingColors = 0x12;
        p[3]->IndentFirst = -360;
        p[3]->Align = paralRight;
        p[3]->BorderSides = brdOn | brdTop;
        T->UpdateNumbering();   // the number text of the numbered paragraph
        // The properties were written straight into the fields, so the layout does not know of
        // them yet. It is redone here; otherwise a snapshot taken next would hold line positions
        // that the first command or its undo changes anyway.
        for (PTParagraph q : p) T->MarkForReformat(q);
        T->ReformatMarked(true);
        return p;
    }
    // The values differ from those in BuildVaried, so that applying them under a full mask alters
    // every paragraph it reaches.
    static TParagraph Template() {
        TParagraph t{};
        t.IndentLeft = 1440;
        t.IndentRight = 720;
        t.IndentFirst = 360;
        t.SpaceBefore = 120;
        t.SpaceAfter = 240;
        t.LineSpacing = 480;
        t.Flags = parLineSpacingMultiple | parOutline;
        t.BorderSides = brdBox;
        t.BorderWidth = 3;
        t.Align = paralCenter;
        t.ShadingColors = 0x34;
        t.Numbering = 0x21;
        return t;
    }
    // No side has a given bit set, so this description changes neither colours nor switches,
    // whatever the mask says.
    TWPBorderDescription NoBorders{};
};

TEST_F(ParCommandsTest, IndentsKeepIgnoreAndStore) {
    struct Case {
        std::int32_t first, left, right;
        std::int32_t wantFirst, wantLeft, wantRight;
    };
    // -1000 means keep the old value, and anything from 65000 up or from -65000 down is ignored in
    // the same way. Other negative values are real indents, as -360 is. The paragraph starts at
    // 100, 200, 300, so in the second row all three arguments are passed over and the 200 stays.
    const Case cases[] = {
        {-1000, 720, -1000, 100, 720, 300},       // only the left indent
        {-1000, 65000, -1000, 100, 200, 300},     // 65000 is ignored like -1000
        {-1000, 64999, -1000, 100, 64999, 300},   // the fields hold it
        {-1000, -65000, -1000, 100, 200, 300},    // as far the other way too
        {-360, 0, 1440, -360, 0, 1440},
        {100, 200, 300, 100, 200, 300},           // nothing changes: nothing recorded
    };
    for (const Case& c : cases) {
        T->Clear();
        T->EditOptions |= wpActivateUndo;
        auto p = Build({"one", "two"});
        p[0]->IndentFirst = 100;
        p[0]->IndentLeft = 200;
        p[0]->IndentRight = 300;
        // Taken after the fields are set by hand, so undo has to return to 100, 200, 300 and not
        // to zeros.
        const DocSnapshot before = Snap();
        T->SetIndents(false, c.first, c.left, c.right);
        EXPECT_EQ(p[0]->IndentFirst, c.wantFirst);
        EXPECT_EQ(p[0]->IndentLeft, c.wantLeft);
        EXPECT_EQ(p[0]->IndentRight, c.wantRight);
        // The command must not leave this switch set behind it.
        EXPECT_FALSE(T->ProgressOff);
        // The undo depth follows from the outcome and not from the arguments: a call whose values
        // are all ignored or equal to the old ones leaves no step.
        const bool changed = c.wantFirst != 100 || c.wantLeft != 200 || c.wantRight != 300;
        EXPECT_EQ(UndoDepth(), changed ? 1 : 0) << c.left;
        if (!changed) continue;
        EXPECT_EQ(T->LastUndoKind(), wpuIndents);
        T->Undo();
        EXPECT_TRUE(Snap() == before) << snapshotDiff(Snap(), before);
    }
}

TEST_F(ParCommandsTest, UndoOfEveryCommandGivesBackTheDocument) {
    struct Case {
        const char* name;
        std::function<void()> run;
        TWPUndoKind kind;
    };
    const TParagraph tmpl = Template();
    const Case cases[] = {
        {"indents", [&] { T->SetIndents(false, 0, 720, 360); }, wpuIndents},
        {"spacing, exact to multiple", [&] { T->SetSpacing(false, 120, 480, 240, true); }, wpuSpacing},
        {"relative spacing", [&] { T->SetSpacing(true, 60, 20, 0, false); }, wpuSpacing},
        {"alignment", [&] { T->SetAlignment(paralBlock); }, wpuAlignment},
        {"tabs", [&] { T->ChangeParTabs(0x5, false); }, wpuTabs},
        {"attributes", [&] { T->ApplyParAttr(tmpl, NoBorders, 0x1FFFF); }, wpuAttributes},
        {"numbering", [&] { T->SetParNumberByte(2, 1); }, wpuAttributes},
        {"shading", [&] { T->SetParBorder(50, 0x30); }, wpuBorders},
    };
    for (const Case& c : cases) {
        auto p = BuildVaried();
        // The selection starts and ends inside a paragraph. Paragraph commands still take the
        // first and last one whole, which gives three records.
        Select(p[1], 2, p[3], 2);
        const DocSnapshot before = Snap();
        c.run();
        EXPECT_EQ(T->LastUndoKind(), c.kind) << c.name;
        // One record for each of the three paragraphs, every one of which changes.
        EXPECT_EQ(NewestGroupSize(), 3) << c.name;
        EXPECT_FALSE(Snap() == before) << c.name;
        // The paragraph just before the selection stays as it was.
        EXPECT_EQ(p[0]->IndentLeft, 0) << c.name;
        T->Undo();
        EXPECT_TRUE(Snap() == before) << c.name << ": " << snapshotDiff(Snap(), before);
        // The three records form one group, so a single undo has to take them all and leave the
        // stack empty.
        EXPECT_EQ(T->UndoStack, nullptr) << c.name;
    }
}

TEST_F(ParCommandsTest, ACommandThatChangesNothingRecordsAndPaintsNothing) {
    struct Case {
        const char* name;
        std::function<void(PTParagraph)> prepare;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"alignment", [](PTParagraph p) { p->Align = paralCenter; }, [&] { T->SetAlignment(paralCenter); }},
        {"indents", [](PTParagraph p) { p->IndentLeft = 720; }, [&] { T->SetIndents(false, -1000, 720, -1000); }},
        {"spacing", [](PTParagraph p) { p->SpaceBefore = 120; }, [&] { T->SetSpacing(false, 120, -1000, -1000, true); }},
        {"relative spacing", [](PTParagraph) {}, [&] { T->SetSpacing(true, 0, 0, 0, true); }},
        {"tabs", [](PTParagraph p) { p->TabSet = 0x3; }, [&] { T->ChangeParTabs(0x1, false); }},
        {"tabs removed", [](PTParagraph) {}, [&] { T->ChangeParTabs(0x1, true); }},
        {"shading", [](PTParagraph p) { p->Shading = 40; }, [&] { T->SetParBorder(40, 0); }},
        {"numbering", [](PTParagraph p) { p->Numbering = 0x61; }, [&] { T->SetParNumberByte(6, 1); }},
        {"attributes", [](PTParagraph p) { p->Align = paralRight; },
         [&] {
             TParagraph t{};
             t.Align = paralRight;
             // True here means that the command was accepted, not that something changed.
             EXPECT_TRUE(T->ApplyParAttr(t, NoBorders, wpParAlign));
         }},
        {"page", [](PTParagraph) {}, [&] { EXPECT_TRUE(T->SetPageSizeAndMargins(-1000, -1000, -1000, -1000, -1000, -1000)); }},
    };
    for (const Case& c : cases) {
        T->Clear();
        T->EditOptions |= wpActivateUndo;
        auto p = Build({"first paragraph", "second"});
        c.prepare(p[0]);
        // Clears the marks and the layout work that the direct field writes call for, so that the
        // counters and the flag checked below speak for the command alone.
        T->ReformatAll();
        // An older step stays the newest one.
        T->SaveUndo(p[1], undoText, wpuInput);
        T->Paint();
        // The counters are read after a full paint and compared again after the command: no line
        // drawn, no paragraph measured, no "vbar" call.
        const int painted = T->PaintedLineCount;
        const int measured = T->MeasuredParCount;
        const int bars = Calls["vbar"];
        const int pageWidth = T->Header.PageWidth();
        c.run();
        EXPECT_EQ(UndoDepth(), 1) << c.name;
        EXPECT_EQ(T->LastUndoKind(), wpuInput) << c.name;
        EXPECT_EQ(T->PaintedLineCount, painted) << c.name;
        EXPECT_EQ(T->MeasuredParCount, measured) << c.name;
        EXPECT_EQ(Calls["vbar"], bars) << c.name;
        EXPECT_FALSE(p[0]->Flags & parNeedsReformat) << c.name;
        EXPECT_EQ(T->Header.PageWidth(), pageWidth);
    }
}

TEST_F(ParCommandsTest, ReadOnlyTextsRefuseTheSixCommands) {
    auto cells = BuildTable(1, 2);
    Select(cells[0], 0, cells[3], 1);
    T->ReadOnly = true;
    const DocSnapshot before = Snap();
    // A copy of the record, not a pointer to it, since the live record is what the ruler command
    // would change.
    const TWPRowRec row = *T->RowList.RecordOf(RowId);
    T->SetIndents(false, 1, 2, 3);
    T->ApplyRulerToTableCells(false, 720, 720);
    T->SetAlignment(paralCenter);
    T->ChangeParTabs(0xFF, false);
    T->SetSpacing(false, 100, 100, 100, false);
    EXPECT_FALSE(T->ApplyParAttr(Template(), NoBorders, 0x1FFFF));
    EXPECT_TRUE(Snap() == before) << snapshotDiff(Snap(), before);
    EXPECT_EQ(T->RowList.RecordOf(RowId)->Right, row.Right);
    EXPECT_EQ(UndoDepth(), 0);
    // Character attributes reach the typing attribute only.
    TAttr bold{};
    bold.Style = afsBold;
    // In a read-only text this still succeeds: the bold goes to CurrentAttr while the selected
    // characters stay as they are.
    EXPECT_TRUE(T->ChangeSelectionAttr(bold, 0x0040));
    EXPECT_TRUE(Snap() == before);
    EXPECT_TRUE(T->CurrentAttr.Style & afsBold);
}

TEST_F(ParCommandsTest, VisibleOnlyIndentsChangeTheParagraphsOnTheScreen) {
    auto p = BuildLines(60);
    // All sixty paragraphs are selected, so the limit seen below can come only from the visible
    // switch.
    Select(p[0], 0, p[59], 1);
    T->LayoutHeight = 16 * 10;   // lines at 80, 96, ... 240 lie on the screen, both ends included
    T->VertScroll = 16 * 5;
    T->SetIndents(true, -1000, 720, -1000);
    int changed = 0;
    for (int i = 0; i < 60; ++i) {
        // Paragraph i is one line at 16 * i. The screen covers 80 to 240, which is 5 to 15: eleven
        // paragraphs, because the line starting exactly at the lower edge counts as well.
        const bool visible = i >= 5 && i <= 15;
        EXPECT_EQ(p[i]->IndentLeft, visible ? 720 : 0) << i;
        changed += visible;
    }
    EXPECT_EQ(NewestGroupSize(), changed);
    // The same selection without the switch changes all of them.
    T->SetIndents(false, -1000, 360, -1000);
    for (int i = 0; i < 60; ++i) EXPECT_EQ(p[i]->IndentLeft, 360) << i;
}

TEST_F(ParCommandsTest, SpacingCoversWholeRowsAndFlagsNothing) {
    auto p = BuildTable(2, 3);   // x, r0c0 r0c1 r0c2, r1c0 r1c1 r1c2, y
    // The cursor stands in the middle cell of the first row, with nothing selected. Spacing then
    // goes to the whole row, paragraphs 1 to 3, and not just to the cursor's cell.
    T->CursorPar = p[2];
    T->CursorLine = p[2]->FirstLine;
    T->SetSpacing(false, 120, -1000, -1000, false);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(p[i]->SpaceBefore, i >= 1 && i <= 3 ? 120 : 0) << i;
    // Spacing is laid out within the command itself, so no paragraph may be left waiting for a
    // reformat.
    for (PTParagraph q : p) EXPECT_FALSE(q->Flags & parNeedsReformat);
    EXPECT_EQ(NewestGroupSize(), 3);
    // From the middle of one row to the middle of the next: both rows whole.
    T->NewUndoGroup();
    Select(p[2], 1, p[5], 1);
    T->UnmarkAllCells();   // the drag marked a rectangle; the selection itself is what counts here
    const std::int32_t yBefore = p[7]->FirstLine->Y;
    T->SetSpacing(false, 240, -1000, -1000, false);
    // The first row goes from 120 to 240 and the second from 0 to 240, so all six cells change and
    // each has its record.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(p[i]->SpaceBefore, i >= 1 && i <= 6 ? 240 : 0) << i;
    EXPECT_EQ(NewestGroupSize(), 6);
    // The later lines follow the new spacing.
    EXPECT_GT(p[7]->FirstLine->Y, yBefore);
}

TEST_F(ParCommandsTest, RowIndentsFromTheRuler) {
    auto p = BuildTable(2, 2);   // x, r0c0 r0c1, r1c0 r1c1, y
    T->CursorPar = p[1];
    T->CursorLine = p[1]->FirstLine;
    const int measured = T->MeasuredParCount;
    // The indents belong to the row record, not to a paragraph. -1000 keeps the left one, and the
    // gap between cells must come through untouched.
    T->ApplyRulerToTableCells(false, -1000, 720);
    // This pointer is read again after later calls, so the commands have to change the record in
    // place.
    const TWPRowRec* row = T->RowList.RecordOf(RowId);
    EXPECT_EQ(row->Left, 0);
    EXPECT_EQ(row->Right, 720);
    EXPECT_EQ(row->Gap, 16);
    EXPECT_GE(T->MeasuredParCount - measured, T->ParagraphCount());   // the whole text re-wrapped
    // Row indents leave no undo step, unlike the indents of paragraphs.
    EXPECT_EQ(UndoDepth(), 0);
    // NoReformat only repaints.
    const int measured2 = T->MeasuredParCount, painted = T->PaintedLineCount;
    T->ApplyRulerToTableCells(true, 1440, -1000);
    EXPECT_EQ(row->Left, 1440);
    EXPECT_EQ(T->MeasuredParCount, measured2);
    EXPECT_GT(T->PaintedLineCount, painted);
    // Cells without a row record, ordinary paragraphs, and values that change nothing:
    // nothing is laid out or painted.
    struct Skip {
        const char* name;
        std::int32_t rowId;
        PTParagraph at;
        std::int32_t left;
    };
    const Skip skips[] = {{"no row", 0, p[1], 100}, {"unknown row", 999, p[1], 100}, {"no cell", RowId, p[0], 100},
                          {"same value", RowId, p[1], 1440}, {"ignored value", RowId, p[1], 70000}};
    for (const Skip& s : skips) {
        // Set anew in each pass, because the first two cases put a bad id into the cell and the
        // later ones need the real one back.
        cellData(p[1])->RowId = s.rowId;
        T->CursorPar = s.at;
        T->CursorLine = s.at->FirstLine;
        const int m = T->MeasuredParCount, pl = T->PaintedLineCount;
        T->ApplyRulerToTableCells(false, s.left, -1000);
        EXPECT_EQ(T->MeasuredParCount, m) << s.name;
        EXPECT_EQ(T->PaintedLineCount, pl) << s.name;
        // The record keeps the 1440 from the repaint step in each case, also where the new value
        // of 100 had no row to go to or 70000 was out of range.
        EXPECT_EQ(row->Left, 1440) << s.name;
    }
}

TEST_F(ParCommandsTest, AttributeNumberingRules) {
    struct Case {
        std::uint8_t start, tmpl;
        std::uint32_t mask;
        std::uint8_t want;
    };
    // The style sits in the high four bits and the level in the low four, and the mask tells which
    // half comes from the template. From 0x61 with template 0x12, the level bit gives 0x62 and the
    // style bit 0x11. A style of zero clears the whole byte, so no level stays behind. The first
    // row shows that a level without a style is put right even under an empty mask.
    const Case cases[] = {
        {0x03, 0x00, 0, 0x13},                                  // a level without a style becomes a bullet
        {0x61, 0x12, wpParNumberLevel, 0x62},
        {0x61, 0x12, wpParNumberStyle, 0x11},
        {0x61, 0x12, wpParNumberStyle | wpParNumberLevel, 0x12},
        {0x61, 0x02, wpParNumberStyle, 0x00},                   // style none switches numbering off
        {0x61, 0x02, wpParNumberLevel, 0x62},
        {0x00, 0x12, 0, 0x00},
    };
    for (const Case& c : cases) {
        T->Clear();
        T->EditOptions |= wpActivateUndo;
        auto p = Build({"a"});
        p[0]->Numbering = c.start;
        TParagraph t{};
        t.Numbering = c.tmpl;
        EXPECT_TRUE(T->ApplyParAttr(t, NoBorders, c.mask));
        EXPECT_EQ(p[0]->Numbering, c.want) << int(c.start) << " " << int(c.tmpl) << " " << c.mask;
        const bool changed = c.want != c.start;
        EXPECT_EQ(T->LastUndoKind(), changed ? wpuAttributes : wpuNone);
        // Here the paragraph is left flagged: this command marks what needs a new layout and does
        // not clear the mark before it returns.
        EXPECT_EQ((p[0]->Flags & parNeedsReformat) != 0, changed);
    }
}

TEST_F(ParCommandsTest, AttributeBordersAndOutline) {
    struct Case {
        const char* name;
        std::uint8_t sides;
        std::uint32_t mask;
        std::function<void(TWPBorderDescription&, TParagraph&)> set;
        std::uint8_t wantSides, wantCellColors, wantColor;
    };
    // The first three cases run with an empty mask, so they show the tidying that takes place on
    // every call: brdOn follows from whether a side is set, and the group end bit neither counts
    // as a side nor gets lost.
    const Case cases[] = {
        {"box switches on", brdBox, 0, nullptr, brdBox | brdOn, 0x77, 0x77},
        {"on without sides goes off", brdOn, 0, nullptr, 0, 0x77, 0x77},
        {"group end stays", brdOn | brdGroupEnd, 0, nullptr, brdGroupEnd, 0x77, 0x77},
        {"colours by side", 0, wpParBorderColors,
         [](TWPBorderDescription& b, TParagraph&) {
             // Each colour takes four bits, two to a byte. Sides 0 and 1 fill CellBorderColors: 5
             // in the low half and 0x1A cut to 0xA in the high half make 0xA5. Sides 2 and 3
             // belong to BorderColor: side 2 gives no colour, so the old 7 stays low, and 3 goes
             // high, which makes 0x37.
             b.Sides[0] = {5, {}, false, wpbColorGiven};
             b.Sides[1] = {0x1A, {}, false, wpbColorGiven};   // four bits used
             b.Sides[2] = {9, {}, false, wpbSwitchGiven};     // not a colour
             // The switch is given too, but the mask asks for colours alone, so the sides stay 0.
             b.Sides[3] = {3, {}, false, wpbColorGiven | wpbSwitchGiven};
         },
         0, 0xA5, 0x37},
        {"bottom switched on", 0, wpParBorderSwitches,
         [](TWPBorderDescription& b, TParagraph&) { b.Sides[3] = {0, {}, true, wpbSwitchGiven}; },
         brdBottom | brdOn, 0x77, 0x77},
        {"switches after the copied sides", brdTop | brdOn, wpParBorderSides | wpParBorderSwitches,
         [](TWPBorderDescription& b, TParagraph& t) {
             // The copied sides replace the old ones first, giving left and top. The switches then
             // work on that result: top goes, bottom comes, and left remains.
             t.BorderSides = brdLeft | brdTop;
             b.Sides[2] = {0, {}, false, wpbSwitchGiven};   // top off
             b.Sides[3] = {0, {}, true, wpbSwitchGiven};    // bottom on
         },
         brdLeft | brdBottom | brdOn, 0x77, 0x77},
    };
    for (const Case& c : cases) {
        T->Clear();
        auto p = Build({"a"});
        p[0]->BorderSides = c.sides;
        p[0]->CellBorderColors = 0x77;
        p[0]->BorderColor = 0x77;
        TWPBorderDescription b{};
        TParagraph t{};
        if (c.set) c.set(b, t);
        EXPECT_TRUE(T->ApplyParAttr(t, b, c.mask));
        EXPECT_EQ(p[0]->BorderSides, c.wantSides) << c.name;
        EXPECT_EQ(p[0]->CellBorderColors, c.wantCellColors) << c.name;
        EXPECT_EQ(p[0]->BorderColor, c.wantColor) << c.name;
    }
    // Outline on flags only numbered paragraphs; off clears every one.
    T->Clear();
    auto p = Build({"a", "b", "c"});
    p[0]->Numbering = 0x11;
    // This paragraph has the flag but no number. Switching outline on must take the flag away from
    // it, not merely fail to set it.
    p[1]->Flags |= parOutline;
    p[2]->Numbering = 0x21;
    Select(p[0], 0, p[2], 1);
    TParagraph t{};
    t.Flags = parOutline;
    T->ApplyParAttr(t, NoBorders, wpParOutline);
    EXPECT_TRUE(p[0]->Flags & parOutline);
    EXPECT_FALSE(p[1]->Flags & parOutline);
    EXPECT_TRUE(p[2]->Flags & parOutline);
    t.Flags = 0;
    T->ApplyParAttr(t, NoBorders, wpParOutline);
    for (PTParagraph q : p) EXPECT_FALSE(q->Flags & parOutline);
}

TEST_F(ParCommandsTest, NumberByteOfTheSelectionOrTheCursor) {
    struct Case {
        int style, level;
        std::uint8_t want;
    };
    // Style and level are cut to four bits each. 17 and 18 become 1 and 2, hence 0x12, and -1
    // becomes 15 in both halves, hence 0xFF.
    const Case cases[] = {{6, 1, 0x61}, {0, 0, 0x00}, {1, 1, 0x11}, {17, 18, 0x12}, {-1, -1, 0xFF}};
    for (const Case& c : cases) {
        T->Clear();
        auto p = Build({"a", "b"});
        p[0]->Numbering = 0x33;
        T->SetParNumberByte(c.style, c.level);
        EXPECT_EQ(p[0]->Numbering, c.want) << c.style << " " << c.level;
        // Without a selection the command stays with the cursor paragraph.
        EXPECT_EQ(p[1]->Numbering, 0);
    }
    // Marked cells are not what it acts on: the cursor paragraph is.
    auto p = BuildTable(1, 2);
    p[1]->Flags |= parMarkedCell;
    // The count goes with the flag set by hand above; both together make up a marked cell.
    T->MarkedCount = 1;
    T->SetParNumberByte(1, 1);
    EXPECT_EQ(p[0]->Numbering, 0x11);
    EXPECT_EQ(p[1]->Numbering, 0);
}

TEST_F(ParCommandsTest, TabUseAndTheRulersSet) {
    auto p = Build({"a", "b", "c"});
    T->CursorPar = p[1];
    T->CursorLine = p[1]->FirstLine;
    // Each bit stands for one tab. Removing 0x4 from 0x5 leaves 0x1, and adding 0x8 makes 0x9.
    // Bits not named in the call are kept, and the ruler's set follows the paragraph each time.
    p[1]->TabSet = 0x5;
    T->ChangeParTabs(0x4, true);
    EXPECT_EQ(p[1]->TabSet, 0x1u);
    EXPECT_EQ(T->Header.RulerTabSet, 0x1u);
    T->ChangeParTabs(0x8, false);
    EXPECT_EQ(p[1]->TabSet, 0x9u);
    EXPECT_EQ(T->Header.RulerTabSet, 0x9u);
    // A selection: every paragraph, and the ruler shows the cursor paragraph's set.
    Select(p[0], 0, p[2], 1);
    T->ChangeParTabs(0x10, false);
    EXPECT_EQ(p[0]->TabSet, 0x10u);
    EXPECT_EQ(p[2]->TabSet, 0x10u);
    EXPECT_EQ(T->Header.RulerTabSet, T->CursorPar->TabSet);
    // Marked cells leave the ruler's set alone.
    auto cells = BuildTable(1, 2);
    // A value that no paragraph here has, so any copying into the ruler's set would show.
    T->Header.RulerTabSet = 0x77;
    cells[1]->Flags |= parMarkedCell;
    T->MarkedCount = 1;
    T->ChangeParTabs(0x100, false);
    EXPECT_EQ(cells[1]->TabSet, 0x100u);
    EXPECT_EQ(T->Header.RulerTabSet, 0x77u);
}

TEST_F(ParCommandsTest, ATabThatAddsALineMovesTheParagraphsBelow) {
    auto p = Build({"a\tbbbbbbbbbb", "next"});
    // Defining the tab in the header does not put it to use. The paragraph stays on one line until
    // its own set names the slot.
    const int slot = T->Header.AddTab(5000, 0);   // 333 px of the 400-px view
    ASSERT_GE(slot, 0);
    T->ReformatAll();
    ASSERT_EQ(LineCount(p[0]), 1);
    // The text after the tab now starts at 333 px and does not fit into the 67 px that are left,
    // so it moves to a second line.
    T->ChangeParTabs(TabBit(slot), false);
    ASSERT_EQ(LineCount(p[0]), 2);
    // The next paragraph has to start below both lines, so the command must move what follows as
    // well as wrap its own paragraph.
    EXPECT_EQ(p[1]->FirstLine->Y, p[0]->FirstLine->Height + p[0]->FirstLine->Next->Height);
    T->Undo();
    EXPECT_EQ(LineCount(p[0]), 1);
    EXPECT_EQ(p[1]->FirstLine->Y, p[0]->FirstLine->Height);
}

TEST_F(ParCommandsTest, PageSizeAndMargins) {
    int notified = 0;
    auto layout = T->Header.OnChange;
    // The handler already installed is called from the new one, so counting does not cut the
    // layout off from header changes.
    T->Header.OnChange = [&] {
        ++notified;
        if (layout) layout();
    };
    T->WordWrap = false;
    EXPECT_TRUE(T->SetPageSizeAndMargins(1800, 1800, 720, 720, 12240, 15840));
    EXPECT_EQ(notified, 0);   // the six values go in together
    EXPECT_EQ(T->Header.LeftMargin(), 1800);
    EXPECT_EQ(T->Header.TopMargin(), 720);
    EXPECT_EQ(T->Header.PageHeight(), 15840);
    // The wrap width is the page width less both side margins: 12240 - 1800 - 1800 = 8640. With
    // the right margin at 1440 below it becomes 9000.
    EXPECT_EQ(T->WrapWidthTw, 8640);   // the page metrics followed
    EXPECT_EQ(UndoDepth(), 0);
    // Only the values given change.
    EXPECT_TRUE(T->SetPageSizeAndMargins(-1000, 1440, -1000, -1000, -1000, -1000));
    EXPECT_EQ(T->Header.LeftMargin(), 1800);
    EXPECT_EQ(T->Header.RightMargin(), 1440);
    EXPECT_EQ(T->WrapWidthTw, 9000);
    // Pages that cannot be are refused whole.
    struct Bad {
        const char* name;
        std::int32_t l, r, t, b, w, h;
    };
    // The values are checked as they would stand together with those kept. Margins of 6000 and
    // 6240 use up the whole width of 12240, and 720 twice uses up a height of 1440. -5 is a real
    // negative margin, since -1000 alone means keep.
    const Bad bad[] = {
        {"negative margin", -5, -1000, -1000, -1000, -1000, -1000},
        {"negative width", -1000, -1000, -1000, -1000, -12240, -1000},
        {"huge height", -1000, -1000, -1000, -1000, -1000, 2000000000},
        {"no text width", 6000, 6240, -1000, -1000, -1000, -1000},
        {"no text height", -1000, -1000, 720, 720, -1000, 1440},
        {"zero page", -1000, -1000, -1000, -1000, 0, 0},
    };
    for (const Bad& c : bad) {
        // A refused call may not store part of its values, so the margins and the page size are
        // compared after each one.
        EXPECT_FALSE(T->SetPageSizeAndMargins(c.l, c.r, c.t, c.b, c.w, c.h)) << c.name;
        EXPECT_EQ(T->Header.LeftMargin(), 1800) << c.name;
        EXPECT_EQ(T->Header.RightMargin(), 1440) << c.name;
        EXPECT_EQ(T->Header.TopMargin(), 720) << c.name;
        EXPECT_EQ(T->Header.PageWidth(), 12240) << c.name;
        EXPECT_EQ(T->Header.PageHeight(), 15840) << c.name;
    }
    // The header's notification is back in place.
    T->Header.SetTopMargin(1440);
    // One setter gives one notification. The count was still 0 until here, so neither the accepted
    // calls nor the refused ones fired it, and none left it disconnected.
    EXPECT_EQ(notified, 1);
}

}  // namespace
