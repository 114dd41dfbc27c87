// Metafiles kept as their bytes with their size, so that they survive loading and saving
// unchanged. Windows metafiles carry the 22-byte placeable header in their stream form;
// enhanced metafiles are kept whole.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/Graphic.h"

constexpr std::uint32_t PlaceableMetafileKey = 0x9AC6CDD7;
constexpr std::size_t PlaceableHeaderSize = 22;

// Exclusive or of the first ten 16-bit words of a placeable header.
std::uint16_t placeableChecksum(const std::uint8_t* header);
// The placeable header: key, handle 0, the box, units per inch, reserved 0, checksum.
std::array<std::uint8_t, PlaceableHeaderSize> placeableMetafileHeader(std::int16_t left, std::int16_t top,
                                                                      std::int16_t right, std::int16_t bottom,
                                                                      std::uint16_t inch);

class TMetafile : public TGraphic {
public:
    std::string ClassName() const override { return "TMetafile"; }

    // The size as the placeable header's box gives it (right - left, bottom - top) or, for
    // enhanced metafiles, the frame at 96 pixels per inch. Setting changes the size only.
    std::int32_t Width() const override { return FWidth; }
    std::int32_t Height() const override { return FHeight; }
    void SetWidth(std::int32_t w) override;
    void SetHeight(std::int32_t h) override;
    // Units per inch of the placeable header; 0 for metafiles without one.
    std::uint16_t Inch() const { return FInch; }
    void SetInch(std::uint16_t inch);
    // An enhanced metafile ("EMF") rather than a Windows metafile ("WMF"); follows the data.
    bool Enhanced() const { return FEnhanced; }
    bool Empty() const override { return FData.empty(); }
    bool Transparent() const override { return true; }

    // Accepts a placeable Windows metafile, a Windows metafile without that header, or an
    // enhanced metafile; anything else raises EInvalidGraphic and changes nothing.
    void LoadFromStream(TStream& stream) override;
    // Windows metafiles: the placeable header (box from the size, Inch or 96 when 0) and
    // the records; enhanced metafiles: their bytes unchanged. Empty: nothing.
    void SaveToStream(TStream& stream) const override;
    // The records (Windows metafile, from its own header on) or the enhanced metafile.
    const std::vector<std::uint8_t>& Data() const { return FData; }

    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TMetafile>(*this); }
    void Assign(const TGraphic& source) override;
    using TGraphic::Assign;
    void Assign(const TMetafile& source);

    // Plays the records on the renderer's canvas, stretched into dest (device pixels).
    void Draw(TGraphicRenderer& renderer, const TRect& dest) const override;
    // Plays a Windows metafile's records on canvas, the metafile's window (from its
    // records, else the placeable box) stretched into deviceDest. Understood: window origin
    // and extent, pens, solid and hollow brushes, fonts, text and background colours and
    // modes, text alignment, lines, rectangles, round rectangles, ellipses, polygons,
    // polylines, poly-polygons, text output and stretched device-independent bitmaps;
    // other records are passed over. The canvas's pen, brush, font, colours, modes,
    // alignment and pen position are as before afterwards. Enhanced metafiles draw nothing.
    void Play(TCanvas& canvas, const TRect& deviceDest) const;

private:
    std::vector<std::uint8_t> FData;
    std::int32_t FWidth = 0;
    std::int32_t FHeight = 0;
    std::int16_t FBoxLeft = 0;   // kept so that a loaded header is written back as it was
    std::int16_t FBoxTop = 0;
    std::uint16_t FInch = 0;
    bool FEnhanced = false;
};
