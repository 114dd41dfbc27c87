// Typing: InputString feeds a string at the cursor through ProcessInputChars, which changes
// the text, records undo before each change, re-measures and re-wraps only the touched
// paragraph and answers how much of the view has to be repainted. A run of characters goes
// into the line first and is measured and wrapped once, at its end.
//
// Nothing here walks the document: undo names paragraphs through ChainIndexOf, layout runs
// incrementally, and the caret and the changed lines need only the cursor paragraph.
#include <algorithm>

#include "engine/WPMessages.h"
#include "engine/WPObj.h"
#include "engine/WPRtfInp.h"
#include "engine/WPUndo.h"
#include "platform/core/Canvas.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Guard.h"

namespace {

// The length of a numbered paragraph's number text in its first line (0 without one).
int numberLength(PTParagraph par) {
    const PTLine line = par->FirstLine;
    if (!par->Numbering || !line || !line->Attrs) return 0;
    int n = 0;
    while (n < line->Length && (line->Attrs[n].Style & afsNumbers)) ++n;
    return n;
}

bool isCommand(char c) {
    return c == TWPRTFTextInput::wpcBackspace || c == TWPRTFTextInput::wpcPageBreak ||
           c == TWPRTFTextInput::wpcEnter || c == TWPRTFTextInput::wpcDelete;
}

bool hasParagraphAnchors(PTTextObj first) {
    for (PTTextObj r = first; r; r = r->Next)
        if (r->Anchor == 1) return true;
    return false;
}

}  // namespace

// What lives through one string.
struct TWPRTFTextInput::TInputRun {
    std::uint8_t Class = 0;
    bool LayoutChanged = false;
    bool PageBreak = false;
    bool Stopped = false;          // a positioned object went: the rest of the string is ignored
    bool Pending = false;          // characters are in the cursor line, not yet measured
    std::int32_t PendingHeight = 0;
    void Raise(std::uint8_t c) { Class = std::max(Class, c); }
};

// ---------------------------------------------------------------- layout of a new first paragraph

void TWPRTFTextPaint::ChainPrepended(PTParagraph oldFirst) {
    // The laid-out chain now starts one paragraph earlier; everything after it is as it was.
    if (FLayoutChain == oldFirst && FirstPar && FirstPar->Next == oldFirst) {
        FLayoutChain = FirstPar;
        MarkLayoutDirty(FirstPar);
    }
}

// ---------------------------------------------------------------- InputString

void TWPRTFTextInput::Relayout() {
    // A layout with nothing changed would walk the whole chain.
    if (LayoutPending()) CalcLayout(0);
}

void TWPRTFTextInput::InputString(std::string_view text) {
    if (ReadOnly || Busy || !FirstPar) return;
    // The cursor is blocked while the text renders into a foreign canvas or prints.
    if (OptionFlags & wpoCursorBlocked) return;
    if (const auto zero = text.find('\0'); zero != std::string_view::npos) text = text.substr(0, zero);
    const TViewShift shift = ShiftOfKey(text);
    const std::int32_t heightBefore = TextHeight, wrapBefore = WrapWidth;
    std::uint8_t cls = ProcessInputChars(text);
    // A scroll bar shown or hidden by the change gave every line a new wrap width.
    const bool rewrapped = WrapWidth != wrapBefore;
    // Lines of the cursor paragraph kept their heights, yet the text's height changed (an
    // empty paragraph after it was measured along): the text below moved.
    if ((cls == wprcChangedLines || cls == wprcParagraph) && TextHeight != heightBefore) {
        cls = wprcView;
        LastRepaintClass = cls;
    }
    if (UpdateLock) cls = wprcNothing;
    {
        TFlagGuard frozen(CaretFrozen);
        if (!UpdateLock && OnHideCaret) OnHideCaret(this);
        if (text.size() <= 1) {
            if (NumberingPending) {
                UpdateNumbering();
                if (!UpdateLock) {
                    ReformatMarked(true);
                    Repaint();
                    ShowCursor();
                }
                NumberingPending = false;
            } else {
                if (rewrapped && cls != wprcNothing) {
                    Repaint();
                } else if (cls == wprcView) {
                    if (!RepaintShifted(shift)) Repaint();
                } else if ((cls == wprcChangedLines || cls == wprcParagraph) && CursorPar) {
                    for (PTLine l = CursorPar->FirstLine; l; l = l->Next) {
                        if (cls == wprcParagraph || (l->Flags & lnChanged)) PaintLine(CursorPar, l);
                        l->Flags &= ~lnChanged;
                    }
                    if (OnPaintMargins) OnPaintMargins(this);
                    PaintFloatingObjects();
                }
                if (!UpdateLock) ShowCursor();
            }
        }
    }
    if (!UpdateLock) {
        if (OnShowCaret) OnShowCaret(this);
        UpdateInsertPointAttr();
    }
}

