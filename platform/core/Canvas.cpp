/*
 * Turns drawing calls in logical coordinates into calls on a device that works in pixels. A
 * typical call maps its points or rectangle, drops empty figures, collects pen, brush, font and
 * clip into one shared state record and hands both to the device. Text output also works out
 * per-character advances, alignment and background before it reaches the device, and bitmap copies
 * go through one routine that trims the source. The mapping is held as window and viewport origins
 * and extents; the clip is held in device pixels, the current position in logical units.
 */
#include "platform/core/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/core/Bitmap.h"
#include "platform/core/Graphic.h"
#include "platform/core/SysUtils.h"

namespace {

// a * b / c rounded to nearest, halves away from zero, saturated to 32 bits.
std::int32_t scaleRound(std::int64_t a, std::int64_t b, std::int64_t c) {
    // A zero divisor yields 0 instead of trapping, so a degenerate extent collapses coordinates
    // onto the origin.
    if (c == 0) return 0;
    __int128 p = static_cast<__int128>(a) * b;
    bool negative = (p < 0) != (c < 0);
    __int128 ap = p < 0 ? -p : p;
    __int128 ac = c < 0 ? -static_cast<__int128>(c) : c;
    // Rounding is done on magnitudes and the sign is put back afterwards, so both directions
    // behave alike: 5 * 1 / 2 gives (5 + 1) / 2 = 3, and -5 * 1 / 2 gives -3. The 128-bit product
    // holds any two 64-bit factors.
    __int128 q = (ap + ac / 2) / ac;
    if (negative) q = -q;
    if (q > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (q < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(q);
}

// Puts the edges in ascending order. An axis with a negative extent swaps them during mapping, and
// the emptiness tests that follow need them in order.
TRect normalised(TRect r) {
    if (r.Left > r.Right) std::swap(r.Left, r.Right);
    if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
    return r;
}

// Byte length of the UTF-8 sequence starting with c (1 for a stray byte).
std::size_t utf8Length(unsigned char c) {
    // Only the lead byte is looked at; continuation bytes are not checked. Bytes from 0x80 to 0xBF
    // and from 0xF8 up count as single units, so a scan over malformed text still moves forward.
    if (c >= 0xF0 && c < 0xF8) return 4;
    if (c >= 0xE0) return c < 0xF0 ? 3 : 1;
    if (c >= 0xC0) return 2;
    return 1;
}

// Splits text into the units that get one advance each: bytes, or UTF-8 code points.
std::vector<std::string_view> textUnits(std::string_view text, bool utf8) {
    std::vector<std::string_view> units;
    units.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // The minimum cuts a sequence that is truncated by the end of the text. The units are
        // views into the caller's text, which must outlive them.
        std::size_t n = utf8 ? std::min(utf8Length(static_cast<unsigned char>(text[i])), text.size() - i) : 1;
        units.push_back(text.substr(i, n));
        i += n;
    }
    return units;
}

// The factory is a function-local static, created on first use, so it can be installed even during
// static initialisation of another source file.
TBitmapDeviceFactory& bitmapDeviceFactory() {
    static TBitmapDeviceFactory factory;
    return factory;
}

}  // namespace

// Gives the bounding box of the part of the clipped area that the moved contents do not cover.
// Scrolling a 100 x 100 area by (10, 0) leaves the strip {0, 0, 10, 100}. By (10, 5) it leaves a
// strip at the top and one at the left, and their bounding box is the whole area.
TRect ScrolledOutRect(std::int32_t dx, std::int32_t dy, const TRect& rect, const TRect& clip) noexcept {
    const TRect area = IntersectRect(rect, clip);
    if (area.IsEmpty()) return TRect{};
    TRect moved = rect;
    OffsetRect(moved, dx, dy);
    const TRect covered = IntersectRect(moved, area);
    // Nothing of the moved contents lands inside the area, so all of it is uncovered.
    if (covered.IsEmpty()) return area;
    TRect out{};
    auto add = [&out](const TRect& piece) {
        if (!piece.IsEmpty()) out = UnionRect(out, piece);
    };
    // The four pieces are the bands above and below the covered part at full width, then the left
    // and right remainders beside it. Empty ones are skipped.
    add({area.Left, area.Top, area.Right, covered.Top});
    add({area.Left, covered.Bottom, area.Right, area.Bottom});
    add({area.Left, covered.Top, covered.Left, covered.Bottom});
    add({covered.Right, covered.Top, area.Right, covered.Bottom});
    return out;
}

// ---------------------------------------------------------------- construction

TCanvas::TCanvas(std::unique_ptr<TCanvasDevice> device) : FOwned(std::move(device)), FDevice(FOwned.get()) {
    // FDevice is read from FOwned because the parameter has already been moved from. The null test
    // must come before InitState, which queries the device.
    if (FDevice == nullptr) throw Exception("Canvas does not allow drawing");
    InitState();
}

// The device is only borrowed here and must outlive the canvas.
TCanvas::TCanvas(TCanvasDevice& device) : FDevice(&device) { InitState(); }

TCanvas::~TCanvas() = default;

void TCanvas::InitState() {
    // The font takes the device's vertical resolution, so point sizes convert to the right height;
    // a device that reports none leaves the font's own value.
    const std::int32_t ppi = FDevice->GetDeviceCaps(LOGPIXELSY);
    if (ppi > 0) FFont.SetPixelsPerInch(ppi);
    FBkColor = FBrush.Color();
    FBkMode = FBrush.Style() == bsClear ? TRANSPARENT : OPAQUE;
    // Each brush change overwrites the background colour and mode, including values set through
    // SetBkColor and SetBkMode, so those must be called after the brush is set up. The handler
    // captures this, which ties it to the canvas's address.
    FBrush.OnChange = [this](TBrush& b) {
        FBkColor = b.Color();
        FBkMode = b.Style() == bsClear ? TRANSPARENT : OPAQUE;
    };
}

int TCanvas::SetBkMode(int mode) {
    const int old = FBkMode;
    // An unknown mode is ignored, yet the current one is still returned.
    if (mode == TRANSPARENT || mode == OPAQUE) FBkMode = mode;
    return old;
}

TColor TCanvas::SetBkColor(TColor c) {
    const TColor old = FBkColor;
    FBkColor = c;
    return old;
}

std::uint32_t TCanvas::SetTextAlign(std::uint32_t flags) {
    const std::uint32_t old = FTextAlign;
    FTextAlign = flags;
    return old;
}

// ---------------------------------------------------------------- mapping

int TCanvas::SetMapMode(int mode) {
    // Returns 0 for an unsupported mode and leaves the mapping as it was.
    if (mode != MM_TEXT && mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC) return 0;
    const int old = FMapMode;
    FMapMode = mode;
    // Text mode goes back to one unit per pixel; the origins are kept.
    if (mode == MM_TEXT) {
        FWindowExt = {1, 1};
        FViewportExt = {1, 1};
    }
    UpdateIsotropic();
    return old;
}

void TCanvas::UpdateIsotropic() {
    // The requested extent stays in FViewportExt and the adjusted one goes into FViewportExtUsed.
    // Starting over from the request each time keeps repeated extent changes from shrinking the
    // viewport further and further.
    FViewportExtUsed = FViewportExt;
    if (FMapMode != MM_ISOTROPIC) return;
    // One logical unit has the same physical size on both axes: the axis whose unit is
    // physically smaller sets the scale and the other viewport extent shrinks, keeping its
    // sign. Device pixels count at the device's own resolution per axis, so a device with
    // 600 x 300 pixels per inch maps (1440, 1440) onto (600, 300) unchanged.
    std::int64_t px = FDevice->GetDeviceCaps(LOGPIXELSX), py = FDevice->GetDeviceCaps(LOGPIXELSY);
    // Without a usable resolution the pixels are taken as square.
    if (px <= 0 || py <= 0) px = py = 1;
    const std::int64_t wx = std::llabs(FWindowExt.cx), wy = std::llabs(FWindowExt.cy);
    const std::int64_t vx = std::llabs(FViewportExt.cx), vy = std::llabs(FViewportExt.cy);
    // Inches per unit: x vx / (wx px), y vy / (wy py); compared cross-multiplied.
    const __int128 sx = static_cast<__int128>(vx) * wy * py, sy = static_cast<__int128>(vy) * wx * px;
    // With equal resolutions, a 100 x 100 window on a 200 x 100 viewport has the larger x scale,
    // so the x extent becomes 100 * 100 / 100 = 100. The lower limit of 1 keeps the extent from
    // reaching zero, which would break the reverse mapping.
    if (sx < sy) {
        const std::int32_t ny = std::max<std::int32_t>(1, scaleRound(wy * py, vx, wx * px));
        FViewportExtUsed.cy = FViewportExt.cy < 0 ? -ny : ny;
    } else if (sx > sy) {
        const std::int32_t nx = std::max<std::int32_t>(1, scaleRound(wx * px, vy, wy * py));
        FViewportExtUsed.cx = FViewportExt.cx < 0 ? -nx : nx;
    }
}

bool TCanvas::SetWindowExtEx(std::int32_t x, std::int32_t y, TSize* previous) {
    // The previous extent is reported even when the call then changes nothing or fails.
    if (previous) *previous = GetWindowExt();
    if (FMapMode == MM_TEXT) return true;
    // Zero extents are refused because mapping divides by the window extent and unmapping by the
    // viewport extent.
    if (x == 0 || y == 0) return false;
    FWindowExt = {x, y};
    UpdateIsotropic();
    return true;
}

bool TCanvas::SetViewportExtEx(std::int32_t x, std::int32_t y, TSize* previous) {
    // What is reported is the extent in use, which in isotropic mode can be smaller than the one
    // last requested.
    if (previous) *previous = GetViewportExt();
    if (FMapMode == MM_TEXT) return true;
    if (x == 0 || y == 0) return false;
    FViewportExt = {x, y};
    UpdateIsotropic();
    return true;
}

bool TCanvas::SetWindowOrgEx(std::int32_t x, std::int32_t y, TPoint* previous) {
    if (previous) *previous = FWindowOrg;
    FWindowOrg = {x, y};
    return true;
}

bool TCanvas::SetViewportOrgEx(std::int32_t x, std::int32_t y, TPoint* previous) {
    if (previous) *previous = FViewportOrg;
    FViewportOrg = {x, y};
    return true;
}

TSize TCanvas::GetWindowExt() const { return FWindowExt; }
TSize TCanvas::GetViewportExt() const { return FViewportExtUsed; }

// Subtracts the window origin, scales by viewport over window extent, then adds the viewport
// origin. With a window extent of 1000 on 200 pixels and zero origins, x = 503 maps to 100.6,
// rounded to 101. UnmapX turns 101 into 505, so a round trip is not exact.
std::int32_t TCanvas::MapX(std::int64_t x) const {
    return addSat32(scaleRound(x - FWindowOrg.X, FViewportExtUsed.cx, FWindowExt.cx), FViewportOrg.X);
}
std::int32_t TCanvas::MapY(std::int64_t y) const {
    return addSat32(scaleRound(y - FWindowOrg.Y, FViewportExtUsed.cy, FWindowExt.cy), FViewportOrg.Y);
}
std::int32_t TCanvas::UnmapX(std::int64_t x) const {
    return addSat32(scaleRound(x - FViewportOrg.X, FWindowExt.cx, FViewportExtUsed.cx), FWindowOrg.X);
}
std::int32_t TCanvas::UnmapY(std::int64_t y) const {
    return addSat32(scaleRound(y - FViewportOrg.Y, FWindowExt.cy, FViewportExtUsed.cy), FWindowOrg.Y);
}
// Lengths ignore the origins and the signs of the extents, so a width stays positive on a mirrored
// axis.
std::int32_t TCanvas::ScaleLengthX(std::int64_t w) const {
    return scaleRound(w, std::llabs(FViewportExtUsed.cx), std::llabs(FWindowExt.cx));
}
std::int32_t TCanvas::ScaleLengthY(std::int64_t h) const {
    return scaleRound(h, std::llabs(FViewportExtUsed.cy), std::llabs(FWindowExt.cy));
}
std::int32_t TCanvas::UnscaleLengthX(std::int64_t w) const {
    return scaleRound(w, std::llabs(FWindowExt.cx), std::llabs(FViewportExtUsed.cx));
}
std::int32_t TCanvas::UnscaleLengthY(std::int64_t h) const {
    return scaleRound(h, std::llabs(FWindowExt.cy), std::llabs(FViewportExtUsed.cy));
}

void TCanvas::LPtoDP(TPoint* points, int count) const {
    for (int i = 0; i < count; ++i) points[i] = {MapX(points[i].X), MapY(points[i].Y)};
}
void TCanvas::DPtoLP(TPoint* points, int count) const {
    for (int i = 0; i < count; ++i) points[i] = {UnmapX(points[i].X), UnmapY(points[i].Y)};
}
TPoint TCanvas::LPtoDP(TPoint p) const { return {MapX(p.X), MapY(p.Y)}; }
TPoint TCanvas::DPtoLP(TPoint p) const { return {UnmapX(p.X), UnmapY(p.Y)}; }
TRect TCanvas::LPtoDP(const TRect& r) const {
    return normalised({MapX(r.Left), MapY(r.Top), MapX(r.Right), MapY(r.Bottom)});
}
TRect TCanvas::DPtoLP(const TRect& r) const {
    return normalised({UnmapX(r.Left), UnmapY(r.Top), UnmapX(r.Right), UnmapY(r.Bottom)});
}

// ---------------------------------------------------------------- clip

void TCanvas::SetClipRect(const TRect& r) {
    // The clip is fixed in device pixels at this moment; later mapping changes do not move it,
    // though ClipRect reports it through the mapping then in force.
    FClip = LPtoDP(r);
    FHasClip = true;
}

void TCanvas::RemoveClip() {
    FHasClip = false;
    FClip = {};
}

TRect TCanvas::ClipRect() const {
    if (FHasClip) return DPtoLP(FClip);
    return DPtoLP(TRect{0, 0, GetDeviceCaps(HORZRES), GetDeviceCaps(VERTRES)});
}

// ---------------------------------------------------------------- state

TDeviceFont TCanvas::DeviceFont() const {
    TDeviceFont f;
    f.Name = FFont.Name();
    const std::int32_t h = FFont.Height();
    if (h != 0) {
        // The height is scaled by magnitude and its sign put back, since the sign tells character
        // height from cell height: -13 at two pixels per unit gives -26. The minimum of 1 keeps a
        // small font from becoming 0, which counts as unset.
        const std::int32_t d = std::max<std::int32_t>(1, ScaleLengthY(std::llabs(h)));
        f.Height = h < 0 ? -d : d;
    }
    f.Style = FFont.Style();
    f.Charset = FFont.Charset();
    f.Orientation = FFont.Orientation();
    return f;
}

// Refreshes the single shared record and returns a reference to it. The next call overwrites what
// an earlier reference sees, so a caller holding one must not change pen, brush or font and call
// again in between.
const TDrawState& TCanvas::State() {
    TDevicePen& p = FState.Pen;
    p.Color = FPen.Color();
    // A width of 0 or less means one device pixel at any scale; other widths scale with the x axis
    // but do not fall below one pixel.
    p.Width = FPen.Width() <= 0 ? 1 : std::max<std::int32_t>(1, ScaleLengthX(FPen.Width()));
    p.Style = FPen.Style();
    if (p.Width > 1 && p.Style != psClear) p.Style = psSolid;   // styled pens are one pixel wide
    p.Mode = FPen.Mode();
    FState.Brush.Color = FBrush.Color();
    FState.Brush.Style = FBrush.Style();
    FState.Font = DeviceFont();
    FState.TextColor = FFont.Color();
    FState.HasClip = FHasClip;
    FState.Clip = FClip;
    return FState;
}

bool TCanvas::DeviceWidths(const TDeviceFont& f, const std::array<std::int32_t, 256>*& widths) {
    // Remembers the last font only, including a failed query, so the device is not asked again for
    // the same font. The key holds the device height, so a mapping change that alters the height
    // also refreshes the table.
    if (!FWidthsValid || !(FWidthsFont == f)) {
        FWidthsFont = f;
        FWidthsValid = true;
        FWidthsOk = FDevice->GetCharWidths(f, 0, 255, FWidths.data());
    }
    // The pointer is set even on failure, so callers must test the result first. The table it
    // points to is overwritten when another font is asked for.
    widths = &FWidths;
    return FWidthsOk;
}

bool TCanvas::DeviceMetrics(const TDeviceFont& f, TTextMetric& tm) {
    if (!FMetricsValid || !(FMetricsFont == f)) {
        FMetricsFont = f;
        FMetricsValid = true;
        FMetrics = {};
        FMetricsOk = FDevice->GetTextMetrics(f, FMetrics);
    }
    tm = FMetrics;
    return FMetricsOk;
}

// ---------------------------------------------------------------- lines and figures

void TCanvas::MoveTo(std::int32_t x, std::int32_t y) { FPenPos = {x, y}; }

void TCanvas::LineTo(std::int32_t x, std::int32_t y) {
    // The current position is kept in logical units, so the start point follows the mapping in
    // force now, not the one at the time of MoveTo.
    TPoint pts[2] = {LPtoDP(FPenPos), LPtoDP(TPoint{x, y})};
    FPenPos = {x, y};
    FDevice->Polyline(State(), pts, 2);
}

bool TCanvas::GetCurrentPositionEx(TPoint& p) const {
    // On a device that cannot report its position, p is left untouched.
    if (!FDevice->CanReportPosition()) return false;
    p = FPenPos;
    return true;
}

void TCanvas::Polyline(const TPoint* points, int count) {
    if (count < 2) return;
    // The points are mapped in a copy so that the caller's array keeps its logical values.
    std::vector<TPoint> pts(points, points + count);
    LPtoDP(pts.data(), count);
    FDevice->Polyline(State(), pts.data(), count);
}

void TCanvas::Polygon(const TPoint* points, int count) {
    if (count < 2) return;
    std::vector<TPoint> pts(points, points + count);
    LPtoDP(pts.data(), count);
    FDevice->Polygon(State(), pts.data(), count);
}

void TCanvas::Rectangle(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
    TRect d = LPtoDP(TRect{l, t, r, b});
    // Without a pen the figure is one pixel smaller on the right and bottom.
    if (FPen.Style() == psClear) {
        d.Right -= 1;
        d.Bottom -= 1;
    }
    if (d.IsEmpty()) return;
    FDevice->Rectangle(State(), d);
}

void TCanvas::RoundRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::int32_t cw, std::int32_t ch) {
    TRect d = LPtoDP(TRect{l, t, r, b});
    if (FPen.Style() == psClear) {
        d.Right -= 1;
        d.Bottom -= 1;
    }
    if (d.IsEmpty()) return;
    // The corner sizes are scaled as plain lengths, so their signs do not matter.
    FDevice->RoundRect(State(), d, ScaleLengthX(std::llabs(cw)), ScaleLengthY(std::llabs(ch)));
}

