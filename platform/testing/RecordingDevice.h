// A canvas device for tests: fixed, documented font metrics and a list of every drawing
// call in device pixels, so that layout and painting can be checked as numbers.
//
// Metrics, whatever the font (unless ScaleWithFont):
//   cell height 16, ascent 13, descent 3, internal and external leading 0;
//   widths per byte (DefaultCharWidth): codes below 32 and the Thai combining marks 0,
//   blank 4, 'A'..'Z' 10, every other code 8.
// ScaleWithFont multiplies every metric and width by |font height| / 16, rounded, so that
// fonts of different sizes measure differently (a height of 0 counts as 16).
// Capabilities: a display (DT_RASDISPLAY), 96 pixels per inch, 800 x 600 pixels, no
// physical offsets; each can be set.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/core/CanvasDevice.h"

class TBitmap;

enum class TDrawKind { FillRect, InvertRect, Polyline, Polygon, Rectangle, RoundRect, Ellipse, Text, Bitmap, Scroll };

// One recorded call; only the fields of its kind are filled.
struct TDrawCall {
    TDrawKind Kind = TDrawKind::FillRect;
    TDrawState State;
    std::vector<TPoint> Points;   // Polyline, Polygon
    TRect Rect;                   // the figure; the destination of Bitmap; the moved area of Scroll
    TColor Color = 0;             // FillRect
    TSize Corner;                 // RoundRect
    // Text
    TPoint Origin;
    std::string Text;
    bool Utf8 = false;
    std::vector<std::int32_t> Advances;
    bool Opaque = false;
    TRect OpaqueRect;
    TColor BkColor = 0;
    bool Clipped = false;
    TRect ClipRect;
    // Bitmap
    TRect SourceRect;
    bool Blend = false;
    TSize BitmapSize;
    // Scroll
    TPoint Delta;
    TRect ScrollClip;
    TRect Uncovered;

    // Sum of Advances: the run's width in device pixels.
    std::int32_t Width() const;
};

class TRecordingDevice : public TCanvasDevice {
public:
    TRecordingDevice();

    static std::int32_t DefaultCharWidth(unsigned char c);

    // ------------------------------------------------------------ set-up
    void SetTechnology(std::int32_t t) { SetDeviceCaps(TECHNOLOGY, t); }
    void SetPixelsPerInch(std::int32_t x, std::int32_t y);
    // Drawable size; the physical size follows unless set afterwards.
    void SetSize(std::int32_t w, std::int32_t h);
    void SetDeviceCaps(int index, std::int32_t value) { FCaps[index] = value; }
    void SetCharWidth(unsigned char c, std::int32_t w) { FWidths[c] = w; }
    void SetMetrics(std::int32_t height, std::int32_t ascent, std::int32_t externalLeading);
    bool ScaleWithFont = false;
    // Make the measuring calls answer "cannot", as a metafile does.
    bool FailCharWidths = false;
    bool FailTextMetrics = false;
    bool FailTextExtent = false;
    bool FailPosition = false;
    // False: ScrollRect answers that this device cannot move pixels.
    bool CanScroll = true;

    // ------------------------------------------------------------ what happened
    const std::vector<TDrawCall>& Calls() const { return FCalls; }
    std::vector<TDrawCall> CallsOf(TDrawKind kind) const;
    // Every text output, joined, in the order drawn.
    std::string AllText() const;
    void Clear();
    int CharWidthCalls = 0;
    int TextMetricCalls = 0;
    int TextExtentCalls = 0;

    // ------------------------------------------------------------ the device
    std::int32_t GetDeviceCaps(int index) const override;
    bool GetTextMetrics(const TDeviceFont& font, TTextMetric& tm) override;
    bool GetCharWidths(const TDeviceFont& font, int first, int last, std::int32_t* widths) override;
    bool GetTextExtent(const TDeviceFont& font, std::string_view text, bool utf8, TSize& size) override;
    bool CanReportPosition() const override { return !FailPosition; }
    void FillRect(const TDrawState& s, const TRect& r, TColor color) override;
    void InvertRect(const TDrawState& s, const TRect& r) override;
    void Polyline(const TDrawState& s, const TPoint* points, int count) override;
    void Polygon(const TDrawState& s, const TPoint* points, int count) override;
    void Rectangle(const TDrawState& s, const TRect& r) override;
    void RoundRect(const TDrawState& s, const TRect& r, std::int32_t cw, std::int32_t ch) override;
    void Ellipse(const TDrawState& s, const TRect& r) override;
    void TextOut(const TDrawState& s, const TTextRun& run) override;
    void DrawBitmap(const TDrawState& s, const TRect& dst, const TBitmap& bitmap, const TRect& src, bool blend) override;
    bool ScrollRect(std::int32_t dx, std::int32_t dy, const TRect& rect, const TRect& clip, TRect& uncovered) override;

private:
    std::int32_t Scaled(const TDeviceFont& font, std::int32_t v) const;
    TDrawCall& Add(TDrawKind kind, const TDrawState& s);

    std::map<int, std::int32_t> FCaps;
    std::array<std::int32_t, 256> FWidths{};
    std::int32_t FHeight = 16, FAscent = 13, FLeading = 0;
    std::vector<TDrawCall> FCalls;
};

// Bitmap canvases in tests record instead of drawing; their size follows the bitmap.
void InstallRecordingBitmapDevices();
