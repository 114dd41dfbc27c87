// JPEG pictures decoded through libjpeg. The library's errors never end the process: they
// come back as EInvalidGraphic with the library's message, and its warnings (a file cut
// inside the scan, corrupt data) are collected instead of printed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Bitmap.h"
#include "platform/core/Graphic.h"

enum TJPEGScale { jsFullSize = 0, jsHalf = 1, jsQuarter = 2, jsEighth = 3 };

struct TJPEGInfo {
    std::int32_t Width = 0;        // of the whole image
    std::int32_t Height = 0;
    int Components = 0;
    bool Progressive = false;
    bool Grayscale = false;
    bool CMYK = false;             // CMYK or YCCK, converted to RGB
};

struct TJPEGResult {
    TBitmap Bitmap;                // at the scale asked for: ceil(size / 2^scale)
    TJPEGInfo Info;
    std::vector<std::string> Warnings;   // the first few messages
    int WarningCount = 0;
};

// Header only, without decoding the scan.
TJPEGInfo readJPEGHeader(const std::uint8_t* data, std::size_t size);
// Decodes row by row. Images above the bitmap caps are refused before anything is allocated.
TJPEGResult decodeJPEG(const std::uint8_t* data, std::size_t size, TJPEGScale scale = jsFullSize);

class TJPEGImage : public TGraphic {
public:
    std::string ClassName() const override { return "TJPEGImage"; }
    // The decoded size at the current scale.
    std::int32_t Width() const override { return FImage.Width(); }
    std::int32_t Height() const override { return FImage.Height(); }
    // A JPEG keeps its own size: these do nothing.
    void SetWidth(std::int32_t) override {}
    void SetHeight(std::int32_t) override {}
    bool Empty() const override { return FData.empty(); }

    TJPEGScale Scale() const { return FScale; }
    // Decodes again at the new scale.
    void SetScale(TJPEGScale scale);
    bool ProgressiveEncoding() const { return FInfo.Progressive; }
    bool Grayscale() const { return FInfo.Grayscale; }
    const TJPEGInfo& Info() const { return FInfo; }
    // Warnings of the last decoding (a damaged scan still gives a picture).
    int WarningCount() const { return FWarningCount; }
    const std::vector<std::string>& Warnings() const { return FWarnings; }
    const TBitmap& Bitmap() const { return FImage; }
    const std::vector<std::uint8_t>& Data() const { return FData; }

    // Keeps the bytes and decodes them; a file that cannot be decoded raises EInvalidGraphic
    // and leaves the image unchanged.
    void LoadFromStream(TStream& stream) override;
    // The bytes as loaded.
    void SaveToStream(TStream& stream) const override;
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TJPEGImage>(*this); }
    void Assign(const TGraphic& source) override;
    using TGraphic::Assign;
    void Draw(TGraphicRenderer& renderer, const TRect& dest) const override;

private:
    std::vector<std::uint8_t> FData;
    TJPEGScale FScale = jsFullSize;
    TJPEGInfo FInfo;
    TBitmap FImage;
    std::vector<std::string> FWarnings;
    int FWarningCount = 0;
};
