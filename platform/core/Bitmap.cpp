/*
 * Holds a picture as one block of 32-bit pixels and keeps its size, bit depth and colour table
 * beside it. Row y starts at y * FWidth and FPixels holds FWidth * FHeight entries, which the
 * pixel access and the codec rely on. SetSize checks the limits and rebuilds the block; loading
 * and saving pass through readBitmapFile and writeBitmapFile. Operations on the whole picture
 * report through Changed(), but writes through SetPixel or ScanLine do not, so their caller has to
 * see to that.
 */
#include "platform/core/Bitmap.h"

#include <algorithm>
#include <cassert>

#include "platform/core/BitmapFile.h"
#include "platform/core/Canvas.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"

TPixel pixelFromColor(TColor c) noexcept {
    const TColor rgb = ColorToRGB(c);
    return pixelRGB(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TBitmap::TBitmap(const TBitmap& other)
    : TGraphic(other), FWidth(other.FWidth), FHeight(other.FHeight), FPixels(other.FPixels),
      FPixelBits(other.FPixelBits), FPalette(other.FPalette) {}

TBitmap& TBitmap::operator=(const TBitmap& other) {
    Assign(other);
    return *this;
}

TBitmap::TBitmap(TBitmap&& other) noexcept
    : TGraphic(other), FWidth(other.FWidth), FHeight(other.FHeight), FPixels(std::move(other.FPixels)),
      FPixelBits(other.FPixelBits), FPalette(std::move(other.FPalette)) {
    // The size must drop to 0 along with the pixels, or the emptied source would still claim rows
    // that its vector no longer has.
    other.FWidth = other.FHeight = 0;
    other.FPixels.clear();
}

TBitmap& TBitmap::operator=(TBitmap&& other) noexcept {
    if (this != &other) {
        FWidth = other.FWidth;
        FHeight = other.FHeight;
        FPixels = std::move(other.FPixels);
        FPixelBits = other.FPixelBits;
        FPalette = std::move(other.FPalette);
        other.FWidth = other.FHeight = 0;
        other.FPixels.clear();
        Changed();
    }
    return *this;
}

TBitmap::~TBitmap() = default;

void TBitmap::SetSize(std::int32_t w, std::int32_t h) {
    // Negative sides are clamped before the area is computed; two negative sides would otherwise
    // give a positive product.
    w = std::max(w, 0);
    h = std::max(h, 0);
    // Both limits apply: 32768 x 2048 is exactly the largest pixel count and passes, while 32768 x
    // 2049 is refused although each side is allowed.
    if (w > MaxBitmapSide || h > MaxBitmapSide || static_cast<std::int64_t>(w) * h > MaxBitmapPixels)
        throw EInvalidGraphic("Bitmap image is not valid");
    if (w == FWidth && h == FHeight) return;
    // A new width moves the start of each row, so the rows are copied one by one into a fresh
    // block. Going from 4 x 2 to 3 x 5, row 1 moves from index 4 to index 3 and loses its last
    // pixel.
    std::vector<TPixel> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), pixOpaqueWhite);
    const std::int32_t cw = std::min(w, FWidth), ch = std::min(h, FHeight);
    for (std::int32_t y = 0; y < ch; ++y)
        std::copy_n(FPixels.begin() + static_cast<std::ptrdiff_t>(y) * FWidth, cw,
                    pixels.begin() + static_cast<std::ptrdiff_t>(y) * w);
    FPixels = std::move(pixels);
    FWidth = w;
    FHeight = h;
    Changed();
}

TPixel* TBitmap::ScanLine(std::int32_t y) {
    assert(y >= 0 && y < FHeight);
    return FPixels.data() + static_cast<std::ptrdiff_t>(y) * FWidth;
}

const TPixel* TBitmap::ScanLine(std::int32_t y) const {
    assert(y >= 0 && y < FHeight);
    return FPixels.data() + static_cast<std::ptrdiff_t>(y) * FWidth;
}

TPixel TBitmap::Pixel(std::int32_t x, std::int32_t y) const {
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return 0;
    return FPixels[static_cast<std::size_t>(y) * FWidth + x];
}

void TBitmap::SetPixel(std::int32_t x, std::int32_t y, TPixel p) {
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return;
    FPixels[static_cast<std::size_t>(y) * FWidth + x] = p;
}

void TBitmap::Fill(TPixel p) {
    std::fill(FPixels.begin(), FPixels.end(), p);
    Changed();
}

void TBitmap::Assign(const TBitmap& source) {
    if (&source == this) return;
    FWidth = source.FWidth;
    FHeight = source.FHeight;
    FPixels = source.FPixels;
    FPixelBits = source.FPixelBits;
    FPalette = source.FPalette;
    Changed();
}

void TBitmap::Assign(const TGraphic& source) {
    const auto* b = dynamic_cast<const TBitmap*>(&source);
    if (b == nullptr) AssignError(&source);
    Assign(*b);
}

void TBitmap::LoadFromStream(TStream& stream) {
    // The stream is read to its end, so data stored behind the bitmap is used up too.
    const std::vector<std::uint8_t> bytes = readStreamToEnd(stream);
    if (bytes.empty()) {
        // An empty bitmap saves as nothing, so nothing loads as an empty bitmap.
        *this = TBitmap();
        return;
    }
    *this = readBitmapFile(bytes.data(), bytes.size());
}

void TBitmap::SaveToStream(TStream& stream) const {
    const std::vector<std::uint8_t> bytes = writeBitmapFile(*this);
    stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

void TBitmap::Draw(TGraphicRenderer& renderer, const TRect& dest) const {
    if (Empty()) return;
    renderer.DrawPixels(dest, *this, Rect(0, 0, FWidth, FHeight), HasTransparency());
}

// Stops at the first pixel that is not opaque, so an opaque picture is scanned in full on each
// call, including each Draw.
bool TBitmap::HasTransparency() const {
    return std::any_of(FPixels.begin(), FPixels.end(), [](TPixel p) { return pixelA(p) != 0xFF; });
}

TCanvas* TBitmap::Canvas() {
    // Created on first use over the device the installed factory makes for this bitmap.
    if (!FCanvas) FCanvas = std::make_shared<TCanvas>(CreateBitmapDevice(*this));
    return FCanvas.get();
}
