// The rulers: links, properties, geometry and painting. The markers and the selector are in
// WPRulerMarkers.cpp.
#include "editor/WPRuler.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <string>

#include "editor/WPEditorTools.h"
#include "editor/WpWinCtr.h"
#include "engine/WPRtfInp.h"
#include "platform/core/Screen.h"
#include "platform/core/SysUtils.h"
#include "platform/qt/QtCanvasDevice.h"
#include "platform/qt/QtServices.h"
#include "platform/qt/QtInputState.h"

namespace {

// 1 / 2.54: multiplying pixels per inch by it gives pixels per centimetre, so a scale of 96 yields
// about 37.8.
constexpr double InchesPerCm = 0.3937007874015748;

void Line(TCanvas& c, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    c.MoveTo(x1, y1);
    c.LineTo(x2, y2);
}

}  // namespace

// Runs the paint callback on an off-screen image and then copies that image to the widget in one
// step. Must be called from within a paint event, because a QPainter is opened on the widget
// itself. An empty widget is skipped, since a zero-sized QImage has no pixels to draw on.
void PaintThroughCanvas(QWidget& widget, const std::function<void(TCanvas&)>& paint) {
    if (widget.width() < 1 || widget.height() < 1) return;
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so pixels the callback leaves alone would otherwise
    // show garbage.
    image.fill(Qt::transparent);
    {
        // The inner block ends the canvas and its device before the image is read below, so
        // nothing is still drawing into it at that point.
        TQtImageDevice device(&image);
        TCanvas canvas(device);
        paint(canvas);
    }
    QPainter p(&widget);
    p.drawImage(0, 0, image);
}

// ================================================================ TWPCustomRuler

TWPCustomRuler::TWPCustomRuler(TComponent* AOwner, QWidget* parent) : TWPBasicRulerType(AOwner, parent) {
    resize(100, 100);
    FFont.SetName("Arial");
    setFocusPolicy(Qt::NoFocus);
}

TWPCustomRuler::~TWPCustomRuler() { Detach(); }

// Returns the ruler to the unlinked state; both SetEditor overloads and the destructor start here,
// and calling it twice does no harm. The notification is withdrawn while FEditorComponent still
// names the control, and FEditor is cleared before FOwnedLink is freed because it may point to
// that very object.
void TWPCustomRuler::Detach() {
    if (FEditorComponent) RemoveFreeNotification(FEditorComponent);
    FEditorComponent = nullptr;
    FEditor = nullptr;
    FEngine = nullptr;
    FHeader = nullptr;
    FOwnedLink.reset();
}

// Accepts a control that implements TWPRulerEditor itself, or a TWPCustomRtfEdit, for which the
// ruler creates and owns an adapter. Null or a control of another type leaves the ruler unlinked,
// as Detach has already run and both casts give null.
void TWPCustomRuler::SetEditor(TComponent* Control) {
    Detach();
    TWPRulerEditor* link = dynamic_cast<TWPRulerEditor*>(Control);
    if (!link) {
        if (auto* edit = dynamic_cast<TWPCustomRtfEdit*>(Control)) {
            FOwnedLink = std::make_unique<TWPRtfEditTools>(*edit);
            link = FOwnedLink.get();
        }
    }
    if (link) {
        FEditor = link;
        // The control is remembered, not the link: with an adapter the two are different objects,
        // and Notification compares against the component being removed.
        FEditorComponent = Control;
        FEngine = link->RulerEngine();
        FHeader = link->RulerHeader();
        FreeNotification(Control);
    }
    update();
}

// Links to a bare engine: FEditor and FHeader stay null, so there is no editor to pass tab changes
// to. No free notification is requested here, so the link must be dropped before the engine is
// destroyed.
void TWPCustomRuler::SetEditor(TWPRTFTextInput* Engine) {
    Detach();
    FEngine = Engine;
    update();
}

void TWPCustomRuler::Notification(TComponent* AComponent, TOperation Operation) {
    if (!(ComponentState() & csDestroying) && Operation == opRemove && AComponent && AComponent == FEditorComponent) {
        // The edit control is still whole here, but goes at once: forget it.
        FEditorComponent = nullptr;
        // With FEditorComponent already null, Detach does not call back into the dying control.
        // The cast is needed to choose between the two pointer overloads, as a plain nullptr would
        // be ambiguous.
        SetEditor(static_cast<TComponent*>(nullptr));
    }
    TWPBasicRulerType::Notification(AComponent, Operation);
}

