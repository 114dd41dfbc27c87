// The selection: its two ends and their display through line states, reading it back as
// text or absolute positions, deleting it, and applying character attributes under a mask.
//
// Invariant kept here: a line whose SelState is not 0 lies between the two ends of the
// current selection, so a change of the moving end only visits the lines between the old
// and the new ends (and those it repaints are the ones a walk of the whole chain would).
#include <algorithm>
#include <cstring>

#include "engine/WPObj.h"
#include "engine/WPRtfPA.h"
#include "engine/WPUndo.h"
#include "platform/core/Guard.h"
#include "platform/core/SysUtils.h"

namespace {

bool isCell(PTParagraph p) { return p && (p->Flags & parTableCell) != 0; }

// Whether b comes after a in their chain. Asked only of paragraphs that start at one height
// (cells side by side), where the height cannot tell their order.
bool follows(PTParagraph a, PTParagraph b) {
    for (PTParagraph p = a ? a->Next : nullptr; p; p = p->Next)
        if (p == b) return true;
    return false;
}

// The line after l in text order, across paragraphs; par follows.
PTLine nextLine(PTParagraph& par, PTLine l) {
    if (l->Next) return l->Next;
    for (par = par->Next; par; par = par->Next)
        if (par->FirstLine) return par->FirstLine;
    return nullptr;
}

PTLine prevLine(PTParagraph& par, PTLine l) {
    if (l->Prev) return l->Prev;
    for (par = par->Prev; par; par = par->Prev)
        if (par->FirstLine) return TWPRTFText::LastLine(par);
    return nullptr;
}

// Hides the controls of the objects among characters [from, to) of a line that goes.
void hideObjects(TWPRTFText& t, PTLine line, int from, int to) {
    if (!line->Attrs) return;
    to = std::min<int>(to, line->Length);
    for (int i = std::max(from, 0); i < to; ++i)
        if (line->Text[i] == WPObjectChar && (line->Attrs[i].Style & afsIsObject)) t.HideTextObject(line->Attrs[i].Tag);
}

void emptyLine(TWPRTFText& t, PTLine line, bool keepPageFlagOnly) {
    hideObjects(t, line, 0, line->Length);
    if (line->Attrs) line->Attrs[0] = line->Attrs[line->Length];
    line->Length = 0;
    if (line->Text) line->Text[0] = 0;
    if (keepPageFlagOnly) {
        line->Flags &= lnPageStart;
        line->SelState = 0;
    }
}

void cutLineAt(TWPRTFText& t, PTLine line, int pos) {
    if (pos >= line->Length) return;
    hideObjects(t, line, pos, line->Length);
    if (line->Attrs) line->Attrs[pos] = line->Attrs[line->Length];
    line->Length = static_cast<std::uint16_t>(pos);
    line->Text[pos] = 0;
}

// Removes the first n characters of a line.
void removeHead(TWPRTFText& t, PTLine line, int n) {
    n = std::min<int>(n, line->Length);
    if (n <= 0) return;
    hideObjects(t, line, 0, n);
    const int tail = line->Length - n + 1;
    std::memmove(line->Text.get(), line->Text.get() + n, tail);
    TWPRTFText::MoveAttrs(line->Attrs.get(), 0, line->Attrs.get(), n, tail);
    line->Length = static_cast<std::uint16_t>(line->Length - n);
}

}  // namespace

// ---------------------------------------------------------------- attribute mask

void TWPRTFTextPaint::ApplyAttrMask(TAttr& a, const TAttr& src, std::uint16_t mask) {
    if (mask & 0x0001) a.FontIndex = src.FontIndex;
    // A size of 0 stands for 10 points; steps start from there and never wrap.
    const int cur = a.Size == 0 ? 10 : a.Size;
    if (mask & 0x0002) a.Size = src.Size;
    else if (mask & 0x0004) a.Size = static_cast<std::uint8_t>(std::min(cur + src.Size, 255));
    else if (mask & 0x0008) a.Size = static_cast<std::uint8_t>(src.Size < cur ? cur - src.Size : 1);
    if (mask & 0x0010) a.Colors = static_cast<std::uint8_t>((a.Colors & 0xF0) | (src.Colors & 0x0F));
    if (mask & 0x0020) a.Colors = static_cast<std::uint8_t>((a.Colors & 0x0F) | (src.Colors & 0xF0));
    if (mask & 0x0040) a.Style |= src.Style;
    if (mask & 0x0200) a.Style &= ~src.Style;
    if (mask & 0x0080) a.Style = (a.Style & ~0x402FFu) | src.Style;
    if (mask & 0x0100) a.Style = (a.Style & ~0x4007Fu) | src.Style;
    if (a.Style & (afsSuper | afsIsFootnote)) a.Style &= ~afsSub;
    else if (a.Style & afsSub) a.Style &= ~afsSuper;
}

