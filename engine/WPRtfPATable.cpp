// Table cells: marking a column or whole rows, emptying and deleting marked cells, inserting
// a row shaped like a row, dragging a cell's right border, and the cell's extent on the
// screen for the ruler. The way between cells (above, below, n-th) is WPRtfPACells.cpp's.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/WPObj.h"
#include "engine/WPRtfPA.h"
#include "engine/WPUndo.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Guard.h"

namespace {

bool isCell(PTParagraph p) { return p && (p->Flags & parTableCell) != 0; }

PTParagraph rowFirst(PTParagraph cell) {
    while (cell->Prev && (cell->Prev->Flags & parCellHasNext)) cell = cell->Prev;
    return cell;
}

PTParagraph rowLast(PTParagraph cell) {
    while ((cell->Flags & parCellHasNext) && isCell(cell->Next)) cell = cell->Next;
    return cell;
}

// The next cell of the same row, or null.
PTParagraph nextInRow(PTParagraph cell) {
    return ((cell->Flags & parCellHasNext) && isCell(cell->Next)) ? cell->Next : nullptr;
}

struct TCellPlace {
    bool Known = false;
    std::uint8_t Left = 0, Width = 0;
    bool operator==(const TCellPlace&) const = default;
};

TCellPlace placeOf(PTParagraph cell) {
    TCellPlace r;
    if (const TParObjectTable* t = TWPRTFTextPaint::FindParObjectTable(cell)) {
        r.Known = true;
        r.Left = t->CellLeft;
        r.Width = t->CellWidth;
    }
    return r;
}

// The rows of the table that holds cell, each as its cells from the first.
std::vector<std::vector<PTParagraph>> tableRows(PTParagraph cell) {
    PTParagraph p = rowFirst(cell);
    while (isCell(p->Prev)) p = rowFirst(p->Prev);
    std::vector<std::vector<PTParagraph>> rows;
    while (isCell(p)) {
        std::vector<PTParagraph>& row = rows.emplace_back();
        for (PTParagraph c = p; c; c = nextInRow(c)) row.push_back(c);
        p = row.back()->Next;
    }
    return rows;
}

std::size_t rowIndexOf(const std::vector<std::vector<PTParagraph>>& rows, PTParagraph first) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].front() == first) return i;
    return rows.size();
}

// How many further rows a cell spans (1..14); 0 for none, 15 for a cell covered from above.
int rowsSpanned(const TParObjectTable* t) { return t ? t->Spans >> 4 : 0; }
bool spansDown(const TParObjectTable* t) { return rowsSpanned(t) >= 1 && rowsSpanned(t) <= 14; }
bool isCovered(const TParObjectTable* t) { return rowsSpanned(t) == 15; }
bool under(const TParObjectTable* top, const TParObjectTable* t) {
    return t->CellLeft >= top->CellLeft && t->CellLeft < top->CellLeft + top->CellWidth;
}

}  // namespace

void TWPRTFTextPaint::MarkCell(PTParagraph cell) {
    if (cell->Flags & parMarkedCell) return;
    cell->Flags |= parMarkedCell;
    ++MarkedCount;
}

// ---------------------------------------------------------------- marking

void TWPRTFTextPaint::SelectTableColumn(PTParagraph cell) {
    const bool hadMarks = MarkedCount > 0;
    if (hadMarks) UnmarkAllCells();
    if (!isCell(cell)) {
        if (hadMarks) Repaint();
        return;
    }
    const TCellPlace place = placeOf(cell);
    const int column = CellColumnIndex(cell);
    ClearSelStates();
    SelReversed = false;
    auto setEnd = [](PTParagraph p, PTParagraph& par, PTLine& line, std::int32_t& pos) {
        par = p;
        line = p->FirstLine;
        pos = 0;
    };
    setEnd(cell, SelStartPar, SelStartLine, SelStartPos);
    setEnd(cell, SelEndPar, SelEndLine, SelEndPos);
    // Up and then down while the cells of the column sit at the same place.
    for (PTParagraph row = CellAbove(cell); row; row = CellAbove(row)) {
        PTParagraph c = CellInRow(row, column);
        if (!c || !place.Known || placeOf(c) != place) break;
        MarkCell(c);
        setEnd(c, SelStartPar, SelStartLine, SelStartPos);
    }
    for (PTParagraph row = CellBelow(cell); row; row = CellBelow(row)) {
        PTParagraph c = CellInRow(row, column);
        if (!c || !place.Known || placeOf(c) != place) break;
        MarkCell(c);
        setEnd(c, SelEndPar, SelEndLine, SelEndPos);
    }
    MarkCell(cell);
    Repaint();
}