void TWPCustomRuler::SetScale(std::int32_t v) {
    if (v == FScale) return;
    FScale = v;
    // Derived sizes are recomputed before the repaint is requested, so the next paint sees values
    // that match the new scale.
    UpdateScale();
    update();
}

void TWPCustomRuler::SetColorRuler(TColor c) {
    if (c == FColorRuler) return;
    FColorRuler = c;
    update();
}

void TWPCustomRuler::SetColorTextArea(TColor c) {
    if (c == FColorTextArea) return;
    FColorTextArea = c;
    // Black labels would vanish on a black area, so they turn white. This is one-way: choosing a
    // lighter area later leaves the label colour as it is.
    if (c == clBlack) FColorLabel = clWhite;
    update();
}

void TWPCustomRuler::SetColorLabel(TColor c) {
    if (c == FColorLabel) return;
    FColorLabel = c;
    update();
}

void TWPCustomRuler::SetUnits(TWPRulerUnit u) {
    FUnits = u;
    UpdateScale();
    update();
}

void TWPCustomRuler::SetInnerBorder(std::int32_t v) {
    // At least 3 pixels, because the 3-D line under the horizontal band takes three rows from
    // BandBottom down. With a height of 22 and a border of 3, BandBottom is 19 and the rows are
    // 19, 20 and 21.
    FInnerBorder = std::max<std::int32_t>(v, 3);
    Resize();
    update();
}

void TWPCustomRuler::SetDrawOptions(TWPRulerDrawOptions o) {
    if (o == FDrawOptions) return;
    FDrawOptions = o;
    update();
}

void TWPCustomRuler::SetColor(TColor c) {
    if (c == FColor) return;
    FColor = c;
    update();
}

void TWPCustomRuler::SetBevelOuter(TPanelBevel b) {
    if (b == FBevelOuter) return;
    FBevelOuter = b;
    update();
}

// Pixels between two numbered marks. At a scale of 96 this is 96 for inches and 38 for centimetres
// (37.8 rounded).
std::int32_t TWPCustomRuler::UnitPixels() const {
    if (FUnits == wrInch) return FScale;
    return static_cast<std::int32_t>(Round(FScale * InchesPerCm));
}

void TWPCustomRuler::paintEvent(QPaintEvent*) {
    GuardedCall([&] { PaintThroughCanvas(*this, [&](TCanvas& c) { Paint(c); }); });
}

void TWPCustomRuler::resizeEvent(QResizeEvent*) {
    GuardedCall([&] {
        // The layout is updated first, so an OnResize handler already finds the new geometry.
        Resize();
        if (OnResize) OnResize(this);
    });
}

void TWPCustomRuler::PaintPanel(TCanvas& c) {
    const std::int32_t w = width(), h = height();
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(FColor);
    c.FillRect(TRect{0, 0, w, h});
    if (FBevelOuter == bvNone) return;
    // A one-pixel bevel: light on the top and left edges, shadow on the others.
    const TColor top = FBevelOuter == bvRaised ? clBtnHighlight : clBtnShadow;
    const TColor bottom = FBevelOuter == bvRaised ? clBtnShadow : clBtnHighlight;
    c.Pen().SetStyle(psSolid);
    c.Pen().SetWidth(1);
    c.Pen().SetColor(top);
    c.MoveTo(0, h - 1);
    c.LineTo(0, 0);
    c.LineTo(w - 1, 0);
    c.Pen().SetColor(bottom);
    c.LineTo(w - 1, h - 1);
    // LineTo leaves out its end pixel, so the line runs to -1 in order to cover column 0.
    c.LineTo(-1, h - 1);
}

// ================================================================ TWPRuler

TWPRuler::TWPRuler(TComponent* AOwner, QWidget* parent) : TWPCustomRuler(AOwner, parent) {
    resize(200, 22);
    FFont.SetSize(8);
    FScale = 96;
    FDrawOptions = wrShowNumbers | wrShowLines;
    // The selector and the markers must exist before SetMarkerWidth, UpdateScale and Resize below,
    // which reach into them.
    FSelector = new TNewTabkind(this);
    FSelector->setGeometry(0, 1, 17, 17);
    FSelector->hide();
    FMarkers[imLeftBorder] = new TBorderMarker(this, imLeftBorder);
    FMarkers[imRightBorder] = new TBorderMarker(this, imRightBorder);
    for (TIndentMarkerKind k : {imLeftBorder, imRightBorder}) {
        FMarkers[k]->setGeometry(0, 2, 8, 17);
        FMarkers[k]->hide();
    }
    for (TIndentMarkerKind k : {imFirstIndent, imLeftIndent, imRightIndent}) {
        FMarkers[k] = new TIndentMarker(this, k);
        FMarkers[k]->setGeometry(0, 0, 9, 9);
    }
    SetMarkerWidth(9);
    UpdateScale();
    // Called directly because Qt holds back the resize event of a widget that has not been shown
    // yet, and the geometry is needed before then.
    Resize();
}

