/*
 * Implements change tracking for fonts, pens and brushes. Each setter compares, stores, then
 * notifies, so a handler already sees the new value. Assign writes the fields directly and
 * notifies once at the end, which spares the handler half-copied states.
 */
#include "platform/core/Graphics.h"

#include "platform/core/Screen.h"
#include "platform/core/SysUtils.h"

namespace {
constexpr std::int32_t freshFontPoints = 8;
}

// The height is negative because the points measure the character, not the cell: at 144 pixels per
// inch, 8 points give -16.
TFont::TFont()
    : FName("MS Sans Serif"),
      FHeight(-MulDiv(freshFontPoints, Screen().PixelsPerInch, 72)),
      FPixelsPerInch(Screen().PixelsPerInch) {}

// OnChange is left out, so a copy starts without a handler. A new attribute has to be added here,
// in SameAs and in Assign.
TFont::TFont(const TFont& other)
    : FName(other.FName), FHeight(other.FHeight), FPixelsPerInch(other.FPixelsPerInch),
      FStyle(other.FStyle), FColor(other.FColor), FCharset(other.FCharset),
      FOrientation(other.FOrientation) {}

TFont& TFont::operator=(const TFont& other) {
    Assign(other);
    return *this;
}

void TFont::Changed() {
    if (OnChange) OnChange(*this);
}

void TFont::SetName(const std::string& name) {
    if (name == FName) return;
    FName = name;
    Changed();
}

void TFont::SetHeight(std::int32_t h) {
    if (h == FHeight) return;
    FHeight = h;
    Changed();
}

// Height -12 at 96 pixels per inch is 9 points; a positive cell height gives a negative size. The
// test avoids a division by zero.
std::int32_t TFont::Size() const {
    if (FPixelsPerInch <= 0) return 0;
    return -MulDiv(FHeight, 72, FPixelsPerInch);
}

// Goes through SetHeight, so a size that comes to the same height notifies nobody. A resolution of
// zero or less counts as 96.
void TFont::SetSize(std::int32_t points) {
    SetHeight(-MulDiv(points, FPixelsPerInch > 0 ? FPixelsPerInch : 96, 72));
}

// Size changes as a result: height -12 is 9 points at 96 but 6 points at 144.
void TFont::SetPixelsPerInch(std::int32_t ppi) {
    if (ppi == FPixelsPerInch) return;
    FPixelsPerInch = ppi;
    Changed();
}

void TFont::SetStyle(std::int32_t style) {
    if (style == FStyle) return;
    FStyle = style;
    Changed();
}

void TFont::SetColor(TColor c) {
    if (c == FColor) return;
    FColor = c;
    Changed();
}

void TFont::SetCharset(std::uint8_t cs) {
    if (cs == FCharset) return;
    FCharset = cs;
    Changed();
}

void TFont::SetOrientation(std::int32_t tenths) {
    if (tenths == FOrientation) return;
    FOrientation = tenths;
    Changed();
}

bool TFont::SameAs(const TFont& o) const {
    return FName == o.FName && FHeight == o.FHeight && FPixelsPerInch == o.FPixelsPerInch &&
           FStyle == o.FStyle && FColor == o.FColor && FCharset == o.FCharset &&
           FOrientation == o.FOrientation;
}

void TFont::Assign(const TFont& s) {
    // SameAs ignores OnChange, so fonts that differ only in their handlers count as equal.
    if (&s == this || SameAs(s)) return;
    FName = s.FName;
    FHeight = s.FHeight;
    FPixelsPerInch = s.FPixelsPerInch;
    FStyle = s.FStyle;
    FColor = s.FColor;
    FCharset = s.FCharset;
    FOrientation = s.FOrientation;
    Changed();
}

void TPen::SetColor(TColor c) {
    if (c == FColor) return;
    FColor = c;
    Changed();
}

void TPen::SetWidth(std::int32_t w) {
    if (w == FWidth) return;
    FWidth = w;
    Changed();
}

void TPen::SetStyle(TPenStyle s) {
    if (s == FStyle) return;
    FStyle = s;
    Changed();
}

void TPen::SetMode(TPenMode m) {
    if (m == FMode) return;
    FMode = m;
    Changed();
}

// Leaves OnChange alone, unlike a plain = on a pen, which would copy the handler too.
void TPen::Assign(const TPen& s) {
    if (&s == this) return;
    if (s.FColor == FColor && s.FWidth == FWidth && s.FStyle == FStyle && s.FMode == FMode) return;
    FColor = s.FColor;
    FWidth = s.FWidth;
    FStyle = s.FStyle;
    FMode = s.FMode;
    Changed();
}

void TBrush::SetColor(TColor c) {
    if (c == FColor) return;
    FColor = c;
    Changed();
}

void TBrush::SetStyle(TBrushStyle s) {
    if (s == FStyle) return;
    FStyle = s;
    Changed();
}

// As with pens, the target keeps its own handler, and that handler is the one called.
void TBrush::Assign(const TBrush& s) {
    if (&s == this) return;
    if (s.FColor == FColor && s.FStyle == FStyle) return;
    FColor = s.FColor;
    FStyle = s.FStyle;
    Changed();
}
