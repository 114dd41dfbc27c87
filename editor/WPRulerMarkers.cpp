// The horizontal ruler's markers and its tab-kind selector: placement from the values,
// dragging with the snapping grid and the limits, the commit to the text, and painting.
#include <QMouseEvent>
#include <algorithm>

#include "editor/WPRuler.h"
#include "engine/WPRtfInp.h"
#include "platform/core/SysUtils.h"
#include "platform/qt/QtServices.h"
#include "platform/qt/QtInputState.h"

namespace {

// The raised grey frame of the border markers and the selector, filled with `fill`.
TRect RaisedFrame(TCanvas& c, TRect r, TColor fill) {
    c.Pen().SetColor(clBtnShadow);
    c.Pen().SetWidth(1);
    c.Pen().SetStyle(psSolid);
    c.Brush().SetColor(fill);
    c.Brush().SetStyle(bsSolid);
    r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    c.Rectangle(r);
    // Two insets of one pixel: a 20 x 12 box comes back as {2, 2, 18, 10}, the rectangle the inner
    // edge lines follow and from which a caller insets its own drawing.
    r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    c.Pen().SetColor(clWhite);
    c.MoveTo(r.Left, r.Bottom - 1);
    c.LineTo(r.Left, r.Top);
    c.LineTo(r.Right, r.Top);
    c.Pen().SetColor(clBtnShadow);
    c.LineTo(r.Right, r.Bottom);
    c.LineTo(r.Left, r.Bottom);
    return r;
}

}  // namespace

// ================================================================ TIndentMarker

TIndentMarker::TIndentMarker(TWPRuler* ruler, TIndentMarkerKind kind) : QWidget(ruler), FRuler(ruler), FKind(kind) {
    setFocusPolicy(Qt::NoFocus);
}

// Stores the value unlimited; the limits are applied in MouseMove. The first-line marker is placed
// from the left indent's value too, so when both change the left indent must be set first.
void TIndentMarker::SetValue(std::int32_t v) {
    FValue = v;
    UpdatePosition();
}

// Changes only the place, so FValue keeps the true length and a later UpdatePosition can bring the
// marker back once there is room. With a ruler 400 wide and a marker 11 wide the last place is
// 389: x = 450 becomes 389 and sets FClipped.
void TIndentMarker::ClampToRuler(std::int32_t& x) {
    FClipped = false;
    if (!(FRuler->Options() & wpKeepMarksVisible)) return;
    const std::int32_t right = FRuler->width() - width();
    if (x < 0) {
        x = 0;
        FClipped = true;
    } else if (x > right) {
        x = right;
        FClipped = true;
    }
}

void TIndentMarker::UpdatePosition() {
    if (!FRuler) return;
    const TWPRuler& r = *FRuler;
    const std::int32_t W = width();
    // An inch has 1440 twips and the scale is pixels per inch: 720 twips at 96 give 48 pixels.
    auto T = [&](std::int32_t v) { return MulDiv(v, r.Scale(), 1440); };
    std::int32_t x = 0, top = 1, w = W, h = height();
    switch (FKind) {
        case imFirstIndent:
            // The left indent is added before scaling: left 720 and first -360 make 360 twips, at
            // 96 a point 24 pixels from the cell's edge before XOffset. W / 2 puts the marker's
            // middle there.
            x = T(r.Marker(imLeftIndent).Value() + FValue) + r.XOffset() - W / 2 + r.CellAreaLeft;
            top = 0;
            h = W + 1;
            break;
        case imLeftIndent:
            x = T(FValue) + r.XOffset() - W / 2 + r.CellAreaLeft;
            top = r.BandBottom + 6 - (W + W / 2);
            h = W + W / 2;
            break;
        case imRightIndent:
            // Counted back from the cell's right edge, so a greater value lies further left.
            x = r.CellAreaLeft + r.CellAreaWidth - T(FValue) + r.XOffset() - W / 2;
            top = r.BandBottom + 6 - W - W / 2;
            h = W;
            break;
        case imRightBorder:
            x = r.TextAreaLeft + r.TextAreaWidth - T(FValue) + r.XOffset();
            if (r.Engine()) x -= r.Engine()->XOffset;
            break;
        default:
            x = T(FValue) + r.XOffset() - W + r.TextAreaLeft;
            break;
    }
    const bool wasClipped = FClipped;
    ClampToRuler(x);
    FTop = top;
    setGeometry(x, top, w, h);
    // An unchanged geometry causes no repaint, yet the outline colour depends on FClipped.
    if (wasClipped != FClipped) update();
}