void TWPRTFTextPaint::SetCharAttr(PTLine line, int pos, const TAttr& attr, std::uint16_t mask) {
    if (!line || !line->Attrs) {
        ApplyAttrMask(CurrentAttr, attr, mask);
        return;
    }
    if (pos < 0 || pos >= line->Capacity) return;
    TAttr& a = line->Attrs[pos];
    ApplyAttrMask(a, attr, mask);
    const bool object = (a.Style & afsIsObject) != 0;
    const bool hiddenGone = (a.Style & afsHidden) && !(OptionFlags & wpoHiddenTextCounts);
    if (!object && CanMeasure()) {
        // A run of characters that end up in one attribute is measured once.
        TAttr key = a;
        key.Width = key.Height = key.Ascent = 0;
        if (!FRunMetricsValid || !(key == FRunMetricsAttr)) {
            UpdateCharMetrics(&a);
            FRunMetricsAttr = key;
            FRunMetricsValid = FRunMetricsOn;
        }
        a.Height = static_cast<std::uint16_t>(std::max(FontHeight, 0));
        a.Ascent = static_cast<std::uint16_t>(std::max(FontAscent, 0));
        if (line->BaseLine < a.Ascent) line->BaseLine = a.Ascent;
        if (line->Height < a.Height) line->Height = a.Height;
        const unsigned char c = pos < line->Length ? line->Text[pos] : 0;
        if (c == 9) a.Width = static_cast<std::uint16_t>(std::max(CharWidths[32], 0));
        else if (hiddenGone) a.Width = 0;
        else a.Width = static_cast<std::uint16_t>(std::max(CharWidths[c], 0));
    }
    if (attr.Tag != 0 && !(a.Style & (afsIsObject | afsIsFootnote | afsIsInsertpoint))) a.Tag = attr.Tag;
    if (InsertingObject) {
        a.Tag = CurrentAttr.Tag;
        if (object) {
            const bool gone = (CurrentAttr.Style & afsHidden) && !(OptionFlags & wpoHiddenTextCounts);
            a.Width = gone ? 0 : CurrentAttr.Width;
            a.Height = CurrentAttr.Height;
            a.Ascent = CurrentAttr.Height;
        }
    }
}