// One key without a selection changes the cursor paragraph, the one before it (Backspace at
// its start joins it there) or the one after it (Delete at its end): what follows them only
// moves, and the view is repainted by moving its pixels.
TWPRTFTextPaint::TViewShift TWPRTFTextInput::ShiftOfKey(std::string_view text) {
    if (text.size() != 1 || UpdateLock || !CursorPar || !CursorLine || SelStartPar || SelEndPar || MarkedCount > 0 ||
        SelectedObject || SelectedTextObj || NumberingPending)
        return TViewShift{};
    PTParagraph first = CursorPar, below = CursorPar->Next;
    if (text[0] == wpcBackspace && CursorPos == 0 && CursorLine == CursorPar->FirstLine && CursorPar->Prev)
        first = CursorPar->Prev;
    if (text[0] == wpcDelete && below) below = below->Next;
    // Measuring a paragraph measures an empty one after it along.
    if (below && below->FirstLine && !below->FirstLine->Next && below->FirstLine->Length == 0) below = below->Next;
    return CaptureViewShift(first, below);
}

// ---------------------------------------------------------------- ProcessInputChars

std::uint8_t TWPRTFTextInput::ProcessInputChars(std::string_view text) {
    TInputRun run;
    // The string is one step of the caller's: typing over a selection deletes it in the same
    // undo group as the typed characters.
    TFlagGuard held(UndoGroupHeld);
    if (!InsertingObject) CurrentAttr.Style &= ~(afsIsInsertpoint | afsIsObject);
    if (CursorLine && CursorLine->Attrs && CursorPos >= 0 && CursorPos < CursorLine->Length) {
        // Spell checking looks at the word at the cursor again.
        const int a = CursorPos == 0 ? 0 : CursorPos - 1;
        const int b = CursorPos == 0 ? std::min<int>(1, CursorLine->Length - 1) : CursorPos;
        CursorLine->Attrs[a].Style &= ~afsWasChecked;
        CursorLine->Attrs[b].Style &= ~afsWasChecked;
    }
    if (CursorPar && CursorLine) {
        try {
            for (std::size_t i = 0; i < text.size() && text[i] != 0 && !run.Stopped; ++i) {
                run.PageBreak = false;
                const char c = text[i];
                if (c == wpcLineBreak && IgnoreLineFeed) continue;
                // Whatever comes next works on measured lines.
                if (isCommand(c)) FinishRun(run);
                switch (c) {
                    case wpcBackspace:
                        InputBackspace(run);
                        break;
                    case wpcPageBreak:
                        InputPageBreak(run);
                        break;
                    case wpcEnter:
                        InputEnter(run);
                        break;
                    case wpcDelete:
                        InputDelete(run, false);
                        break;
                    default:
                        InputChar(run, text, i);
                        break;
                }
            }
            FinishRun(run);
            DropSelectionOfRemovedObject();
        } catch (...) {
            // "Len>10000" in the middle of a run: what went in is measured and laid out.
            FinishRun(run);
            Relayout();
            throw;
        }
        if (run.Stopped) {
            LastRepaintClass = wprcNothing;
            return wprcNothing;
        }
    }
    if (run.LayoutChanged && run.Class != wprcNothing) run.Class = wprcView;
    const bool restored = CheckTextHeightLimit();
    const std::uint8_t result = restored ? wprcNothing : run.Class;
    Relayout();
    LastRepaintClass = result;
    return result;
}

// ---------------------------------------------------------------- undo notification

void TWPRTFTextInput::FireSaveForUndo() {
    if (SaveForUNDO) SaveForUNDO(Owner);
}

void TWPRTFTextInput::ApplySaveForUndoRule() {
    // Once per paragraph while the user types in it. A paragraph that other edits freed may
    // come back at the same address: a change of the chain's links counts as a new one.
    const bool selection = SelStartPar && SelEndPar;
    if (selection || CursorPar != LastUndoPar || ChainVersion() != FLastUndoVersion) {
        FireSaveForUndo();
        LastUndoPar = CursorPar;
    }
    FLastUndoVersion = ChainVersion();
}