void TCanvas::Ellipse(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
    TRect d = LPtoDP(TRect{l, t, r, b});
    if (FPen.Style() == psClear) {
        d.Right -= 1;
        d.Bottom -= 1;
    }
    if (d.IsEmpty()) return;
    FDevice->Ellipse(State(), d);
}

// Unlike Rectangle, the area does not depend on the pen, and a clear brush paints nothing.
void TCanvas::FillRect(const TRect& r) {
    if (FBrush.Style() == bsClear) return;
    const TRect d = LPtoDP(r);
    if (d.IsEmpty()) return;
    FDevice->FillRect(State(), d, FBrush.Color());
}

void TCanvas::FrameRect(const TRect& r) {
    if (FBrush.Style() == bsClear) return;
    const TRect d = LPtoDP(r);
    if (d.IsEmpty()) return;
    const TDrawState& s = State();
    const TColor c = FBrush.Color();
    // The frame is one device pixel thick at any scale. The sides leave out the corner rows, and
    // the size tests keep thin frames from filling a pixel twice: a 4 x 3 frame fills 4 + 4 + 1 +
    // 1 = 10 pixels, and one of height 1 only its single row.
    FDevice->FillRect(s, {d.Left, d.Top, d.Right, d.Top + 1}, c);
    if (d.Height() > 1) FDevice->FillRect(s, {d.Left, d.Bottom - 1, d.Right, d.Bottom}, c);
    if (d.Height() > 2) {
        FDevice->FillRect(s, {d.Left, d.Top + 1, d.Left + 1, d.Bottom - 1}, c);
        if (d.Width() > 1) FDevice->FillRect(s, {d.Right - 1, d.Top + 1, d.Right, d.Bottom - 1}, c);
    }
}