void TWPRTFTextPaint::ApplyAttrToSelection(const TAttr& attr, std::uint16_t mask) {
    // Between the characters of the selection nothing else selects a font: the metrics of
    // the last attribute measured hold for the next character that gets the same one.
    struct RunMetrics {
        TWPRTFTextPaint& t;
        explicit RunMetrics(TWPRTFTextPaint& p) : t(p) { t.FRunMetricsOn = true; t.FRunMetricsValid = false; }
        ~RunMetrics() { t.FRunMetricsOn = t.FRunMetricsValid = false; }
    } runMetrics(*this);
    // A read-only text changes only the typing attribute.
    if (!ReadOnly && MarkedCount > 0) {
        for (PTParagraph p = FirstPar; p; p = p->Next) {
            if (!(p->Flags & parMarkedCell)) continue;
            SaveUndo(p, undoText, wpuAttributes);
            for (PTLine l = p->FirstLine; l; l = l->Next)
                for (int i = 0; i < l->Length; ++i) SetCharAttr(l, i, attr, mask);
            MarkForReformat(p);
        }
        Reformat(1);
        SetCharAttr(nullptr, 0, attr, mask);
        Repaint();
        UpdateCaret();
        ShowCursor();
        return;
    }
    bool typingDone = false;
    if (!ReadOnly && SelStartPar && SelEndPar && SelStartLine && SelEndLine && SelEndLine->Attrs) {
        PTParagraph p = SelReversed ? SelEndPar : SelStartPar;
        PTLine l = SelReversed ? SelEndLine : SelStartLine;
        int pos = SelReversed ? SelEndPos : SelStartPos;
        const PTLine lastLine = SelReversed ? SelStartLine : SelEndLine;
        int& endPosRef = SelReversed ? SelStartPos : SelEndPos;
        endPosRef = std::clamp<int>(endPosRef, 0, lastLine->Length);
        const int endPos = endPosRef;
        NewUndoGroup();
        while (l) {
            const int stop = l == lastLine ? endPos : l->Length;
            MarkForReformat(p);
            SaveUndo(p, undoText, wpuAttributes);
            for (int i = std::max(pos, 0); i < stop; ++i) SetCharAttr(l, i, attr, mask);
            if (l == lastLine) break;
            pos = 0;
            l = nextLine(p, l);
        }
        SetCharAttr(nullptr, 0, attr, mask);
        typingDone = true;
        if (CursorPar && CursorLine == CursorPar->FirstLine && CursorPos == 0) CursorPar->ParAttr = CurrentAttr;
        Reformat(1);
        Repaint();
        UpdateCaret();
        ShowCursor();
    }
    // The typing attribute takes the mask once per call.
    if (!typingDone) SetCharAttr(nullptr, 0, attr, mask);
    CheckTextHeightLimit();
    if (OptionFlags & wpoNoCanvas) return;
    UpdateCharMetrics(&CurrentAttr);
    if (!Header.RichText) ReformatAll();
    if (OnCharAttrChanged && !(OptionFlags & wpoRenderingPage)) {
        OnCharAttrChanged(Owner);
        if (OnParAttrChanged) OnParAttrChanged(Owner);
    }
}

void TWPRTFTextPaint::SetSelectionStyle(std::uint32_t styles, bool on) {
    if (ReadOnly) return;
    if (CursorPar != LastUndoPar) {
        if (SaveForUNDO) SaveForUNDO(Owner);
        LastUndoPar = CursorPar;
    }
    TAttr a{};
    a.Style = styles;
    std::uint16_t mask;
    if (styles == 0) mask = 0x0080;
    else mask = on ? 0x0040 : 0x0200;
    ApplyAttrToSelection(a, mask);
    CalcLayout(0);
    if (CursorPar && CursorLine) {
        CaretX = CharXOnScreen(CursorPar, CursorLine, CursorPos);
        UpdateCaretMetrics();
    }
    Repaint();
    ShowCursor();
}

TColor TWPRTFTextPaint::ColorOfIndex(int index) const {
    if (index < 0 || index >= WPColorCount) return 0;
    return Header.Colors[index];
}

void TWPRTFTextPaint::FireSelectionChanged() {
    if (SelectionEventsHeld > 0) return;
    SelectionGoneUntold = false;
    if (OnEditStateChanged) OnEditStateChanged(this);
}

// ---------------------------------------------------------------- the two ends

void TWPRTFTextPaint::RepaintSelLine(PTParagraph par, PTLine line) {
    ++SelectionLinesPainted;
    PaintLine(par, line);
}

