// View painting: the whole view, a rectangle of it, the area below the text, the tiled
// background picture, and the frame every paint follows (caret hidden and shown again,
// margins repainted, objects that failed to paint released afterwards).
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "engine/WPObj.h"
#include "engine/WPRtfPA.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Canvas.h"

// No object is freed inside its own Paint: those whose painting failed go here.
TWPRTFTextPaint::TPaintScope::~TPaintScope() {
    if (--T.FPaintDepth > 0 || T.FFailedObjects.empty()) return;
    std::vector<TWPObject*> failed;
    failed.swap(T.FFailedObjects);
    std::sort(failed.begin(), failed.end());
    failed.erase(std::unique(failed.begin(), failed.end()), failed.end());
    for (TWPObject* obj : failed) {
        bool held = false;
        for (PTTextObj r = T.FirstTextObj; r && !held; r = r->Next) held = r->Obj == obj;
        if (held) continue;   // another record still shows it
        if (T.SelectedObject == obj) T.SelectedObject = nullptr;
        FreeObject(obj);
    }
}

void TWPRTFTextPaint::ClearPaintState() {
    for (TWPObjectArea& a : ObjectAreas) a = TWPObjectArea{};
    ObjectAreaCount = 0;
    SelectedTextObj = nullptr;
    SelectedObjectNr = 0;
}

TColor TWPRTFTextPaint::ShadingColor(PTParagraph par) const {
    const int index = par->Shading > 50 ? (par->ShadingColors & 0x0F) : (par->ShadingColors >> 4);
    return Header.Colors[index];
}

void TWPRTFTextPaint::SelectRunFont(const TAttr& a) {
    try {
        SelectAttrFont(&a);
    } catch (const Exception&) {
        // A font index beyond the table (a damaged file): the run is drawn in font 0.
        TAttr b = a;
        b.FontIndex = 0;
        SelectAttrFont(&b);
    }
}

void TWPRTFTextPaint::FillWithBackground(const TRect& r, TColor color) {
    if (r.IsEmpty()) return;
    if (HasBackgroundImage && PaintBackground(Canvas, r, 0, 0)) return;
    TBrush& brush = Canvas->Brush();
    const TColor old = brush.Color();
    brush.SetStyle(bsSolid);
    brush.SetColor(color);
    Canvas->FillRect(r);
    brush.SetColor(old);
}

// ---------------------------------------------------------------- entry points

void TWPRTFTextPaint::Paint() {
    if (Busy || PaintSuppressed || UpdateLock || (OptionFlags & wpoNoCanvas) || !Canvas) return;
    TPaintScope scope(*this);
    SetupMapMode(true);
    ObjectAreaCount = 0;
    if (!(OptionFlags & wpoRenderingPage) && ViewVisible && FirstPar) PaintRect(0, 0, LayoutWidth, LayoutHeight);
    if (ShowIndentLine && !(OptionFlags & wpoRenderingPage)) {
        PrepareDC(Canvas);
        TPen& pen = Canvas->Pen();
        pen.SetStyle(psDot);
        pen.SetWidth(1);
        pen.SetColor(clBlack);
        pen.SetMode(pmCopy);
        TPoint p{IndentLineX, 0};
        if (OnScreenToClient) p = OnScreenToClient(p);
        std::int32_t height = ScreenHeight;
        if (auto* control = dynamic_cast<TControl*>(Owner)) height = control->BoundsRect().Height();
        Canvas->MoveTo(p.X, 0);
        Canvas->LineTo(p.X, height);
        pen.SetStyle(psSolid);
        SetupMapMode(true);
    }
}

void TWPRTFTextPaint::Repaint() {
    if (Canvas && !(OptionFlags & wpoKeepClip)) Canvas->RemoveClip();
    Paint();
}

void TWPRTFTextPaint::PaintArea(std::int32_t X, std::int32_t Y, std::int32_t W, std::int32_t H) {
    // Window pixels include the paint origin; PaintRect's rectangle does not.
    PaintRect(ScaleToLayout(X) - ScaleToLayout(OriginX), ScaleToLayout(Y) - ScaleToLayout(OriginY),
              ScaleToLayout(W), ScaleToLayout(H));
}