void TCanvas::PatBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t rop) {
    const TRect d = LPtoDP(TRect{x, y, addSat32(x, w), addSat32(y, h)});
    if (d.IsEmpty()) return;
    // Only inversion and a pattern copy with a visible brush draw; other operations are ignored.
    if (rop == DSTINVERT)
        FDevice->InvertRect(State(), d);
    else if (rop == PATCOPY && FBrush.Style() != bsClear)
        FDevice->FillRect(State(), d, FBrush.Color());
}

// ---------------------------------------------------------------- text

void TCanvas::TextOut(std::int32_t x, std::int32_t y, std::string_view text) {
    OutputText(x, y, 0, nullptr, text, false, nullptr);
}

void TCanvas::ExtTextOut(std::int32_t x, std::int32_t y, std::uint32_t options, const TRect* rect,
                         std::string_view text, const std::int32_t* dx) {
    OutputText(x, y, options, rect, text, false, dx);
}

void TCanvas::TextOutW(std::int32_t x, std::int32_t y, std::string_view utf8) {
    OutputText(x, y, 0, nullptr, utf8, true, nullptr);
}

void TCanvas::ExtTextOutW(std::int32_t x, std::int32_t y, std::uint32_t options, const TRect* rect,
                          std::string_view utf8, const std::int32_t* dx) {
    OutputText(x, y, options, rect, utf8, true, dx);
}