bool TWPRTFTextInput::DeleteSelectionOfInput() {
    if (!DeleteSelection()) return false;
    // The selection may have held numbered paragraphs or the number of the one it ended in.
    for (PTParagraph p = FirstPar; p && !NumberingPending; p = p->Next)
        if (p->Numbering) NumberingPending = true;
    return true;
}

bool TWPRTFTextInput::AtTextStart() const {
    return CursorPar == FirstPar && CursorLine == CursorPar->FirstLine && CursorPos == 0;
}

// ---------------------------------------------------------------- characters

void TWPRTFTextInput::InputChar(TInputRun& run, std::string_view text, std::size_t& i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The run ends at the string's end or before a command.
    std::size_t j = i + 1;
    while (j < text.size() && text[j] == wpcLineBreak && IgnoreLineFeed) ++j;
    const bool last = j >= text.size() || text[j] == 0 || isCommand(text[j]);

    ApplySaveForUndoRule();
    SaveUndo(CursorPar, undoText, wpuInput);
    if (DeleteSelectionOfInput()) run.LayoutChanged = true;
    if (!CursorPar || !CursorLine) return;
    if (CursorPos > CursorLine->Length) CursorPos = CursorLine->Length;
    if (!run.Pending) run.PendingHeight = CursorLine->Height;
    MarkForReformat(CursorPar);
    if ((CurrentAttr.Style & afsHidden) && !ProgramInput && !InsertingObject) return;
    // A number is rebuilt only at the start of its paragraph: what is typed before or inside
    // it goes after it, or the old number would stay inside the text.
    if (CursorLine == CursorPar->FirstLine) CursorPos = std::max<int>(CursorPos, numberLength(CursorPar));
    // An empty paragraph shows no number: its first character brings one.
    const int style = CursorPar->Numbering >> 4;
    if (style != wp_none && style != 8 && CursorLine->Attrs && !CursorPar->FirstLine->Next &&
        CursorPar->FirstLine->Length == 0)
        NumberingPending = true;
    if (!InsertChar(CursorPar, CursorLine, CursorPos, c)) {
        // Protected or full: the cursor steps over the character at the cursor.
        if (CursorPos < CursorLine->Length) ++CursorPos;
        return;
    }
    if (c == wpcLineBreak) run.LayoutChanged = true;
    if (!last) {
        ++CursorPos;
        run.Pending = true;
        return;
    }
    run.Pending = true;
    FinishRun(run, true);
}

void TWPRTFTextInput::FinishRun(TInputRun& run, bool stepOver) {
    if (!run.Pending || !CursorPar || !CursorLine) {
        run.Pending = false;
        return;
    }
    run.Pending = false;
    if (IsCellPar(CursorPar)) Relayout();
    const std::int32_t horz = HorzScroll;
    if (stepOver) MoveRight(1, false, true);
    std::uint8_t r = 0;
    {
        TFlagGuard lock(LayoutSuppressed);
        // An empty paragraph's height follows the font selected last: select the typing one.
        UpdateCharMetrics(&CurrentAttr);
        MeasureParagraph(CursorPar);
        WrapParagraph(CursorPar, true, r);
    }
    if (!CursorLine) return;
    if (CursorLine->Height != run.PendingHeight && r < wprcParagraph) r = wprcParagraph;
    // The typed characters stand in the cursor line (or at the end of the line above when
    // the cursor wrapped to the start of the next one): those lines are repainted.
    CursorLine->Flags |= lnChanged;
    if (CursorPos == 0 && CursorLine->Prev) CursorLine->Prev->Flags |= lnChanged;
    if (run.LayoutChanged || r == wprcView) {
        run.Raise(wprcView);
    } else {
        run.Raise(r == wprcNothing ? wprcChangedLines : r);
        Relayout();
    }
    if (HorzScroll != horz) run.Raise(wprcView);
}

// ---------------------------------------------------------------- Backspace

