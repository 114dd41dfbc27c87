// The horizontal and the vertical ruler beside the edit control, with the horizontal
// ruler's indent markers, table-row border markers and tab-kind selector.
//
// Everything is drawn through the platform canvas (Paint(TCanvas&)); the paint events only
// hand the widget's pixels to it. Positions are widget pixels; lengths of the text are twips.
// The rich-text component sets the geometry fields, the scale, XOffset and the indents each
// time it refreshes; the ruler reads no line or page positions itself.
//
// Make rulers with TComponent::Create<T>(owner, parentWidget). Mouse and paint handlers
// never let an exception reach Qt: they report through the application's message box.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "editor/WPRulerType.h"
#include "platform/core/Canvas.h"
#include "platform/core/Controls.h"
#include "platform/core/Graphics.h"

class TWPRuler;

using TWPRulerUnit = std::uint8_t;
constexpr TWPRulerUnit wrCentimeter = 0;
constexpr TWPRulerUnit wrInch = 1;

using TWPRulerDrawOptions = std::uint8_t;
constexpr TWPRulerDrawOptions wrShowNumbers = 1;
constexpr TWPRulerDrawOptions wrShowLines = 2;
constexpr TWPRulerDrawOptions wrShow3DLines = 4;

using TWPRulerOptions = std::uint8_t;
constexpr TWPRulerOptions wrShowTabSelector = 1;
constexpr TWPRulerOptions wrShowTabStops = 2;
constexpr TWPRulerOptions wpUseIntervalls = 4;
constexpr TWPRulerOptions wpUpdateAtOnce = 8;
constexpr TWPRulerOptions wpDrawIndentLine = 16;
constexpr TWPRulerOptions wpKeepMarksVisible = 32;

enum TPanelBevel : std::uint8_t { bvNone, bvLowered, bvRaised };

// Paints a widget through a canvas over an image of its size; the widget's unpainted
// pixels stay transparent, so the parent shows through them.
void PaintThroughCanvas(QWidget& widget, const std::function<void(TCanvas&)>& paint);

// ---------------------------------------------------------------- the rulers

class TWPCustomRuler : public TWPBasicRulerType {
public:
    TWPCustomRuler(TComponent* AOwner, QWidget* parent);
    ~TWPCustomRuler() override;
    std::string ClassName() const override { return "TWPCustomRuler"; }

    void SetEditor(TComponent* Control) override;
    // A bare engine: no edit control, so clicks and drags commit nothing.
    void SetEditor(TWPRTFTextInput* Engine);
    void SetScale(std::int32_t v) override;
    void SetIndents(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    void SetXOffset(std::int32_t) override {}
    void UpdateScale() override {}
    virtual void Resize() {}
    // Draws the whole ruler in widget pixels.
    virtual void Paint(TCanvas& Canvas) = 0;

    TWPRTFTextInput* Engine() const { return FEngine; }
    TTextHeader* Header() const { return FHeader; }
    TWPRulerEditor* Editor() const { return FEditor; }

    // Geometry, pixels (set by the rich-text component and by Resize).
    std::int32_t TextAreaLeft = 0, TextAreaWidth = 0;
    std::int32_t CellAreaLeft = 0, CellAreaWidth = 0;
    std::int32_t BandBottom = 0;
    std::int32_t TextAreaTop = 0, TextAreaHeight = 0;
    std::int32_t BandRight = 0;
    std::int32_t YOffset = 0;
    // A quarter of a unit in pixels: the markers' snapping grid.
    std::int32_t TickStep = 0;

    std::int32_t XOffset() const { return FXOffset; }
    std::int32_t Scale() const { return FScale; }
    TColor ColorRuler() const { return FColorRuler; }
    void SetColorRuler(TColor c);
    TColor ColorTextArea() const { return FColorTextArea; }
    // Black turns the labels white.
    void SetColorTextArea(TColor c);
    TColor ColorLabel() const { return FColorLabel; }
    void SetColorLabel(TColor c);
    TWPRulerUnit Units() const { return FUnits; }
    void SetUnits(TWPRulerUnit u);
    std::int32_t InnerBorder() const { return FInnerBorder; }
    // At least 3.
    void SetInnerBorder(std::int32_t v);
    TWPRulerDrawOptions DrawOptions() const { return FDrawOptions; }
    void SetDrawOptions(TWPRulerDrawOptions o);
    TFont& Font() { return FFont; }
    TColor Color() const { return FColor; }
    void SetColor(TColor c);
    TPanelBevel BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TPanelBevel b);

    // One unit (a centimetre or an inch) in pixels at the current scale.
    std::int32_t UnitPixels() const;
    void Invalidate() override { update(); }

    TMouseEvent OnMouseDown;
    TNotifyEvent OnResize;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    // The panel: its colour and its outer bevel.
    void PaintPanel(TCanvas& Canvas);
    void Detach();

    std::int32_t FXOffset = 0;
    std::int32_t FScale = 0;
    TColor FColorRuler = clBtnShadow, FColorTextArea = clWindow, FColorLabel = clBlack;
    TWPRulerUnit FUnits = wrCentimeter;
    std::int32_t FInnerBorder = 6;
    TWPRulerDrawOptions FDrawOptions = 0;
    TFont FFont;
    TColor FColor = clBtnFace;
    TPanelBevel FBevelOuter = bvRaised;

private:
    TWPRTFTextInput* FEngine = nullptr;
    TTextHeader* FHeader = nullptr;
    TWPRulerEditor* FEditor = nullptr;
    TComponent* FEditorComponent = nullptr;
    // The link to an edit control, made by the ruler for it.
    std::unique_ptr<TWPRulerEditor> FOwnedLink;
};

// ---------------------------------------------------------------- markers and selector