void TWPRTFTextPaint::SetSelectionMark(PTParagraph par, PTLine line, std::uint8_t mode, int pos) {
    if (mode == 0) {
        if (MarkedCount > 0) {
            UnmarkAllCells();
            Repaint();
        }
        SelReversed = false;
    }
    if (line) pos = std::clamp<int>(pos, 0, line->Length);
    else pos = std::max(pos, 0);
    try {
        if (mode == 1 && SelStartPar && SelStartLine && par && line) {
            if (line == SelEndLine && pos == SelEndPos) return;
            // The lines whose state may change lie between the anchor, the old end and the new end.
            const PTParagraph oldPar = SelEndPar;
            const PTLine oldLine = SelEndLine;
            const bool oldReversed = SelReversed;
            SelEndPar = par;
            SelEndLine = line;
            SelEndPos = pos;

            // Direction: whether the moving end now lies before the anchor in the text.
            auto takeDirection = [&] {
                EnsureLayoutTo(SelStartPar);
                EnsureLayoutTo(SelEndPar);
                const std::int32_t yEnd = SelEndPar->FirstLine ? SelEndPar->FirstLine->Y : 0;
                const std::int32_t yStart = SelStartPar->FirstLine ? SelStartPar->FirstLine->Y : 0;
                if (SelEndLine == SelStartLine) SelReversed = SelEndPos < SelStartPos;
                else if (SelEndPar == SelStartPar) SelReversed = SelEndLine->Y < SelStartLine->Y;
                else if (yEnd < yStart) SelReversed = true;
                else if (yEnd == yStart) SelReversed = !follows(SelStartPar, SelEndPar);
                else SelReversed = false;
            };

            // Cell marking.
            {
                PTParagraph a = oldReversed ? SelEndPar : SelStartPar;
                PTParagraph b = oldReversed ? SelStartPar : SelEndPar;
                PTLine la = oldReversed ? SelEndLine : SelStartLine;
                PTLine lb = oldReversed ? SelStartLine : SelEndLine;
                const int pa = oldReversed ? SelEndPos : SelStartPos;
                const int pb = oldReversed ? SelStartPos : SelEndPos;
                const bool whole = a == b && pa == 0 && pb >= lb->Length && !lb->Next && la;
                if ((a != b || whole) && isCell(a) && isCell(b)) {
                    // Cells side by side share their top, so the old direction may not be
                    // their order in the text: a drag back into the cell before is tried too.
                    if (SelectCellRange(a, b) || (a != b && SelectCellRange(b, a))) {
                        // The line states stay, but the ends' order must be true: the
                        // selected text and the next move out of the cells read it.
                        takeDirection();
                        Repaint();
                        // Marked cells are what Cut and Copy act on: the edit state must
                        // hear of them like of any other selection.
                        if (!UpdateLock) FireSelectionChanged();
                        return;
                    }
                } else if (MarkedCount > 0) {
                    // Back inside one cell: the rectangle marked before no longer applies.
                    UnmarkAllCells();
                    Repaint();
                }
            }

            takeDirection();

            // The span of lines to visit, in text order.
            struct End {
                PTParagraph p;
                PTLine l;
            };
            const End anchor{SelStartPar, SelStartLine};
            End lo = anchor, hi = anchor;
            auto walkForwardTo = [&](End from, PTLine a, PTLine b) -> End {
                // From `from` forward until both a and b were met; the last of them.
                bool seenA = a == nullptr, seenB = b == nullptr;
                End last = from;
                PTParagraph p = from.p;
                for (PTLine l = from.l; l; l = nextLine(p, l)) {
                    if (l == a) seenA = true;
                    if (l == b) seenB = true;
                    if (l == a || l == b) last = End{p, l};
                    if (seenA && seenB) return last;
                }
                throw Exception("selection end not found");
            };
            auto walkBackTo = [&](End from, PTLine a, PTLine b) -> End {
                bool seenA = a == nullptr, seenB = b == nullptr;
                End last = from;
                PTParagraph p = from.p;
                for (PTLine l = from.l; l; l = prevLine(p, l)) {
                    if (l == a) seenA = true;
                    if (l == b) seenB = true;
                    if (l == a || l == b) last = End{p, l};
                    if (seenA && seenB) return last;
                }
                throw Exception("selection end not found");
            };
            const End newEnd{SelEndPar, SelEndLine};
            if (!oldLine) {
                if (SelReversed) lo = newEnd;
                else hi = newEnd;
            } else {
                const End oldEnd{oldPar, oldLine};
                if (!oldReversed && !SelReversed) hi = walkForwardTo(anchor, oldLine, SelEndLine);
                else if (oldReversed && SelReversed) lo = walkBackTo(anchor, oldLine, SelEndLine);
                else if (!oldReversed) {
                    lo = newEnd;
                    hi = oldEnd;
                } else {
                    lo = oldEnd;
                    hi = newEnd;
                }
            }

            const End first = SelReversed ? newEnd : anchor;
            const End last = SelReversed ? anchor : newEnd;
            PTParagraph p = lo.p;
            PTLine l = lo.l;
            for (; l && l != first.l; l = nextLine(p, l)) {
                if (l->SelState != 0) {
                    l->SelState = 0;
                    RepaintSelLine(p, l);
                }
            }
            first.l->SelState = 4;
            last.l->SelState = 4;
            for (; l; l = nextLine(p, l)) {
                if (l->SelState != 2) {
                    l->SelState = 3;
                    RepaintSelLine(p, l);
                }
                if (l == last.l) break;
            }
            if (OnHideCaret) OnHideCaret(this);
            if (l && l != hi.l) {
                for (l = nextLine(p, l); l; l = nextLine(p, l)) {
                    if (l->SelState != 0) {
                        l->SelState = 0;
                        if (!PaintSuppressed) RepaintSelLine(p, l);
                    }
                    if (l == hi.l) break;
                }
            }
            if (OnShowCaret) OnShowCaret(this);
        } else {
            if (SelStartPar && SelEndPar) {
                ClearSelStates();
                EmptySelection();
                Repaint();
            }
            if (line && par) {
                SelEndPar = nullptr;
                SelEndLine = nullptr;
                SelEndPos = 0;
                SelStartPar = par;
                SelStartLine = line;
                SelStartPos = pos;
            } else {
                // No place given: nothing of an earlier selection, not even its anchor, stays.
                EmptySelection();
            }
        }
    } catch (const std::exception&) {
        EmptySelection();
        return;
    }
    if (!UpdateLock) {
        if (!PaintSuppressed) {
            PaintFloatingObjects();
            if (OnPaintMargins) OnPaintMargins(this);
        }
        FireSelectionChanged();
    }
}

