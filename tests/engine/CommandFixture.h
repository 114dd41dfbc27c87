// The editing engine of ViewFixture with undo switched on, tables built cell by cell, and
// helpers that read the undo stack and the painting counters.
#pragma once

#include <string>
#include <vector>

#include "EditTestSupport.h"
#include "engine/WPUndo.h"
#include "tests/engine/ViewFixture.h"

class CommandFixture : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        T->EditOptions |= wpActivateUndo;
    }

    void Select(PTParagraph a, int pa, PTParagraph b, int pb) {
        T->SetSelectionMark(a, a->FirstLine, 0, pa);
        T->SetSelectionMark(b, b->FirstLine, 1, pb);
    }

    // The document as undo must give it back. Painting a selection leaves its marks in the
    // attributes, which are display state, not the document's.
    DocSnapshot Snap() const {
        DocSnapshot d = snapshotOf(*T);
        for (ParSnapshot& p : d)
            for (auto& line : p.Attrs)
                for (TAttr& a : line) a.Style &= ~afsIsMarked;
        return d;
    }

    // Records of the newest undo group; 0 for an empty stack.
    int NewestGroupSize() const {
        int n = 0;
        for (PTUndoRec r = T->UndoStack; r && r->Group == T->UndoStack->Group; r = r->Older) ++n;
        return n;
    }
    int UndoDepth() const {
        int n = 0;
        for (PTUndoRec r = T->UndoStack; r; r = r->Older) ++n;
        return n;
    }

    // A document of the texts `before`, a table of rows x cols cells "r<i>c<j>" of even width
    // sharing one new row record, and the texts `after`; laid out, cursor at the start.
    // Answers every paragraph in order.
    std::vector<PTParagraph> BuildTable(int rows, int cols, const std::vector<std::string>& before = {"x"},
                                        const std::vector<std::string>& after = {"y"}) {
        T->Clear();
        T->EditOptions |= wpActivateUndo;
        std::vector<std::string> texts = before;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) texts.push_back("r" + std::to_string(r) + "c" + std::to_string(c));
        texts.insert(texts.end(), after.begin(), after.end());
        auto p = Build(texts);
        RowId = T->AddListRecord("", 16, 0, 0);
        const int w = 255 / cols;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                PTParagraph cell = p[before.size() + r * cols + c];
                cell->Flags |= parTableCell | (c < cols - 1 ? parCellHasNext : 0) | (c > 0 ? parCellHasPrev : 0);
                T->MarkForReformat(cell);
                TParObjectTable* t = T->GetParObjectTable(cell);
                t->CellLeft = static_cast<std::uint8_t>(c * w);
                t->CellWidth = static_cast<std::uint8_t>(w);
                t->RowId = RowId;
            }
        T->ReformatMarked(true);
        return p;
    }
    std::int32_t RowId = 0;

    static int LineCount(PTParagraph p) {
        int n = 0;
        for (PTLine l = p->FirstLine; l; l = l->Next) ++n;
        return n;
    }

    int RowCount() const {
        int n = 0;
        for (auto* node = T->RowList.First; node; node = node->Next) ++n;
        return n;
    }
};
