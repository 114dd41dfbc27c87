// The small interface a canvas draws through. Everything here is in device pixels: the
// canvas has already applied its mapping mode, alignment and current position, so a device
// only puts pixels (or records what it was asked to do) and measures fonts at device size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Graphics.h"
#include "platform/core/Types.h"

class TBitmap;

// ---------------------------------------------------------------- device capabilities

// Indexes for GetDeviceCaps.
constexpr int TECHNOLOGY = 2;
constexpr int HORZRES = 8;          // drawable width in pixels
constexpr int VERTRES = 10;         // drawable height in pixels
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int PHYSICALWIDTH = 110;  // whole sheet, printers
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;  // unprintable margin left of the drawable area
constexpr int PHYSICALOFFSETY = 113;

// Values of TECHNOLOGY.
constexpr int DT_PLOTTER = 0;
constexpr int DT_RASDISPLAY = 1;
constexpr int DT_RASPRINTER = 2;
constexpr int DT_METAFILE = 5;

// Raster operations of block transfers.
constexpr std::uint32_t SRCCOPY = 0x00CC0020;
constexpr std::uint32_t PATCOPY = 0x00F00021;
constexpr std::uint32_t DSTINVERT = 0x00550009;

// ---------------------------------------------------------------- state handed to devices

struct TDeviceFont {
    std::string Name;
    std::int32_t Height = 0;       // pixels: negative = character height, positive = cell height
    std::int32_t Style = 0;        // fs* mask
    std::uint8_t Charset = DEFAULT_CHARSET;
    std::int32_t Orientation = 0;  // tenths of a degree, counter-clockwise
    friend bool operator==(const TDeviceFont&, const TDeviceFont&) = default;
};

struct TDevicePen {
    TColor Color = clBlack;
    std::int32_t Width = 1;        // at least 1
    TPenStyle Style = psSolid;     // never a dash pattern when Width > 1
    TPenMode Mode = pmCopy;
    friend bool operator==(const TDevicePen&, const TDevicePen&) = default;
};

struct TDeviceBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
    friend bool operator==(const TDeviceBrush&, const TDeviceBrush&) = default;
};

// What every drawing call draws with. Colours are as the program set them (system colours
// unresolved); devices resolve them with ColorToRGB.
struct TDrawState {
    TDevicePen Pen;
    TDeviceBrush Brush;
    TDeviceFont Font;
    TColor TextColor = clBlack;
    bool HasClip = false;
    TRect Clip;                    // when HasClip: nothing outside is touched
};

struct TTextMetric {
    std::int32_t Height = 0;       // ascent + descent
    std::int32_t Ascent = 0;
    std::int32_t Descent = 0;
    std::int32_t InternalLeading = 0;
    std::int32_t ExternalLeading = 0;
    std::int32_t AveCharWidth = 0;
    std::int32_t MaxCharWidth = 0;
};

// One text output. Origin is the left end of the base line; character i is drawn at
// Origin + (sum of Advances[0..i-1]) along the base line, which turns with the font's
// Orientation. Opaque fills OpaqueRect with BkColor before the glyphs, which are always
// drawn transparently; Clipped limits the glyphs (and the fill) to ClipRect as well as to
// the state's clip.
struct TTextRun {
    TPoint Origin;
    std::string_view Text;             // code-page bytes, or UTF-8 when Utf8
    bool Utf8 = false;
    const std::int32_t* Advances = nullptr;  // one per byte (per code point when Utf8)
    bool Opaque = false;
    TRect OpaqueRect;
    TColor BkColor = clWhite;
    bool Clipped = false;
    TRect ClipRect;
};

// ---------------------------------------------------------------- the device

class TCanvasDevice {
public:
    virtual ~TCanvasDevice() = default;

    virtual std::int32_t GetDeviceCaps(int index) const = 0;

    // Measuring at device size. False: this device cannot answer (a metafile, say), and the
    // caller falls back on other information.
    virtual bool GetTextMetrics(const TDeviceFont& font, TTextMetric& tm) = 0;
    // Advance widths of the codes first..last into widths[0..last-first].
    virtual bool GetCharWidths(const TDeviceFont& font, int first, int last, std::int32_t* widths) = 0;
    // Width and height of a text as one output of its characters (never kerned).
    virtual bool GetTextExtent(const TDeviceFont& font, std::string_view text, bool utf8, TSize& size) = 0;
    // Whether the current position can be read back from this device.
    virtual bool CanReportPosition() const { return true; }