void TWPRTFTextPaint::ClearSelStates() {
    if (!SelStartLine || !SelEndLine) return;
    // Only the lines between the two ends carry a state.
    PTParagraph p = SelReversed ? SelEndPar : SelStartPar;
    PTLine l = SelReversed ? SelEndLine : SelStartLine;
    const PTLine last = SelReversed ? SelStartLine : SelEndLine;
    for (; l; l = nextLine(p, l)) {
        l->SelState = 0;
        if (l == last) return;
    }
    // The ends were not in the expected order: clear every line.
    for (PTParagraph q = FirstPar; q; q = q->Next)
        for (PTLine k = q->FirstLine; k; k = k->Next) k->SelState = 0;
}

// ---------------------------------------------------------------- reading and setting

int TWPRTFTextPaint::GetSelText(char* textBuf, TAttr* attrBuf, int max) {
    if (textBuf && max >= 0) textBuf[0] = 0;
    if (!SelStartPar || !SelEndPar || !SelStartLine || !SelEndLine) return 0;
    // Without any buffer the count is unbounded: the caller asks for the size it needs.
    if (!textBuf && !attrBuf) max = 268435455;
    if (max < 0) max = 0;
    PTParagraph p = SelReversed ? SelEndPar : SelStartPar;
    PTLine l = SelReversed ? SelEndLine : SelStartLine;
    int pos = SelReversed ? SelEndPos : SelStartPos;
    const PTLine lastLine = SelReversed ? SelStartLine : SelEndLine;
    const int endPos = std::clamp<int>(SelReversed ? SelStartPos : SelEndPos, 0, lastLine->Length);
    int n = 0;
    while (l && n < max) {
        const int stop = l == lastLine ? endPos : l->Length;
        for (int i = std::max(pos, 0); i < stop && n < max; ++i, ++n) {
            if (textBuf) textBuf[n] = static_cast<char>(l->Text[i]);
            if (attrBuf) attrBuf[n] = l->Attrs ? l->Attrs[i] : CurrentAttr;
        }
        if (l == lastLine || n >= max) break;
        if (!l->Next) {
            // A paragraph end counts as one character.
            if (textBuf) textBuf[n] = 13;
            if (attrBuf) attrBuf[n] = l->Attrs ? l->Attrs[l->Length] : CurrentAttr;
            ++n;
        }
        pos = 0;
        l = nextLine(p, l);
    }
    if (textBuf) textBuf[n] = 0;
    return n;
}

