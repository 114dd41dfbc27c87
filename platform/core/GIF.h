// GIF pictures through giflib: every frame with its delay, disposal and transparency, the
// loop count, and the frames composed on the logical screen. Frames read before a damaged
// one are kept. Animation is a function of the frame index or of the time elapsed, so that
// a timer can drive it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Bitmap.h"
#include "platform/core/Graphic.h"

enum TGIFDisposal { gdUnspecified = 0, gdLeave = 1, gdBackground = 2, gdPrevious = 3 };

// A stored delay of 0 would make an animation spin; it is shown for this long instead.
constexpr int GIFZeroDelayMs = 100;
// Caps against hostile files: frames, and bytes of frame pixels and colour tables in all.
constexpr std::size_t MaxGIFFrames = 10000;
constexpr std::int64_t MaxGIFBytes = 256LL * 1024 * 1024;

struct TGIFFrame {
    TRect Bounds;                 // on the logical screen, as stored (may reach past it)
    int StoredDelay = 0;          // hundredths of a second, as in the file
    int DelayMs = 0;              // 10 x StoredDelay; GIFZeroDelayMs for 0
    TGIFDisposal Disposal = gdUnspecified;
    int TransparentIndex = -1;    // -1: none
    bool Interlaced = false;
    int Palette = 0;              // index into TGIFData::Palettes
    std::vector<std::uint8_t> Indices;   // Bounds' width x height, top row first
};

struct TGIFData {
    std::int32_t Width = 0;       // the logical screen
    std::int32_t Height = 0;
    // From the NETSCAPE2.0 block: 0 = forever, n = n repeats after the first run; -1 when
    // the file has no such block (shown once).
    int LoopCount = -1;
    std::vector<std::vector<TPixel>> Palettes;   // 0: the global table (may be empty)
    std::vector<TGIFFrame> Frames;
    // Set when reading stopped at damage; the frames before it are kept.
    std::string Error;
};

// Raises EInvalidGraphic with giflib's message when not even one frame can be read.
TGIFData decodeGIF(const std::uint8_t* data, std::size_t size);

// Frame `index` composed on the screen from the first frame on. The screen starts
// transparent; disposal 2 clears the frame's area to transparent (the page shows through),
// disposal 3 restores what was there before the frame.
TBitmap composeGIFFrame(const TGIFData& gif, std::size_t index);

// Which frame shows `elapsedMs` after the animation started; after the last run the last
// frame stays.
std::size_t gifFrameAt(const TGIFData& gif, std::int64_t elapsedMs);

class TGIFImage : public TGraphic {
public:
    std::string ClassName() const override { return "TGIFImage"; }
    std::int32_t Width() const override { return FGif.Width; }
    std::int32_t Height() const override { return FGif.Height; }
    void SetWidth(std::int32_t) override {}    // a GIF keeps its own size
    void SetHeight(std::int32_t) override {}
    bool Empty() const override { return FGif.Frames.empty(); }
    bool Transparent() const override { return FrameBitmap().HasTransparency(); }

    const TGIFData& Data() const { return FGif; }
    std::size_t FrameCount() const { return FGif.Frames.size(); }
    int LoopCount() const { return FGif.LoopCount; }
    bool Damaged() const { return !FGif.Error.empty(); }

    // The frame shown, and its composed pixels.
    std::size_t CurrentFrame() const { return FCurrent; }
    void SetCurrentFrame(std::size_t index);
    const TBitmap& FrameBitmap() const;
    // Back to the first frame and the first run.
    void Rewind();
    // Steps to the next frame (wrapping while runs remain) and answers how long to show it
    // in milliseconds, or -1 when the animation has ended or has a single frame; the timer
    // re-arms itself with the answer.
    int NextFrame();

    // Keeps the bytes and reads the frames; input without a readable frame raises
    // EInvalidGraphic and leaves the image unchanged.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TGIFImage>(*this); }
    void Assign(const TGraphic& source) override;
    using TGraphic::Assign;
    void Draw(TGraphicRenderer& renderer, const TRect& dest) const override;

private:
    std::vector<std::uint8_t> FBytes;
    TGIFData FGif;
    std::size_t FCurrent = 0;
    int FRunsDone = 0;
    // Composition goes forward from the last composed frame; going back starts over.
    mutable TBitmap FCanvas;
    mutable TBitmap FBeforeLast;        // the screen before the last frame, for disposal 3
    mutable std::ptrdiff_t FComposed = -1;
};