TWPRuler::~TWPRuler() {
    // The children go while the ruler is still whole.
    for (TIndentMarker*& m : FMarkers) {
        // Deleting a child widget also takes it off its Qt parent's list, so the base destructor
        // won't delete it again. The slot is nulled because UpdateMarkers skips null entries.
        delete m;
        m = nullptr;
    }
    delete FSelector;
    FSelector = nullptr;
}

void TWPRuler::UpdateMarkers() {
    for (TIndentMarker* m : FMarkers) {
        if (m) m->UpdatePosition();
    }
}

// Moves the three indent markers, and shows the two border markers when RowId leads to a row
// record. A RowId of 0, no engine or an unknown id hides them.
void TWPRuler::SetIndents(std::int32_t First, std::int32_t Left, std::int32_t Right, std::int32_t RowId) {
    // The left indent first: the first-line marker stands relative to it.
    FMarkers[imLeftIndent]->SetValue(Left);
    FMarkers[imFirstIndent]->SetValue(First);
    FMarkers[imRightIndent]->SetValue(Right);
    const TWPRowRec* row = nullptr;
    if (RowId != 0 && Engine()) row = Engine()->RowList.RecordOf(RowId);
    if (row) {
        FMarkers[imLeftBorder]->SetValue(row->Left);
        FMarkers[imRightBorder]->SetValue(row->Right);
        FMarkers[imLeftBorder]->show();
        FMarkers[imRightBorder]->show();
    } else {
        FMarkers[imLeftBorder]->hide();
        FMarkers[imRightBorder]->hide();
    }
}

void TWPRuler::SetXOffset(std::int32_t v) {
    if (v == FXOffset) return;
    FXOffset = std::clamp<std::int32_t>(v, -30000, 30000);
    UpdateMarkers();
    update();
}

// TickStep is a quarter of a unit in whole pixels: at a scale of 96 it is 24 for inches and 9 for
// centimetres (9.45 rounded). The markers are placed anew because the scale or unit has changed.
void TWPRuler::UpdateScale() {
    if (FUnits == wrInch)
        TickStep = static_cast<std::int32_t>(Round(FScale * 0.25));
    else
        TickStep = static_cast<std::int32_t>(Round(FScale * InchesPerCm * 0.25));
    UpdateMarkers();
}

void TWPRuler::Resize() {
    // A width of 0 means that no layout has been set yet, so a default area eight inches wide is
    // assumed, 768 pixels at a scale of 96, with cell and text area equally wide. Once the width
    // is set, later resizes and scale changes leave these four values alone.
    if (TextAreaWidth == 0) {
        TextAreaLeft = 4;
        TextAreaWidth = FScale * 8;
        CellAreaLeft = 0;
        CellAreaWidth = TextAreaWidth;
    }
    BandBottom = height() - FInnerBorder;
    if (FSelector) {
        // One pixel more than BandBottom, so the square selector grows with the ruler's height.
        const std::int32_t side = height() - FInnerBorder + 1;
        FSelector->resize(side, side);
    }
    UpdateMarkers();
}

void TWPRuler::SetOptions(TWPRulerOptions o) {
    FOptions = o;
    FSelector->setVisible((o & wrShowTabSelector) != 0);
    UpdateMarkers();
    update();
}

void TWPRuler::SetColorTabStop(TColor c) {
    if (c == FColorTabStop) return;
    FColorTabStop = c;
    update();
}

// The left indent marker can speak for the three indent markers, since SetMarkerWidth gives them
// one common width. The border markers keep their own.
std::int32_t TWPRuler::MarkerWidth() const { return FMarkers[imLeftIndent]->width(); }

void TWPRuler::SetMarkerWidth(std::int32_t w) {
    w = std::max<std::int32_t>(w, 1);
    for (TIndentMarkerKind k : {imFirstIndent, imLeftIndent, imRightIndent}) FMarkers[k]->resize(w, FMarkers[k]->height());
    // Heights follow the width.
    for (TIndentMarkerKind k : {imLeftIndent, imFirstIndent, imRightIndent}) FMarkers[k]->UpdatePosition();
}

