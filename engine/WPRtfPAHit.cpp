// x positions of character boundaries, the character under an x, the line under a y and the
// caret metrics. The advance rule is one function so that all of them agree with wrapping.
#include "engine/WPRtfPA.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/core/CanvasDevice.h"

std::int32_t TWPRTFTextPaint::FreeSpaceInLine(PTParagraph par, PTLine line) {
    std::int32_t used, trailing;
    LineTextWidth(line, used, trailing);
    return ParRightBound(par, false) - ParLeftBound(par, false) - used - RightIndentPx(par) -
           LeftIndentPx(par, line);
}

std::int32_t TWPRTFTextPaint::LineX0(PTParagraph par, PTLine line, bool forCharX) {
    std::int32_t x0 = LeftIndentPx(par, line) + ParLeftBound(par, false);
    if (par->Align == paralCenter) {
        const std::int32_t half = FreeSpaceInLine(par, line) / 2;
        if (half > 1) x0 += half;
    } else if (par->Align == paralRight) {
        const std::int32_t free = FreeSpaceInLine(par, line);
        if (free > 0) x0 += free;
    } else if (forCharX) {
        if (LayoutInTwips) x0 = std::max(x0, ScaleToLayout(1));
        else if (x0 == 0) x0 = 1;
    }
    return x0;
}

// Advance of character i when the walk stands at pos; `widened` counts the widened blanks
// met so far (the first JustifyRemainder of them get one pixel more).
std::int32_t TWPRTFTextPaint::Advance(PTParagraph par, PTLine line, std::int32_t i, std::int32_t pos,
                                      std::int32_t& widened) {
    const unsigned char c = static_cast<unsigned char>(line->Text[i]);
    auto justified = [&](std::int32_t own) -> std::int32_t {
        if (line->JustifyExtra != 0 && i >= line->JustifyFrom) {
            const std::int32_t w = line->JustifyExtra + (widened < line->JustifyRemainder ? 1 : 0);
            ++widened;
            return w;
        }
        return own;
    };
    std::int32_t w;
    if (line->Attrs) {
        w = c == 32 ? justified(line->Attrs[i].Width) : line->Attrs[i].Width;
    } else if (c == 9 && par->Align != paralCenter && par->Align != paralRight) {
        w = NextTabStop(par, line, pos, i) - pos;
    } else if (c == 32 || c == 9) {
        w = justified(CharWidths[32]);
    } else {
        w = CharWidths[c];
    }
    return w > 0 ? w : 0;
}

std::int32_t TWPRTFTextPaint::CharX(PTParagraph par, PTLine line, std::int32_t index) {
    std::int32_t x = LineX0(par, line, true);
    if (index < 1) return x;
    index = std::min<std::int32_t>(index, line->Length);
    std::int32_t widened = 0;
    for (std::int32_t i = 0; i < index; ++i) x += Advance(par, line, i, x, widened);
    return x;
}

std::int32_t TWPRTFTextPaint::CharXOnScreen(PTParagraph par, PTLine line, std::int32_t index) {
    const std::int32_t x = CharX(par, line, index);
    return LayoutInTwips ? ScaleToScreen(x) : x;
}

std::int32_t TWPRTFTextPaint::CharIndexAtX(PTParagraph par, PTLine line, std::int32_t x) {
    std::int32_t pos = LineX0(par, line, false);
    std::int32_t i = 0, widened = 0;
    while (x > pos && i < line->Length) {
        const std::int32_t w = Advance(par, line, i, pos, widened);
        if (pos + w > x) break;
        pos += w;
        ++i;
    }
    // The marks of a Thai cluster stand over its base: x over them is over the base.
    while (i > 0 && i < line->Length && IsThaiCombiningByte(static_cast<unsigned char>(line->Text[i]))) --i;
    return std::min<std::int32_t>(i, line->Length);
}

std::int32_t TWPRTFTextPaint::CharIndexAtXRounded(PTParagraph par, PTLine line, std::int32_t x) {
    std::int32_t pos = LineX0(par, line, false);
    std::int32_t i = 0, widened = 0;
    while (x > pos && i < line->Length) {
        const std::int32_t w = Advance(par, line, i, pos, widened);
        const bool object = line->Attrs && (line->Attrs[i].Style & afsIsObject);
        if (object ? pos + w >= x : pos + w / 2 >= x) break;
        pos += w;
        ++i;
    }
    // Never between a Thai base and its marks (typing there would take the marks away from
    // it): x is past the base's middle, so the nearest place is after the marks.
    while (i > 0 && i < line->Length && IsThaiCombiningByte(static_cast<unsigned char>(line->Text[i]))) ++i;
    return std::min<std::int32_t>(i, line->Length);
}

bool TWPRTFTextPaint::FindLineAtY(PTParagraph& par, PTLine& line, std::int32_t x, std::int32_t y) {
    y -= ScaleToLayout(OriginY);
    PTParagraph lastPar = nullptr;
    PTLine lastLine = nullptr;
    for (PTParagraph p = FirstPar; p; p = p->Next) {
        if (CompleteAtTail(p)) p = FirstPar;
        const bool cell = (p->Flags & 0x8) != 0;
        for (PTLine l = p->FirstLine; l; l = l->Next) {
            lastPar = p;
            lastLine = l;
            const bool inY = l->Y <= y && y <= l->Y + l->Height;
            if (inY && (x == 0 || !cell || (ParLeftBound(p, true) <= x && x < ParRightBound(p, true)))) {
                par = p;
                line = l;
                return true;
            }
            if (x == 0 && l->Y > y) {
                par = p;
                line = l;
                return true;
            }
        }
    }
    par = lastPar;
    line = lastLine;
    return true;
}

