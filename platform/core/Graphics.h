// Fonts, pens and brushes: the drawing attributes a canvas holds. Setters change and notify
// only when the value differs, so code that sets the same font for every run costs nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Types.h"

// ---------------------------------------------------------------- fonts

// Font styles, a mask.
constexpr std::int32_t fsBold = 0x1;
constexpr std::int32_t fsItalic = 0x2;
constexpr std::int32_t fsUnderline = 0x4;
constexpr std::int32_t fsStrikeOut = 0x8;

// Character sets are attributes only: glyphs come from the font system's fallback.
constexpr std::uint8_t ANSI_CHARSET = 0;
constexpr std::uint8_t DEFAULT_CHARSET = 1;
constexpr std::uint8_t SYMBOL_CHARSET = 2;
constexpr std::uint8_t THAI_CHARSET = 222;

class TFont {
public:
    // A fresh font is "MS Sans Serif", 8 points, black, at the screen's pixels per inch.
    TFont();
    TFont(const TFont& other);
    TFont& operator=(const TFont& other);   // Assign; the target keeps its OnChange

    const std::string& Name() const { return FName; }
    void SetName(const std::string& name);
    // Negative: character height (em) in the canvas's logical units; positive: cell height.
    std::int32_t Height() const { return FHeight; }
    void SetHeight(std::int32_t h);
    // Points, derived from Height and PixelsPerInch: -MulDiv(Height, 72, PixelsPerInch).
    std::int32_t Size() const;
    void SetSize(std::int32_t points);
    // Used only for Size <-> Height; changing it keeps Height.
    std::int32_t PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(std::int32_t ppi);
    std::int32_t Style() const { return FStyle; }
    void SetStyle(std::int32_t style);
    TColor Color() const { return FColor; }
    void SetColor(TColor c);
    std::uint8_t Charset() const { return FCharset; }
    void SetCharset(std::uint8_t cs);
    // Angle of the base line in tenths of a degree, counter-clockwise (900: text runs upwards).
    std::int32_t Orientation() const { return FOrientation; }
    void SetOrientation(std::int32_t tenths);

    // Copies every attribute, pixels per inch included; one OnChange when anything differed.
    void Assign(const TFont& source);
    bool SameAs(const TFont& other) const;

    std::function<void(TFont&)> OnChange;

private:
    void Changed();
    std::string FName;
    std::int32_t FHeight;
    std::int32_t FPixelsPerInch;
    std::int32_t FStyle = 0;
    TColor FColor = clWindowText;
    std::uint8_t FCharset = DEFAULT_CHARSET;
    std::int32_t FOrientation = 0;
};

// ---------------------------------------------------------------- pens and brushes

enum TPenStyle : std::int32_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
// pmNot inverts whatever the pen (and the brush of a filled figure) covers; drawing twice
// restores. Devices without pixels to invert (printers, PDF) skip such drawing.
enum TPenMode : std::int32_t { pmCopy, pmNot };
enum TBrushStyle : std::int32_t { bsSolid, bsClear };

class TPen {
public:
    TColor Color() const { return FColor; }
    void SetColor(TColor c);
    // Logical units; the device draws at least one pixel. Styles other than solid apply to
    // one-pixel pens only: a wider styled pen draws solid.
    std::int32_t Width() const { return FWidth; }
    void SetWidth(std::int32_t w);
    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle s);
    TPenMode Mode() const { return FMode; }
    void SetMode(TPenMode m);
    void Assign(const TPen& source);

    std::function<void(TPen&)> OnChange;

private:
    void Changed() { if (OnChange) OnChange(*this); }
    TColor FColor = clBlack;
    std::int32_t FWidth = 1;
    TPenStyle FStyle = psSolid;
    TPenMode FMode = pmCopy;
};

class TBrush {
public:
    TColor Color() const { return FColor; }
    void SetColor(TColor c);
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle s);
    void Assign(const TBrush& source);

    std::function<void(TBrush&)> OnChange;

private:
    void Changed() { if (OnChange) OnChange(*this); }
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
};
