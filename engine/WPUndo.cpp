// Undo: records of whole paragraphs on a stack, taken back a group at a time.
//
// A record names its paragraph by the index in the body chain, counted when the record is
// made (ChainIndexOf, not by the layout's Number, which may be stale while layout is suppressed or
// before the first layout of new paragraphs). Saved texts keep one line per line, so no
// copy outgrows the line limit and a restore gives back exactly the lines there were.
#include "engine/WPUndo.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/WPMessages.h"
#include "engine/WPRtfTxt.h"

std::string UndoKindName(TWPUndoKind kind) {
    if (kind < wpuChanges || kind > wpuPaste) return "";
    return WPLoadStr(WPMsgUndoKindBase + kind);
}

namespace {

TParObjectTable* findCellData(PTParagraph par) {
    for (TParObject* o = par ? par->ParObjects : nullptr; o; o = o->Next) {
        if (auto* t = dynamic_cast<TParObjectTable*>(o)) return t;
    }
    return nullptr;
}

struct UndoRecDeleter {
    TWPRTFText* Text;
    void operator()(TUndoRec* r) const {
        Text->FreeParagraph(r->Copy);
        delete r;
    }
};
using UndoRecPtr = std::unique_ptr<TUndoRec, UndoRecDeleter>;

}  // namespace

// ---------------------------------------------------------------- copies

namespace {

// A detached copy of par: every field, and its lines one for one with their attributes.
PTParagraph copyParagraph(TWPRTFText& t, PTParagraph par) {
    PTParagraph copy = t.NewParagraphRec();
    *copy = *par;
    copy->FirstLine = nullptr;
    copy->Next = copy->Prev = nullptr;
    copy->ParObjects = nullptr;
    try {
        PTLine last = nullptr;
        for (PTLine l = par->FirstLine; l; l = l->Next) {
            t.NewLine(last, l->Length);
            if (!copy->FirstLine) copy->FirstLine = last;
            std::memcpy(last->Text.get(), l->Text.get(), l->Length + 1);
            last->Length = l->Length;
            if (!l->Attrs) {
                last->Attrs.reset();
            } else {
                if (!last->Attrs) last->Attrs = NewLineAttrs(last->Capacity);
                std::copy(l->Attrs.get(), l->Attrs.get() + l->Length + 1, last->Attrs.get());
            }
            last->Flags = l->Flags;
            last->Height = l->Height;
            last->BaseLine = l->BaseLine;
        }
    } catch (...) {
        t.FreeParagraph(copy);
        throw;
    }
    return copy;
}

// Calls f(tag) for every object character of the lines from `first` on.
template <class F>
void forEachObjectChar(PTLine first, F f) {
    for (PTLine l = first; l; l = l->Next) {
        if (!l->Attrs) continue;
        for (int i = 0; i < l->Length; ++i) {
            if (l->Text[i] == WPObjectChar && (l->Attrs[i].Style & afsIsObject)) f(l->Attrs[i].Tag);
        }
    }
}

// Gives the saved lines the text's current memory format, which may have been switched
// since they were saved.
void fitLinesToFormat(TWPRTFText& t, PTLine first) {
    for (PTLine l = first; l; l = l->Next) {
        if (t.PlainMode) {
            l->Attrs.reset();
        } else if (!l->Attrs) {
            l->Attrs = NewLineAttrs(l->Capacity);
            std::fill(l->Attrs.get(), l->Attrs.get() + l->Capacity, t.CurrentAttr);
        }
    }
}

void freeLines(TWPRTFText& t, PTParagraph par) {
    forEachObjectChar(par->FirstLine, [&](std::uint16_t tag) { t.HideTextObject(tag); });
    PTLine l = par->FirstLine;
    par->FirstLine = nullptr;
    while (l) {
        PTLine n = l->Next;
        delete l;
        l = n;
    }
}

// The paragraph takes over the saved lines; the record no longer owns them.
void takeLines(TWPRTFText& t, PTParagraph par, PTParagraph copy) {
    freeLines(t, par);
    fitLinesToFormat(t, copy->FirstLine);
    par->FirstLine = copy->FirstLine;
    copy->FirstLine = nullptr;
    if (!par->FirstLine) {
        PTLine l = nullptr;
        t.NewLine(l, 0);
        par->FirstLine = l;
    }
}

// Every field from the copy except the links, and the cell data as it was.
void takeAll(TWPRTFText& t, PTParagraph par, const TUndoRec& rec) {
    const PTParagraph copy = rec.Copy;
    PTParagraph next = par->Next, prev = par->Prev;
    TParObject* objects = par->ParObjects;
    PTLine lines = par->FirstLine;
    *par = *copy;
    par->Next = next;
    par->Prev = prev;
    par->ParObjects = objects;
    par->FirstLine = lines;
    if (rec.HasCell) {
        TParObjectTable* cell = t.GetParObjectTable(par);
        cell->CellWidth = rec.CellWidth;
        cell->CellLeft = rec.CellLeft;
        cell->Spans = rec.Spans;
        cell->RowId = rec.RowId;
    } else if (TParObjectTable* cell = findCellData(par)) {
        // The paragraph was no cell when it was saved: its cell data goes.
        TParObject** link = &par->ParObjects;
        while (*link != cell) link = &(*link)->Next;
        *link = cell->Next;
        std::erase(t.LayoutParObjects, static_cast<TParObject*>(cell));
        delete cell;
    }
}

}  // namespace