std::int32_t TIndentMarker::ScreenX(std::int32_t X, std::int32_t Y) const { return mapToGlobal(QPoint(X, Y)).x(); }

// Needs an engine, which both callers check. The line takes the screen x of the marker's middle,
// so the marker must already stand at its new place.
void TIndentMarker::MoveGuideLine() {
    TWPRTFTextInput* engine = FRuler->Engine();
    engine->ShowIndentLine = true;
    engine->IndentLineX = ScreenX(width() / 2, 0);
    if (FRuler->Editor())
        FRuler->Editor()->RulerRepaintText();
    else
        engine->Repaint();
}

void TIndentMarker::MouseDown(TMouseButton, TShiftState Shift, std::int32_t X, std::int32_t Y) {
    FDragging = true;
    repaint();
    // Kept in screen pixels because the marker moves under the pointer during the drag, which
    // shifts its own coordinates.
    FLastX = ScreenX(X, Y);
    for (TIndentMarkerKind k = 0; k < 5; ++k) FSaved[k] = FRuler->Marker(k).Value();
    if (FKind == imLeftIndent) {
        // The lower box moves both indents, and Shift does so from anywhere on the marker. At
        // width 11 the marker is 16 high and the box starts at y = 11.
        FMovingBoth = Y >= height() - width() / 2 || (Shift & ssShift);
        FRuler->Marker(imFirstIndent).repaint();
    } else {
        FMovingBoth = false;
    }
    if ((FRuler->Options() & wpDrawIndentLine) && FRuler->Engine()) MoveGuideLine();
}

void TIndentMarker::MouseMove(TShiftState, std::int32_t X, std::int32_t Y) {
    if (!FDragging) return;
    const std::int32_t scale = FRuler->Scale();
    // Without a scale a pixel has no length: a drag could only produce garbage.
    if (scale < 1) return;
    const std::int32_t d = FLastX - ScreenX(X, Y);
    if (d == 0) return;
    std::int32_t c = x() + width() / 2 - d;
    const std::int32_t step = FRuler->TickStep;
    // Snaps the marker's middle to a grid counted from the ruler's left edge. With x = 43, width
    // 11 and step 24, a pointer 30 pixels to the right gives c = 78, cut to 72; delta is then -24
    // and, at 96 pixels per inch, tw is -360. Positive amounts mean a move to the left.
    if ((FRuler->Options() & wpUseIntervalls) && step != 0) c -= c % step;
    const std::int32_t delta = x() - (c - width() / 2);
    // FLastX stays as it was, so small moves add up until the next grid step is reached.
    if (delta == 0) return;
    std::int32_t tw = MulDiv(delta, 1440, scale);
    std::int32_t m = 0;
    TIndentMarker& first = FRuler->Marker(imFirstIndent);
    switch (FKind) {
        case imRightIndent:
        case imRightBorder:
            // A move to the right shrinks these values, and they stop at 0: with 200 left, a tw of
            // -360 becomes -200.
            if (tw < 0 && -tw > FValue) tw = -FValue;
            SetValue(addSat32(FValue, tw));
            m = tw;
            break;
        case imLeftBorder:
            SetValue(addSat32(FValue, -static_cast<std::int64_t>(tw)));
            m = tw;
            break;
        case imFirstIndent: {
            const std::int32_t left = FRuler->Marker(imLeftIndent).Value();
            m = tw;
            // The first line may hang left of the indent but not left of the cell's edge. With
            // left 360 and value 0, a tw of 720 is cut to 360: the value becomes -360 and the sum
            // 0.
            if (static_cast<std::int64_t>(FValue) - tw + left < 0) m = left + FValue;
            SetValue(FValue - m);
            break;
        }
        default:
            if (FMovingBoth) {
                m = tw;
                // Whichever of the two reaches the edge first stops both. Left 720 with first -360
                // starts its first line at 360, so a tw of 500 is cut to 360. The first-line value
                // is relative and stays; only its marker has to be placed again.
                if (static_cast<std::int64_t>(first.Value()) - tw + FValue < 0) m = first.Value() + FValue;
                m = std::min({m, tw, FValue});
                SetValue(addSat32(FValue, -static_cast<std::int64_t>(m)));
                first.UpdatePosition();
            } else {
                // The first line keeps its place: what the left indent loses, the relative value
                // gains. Left 720 and first -360 with a tw of 360 become 360 and 0, and the sum
                // stays 360.
                m = std::min(tw, FValue);
                SetValue(addSat32(FValue, -static_cast<std::int64_t>(m)));
                first.SetValue(addSat32(first.Value(), m));
            }
            break;
    }
    const TWPRulerOptions opts = FRuler->Options();
    if (opts & wpUpdateAtOnce) {
        if ((opts & wpDrawIndentLine) && FRuler->Engine()) MoveGuideLine();
        if (FRuler->Editor() && FRuler->Editor()->BeforeChange()) Commit(true);
    } else if ((opts & wpDrawIndentLine) && FRuler->Engine()) {
        MoveGuideLine();
    }
    FRuler->repaint();
    // Advances by the distance applied, not by the pointer's. In the example of 30 pixels with 24
    // applied, the other 6 count towards the next move; past a limit the marker waits until the
    // pointer comes back to it.
    FLastX -= MulDiv(m, scale, 1440);
}

