// Scrolling the view over the laid-out text, keeping the cursor visible, the caret, and
// putting the cursor at a point of the view. Offsets are added in 64 bits and saturated, so
// the scroll bar's "to the end" distance cannot overflow at any zoom.
#include <algorithm>
#include <vector>

#include "engine/WPObj.h"
#include "engine/WPRtfPA.h"
#include "platform/core/Canvas.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Guard.h"

namespace {

// Distance to the end of a scroll bar's range.
constexpr int kScrollToEnd = 16777215;
constexpr int kLineStep = 16;

// Window controls are child windows, which moved pixels leave behind: they move by the same
// distance (a control shown for several placeholders once), and so do their objects' rects.
void moveObjectControls(TWPRTFText& t, int dx, int dy) {
    std::vector<TControl*> moved;
    for (PTTextObj r = t.FirstTextObj; r; r = r->Next) {
        TControl* c = r->Obj ? r->Obj->GetControl() : nullptr;
        if (!c || !c->Visible() || std::find(moved.begin(), moved.end(), c) != moved.end()) continue;
        moved.push_back(c);
        const TRect b = c->BoundsRect();
        c->SetBounds(b.Left + dx, b.Top + dy, b.Width(), b.Height());
        TRect& sr = r->Obj->ScreenRect;
        sr = Rect(sr.Left + dx, sr.Top + dy, sr.Right + dx, sr.Bottom + dy);
    }
}

}  // namespace

// ---------------------------------------------------------------- moving the pixels

// Moves the view's pixels by the distance (screen pixels, sign the direction of the pixels)
// and paints what became visible; repaints everything when pixels cannot be moved.
void TWPRTFTextPaint::MoveView(bool vertical, int screenDist, int layoutDist, int sign) {
    if (screenDist == 0) return;
    const bool fixedPicture = HasBackgroundImage && !BackgroundScrolling;
    const bool small = vertical ? screenDist < ScreenHeight : layoutDist < LayoutWidth;
    bool moved = false;
    if (small && !(OptionFlags & (wpoTransparent | wpoNoCanvas)) && !fixedPicture && Canvas && !PaintSuppressed) {
        PrepareDC(Canvas);
        const TRect view{OriginX, OriginY, OriginX + ScreenWidth, OriginY + ScreenHeight};
        TRect uncovered{};
        const int dx = vertical ? 0 : sign * screenDist;
        const int dy = vertical ? sign * screenDist : 0;
        moved = Canvas->ScrollDC(dx, dy, view, &view, &uncovered);
        if (moved) moveObjectControls(*this, dx, dy);
        if (moved && !uncovered.IsEmpty()) {
            if (vertical) PaintArea(OriginX, uncovered.Top, ScreenWidth, uncovered.Height());
            else PaintArea(uncovered.Left, uncovered.Top, uncovered.Width(), uncovered.Height());
        }
        SetupMapMode(true);
    }
    if (!moved) Repaint();
}

// ---------------------------------------------------------------- the four scroll operations

void TWPRTFTextPaint::ScrollDown(int n) {
    if (OptionFlags & wpoNoScrollBarUpdate) return;
    {
        TFlagGuard frozen(CaretFrozen);
        VertScroll = addSat32(VertScroll, ScaleToLayout(std::max(n, 0)));
        if (n > ScreenHeight) {
            // A long jump starts the view with a line; the end of the text stands in the
            // lower third. Going back to the start of a line taller than the view would undo
            // the jump, so the view then stays inside that line.
            PTParagraph par = nullptr;
            PTLine line = nullptr;
            FindLineAtYNear(par, line, 0, addSat32(addSat32(VertScroll, 1), ScaleToLayout(OriginY)));
            if (par && line) {
                if (!par->Next && !line->Next) VertScroll = std::max(line->Y - (LayoutHeight / 3) * 2, 0);
                else if (line->Height <= LayoutHeight) VertScroll = line->Y;
            }
        }
        if (OnHideCaret) OnHideCaret(this);
        MoveView(true, n, 0, -1);
        if (OnShowCaret) OnShowCaret(this);
        if (OnUpdateVertScrollBar) OnUpdateVertScrollBar(Owner);
    }
    UpdateCaret();
}