using TIndentMarkerKind = std::uint8_t;
constexpr TIndentMarkerKind imFirstIndent = 0;
constexpr TIndentMarkerKind imLeftIndent = 1;
constexpr TIndentMarkerKind imRightIndent = 2;
constexpr TIndentMarkerKind imRightBorder = 3;
constexpr TIndentMarkerKind imLeftBorder = 4;

// A marker dragged along the ruler. Its value is twips (the first-line value is relative to
// the left indent, as in the paragraph), kept in 32 bits so that a long drag at a low scale
// cannot wrap.
class TIndentMarker : public QWidget {
public:
    TIndentMarker(TWPRuler* ruler, TIndentMarkerKind kind);
    TIndentMarkerKind Kind() const { return FKind; }
    std::int32_t Value() const { return FValue; }
    virtual void SetValue(std::int32_t v);
    // Places the marker from its value.
    void UpdatePosition();
    // With wpKeepMarksVisible holds x inside the ruler and says so in Clipped.
    void ClampToRuler(std::int32_t& x);
    virtual void Paint(TCanvas& Canvas);

    // The drag, in marker coordinates; the tests call them with synthetic points.
    void MouseDown(TMouseButton Button, TShiftState Shift, std::int32_t X, std::int32_t Y);
    void MouseMove(TShiftState Shift, std::int32_t X, std::int32_t Y);
    void MouseUp(TMouseButton Button, TShiftState Shift, std::int32_t X, std::int32_t Y);

    bool Dragging() const { return FDragging; }
    bool MovingBoth() const { return FMovingBoth; }
    bool Clipped() const { return FClipped; }
    std::int32_t LastX() const { return FLastX; }
    TColor MarkerColor = clWindow;
    std::int32_t Left() const { return x(); }
    std::int32_t Top() const { return y(); }
    std::int32_t Width() const { return width(); }
    std::int32_t Height() const { return height(); }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    // The screen x of a point of the marker.
    std::int32_t ScreenX(std::int32_t X, std::int32_t Y) const;
    // Applies the marker's value to the text (flag: while dragging with wpUpdateAtOnce).
    void Commit(bool Flag);
    void MoveGuideLine();

    TWPRuler* FRuler;
    TIndentMarkerKind FKind;
    bool FDragging = false;
    std::int32_t FLastX = 0;
    std::int32_t FTop = 0;
    std::int32_t FValue = 0;
    bool FMovingBoth = false;
    bool FClipped = false;
    // The five markers' values at the press, to place them again when nothing is applied.
    std::array<std::int32_t, 5> FSaved{};
};

// A table-row edge: a raised grey bar.
class TBorderMarker : public TIndentMarker {
public:
    using TIndentMarker::TIndentMarker;
    void Paint(TCanvas& Canvas) override;
};

// The box at the ruler's left end that chooses the kind of stop a click adds.
class TNewTabkind : public QWidget {
public:
    explicit TNewTabkind(TWPRuler* ruler);
    void Paint(TCanvas& Canvas);
    // Steps the ruler's SelectedTabKind: left, right, centre, decimal, left again.
    void Click();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    TWPRuler* FRuler;
    bool FPressed = false;
};

// The horizontal ruler: scale, band over the text column or table cell, the paragraph's
// tab stops, three indent markers, two row-border markers and the tab-kind selector.
class TWPRuler : public TWPCustomRuler {
public:
    TWPRuler(TComponent* AOwner, QWidget* parent = nullptr);
    ~TWPRuler() override;
    std::string ClassName() const override { return "TWPRuler"; }

    void SetIndents(std::int32_t First, std::int32_t Left, std::int32_t Right, std::int32_t RowId) override;
    // Clamped to -30000 ... 30000.
    void SetXOffset(std::int32_t v) override;
    void UpdateScale() override;
    void Resize() override;
    void Paint(TCanvas& Canvas) override;
    // A click on the ruler at X: removes the stop of the current paragraph found there, or
    // adds one of the selected kind.
    void AddOrToggleTab(std::int32_t X);
    void MouseDown(TMouseButton Button, TShiftState Shift, std::int32_t X, std::int32_t Y);
    void PaintTabStops(TCanvas& Canvas, std::int32_t px, int kind, bool highlighted);

    TWPRulerOptions Options() const { return FOptions; }
    void SetOptions(TWPRulerOptions o);
    TColor ColorTabStop() const { return FColorTabStop; }
    void SetColorTabStop(TColor c);
    std::int32_t MarkerWidth() const;
    void SetMarkerWidth(std::int32_t w);
    TColor ColorMarker() const;
    void SetColorMarker(TColor c);
    std::uint8_t SelectedTabKind = 0;   // 0 left, 1 right, 2 centre, 3 decimal

    TIndentMarker& Marker(TIndentMarkerKind kind) const { return *FMarkers[kind]; }
    TNewTabkind& TabKindSelector() const { return *FSelector; }
    // Places the five markers from their values.
    void UpdateMarkers();

protected:
    void mousePressEvent(QMouseEvent* e) override;

private:
    TWPRulerOptions FOptions = wrShowTabStops | wpUseIntervalls | wpDrawIndentLine;
    TColor FColorTabStop = clBlack;
    TNewTabkind* FSelector = nullptr;
    // Indexed by kind.
    std::array<TIndentMarker*, 5> FMarkers{};
};

// The vertical ruler: a scale only, its numbers turned upwards.
class TWPVertRuler : public TWPCustomRuler {
public:
    TWPVertRuler(TComponent* AOwner, QWidget* parent = nullptr);
    std::string ClassName() const override { return "TWPVertRuler"; }
    void Resize() override;
    void Paint(TCanvas& Canvas) override;
};