    // Solid fill of [Left, Right) x [Top, Bottom) in one colour; the pen mode plays no part.
    virtual void FillRect(const TDrawState& s, const TRect& r, TColor color) = 0;
    // Inverts every pixel of the rectangle (skipped where there are no pixels to invert).
    virtual void InvertRect(const TDrawState& s, const TRect& r) = 0;
    // Connected segments with the pen; the last point is not drawn.
    virtual void Polyline(const TDrawState& s, const TPoint* points, int count) = 0;
    // Closed figure, filled with the brush (alternate rule) and outlined with the pen.
    virtual void Polygon(const TDrawState& s, const TPoint* points, int count) = 0;
    // Outline on the border pixels of [Left, Right) x [Top, Bottom), inside filled with the
    // brush. With a clear pen the canvas has already shrunk the rectangle by one pixel on the
    // right and bottom, so the fill alone covers what the outline would have framed.
    virtual void Rectangle(const TDrawState& s, const TRect& r) = 0;
    virtual void RoundRect(const TDrawState& s, const TRect& r, std::int32_t cornerWidth, std::int32_t cornerHeight) = 0;
    virtual void Ellipse(const TDrawState& s, const TRect& r) = 0;
    virtual void TextOut(const TDrawState& s, const TTextRun& run) = 0;
    // Copies src of the bitmap (already clipped to it) stretched onto dst. With blend the
    // pixels are mixed by their alpha; without, they are copied as opaque.
    virtual void DrawBitmap(const TDrawState& s, const TRect& dst, const TBitmap& bitmap, const TRect& src, bool blend) = 0;

    // Moves the pixels of rect by (dx, dy), touching nothing outside clip, and reports the
    // bounding rectangle of what was left uncovered. False: the device cannot move pixels
    // (the caller repaints instead).
    virtual bool ScrollRect(std::int32_t dx, std::int32_t dy, const TRect& rect, const TRect& clip, TRect& uncovered) {
        (void)dx; (void)dy; (void)rect; (void)clip; (void)uncovered;
        return false;
    }
};

// Measures nothing and draws nowhere: a raster display at 96 pixels per inch unless a
// subclass reports other capabilities. Stands in where no real device exists.
class TNullCanvasDevice : public TCanvasDevice {
public:
    std::int32_t GetDeviceCaps(int index) const override { return index == TECHNOLOGY ? DT_RASDISPLAY : 96; }
    bool GetTextMetrics(const TDeviceFont&, TTextMetric&) override { return false; }
    bool GetCharWidths(const TDeviceFont&, int, int, std::int32_t*) override { return false; }
    bool GetTextExtent(const TDeviceFont&, std::string_view, bool, TSize&) override { return false; }
    void FillRect(const TDrawState&, const TRect&, TColor) override {}
    void InvertRect(const TDrawState&, const TRect&) override {}
    void Polyline(const TDrawState&, const TPoint*, int) override {}
    void Polygon(const TDrawState&, const TPoint*, int) override {}
    void Rectangle(const TDrawState&, const TRect&) override {}
    void RoundRect(const TDrawState&, const TRect&, std::int32_t, std::int32_t) override {}
    void Ellipse(const TDrawState&, const TRect&) override {}
    void TextOut(const TDrawState&, const TTextRun&) override {}
    void DrawBitmap(const TDrawState&, const TRect&, const TBitmap&, const TRect&, bool) override {}
};

// Bounding rectangle of the part of (rect clipped to clip) that scrolling rect by (dx, dy)
// leaves without new pixels. Shared by the devices so they all report the same rectangle.
TRect ScrolledOutRect(std::int32_t dx, std::int32_t dy, const TRect& rect, const TRect& clip) noexcept;

// Thai combining marks of the code page: no advance of their own, drawn over the character
// before them.
constexpr bool IsThaiCombiningByte(unsigned char c) noexcept {
    return c == 0xD1 || (c >= 0xD4 && c <= 0xDA) || (c >= 0xE7 && c <= 0xEE);
}