void TIndentMarker::MouseUp(TMouseButton, TShiftState, std::int32_t, std::int32_t) {
    if (!FDragging) return;
    FDragging = false;
    for (TIndentMarkerKind k : {imFirstIndent, imLeftIndent, imRightIndent}) FRuler->Marker(k).repaint();
    TWPRTFTextInput* engine = FRuler->Engine();
    TWPRulerEditor* editor = FRuler->Editor();
    bool committed = false;
    if (engine) {
        const bool guided = engine->ShowIndentLine;
        // Cleared before the commit, so that a repaint it causes no longer shows the line.
        engine->ShowIndentLine = false;
        if (editor && editor->BeforeChange()) {
            Commit(false);
            committed = true;
            editor->Change();
            // A commit that changes nothing paints nothing: the guide line must still go.
            if (guided) editor->RulerRepaintText();
        }
    }
    // Reached without an engine, without an editor or when BeforeChange refuses. The left indent
    // is restored before the first line, whose place is computed from it.
    if (!committed) {
        // Nothing reached the text: the markers show the paragraph's values again.
        for (TIndentMarkerKind k : {imLeftIndent, imFirstIndent, imRightIndent, imRightBorder, imLeftBorder})
            FRuler->Marker(k).SetValue(FSaved[k]);
        if (engine) {
            if (editor)
                editor->RulerRepaintText();
            else
                engine->Repaint();
        }
        FRuler->update();
    }
}

void TIndentMarker::Commit(bool Flag) {
    TWPRulerEditor* e = FRuler->Editor();
    if (!e) return;
    switch (FKind) {
        case imFirstIndent: e->RulerSetIndents(Flag, FValue, -1000, -1000); break;
        case imLeftIndent:
            // The first-line value is relative to the left indent, so moving both passes the left
            // indent alone. Otherwise the first line was adjusted against it and both must be
            // passed.
            if (FMovingBoth)
                e->RulerSetIndents(Flag, -1000, FValue, -1000);
            else
                e->RulerSetIndents(Flag, FRuler->Marker(imFirstIndent).Value(), FValue, -1000);
            break;
        case imRightIndent: e->RulerSetIndents(Flag, -1000, -1000, FValue); break;
        case imRightBorder: e->RulerApplyToTableCells(Flag, -1000, FValue); break;
        default: e->RulerApplyToTableCells(Flag, FValue, -1000); break;
    }
}

void TIndentMarker::Paint(TCanvas& c) {
    c.Brush().SetColor(MarkerColor);
    c.Brush().SetStyle(bsSolid);
    c.Pen().SetWidth(1);
    c.Pen().SetStyle(psSolid);
    c.Pen().SetColor(clBtnShadow);
    const TColor outline = FClipped ? clBtnShadow : clBlack;
    const std::int32_t w = width() - 1, s = w / 2;
    if (FKind == imFirstIndent) {
        const std::int32_t h = height() - 2;
        // The first-line marker points down and the other indent markers point up. At width 11 and
        // height 12 the tip is at (5, 11).
        c.Polygon({{0, 1}, {0, 1 + h - s}, {s, 1 + h}, {w, 1 + h - s}, {w, 1}});
        c.Pen().SetColor(outline);
        c.MoveTo(0, 1 + h - s);
        c.LineTo(0, 1);
        c.LineTo(w, 1);
        c.LineTo(w, 1 + h - s);
        c.LineTo(s, 1 + h);
        c.LineTo(0, 1 + h - s);
        return;
    }
    const std::int32_t h = height() - 1;
    c.Polygon({{0, h}, {0, s}, {s, 0}, {w, s}, {w, h}});
    c.Pen().SetColor(outline);
    c.MoveTo(0, s);
    c.LineTo(s, 0);
    c.LineTo(w, s);
    c.LineTo(w, h);
    c.LineTo(0, h);
    if (FKind == imLeftIndent && !FClipped) {
        // The line between the point (first line follows) and the box (both move).
        c.Pen().SetColor(clWhite);
        // At width 11 and height 16 the two lines lie at y = 10 and 9, just above the area
        // MouseDown takes as the box. A change to one calculation needs the other.
        c.MoveTo(0, h - s);
        c.LineTo(w, h - s);
        c.Pen().SetColor(clBtnShadow);
        c.MoveTo(0, h - s - 1);
        c.LineTo(w, h - s - 1);
    }
}