// The first paragraph that may have a line at or below y (paint-area units), found from a
// paragraph near the view instead of walking the chain from its start: the cursor's, which
// the moves keep in the view, or the one the last paint started at (the view's top after a
// scroll away from the cursor), whichever stands nearer. A start is used only while its
// values are current: with a deferred layout it must lie before the deferred part, which is
// then found a few pages after it; the walk never passes into the deferred part (PaintRect
// completes the layout there). Paragraphs skipped lie wholly above y and would paint nothing.
PTParagraph TWPRTFTextPaint::FirstParagraphReaching(std::int32_t y) {
    FLastPaintVisited = 0;
    const std::int64_t target = static_cast<std::int64_t>(y) + VertScroll;
    auto distance = [&](PTParagraph p) -> std::int64_t {
        return p->FirstLine ? std::abs(static_cast<std::int64_t>(p->FirstLine->Y) - target) : INT64_MAX;
    };
    auto current = [&](PTParagraph from) {
        if (!LayoutDeferred()) return true;
        if (from == FTail) return false;
        int n = 0;
        for (PTParagraph p = from->Next; p && n < kPaintTailWindow; p = p->Next, ++n) {
            ++FLastPaintVisited;
            if (p == FTail) return true;
        }
        return false;
    };
    PTParagraph hint = nullptr;
    if (FPaintHint && FPaintHintChain == FirstPar && FPaintHintVersion == ChainVersion()) hint = FPaintHint;
    PTParagraph from = CursorPar;
    if (hint && (!from || distance(hint) < distance(from))) std::swap(hint, from);
    if (!from || !current(from)) {
        from = hint;
        if (!from || !current(from)) return FirstPar;
    }
    auto bottomOf = [&](PTParagraph q) {
        PTLine l = q->FirstLine;
        while (l->Next) l = l->Next;
        return l->Y + l->Height - VertScroll + 1;
    };
    PTParagraph p = from;
    // Back over table cells whatever their bottoms: a row's cells end at different heights.
    while (p->Prev && (!p->Prev->FirstLine || (p->Prev->Flags & parTableCell) || bottomOf(p->Prev) >= y)) {
        ++FLastPaintVisited;
        p = p->Prev;
    }
    while (p->Next && p != FTail && (!p->FirstLine || bottomOf(p) < y)) {
        ++FLastPaintVisited;
        p = p->Next;
    }
    // The later cells of a row may start higher than the cells before them.
    while (p->Prev && (p->Flags & parCellHasPrev)) {
        ++FLastPaintVisited;
        p = p->Prev;
    }
    FPaintHint = p;
    FPaintHintChain = FirstPar;
    FPaintHintVersion = ChainVersion();
    return p;
}

void TWPRTFTextPaint::PaintRect(std::int32_t X, std::int32_t Y, std::int32_t W, std::int32_t H) {
    if (PaintSuppressed || W < 1 || H < 1 || Busy) return;
    // Nothing to paint on, or the text is half built: no callbacks either.
    if (UpdateLock || (OptionFlags & wpoNoCanvas) || !Canvas) return;
    TPaintScope scope(*this);
    if (OnHideCaret) OnHideCaret(this);
    SetupMapMode(false);
    if (!(OptionFlags & wpoRenderingPage)) {
        if (W >= LayoutWidth && H >= LayoutHeight) {
            for (PTTextObj r = FirstTextObj; r; r = r->Next)
                if (r->Obj) r->Obj->HideControl();
        }
        const bool onePage = (OptionFlags & wpoOnePage) != 0;
        const std::int32_t bottomLimit = Y + H + 1;
        std::int32_t count = 0;
        std::int32_t lastBottom = VertScroll;
        // Changes still waiting for the page layout go first; the deferred part is laid out
        // when the walk reaches it, which only a view beyond it does.
        if (LayoutDeferred() && LayoutAllowed()) LayOutPending();
        bool stop = false;
        for (PTParagraph p = FirstParagraphReaching(Y); p && !stop; p = p->Next) {
            if (p == FTail) {
                // The deferred part starts no higher than its true state says.
                if (FTailState.y - VertScroll > bottomLimit) break;
                CompleteAtTail(p);
            }
            // Lines lie top to bottom; only the later cells of a row may start higher.
            if (!(p->Flags & parCellHasPrev) && p->FirstLine && p->FirstLine->Y - VertScroll > bottomLimit) break;
            for (PTLine l = p->FirstLine; l; l = l->Next) {
                const std::int32_t top = l->Y - VertScroll;
                const std::int32_t bottom = l->Y + l->Height - VertScroll + 1;
                if (bottom < Y || top > bottomLimit) continue;
                ++count;
                if (count > 3 && onePage && (l->Flags & lnPageStart)) {
                    stop = true;
                    break;
                }
                PaintLine(p, l);
                lastBottom = std::max(lastBottom, l->Y + l->Height);
            }
            if (!stop && p->Next && ForcedBreakBefore(p->Next) && count > 3 && onePage) stop = true;
        }
        if (!(OptionFlags & (wpoColoredBackgroundOnly | wpoTransparent))) {
            const std::int32_t oy = ScaleToLayout(OriginY), ox = ScaleToLayout(OriginX);
            TRect area{ox + X, std::max(oy + lastBottom - VertScroll, oy + Y), ox + X + W, oy + Y + H};
            if (!area.IsEmpty()) {
                TBrush& brush = Canvas->Brush();
                brush.SetStyle(bsSolid);
                brush.SetColor(Color);
                if (!(HasBackgroundImage && PaintBackground(Canvas, area, 0, 0))) {
                    SetupMapMode(true);
                    Canvas->FillRect(area);
                }
            }
        }
        PaintFloatingObjects();
    }
    if (OnPaintMargins && !(OptionFlags & wpoTransparent)) {
        PrepareDC(Canvas);
        OnPaintMargins(this);
        SetupMapMode(true);
    }
    if (OnShowCaret) OnShowCaret(this);
}