TColor TWPRuler::ColorMarker() const { return FMarkers[imLeftIndent]->MarkerColor; }

void TWPRuler::SetColorMarker(TColor c) {
    for (TIndentMarkerKind k : {imFirstIndent, imLeftIndent, imRightIndent}) {
        FMarkers[k]->MarkerColor = c;
        FMarkers[k]->update();
    }
}

void TWPRuler::mousePressEvent(QMouseEvent* e) {
    GuardedCall([&] {
        const QPoint p = e->position().toPoint();
        MouseDown(QtMouseButton(e->button()), QtShiftState(e->modifiers(), e->buttons()), p.x(), p.y());
    });
}

// The handler runs before the tab is changed, so it still sees the old tab set.
void TWPRuler::MouseDown(TMouseButton Button, TShiftState Shift, std::int32_t X, std::int32_t Y) {
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
    AddOrToggleTab(X);
}

// Turns a click at pixel X into a tab change and hands it to the editor. A click on an existing
// ruler tab selects that tab for removal; elsewhere a tab of the selected kind is added.
void TWPRuler::AddOrToggleTab(std::int32_t X) {
    TTextHeader* header = Header();
    if (!header || FScale < 1 || !Engine()) return;
    TTabSet tabs = 0;
    // Screen pixels to twips, 1440 to the inch, counted from the cell's left edge. With X = 148,
    // no offset, CellAreaLeft = 4 and a scale of 96, this is 144 * 1440 / 96 = 2160, or one and a
    // half inches.
    const std::int32_t pos = MulDiv(X - FXOffset - CellAreaLeft, 1440, FScale);
    if (pos > 0) {
        const int i = header->FindTab(pos, 4, header->RulerTabSet);
        if (i >= 0) {
            tabs = TabBit(i);
        } else {
            header->AddTab(pos, SelectedTabKind);
            tabs = header->LastTabSet;
        }
    }
    // A tab already present in RulerTabSet is to be removed, otherwise set. A click at or left of
    // the origin leaves tabs at 0, so remove is false and the editor is called with an empty set.
    const bool remove = (tabs & header->RulerTabSet) != 0;
    if (Editor()) Editor()->SetTabsFromRuler(this, remove, tabs);
    update();
}

void TWPRuler::PaintTabStops(TCanvas& c, std::int32_t px, int kind, bool highlighted) {
    // In a twips layout the stored position is not in screen pixels and has to be converted before
    // the pixel offsets are added.
    if (Engine() && Engine()->LayoutInTwips) px = Engine()->ScaleToScreen(px);
    const std::int32_t x = px + FXOffset + CellAreaLeft;
    c.Pen().SetWidth(2);
    c.Pen().SetColor(highlighted ? FColorTabStop : clBtnShadow);
    const std::int32_t y1 = BandBottom - 4, y2 = BandBottom;
    switch (kind) {
        // The foot shows the kind: to the left for 1, to both sides for 2 and 3, to the right for
        // the rest. Kind 3 also gets a dot beside the stem.
        case 1:
            c.MoveTo(x, y1);
            c.LineTo(x, y2);
            c.LineTo(x - 4, y2);
            break;
        case 2:
        case 3:
            Line(c, x, y1, x, y2);
            Line(c, x - 4, y2, x + 4, y2);
            if (kind == 3) Line(c, x + 3, y1, x + 4, y1 + 1);
            break;
        default:
            c.MoveTo(x, y1);
            c.LineTo(x, y2);
            c.LineTo(x + 4, y2);
            break;
    }
    c.Pen().SetWidth(1);
}

