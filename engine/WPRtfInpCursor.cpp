// Cursor movement for the keyboard: character, word, line and page steps, text start and
// end, the spreadsheet rule between table cells, and the typing attribute taken from beside
// the cursor after each move.
#include <algorithm>

#include "engine/WPRtfInp.h"
#include "platform/core/Canvas.h"
#include "platform/core/CanvasDevice.h"
#include "platform/core/CodePage.h"

namespace {

// Moves the cursor (CursorPar, CursorLine, CursorPos) for key commands and clicks, takes the
// selection along and refreshes the typing attribute. MoveCursor does line, page and text jumps
// itself and hands the other codes to the step methods; character and word steps that cross a line
// border go on through MoveUp or MoveDown, which find the new place from CaretX. A selecting move
// has a fixed order: BeginExtend sets the anchor at the old place, the cursor changes, then
// EndExtend marks the new place. Up and down keys share a kept column that holds only while the
// cursor stays where the last of them put it.
bool isCell(PTParagraph p) { return p && (p->Flags & parTableCell) != 0; }

// A step left onto character i, or right to just before it, counts: i is no combining mark
// (the cursor never stops inside a cluster) and takes room.
bool takesStep(PTLine l, int i) {
    if (IsThaiCombiningByte(static_cast<unsigned char>(l->Text[i]))) return false;
    // Without attributes there is no width to ask for, so the character counts as a step.
    return !l->Attrs || l->Attrs[i].Width > 0;
}

// False for an index outside the line, so callers may ask about the place behind the last
// character.
bool isWordChar(PTLine l, int i) { return i >= 0 && i < l->Length && IsCharAlphaNumericA(l->Text[i]); }

// Hidden text that takes no room (a link's target) is not part of what the user sees: word
// steps pass it as if it were not there, so they never stop inside it.
bool isUnseen(PTLine l, int i) {
    return i >= 0 && i < l->Length && l->Attrs && (l->Attrs[i].Style & afsHidden) && l->Attrs[i].Width == 0;
}

// The last cell of the row that starts with cell `first`.
PTParagraph lastCellOfRow(PTParagraph first) {
    // The test of the next paragraph ends the walk at the end of the chain or at a paragraph that
    // is no cell, even where the flag announces another one. A null first gives null.
    PTParagraph p = first;
    while (p && (p->Flags & parCellHasNext) && isCell(p->Next)) p = p->Next;
    return p;
}

}  // namespace

// ---------------------------------------------------------------- frame of every move

void TWPRTFTextInput::BeginExtend(bool extend) {
    // Has to run before the cursor changes, as the anchor is taken from the cursor. Once
    // SelAnchorSet is true further calls leave the anchor alone, so MoveRight can call this and
    // then MoveDown, which calls it again.
    if (!extend) {
        SelAnchorSet = false;
    } else if (!SelAnchorSet || !SelStartPar || !SelStartLine) {
        // Also after the selection was cleared elsewhere (Esc), which leaves no anchor.
        SetSelectionMark(CursorPar, CursorLine, 0, CursorPos);
        SelAnchorSet = true;
    }
}

// Mark 1 is the moving end, mark 0 the anchor. Called before the cursor has its new place, it
// would leave the selection ending at the old one.
void TWPRTFTextInput::EndExtend(bool extend) {
    if (extend) SetSelectionMark(CursorPar, CursorLine, 1, CursorPos);
}

// The attribute comes first, so that the caret is handled with the metrics of the new place.
// Without keepVisible the caret is only measured and the owner told, and ShowCursor is not called.
void TWPRTFTextInput::FinishStep(bool keepVisible) {
    UpdateInsertPointAttr();
    if (keepVisible) {
        ShowCursor();
    } else {
        UpdateCaretMetrics();
        if (OnCaretPosChanged) OnCaretPosChanged(Owner);
    }
}

// Going down from x 300 onto a line that ends at 80 puts the caret at 80; the kept 300 lets the
// next step aim at 300 again. When paragraph, line or position differ from the stored ones, CaretX
// counts.
std::int32_t TWPRTFTextInput::WantedColumn() {
    if (FWantedPos >= 0 && FWantedPar == CursorPar && FWantedLine == CursorLine && FWantedPos == CursorPos)
        return FWantedX;
    return CaretX;
}

// Call it after the cursor has its final place, because that place is what WantedColumn compares
// with later.
void TWPRTFTextInput::KeepWantedColumn(std::int32_t x) {
    FWantedX = x;
    FWantedPar = CursorPar;
    FWantedLine = CursorLine;
    FWantedPos = CursorPos;
}

