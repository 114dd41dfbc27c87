// The common base of pictures that can be loaded, saved and drawn: bitmaps, metafiles,
// JPEG and GIF images. A canvas draws a graphic by handing it a TGraphicRenderer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Classes.h"
#include "platform/core/Types.h"

class TBitmap;
class TCanvas;
class TStream;

// What a graphic needs from whatever draws it; the canvas implements it over its device.
// Rectangles are in the target's device pixels.
class TGraphicRenderer {
public:
    virtual ~TGraphicRenderer() = default;
    // Copies source (in bitmap pixels) of bitmap stretched into dest. With blend, pixels
    // are mixed by their alpha (transparent GIF pixels leave the target alone); without,
    // they are copied as opaque.
    virtual void DrawPixels(const TRect& dest, const TBitmap& bitmap, const TRect& source, bool blend) = 0;
    // The canvas that vector pictures (metafiles) play their records on, or nullptr when
    // the target has none.
    virtual TCanvas* PlaybackCanvas() { return nullptr; }
};

class TGraphic : public TPersistent {
public:
    std::string ClassName() const override { return "TGraphic"; }
    virtual std::int32_t Width() const = 0;
    virtual std::int32_t Height() const = 0;
    virtual void SetWidth(std::int32_t w) = 0;
    virtual void SetHeight(std::int32_t h) = 0;
    virtual bool Empty() const = 0;
    // True when parts of the picture let the background show (metafiles, GIF transparency).
    virtual bool Transparent() const { return false; }

    // Loads from the stream's position to its end; raises EInvalidGraphic (or a stream
    // error) on malformed input and is then left empty.
    virtual void LoadFromStream(TStream& stream) = 0;
    virtual void SaveToStream(TStream& stream) const = 0;
    void LoadFromFile(const std::string& path);
    void SaveToFile(const std::string& path) const;

    // A deep copy of the same class.
    virtual std::unique_ptr<TGraphic> Clone() const = 0;
    // Takes over source's content; a source of another class raises EConvertError.
    virtual void Assign(const TGraphic& source) = 0;
    // The persistent protocol: a graphic goes to the overload above, anything else is asked
    // to assign itself (and refuses with EConvertError).
    void Assign(const TPersistent* Source) override;

    // Draws the picture stretched into dest (device pixels). The canvas calls this from
    // Draw and StretchDraw.
    virtual void Draw(TGraphicRenderer& renderer, const TRect& dest) const = 0;

    // Raised after every change of content or size; the sender is the graphic.
    TNotifyEvent OnChange;
    void Changed() { if (OnChange) OnChange(this); }

protected:
    TGraphic() = default;
    // Copies never take the change handler along.
    TGraphic(const TGraphic& other) : TPersistent(other) {}
    TGraphic& operator=(const TGraphic&) { return *this; }
};

// The bytes from the stream's position to its end.
std::vector<std::uint8_t> readStreamToEnd(TStream& stream);
