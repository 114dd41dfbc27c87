// Table cells: the way between cells of rows (above, below, n-th of a row, column index)
// and the marking of a rectangle of cells, as the selection uses them. A row is a run of
// cells linked by parCellHasPrev / parCellHasNext; rows of a single cell are not found.
#include <algorithm>

#include "engine/WPRtfPA.h"

namespace {

bool isCell(PTParagraph p) { return p && (p->Flags & parTableCell) != 0; }

PTParagraph rowFirst(PTParagraph cell) {
    while (cell->Prev && (cell->Prev->Flags & parCellHasNext)) cell = cell->Prev;
    return cell;
}

PTParagraph rowLast(PTParagraph cell) {
    while (cell->Next && (cell->Next->Flags & parCellHasPrev)) cell = cell->Next;
    return cell;
}

}  // namespace

PTParagraph TWPRTFTextPaint::CellAbove(PTParagraph cell) const {
    if (!isCell(cell)) return nullptr;
    PTParagraph first = rowFirst(cell);
    PTParagraph before = first->Prev;
    if (!before || !(before->Flags & parCellHasPrev)) return nullptr;
    return rowFirst(before);
}

PTParagraph TWPRTFTextPaint::CellBelow(PTParagraph cell) const {
    if (!isCell(cell)) return nullptr;
    PTParagraph after = rowLast(cell)->Next;
    if (!after || !(after->Flags & parCellHasNext)) return nullptr;
    return after;
}

PTParagraph TWPRTFTextPaint::CellInRow(PTParagraph cell, int n) const {
    if (!isCell(cell) || n < 0) return nullptr;
    PTParagraph p = rowFirst(cell);
    for (; n > 0; --n) {
        if (!(p->Flags & parCellHasNext) || !isCell(p->Next)) return nullptr;
        p = p->Next;
    }
    return p;
}

int TWPRTFTextPaint::CellColumnIndex(PTParagraph par) const {
    if (!isCell(par)) return -1;
    int n = 0;
    for (PTParagraph p = par; p->Prev && (p->Prev->Flags & parCellHasNext); p = p->Prev) ++n;
    return n;
}

void TWPRTFTextPaint::UnmarkAllCells() {
    for (PTParagraph p = FirstPar; p; p = p->Next) p->Flags &= ~parMarkedCell;
    MarkedCount = 0;
}

bool TWPRTFTextPaint::SelectCellRange(PTParagraph a, PTParagraph b) {
    if (MarkedCount > 0) UnmarkAllCells();
    if (!isCell(a) || !isCell(b)) return false;
    // b must follow a through consecutive cells.
    PTParagraph p = a;
    while (p != b && p->Next && isCell(p->Next)) p = p->Next;
    if (p != b) return false;
    const int ca = CellColumnIndex(a), cb = CellColumnIndex(b);
    const int lo = std::min(ca, cb), hi = std::max(ca, cb);
    auto mark = [this](PTParagraph c) {
        if (!(c->Flags & parMarkedCell)) {
            c->Flags |= parMarkedCell;
            ++MarkedCount;
        }
    };
    for (PTParagraph row = a; row && CellInRow(row, ca); row = CellBelow(row)) {
        bool done = false;
        for (int c = lo; c <= hi; ++c) {
            if (PTParagraph cell = CellInRow(row, c)) {
                mark(cell);
                done = done || cell == b;
            }
        }
        if (done) break;
    }
    return true;
}