// ---------------------------------------------------------------- character steps

void TWPRTFTextInput::MoveLeft(int n, bool extend, bool keepVisible) {
    if (Blocked() || !CursorPar || !CursorLine) return;
    int counted = 0;
    // n counts steps the user sees. With "ab" and two hidden characters of no width before the
    // cursor, one step left passes both and stops before b. With ProgramInput on, a plain
    // character is a full step whatever its width.
    while (counted < n) {
        CursorPos = std::clamp<int>(CursorPos, 0, CursorLine->Length);
        if (CursorPos == 0 && (CursorLine->Prev || CursorPar->Prev)) {
            // To the end of the line above; a cell's start keeps the column for the cell
            // before it in the row.
            const bool cellWithPrev = (CursorPar->Flags & parCellHasPrev) && CursorLine == CursorPar->FirstLine;
            // MoveUp looks for the character at CaretX, so the full text width leads to the end of
            // the line above.
            if (!cellWithPrev) CaretX = Header.TextWidthPx;
            // A kept column would win over the CaretX just set.
            ForgetWantedColumn();
            MoveUp(1, extend, keepVisible, false);
            // The line change is a step, as going right; the move goes on from there.
            ++counted;
            continue;
        }
        if (CursorPos == 0) break;   // the start of the text
        BeginExtend(extend);
        CursorPos = std::max(CursorPos - 1, 0);
        EndExtend(extend);
        FinishStep(keepVisible);
        // A character that takes no room (hidden text, an empty object) uses up no step, and
        // the marks of a cluster go with their base character.
        if (ProgramInput || CursorPos == 0 || takesStep(CursorLine, CursorPos)) ++counted;
    }
}

// Mirrors MoveLeft, but the character tested is the one to the right of the new place. With a
// visible character, two hidden ones and b, one step from the start stops directly before b, past
// the hidden ones.
void TWPRTFTextInput::MoveRight(int n, bool extend, bool keepVisible) {
    if (Blocked() || !CursorPar || !CursorLine) return;
    int counted = 0;
    while (counted < n) {
        if (CursorPos >= CursorLine->Length && (CursorLine->Next || CursorPar->Next)) {
            // The line change is the step; the anchor stays where the cursor was.
            BeginExtend(extend);
            CursorPos = 0;
            const bool cellWithNext = (CursorPar->Flags & parCellHasNext) && !CursorLine->Next;
            // Sends MoveDown to the left edge of the next line. From the end of a cell with a cell
            // after it the column is kept instead.
            if (!cellWithNext) CaretX = 0;
            ForgetWantedColumn();
            MoveDown(1, extend, keepVisible, false);
            ++counted;
            continue;
        }
        if (CursorPos >= CursorLine->Length) break;   // the end of the text
        BeginExtend(extend);
        CursorPos = std::min<int>(CursorPos + 1, CursorLine->Length);
        if (!UpdateLock) UpdateInsertPointAttr();
        EndExtend(extend);
        ShowCursor();
        if (ProgramInput || CursorPos >= CursorLine->Length || takesStep(CursorLine, CursorPos)) ++counted;
    }
}

// ---------------------------------------------------------------- line steps