void TWPRuler::Paint(TCanvas& c) {
    PaintPanel(c);
    const std::int32_t W = width(), H = height();
    // The band starts just right of the selector when that is visible, otherwise at 1. Ticks also
    // stay right of this line.
    const std::int32_t x0 = FSelector->isVisibleTo(this) ? FSelector->x() + FSelector->width() + 1 : 1;
    c.Pen().SetStyle(psSolid);
    c.Pen().SetMode(pmCopy);
    c.Pen().SetWidth(1);
    auto line3D = [&](std::int32_t y) {
        c.Pen().SetColor(clWhite);
        Line(c, x0, y, W - 1, y);
        c.Pen().SetColor(clBtnShadow);
        Line(c, x0, y + 1, W - 1, y + 1);
        c.Pen().SetColor(clBlack);
        Line(c, x0, y + 2, W - 1, y + 2);
    };
    if (FDrawOptions & wrShow3DLines) line3D(1);
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(FColorRuler);
    c.FillRect(TRect{x0, 4, W - 1, BandBottom});
    if (FColorTextArea != FColorRuler) {
        const std::int32_t left = std::max(CellAreaLeft + FXOffset, x0);
        c.Brush().SetColor(FColorTextArea);
        c.FillRect(TRect{left, 4, left + CellAreaWidth, BandBottom});
    }
    if (FDrawOptions & wrShow3DLines) line3D(BandBottom);

    const std::int32_t u = UnitPixels();
    // Quarter, half and three-quarter marks as whole pixels. For u = 96 they are 24, 48 and 72;
    // for u = 38 they are 9, 19 and 28.
    const std::int32_t q = u / 2 / 2, h = u / 2, t = h + q;
    const std::int32_t mid = (H - 2) / 2;
    const std::int32_t o = TextAreaLeft + FXOffset;
    const bool numbers = (FDrawOptions & wrShowNumbers) != 0;
    if (u > 0 && (FDrawOptions & wrShowLines)) {
        c.Pen().SetColor(FColorLabel);
        auto tick = [&](std::int32_t x, std::int32_t k) {
            if (x0 < x && x < W - 1) Line(c, x, mid - k, x, mid + k);
        };
        // Walks left from the text origin, one unit per round; the second loop walks right from
        // the same origin, so both sides line up with it. The test against -u allows for a unit
        // that is partly off the left edge, and tick drops marks outside the band.
        for (std::int32_t x = o; x > -u;) {
            tick(x - q, 1);
            tick(x - h, 2);
            tick(x - t, 1);
            x -= u;
            // The long mark on a full unit is left out when numbers are shown, because the number
            // takes its place.
            if (!numbers) tick(x, 3);
        }
        for (std::int32_t x = o; x < W; x += u) {
            if (!numbers) tick(x, 3);
            tick(x + q, 1);
            tick(x + h, 2);
            tick(x + t, 1);
        }
    }
    if (u > 0 && numbers) {
        c.Font().Assign(FFont);
        c.Font().SetColor(FColorLabel);
        c.Brush().SetStyle(bsClear);
        const std::int32_t y = mid - 1 - c.TextHeight("0") / 2;
        int n = 1;
        for (std::int32_t x = o; x > -u;) {
            // Stepping before drawing leaves the origin to the second loop, which labels it 0.
            // With o = 200 and u = 96, this loop puts 1 at 104 and 2 at 8.
            x -= u;
            const std::string s = IntToStr(n++);
            const std::int32_t w = c.TextWidth(s) / 2;
            if (x - w >= 2) c.TextOut(x - w, y, s);
        }
        n = 0;
        for (std::int32_t x = o; x < W; x += u) {
            const std::string s = IntToStr(n++);
            const std::int32_t w = c.TextWidth(s) / 2;
            if (w < x && x < W - w) c.TextOut(x - w, y, s);
        }
        c.Brush().SetStyle(bsSolid);
    }

    TWPRTFTextInput* engine = Engine();
    // Tabs are read from the paragraph at the cursor, so nothing is drawn while the engine is
    // locked for updates or has no such paragraph.
    if ((FOptions & wrShowTabStops) && engine && !engine->UpdateLock && engine->CursorPar) {
        const TTextHeader& hd = engine->Header;
        const TTabSet used = engine->CursorPar->TabSet;
        for (int i = 0; i < WPTabCount; ++i) {
            // Tabs used by the paragraph are drawn; those also in RulerTabSet get the tab colour,
            // the others the shadow colour.
            if (hd.TabPx[i] > 0 && (used & TabBit(i))) PaintTabStops(c, hd.TabPx[i], hd.TabKind[i], (hd.RulerTabSet & TabBit(i)) != 0);
        }
    }
    // The cell's edges, inside a table only.
    if (CellAreaLeft != TextAreaLeft || CellAreaWidth != TextAreaWidth) {
        // Four one-pixel lines form a raised bar at each side. For a cell from 100 to 300 they
        // stand at 97 to 100 and at 300 to 303.
        const std::int32_t a = CellAreaLeft + FXOffset;
        const std::int32_t b = a + CellAreaWidth;
        auto edge = [&](std::int32_t x, TColor col) {
            c.Pen().SetColor(col);
            Line(c, x, 4, x, BandBottom);
        };
        edge(a - 3, clBlack);
        edge(a - 2, clBtnFace);
        edge(a - 1, clBtnFace);
        edge(a, clWhite);
        edge(b, clBtnShadow);
        edge(b + 1, clBtnFace);
        edge(b + 2, clBtnFace);
        edge(b + 3, clBlack);
    }
}