void TWPRTFTextInput::InputBackspace(TInputRun& run) {
    ObjectAreaCount = 0;
    ApplySaveForUndoRule();
    if (DeleteSelectionOfInput()) {
        run.LayoutChanged = true;
        run.Raise(wprcView);
        return;
    }
    if (!CursorPar || !CursorLine) return;
    // Behind a number (rebuilt text, not the user's) Backspace works as at the paragraph start.
    if (CursorLine == CursorPar->FirstLine && CursorPos <= numberLength(CursorPar)) CursorPos = 0;
    if (CursorPos > 0) {
        CursorPos = std::min<int>(CursorPos, CursorLine->Length) - 1;
        InputDelete(run, true);
        return;
    }
    const bool firstLine = CursorLine == CursorPar->FirstLine;
    if (firstLine && (CursorPar == FirstPar || !CursorPar->Prev || IsCellPar(CursorPar))) return;
    if (!firstLine) {
        // The last character of the line above goes (usually the blank it wrapped at).
        SaveUndo(CursorPar, undoText, wpuDelete);
        PTLine up = CursorLine->Prev;
        CursorLine = up;
        if (up->Length == 0) {
            CursorPos = 0;
        } else if (!IsProtected(CursorPar, up, up->Length - 1)) {
            const int k = up->Length - 1;
            if (up->Text[k] == WPObjectChar && up->Attrs && (up->Attrs[k].Style & afsIsObject))
                HideTextObject(up->Attrs[k].Tag);
            ReplaceText(CursorPar, up, k, 1, nullptr, 0, nullptr);
            CursorPos = up->Length;
        } else {
            CursorPos = 0;
        }
        {
            TFlagGuard lock(LayoutSuppressed);
            WrapParagraph(CursorPar, true);
        }
        Relayout();
        run.Raise(wprcView);
        return;
    }
    CursorPar = CursorPar->Prev;
    CursorLine = LastLine(CursorPar);
    CursorPos = CursorLine ? CursorLine->Length : 0;
    ShowCursor();
    InputDelete(run, true);
}

// ---------------------------------------------------------------- Delete

bool TWPRTFTextInput::DeleteAtCursor(int count) {
    bool any = false;
    for (int i = 0; i < count && CursorPar && CursorLine; ++i) any = DeleteCharAt(CursorPar, CursorLine, CursorPos) || any;
    return any;
}

// The selected object goes. True when the character is done (or the whole string is).
bool TWPRTFTextInput::InputDeleteObject(TInputRun& run) {
    const auto number = static_cast<std::uint16_t>(SelectedObjectNr);
    PTTextObj rec = FindTextObj(number);
    SelectTextObject(nullptr);
    SelectedObjectNr = 0;
    SelectedTextObj = nullptr;
    if (!rec) return false;
    if (rec->Anchor != 0) {
        DeleteTextObj(number);
        Repaint();
        run.Stopped = true;
        return true;
    }
    // An object in the line: the cursor goes before its placeholder, which the ordinary
    // deletion then removes with its undo copy (the record stays for Undo until a purge).
    auto findIn = [&](PTParagraph p) {
        for (PTLine l = p->FirstLine; l; l = l->Next) {
            if (!l->Attrs) continue;
            for (int k = 0; k < l->Length; ++k) {
                if (l->Text[k] == WPObjectChar && (l->Attrs[k].Style & afsIsObject) && l->Attrs[k].Tag == number) {
                    CursorPar = p;
                    CursorLine = l;
                    CursorPos = k;
                    return true;
                }
            }
        }
        return false;
    };
    if (CursorPar && findIn(CursorPar)) return false;
    for (PTParagraph p = FirstPar; p; p = p->Next)
        if (p != CursorPar && findIn(p)) return false;
    // No placeholder in the text: the character went while the object was selected, so
    // nothing is selected any more. A record that undo can bring back stays, and the key
    // deletes as if no object had been selected; any other record goes.
    if (UndoReferencesTextObj(number)) return false;
    DeleteTextObj(number);
    run.Raise(wprcView);
    return true;
}