int TWPRTFTextPaint::GetSelText(std::string& text, std::vector<TAttr>* attrs) {
    const int n = GetSelText(nullptr, nullptr, 0);
    text.assign(static_cast<std::size_t>(n) + 1, '\0');
    if (attrs) attrs->assign(static_cast<std::size_t>(n) + 1, TAttr{});
    const int got = GetSelText(text.data(), attrs ? attrs->data() : nullptr, n);
    text.resize(static_cast<std::size_t>(got));
    if (attrs) attrs->resize(static_cast<std::size_t>(got));
    return got;
}

bool TWPRTFTextPaint::GetSelStartLength(int& start, int& length) {
    if (!SelStartPar || !SelEndPar) return false;
    int a = 0, b = 0, ln = 0, pp = 0, pn = 0;
    GetPosition(a, ln, SelStartPos, SelStartLine, SelStartPar, pp, pn);
    GetPosition(b, ln, SelEndPos, SelEndLine, SelEndPar, pp, pn);
    start = std::min(a, b);
    length = std::max(a, b) - start;
    return true;
}

void TWPRTFTextPaint::SetSelection(int start, int length) {
    // Both ends are placed before anyone hears of the selection: once, and never of a half
    // made one (a listener may even change the text).
    {
        TRestore<int> hold(SelectionEventsHeld, SelectionEventsHeld + 1);
        PlaceSelection(start, length);
    }
    FireSelectionChanged();
}

void TWPRTFTextPaint::PlaceSelection(int start, int length) {
    if (length < 1) {
        SetSelectionMark(nullptr, nullptr, 0, 0);
    } else {
        int pos = 0;
        PTLine line = nullptr;
        PTParagraph par = nullptr;
        if (!FindPosition(start, 0, pos, line, par, 0, 0) || !par || !line) return;
        SetSelectionMark(par, line, 0, pos);
        const std::int64_t endAbs = static_cast<std::int64_t>(start) + length;
        if (pos + static_cast<std::int64_t>(length) <= line->Length) {
            SetSelectionMark(par, line, 1, pos + length);
        } else {
            int epos = 0;
            PTLine eline = nullptr;
            PTParagraph epar = nullptr;
            if (FindPosition(saturate<std::int32_t>(endAbs), 0, epos, eline, epar, 0, 0) && epar && eline)
                SetSelectionMark(epar, eline, 1, epos);
        }
    }
}

void TWPRTFTextPaint::SelectObjectById(int number) {
    for (PTParagraph p = FirstPar; p; p = p->Next) {
        for (PTLine l = p->FirstLine; l; l = l->Next) {
            if (!l->Attrs) return;   // plain text holds no objects
            for (int i = 0; i < l->Length; ++i) {
                if (l->Text[i] == WPObjectChar && (l->Attrs[i].Style & afsIsObject) && l->Attrs[i].Tag == number) {
                    SetSelectionMark(p, l, 0, i);
                    SetSelectionMark(p, l, 1, i + 1);
                }
            }
        }
    }
}

// ---------------------------------------------------------------- deleting