void TWPRTFTextPaint::SelectTableRows(PTParagraph cell, int n) {
    const bool hadMarks = MarkedCount > 0;
    if (hadMarks) UnmarkAllCells();
    if (!isCell(cell) || n < 1) {
        if (hadMarks) Repaint();
        return;
    }
    ClearSelStates();
    SelReversed = false;
    PTParagraph p = rowFirst(cell);
    SelStartPar = p;
    SelStartLine = p->FirstLine;
    SelStartPos = 0;
    for (int k = 0; k < n && isCell(p); ++k) {
        PTParagraph last = p;
        for (PTParagraph c = p; c; c = nextInRow(c)) {
            MarkCell(c);
            last = c;
        }
        SelEndPar = last;
        SelEndLine = LastLine(last);
        SelEndPos = SelEndLine->Length;
        p = last->Next;
    }
    Repaint();
}

// ---------------------------------------------------------------- emptying and deleting

void TWPRTFTextPaint::ClearMarkedCells() {
    if (MarkedCount <= 0) return;
    NewUndoGroup();
    bool any = false;
    for (PTParagraph p = FirstPar; p; p = p->Next) {
        if (!(p->Flags & parMarkedCell)) continue;
        bool empty = true;
        for (PTLine l = p->FirstLine; l; l = l->Next) empty = empty && l->Length == 0;
        if (empty) continue;
        // The controls of the object characters that leave the text are hidden, recorded or not.
        SaveUndo(p, undoText, wpuDeletion);
        for (PTLine l = p->FirstLine; l; l = l->Next) {
            if (l->Attrs) {
                for (int i = 0; i < l->Length; ++i)
                    if (l->Text[i] == WPObjectChar && (l->Attrs[i].Style & afsIsObject)) HideTextObject(l->Attrs[i].Tag);
                l->Attrs[0] = l->Attrs[l->Length];
            }
            l->Length = 0;
            l->Text[0] = 0;
        }
        MarkForReformat(p);
        if (CursorPar == p) {
            CursorLine = p->FirstLine;
            CursorPos = 0;
        }
        any = true;
    }
    if (!any) return;
    // A selected object whose character went with the cells' text is selected no more.
    DropSelectionOfRemovedObject();
    // Positions inside the emptied cells fall to their starts.
    if (SelStartPar && SelStartLine && SelStartPar->Flags & parMarkedCell) {
        SelStartLine = SelStartPar->FirstLine;
        SelStartPos = 0;
    }
    if (SelEndPar && SelEndLine && SelEndPar->Flags & parMarkedCell) {
        SelEndLine = SelEndPar->FirstLine;
        SelEndPos = 0;
    }
    ReformatMarked(true);
    Repaint();
}

bool TWPRTFTextPaint::DeleteMarkedCells() {
    if (MarkedCount <= 0) return false;
    // The marks must be one run of whole rows: from a row's first cell to a row's last.
    PTParagraph first = nullptr, last = nullptr;
    for (PTParagraph p = FirstPar; p; p = p->Next) {
        if (!(p->Flags & parMarkedCell)) continue;
        if (!first) first = p;
        else if (last->Next != p) return false;
        last = p;
    }
    if (!first || !isCell(first) || !isCell(last)) return false;
    if (rowFirst(first) != first || rowLast(last) != last) return false;
    for (PTParagraph p = first;; p = p->Next) {
        if (!isCell(p)) return false;
        if (p == last) break;
    }
    // Row spans across the rows that go: a span from above them ends sooner, and the cells a
    // span starting in them covered below them are cells of their own again, the first of
    // each column spanning the rest, so that no cell stays covered by a cell that is gone.
    std::vector<std::pair<PTParagraph, std::uint8_t>> spans;
    {
        const auto rows = tableRows(first);
        const std::size_t f = rowIndexOf(rows, first), l = rowIndexOf(rows, rowFirst(last));
        for (std::size_t i = 0; i < rows.size() && i <= l && l < rows.size(); ++i) {
            for (PTParagraph c : rows[i]) {
                const TParObjectTable* t = FindParObjectTable(c);
                if (!spansDown(t)) continue;
                const std::size_t reach = std::min(i + rowsSpanned(t), rows.size() - 1);
                if (i < f) {
                    if (reach < f) continue;
                    const std::size_t gone = std::min(reach, l) - f + 1;
                    spans.emplace_back(c, static_cast<std::uint8_t>((t->Spans & 15) | (rowsSpanned(t) - gone) << 4));
                } else if (reach > l) {
                    for (PTParagraph d : rows[l + 1]) {
                        const TParObjectTable* td = FindParObjectTable(d);
                        if (isCovered(td) && under(t, td))
                            spans.emplace_back(d, static_cast<std::uint8_t>((reach - l - 1) << 4));
                    }
                }
            }
        }
    }
    UnmarkAllCells();
    ClearSelStates();
    SelReversed = false;
    SelStartPar = first;
    SelStartLine = first->FirstLine;
    SelStartPos = 0;
    SelEndPar = last;
    SelEndLine = LastLine(last);
    SelEndPos = SelEndLine->Length;
    if (!DeleteSelection()) return false;
    // In the deletion's undo step: undo puts the spans back before the rows.
    for (const auto& [c, v] : spans) {
        SaveUndo(c, undoParAndText, wpuDeletion);
        GetParObjectTable(c)->Spans = v;
        MarkForReformat(c);
    }
    return true;
}