void TWPRTFTextInput::InputDelete(TInputRun& run, bool fromBackspace) {
    if (!fromBackspace) {
        ObjectAreaCount = 0;
        if ((EditOptions & wpObjectDeletion) && SelectedObjectNr != 0 && InputDeleteObject(run)) return;
        ApplySaveForUndoRule();
        if (DeleteSelectionOfInput()) {
            run.LayoutChanged = true;
            run.Raise(wprcView);
            return;
        }
    }
    if (!CursorPar || !CursorLine) return;
    std::uint8_t cls = wprcNothing;
    if (CursorPos < CursorLine->Length) {
        std::uint8_t r = 0;
        std::int32_t height;
        {
            TFlagGuard lock(LayoutSuppressed);
            SaveUndo(CursorPar, undoText, wpuDelete);
            height = CursorLine->Height;
            DeleteAtCursor(1);
            if (CursorLine->Length == 0 && CursorLine == CursorPar->FirstLine) CursorPar->ParAttr = CurrentAttr;
            MeasureParagraph(CursorPar);
            WrapParagraph(CursorPar, true, r);
        }
        Relayout();
        // A paragraph that lost a line moves the text below it too.
        if (!CursorLine || CursorLine->Height != height || r == wprcView) run.LayoutChanged = true;
        else if (r == wprcParagraph) cls = wprcParagraph;
        UpdateInsertPointAttr();
        if (OnCaretPosChanged) OnCaretPosChanged(Owner);
        if (CursorLine) {
            CursorLine->Flags |= lnChanged;
            if (CursorPos == 0 && CursorLine->Prev) CursorLine->Prev->Flags |= lnChanged;
        }
    } else {
        if (CursorPar->Numbering) NumberingPending = true;
        const bool lastLine = CursorLine->Next == nullptr;
        PTParagraph next = CursorPar->Next;
        if (lastLine && !next) {
            // The end of the text: the paragraph keeps its text and loses its properties. A
            // table cell stays a cell of its row.
            SaveUndo(CursorPar, undoParAndText, wpuDelete);
            constexpr std::uint16_t cellFlags = parTableCell | parCellHasPrev | parCellHasNext;
            const bool cell = IsCellPar(CursorPar);
            TParObjectTable* table = cell ? FindParObjectTable(CursorPar) : nullptr;
            if (table) {
                // The cell data survives the freeing of the other paragraph objects.
                TParObject** link = &CursorPar->ParObjects;
                while (*link && *link != table) link = &(*link)->Next;
                if (*link) *link = table->Next;
                table->Next = nullptr;
            }
            FreeParObjects(CursorPar);
            if (table) CursorPar->ParObjects = table;
            CursorPar->BorderSides = 0;
            CursorPar->BorderStyle = 0;
            CursorPar->Numbering = 0;
            CursorPar->StyleId = 0;
            CursorPar->ShadingColors = 0;
            CursorPar->Shading = 0;
            CursorPar->Flags = cell ? static_cast<std::uint16_t>(CursorPar->Flags & cellFlags) : 0;
            TFlagGuard lock(LayoutSuppressed);
            MeasureParagraph(CursorPar);
            WrapParagraph(CursorPar, true);
        } else {
            // A join happens only at the paragraph's end, never out of a cell; the Delete
            // key's primitive decides the same way.
            bool protectedHere;
            {
                TFlagGuard quiet(ProtectionNotifyOff);
                TFlagGuard overwrite(Inserting, false);
                protectedHere = IsProtected(CursorPar, CursorLine, CursorPos);
            }
            const bool join = lastLine && next && !IsCellPar(CursorPar) && !protectedHere;
            const std::int32_t index = join ? ChainIndexOf(CursorPar) : -1;
            if (join) {
                SaveUndo(next, undoDeleted, wpuDelete);
                SaveUndo(CursorPar, undoParAndText, wpuDelete);
                if (LastUndoPar == next) LastUndoPar = nullptr;
            } else {
                SaveUndo(CursorPar, undoText, wpuDelete);
            }
            DeleteAtCursor(1);
            if (join && CursorPar->Next != next) {
                NoteChainIndex(CursorPar, index);
                if (LastUndoPar) FLastUndoVersion = ChainVersion();
                // The objects of the removed paragraph and of every later one move back.
                if (hasParagraphAnchors(FirstTextObj)) ShiftTextObjAnchors(index + 1, false);
            }
            TFlagGuard lock(LayoutSuppressed);
            MeasureParagraph(CursorPar);
            WrapParagraph(CursorPar, true);
        }
        run.Raise(wprcView);
        Relayout();
        UpdateInsertPointAttr();
        if (OnParAttrChanged) OnParAttrChanged(Owner);
        if (OnCaretPosChanged) OnCaretPosChanged(Owner);
    }
    if (run.LayoutChanged) cls = wprcView;
    run.Raise(cls == wprcNothing ? wprcChangedLines : cls);
}