bool TWPRTFTextPaint::DeleteSelection() {
    if (MarkedCount > 0) {
        if (OnClearMarkedPars) OnClearMarkedPars(this);
        return true;
    }
    // Whatever way this ends: Busy and the protection switch go back, and the change is told.
    struct Finish {
        TWPRTFTextPaint& t;
        bool armed = false;
        ~Finish() {
            if (!armed) return;
            t.Busy = false;
            t.ProtectionSuspended = false;
            t.FireSelectionChanged();
        }
    } finish{*this};
    SelStartPos = std::max(SelStartPos, 0);
    SelEndPos = std::max(SelEndPos, 0);
    if (!SelStartPar || !SelEndPar || !SelStartLine || !SelEndLine || Busy) return false;
    finish.armed = true;
    Busy = true;
    if (SelReversed) {
        std::swap(SelStartPar, SelEndPar);
        std::swap(SelStartLine, SelEndLine);
        std::swap(SelStartPos, SelEndPos);
        SelReversed = false;
    }
    PTParagraph sp = SelStartPar, ep = SelEndPar;
    PTLine sl = SelStartLine, el = SelEndLine;
    int spos = std::min<int>(SelStartPos, sl->Length);
    int epos = std::min<int>(SelEndPos, el->Length);

    // Protection.
    {
        ProtectionNotifyOff = true;
        auto prot = [&](PTParagraph p, PTLine l, int i) { return i >= 0 && i < l->Length && IsProtected(p, l, i); };
        const bool cut = (prot(sp, sl, spos) && spos > 0 && prot(sp, sl, spos - 1)) ||
                         (epos > 0 && prot(ep, el, epos - 1) && prot(ep, el, epos));
        if (cut || (ProtectedProp & ppProtectSelectedTextToo)) {
            PTParagraph p = sp;
            PTLine l = sl;
            int i = spos;
            while (l) {
                const int stop = l == el ? epos : l->Length;
                for (; i <= stop; ++i) {
                    if (IsProtected(p, l, i)) {
                        CursorPar = p;
                        CursorLine = l;
                        CursorPos = i;
                        ProtectionNotifyOff = false;
                        return false;
                    }
                }
                if (l == el) break;
                i = 0;
                l = nextLine(p, l);
            }
        }
    }
    CursorPar = sp;
    CursorLine = sl;
    CursorPos = spos;
    ProtectionNotifyOff = false;
    ProtectionSuspended = true;
    ClearSelStates();
    NewUndoGroup();

    if (sl == el) {
        SaveUndo(sp, undoText, wpuDeletion);
        for (int k = epos - spos; k > 0; --k) DeleteCharAt(sp, sl, spos);
    } else if (sp == ep) {
        SaveUndo(sp, undoText, wpuDeletion);
        cutLineAt(*this, sl, spos);
        for (PTLine l = sl->Next; l && l != el; l = l->Next) emptyLine(*this, l, false);
        removeHead(*this, el, epos);
        MarkForReformat(sp);
    } else {
        // The table rule is decided before undo is recorded: kept paragraphs are saved as
        // text, deleted ones as deleted.
        bool cellsInside = false;
        for (PTParagraph p = sp; p && p != ep; p = p->Next)
            if (isCell(p)) cellsInside = true;
        bool wholeRows = false;
        if (cellsInside) {
            const bool startOk = !isCell(sp) || (spos == 0 && sl == sp->FirstLine && !isCell(sp->Prev));
            const bool endOk = !isCell(ep) || (!el->Next && epos >= el->Length && !isCell(ep->Next));
            const bool rowStart = isCell(sp) && (sp->Flags & parCellHasNext) && !(sp->Flags & parCellHasPrev) &&
                                  spos == 0 && sl == sp->FirstLine;
            const bool rowEnd = isCell(ep) && !(ep->Flags & parCellHasNext) && (ep->Flags & parCellHasPrev) &&
                                !el->Next && epos >= el->Length;
            if ((startOk && endOk) || (rowStart && rowEnd)) {
                cellsInside = false;
                wholeRows = true;
            }
        }
        const std::uint8_t between = cellsInside ? undoText : undoDeleted;
        // Joining a row's cell away leaves the cell after it without its neighbour, and
        // layout then takes its row flags: it is saved first so that undo, which puts it back
        // last, finds its row whole again.
        PTParagraph leftInRow = nullptr;
        if (!cellsInside && isCell(ep) && (ep->Flags & parCellHasNext) && ep->Next &&
            (ep->Next->Flags & parCellHasPrev)) {
            leftInRow = ep->Next;
            SaveUndo(leftInRow, undoParAndText, wpuDeletion);
        }
        SaveUndo(ep, between, wpuDeletion);
        for (PTParagraph p = ep->Prev; p && p != sp; p = p->Prev) SaveUndo(p, between, wpuDeletion);
        // A start paragraph whose box goes with whole rows below has its properties saved too.
        const bool boxGoes = wholeRows && (sp->BorderSides & brdBox);
        SaveUndo(sp, isCell(sp) || boxGoes ? undoParAndText : undoText, wpuDeletion);

        cutLineAt(*this, sl, spos);
        if (cellsInside) {
            for (PTParagraph p = sp->Next; p && p != ep; p = p->Next) {
                for (PTLine l = p->FirstLine; l; l = l->Next) emptyLine(*this, l, true);
                MarkForReformat(p);
            }
            for (PTLine l = sl->Next; l; l = l->Next) emptyLine(*this, l, false);
            for (PTLine l = ep->FirstLine; l && l != el; l = l->Next) emptyLine(*this, l, false);
            removeHead(*this, el, epos);
            MarkForReformat(ep);
        } else {
            // Paragraph anchors name paragraphs by chain index: counted only when one exists.
            bool anchored = false;
            for (PTTextObj r = FirstTextObj; r && !anchored; r = r->Next) anchored = r->Anchor == 1;
            const std::int32_t firstGone = anchored ? ChainIndexOf(sp) + 1 : 0;
            std::int32_t gone = 0;
            while (sp->Next && sp->Next != ep) {
                PTParagraph p = sp->Next;
                ForgetParagraph(p, sp);
                LayoutParagraphLeaving(p);
                DeleteParagraph(p);
                ++gone;
            }
            // The end paragraph's lines follow the start paragraph's; its record goes.
            const bool endsInFirstLine = el == ep->FirstLine;
            PTLine last = LastLine(sp);
            if (ep->FirstLine) {
                last->Next = ep->FirstLine;
                ep->FirstLine->Prev = last;
                ep->FirstLine = nullptr;
            }
            ForgetParagraph(ep, sp);
            LayoutParagraphLeaving(ep);
            DeleteParagraph(ep);
            ++gone;
            if (anchored) RemoveTextObjAnchors(firstGone, gone);
            if (wholeRows && (sp->BorderSides & brdBox)) {
                sp->BorderSides = 0;
                sp->BorderStyle = 0;
            }
            for (PTLine l = sl->Next; l && l != el; l = l->Next) emptyLine(*this, l, false);
            removeHead(*this, el, epos);
            // What is left of the end paragraph's number goes with its properties.
            if (endsInFirstLine) RemoveJoinedNumberText(el);
            // The cell after the one joined away was wrapped and sized as a member of its
            // row: alone it is an ordinary paragraph, wrapped at the full width.
            if (leftInRow && RepairRowFlags(leftInRow)) MarkForReformat(leftInRow);
        }
        MarkForReformat(sp);
    }
    // The cursor stays at the start, which no deletion above freed.
    CursorPar = sp;
    CursorLine = sl;
    CursorPos = std::min<int>(spos, sl->Length);
    EmptySelection();
    DropSelectionOfRemovedObject();
    MarkForReformat(CursorPar);
    Busy = false;
    ReformatMarked(true);
    Repaint();
    if (OnCaretPosChanged) OnCaretPosChanged(Owner);
    return true;
}

void TWPRTFTextPaint::DropSelectionOfRemovedObject() {
    if (SelectedObjectNr == 0) return;
    const auto number = static_cast<std::uint16_t>(SelectedObjectNr);
    const PTTextObj rec = FindTextObj(number);
    if (rec && rec->Anchor != 0) return;
    if (rec) {
        for (PTParagraph p = FirstPar; p; p = p->Next)
            for (PTLine l = p->FirstLine; l; l = l->Next) {
                if (!l->Attrs) continue;
                for (int k = 0; k < l->Length; ++k)
                    if (l->Text[k] == WPObjectChar && (l->Attrs[k].Style & afsIsObject) && l->Attrs[k].Tag == number) return;
            }
    }
    // Not through SelectTextObject: an object out of the text must not be redrawn.
    SelectedObjectNr = 0;
    SelectedObject = nullptr;
    SelectedTextObj = nullptr;
    if (rec && rec->Selected) {
        rec->Selected = false;
        if (OnTextObjectSelect) OnTextObjectSelect(Owner, rec, false);
    }
}

void TWPRTFTextPaint::EmptySelection() {
    SelStartPar = SelEndPar = nullptr;
    SelStartLine = SelEndLine = nullptr;
    SelStartPos = SelEndPos = 0;
}