// ---------------------------------------------------------------- a new row

void TWPRTFTextPaint::InsertTableRow(PTParagraph cell) {
    if (!isCell(cell)) return;
    PTParagraph first = rowFirst(cell);
    const TParObjectTable* data = FindParObjectTable(cell);
    const std::int32_t rowId = data ? data->RowId : 0;
    std::vector<TParProps> cells;
    PTParagraph last = first;
    for (PTParagraph c = first; c; c = nextInRow(c)) {
        TParProps r;
        r.IndentFirst = c->IndentFirst;
        r.IndentLeft = c->IndentLeft;
        r.IndentRight = c->IndentRight;
        CopyBorderBytes(r, *c);
        r.Align = c->Align;
        PTLine l = c->FirstLine;
        if (l && l->Attrs) r.Attr = l->Attrs[0];
        const TParObjectTable* t = FindParObjectTable(c);
        r.CellWidth = t ? t->CellWidth : 0;
        cells.push_back(r);
        last = c;
    }
    // A row inserted inside a row span is covered by it too, in the spanned columns, and the
    // span grows by the row (at most the 14 further rows a span can hold).
    std::vector<std::size_t> covered;
    std::vector<PTParagraph> grown;
    {
        const auto rows = tableRows(first);
        const std::size_t i = rowIndexOf(rows, first);
        for (std::size_t k = 0; i < rows.size() && k < rows[i].size(); ++k) {
            const TParObjectTable* t = FindParObjectTable(rows[i][k]);
            PTParagraph top = spansDown(t) ? rows[i][k] : nullptr;
            for (std::size_t j = i; !top && isCovered(t) && j-- > 0;) {
                for (PTParagraph d : rows[j]) {
                    const TParObjectTable* td = FindParObjectTable(d);
                    if (spansDown(td) && under(td, t)) {
                        if (j + rowsSpanned(td) > i) top = d;
                        j = 0;
                        break;
                    }
                }
            }
            if (!top || rowsSpanned(FindParObjectTable(top)) >= 14) continue;
            covered.push_back(k);
            if (std::find(grown.begin(), grown.end(), top) == grown.end()) grown.push_back(top);
        }
    }
    // The new cells share the copied row's record.
    const std::int32_t oldNextId = RowList.NextId;
    RowList.NextId = rowId;
    NewUndoGroup();
    {
        TFlagGuard record(UndoInsertedCells, true);
        PTParagraph at = last;
        InsertTable(at, static_cast<int>(cells.size()), cells.data());
    }
    RowList.NextId = oldNextId;
    if (!covered.empty()) {
        std::vector<PTParagraph> made;
        for (PTParagraph c = last->Next; isCell(c) && made.size() < cells.size(); c = c->Next) made.push_back(c);
        for (std::size_t k : covered)
            if (k < made.size()) GetParObjectTable(made[k])->Spans = 0xF0;
        for (PTParagraph top : grown) {
            SaveUndo(top, undoParAndText, wpuInput);
            TParObjectTable* t = GetParObjectTable(top);
            t->Spans = static_cast<std::uint8_t>(t->Spans + 0x10);
            MarkForReformat(top);
        }
    }
    ReformatMarked(true);
    Repaint();
}

// ---------------------------------------------------------------- dragging a border