// ---------------------------------------------------------------- page break and Enter

void TWPRTFTextInput::InputPageBreak(TInputRun& run) {
    if ((CursorPar->Flags & parPageBreak) && CursorPos == 0) {
        SaveUndo(CursorPar, undoParAndText, wpuInput);
        CursorPar->Flags &= ~parPageBreak;
        MarkLayoutDirty(CursorPar);
        Relayout();
        run.Raise(wprcView);
        return;
    }
    run.PageBreak = true;
    if (CursorPos == 0) {
        SaveUndo(CursorPar, undoParAndText, wpuInput);
        CursorPar->Flags |= parPageBreak;
        MarkLayoutDirty(CursorPar);
        Relayout();
        run.Raise(wprcView);
        return;
    }
    InputEnter(run);
}

void TWPRTFTextInput::InputEnter(TInputRun& run) {
    FireSaveForUndo();
    if (DeleteSelectionOfInput()) {
        run.Raise(wprcView);
        run.LayoutChanged = true;
    }
    if (!CursorPar || !CursorLine) return;
    if (CursorPar->Numbering) NumberingPending = true;
    if (IsCellPar(CursorPar) && !AtTextStart()) {
        // Enter in a cell is a line break in the cell.
        const char lf[2] = {wpcLineBreak, 0};
        std::size_t i = 0;
        InputChar(run, std::string_view(lf, 1), i);
        FinishRun(run);
        return;
    }
    const bool keepsUndoPar = LastUndoPar != nullptr;
    if (AtTextStart()) {
        SaveUndo(CursorPar, undoInserted, wpuInput);
        CursorPar->ParAttr = CurrentAttr;
        PTParagraph np = nullptr;
        InsertParagraphAfter(np, 8);
        np->Flags = 0;
        np->ParAttr = CurrentAttr;
        if (np->FirstLine->Attrs) np->FirstLine->Attrs[0] = CurrentAttr;
        PTParagraph old = FirstPar;
        np->Next = old;
        old->Prev = np;
        for (PTParagraph* head : {&FirstPar, &BodyPar}) {
            if (*head == old) *head = np;
        }
        ChainChanged();
        NoteChainIndex(np, 0);
        NoteChainIndex(old, 1);
        if (hasParagraphAnchors(FirstTextObj)) ShiftTextObjAnchors(0, true);
        ChainPrepended(old);
        {
            TFlagGuard lock(LayoutSuppressed);
            UpdateCharMetrics(&CurrentAttr);
            MeasureParagraph(np);
            WrapParagraph(np, false);
        }
        Relayout();
        run.Raise(wprcView);
        if (OnNewParCreatedEvent) OnNewParCreatedEvent(Owner);
    } else {
        SaveUndo(CursorPar, undoParAndText, wpuInput);
        if (CursorPos == 0 && CursorLine == CursorPar->FirstLine) CursorPar->ParAttr = CurrentAttr;
        const std::int32_t index = ChainIndexOf(CursorPar);
        if (!SplitParagraph(CursorPar, CursorLine, CursorPos)) return;
        PTParagraph np = CursorPar->Next;
        NoteChainIndex(CursorPar, index);
        NoteChainIndex(np, index + 1);
        // The objects of the split paragraph follow its second half.
        if (hasParagraphAnchors(FirstTextObj)) ShiftTextObjAnchors(index, true);
        SaveUndo(CursorPar, undoInserted, wpuInput);
        PTParagraph first = CursorPar;
        CursorPar = np;
        CursorLine = np->FirstLine;
        if (CursorLine->Length == 0) np->ParAttr = CurrentAttr;
        if (run.PageBreak) np->Flags |= parPageBreak;
        else np->Flags &= ~parPageBreak;
        CursorPos = 0;
        CaretX = 0;
        {
            // Both halves measure as a full layout of them would (an empty half takes its
            // paragraph attribute).
            TFlagGuard lock(LayoutSuppressed);
            UpdateCharMetrics(&CurrentAttr);
            MeasureParagraph(first);
            WrapParagraph(first, false);
            MeasureParagraph(np);
            WrapParagraph(np, false);
        }
        Relayout();
        if (OnNewParCreatedEvent) OnNewParCreatedEvent(Owner);
        run.Raise(wprcView);
    }
    if (keepsUndoPar) FLastUndoVersion = ChainVersion();
    if (CursorLine && CursorLine->Attrs && CursorLine->Length == 0) CursorLine->Attrs[0] = CurrentAttr;
    if (run.LayoutChanged) run.Raise(wprcView);
}

