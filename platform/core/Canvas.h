// The canvas: a drawing context with the classic device-context rules, over a device that
// works in pixels. Callers give logical coordinates; the canvas applies the mapping mode,
// the text alignment and current position, the background mode and the clip, and hands the
// device finished device-pixel calls.
//
// Conventions kept exactly, because the layout and painting code counts on them:
// - LineTo leaves its end point out; Rectangle, FillRect, Ellipse exclude right and bottom.
// - Logical -> device rounds to nearest: d = round((l - windowOrg) * viewportExt / windowExt)
//   + viewportOrg. MM_ISOTROPIC keeps a logical unit physically equal on both axes (each
//   axis at the device's own pixels per inch), taking the smaller of the two scales.
// - Fonts are measured at their device size and the results scaled back to logical units;
//   text is placed character by character from advance arrays, never kerned.
// - A mode with a negative extent flips coordinates only; text stays upright.
// - The clip is held in device pixels: changing the mapping later does not move it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/CanvasDevice.h"
#include "platform/core/Graphics.h"
#include "platform/core/Types.h"

class TBitmap;
class TGraphic;

// Mapping modes.
constexpr int MM_TEXT = 1;
constexpr int MM_ISOTROPIC = 7;
constexpr int MM_ANISOTROPIC = 8;

// Text alignment, a mask: one horizontal value, one vertical value, and the update flag.
constexpr std::uint32_t TA_NOUPDATECP = 0;
constexpr std::uint32_t TA_UPDATECP = 1;
constexpr std::uint32_t TA_LEFT = 0;
constexpr std::uint32_t TA_RIGHT = 2;
constexpr std::uint32_t TA_CENTER = 6;
constexpr std::uint32_t TA_TOP = 0;
constexpr std::uint32_t TA_BOTTOM = 8;
constexpr std::uint32_t TA_BASELINE = 24;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// ExtTextOut options.
constexpr std::uint32_t ETO_OPAQUE = 0x2;
constexpr std::uint32_t ETO_CLIPPED = 0x4;

class TCanvas {
public:
    // The canvas owns the device.
    explicit TCanvas(std::unique_ptr<TCanvasDevice> device);
    // The device stays the caller's and must outlive the canvas.
    explicit TCanvas(TCanvasDevice& device);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TCanvasDevice& Device() { return *FDevice; }

    // ------------------------------------------------------------ attributes
    // Changing the brush sets the background colour to its colour and the background mode
    // to OPAQUE (solid) or TRANSPARENT (clear); SetBkMode and SetBkColor afterwards win.
    TFont& Font() { return FFont; }
    TPen& Pen() { return FPen; }
    TBrush& Brush() { return FBrush; }
    int GetBkMode() const { return FBkMode; }
    int SetBkMode(int mode);           // answers the previous mode
    TColor GetBkColor() const { return FBkColor; }
    TColor SetBkColor(TColor c);
    std::uint32_t GetTextAlign() const { return FTextAlign; }
    std::uint32_t SetTextAlign(std::uint32_t flags);   // answers the previous flags
    // Raster operation of CopyRect (SRCCOPY unless set).
    std::uint32_t CopyMode() const { return FCopyMode; }
    void SetCopyMode(std::uint32_t rop) { FCopyMode = rop; }

    // ------------------------------------------------------------ mapping
    int GetMapMode() const { return FMapMode; }
    int SetMapMode(int mode);          // answers the previous mode, 0 for an unknown one
    // Extents are ignored in MM_TEXT and a zero extent is refused (false), as the system does.
    bool SetWindowExtEx(std::int32_t x, std::int32_t y, TSize* previous = nullptr);
    bool SetViewportExtEx(std::int32_t x, std::int32_t y, TSize* previous = nullptr);
    bool SetWindowOrgEx(std::int32_t x, std::int32_t y, TPoint* previous = nullptr);
    bool SetViewportOrgEx(std::int32_t x, std::int32_t y, TPoint* previous = nullptr);
    TSize GetWindowExt() const;
    TSize GetViewportExt() const;      // the effective one (adjusted in MM_ISOTROPIC)
    TPoint GetWindowOrg() const { return FWindowOrg; }
    TPoint GetViewportOrg() const { return FViewportOrg; }
    void LPtoDP(TPoint* points, int count) const;
    void DPtoLP(TPoint* points, int count) const;
    TPoint LPtoDP(TPoint p) const;
    TPoint DPtoLP(TPoint p) const;
    TRect LPtoDP(const TRect& r) const;   // normalised: Left <= Right, Top <= Bottom
    TRect DPtoLP(const TRect& r) const;

