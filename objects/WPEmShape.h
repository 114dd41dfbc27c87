// The shape object: a drawn rectangle, rounded rectangle or ellipse in the text, with its
// own pen and brush over an optional background in Color. It has no window control and no
// HTML form; it travels in the object stream only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/WPObj.h"
#include "platform/core/Graphics.h"

enum TShapeType : std::uint8_t { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

class TWPOShape : public TWPObject {
public:
    explicit TWPOShape(TComponent* AOwner = nullptr);
    ~TWPOShape() override;
    std::string ClassName() const override { return "TWPOShape"; }
    // Color, Brush, Pen, Shape, Transparent after the object's own.
    const TPropertyTable& PublishedProperties() const override { return ClassProperties(); }
    static const TPropertyTable& ClassProperties();

    void Paint() override;

    TBrush& Brush() { return FBrush; }
    void SetBrush(const TBrush& Value) { FBrush.Assign(Value); }
    TPen& Pen() { return FPen; }
    void SetPen(const TPen& Value) { FPen.Assign(Value); }
    TShapeType Shape() const { return FShape; }
    void SetShape(TShapeType Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);

private:
    TBrush FBrush;
    TPen FPen;
    TShapeType FShape = stRectangle;
    bool FTransparent = false;
};