void TWPRTFTextInput::MoveUp(int n, bool extend, bool keepVisible, bool cellMode) {
    if (Blocked() || !CursorPar || !CursorLine) return;
    BeginExtend(extend);
    // Read once before the loop, so a move over several lines aims at the column it started from
    // and not at that of a shorter line between.
    const std::int32_t column = WantedColumn();
    // Turned off by a jump between cells, which keeps the character position instead of the
    // column.
    bool useColumn = true;
    for (int k = 0; k < n; ++k) {
        // The paragraph before a cell in the chain is often its left neighbour, so from a cell's
        // first line the same column of the row above is looked up instead.
        if ((EditOptions & wpSpreadsheetCursorMovement) && cellMode && isCell(CursorPar) &&
            CursorLine == CursorPar->FirstLine) {
            const int c = CellColumnIndex(CursorPar);
            PTParagraph above = CellAbove(CursorPar);
            PTParagraph target = above ? CellInRow(above, c) : nullptr;
            // A row above with fewer cells: its last cell, rather than a step back along the
            // chain into the cell before in this row.
            if (above && !target) target = lastCellOfRow(above);
            if (target) {
                CursorPar = target;
                CursorLine = LastLine(target);
                // Position 7 in a target line of 4 characters becomes 4.
                CursorPos = std::min<int>(CursorPos, CursorLine->Length);
                useColumn = false;
                continue;
            }
            // In the top row the walk goes back over the cells to the paragraph before the table.
            // When the table starts the text there is none and the cursor stays.
            if (!CellAbove(CursorPar)) {
                PTParagraph p = CursorPar;
                while (p && isCell(p)) p = p->Prev;
                if (!p) break;
                CursorPar = p;
                CursorLine = LastLine(p);
                // An earlier round may have turned it off by a jump between cells.
                useColumn = true;
                continue;
            }
        }
        if (CursorLine->Prev) {
            CursorLine = CursorLine->Prev;
        } else if (CursorPar->Prev) {
            CursorPar = CursorPar->Prev;
            CursorLine = LastLine(CursorPar);
        } else {
            break;
        }
    }
    if (useColumn) CursorPos = CharIndexAtX(CursorPar, CursorLine, column);
    CursorPos = std::min<int>(CursorPos, CursorLine->Length);
    EndExtend(extend);
    FinishStep(keepVisible);
    // The up and down keys pass cellMode. MoveLeft, MoveRight and the word steps pass false, as
    // their CaretX may be a mere line edge that must not be kept.
    if (useColumn && cellMode) KeepWantedColumn(column);
    if (OnParAttrChanged) OnParAttrChanged(Owner);
}

void TWPRTFTextInput::MoveDown(int n, bool extend, bool keepVisible, bool cellMode) {
    if (Blocked() || !CursorPar || !CursorLine) return;
    // The Y of the cursor line is read next, so the layout has to reach this far.
    EnsureLayoutTo(CursorPar);
    // Taken before the move, as it decides below whether the view is scrolled along. The sum is 64
    // bits wide so that a large scroll position cannot overflow.
    const bool wasVisible = VertScroll <= CursorLine->Y &&
                            CursorLine->Y <= static_cast<std::int64_t>(VertScroll) + LayoutHeight;
    BeginExtend(extend);
    const std::int32_t column = WantedColumn();
    bool useColumn = true;
    for (int k = 0; k < n; ++k) {
        // The rule of MoveUp turned round: it applies from the last line of a cell.
        if ((EditOptions & wpSpreadsheetCursorMovement) && cellMode && isCell(CursorPar) && !CursorLine->Next) {
            const int c = CellColumnIndex(CursorPar);
            PTParagraph below = CellBelow(CursorPar);
            PTParagraph target = below ? CellInRow(below, c) : nullptr;
            if (below && !target) target = lastCellOfRow(below);   // a row below with fewer cells
            if (target) {
                CursorPar = target;
                CursorLine = target->FirstLine;
                CursorPos = std::min<int>(CursorPos, CursorLine->Length);
                useColumn = false;
                continue;
            }
            // From the bottom row the cursor leaves the table for the start of the paragraph after
            // it. When the table ends the text the cursor stays.
            if (!below) {
                PTParagraph p = CursorPar;
                while (p && isCell(p)) p = p->Next;
                if (!p) break;
                CursorPar = p;
                CursorLine = p->FirstLine;
                CursorPos = 0;
                useColumn = false;
                continue;
            }
        }
        if (CursorLine->Next) {
            CursorLine = CursorLine->Next;
        } else if (CursorPar->Next) {
            CursorPar = CursorPar->Next;
            CursorLine = CursorPar->FirstLine;
        } else {
            break;
        }
    }
    if (OnParAttrChanged) OnParAttrChanged(Owner);
    // The place first, so that the typing attribute comes from beside it.
    if (useColumn) CursorPos = CharIndexAtX(CursorPar, CursorLine, column);
    CursorPos = std::min<int>(CursorPos, CursorLine->Length);
    UpdateInsertPointAttr();
    UpdateCaretMetrics();
    EndExtend(extend);
    if (keepVisible) {
        EnsureLayoutTo(CursorPar);
        // How far the line's lower edge lies below the view: Y 980 and height 30 against a scroll
        // position of 200 and a height of 800 give 1010 - 1000, so 10. Zero or less needs no
        // scrolling.
        const std::int64_t over = static_cast<std::int64_t>(CursorLine->Y) + CursorLine->Height -
                                  (static_cast<std::int64_t>(VertScroll) + LayoutHeight);
        if (wasVisible && over > 0) ScrollDown(ScaleToScreen(saturate<std::int32_t>(over)));
        ShowCursor();
    } else if (OnCaretPosChanged) {
        OnCaretPosChanged(Owner);
    }
    if (useColumn && cellMode) KeepWantedColumn(column);
}

