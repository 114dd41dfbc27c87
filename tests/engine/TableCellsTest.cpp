// Table cells: marking columns and rows, emptying and deleting marked cells, new rows like a
// row, dragging a cell's right border, the cell's extent for the ruler, and inserting tables.
#include "tests/engine/CommandFixture.h"

namespace {

class TableCellsTest : public CommandFixture {
protected:

    int FlaggedCount() const {
        int n = 0;
        for (PTParagraph p = T->FirstPar; p; p = p->Next) n += (p->Flags & parMarkedCell) != 0;
        return n;
    }
    std::vector<bool> Marks() const {
        std::vector<bool> v;
        for (PTParagraph p = T->FirstPar; p; p = p->Next) v.push_back((p->Flags & parMarkedCell) != 0);
        return v;
    }
    static std::vector<bool> Only(std::size_t n, std::initializer_list<int> on) {
        std::vector<bool> v(n);
        for (int i : on) v[i] = true;
        return v;
    }
    static std::vector<int> Widths(const std::vector<PTParagraph>& cells) {
        std::vector<int> v;
        for (PTParagraph c : cells) v.push_back(cellData(c)->CellWidth);
        return v;
    }
    static std::vector<int> Lefts(const std::vector<PTParagraph>& cells) {
        std::vector<int> v;
        for (PTParagraph c : cells) v.push_back(cellData(c)->CellLeft);
        return v;
    }
    // Three columns of 85 are 170 px each at a 510-px view (30 twips a 255th, 2 px).
    void WideView() {
        T->LayoutWidth = T->ScreenWidth = 510;
        T->UpdatePageMetrics();
    }
};

// x, then rows of cells, then y: row r column c is paragraph 1 + r * cols + c.

TEST_F(TableCellsTest, ColumnMarkingStopsAtADifferentlyPlacedCell) {
    auto p = BuildTable(3, 2);
    cellData(p[6])->CellLeft = 120;   // row 2's second cell was moved
    T->SelectTableColumn(p[4]);
    EXPECT_EQ(Marks(), Only(8, {2, 4}));
    EXPECT_EQ(T->MarkedCount, FlaggedCount());
    EXPECT_EQ(T->SelStartPar, p[2]);
    EXPECT_EQ(T->SelEndPar, p[4]);
    EXPECT_EQ(T->SelStartPos, 0);
    EXPECT_FALSE(T->SelReversed);
    // The first column goes through; the marks of the second go first.
    T->SelectTableColumn(p[3]);
    EXPECT_EQ(Marks(), Only(8, {1, 3, 5}));
    EXPECT_EQ(T->MarkedCount, 3);
    EXPECT_EQ(T->SelStartPar, p[1]);
    EXPECT_EQ(T->SelEndPar, p[5]);
    // A paragraph that is no cell only clears.
    T->SelectTableColumn(p[0]);
    EXPECT_EQ(T->MarkedCount, 0);
    EXPECT_EQ(FlaggedCount(), 0);
}

TEST_F(TableCellsTest, RowMarkingSelectsTheRowsAndDeletingThemCanBeUndone) {
    auto p = BuildTable(3, 2);
    const DocSnapshot before = Snap();
    T->SelectTableRows(p[4], 2);
    EXPECT_EQ(Marks(), Only(8, {3, 4, 5, 6}));
    EXPECT_EQ(T->MarkedCount, 4);
    EXPECT_EQ(T->SelStartPar, p[3]);
    EXPECT_EQ(T->SelStartPos, 0);
    EXPECT_EQ(T->SelEndPar, p[6]);
    EXPECT_EQ(T->SelEndPos, 4);
    // More rows than the table holds stop at its end.
    T->SelectTableRows(p[1], 10);
    EXPECT_EQ(T->MarkedCount, 6);
    T->SelectTableRows(p[4], 2);
    ASSERT_TRUE(T->DeleteMarkedCells());
    // The rows go; the first row's first cell stays behind empty, as a deleted selection
    // leaves its start paragraph.
    EXPECT_EQ(parTexts(*T), (std::vector<std::string>{"x", "r0c0", "r0c1", "", "y"}));
    EXPECT_EQ(T->MarkedCount, 0);
    T->Undo();
    EXPECT_TRUE(Snap() == before) << snapshotDiff(Snap(), before);
}

TEST_F(TableCellsTest, DeletingMarkedCellsNeedsWholeRowsInOneRun) {
    auto p = BuildTable(3, 3);   // x, 1-3, 4-6, 7-9, y
    const DocSnapshot before = Snap();
    EXPECT_FALSE(T->DeleteMarkedCells());   // nothing marked
    T->SelectTableColumn(p[2]);
    EXPECT_FALSE(T->DeleteMarkedCells());
    EXPECT_EQ(T->MarkedCount, 3);   // refused: the marks stay
    ASSERT_TRUE(T->SelectCellRange(p[4], p[8]));   // a rectangle of 2 x 2
    EXPECT_EQ(T->MarkedCount, 4);
    EXPECT_FALSE(T->DeleteMarkedCells());
    // Rows 0 and 2 without row 1 between.
    T->SelectTableRows(p[1], 1);
    for (int i = 7; i <= 9; ++i) {
        p[i]->Flags |= parMarkedCell;
        ++T->MarkedCount;
    }
    EXPECT_FALSE(T->DeleteMarkedCells());
    T->UnmarkAllCells();
    EXPECT_TRUE(Snap() == before);
    EXPECT_EQ(UndoDepth(), 0);
    EXPECT_FALSE(T->DeleteTableColumn());
    // A rectangle as wide as the table is whole rows.
    ASSERT_TRUE(T->SelectCellRange(p[1], p[6]));
    ASSERT_TRUE(T->DeleteMarkedCells());
    EXPECT_EQ(parTexts(*T), (std::vector<std::string>{"x", "", "r2c0", "r2c1", "r2c2", "y"}));
}

TEST_F(TableCellsTest, ClearingMarkedCellsEmptiesThemAsOneUndoStep) {
    auto p = BuildTable(2, 2);
    static int hides;   // outlives the text, which may hide its objects as it goes
    hides = 0;
    auto* obj = new HidingObject(hides);
    PTTextObj rec = T->AddTextObj(obj);
    PTLine l = p[2]->FirstLine;
    l->Text[1] = WPObjectChar;
    l->Attrs[1].Style |= afsIsObject;
    l->Attrs[1].Tag = rec->Number;
    T->MarkForReformat(p[2]);
    T->ReformatMarked(true);   // layout keeps the row height in the cells
    const DocSnapshot before = Snap();
    T->ClearMarkedCells();   // nothing marked: nothing happens
    EXPECT_EQ(UndoDepth(), 0);
    T->SelectTableRows(p[1], 1);
    T->CursorPar = p[2];
    T->CursorLine = p[2]->FirstLine;
    T->CursorPos = 3;
    T->ClearMarkedCells();
    EXPECT_EQ(parTexts(*T), (std::vector<std::string>{"x", "", "", "r1c0", "r1c1", "y"}));
    EXPECT_GE(hides, 1);
    EXPECT_EQ(T->CursorPos, 0);
    // Still marked, and still counted, until the marks are cleared.
    EXPECT_EQ(T->MarkedCount, 2);
    EXPECT_EQ(FlaggedCount(), 2);
    EXPECT_EQ(T->LastUndoKind(), wpuDeletion);
    EXPECT_EQ(NewestGroupSize(), 2);
    T->UnmarkAllCells();
    T->Undo();
    EXPECT_TRUE(Snap() == before) << snapshotDiff(Snap(), before);
}

TEST_F(TableCellsTest, ANewRowIsShapedLikeItsRow) {
    auto p = BuildTable(1, 3);   // x, 1-3, y
    const int widths[] = {50, 100, 105};
    int left = 0;
    for (int i = 0; i < 3; ++i) {
        cellData(p[1 + i])->CellWidth = static_cast<std::uint8_t>(widths[i]);
        cellData(p[1 + i])->CellLeft = static_cast<std::uint8_t>(left);
        left += widths[i];
        p[1 + i]->IndentLeft = 100 * (i + 1);
        p[1 + i]->IndentFirst = 10 * i;
        p[1 + i]->Align = static_cast<std::uint8_t>(i);
        p[1 + i]->BorderSides = brdOn | brdBox | brdGroupEnd;
    }
    const int rows = RowCount();
    const DocSnapshot before = Snap();
    T->InsertTableRow(p[2]);
    ASSERT_EQ(T->ParagraphCount(), 8);
    std::vector<PTParagraph> row;
    for (int i = 4; i < 7; ++i) row.push_back(ParAt(i));
    EXPECT_EQ(Widths(row), (std::vector<int>{50, 100, 105}));
    EXPECT_EQ(Lefts(row), (std::vector<int>{0, 50, 150}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(row[i]->IndentLeft, 100 * (i + 1));
        EXPECT_EQ(row[i]->IndentFirst, 10 * i);
        EXPECT_EQ(row[i]->Align, i);
        EXPECT_EQ(row[i]->BorderSides, brdOn | brdBox | brdGroupEnd);
        EXPECT_EQ(cellData(row[i])->RowId, RowId);
        EXPECT_TRUE(row[i]->Flags & parTableCell);
    }
    EXPECT_EQ(row[0]->Flags & (parCellHasPrev | parCellHasNext), parCellHasNext);
    EXPECT_EQ(row[2]->Flags & (parCellHasPrev | parCellHasNext), parCellHasPrev);
    EXPECT_EQ(T->CellBelow(p[1]), row[0]);
    EXPECT_EQ(parTexts(*T).back(), "y");
    EXPECT_EQ(RowCount(), rows);
    T->Undo();
    EXPECT_TRUE(Snap() == before) << snapshotDiff(Snap(), before);
    // A paragraph that is no cell: nothing.
    T->InsertTableRow(p[0]);
    EXPECT_EQ(T->ParagraphCount(), 5);
}

TEST_F(TableCellsTest, ANewRowCopiesEveryCellOfAWideRow) {
    auto p = BuildTable(1, 60);
    T->InsertTableRow(p[30]);
    int cells = 0;
    for (PTParagraph c = ParAt(61); c && (c->Flags & parTableCell); c = c->Next) ++cells;
    EXPECT_EQ(cells, 60);
    EXPECT_EQ(cellData(ParAt(61 + 59))->CellLeft, 59 * 4);
}

TEST_F(TableCellsTest, DraggingABorderMovesWhole255ths) {
    struct Case {
        int d;
        std::vector<int> widths, lefts;
        int result;
    };
    const Case cases[] = {
        {+1, {85, 85, 85}, {0, 85, 170}, 0},     // half a 255th: truncated away
        {+3, {86, 84, 85}, {0, 86, 170}, 2},
        {-1, {85, 85, 85}, {0, 85, 170}, 0},     // Round(0.5) = 0
        {-3, {83, 87, 85}, {0, 83, 170}, -4},    // Round(1.5) = 2
        {-5, {83, 87, 85}, {0, 83, 170}, -4},    // Round(2.5) = 2
        {+170, {85, 85, 85}, {0, 85, 170}, 0},   // the whole neighbour
        {+168, {169, 1, 85}, {0, 169, 170}, 168},
        {-170, {85, 85, 85}, {0, 85, 170}, 0},   // the whole cell
    };
    for (const Case& c : cases) {
        auto p = BuildTable(1, 3);
        WideView();
        std::vector<PTParagraph> row{p[1], p[2], p[3]};
        TParObjectTable* t = cellData(p[1]);
        ASSERT_EQ(t->Right - t->Left, 170);
        EXPECT_EQ(T->ResizeColumn(p[1], 170 + c.d, false), c.result) << c.d;
        EXPECT_EQ(Widths(row), c.widths) << c.d;
        EXPECT_EQ(Lefts(row), c.lefts) << c.d;
        EXPECT_EQ(t->Right - t->Left, 2 * c.widths[0]) << c.d;
        EXPECT_FALSE(T->ProgressOff);
    }
    // The last cell of a row has no border to drag.
    auto p = BuildTable(1, 3);
    WideView();
    EXPECT_EQ(T->ResizeColumn(p[3], 200, false), 0);
    EXPECT_EQ(Widths({p[1], p[2], p[3]}), (std::vector<int>{85, 85, 85}));
}

TEST_F(TableCellsTest, DraggingAWholeColumn) {
    auto p = BuildTable(3, 3);   // rows at 1, 4, 7
    WideView();
    cellData(p[7])->CellWidth = 80;   // the last row's first cell sits elsewhere
    EXPECT_EQ(T->ResizeColumn(p[4], 173, true), 2);
    EXPECT_EQ(Widths({p[1], p[2]}), (std::vector<int>{86, 84}));
    EXPECT_EQ(Widths({p[4], p[5]}), (std::vector<int>{86, 84}));
    EXPECT_EQ(Widths({p[7], p[8]}), (std::vector<int>{80, 85}));
    // One cell only.
    EXPECT_EQ(T->ResizeColumn(p[4], 2 * 86 + 2, false), 2);
    EXPECT_EQ(cellData(p[4])->CellWidth, 87);
    EXPECT_EQ(cellData(p[1])->CellWidth, 86);
    // When the dragged cell cannot move, no row moves.
    p = BuildTable(2, 3);
    WideView();
    cellData(p[2])->CellWidth = 120;   // row 0 could give 85
    cellData(p[3])->CellLeft = 205;
    cellData(p[3])->CellWidth = 50;
    EXPECT_EQ(T->ResizeColumn(p[4], 170 + 170, true), 0);
    EXPECT_EQ(Widths({p[1], p[2], p[4], p[5]}), (std::vector<int>{85, 120, 85, 85}));
}

TEST_F(TableCellsTest, TheCellRectangleForTheRuler) {
    auto p = BuildTable(1, 3);
    T->WordWrap = false;
    ASSERT_TRUE(T->SetPageSizeAndMargins(1800, 1800, -1000, -1000, 12240, -1000));
    ASSERT_EQ(T->WrapWidthTw, 8640);
    struct Case {
        const char* name;
        std::int32_t rowId;
        std::int32_t originX;
        int x, w;
    };
    const std::int32_t withIndent = T->AddListRecord("", 16, 1440, 0);
    const Case cases[] = {
        {"no row record", 0, 0, 192, 192},
        {"row indented 1440", withIndent, 0, 256, 160},
        {"paint origin", 0, 10, 202, 192},
    };
    for (const Case& c : cases) {
        cellData(p[2])->RowId = c.rowId;
        T->OriginX = c.originX;
        int x = -1, w = -1;
        T->CellRect(p[2], x, w);
        EXPECT_EQ(x, c.x) << c.name;
        EXPECT_EQ(w, c.w) << c.name;
    }
    // No cell: the text column.
    int x = -1, w = -1;
    T->OriginX = 7;
    T->CellRect(nullptr, x, w);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(w, 578);
    T->CellRect(p[0], x, w);
    EXPECT_EQ(w, 578);
}

// The ruler draws a cell's stops from the cell's left edge (the x of CellRect); the text's
// tabs must end there too, and so must the default steps, in every column and row indent.
TEST_F(TableCellsTest, TabsInACellCountFromTheCellsLeftEdge) {
    auto p = BuildTable(1, 3);
    T->WordWrap = false;
    ASSERT_TRUE(T->SetPageSizeAndMargins(1800, 1800, -1000, -1000, 12240, -1000));
    T->OriginX = 10;   // the editor's margin: no line starts at x 0
    T->Header.RoundTabs = false;
    T->Header.AddTab(720, 0);   // 48 px
    const TTabSet stop = T->Header.LastTabSet;
    const std::int32_t indented = T->AddListRecord("", 16, 720, 0);
    struct Case {
        const char* name;
        int cell;
        std::int32_t rowId;
        TTabSet tabs;
        int after;   // x of the character after the tab, from the cell's left
    };
    const std::int32_t step = T->Header.RulerStepPx;
    ASSERT_GT(step, 10);
    const Case cases[] = {
        {"first cell, stop", 1, 0, stop, 48},
        {"middle cell, stop", 2, 0, stop, 48},
        {"last cell, stop", 3, 0, stop, 48},
        {"indented row, stop", 2, indented, stop, 48},
        {"middle cell, default step", 2, 0, 0, step},
        {"indented row, default step", 3, indented, 0, step},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PTParagraph cell = p[std::size_t(c.cell)];
        FillLine(*T, cell->FirstLine, "a\tb", Plain());
        cell->TabSet = c.tabs;
        cellData(cell)->RowId = c.rowId;
        T->ReformatAll();
        int x = -1, w = -1;
        T->CellRect(cell, x, w);
        EXPECT_EQ(T->CharX(cell, cell->FirstLine, 2) - x, c.after);
    }
}

TEST_F(TableCellsTest, InsertingATable) {
    auto p = Build({"x", "y"});
    p[0]->IndentLeft = 720;
    p[0]->IndentRight = 360;
    T->ReformatAll();
    const DocSnapshot before = Snap();
    const int rows = RowCount();
    ASSERT_TRUE(T->InsertTable(TWPTableCols(3), TWPTableRows(2)));
    EXPECT_EQ(RowCount(), rows + 1);
    const TWPRowRec* rec = T->RowList.RecordOf(T->RowList.NextId);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->Left, 720);
    EXPECT_EQ(rec->Right, 360);
    EXPECT_EQ(rec->Gap, 16);
    ASSERT_EQ(T->ParagraphCount(), 8);   // six cells, the paragraph after them, y
    for (int i = 0; i < 6; ++i) {
        PTParagraph c = ParAt(i);
        EXPECT_TRUE(c->Flags & parTableCell) << i;
        EXPECT_EQ(c->BorderSides, brdOn | brdBox | brdGroupEnd) << i;
        EXPECT_EQ(c->BorderStyle, 0) << i;
        EXPECT_EQ(cellData(c)->CellWidth, 85) << i;
        EXPECT_EQ(cellData(c)->CellLeft, 85 * (i % 3)) << i;
        EXPECT_EQ(cellData(c)->RowId, T->RowList.NextId) << i;
    }
    EXPECT_FALSE(ParAt(6)->Flags & parTableCell);
    EXPECT_EQ(T->LastUndoKind(), wpuInput);
    // One step gives the text back; the row record stays.
    T->Undo();
    EXPECT_TRUE(Snap() == before) << snapshotDiff(Snap(), before);
    EXPECT_EQ(RowCount(), rows + 1);
    // Without borders, with widths of their own.
    const int widths[] = {50, 100};
    ASSERT_TRUE(T->InsertTableNoBorder(TWPTableCols(2), TWPTableRows(1), widths));
    EXPECT_EQ(ParAt(0)->BorderSides, brdGroupEnd);
    EXPECT_EQ(ParAt(1)->BorderSides, brdGroupEnd);
    EXPECT_EQ(cellData(ParAt(1))->CellWidth, 100);
    EXPECT_EQ(cellData(ParAt(1))->CellLeft, 50);
}

TEST_F(TableCellsTest, TablesThatCannotBeAreRefusedBeforeAnythingChanges) {
    struct Case {
        const char* name;
        int cols, rows;
        std::vector<int> widths;
        bool inCell;
    };
    const Case cases[] = {
        {"no columns", 0, 2, {}, false},     {"no rows", 2, 0, {}, false},
        {"negative", -3, 2, {}, false},      {"256 columns", 256, 1, {}, false},
        {"10000 columns", 10000, 1, {}, false},
        {"too many cells", 200, 400, {}, false},
        {"a cell 0 wide", 2, 1, {100, 0}, false},
        {"a negative width", 2, 1, {-5, 100}, false},
        {"wider than the row", 2, 1, {200, 100}, false},
        {"inside a table", 2, 2, {}, true},
    };
    for (const Case& c : cases) {
        auto p = BuildTable(1, 2);
        T->SaveUndo(p[0], undoText, wpuInput);
        T->CursorPar = c.inCell ? p[1] : p[0];
        T->CursorLine = T->CursorPar->FirstLine;
        T->Paint();
        const DocSnapshot before = Snap();
        const int rows = RowCount(), painted = T->PaintedLineCount;
        const bool done = T->InsertTable(TWPTableCols(c.cols), TWPTableRows(c.rows),
                                         c.widths.empty() ? nullptr : c.widths.data());
        EXPECT_FALSE(done) << c.name;
        EXPECT_TRUE(Snap() == before) << c.name;
        EXPECT_EQ(RowCount(), rows) << c.name;
        EXPECT_EQ(UndoDepth(), 1) << c.name;
        EXPECT_EQ(T->PaintedLineCount, painted) << c.name;
    }
}

}  // namespace