    // ------------------------------------------------------------ device information
    std::int32_t GetDeviceCaps(int index) const { return FDevice->GetDeviceCaps(index); }

    // ------------------------------------------------------------ clip
    // The clip rectangle in logical units (converted to device pixels now), or none.
    void SetClipRect(const TRect& r);
    void RemoveClip();
    bool HasClip() const { return FHasClip; }
    // The bounding box of what may be drawn, in logical units: the clip, or the whole device.
    TRect ClipRect() const;

    // ------------------------------------------------------------ lines and figures
    void MoveTo(std::int32_t x, std::int32_t y);
    void LineTo(std::int32_t x, std::int32_t y);
    TPoint PenPos() const { return FPenPos; }
    // False when the device cannot report it (a metafile).
    bool GetCurrentPositionEx(TPoint& p) const;
    void Polyline(const TPoint* points, int count);
    void Polyline(const std::vector<TPoint>& points) { Polyline(points.data(), static_cast<int>(points.size())); }
    void Polygon(const TPoint* points, int count);
    void Polygon(const std::vector<TPoint>& points) { Polygon(points.data(), static_cast<int>(points.size())); }
    void Rectangle(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void RoundRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::int32_t cw, std::int32_t ch);
    void Ellipse(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b);
    void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
    // With the brush; a clear brush fills nothing.
    void FillRect(const TRect& r);
    // A one-pixel frame in the brush colour.
    void FrameRect(const TRect& r);
    // PATCOPY fills with the brush, DSTINVERT inverts; other operations are ignored.
    void PatBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t rop);

    // ------------------------------------------------------------ text (code-page bytes)
    // At (x, y), or at the current position under TA_UPDATECP, as the alignment says.
    void TextOut(std::int32_t x, std::int32_t y, std::string_view text);
    // options: ETO_OPAQUE fills rect with the background colour first; ETO_CLIPPED clips to
    // rect. dx: logical advance of each byte; without it the font's own widths.
    void ExtTextOut(std::int32_t x, std::int32_t y, std::uint32_t options, const TRect* rect,
                    std::string_view text, const std::int32_t* dx = nullptr);
    // Clipped to r; the background is filled from the brush unless the brush is clear.
    void TextRect(const TRect& r, std::int32_t x, std::int32_t y, std::string_view text);
    TSize TextExtent(std::string_view text);
    std::int32_t TextWidth(std::string_view text) { return TextExtent(text).cx; }
    std::int32_t TextHeight(std::string_view text) { return TextExtent(text).cy; }
    // UTF-8 text for the few characters the code page lacks (the pilcrow of paragraph marks).
    void TextOutW(std::int32_t x, std::int32_t y, std::string_view utf8);
    void ExtTextOutW(std::int32_t x, std::int32_t y, std::uint32_t options, const TRect* rect,
                     std::string_view utf8, const std::int32_t* dx = nullptr);
    std::int32_t TextWidthW(std::string_view utf8);

    // ------------------------------------------------------------ measuring (logical units)
    bool GetTextMetrics(TTextMetric& tm);
    // Widths of codes first..last (0..255) in one device call; false when the device cannot.
    bool GetCharWidth32(int first, int last, std::int32_t* widths);
    bool GetTextExtentPoint32(std::string_view text, TSize& size);

    // ------------------------------------------------------------ pictures
    // Block transfers copy pixels as opaque. SRCCOPY copies, DSTINVERT inverts the
    // destination, other operations are ignored. The source rectangle is clipped to the
    // bitmap first (the destination shrinks with it), so no pixel is read from outside.
    void BitBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const TBitmap& src,
                std::int32_t sx, std::int32_t sy, std::uint32_t rop);
    void StretchBlt(const TRect& dst, const TBitmap& src, const TRect& srcRect, std::uint32_t rop);
    // With CopyMode.
    void CopyRect(const TRect& dst, const TBitmap& src, const TRect& srcRect);
    // A graphic at its own size, or stretched into dst; the graphic decides how it blends.
    void Draw(std::int32_t x, std::int32_t y, const TGraphic& graphic);
    void StretchDraw(const TRect& dst, const TGraphic& graphic);

    // ------------------------------------------------------------ scrolling
    // Moves the pixels of scroll (logical units) by (dx, dy) device pixels, nothing outside
    // clip (the scroll rectangle when null) is touched; uncovered gets the bounding
    // rectangle left without pixels, in logical units. False when the device cannot scroll.
    bool ScrollDC(std::int32_t dx, std::int32_t dy, const TRect& scroll, const TRect* clip, TRect* uncovered);