// ================================================================ TWPVertRuler

TWPVertRuler::TWPVertRuler(TComponent* AOwner, QWidget* parent) : TWPCustomRuler(AOwner, parent) {
    resize(20, 100);
    FDrawOptions = wrShowNumbers | wrShowLines;
    SetScale(Screen().PixelsPerInch);
    Resize();
}

// Unlike the horizontal ruler, the text area follows the widget's height on every resize, with one
// pixel left free at top and bottom.
void TWPVertRuler::Resize() {
    TextAreaTop = 1;
    TextAreaHeight = height() - 2;
    BandRight = width() - FInnerBorder + 1;
}

void TWPVertRuler::Paint(TCanvas& c) {
    PaintPanel(c);
    const std::int32_t W = width(), H = height();
    c.Pen().SetStyle(psSolid);
    c.Pen().SetMode(pmCopy);
    c.Pen().SetWidth(1);
    if (FDrawOptions & wrShow3DLines) {
        for (std::int32_t x : {1, BandRight}) {
            c.Pen().SetColor(clWhite);
            Line(c, x, 0, x, H - 1);
            c.Pen().SetColor(clBtnFace);
            Line(c, x + 1, 0, x + 1, H);
            c.Pen().SetColor(clBtnShadow);
            Line(c, x + 2, 0, x + 2, H);
        }
    }
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(FColorRuler);
    c.FillRect(TRect{4, 0, BandRight, H});
    // YOffset moves the text area and the zero point of the scale together, since ticks and
    // numbers below also start from top.
    const std::int32_t top = TextAreaTop + YOffset;
    if (FColorTextArea != FColorRuler) {
        c.Brush().SetColor(FColorTextArea);
        c.FillRect(TRect{4, top, BandRight, top + TextAreaHeight});
    }
    const std::int32_t u = UnitPixels();
    const std::int32_t q = u / 2 / 2, h = u / 2, t = h + q;
    const std::int32_t mid = (W - 2) / 2;
    const bool numbers = (FDrawOptions & wrShowNumbers) != 0;
    c.Pen().SetColor(FColorLabel);
    if (u > 0 && (FDrawOptions & wrShowLines)) {
        auto tick = [&](std::int32_t y, std::int32_t k) {
            if (2 <= y && y < H - 1) Line(c, mid - k, y, mid + k, y);
        };
        for (std::int32_t y = top; y > -u;) {
            tick(y - q, 1);
            tick(y - h, 2);
            tick(y - t, 1);
            y -= u;
            if (!numbers) tick(y, 3);
        }
        for (std::int32_t y = top; y < H; y += u) {
            if (!numbers) tick(y, 3);
            tick(y + q, 1);
            tick(y + h, 2);
            tick(y + t, 1);
        }
    }
    if (u > 0 && numbers) {
        // The numbers run upwards, their bodies right of x = 4.
        const TFont saved = c.Font();
        c.Font().Assign(FFont);
        // MS Sans Serif is a bitmap font, which cannot be rotated, so a scalable one takes its
        // place.
        if (SameText(c.Font().Name(), "MS Sans Serif")) c.Font().SetName("Arial");
        // A negative height sets the character height without internal leading. A ruler 20 wide
        // gets -10, so the text scales with the ruler's width.
        c.Font().SetHeight(-(W / 2));
        c.Font().SetStyle(0);
        // Orientation counts in tenths of a degree, so 900 is a quarter turn anticlockwise.
        c.Font().SetOrientation(900);
        c.Font().SetColor(FColorLabel);
        c.Brush().SetStyle(bsClear);
        int n = 1;
        for (std::int32_t y = top; y > -u;) {
            const std::string s = IntToStr(n++);
            // The step comes before the drawing, so 1 lands one unit above the origin and the loop
            // below puts 0 on it.
            y -= u;
            c.TextOut(4, y, s);
        }
        n = 0;
        for (std::int32_t y = top; y < H; y += u) c.TextOut(4, y, IntToStr(n++));
        c.Font().Assign(saved);
        c.Brush().SetStyle(bsSolid);
    }
}