bool TWPRTFTextPaint::ResizeCellWidth(PTParagraph cell, int newWidth, bool apply) {
    PTParagraph next = isCell(cell) ? nextInRow(cell) : nullptr;
    if (!next) return false;
    TParObjectTable* t = FindParObjectTable(cell);
    TParObjectTable* nt = FindParObjectTable(next);
    if (!t || !nt || t->CellWidth == 0) return false;
    EnsureLayoutTo(cell);
    const std::int32_t w = t->Right - t->Left;
    if (w <= 0) return false;
    const double d = static_cast<double>(newWidth) - w;
    const double u = static_cast<double>(w) / t->CellWidth;   // layout units per 255th
    if (d > 0) {
        const std::int64_t n = Trunc(d / u);
        if (n <= 0 || nt->CellWidth <= n || t->CellWidth + n > 255 || nt->CellLeft + n > 255) return false;
        if (apply) {
            t->CellWidth = static_cast<std::uint8_t>(t->CellWidth + n);
            nt->CellWidth = static_cast<std::uint8_t>(nt->CellWidth - n);
            nt->CellLeft = static_cast<std::uint8_t>(nt->CellLeft + n);
        }
    } else if (d < 0) {
        const std::int64_t n = Round(-d / u);
        if (n <= 0 || t->CellWidth <= n || nt->CellWidth + n > 255 || nt->CellLeft < n) return false;
        if (apply) {
            t->CellWidth = static_cast<std::uint8_t>(t->CellWidth - n);
            nt->CellWidth = static_cast<std::uint8_t>(nt->CellWidth + n);
            nt->CellLeft = static_cast<std::uint8_t>(nt->CellLeft - n);
        }
    } else {
        return false;
    }
    if (apply) {
        MarkForReformat(cell);
        MarkForReformat(next);
        if (cell->Prev) MarkForReformat(cell->Prev);
    }
    return true;
}

int TWPRTFTextPaint::ResizeColumn(PTParagraph cell, int newWidth, bool wholeColumn) {
    TFlagGuard progress(ProgressOff, true);
    // The dragged cell decides: when it cannot move, no other row moves either.
    if (!ResizeCellWidth(cell, newWidth, false)) return 0;
    if (wholeColumn) {
        const TCellPlace place = placeOf(cell);
        const int column = CellColumnIndex(cell);
        for (PTParagraph row = CellAbove(cell); row; row = CellAbove(row)) {
            PTParagraph c = CellInRow(row, column);
            if (!c || placeOf(c) != place) break;
            ResizeCellWidth(c, newWidth, true);
        }
        for (PTParagraph row = CellBelow(cell); row; row = CellBelow(row)) {
            PTParagraph c = CellInRow(row, column);
            if (!c || placeOf(c) != place) break;
            ResizeCellWidth(c, newWidth, true);
        }
    }
    const TParObjectTable* t = FindParObjectTable(cell);
    const std::int32_t before = t->Right - t->Left;
    ResizeCellWidth(cell, newWidth, true);
    ReformatMarked(true);
    EnsureLayoutTo(cell);
    const int result = (t->Right - t->Left) - before;
    Repaint();
    return result;
}

// ---------------------------------------------------------------- the cell for the ruler

void TWPRTFTextPaint::CellRect(PTParagraph par, int& x, int& w) {
    const TParObjectTable* cell = isCell(par) ? FindParObjectTable(par) : nullptr;
    if (!cell) {
        x = OriginX;
        w = ScaleToScreen(WrapWidth);
        return;
    }
    // The row's width, offset and reduction as the cell's bounds in layout take them.
    std::int64_t pad = 0;
    if (XOffset != 0 && !(OptionFlags & wpoRenderingPage) && ScreenPPI > 0)
        pad = MulDiv(XOffset, 1440, ScreenPPI);
    std::int64_t offset = 0, width = 0;
    RowExtentTw(cell, pad, offset, width);
    std::int64_t left = cell->CellLeft * width / 255;
    const std::int64_t span = (static_cast<std::int64_t>(cell->CellLeft) + cell->CellWidth) * width / 255 - left;
    left += offset;
    auto toScreen = [this](std::int64_t tw) {
        const std::int32_t v = saturate<std::int32_t>(tw);
        return LayoutInTwips ? ScaleToScreen(v) : MulDiv(v, Header.XRes, 1440);
    };
    x = addSat32(toScreen(left), static_cast<std::int64_t>(OriginX) - XOffset);
    w = toScreen(span);
}