private:
    void InitState();
    void UpdateIsotropic();
    std::int32_t MapX(std::int64_t x) const;
    std::int32_t MapY(std::int64_t y) const;
    std::int32_t UnmapX(std::int64_t x) const;
    std::int32_t UnmapY(std::int64_t y) const;
    std::int32_t ScaleLengthX(std::int64_t w) const;   // logical length -> device, rounded
    std::int32_t ScaleLengthY(std::int64_t h) const;
    std::int32_t UnscaleLengthX(std::int64_t w) const; // device length -> logical, rounded
    std::int32_t UnscaleLengthY(std::int64_t h) const;
    TDeviceFont DeviceFont() const;
    const TDrawState& State();
    bool DeviceWidths(const TDeviceFont& f, const std::array<std::int32_t, 256>*& widths);
    bool DeviceMetrics(const TDeviceFont& f, TTextMetric& tm);
    void OutputText(std::int32_t x, std::int32_t y, std::uint32_t options, const TRect* rect,
                    std::string_view text, bool utf8, const std::int32_t* dx);
    void StretchCopy(const TRect& dstDevice, const TBitmap& src, TRect srcRect, std::uint32_t rop, bool blend);
    class TRenderer;

    std::unique_ptr<TCanvasDevice> FOwned;
    TCanvasDevice* FDevice;

    TFont FFont;
    TPen FPen;
    TBrush FBrush;
    int FBkMode = OPAQUE;
    TColor FBkColor = clWhite;
    std::uint32_t FTextAlign = TA_LEFT | TA_TOP | TA_NOUPDATECP;
    std::uint32_t FCopyMode = SRCCOPY;

    int FMapMode = MM_TEXT;
    TPoint FWindowOrg, FViewportOrg;
    TSize FWindowExt{1, 1}, FViewportExt{1, 1};   // as set
    TSize FViewportExtUsed{1, 1};                 // after the isotropic adjustment

    bool FHasClip = false;
    TRect FClip;                                  // device pixels

    TPoint FPenPos;

    TDrawState FState;

    // Device widths and metrics of the last font measured.
    bool FWidthsValid = false;
    bool FWidthsOk = false;
    TDeviceFont FWidthsFont;
    std::array<std::int32_t, 256> FWidths{};
    bool FMetricsValid = false;
    bool FMetricsOk = false;
    TDeviceFont FMetricsFont;
    TTextMetric FMetrics;
};

// How TBitmap::Canvas() gets its device: the Qt layer installs a device that draws into the
// bitmap's pixels, test mains install a recording device.
using TBitmapDeviceFactory = std::function<std::unique_ptr<TCanvasDevice>(TBitmap&)>;
void SetBitmapDeviceFactory(TBitmapDeviceFactory factory);
// Raises Exception when no factory is installed.
std::unique_ptr<TCanvasDevice> CreateBitmapDevice(TBitmap& bitmap);