// ---------------------------------------------------------------- word steps

void TWPRTFTextInput::MoveWordLeft(int n, bool extend, bool keepVisible) {
    if (Blocked() || !CursorPar || !CursorLine) return;
    if (CursorPos == 0 && !CursorLine->Prev && !CursorPar->Prev) return;
    for (int k = 0; k < n; ++k) {
        CursorPos = std::clamp<int>(CursorPos, 0, CursorLine->Length);
        if (CursorPos == 0) {
            if (!CursorLine->Prev && !CursorPar->Prev) break;
            // Leads MoveUp to the end of the line above. The line change uses up one of the n
            // steps.
            CaretX = Header.TextWidthPx;
            ForgetWantedColumn();
            MoveUp(1, extend, keepVisible, false);
            continue;
        }
        BeginExtend(extend);
        const PTLine l = CursorLine;
        // In "one two" with the cursor at 7, p starts on the last letter, runs back to the blank
        // at 3 and is set to 4, the start of "two". From 4 it passes the blank and ends at 0.
        int p = CursorPos - 1;
        while (p > 0 && (!isWordChar(l, p) || isUnseen(l, p))) --p;
        // Tells a word that was passed from blanks only, after which p must not be moved forward.
        bool passed = false;
        while (p > 0 && (isWordChar(l, p) || isUnseen(l, p))) {
            --p;
            passed = true;
        }
        // Stopped on the character before the word: the word starts one further.
        if (passed && !isWordChar(l, p) && !isUnseen(l, p)) ++p;
        CursorPos = p;
        EndExtend(extend);
        FinishStep(keepVisible);
    }
}

void TWPRTFTextInput::MoveWordRight(int n, bool extend, bool keepVisible) {
    if (Blocked() || !CursorPar || !CursorLine) return;
    for (int k = 0; k < n; ++k) {
        if (CursorPos >= CursorLine->Length && (CursorLine->Next || CursorPar->Next)) {
            BeginExtend(extend);
            CursorPos = 0;
            CaretX = 0;
            ForgetWantedColumn();
            MoveDown(1, extend, keepVisible, false);
            return;
        }
        BeginExtend(extend);
        const PTLine l = CursorLine;
        // In "one two" from 0 the first loop stays, the second runs to 3 and the blank is taken
        // too, which gives 4. Only one blank is taken: with two of them the cursor stops before
        // the second.
        int p = std::clamp<int>(CursorPos, 0, l->Length);
        while (p < l->Length && (!isWordChar(l, p) || isUnseen(l, p))) ++p;
        while (p < l->Length && (isWordChar(l, p) || isUnseen(l, p))) ++p;
        if (p < l->Length && l->Text[p] == ' ') ++p;
        CursorPos = p;
        UpdateInsertPointAttr();
        EndExtend(extend);
        ShowCursor();
    }
}

// ---------------------------------------------------------------- MoveCursor