void TCanvas::TextRect(const TRect& r, std::int32_t x, std::int32_t y, std::string_view text) {
    // A clear brush leaves the area behind the text alone; otherwise the whole rectangle is filled
    // with the background colour, which follows the brush.
    const std::uint32_t options = ETO_CLIPPED | (FBrush.Style() == bsClear ? 0u : ETO_OPAQUE);
    OutputText(x, y, options, &r, text, false, nullptr);
}

void TCanvas::OutputText(std::int32_t x, std::int32_t y, std::uint32_t options, const TRect* rect,
                         std::string_view text, bool utf8, const std::int32_t* dx) {
    // The font reference points into the shared state, so State must not be called again before
    // the device has drawn the run.
    const TDrawState& state = State();
    const TDeviceFont& font = state.Font;
    const std::vector<std::string_view> units = textUnits(text, utf8);
    const std::size_t n = units.size();

    // Advances in device pixels. Logical advances are scaled as running sums, so rounding
    // never accumulates along a run.
    std::vector<std::int32_t> advances(n, 0);
    std::int64_t logicalSum = 0;
    std::int64_t deviceSum = 0;
    // The caller's array needs one entry per unit, which for UTF-8 means per code point and not
    // per byte. With advances 3, 3, 3 at half scale, the running sums 3, 6, 9 map to 2, 3, 5,
    // giving 2, 1, 2; rounding each alone would give 2, 2, 2 and a run one pixel too long.
    if (dx != nullptr) {
        std::int32_t prev = 0;
        for (std::size_t i = 0; i < n; ++i) {
            logicalSum += dx[i];
            const std::int32_t pos = ScaleLengthX(logicalSum);
            advances[i] = pos - prev;
            prev = pos;
        }
        deviceSum = prev;
    } else {
        const std::array<std::int32_t, 256>* widths = nullptr;
        // The 256-entry width table fits byte text only. UTF-8 units, or a device without a table,
        // are measured one at a time, and a unit that cannot be measured gets no advance.
        const bool table = !utf8 && DeviceWidths(font, widths);
        for (std::size_t i = 0; i < n; ++i) {
            if (table) {
                advances[i] = (*widths)[static_cast<unsigned char>(units[i][0])];
            } else {
                TSize sz;
                advances[i] = FDevice->GetTextExtent(font, units[i], utf8, sz) ? sz.cx : 0;
            }
            deviceSum += advances[i];
        }
        logicalSum = UnscaleLengthX(deviceSum);
    }

    const bool updateCP = (FTextAlign & TA_UPDATECP) != 0;
    // When the current position is in use, the x and y passed in are ignored.
    const TPoint ref = updateCP ? FPenPos : TPoint{x, y};
    const TPoint devRef = LPtoDP(ref);

    TTextMetric tm;
    if (!DeviceMetrics(font, tm)) {
        // A device that cannot report metrics still places top-aligned text plausibly.
        tm.Height = std::abs(font.Height);
        tm.Ascent = MulDiv(tm.Height, 4, 5);
        tm.Descent = tm.Height - tm.Ascent;
    }

    // Offsets in the text's own frame: along the base line and down from it.
    std::int64_t along = 0;
    // The bits of TA_CENTER include the one of TA_RIGHT, so this single mask tells left, right and
    // centre apart; the values must be compared whole, not tested bit by bit. TA_BASELINE serves
    // the same way for the vertical choice.
    const std::uint32_t horz = FTextAlign & TA_CENTER;
    if (horz == TA_RIGHT)
        along = -deviceSum;
    else if (horz == TA_CENTER)
        along = -deviceSum / 2;
    std::int64_t down = 0;
    const std::uint32_t vert = FTextAlign & TA_BASELINE;
    // The run's origin lies on the base line, so top alignment moves it down by the ascent, bottom
    // alignment up by the descent, and base-line alignment not at all.
    if (vert == TA_TOP)
        down = tm.Ascent;
    else if (vert == TA_BOTTOM)
        down = -tm.Descent;

    TTextRun run;
    run.Text = text;
    run.Utf8 = utf8;
    // Points into a local vector, so the run is valid only during the device call.
    run.Advances = advances.data();
    if (font.Orientation == 0) {
        run.Origin = {addSat32(devRef.X, along), addSat32(devRef.Y, down)};
    } else {
        // Orientation counts tenths of a degree, anticlockwise. At 900 the sine is 1 and the
        // cosine 0, so top-aligned text with an ascent of 10 starts 10 pixels to the right of the
        // reference point and runs upwards.
        const double a = font.Orientation * (3.14159265358979323846 / 1800.0);
        const double c = std::cos(a), s = std::sin(a);
        // Base-line direction (c, -s) and "down" direction (s, c) in y-down device space.
        run.Origin = {addSat32(devRef.X, Round(along * c + down * s)),
                      addSat32(devRef.Y, Round(-along * s + down * c))};
    }

    const bool haveRect = rect != nullptr;
    const TRect devRect = haveRect ? LPtoDP(*rect) : TRect{};
    if ((options & ETO_CLIPPED) && haveRect) {
        run.Clipped = true;
        run.ClipRect = devRect;
    }
    run.BkColor = FBkColor;
    // An explicit opaque rectangle takes precedence over the character cells. Rotated text gets no
    // cell background, since its cells are not an upright rectangle.
    if ((options & ETO_OPAQUE) && haveRect) {
        run.Opaque = true;
        run.OpaqueRect = devRect;
    } else if (FBkMode == OPAQUE && font.Orientation == 0 && deviceSum > 0) {
        // The character cells, as an opaque background mode fills them.
        run.Opaque = true;
        run.OpaqueRect = {run.Origin.X, run.Origin.Y - tm.Ascent, addSat32(run.Origin.X, deviceSum),
                          run.Origin.Y - tm.Ascent + tm.Height};
        // The cell background must respect the text's clip rectangle too, and is dropped when
        // nothing of it remains.
        if (run.Clipped) run.OpaqueRect = IntersectRect(run.OpaqueRect, run.ClipRect);
        run.Opaque = !run.OpaqueRect.IsEmpty();
    }

    FDevice->TextOut(state, run);

    // Left-aligned text moves the position forward by its logical width and right-aligned text
    // moves it back; centred text leaves it in place.
    if (updateCP) {
        if (horz == TA_LEFT)
            FPenPos.X = addSat32(ref.X, logicalSum);
        else if (horz == TA_RIGHT)
            FPenPos.X = addSat32(ref.X, -logicalSum);
    }
}