// ---------------------------------------------------------------- recording

void TWPRTFText::SaveUndo(PTParagraph par, std::uint8_t op, std::uint8_t kind) { SaveUndo(par, op, kind, -1); }

void TWPRTFText::SaveUndo(PTParagraph par, std::uint8_t op, std::uint8_t kind, std::int32_t parIndex) {
    if (TextPart != 0) return;
    const std::uint8_t old = UndoStack ? UndoStack->Kind : 0;
    if (par && (EditOptions & wpActivateUndo) && op >= undoParAndText && op <= undoParProps) {
        const std::int32_t index = parIndex >= 0 ? parIndex : ChainIndexOf(par);
        PTUndoRec top = UndoStack;
        const bool merge = top && top->Op == op && top->Group == UndoGroup && top->ParNumber == index &&
                           op != undoInserted && op != undoDeleted;
        if (merge) {
            top->Kind = kind;
        } else {
            UndoRecPtr rec(new TUndoRec{}, UndoRecDeleter{this});
            rec->Group = UndoGroup;
            rec->Op = op;
            rec->Kind = kind;
            rec->ParNumber = index;
            if (!UndoNoCursor) {
                rec->CursorParNumber = CursorPar ? ChainIndexOf(CursorPar) : 0;
                std::int32_t offset = 0;
                for (PTLine l = CursorPar ? CursorPar->FirstLine : nullptr; l && l != CursorLine; l = l->Next)
                    offset += l->Length;
                rec->CursorOffset = offset + CursorPos;
                rec->VertScroll = VertScroll;
            }
            switch (op) {
                case undoDeleted:
                    rec->ParNumber = index - 1;
                    [[fallthrough]];
                case undoParAndText:
                case undoText: {
                    rec->Copy = copyParagraph(*this, par);
                    if (TParObjectTable* cell = findCellData(par)) {
                        rec->HasCell = true;
                        rec->CellWidth = cell->CellWidth;
                        rec->CellLeft = cell->CellLeft;
                        rec->Spans = cell->Spans;
                        rec->RowId = cell->RowId;
                    }
                    forEachObjectChar(par->FirstLine, [&](std::uint16_t tag) { HideTextObject(tag); });
                    break;
                }
                case undoInserted:
                    break;
                default:
                    rec->IndentFirst = par->IndentFirst;
                    rec->IndentLeft = par->IndentLeft;
                    rec->IndentRight = par->IndentRight;
                    rec->SpaceBefore = par->SpaceBefore;
                    rec->SpaceAfter = par->SpaceAfter;
                    rec->LineSpacing = par->LineSpacing;
                    CopyBorderBytes(*rec, *par);
                    rec->Align = par->Align;
                    rec->TabSet = par->TabSet;
                    rec->Flags = par->Flags;
                    rec->Numbering = par->Numbering;
                    rec->Shading = par->Shading;
                    rec->ShadingColors = par->ShadingColors;
                    break;
            }
            rec->Older = UndoStack;
            UndoStack = rec.release();
        }
    }
    if (OnUNDOKindChanged) {
        if (UndoStack && UndoStack->Kind != old) OnUNDOKindChanged(Owner, UndoStack->Kind);
        else if (!UndoStack && old != 0) OnUNDOKindChanged(Owner, 0);
    }
}