// ---------------------------------------------------------------- objects at the cursor

PTTextObj TWPRTFTextInput::InsertObjectAtCursor(std::uint16_t& objNr, TPersistent* obj, int widthTw, int heightTw) {
    if (!obj) return nullptr;
    auto* wobj = dynamic_cast<TWPObject*>(obj);
    if (!wobj) throw Exception(WPLoadStr(56021));
    PTTextObj rec = AddTextObj(wobj);
    if (!rec) return nullptr;
    wobj->Text = this;
    if ((wobj->ParentFont() || wobj->ParentColor()) && Canvas && CanMeasure()) {
        SelectAttrFont(&CurrentAttr);
        if (wobj->ParentFont()) wobj->SetFont(Canvas->Font());
    }
    rec->WidthTW = widthTw;
    rec->HeightTW = heightTw;
    CalcTextObjSize(rec);
    objNr = rec->Number;
    wobj->WidthTW = rec->WidthTW;
    wobj->HeightTW = rec->HeightTW;
    InputObjectChar(rec);
    // The placeholder's measured size, when it went in.
    if (CursorLine && CursorLine->Attrs && CursorPos > 0 && CursorPos <= CursorLine->Length) {
        const TAttr& a = CursorLine->Attrs[CursorPos - 1];
        if (CursorLine->Text[CursorPos - 1] == WPObjectChar && (a.Style & afsIsObject) && a.Tag == rec->Number) {
            rec->WidthPx = a.Width;
            rec->HeightPx = a.Height;
        }
    }
    return rec;
}

void TWPRTFTextInput::InputObjectChar(PTTextObj rec) {
    if (!rec) return;
    struct Done {
        TWPRTFTextInput& t;
        ~Done() {
            t.CurrentAttr.Tag = 0;
            t.CurrentAttr.Style &= ~afsIsObject;
            t.InsertingObject = false;
        }
    };
    InsertingObject = true;
    Done done{*this};
    CurrentAttr.Tag = rec->Number;
    CurrentAttr.Width = saturate<std::uint16_t>(MulDiv(rec->WidthTW, Header.XRes, 1440));
    CurrentAttr.Height = saturate<std::uint16_t>(MulDiv(rec->HeightTW, Header.YRes, 1440));
    CurrentAttr.Style |= afsIsObject;
    CurrentAttr.Style &= ~(afsIsInsertpoint | afsAutomatic);
    const char placeholder[2] = {wpcObject, 0};
    InputString(std::string_view(placeholder, 1));
}

// ---------------------------------------------------------------- overrides

void TWPRTFTextInput::Clear() {
    TWPRTFTextPaint::Clear();
    EmptySelection();
    VertScroll = 0;
    HorzScroll = 0;
    CaretX = 0;
    CaretY = 0;
    LastUndoPar = nullptr;
    NumberingPending = false;
    CursorPar = FirstPar;
    CursorLine = FirstPar ? FirstPar->FirstLine : nullptr;
    CursorPos = 0;
    UpdateInsertPointAttr();
}

void TWPRTFTextInput::ReadFromStream(TStream* stream, TWPCustomTextReader* reader) {
    // The reader numbers its paragraphs from the cursor paragraph's layout number.
    if (CursorPar) EnsureLayoutTo(CursorPar);
    LastUndoPar = nullptr;
    TWPRTFTextPaint::ReadFromStream(stream, reader);
    UpdateInsertPointAttr();
}

void TWPRTFTextInput::SetCursorToPosition(int absPos, int lineNo, int posInPar, int parNo) {
    TWPRTFTextPaint::SetCursorToPosition(absPos, lineNo, posInPar, parNo);
    // The end of a wrapped line and the start of the next are one place: the later one.
    if (CursorLine && CursorLine->Next && CursorPos >= CursorLine->Length) {
        CursorLine = CursorLine->Next;
        CursorPos = 0;
    }
    // Typing goes on with the text before the new place, not with the old place's attribute.
    UpdateInsertPointAttr();
    if (OnCharAttrChanged) {
        OnCharAttrChanged(Owner);
        if (OnParAttrChanged) OnParAttrChanged(Owner);
    }
}