TSize TCanvas::TextExtent(std::string_view text) {
    TSize size;
    if (!GetTextExtentPoint32(text, size)) return TSize{};
    return size;
}

std::int32_t TCanvas::TextWidthW(std::string_view utf8) {
    TSize size;
    if (!FDevice->GetTextExtent(DeviceFont(), utf8, true, size)) return 0;
    return UnscaleLengthX(size.cx);
}

bool TCanvas::GetTextExtentPoint32(std::string_view text, TSize& size) {
    TSize d;
    // Failure leaves size untouched; TextExtent turns that into a zero size.
    if (!FDevice->GetTextExtent(DeviceFont(), text, false, d)) return false;
    size = {UnscaleLengthX(d.cx), UnscaleLengthY(d.cy)};
    return true;
}

bool TCanvas::GetTextMetrics(TTextMetric& tm) {
    TTextMetric d;
    if (!DeviceMetrics(DeviceFont(), d)) return false;
    // Each field is converted and rounded by itself, so the sum can be off by one: at two pixels
    // per unit a height of 10 = 7 + 3 becomes 5, but the parts become 4 and 2.
    tm.Height = UnscaleLengthY(d.Height);
    tm.Ascent = UnscaleLengthY(d.Ascent);
    tm.Descent = UnscaleLengthY(d.Descent);
    tm.InternalLeading = UnscaleLengthY(d.InternalLeading);
    tm.ExternalLeading = UnscaleLengthY(d.ExternalLeading);
    tm.AveCharWidth = UnscaleLengthX(d.AveCharWidth);
    tm.MaxCharWidth = UnscaleLengthX(d.MaxCharWidth);
    return true;
}