void TWPRTFText::NewUndoGroup() {
    if (UndoGroupHeld) return;
    if (UndoStack && UndoStack->Group >= UndoGroup) ++UndoGroup;
}

std::uint8_t TWPRTFText::LastUndoKind() const { return UndoStack ? UndoStack->Kind : 0; }

bool TWPRTFText::UndoReferencesTextObj(std::uint16_t number) const {
    if (number == 0) return false;
    for (PTUndoRec r = UndoStack; r; r = r->Older) {
        if (!r->Copy) continue;
        bool found = false;
        forEachObjectChar(r->Copy->FirstLine, [&](std::uint16_t tag) { found = found || tag == number; });
        if (found) return true;
    }
    return false;
}

// ---------------------------------------------------------------- taking back

void TWPRTFText::Undo() {
    if (TextPart != 0 || !UndoStack) return;
    const std::uint8_t old = UndoStack->Kind;
    DropSelection();
    struct WalkReset {
        TIndexHint& Walk;
        ~WalkReset() { Walk = {}; }
    } reset{FUndoWalk};
    FUndoWalk = {};
    const std::int32_t group = UndoStack->Group;
    // The cursor of the group's oldest record, which is taken back last.
    std::int32_t cursorPar = 0, cursorOffset = 0, vertScroll = VertScroll;
    while (UndoStack && UndoStack->Group == group) {
        UndoRecPtr rec(UndoStack, UndoRecDeleter{this});
        UndoStack = rec->Older;
        TakeBackUndo(*rec);
        cursorPar = rec->CursorParNumber;
        cursorOffset = rec->CursorOffset;
        vertScroll = rec->VertScroll;
    }

    // The cursor: paragraph by index (the last one at most), then the offset over its lines.
    PTParagraph cp = UndoParAt(std::max(cursorPar, 0));
    if (!cp) {
        cp = FUndoWalk.Par ? FUndoWalk.Par : FirstPar;
        while (cp && cp->Next) cp = cp->Next;
    }
    CursorPar = cp;
    PTLine cl = cp ? cp->FirstLine : nullptr;
    std::int32_t offset = std::max(cursorOffset, 0);
    while (cl && offset > cl->Length && cl->Next) {
        offset -= cl->Length;
        cl = cl->Next;
    }
    CursorLine = cl;
    CursorPos = cl ? std::min<std::int32_t>(offset, cl->Length) : 0;
    VertScroll = vertScroll;

    // A paragraph's numbering may have come back: the numbers of the later ones follow.
    UpdateNumbering();
    Reformat(1);
    if (OnUNDOKindChanged) {
        if (UndoStack && UndoStack->Kind != old) OnUNDOKindChanged(Owner, UndoStack->Kind);
        else if (!UndoStack && old != 0) OnUNDOKindChanged(Owner, 0);
    }
}

PTParagraph TWPRTFText::UndoParAt(std::int32_t index) {
    if (index < 0 || !FirstPar) return nullptr;
    // From the place found last when that is nearer than the chain's start.
    PTParagraph p = FirstPar;
    std::int32_t at = 0;
    if (FUndoWalk.Par && std::abs(FUndoWalk.Index - index) < index) {
        p = FUndoWalk.Par;
        at = FUndoWalk.Index;
    }
    while (p && at < index) {
        p = p->Next;
        ++at;
    }
    while (p && at > index) {
        p = p->Prev;
        --at;
    }
    if (p) FUndoWalk = {p, index};
    return p;
}

