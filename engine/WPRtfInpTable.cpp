// Inserting a table at the cursor: a grid of cells from the cursor paragraph on, with a row
// record of its own. Every argument is checked before anything changes, so a refused call
// leaves the text, the row records and the undo stack as they were.
#include <cstdint>

#include "engine/WPRtfInp.h"

bool TWPRTFTextInput::InsertTable(TWPTableCols cols, TWPTableRows rows, const int* widths) {
    return InsertTableWith(cols, rows, widths, brdOn | brdBox);
}

bool TWPRTFTextInput::InsertTableNoBorder(TWPTableCols cols, TWPTableRows rows, const int* widths) {
    return InsertTableWith(cols, rows, widths, 0);
}

bool TWPRTFTextInput::InsertTableWith(TWPTableCols cols, TWPTableRows rows, const int* widths, std::uint8_t sides) {
    PTParagraph par = CursorPar;
    // Tables are not nested.
    if (!par || (par->Flags & parTableCell)) return false;
    const int c = cols.N, r = rows.N;
    if (c < 1 || c > 255 || r < 1 || static_cast<std::int64_t>(c) * r > WPMaxTableCells) return false;
    if (widths) {
        // Cell widths are 255ths of the row: each at least 1, the row at most 255.
        int sum = 0;
        for (int i = 0; i < c; ++i) {
            if (widths[i] < 1 || widths[i] > 255) return false;
            sum += widths[i];
        }
        if (sum > 255) return false;
    }
    AddListRecord("", 16, par->IndentLeft, par->IndentRight);
    // The grid records the cursor paragraph before it takes these border bytes, in a group
    // of its own.
    const TTableGridBorder border{sides, 0};
    InsertTableGrid(par, c, r, widths, &border);
    Reformat(1);
    return true;
}