void TWPRTFTextPaint::ScrollUp(int n) {
    if (OptionFlags & wpoNoScrollBarUpdate) return;
    {
        TFlagGuard frozen(CaretFrozen);
        n = std::max(n, 0);
        VertScroll = addSat32(VertScroll, -static_cast<std::int64_t>(ScaleToLayout(n)));
        if (VertScroll < 0) {
            n = std::max(n - ScaleToScreen(-VertScroll), 0);
            VertScroll = 0;
        }
        if (OnHideCaret) OnHideCaret(this);
        MoveView(true, n, 0, +1);
        if (OnShowCaret) OnShowCaret(this);
        if (OnUpdateVertScrollBar) OnUpdateVertScrollBar(Owner);
    }
    UpdateCaret();
}

void TWPRTFTextPaint::ScrollRight(int n) {
    if (OptionFlags & wpoNoScrollBarUpdate) return;
    std::int64_t d = ScaleToLayout(std::max(n, 0));
    // The text's right edge stops at the view's right edge.
    if (static_cast<std::int64_t>(HorzScroll) - d + WrapWidth < LayoutWidth)
        d = static_cast<std::int64_t>(HorzScroll) + WrapWidth - LayoutWidth;
    if (d <= 0) return;
    HorzScroll = addSat32(HorzScroll, -d);
    if (OnHideCaret) OnHideCaret(this);
    MoveView(false, ScaleToScreen(saturate<std::int32_t>(d)), saturate<std::int32_t>(d), -1);
    if (OnShowCaret) OnShowCaret(this);
    if (OnUpdateHorzScrollBar) OnUpdateHorzScrollBar(Owner);
    if (OnRulerOffset) OnRulerOffset(Owner, HorzScroll);
    UpdateCaret();
}

void TWPRTFTextPaint::ScrollLeft(int n) {
    if (OptionFlags & wpoNoScrollBarUpdate) return;
    std::int64_t d = ScaleToLayout(std::max(n, 0));
    if (static_cast<std::int64_t>(HorzScroll) + d > 0) d = -static_cast<std::int64_t>(HorzScroll);
    if (d <= 0) return;
    HorzScroll = addSat32(HorzScroll, d);
    if (OnHideCaret) OnHideCaret(this);
    MoveView(false, ScaleToScreen(saturate<std::int32_t>(d)), saturate<std::int32_t>(d), +1);
    if (OnShowCaret) OnShowCaret(this);
    if (OnUpdateHorzScrollBar) OnUpdateHorzScrollBar(Owner);
    if (OnRulerOffset) OnRulerOffset(Owner, HorzScroll);
    UpdateCaret();
}

void TWPRTFTextPaint::ScrollBackToTheTextsEnd() {
    // Scrolling never goes there; left there, the text's start stays cut off, with no scroll
    // bar to bring it back once the text fits the view.
    const std::int64_t gap = static_cast<std::int64_t>(LayoutWidth) - (static_cast<std::int64_t>(HorzScroll) + WrapWidth);
    if (HorzScroll < 0 && gap > 0)
        ScrollLeft(ScaleToScreen(saturate<std::int32_t>(std::min<std::int64_t>(gap, -static_cast<std::int64_t>(HorzScroll)))));
}

// ---------------------------------------------------------------- scroll-bar codes

void TWPRTFTextPaint::VScroll(std::uint8_t code, int pos) {
    if ((OptionFlags & wpoRenderingPage) || code > 7) return;
    const std::int64_t bottom = static_cast<std::int64_t>(VertScroll) + LayoutHeight;
    switch (code) {
        case 0: ScrollUp(kLineStep); break;
        case 1:
            if (bottom < TextHeight) ScrollDown(kLineStep);
            break;
        case 2: ScrollUp(ScreenHeight); break;
        case 3:
            if (bottom < TextHeight) {
                if (bottom > static_cast<std::int64_t>(TextHeight) - LayoutHeight)
                    ScrollDown(saturate<std::int32_t>(static_cast<std::int64_t>(TextHeightScreen) -
                                                      ScaleToScreen(VertScroll) - ScreenHeight));
                else ScrollDown(ScreenHeight);
            }
            break;
        case 4:
        case 5: {
            const std::int64_t d = static_cast<std::int64_t>(pos) - VertScroll;
            if (d > 0) ScrollDown(ScaleToScreen(saturate<std::int32_t>(d)));
            else ScrollUp(ScaleToScreen(saturate<std::int32_t>(-d)));
            break;
        }
        case 6: ScrollUp(ScaleToScreen(VertScroll)); break;
        case 7:
            EnsureLayout();
            ScrollDown(kScrollToEnd);
            break;
    }
}