bool TCanvas::GetCharWidth32(int first, int last, std::int32_t* widths) {
    // The table covers codes 0 to 255 only. The caller's array must hold last - first + 1 entries.
    if (first < 0 || last > 255 || first > last) return false;
    const std::array<std::int32_t, 256>* table = nullptr;
    if (!DeviceWidths(DeviceFont(), table)) return false;
    for (int c = first; c <= last; ++c) widths[c - first] = UnscaleLengthX((*table)[c]);
    return true;
}

// ---------------------------------------------------------------- bitmaps

void TCanvas::StretchCopy(const TRect& dstDevice, const TBitmap& src, TRect srcRect, std::uint32_t rop, bool blend) {
    if (dstDevice.IsEmpty()) return;
    // Inversion needs no source, so it is handled before the source checks and works with an empty
    // bitmap.
    if (rop == DSTINVERT) {
        FDevice->InvertRect(State(), dstDevice);
        return;
    }
    if (rop != SRCCOPY) return;
    // Reversed source edges are put in order, so they select the same pixels without mirroring the
    // picture.
    srcRect = normalised(srcRect);
    if (src.Empty() || srcRect.IsEmpty()) return;
    const TRect clipped = IntersectRect(srcRect, TRect{0, 0, src.Width(), src.Height()});
    if (clipped.IsEmpty()) return;
    // The destination shrinks in proportion to what was cut from the source.
    const std::int64_t sw = srcRect.Width(), sh = srcRect.Height();
    const std::int64_t dw = dstDevice.Width(), dh = dstDevice.Height();
    // Both edges are measured from the uncut source rectangle. For source columns -10 to 90 of a
    // 100-pixel-wide bitmap drawn onto 0 to 200, the cut starts at 0, so the destination becomes
    // 20 to 200 and the visible pixels keep their place and scale.
    TRect dst{dstDevice.Left + scaleRound(clipped.Left - srcRect.Left, dw, sw),
              dstDevice.Top + scaleRound(clipped.Top - srcRect.Top, dh, sh),
              dstDevice.Left + scaleRound(clipped.Right - srcRect.Left, dw, sw),
              dstDevice.Top + scaleRound(clipped.Bottom - srcRect.Top, dh, sh)};
    if (dst.IsEmpty()) return;
    FDevice->DrawBitmap(State(), dst, src, clipped, blend);
}

