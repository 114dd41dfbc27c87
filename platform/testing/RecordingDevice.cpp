/*
 * Stands in for a drawing surface: it answers measuring calls from small tables and turns each
 * drawing call into a TDrawCall appended to one list, painting nothing. The measuring calls share
 * the width table and pass their results through Scaled, and each counts itself before it can
 * fail. The drawing calls go through Add, which stores the kind and state, and then fill in their
 * own fields. A test adjusts the tables, runs the code under test and reads the list. Bitmap
 * canvases can be made to record in the same way, through a factory.
 */
#include "platform/testing/RecordingDevice.h"

#include <cstdlib>

#include "platform/core/Bitmap.h"
#include "platform/core/Canvas.h"
#include "platform/core/SysUtils.h"

std::int32_t TDrawCall::Width() const {
    std::int32_t w = 0;
    for (std::int32_t a : Advances) w += a;
    return w;
}

std::int32_t TRecordingDevice::DefaultCharWidth(unsigned char c) {
    if (c < 32 || IsThaiCombiningByte(c)) return 0;
    if (c == ' ') return 4;
    if (c >= 'A' && c <= 'Z') return 10;
    return 8;
}

TRecordingDevice::TRecordingDevice() {
    // Every byte value gets an entry, so a lookup by unsigned char is in range.
    for (int c = 0; c < 256; ++c) FWidths[c] = DefaultCharWidth(static_cast<unsigned char>(c));
    FCaps[TECHNOLOGY] = DT_RASDISPLAY;
    SetPixelsPerInch(96, 96);
    SetSize(800, 600);
    FCaps[PHYSICALOFFSETX] = 0;
    FCaps[PHYSICALOFFSETY] = 0;
}

void TRecordingDevice::SetPixelsPerInch(std::int32_t x, std::int32_t y) {
    FCaps[LOGPIXELSX] = x;
    FCaps[LOGPIXELSY] = y;
}

void TRecordingDevice::SetSize(std::int32_t w, std::int32_t h) {
    FCaps[HORZRES] = w;
    FCaps[VERTRES] = h;
    FCaps[PHYSICALWIDTH] = w;
    FCaps[PHYSICALHEIGHT] = h;
}

void TRecordingDevice::SetMetrics(std::int32_t height, std::int32_t ascent, std::int32_t externalLeading) {
    FHeight = height;
    FAscent = ascent;
    FLeading = externalLeading;
}

std::vector<TDrawCall> TRecordingDevice::CallsOf(TDrawKind kind) const {
    // The matches are copied, so the result stays usable after Clear or further drawing, unlike
    // the reference that Calls returns.
    std::vector<TDrawCall> out;
    for (const TDrawCall& c : FCalls)
        if (c.Kind == kind) out.push_back(c);
    return out;
}

std::string TRecordingDevice::AllText() const {
    std::string out;
    for (const TDrawCall& c : FCalls)
        if (c.Kind == TDrawKind::Text) out += c.Text;
    return out;
}

void TRecordingDevice::Clear() {
    // Only the record and the counters go; capabilities, widths, metrics and the Fail switches
    // keep their settings.
    FCalls.clear();
    CharWidthCalls = TextMetricCalls = TextExtentCalls = 0;
}

std::int32_t TRecordingDevice::GetDeviceCaps(int index) const {
    // A capability that was never set reads as 0, and asking for it adds no entry.
    auto it = FCaps.find(index);
    return it == FCaps.end() ? 0 : it->second;
}

std::int32_t TRecordingDevice::Scaled(const TDeviceFont& font, std::int32_t v) const {
    // The sign of the height is ignored: with ScaleWithFont on, a width of 8 at height -24 becomes
    // 8 * 24 / 16 = 12.
    if (!ScaleWithFont || font.Height == 0) return v;
    return MulDiv(v, std::abs(font.Height), 16);
}

bool TRecordingDevice::GetTextMetrics(const TDeviceFont& font, TTextMetric& tm) {
    ++TextMetricCalls;
    if (FailTextMetrics) return false;
    tm = {};
    tm.Height = Scaled(font, FHeight);
    tm.Ascent = Scaled(font, FAscent);
    // Taken from the two values already rounded, so that ascent and descent add up to the height
    // at any scale.
    tm.Descent = tm.Height - tm.Ascent;
    tm.ExternalLeading = Scaled(font, FLeading);
    tm.AveCharWidth = Scaled(font, FWidths['x']);
    std::int32_t widest = 0;
    for (std::int32_t w : FWidths) widest = std::max(widest, w);
    tm.MaxCharWidth = Scaled(font, widest);
    return true;
}

bool TRecordingDevice::GetCharWidths(const TDeviceFont& font, int first, int last, std::int32_t* widths) {
    ++CharWidthCalls;
    // Both ends are included, so widths needs room for last - first + 1 entries. On refusal the
    // buffer is left untouched, though the call has been counted.
    if (FailCharWidths || first < 0 || last > 255 || first > last) return false;
    for (int c = first; c <= last; ++c) widths[c - first] = Scaled(font, FWidths[c]);
    return true;
}