void TWPRTFTextInput::MoveCursor(std::uint8_t code, bool extend) {
    if (Blocked() || !CursorPar || !CursorLine) return;
    if (!extend) {
        // Cleared before the code is tested, so that codes above 11 clear the selection too.
        SetSelectionMark(nullptr, nullptr, 0, 0);
        SelAnchorSet = false;
    }
    if (code > 11) return;
    // Without this option the page keys only scroll and leave the cursor where it is.
    const bool pageMoves = (EditOptions & wpMoveCPOnPageUpDown) != 0;
    // Common end of both page moves. The cursor must have its new place before this runs, since
    // the attribute and the selection end are taken from it.
    auto endOfPageMove = [&] {
        UpdateInsertPointAttr();
        EndExtend(extend);
        if (Canvas && !(OptionFlags & wpoKeepClipOnPageMove)) Canvas->RemoveClip();
        Repaint();
        ShowCursor();
        UpdateCaret();
    };
    switch (code) {
        case 0:
        case 1:
        case 4:
        case 5: {
            BeginExtend(extend);
            if (code == 0) {
                CursorPos = 0;
            } else if (code == 1) {
                CursorPos = CursorLine->Length;
            } else if (code == 4) {
                CursorPar = FirstPar;
                CursorLine = FirstPar->FirstLine;
                CursorPos = 0;
            } else {
                PTParagraph p = LastParagraph(CursorPar);
                CursorPar = p;
                CursorLine = LastLine(p);
                CursorPos = CursorLine->Length;
            }
            UpdateInsertPointAttr();
            EndExtend(extend);
            ShowCursor();
            UpdateCaret();
            break;
        }
        case 2: {
            if (!pageMoves) {
                // Limits the step to what lies above: a scroll position of 300 with a view of 800
                // scrolls by 300.
                ScrollUp(ScaleToScreen(std::min(VertScroll, LayoutHeight)));
                UpdateCaret();
                break;
            }
            if (!CursorLine->Prev && !CursorPar->Prev) break;
            BeginExtend(extend);
            // Page moves keep the character position, cut to the new line's length, and not the
            // column.
            const int keepPos = CursorPos;
            std::int64_t sum = 0;
            PTParagraph p = CursorPar;
            PTLine l = CursorLine;
            bool atStart = false;
            for (;;) {
                PTParagraph pp = p;
                PTLine prev = l->Prev;
                if (!prev) {
                    // Paragraphs without lines are passed over, as they offer no place for the
                    // cursor.
                    for (pp = p->Prev; pp && !pp->FirstLine; pp = pp->Prev) {}
                    prev = pp ? LastLine(pp) : nullptr;
                }
                if (!prev) {
                    atStart = true;
                    break;
                }
                // Taken before the height is tested, so the line that fills the page is still
                // reached: with a view of 100 and lines of 30 the cursor goes four lines up, and
                // in any case one.
                p = pp;
                l = prev;
                if (sum + l->Height >= LayoutHeight) break;
                sum += l->Height;
            }
            CursorPar = p;
            CursorLine = l;
            CursorPos = atStart ? 0 : std::min<int>(keepPos, l->Length);
            endOfPageMove();
            break;
        }
        case 3: {
            if (!pageMoves) {
                // Scrolls only while text lies below the view; the saturating sum keeps a position
                // near the limit from wrapping round.
                if (ScaleToScreen(addSat32(VertScroll, LayoutHeight)) < TextHeightScreen) ScrollDown(ScreenHeight);
                UpdateCaret();
                break;
            }
            if (!CursorLine->Next && !CursorPar->Next) break;
            BeginExtend(extend);
            const int keepPos = CursorPos;
            // Here the line that no longer fits is not entered: with a view of 100 and lines of 30
            // the cursor goes three lines down.
            std::int64_t sum = 0;
            PTParagraph p = CursorPar;
            PTLine l = CursorLine;
            bool movedAny = false;
            for (;;) {
                PTParagraph np = p;
                PTLine next = l->Next;
                if (!next) {
                    for (np = p->Next; np && !np->FirstLine; np = np->Next) {}
                    next = np ? np->FirstLine : nullptr;
                }
                if (!next) break;
                // At least one line, then as many as fit in the view.
                if (movedAny && sum + next->Height > LayoutHeight) break;
                sum += next->Height;
                p = np;
                l = next;
                movedAny = true;
            }
            CursorPar = p;
            CursorLine = l;
            const bool last = !l->Next && !p->Next;
            // Arriving on the last line of the text puts the cursor at its end.
            CursorPos = last ? l->Length : std::min<int>(keepPos, l->Length);
            endOfPageMove();
            break;
        }
        case 6: MoveLeft(1, extend, true); break;
        case 7: MoveRight(1, extend, true); break;
        case 8: MoveUp(1, extend, true, true); break;
        case 9: MoveDown(1, extend, true, true); break;
        case 10: MoveWordLeft(1, extend, true); break;
        case 11: MoveWordRight(1, extend, true); break;
    }
}

// ---------------------------------------------------------------- clicks and the typing attribute

void TWPRTFTextInput::SetCursorToXY(int x, int y, bool extend, bool keepVisible) {
    if (Blocked()) return;
    // The base class finds the place; the typing attribute is taken afterwards because it depends
    // on it.
    TWPRTFTextPaint::SetCursorToXY(x, y, extend, keepVisible);
    UpdateInsertPointAttr();
    if (OnParAttrChanged) OnParAttrChanged(Owner);
    if (keepVisible) {
        ShowCursor();
    } else {
        UpdateCaretMetrics();
        if (OnCaretPosChanged) OnCaretPosChanged(Owner);
    }
}

