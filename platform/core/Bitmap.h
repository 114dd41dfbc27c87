// Bitmaps: 32-bit pixels in memory, top row first, loaded and saved in the bitmap-file
// form by our own codec (BitmapFile.cpp); the canvas that draws into a bitmap is attached
// through Canvas().
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Graphic.h"
#include "platform/core/Types.h"

class TCanvas;

// One pixel: 0xAARRGGBB, alpha in the top byte (0xFF opaque, 0 fully transparent). In
// memory on a little-endian machine the bytes run B, G, R, A, the order of a 32-bit
// device-independent row, so a row can be handed to a drawing device without conversion.
using TPixel = std::uint32_t;

constexpr TPixel pixelARGB(int a, int r, int g, int b) {
    return (static_cast<TPixel>(a & 0xFF) << 24) | (static_cast<TPixel>(r & 0xFF) << 16) |
           (static_cast<TPixel>(g & 0xFF) << 8) | static_cast<TPixel>(b & 0xFF);
}
constexpr TPixel pixelRGB(int r, int g, int b) { return pixelARGB(0xFF, r, g, b); }
constexpr int pixelA(TPixel p) { return static_cast<int>(p >> 24); }
constexpr int pixelR(TPixel p) { return static_cast<int>((p >> 16) & 0xFF); }
constexpr int pixelG(TPixel p) { return static_cast<int>((p >> 8) & 0xFF); }
constexpr int pixelB(TPixel p) { return static_cast<int>(p & 0xFF); }
// A TColor (0x00BBGGRR, system colours resolved) as an opaque pixel, and back.
TPixel pixelFromColor(TColor c) noexcept;
constexpr TColor colorFromPixel(TPixel p) { return RGB(pixelR(p), pixelG(p), pixelB(p)); }

constexpr TPixel pixOpaqueWhite = 0xFFFFFFFFu;

// Largest width or height accepted, and largest pixel count: keeps a hostile header from
// asking for gigabytes.
constexpr std::int32_t MaxBitmapSide = 32768;
constexpr std::int64_t MaxBitmapPixels = 64LL * 1024 * 1024;

class TBitmap : public TGraphic {
public:
    TBitmap() = default;
    TBitmap(std::int32_t width, std::int32_t height) { SetSize(width, height); }
    TBitmap(const TBitmap& other);
    TBitmap& operator=(const TBitmap& other);
    TBitmap(TBitmap&& other) noexcept;
    TBitmap& operator=(TBitmap&& other) noexcept;
    ~TBitmap() override;

    std::string ClassName() const override { return "TBitmap"; }
    std::int32_t Width() const override { return FWidth; }
    std::int32_t Height() const override { return FHeight; }
    // Resizing keeps the pixels of the common top-left area; new pixels are opaque white.
    // Sizes below 0 count as 0; sizes above the caps raise EInvalidGraphic.
    void SetWidth(std::int32_t w) override { SetSize(w, FHeight); }
    void SetHeight(std::int32_t h) override { SetSize(FWidth, h); }
    void SetSize(std::int32_t w, std::int32_t h);
    // 0 x 0 (either side 0 leaves no pixels).
    bool Empty() const override { return FWidth == 0 || FHeight == 0; }
    bool Transparent() const override { return HasTransparency(); }
    // The system's "handle present" test: pixels exist.
    bool HandleAllocated() const { return !Empty(); }

    // Row y, Width() pixels, top row 0. No bounds check beyond a debug assertion.
    TPixel* ScanLine(std::int32_t y);
    const TPixel* ScanLine(std::int32_t y) const;
    TPixel Pixel(std::int32_t x, std::int32_t y) const;           // 0 outside
    void SetPixel(std::int32_t x, std::int32_t y, TPixel p);      // ignored outside
    void Fill(TPixel p);
    const std::vector<TPixel>& Pixels() const { return FPixels; }

    // Deep copy of pixels, palette and bit depth; the source may be the bitmap itself.
    void Assign(const TBitmap& source);
    void Assign(const TGraphic& source) override;
    using TGraphic::Assign;
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TBitmap>(*this); }

    // The bitmap-file form: "BM" file header, information header, colour table, bits.
    // Loading replaces everything; malformed input raises EInvalidGraphic and leaves the
    // bitmap as it was.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;
    using TGraphic::LoadFromFile;
    using TGraphic::SaveToFile;

    void Draw(TGraphicRenderer& renderer, const TRect& dest) const override;

    // The bit depth the bitmap came with (1, 4, 8, 16, 24 or 32) and its colour table;
    // the writer keeps them, so a 1-bpp picture is saved as 1 bpp again. 0 = not known,
    // written as 24 bpp.
    int PixelBits() const { return FPixelBits; }
    void SetPixelBits(int bits) { FPixelBits = bits; }
    // Colour table entries as opaque pixels; empty when the bitmap has none.
    const std::vector<TPixel>& Palette() const { return FPalette; }
    void SetPalette(std::vector<TPixel> palette) { FPalette = std::move(palette); }

    // True when some pixel is not fully opaque (GIF frames with transparency).
    bool HasTransparency() const;

    // Drawing surface over these pixels, created on first use and owned by the bitmap,
    // through the device factory installed with SetBitmapDeviceFactory (Canvas.h); raises
    // Exception when none is installed.
    // Copies and moves never take the canvas along (it is bound to this object).
    TCanvas* Canvas();

private:
    std::int32_t FWidth = 0;
    std::int32_t FHeight = 0;
    std::vector<TPixel> FPixels;
    int FPixelBits = 0;
    std::vector<TPixel> FPalette;
    std::shared_ptr<TCanvas> FCanvas;   // shared_ptr: its deleter works with TCanvas incomplete here
};