void TWPRTFTextPaint::HScroll(std::uint8_t code, int pos) {
    if ((OptionFlags & wpoRenderingPage) || code > 7) return;
    const int page = ScreenWidth - ScreenWidth / 4;
    switch (code) {
        case 0: ScrollLeft(kLineStep); break;
        case 1: ScrollRight(kLineStep); break;
        case 2: ScrollLeft(page); break;
        case 3: ScrollRight(page); break;
        case 4:
        case 5: {
            const std::int64_t d = static_cast<std::int64_t>(pos) + HorzScroll;
            if (d > 0) ScrollRight(ScaleToScreen(saturate<std::int32_t>(d)));
            else if (d < 0) ScrollLeft(ScaleToScreen(saturate<std::int32_t>(-d)));
            break;
        }
        case 6: ScrollLeft(ScaleToScreen(saturate<std::int32_t>(-static_cast<std::int64_t>(HorzScroll)))); break;
        case 7: ScrollRight(kScrollToEnd); break;
    }
}

// ---------------------------------------------------------------- cursor and caret

void TWPRTFTextPaint::ShowCursor() {
    if (OptionFlags & wpoRenderingPage) return;
    if (CursorPar && CursorLine) {
        EnsureLayoutTo(CursorPar);
        const std::int64_t y = CursorLine->Y, h = CursorLine->Height;
        if (h > LayoutHeight) {
            ShowCaretOfTallLine();
        } else if (y < VertScroll) {
            const std::int64_t dist = VertScroll - y;
            if (dist > 0) ScrollUp(ScaleToScreen(saturate<std::int32_t>(dist)));
        } else if (y + h > static_cast<std::int64_t>(VertScroll) + LayoutHeight) {
            // The line ends a few pixels above the bottom of the view.
            const std::int64_t dist = y + h - (static_cast<std::int64_t>(VertScroll) + LayoutHeight) + ScaleToLayout(6);
            if (dist > 0) ScrollDown(ScaleToScreen(saturate<std::int32_t>(dist)));
            // A long jump starts the view with the line at its top, which can take the view
            // back by most of a tall line: the rest follows as a short scroll.
            const std::int64_t rest = y + h - (static_cast<std::int64_t>(VertScroll) + LayoutHeight);
            if (rest > 0) ScrollDown(ScaleToScreen(saturate<std::int32_t>(rest + ScaleToLayout(6))));
        }
        CaretX = CharX(CursorPar, CursorLine, CursorPos);
        UpdateCaretMetrics();
        const std::int64_t v = static_cast<std::int64_t>(CaretX) + HorzScroll;
        if (v < 0) ScrollLeft(ScaleToScreen(saturate<std::int32_t>(LayoutWidth / 3 - v)));
        else if (v > LayoutWidth - 4 && !WordWrap)
            ScrollRight(ScaleToScreen(saturate<std::int32_t>(LayoutWidth / 3 + v - LayoutWidth)));
    }
    if (OnCaretPosChanged) OnCaretPosChanged(Owner);
    if (OnUpdateHorzScrollBar) OnUpdateHorzScrollBar(Owner);
    if (OnCharAttrChanged) {
        OnCharAttrChanged(Owner);
        if (OnParAttrChanged) OnParAttrChanged(Owner);
    }
    ReportCaretPosition();
}

void TWPRTFTextPaint::ReportCaretPosition() {
    const std::int32_t sx = ScaleToScreen(CaretX), sy = ScaleToScreen(CaretY);
    if (OnYPosChanged && sy != LastReportedY) {
        LastReportedY = sy;
        OnYPosChanged(Owner);
    }
    if (OnXPosChanged && sx != LastReportedX) {
        LastReportedX = sx;
        OnXPosChanged(Owner);
    }
}