bool TRecordingDevice::GetTextExtent(const TDeviceFont& font, std::string_view text, bool utf8, TSize& size) {
    ++TextExtentCalls;
    if (FailTextExtent) return false;
    std::int32_t w = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A UTF-8 character measures as one ordinary character.
        if (utf8 && (c & 0xC0) == 0x80) continue;
        // The lead byte stands for the whole UTF-8 character and the continuation bytes were
        // skipped above: C3 A9 followed by a blank gives 8 + 4 = 12 with the default widths.
        w += utf8 && c >= 0x80 ? FWidths['x'] : FWidths[c];
    }
    // The sum is scaled once, whereas GetCharWidths rounds each character, so the two can differ:
    // "ABC" at height 15 gives 30 * 15 / 16 = 28 here, but 3 * 9 = 27 there.
    size = {Scaled(font, w), Scaled(font, FHeight)};
    return true;
}

// The reference points into FCalls and holds only until the next Add or Clear, so callers fill in
// their fields at once.
TDrawCall& TRecordingDevice::Add(TDrawKind kind, const TDrawState& s) {
    FCalls.emplace_back();
    FCalls.back().Kind = kind;
    FCalls.back().State = s;
    return FCalls.back();
}

void TRecordingDevice::FillRect(const TDrawState& s, const TRect& r, TColor color) {
    TDrawCall& c = Add(TDrawKind::FillRect, s);
    c.Rect = r;
    c.Color = color;
}

void TRecordingDevice::InvertRect(const TDrawState& s, const TRect& r) { Add(TDrawKind::InvertRect, s).Rect = r; }

void TRecordingDevice::Polyline(const TDrawState& s, const TPoint* points, int count) {
    Add(TDrawKind::Polyline, s).Points.assign(points, points + count);
}

void TRecordingDevice::Polygon(const TDrawState& s, const TPoint* points, int count) {
    Add(TDrawKind::Polygon, s).Points.assign(points, points + count);
}

void TRecordingDevice::Rectangle(const TDrawState& s, const TRect& r) { Add(TDrawKind::Rectangle, s).Rect = r; }

void TRecordingDevice::RoundRect(const TDrawState& s, const TRect& r, std::int32_t cw, std::int32_t ch) {
    TDrawCall& c = Add(TDrawKind::RoundRect, s);
    c.Rect = r;
    c.Corner = {cw, ch};
}

void TRecordingDevice::Ellipse(const TDrawState& s, const TRect& r) { Add(TDrawKind::Ellipse, s).Rect = r; }

void TRecordingDevice::TextOut(const TDrawState& s, const TTextRun& run) {
    TDrawCall& c = Add(TDrawKind::Text, s);
    c.Origin = run.Origin;
    c.Text = std::string(run.Text);
    c.Utf8 = run.Utf8;
    // Advances come one per character, not per byte, when the run is UTF-8; C3 A9 counts as one
    // unit. run.Advances must hold at least that many entries, and all of them are copied because
    // the record outlives the call.
    std::size_t units = 0;
    for (std::size_t i = 0; i < run.Text.size(); ++i)
        if (!run.Utf8 || (static_cast<unsigned char>(run.Text[i]) & 0xC0) != 0x80) ++units;
    c.Advances.assign(run.Advances, run.Advances + units);
    c.Opaque = run.Opaque;
    c.OpaqueRect = run.OpaqueRect;
    c.BkColor = run.BkColor;
    c.Clipped = run.Clipped;
    c.ClipRect = run.ClipRect;
}

void TRecordingDevice::DrawBitmap(const TDrawState& s, const TRect& dst, const TBitmap& bitmap, const TRect& src,
                                  bool blend) {
    TDrawCall& c = Add(TDrawKind::Bitmap, s);
    c.Rect = dst;
    c.SourceRect = src;
    c.Blend = blend;
    // Only the size is kept, not the pixels, so a test can't see from the record what the bitmap
    // contained.
    c.BitmapSize = {bitmap.Width(), bitmap.Height()};
}

bool TRecordingDevice::ScrollRect(std::int32_t dx, std::int32_t dy, const TRect& rect, const TRect& clip,
                                  TRect& uncovered) {
    // A refusal records nothing and leaves uncovered as the caller had it.
    if (!CanScroll) return false;
    uncovered = ScrolledOutRect(dx, dy, rect, clip);
    TDrawCall& c = Add(TDrawKind::Scroll, TDrawState{});
    c.Rect = rect;
    c.Delta = {dx, dy};
    c.ScrollClip = clip;
    c.Uncovered = uncovered;
    return true;
}

namespace {
class TRecordingBitmapDevice : public TRecordingDevice {
public:
    explicit TRecordingBitmapDevice(TBitmap& b) : FBitmap(b) {}
    // The size is read from the bitmap at each query, so a resize shows at once and values set for
    // these four capabilities have no effect. The bitmap must outlive the device.
    std::int32_t GetDeviceCaps(int index) const override {
        if (index == HORZRES || index == PHYSICALWIDTH) return FBitmap.Width();
        if (index == VERTRES || index == PHYSICALHEIGHT) return FBitmap.Height();
        return TRecordingDevice::GetDeviceCaps(index);
    }

private:
    TBitmap& FBitmap;
};
}  // namespace

void InstallRecordingBitmapDevices() {
    SetBitmapDeviceFactory([](TBitmap& b) -> std::unique_ptr<TCanvasDevice> {
        return std::make_unique<TRecordingBitmapDevice>(b);
    });
}