// ---------------------------------------------------------------- a change that moves the text below it

TWPRTFTextPaint::TViewShift TWPRTFTextPaint::CaptureViewShift(PTParagraph first, PTParagraph below) {
    TViewShift s;
    if (!first || !first->FirstLine || (below && !below->FirstLine) || LayoutPending()) return s;
    if (LayoutDeferred()) {
        // The values taken must be current ones: the deferred part starts after below.
        bool belowSeen = below == nullptr, ok = false;
        int n = 0;
        for (PTParagraph p = first; p && n < kPaintTailWindow; p = p->Next, ++n) {
            if (p == FTail) {
                ok = belowSeen && p != first;
                break;
            }
            if (p == below) belowSeen = true;
        }
        if (!ok) return s;
    }
    s.Top = first->FirstLine->Y;
    s.Below = below;
    s.BelowY = below ? below->FirstLine->Y : TextHeight;
    s.VertScroll = VertScroll;
    s.HorzScroll = HorzScroll;
    s.Valid = true;
    return s;
}

bool TWPRTFTextPaint::RepaintShifted(const TViewShift& s) {
    // The chain may have a new first paragraph (Enter at the text's start).
    if (!s.Valid || s.VertScroll != VertScroll || s.HorzScroll != HorzScroll || !FirstPar) return false;
    if (PaintSuppressed || Busy || UpdateLock || !Canvas || !ViewVisible || LayoutInTwips || ShowIndentLine ||
        HasBackgroundImage || LayoutPending())
        return false;
    // Page marks move within the text when page breaks move; so do the drawings that depend
    // on more than their own line.
    constexpr std::uint32_t kWhole = wpoNoCanvas | wpoRenderingPage | wpoTransparent | wpoPaintAllLines | wpoOnePage |
                                     wpoColoredBackgroundOnly | wpoAllRunsTransparent;
    if ((OptionFlags & kWhole) || !(OptionFlags & wpoHidePageBreaks)) return false;
    for (PTTextObj r = FirstTextObj; r; r = r->Next)
        if (r->Anchor != 0) return false;
    const std::int32_t viewH = LayoutHeight;
    const std::int32_t top = s.Top - VertScroll;
    if (top < 0 || top >= viewH || LayoutWidth < 1) return false;
    // Below must still follow the change closely: found a few paragraphs after the cursor.
    {
        int n = 0;
        PTParagraph p = CursorPar;
        while (p && p != s.Below && n < 4) {
            if (p == FTail) return false;
            p = p->Next;
            ++n;
        }
        if (p != s.Below || (p && p == FTail)) return false;
    }
    // Whatever the view shows must be ordinary lines that a move takes along unchanged.
    {
        int n = 0;
        for (PTParagraph p = FirstParagraphReaching(0); p; p = p->Next) {
            if (p == FTail || ++n > 1000) return false;
            if (!p->FirstLine) continue;
            if (p->FirstLine->Y - VertScroll > viewH) break;
            if ((p->Flags & (parTableCell | parCellHasPrev | parCellHasNext)) || (p->BorderSides & brdOn)) return false;
            for (PTLine l = p->FirstLine; l; l = l->Next)
                if (l->Flags & lnHasObject) return false;
        }
    }
    const std::int32_t a = s.BelowY - VertScroll;
    const std::int32_t b = (s.Below ? s.Below->FirstLine->Y : TextHeight) - VertScroll;
    if (!(OptionFlags & wpoKeepClip)) Canvas->RemoveClip();
    if (!s.Below || a >= viewH || b >= viewH) {
        // Nothing that stays in the view moves: the rest of it is painted.
        PaintRect(0, top, LayoutWidth, viewH - top);
    } else if (a == b) {
        PaintRect(0, top, LayoutWidth, b - top);
    } else {
        const TRect scroll{OriginX, OriginY + a, OriginX + ScreenWidth, OriginY + ScreenHeight};
        const TRect clip{OriginX, OriginY + b, OriginX + ScreenWidth, OriginY + ScreenHeight};
        TRect uncovered{};
        if (!Canvas->ScrollDC(0, b - a, scroll, &clip, &uncovered)) return false;
        PaintRect(0, top, LayoutWidth, b - top);
        if (!uncovered.IsEmpty()) PaintArea(OriginX, uncovered.Top, ScreenWidth, uncovered.Height());
    }
    ++ShiftedRepaints;
    return true;
}