void TCanvas::BitBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const TBitmap& src,
                     std::int32_t sx, std::int32_t sy, std::uint32_t rop) {
    // The width and height are logical units at the destination but bitmap pixels at the source,
    // so the copy is stretched whenever the mapping is not one to one.
    StretchCopy(LPtoDP(TRect{x, y, addSat32(x, w), addSat32(y, h)}), src,
                TRect{sx, sy, addSat32(sx, w), addSat32(sy, h)}, rop, false);
}

void TCanvas::StretchBlt(const TRect& dst, const TBitmap& src, const TRect& srcRect, std::uint32_t rop) {
    StretchCopy(LPtoDP(dst), src, srcRect, rop, false);
}

void TCanvas::CopyRect(const TRect& dst, const TBitmap& src, const TRect& srcRect) {
    StretchCopy(LPtoDP(dst), src, srcRect, FCopyMode, false);
}

// What a graphic draws through: its rectangles are already device pixels.
class TCanvas::TRenderer : public TGraphicRenderer {
public:
    // Keeps only a reference, so the renderer must not outlive the canvas; StretchDraw creates it
    // for a single call.
    explicit TRenderer(TCanvas& c) : FCanvas(c) {}
    void DrawPixels(const TRect& dest, const TBitmap& bitmap, const TRect& source, bool blend) override {
        // The rectangle goes straight to StretchCopy, since mapping it again would scale it twice.
        // Calls made through PlaybackCanvas do pass through the canvas's mapping.
        FCanvas.StretchCopy(normalised(dest), bitmap, source, SRCCOPY, blend);
    }
    TCanvas* PlaybackCanvas() override { return &FCanvas; }

private:
    TCanvas& FCanvas;
};

