// The shape object: its picture and its published properties.
#include "objects/WPEmShape.h"

#include <algorithm>

#include "platform/core/Canvas.h"
#include "platform/core/Filer.h"

// SetPen and SetBrush don't call Changed() themselves, so repainting after a pen or brush edit,
// including one made through Pen() or Brush(), depends on these two callbacks.
TWPOShape::TWPOShape(TComponent* AOwner) : TWPObject(AOwner) {
    FPen.OnChange = [this](TPen&) { Changed(); };
    FBrush.OnChange = [this](TBrush&) { Changed(); };
}

// The callbacks capture this, so they are dropped before the members and the base class are torn
// down; a late notification would otherwise call Changed() on a half-destroyed object.
TWPOShape::~TWPOShape() {
    FPen.OnChange = nullptr;
    FBrush.OnChange = nullptr;
}

void TWPOShape::SetShape(TShapeType Value) {
    if (Value == FShape) return;
    FShape = Value;
    Changed();
}

// Unlike SetShape, this calls Changed() even when the value stays the same.
void TWPOShape::SetTransparent(bool Value) {
    FTransparent = Value;
    Changed();
}

void TWPOShape::Paint() {
    if (!Canvas) return;
    TCanvas& canvas = *Canvas;
    const TRect r = CanvasRect;
    // The background borrows the canvas brush, so it must be filled before FBrush is assigned
    // below; in the other order the figure would be filled with Color().
    if (!FTransparent) {
        canvas.Brush().SetStyle(bsSolid);
        canvas.Brush().SetColor(Color());
        canvas.FillRect(r);
    }
    canvas.Pen().Assign(FPen);
    canvas.Brush().Assign(FBrush);
    // The figure lies inside the rectangle whatever the pen's width: its outline is
    // centred on the figure's edge.
    const std::int64_t p = std::max(0, FPen.Width());
    // The edge moves in by half the pen width on each side. With Left 0, Right 100 and a pen of 4,
    // x is 2 and w is 97, so the figure runs from 2 to 99.
    std::int64_t x = r.Left + p / 2;
    std::int64_t y = r.Top + p / 2;
    std::int64_t w = static_cast<std::int64_t>(r.Right) - r.Left - p + 1;
    std::int64_t h = static_cast<std::int64_t>(r.Bottom) - r.Top - p + 1;
    // A pen of width 0 gets the same figure as one of width 1: for 0 to 100 both give w = 100.
    if (p == 0) {
        --w;
        --h;
    }
    const std::int64_t s = std::min(w, h);
    // These three shapes use the shorter side for both directions and are centred in what is left:
    // with w 200 and h 100, x moves right by 50 and both sides become 100.
    if (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle) {
        x += (w - s) / 2;
        y += (h - s) / 2;
        w = h = s;
    }
    const auto l = static_cast<std::int32_t>(x);
    const auto t = static_cast<std::int32_t>(y);
    const auto rr = static_cast<std::int32_t>(x + w);
    const auto b = static_cast<std::int32_t>(y + h);
    switch (FShape) {
        case stRectangle:
        case stSquare:
            canvas.Rectangle(l, t, rr, b);
            break;
        case stRoundRect:
        case stRoundSquare:
            // The corner size follows the shorter side, so a figure 200 by 100 gets 25 in both
            // directions and the corners stay evenly round.
            canvas.RoundRect(l, t, rr, b, static_cast<std::int32_t>(s / 4), static_cast<std::int32_t>(s / 4));
            break;
        case stEllipse:
        case stCircle:
            canvas.Ellipse(l, t, rr, b);
            break;
    }
}

const TPropertyTable& TWPOShape::ClassProperties() {
    // The table is built once, on the first call, and starts from the base class table.
    static const TPropertyTable table = [] {
        TPropertyTable t(&TWPObject::ClassProperties());
        auto shape = t.Publish<TWPOShape>();
        shape.Color("Color", [](const TWPOShape& o) { return o.Color(); }, [](TWPOShape& o, TColor v) { o.SetColor(v); },
                    clWindow);
        // The getter returns a reference to the member, so the nested properties read and write
        // the shape's own brush in place. A style number other than bsClear is taken as bsSolid.
        shape.Nested<TBrush>("Brush", [](TWPOShape& o) -> TBrush& { return o.FBrush; })
            .Color("Color", [](const TBrush& b) { return b.Color(); }, [](TBrush& b, TColor v) { b.SetColor(v); }, clWhite)
            .Enumeration("Style", MakeIdentList({"bsSolid", "bsClear"}), [](const TBrush& b) { return static_cast<int>(b.Style()); },
                         [](TBrush& b, int v) { b.SetStyle(v == bsClear ? bsClear : bsSolid); }, bsSolid);
        shape.Nested<TPen>("Pen", [](TWPOShape& o) -> TPen& { return o.FPen; })
            .Color("Color", [](const TPen& p) { return p.Color(); }, [](TPen& p, TColor v) { p.SetColor(v); }, clBlack)
            .Enumeration("Mode", MakeIdentList({"pmCopy", "pmNot"}), [](const TPen& p) { return static_cast<int>(p.Mode()); },
                         [](TPen& p, int v) { p.SetMode(v == pmNot ? pmNot : pmCopy); }, pmCopy)
            .Enumeration("Style", MakeIdentList({"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear"}),
                         [](const TPen& p) { return static_cast<int>(p.Style()); },
                         [](TPen& p, int v) { p.SetStyle(v >= psSolid && v <= psClear ? static_cast<TPenStyle>(v) : psSolid); },
                         psSolid)
            // A negative width from a file draws as width 0.
            .Integer("Width", [](const TPen& p) { return p.Width(); }, [](TPen& p, std::int32_t v) { p.SetWidth(std::max(0, v)); }, 1);
        // The getter passes the bare ordinal, so the names must stay in the order of TShapeType. A
        // number outside the enumeration becomes stRectangle before the cast.
        shape.Enumeration("Shape", MakeIdentList({"stRectangle", "stSquare", "stRoundRect", "stRoundSquare", "stEllipse", "stCircle"}),
                          [](const TWPOShape& o) { return static_cast<int>(o.Shape()); },
                          [](TWPOShape& o, int v) { o.SetShape(v >= stRectangle && v <= stCircle ? static_cast<TShapeType>(v) : stRectangle); },
                          stRectangle)
            .Boolean("Transparent", [](const TWPOShape& o) { return o.Transparent(); }, [](TWPOShape& o, bool v) { o.SetTransparent(v); },
                     false);
        return t;
    }();
    return table;
}