// ---------------------------------------------------------------- background picture

const TBitmap* TWPRTFTextPaint::BackgroundTile() {
    const TBitmap* bmp = BackgroundBitmap.get();
    constexpr std::int32_t kNarrow = 8, kWide = 32;
    if (!bmp || bmp->Width() <= 0 || bmp->Height() <= 0 || (bmp->Width() >= kNarrow && bmp->Height() >= kNarrow))
        return bmp;
    const std::int32_t bw = bmp->Width(), bh = bmp->Height();
    // Made anew when the picture changed, also in place.
    if (!FTileSource || !FWideTile || FTileSource->Width() != bw || FTileSource->Height() != bh ||
        FTileSource->Pixels() != bmp->Pixels()) {
        const std::int32_t nx = bw < kNarrow ? (kWide + bw - 1) / bw : 1;
        const std::int32_t ny = bh < kNarrow ? (kWide + bh - 1) / bh : 1;
        auto wide = std::make_shared<TBitmap>(bw * nx, bh * ny);
        for (std::int32_t y = 0; y < wide->Height(); ++y) {
            const TPixel* src = bmp->ScanLine(y % bh);
            TPixel* dst = wide->ScanLine(y);
            for (std::int32_t x = 0; x < wide->Width(); ++x) dst[x] = src[x % bw];
        }
        FWideTile = std::move(wide);
        FTileSource = std::make_shared<TBitmap>(*bmp);
    }
    return FWideTile.get();
}

bool TWPRTFTextPaint::PaintBackground(TCanvas* ACanvas, const TRect& R, int OffsetX, int OffsetY) {
    if (OptionFlags & (wpoTransparent | wpoNoMarginFill)) return true;
    if (!ACanvas) return false;
    TRect r = R;
    if (LayoutInTwips) {
        PrepareDC(Canvas);
        r = TRect{ScaleToScreen(R.Left), ScaleToScreen(R.Top), ScaleToScreen(R.Right), ScaleToScreen(R.Bottom)};
    }
    struct Remap {
        TWPRTFTextPaint& t;
        ~Remap() {
            if (t.LayoutInTwips) t.SetupMapMode(true);
        }
    } remap{*this};
    const TBitmap* bmp = BackgroundTile();
    if (!bmp || bmp->Width() <= 0 || bmp->Height() <= 0) return false;
    const std::int32_t bw = bmp->Width(), bh = bmp->Height();
    // Non-negative remainders: a band that starts above or left of the view's origin still
    // lines up with the tiles.
    const std::int32_t sy0 = static_cast<std::int32_t>(posMod(static_cast<std::int64_t>(r.Top) + OffsetY, bh));
    const std::int32_t sx0 = static_cast<std::int32_t>(posMod(static_cast<std::int64_t>(r.Left) + OffsetX, bw));
    std::int32_t sy = BackgroundScrolling
                          ? static_cast<std::int32_t>(posMod(static_cast<std::int64_t>(ScaleToScreen(VertScroll)) + sy0, bh))
                          : sy0;
    std::int32_t dy = r.Top;
    for (std::int32_t rh = r.Height(); rh > 0;) {
        const std::int32_t ph = std::min(rh, bh - sy);
        std::int32_t sx = BackgroundScrolling
                              ? static_cast<std::int32_t>(posMod(static_cast<std::int64_t>(sx0) - ScaleToScreen(HorzScroll), bw))
                              : sx0;
        std::int32_t dx = r.Left;
        for (std::int32_t rw = r.Width(); rw > 0;) {
            const std::int32_t pw = std::min(rw, bw - sx);
            ACanvas->CopyRect(TRect{dx, dy, dx + pw, dy + ph}, *bmp, TRect{sx, sy, sx + pw, sy + ph});
            dx += pw;
            rw -= pw;
            sx = 0;
        }
        dy += ph;
        rh -= ph;
        sy = 0;
    }
    return true;
}