void TCanvas::Draw(std::int32_t x, std::int32_t y, const TGraphic& graphic) {
    // The graphic's own size is taken as logical units, so the mapping scales it.
    StretchDraw(TRect{x, y, addSat32(x, graphic.Width()), addSat32(y, graphic.Height())}, graphic);
}

void TCanvas::StretchDraw(const TRect& dst, const TGraphic& graphic) {
    if (graphic.Empty()) return;
    const TRect d = LPtoDP(dst);
    if (d.IsEmpty()) return;
    TRenderer renderer(*this);
    graphic.Draw(renderer, d);
}

// ---------------------------------------------------------------- scrolling

bool TCanvas::ScrollDC(std::int32_t dx, std::int32_t dy, const TRect& scroll, const TRect* clip, TRect* uncovered) {
    const TRect devScroll = LPtoDP(scroll);
    // Without a clip the scrolled rectangle bounds itself; the canvas's own clip, already in
    // device pixels, narrows it further. The distances dx and dy are passed on unmapped, as device
    // pixels.
    TRect devClip = clip ? LPtoDP(*clip) : devScroll;
    if (FHasClip) devClip = IntersectRect(devClip, FClip);
    TRect out;
    const bool ok = FDevice->ScrollRect(dx, dy, devScroll, devClip, out);
    // When the device cannot scroll, the whole visible part is reported as uncovered, so a caller
    // that repaints what is reported redraws all of it.
    if (!ok) out = IntersectRect(devScroll, devClip);
    if (uncovered) *uncovered = out.IsEmpty() ? TRect{} : DPtoLP(out);
    return ok;
}

// ---------------------------------------------------------------- bitmap devices

void SetBitmapDeviceFactory(TBitmapDeviceFactory factory) { bitmapDeviceFactory() = std::move(factory); }

std::unique_ptr<TCanvasDevice> CreateBitmapDevice(TBitmap& bitmap) {
    // A factory must have been installed through SetBitmapDeviceFactory before the first bitmap
    // device is created; an empty one raises an exception here.
    if (!bitmapDeviceFactory()) throw Exception("No drawing device is installed for bitmaps");
    return bitmapDeviceFactory()(bitmap);
}