void TWPRTFText::TakeBackUndo(TUndoRec& rec) {
    ChainChanged();
    PTParagraph par = UndoParAt(rec.ParNumber);
    switch (rec.Op) {
        case undoParAndText:
            if (par && rec.Copy) {
                takeLines(*this, par, rec.Copy);
                takeAll(*this, par, rec);
            }
            break;
        case undoText:
            if (par && rec.Copy) {
                takeLines(*this, par, rec.Copy);
                // The attribute an empty paragraph and typing at its start take goes with the text.
                par->ParAttr = rec.Copy->ParAttr;
            }
            break;
        case undoInserted:
            if (!par) break;
            if (!par->Prev && !par->Next) {
                // The chain is never left empty: its only paragraph is emptied instead.
                while (par->FirstLine->Next) DeleteLine(par, LastLine(par));
                DeleteLine(par, par->FirstLine);
                MarkForReformat(par);
            } else {
                // Layout learns of the removal through the paragraph that takes its place.
                PTParagraph neighbour = par->Next ? par->Next : par->Prev;
                FUndoWalk = {neighbour, par->Next ? rec.ParNumber : rec.ParNumber - 1};
                ForgetParagraph(par, neighbour);
                DeleteParagraph(par);
                par = neighbour;
            }
            break;
        case undoDeleted: {
            if (!rec.Copy || (rec.ParNumber >= 0 && !par)) break;
            PTParagraph created = nullptr;
            InsertParagraphAfter(created, 0);
            if (par) {
                created->Prev = par;
                created->Next = par->Next;
                if (par->Next) par->Next->Prev = created;
                par->Next = created;
            } else {
                created->Next = FirstPar;
                if (FirstPar) FirstPar->Prev = created;
                FirstPar = created;
            }
            ChainChanged();
            FUndoWalk = {created, std::max(rec.ParNumber, -1) + 1};
            par = created;
            takeLines(*this, par, rec.Copy);
            takeAll(*this, par, rec);
            break;
        }
        default:
            if (!par) break;
            switch (rec.Op) {
                case undoIndents:
                    par->IndentFirst = rec.IndentFirst;
                    par->IndentLeft = rec.IndentLeft;
                    par->IndentRight = rec.IndentRight;
                    break;
                case undoSpacing:
                    par->SpaceBefore = rec.SpaceBefore;
                    par->SpaceAfter = rec.SpaceAfter;
                    par->LineSpacing = rec.LineSpacing;
                    par->Flags = (par->Flags & ~parLineSpacingMultiple) | (rec.Flags & parLineSpacingMultiple);
                    break;
                case undoAlign:
                    par->Align = rec.Align;
                    break;
                case undoBorders:
                case undoTabs:
                case undoParProps:
                    if (rec.Op != undoTabs) {
                        CopyBorderBytes(*par, rec);
                        par->Shading = rec.Shading;
                        par->ShadingColors = rec.ShadingColors;
                    }
                    if (rec.Op != undoBorders) par->TabSet = rec.TabSet;
                    if (rec.Op == undoParProps) {
                        par->IndentFirst = rec.IndentFirst;
                        par->IndentLeft = rec.IndentLeft;
                        par->IndentRight = rec.IndentRight;
                        par->SpaceBefore = rec.SpaceBefore;
                        par->SpaceAfter = rec.SpaceAfter;
                        par->LineSpacing = rec.LineSpacing;
                        par->Align = rec.Align;
                        par->Numbering = rec.Numbering;
                        constexpr std::uint16_t kept = parLineSpacingMultiple | parOutline;
                        par->Flags = (par->Flags & ~kept) | (rec.Flags & kept);
                    }
                    break;
            }
            break;
    }
    if (par) MarkForReformat(par);
    // Until the group is done the cursor stands where no freed line can be: at this
    // paragraph's start. Undo places it by the oldest record at the end.
    CursorPar = par ? par : FirstPar;
    CursorLine = CursorPar ? CursorPar->FirstLine : nullptr;
    CursorPos = 0;
}