// A line taller than the view (a cell beside a taller one, a tall picture) is kept in view
// by its caret: scrolling to either end of the line can leave the caret out of sight.
void TWPRTFTextPaint::ShowCaretOfTallLine() {
    UpdateCaretMetrics();
    const std::int64_t top = static_cast<std::int64_t>(CaretY) - ScaleToLayout(OriginY);
    const std::int64_t bottom = top + std::min<std::int64_t>(std::max(CaretHeight, 1), LayoutHeight);
    const std::int64_t viewBottom = static_cast<std::int64_t>(VertScroll) + LayoutHeight;
    if (top < VertScroll) ScrollUp(ScaleToScreen(saturate<std::int32_t>(VertScroll - top)));
    else if (bottom > viewBottom) ScrollDown(ScaleToScreen(saturate<std::int32_t>(bottom - viewBottom)));
}

bool TWPRTFTextPaint::CaretOutsideView() {
    if (!CursorLine) return true;
    const std::int64_t top = static_cast<std::int64_t>(CaretY) - ScaleToLayout(OriginY);
    return top + CursorLine->Height < VertScroll ||
           CursorLine->Y > static_cast<std::int64_t>(VertScroll) + LayoutHeight ||
           CaretX < -static_cast<std::int64_t>(HorzScroll) ||
           static_cast<std::int64_t>(CaretX) + HorzScroll > LayoutWidth;
}

void TWPRTFTextPaint::UpdateCaret() {
    if (UpdateLock || (OptionFlags & (wpoRenderingPage | wpoNoCanvas))) return;
    if (CursorPar && CursorLine) {
        CaretX = CharX(CursorPar, CursorLine, CursorPos);
        UpdateCaretMetrics();
    }
    if (CaretOutsideView()) {
        if (OnHideCaret) OnHideCaret(this);
    } else {
        if (OnCaretPosChanged) OnCaretPosChanged(Owner);
        if (OnShowCaret) OnShowCaret(this);
    }
}

void TWPRTFTextPaint::SetCursorToXY(int x, int y, bool extend, bool keepVisible) {
    if (extend) SelectTextObject(nullptr);
    if (OptionFlags & (wpoRenderingPage | wpoCursorBlocked)) return;
    if (!CursorPar || !CursorLine) return;
    EnsureLayoutTo(CursorPar);
    const bool wasVisible = VertScroll <= CursorLine->Y &&
                            CursorLine->Y <= static_cast<std::int64_t>(VertScroll) + LayoutHeight;
    const PTParagraph oldPar = CursorPar;
    const PTLine oldLine = CursorLine;
    const int oldPos = CursorPos;
    PTParagraph par = nullptr;
    PTLine line = nullptr;
    const std::int32_t lx = addSat32(x, -static_cast<std::int64_t>(HorzScroll));
    FindLineAtYNear(par, line, lx, addSat32(y, VertScroll));
    // The same row convention as FindLineAtY, whose bottom is inclusive: one pixel up.
    const std::int64_t py = static_cast<std::int64_t>(y) - 1 + VertScroll - ScaleToLayout(OriginY);
    if (par && line && line->Y <= py && py < static_cast<std::int64_t>(line->Y) + line->Height) {
        CursorPar = par;
        CursorLine = line;
        CursorPos = CharIndexAtX(par, line, lx);
        const bool moved = par != oldPar || line != oldLine || CursorPos != oldPos;
        if (extend) {
            // The first call of an extension sets the anchor, also where the cursor was.
            if (!SelAnchorSet) SetSelectionMark(CursorPar, CursorLine, 0, CursorPos);
            else if (moved) SetSelectionMark(CursorPar, CursorLine, 1, CursorPos);
            SelAnchorSet = true;
        } else {
            SelAnchorSet = false;
        }
    }
    if (keepVisible && wasVisible && CursorLine && CursorLine->Height <= LayoutHeight) {
        const std::int64_t over = static_cast<std::int64_t>(CursorLine->Y) + CursorLine->Height -
                                  (static_cast<std::int64_t>(VertScroll) + LayoutHeight);
        if (over > 0) ScrollDown(ScaleToScreen(saturate<std::int32_t>(over)));
    }
    ShowCursor();
}