// FindLineAtY's answer, looked for from `from` (the cursor, which the moves keep in the view,
// or the last answer), so that a click near the end of a long text does not walk the chain
// from its start. The
// lines before an ordinary paragraph lie above its top: only later cells of a row start
// higher than earlier ones, and a row's cells end at most a rounding below the next
// paragraph's top. So nothing before an ordinary paragraph that follows another ordinary
// one (or opens the chain) and ends above y can answer, and the walk starts after it.
// Where that does not hold (layout not current, the deferred part before `from` or met on
// the way) the walk from the start answers.
bool TWPRTFTextPaint::LineAtYFrom(PTParagraph from, PTParagraph& par, PTLine& line, std::int32_t x, std::int32_t y) {
    FLastHitVisited = 0;
    const bool current = FLayoutValid && FLayoutChain == FirstPar && FDirty.empty() && !FDirtyOverflow;
    bool tailAfter = FTail == nullptr;
    for (PTParagraph p = from ? from->Next : nullptr; p && !tailAfter && FLastHitVisited < 1024; p = p->Next) {
        ++FLastHitVisited;
        tailAfter = p == FTail;
    }
    if (!from || !current || !tailAfter || from == FTail) return FindLineAtY(par, line, x, y);
    const std::int32_t yl = y - ScaleToLayout(OriginY);
    auto ordinary = [](PTParagraph p) {
        return p->FirstLine && !(p->Flags & (parTableCell | parCellHasPrev | parCellHasNext));
    };
    PTParagraph start = from;
    for (PTParagraph q = from->Prev; q; q = q->Prev) {
        ++FLastHitVisited;
        if (ordinary(q) && (!q->Prev || ordinary(q->Prev))) {
            const PTLine last = LastLine(q);
            if (static_cast<std::int64_t>(last->Y) + last->Height < yl) break;
        }
        start = q;
    }
    PTParagraph lastPar = nullptr;
    PTLine lastLine = nullptr;
    for (PTParagraph p = start; p; p = p->Next) {
        if (p == FTail) return FindLineAtY(par, line, x, y);
        ++FLastHitVisited;
        const bool cell = (p->Flags & 0x8) != 0;
        for (PTLine l = p->FirstLine; l; l = l->Next) {
            lastPar = p;
            lastLine = l;
            const bool inY = l->Y <= yl && yl <= l->Y + l->Height;
            if (inY && (x == 0 || !cell || (ParLeftBound(p, true) <= x && x < ParRightBound(p, true)))) {
                par = p;
                line = l;
                return true;
            }
            if (x == 0 && l->Y > yl) {
                par = p;
                line = l;
                return true;
            }
        }
    }
    if (!lastLine) return FindLineAtY(par, line, x, y);   // only empty paragraphs after the start
    par = lastPar;
    line = lastLine;
    return true;
}

bool TWPRTFTextPaint::FindLineAtYNear(PTParagraph& par, PTLine& line, std::int32_t x, std::int32_t y) {
    // The paragraph the last look-up answered (the view's top after a long scroll) is a
    // second place to start from, followed only while no paragraph was freed or relinked.
    PTParagraph from = CursorPar;
    if (from && FHitHint && FHitHint != from && FHitHintChain == FirstPar && FHitHintVersion == ChainVersion()) {
        const std::int64_t yl = static_cast<std::int64_t>(y) - ScaleToLayout(OriginY);
        auto distance = [&](PTParagraph p) -> std::int64_t {
            return p->FirstLine ? std::abs(static_cast<std::int64_t>(p->FirstLine->Y) - yl) : INT64_MAX;
        };
        if (distance(FHitHint) < distance(from)) from = FHitHint;
    }
    const bool found = LineAtYFrom(from, par, line, x, y);
    FHitHint = par;
    FHitHintChain = FirstPar;
    FHitHintVersion = ChainVersion();
    return found;
}

void TWPRTFTextPaint::UpdateCaretMetrics() {
    EnsureLayoutTo(CursorPar);
    PTLine line = CursorLine;
    if (!line) {
        CaretY = 0;
        return;
    }
    if (line->Attrs && CursorPos < line->Length) {
        const TAttr& a = line->Attrs[CursorPos];
        CaretHeight = a.Ascent;
        CaretWidth = Inserting ? 1 : a.Width;
    } else {
        CaretHeight = PlainBaseLine;
        if (line->BaseLine != 0 && line->BaseLine < CaretHeight) CaretHeight = line->BaseLine;
        CaretWidth = 1;
    }
    // The top of the caret never lies above its line's top on the screen.
    const std::int32_t top = ScaleToLayout(OriginY) + line->Y;
    CaretY = std::max(top + line->BaseLine - CaretHeight, top);
}