void TIndentMarker::paintEvent(QPaintEvent*) {
    GuardedCall([&] { PaintThroughCanvas(*this, [&](TCanvas& c) { Paint(c); }); });
}

void TIndentMarker::mousePressEvent(QMouseEvent* e) {
    GuardedCall([&] {
        const QPoint p = e->position().toPoint();
        MouseDown(QtMouseButton(e->button()), QtShiftState(e->modifiers(), e->buttons()), p.x(), p.y());
    });
}

void TIndentMarker::mouseMoveEvent(QMouseEvent* e) {
    GuardedCall([&] {
        const QPoint p = e->position().toPoint();
        MouseMove(QtShiftState(e->modifiers(), e->buttons()), p.x(), p.y());
    });
}

void TIndentMarker::mouseReleaseEvent(QMouseEvent* e) {
    GuardedCall([&] {
        const QPoint p = e->position().toPoint();
        MouseUp(QtMouseButton(e->button()), QtShiftState(e->modifiers(), e->buttons()), p.x(), p.y());
    });
}

// ================================================================ TBorderMarker

void TBorderMarker::Paint(TCanvas& c) {
    // Tests visibility relative to the ruler, so a ruler that is itself hidden can still have its
    // shown markers painted.
    if (!isVisibleTo(FRuler)) return;
    RaisedFrame(c, TRect{0, 0, width(), height()}, clBtnShadow);
}

// ================================================================ TNewTabkind

TNewTabkind::TNewTabkind(TWPRuler* ruler) : QWidget(ruler), FRuler(ruler) { setFocusPolicy(Qt::NoFocus); }

void TNewTabkind::Paint(TCanvas& c) {
    TRect r = RaisedFrame(c, TRect{0, 0, width(), height()}, clBtnFace);
    if (!FRuler) return;
    // The glyph is an L for left, its mirror image for right and an upturned T for centre; decimal
    // adds a dot to the T.
    r = TRect{r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 3};
    c.Pen().SetColor(clBlack);
    c.Pen().SetWidth(2);
    c.Pen().SetStyle(psSolid);
    const std::int32_t mx = (r.Left + r.Right) / 2;
    switch (FRuler->SelectedTabKind) {
        case 1:
            c.MoveTo(r.Right, r.Top);
            c.LineTo(r.Right, r.Bottom);
            c.LineTo(r.Left, r.Bottom);
            break;
        case 2:
        case 3:
            c.MoveTo(mx, r.Top + 2);
            c.LineTo(mx, r.Bottom);
            c.MoveTo(r.Left, r.Bottom);
            c.LineTo(r.Right, r.Bottom);
            if (FRuler->SelectedTabKind == 3) {
                c.MoveTo(r.Right, r.Top + 2);
                c.LineTo(r.Right, r.Top + 3);
            }
            break;
        default:
            c.MoveTo(r.Left, r.Top);
            c.LineTo(r.Left, r.Bottom);
            c.LineTo(r.Right, r.Bottom);
            break;
    }
    c.Pen().SetWidth(1);
}

void TNewTabkind::Click() {
    if (!FRuler) return;
    FRuler->SelectedTabKind = static_cast<std::uint8_t>((FRuler->SelectedTabKind + 1) % 4);
    update();
}

void TNewTabkind::paintEvent(QPaintEvent*) {
    GuardedCall([&] { PaintThroughCanvas(*this, [&](TCanvas& c) { Paint(c); }); });
}

void TNewTabkind::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) FPressed = true;
}

void TNewTabkind::mouseReleaseEvent(QMouseEvent* e) {
    // Works as a push button: only a left press released inside the box steps the kind. FPressed
    // is cleared wherever the button is released.
    const bool inside = rect().contains(e->position().toPoint());
    if (FPressed && e->button() == Qt::LeftButton && inside) GuardedCall([&] { Click(); });
    FPressed = false;
}