// Makes CurrentAttr, the attribute for typed text, from the character before the cursor, or at a
// paragraph's start from its first character. An empty paragraph looks back through the paragraphs
// before it.
void TWPRTFTextInput::UpdateInsertPointAttr() {
    if (!FirstPar || (OptionFlags & wpoNoCanvas) || UpdateLock) return;
    // A text of one empty line has no character to take from, so the attribute chosen so far
    // stays.
    if (!FirstPar->Next && FirstPar->FirstLine && !FirstPar->FirstLine->Next && FirstPar->FirstLine->Length == 0) return;
    // A handler replaces the whole rule: CurrentAttr is not touched here, not even by the last
    // line.
    if (OnCursorMoved) {
        OnCursorMoved(Owner);
        return;
    }
    if (Header.RichText) {
        TAttr src = CurrentAttr;
        bool failed = false;
        if (!CursorPar || !CursorLine || !CursorLine->Attrs) {
            failed = true;
        } else {
            CursorPos = std::clamp<int>(CursorPos, 0, CursorLine->Length);
            PTLine l = CursorLine;
            if (CursorPos > 0) {
                src = l->Attrs[CursorPos - 1];
            } else if (l->Prev) {
                // At the start of a wrapped line the character before the cursor is the last one
                // of the line above.
                PTLine up = l->Prev;
                src = up->Length > 0 ? up->Attrs[up->Length - 1] : up->Attrs[0];
            } else {
                bool has = false;
                for (PTLine k = CursorPar->FirstLine; k && !has; k = k->Next) has = k->Length > 0;
                // has also guarantees that the search for the first line with text ends before the
                // chain does.
                if (has) {
                    PTLine k = CursorPar->FirstLine;
                    while (k->Length == 0) k = k->Next;
                    src = k->Attrs[0];
                } else {
                    bool found = false;
                    for (PTParagraph p = CursorPar->Prev; p && !found; p = p->Prev) {
                        for (PTLine k = LastLine(p); k && !found; k = k->Prev) {
                            if (k->Length > 0 && k->Attrs) {
                                src = k->Attrs[k->Length - 1];
                                found = true;
                            }
                        }
                    }
                    if (!found) {
                        // No character anywhere before: the line's own first attribute is used,
                        // and failed makes OnCharAttrChanged fire even if nothing differs.
                        src = l->Attrs[0];
                        failed = true;
                    }
                }
            }
        }
        // A neighbour with one of the chosen properties gives nothing to typed text, and
        // CurrentAttr stays as it was.
        if (ProtectedProp & ppDontUseAttrOfProtected) {
            const bool prot = ((ProtectedProp & ppProtected) && (src.Style & afsProtected)) ||
                              ((ProtectedProp & ppIsInsertpoint) && (src.Style & afsIsInsertpoint)) ||
                              ((ProtectedProp & ppAutomatic) && (src.Style & afsAutomatic)) ||
                              ((ProtectedProp & ppHidden) && (src.Style & afsHidden)) ||
                              ((ProtectedProp & ppIsInvisible) && src.Width == 0);
            if (prot) return;
        }
        SelectAttrFont(&src);
        const bool differs = src.FontIndex != CurrentAttr.FontIndex || src.Size != CurrentAttr.Size ||
                             src.Colors != CurrentAttr.Colors || src.Style != CurrentAttr.Style;
        CurrentAttr = src;
        if (OnCharAttrChanged && (failed || differs)) OnCharAttrChanged(Owner);
        UpdateCharMetrics(&CurrentAttr);
        if (!InsertingObject) {
            // These styles belong to the neighbouring character itself: text typed beside an
            // object or a footnote mark must not become one. They stay while an object is being
            // inserted.
            std::uint32_t drop = afsAutomatic | afsIsInsertpoint | afsIsObject | afsIsFootnote | afsHidden | afsNumbers;
            if (ProtectedProp & ppProtected) drop |= afsProtected;
            CurrentAttr.Style &= ~drop;
            // Asks src, because the bits are already gone from CurrentAttr. The tag would name the
            // neighbour's object or footnote.
            if (src.Style & (afsIsObject | afsIsFootnote | afsIsInsertpoint)) CurrentAttr.Tag = 0;
            // At the end of a paragraph typed text falls outside the bookmark; elsewhere it
            // continues the bookmark of the character it follows.
            if (CursorLine && !CursorLine->Next && CursorPos >= CursorLine->Length) CurrentAttr.Style &= ~afsBookmark;
        }
    }
    // Done for plain text as well: these marks tell about the characters already there, not about
    // new ones.
    CurrentAttr.Style &= ~(afsHyphen | afsWasChecked | afsMisSpelled);
}
