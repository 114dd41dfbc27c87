/*
 * Decodes a GIF in memory through giflib into palette-indexed frames and turns them into full
 * pictures on demand. decodeGIF walks the records, and damage after the first good frame keeps the
 * earlier frames and is noted in Error. Frames build on what their predecessors left, so composeTo
 * plays them in order, for composeGIFFrame on a fresh canvas and for TGIFImage on a cached one.
 * TGIFImage also keeps the bytes it loaded and saves exactly those.
 */
#include "platform/core/GIF.h"

#include <algorithm>
#include <cstring>

#include <gif_lib.h>

#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"

namespace {

// A read position over bytes owned by the caller. It must outlive the giflib handle that points to
// it, and pos stays at or below size.
struct Source {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

int readSource(GifFileType* gif, GifByteType* buffer, int length) {
    auto* s = static_cast<Source*>(gif->UserData);
    // A negative length becomes 0 and a long one is cut to what is left. The short count tells
    // giflib that the data has ended.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(length, 0)), s->size - s->pos);
    if (n != 0) std::memcpy(buffer, s->data + s->pos, n);
    s->pos += n;
    return static_cast<int>(n);
}

// Closes the handle on each way out of decodeGIF, exceptions included. Closing also frees giflib's
// colour maps, which is why palette copies them.
struct GifCloser {
    GifFileType* gif;
    ~GifCloser() {
        int err = 0;
        if (gif) DGifCloseFile(gif, &err);
    }
};

std::vector<TPixel> palette(const ColorMapObject* map) {
    std::vector<TPixel> p;
    // A missing colour table gives an empty palette; drawFrame then paints its indices black.
    if (map == nullptr || map->Colors == nullptr) return p;
    for (int i = 0; i < map->ColorCount; ++i) p.push_back(pixelRGB(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue));
    return p;
}

std::string gifError(const GifFileType* gif) {
    const char* s = GifErrorString(gif->Error);
    return s ? s : "GIF error";
}

// Reads the extension blocks of one record; false on damage.
bool readExtension(GifFileType* gif, GraphicsControlBlock& gcb, bool& haveGcb, int& loopCount) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
    // block[0] is the length of the sub-block and its data starts at block + 1. A graphics control
    // block needs four data bytes.
    if (block != nullptr && code == GRAPHICS_EXT_FUNC_CODE && block[0] >= 4) {
        haveGcb = DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK;
    }
    const bool netscape = block != nullptr && code == APPLICATION_EXT_FUNC_CODE && block[0] == 11 &&
                          (std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0 || std::memcmp(block + 1, "ANIMEXTS1.0", 11) == 0);
    // Sub-blocks are read until giflib answers null, wanted or not, so that the next record starts
    // at the right place. A looping sub-block of 3, 1, 5, 0 sets loopCount to 5.
    while (block != nullptr) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
        // The sub-block {1, count low, count high} follows the name.
        if (netscape && block != nullptr && block[0] >= 3 && block[1] == 1) loopCount = block[2] | (block[3] << 8);
    }
    return true;
}

// Skips the image data of a frame that is not kept.
bool skipImage(GifFileType* gif) {
    int codeSize = 0;
    GifByteType* block = nullptr;
    // The compressed blocks are passed over without being decoded, which leaves the reader at the
    // next record.
    if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR) return false;
    while (block != nullptr)
        if (DGifGetCodeNext(gif, &block) == GIF_ERROR) return false;
    return true;
}

// Frames may reach beyond the screen, so drawing and clearing both use this common part.
TRect clipped(const TGIFData& gif, const TGIFFrame& f) { return IntersectRect(f.Bounds, Rect(0, 0, gif.Width, gif.Height)); }

void drawFrame(const TGIFData& gif, const TGIFFrame& f, TBitmap& canvas) {
    const TRect r = clipped(gif, f);
    if (r.IsEmpty()) return;
    const std::vector<TPixel>& colors = gif.Palettes[static_cast<std::size_t>(f.Palette)];
    const std::int32_t fw = f.Bounds.Width();
    for (std::int32_t y = r.Top; y < r.Bottom; ++y) {
        TPixel* row = canvas.ScanLine(y);
        // Rows and columns count from the frame's own corner, not from the clipped one. With
        // Bounds.Top 10, width 5 and y 12, the row starts at index 10.
        const std::uint8_t* src = f.Indices.data() + static_cast<std::size_t>(y - f.Bounds.Top) * fw;
        for (std::int32_t x = r.Left; x < r.Right; ++x) {
            const int index = src[x - f.Bounds.Left];
            // Skipping the pixel lets the earlier picture show through. giflib gives -1 when there
            // is no transparent colour, which no byte index equals.
            if (index == f.TransparentIndex) continue;
            // An index beyond the table shows black, as if the table had been padded.
            row[x] = static_cast<std::size_t>(index) < colors.size() ? colors[index] : pixelRGB(0, 0, 0);
        }
    }
}

void clearRect(TBitmap& canvas, const TRect& r) {
    for (std::int32_t y = r.Top; y < r.Bottom; ++y) std::fill(canvas.ScanLine(y) + r.Left, canvas.ScanLine(y) + r.Right, 0u);
}

// Brings canvas from frame `composed` (-1: nothing yet) to frame `target`.
void composeTo(const TGIFData& gif, TBitmap& canvas, TBitmap& before, std::ptrdiff_t& composed, std::size_t target) {
    if (gif.Frames.empty()) return;
    target = std::min(target, gif.Frames.size() - 1);
    // Earlier pictures are not kept, so going back means starting again from an empty canvas. The
    // same happens when the canvas has another size.
    if (composed < 0 || static_cast<std::size_t>(composed) > target || canvas.Width() != gif.Width ||
        canvas.Height() != gif.Height) {
        canvas = TBitmap(gif.Width, gif.Height);
        canvas.Fill(0);
        composed = -1;
    }
    // A frame's disposal is carried out only when the next one is due. From frame 2 to 4 this
    // disposes of 2, draws 3, disposes of 3 and draws 4; frame 4 stays as drawn until a later
    // call.
    while (composed < static_cast<std::ptrdiff_t>(target)) {
        if (composed >= 0) {
            const TGIFFrame& last = gif.Frames[static_cast<std::size_t>(composed)];
            if (last.Disposal == gdBackground) clearRect(canvas, clipped(gif, last));
            else if (last.Disposal == gdPrevious) canvas = before;
        }
        const TGIFFrame& next = gif.Frames[static_cast<std::size_t>(++composed)];
        // The copy must be taken before the frame is drawn. Its use may fall in a later call, so
        // the caller has to keep before together with canvas and composed.
        if (next.Disposal == gdPrevious) before = canvas;
        drawFrame(gif, next, canvas);
    }
}

}  // namespace

TGIFData decodeGIF(const std::uint8_t* data, std::size_t size) {
    Source source{data, data ? size : 0, 0};
    int err = 0;
    GifCloser file{DGifOpen(&source, readSource, &err)};
    if (file.gif == nullptr) {
        const char* s = GifErrorString(err);
        throw EInvalidGraphic(s ? s : "GIF error");
    }
    GifFileType* gif = file.gif;
    TGIFData out;
    out.Width = gif->SWidth;
    out.Height = gif->SHeight;
    if (out.Width > MaxBitmapSide || out.Height > MaxBitmapSide ||
        static_cast<std::int64_t>(out.Width) * out.Height > MaxBitmapPixels)
        throw EInvalidGraphic("GIF screen is too large");
    // The screen's table takes index 0 even when it is empty, so a frame's own table gets index 1
    // or higher.
    out.Palettes.push_back(palette(gif->SColorMap));

    GraphicsControlBlock gcb{};
    bool haveGcb = false;
    // Small compressed data can unpack to very much, so the decoded frames together are held to
    // this budget.
    std::int64_t budget = MaxGIFBytes;
    for (bool done = false; !done;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
            out.Error = gifError(gif);
            // This leaves the loop itself. Inside the switch a break leaves only the switch, so
            // the cases there set done to stop.
            break;
        }
        switch (type) {
        case EXTENSION_RECORD_TYPE:
            if (!readExtension(gif, gcb, haveGcb, out.LoopCount)) {
                out.Error = gifError(gif);
                done = true;
            }
            break;
        case IMAGE_DESC_RECORD_TYPE: {
            if (DGifGetImageDesc(gif) == GIF_ERROR) {
                out.Error = gifError(gif);
                done = true;
                break;
            }
            const GifImageDesc& d = gif->Image;
            const std::int64_t w = d.Width, h = d.Height;
            const bool ownTable = d.ColorMap != nullptr;
            // One byte for each pixel, plus 1024 for an own table: a frame of 100 by 50 with its
            // own table costs 6024.
            const std::int64_t cost = w * h + (ownTable ? 1024 : 0);
            if (w <= 0 || h <= 0 || w > MaxBitmapSide || h > MaxBitmapSide) {
                // A frame without pixels shows nothing; too large a frame ends the reading.
                if (w > 0 && h > 0) {
                    out.Error = "GIF frame is too large";
                    done = true;
                } else if (!skipImage(gif)) {
                    out.Error = gifError(gif);
                    done = true;
                }
                // A control block applies to the next image only. It is used up even by a skipped
                // frame, else its delay and transparency would pass to the following one.
                haveGcb = false;
                break;
            }
            if (out.Frames.size() >= MaxGIFFrames || cost > budget) {
                out.Error = "GIF has too many frames";
                done = true;
                break;
            }
            TGIFFrame f;
            f.Bounds = Rect(d.Left, d.Top, static_cast<std::int32_t>(d.Left + w), static_cast<std::int32_t>(d.Top + h));
            f.Interlaced = d.Interlace;
            if (haveGcb) {
                f.StoredDelay = gcb.DelayTime;
                f.Disposal = static_cast<TGIFDisposal>(gcb.DisposalMode >= 0 && gcb.DisposalMode <= 3 ? gcb.DisposalMode : 0);
                f.TransparentIndex = gcb.TransparentColor;
            }
            // Stored delays are hundredths of a second, so 7 becomes 70 ms; zero is replaced by
            // GIFZeroDelayMs.
            f.DelayMs = f.StoredDelay == 0 ? GIFZeroDelayMs : 10 * f.StoredDelay;
            if (ownTable) {
                f.Palette = static_cast<int>(out.Palettes.size());
                out.Palettes.push_back(palette(d.ColorMap));
            }
            f.Indices.resize(static_cast<std::size_t>(w * h));
            // Interlaced rows arrive in four passes: every 8th from 0, every 8th from 4,
            // every 4th from 2, every 2nd from 1.
            static constexpr int Starts[4] = {0, 4, 2, 1}, Steps[4] = {8, 8, 4, 2};
            bool ok = true;
            // With 10 interlaced rows the passes fill 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
            // A plain image enters at the last pass and so runs once, from row 0 in steps of 1.
            for (int pass = f.Interlaced ? 0 : 3; pass < 4 && ok; ++pass) {
                const int start = f.Interlaced ? Starts[pass] : 0, step = f.Interlaced ? Steps[pass] : 1;
                for (std::int64_t y = start; y < h && ok; y += step)
                    ok = DGifGetLine(gif, f.Indices.data() + y * w, static_cast<int>(w)) == GIF_OK;
            }
            if (!ok) {
                // The damaged frame is dropped; the ones before it stay.
                out.Error = gifError(gif);
                // The table was added for this frame alone, so it goes with it.
                if (ownTable) out.Palettes.pop_back();
                done = true;
                break;
            }
            budget -= cost;
            out.Frames.push_back(std::move(f));
            haveGcb = false;
            break;
        }
        case TERMINATE_RECORD_TYPE:
            done = true;
            break;
        default:
            out.Error = "GIF record of an unknown type";
            done = true;
            break;
        }
    }
    // Damage before the first complete frame leaves nothing to show and therefore raises, with the
    // reading error as its text when there is one.
    if (out.Frames.empty()) throw EInvalidGraphic(out.Error.empty() ? "GIF holds no image" : out.Error);
    // A screen of no size takes the frames' extent.
    if (out.Width == 0 || out.Height == 0) {
        // Frames ending at 10, 10 and at 20, 8 give an extent of 20 by 10. Only a side that is
        // zero is replaced. The limits are tested again because a zero side passed the first test.
        std::int64_t w = 0, h = 0;
        for (const auto& f : out.Frames) w = std::max<std::int64_t>(w, f.Bounds.Right), h = std::max<std::int64_t>(h, f.Bounds.Bottom);
        if (w > MaxBitmapSide || h > MaxBitmapSide || w * h > MaxBitmapPixels) throw EInvalidGraphic("GIF screen is too large");
        if (out.Width == 0) out.Width = static_cast<std::int32_t>(w);
        if (out.Height == 0) out.Height = static_cast<std::int32_t>(h);
    }
    return out;
}

// Starts from nothing at each call, so the cost grows with index. An index past the end gives the
// last frame, and without frames the bitmap stays as constructed.
TBitmap composeGIFFrame(const TGIFData& gif, std::size_t index) {
    TBitmap canvas, before;
    std::ptrdiff_t composed = -1;
    composeTo(gif, canvas, before, composed, index);
    return canvas;
}

std::size_t gifFrameAt(const TGIFData& gif, std::int64_t elapsedMs) {
    if (gif.Frames.size() <= 1) return 0;
    std::int64_t cycle = 0;
    for (const auto& f : gif.Frames) cycle += f.DelayMs;
    if (elapsedMs < 0) elapsedMs = 0;
    // The count tells how often to repeat after the first run: 3 means four runs, 0 endless and a
    // negative value one. TGIFImage::NextFrame follows the same rule.
    const std::int64_t runs = gif.LoopCount == 0 ? -1 : gif.LoopCount < 0 ? 1 : std::int64_t{gif.LoopCount} + 1;
    if (runs > 0 && elapsedMs / cycle >= runs) return gif.Frames.size() - 1;
    // With delays of 100, 50 and 200 ms and endless looping, 480 ms leaves 130 within the cycle of
    // 350. Frame 0 takes 100 of it and the remaining 30 fall in frame 1.
    std::int64_t t = elapsedMs % cycle;
    for (std::size_t i = 0; i < gif.Frames.size(); ++i) {
        if (t < gif.Frames[i].DelayMs) return i;
        t -= gif.Frames[i].DelayMs;
    }
    return gif.Frames.size() - 1;
}

void TGIFImage::SetCurrentFrame(std::size_t index) {
    if (FGif.Frames.empty()) return;
    index = std::min(index, FGif.Frames.size() - 1);
    // Setting the frame already shown sends no change notice.
    if (index == FCurrent) return;
    FCurrent = index;
    Changed();
}

const TBitmap& TGIFImage::FrameBitmap() const {
    // Composes only when the cached canvas shows another frame, so playing forward draws one new
    // frame each time. The reference returned is to that cache, which a later call may redraw.
    if (FComposed != static_cast<std::ptrdiff_t>(FCurrent)) composeTo(FGif, FCanvas, FBeforeLast, FComposed, FCurrent);
    return FCanvas;
}

void TGIFImage::Rewind() {
    FRunsDone = 0;
    SetCurrentFrame(0);
}

// Moves on by one frame and returns how long in milliseconds the new frame is to be shown, or -1
// when nothing more will move.
int TGIFImage::NextFrame() {
    if (FGif.Frames.size() <= 1) return -1;
    std::size_t next = FCurrent + 1;
    if (next == FGif.Frames.size()) {
        ++FRunsDone;
        const int runs = FGif.LoopCount == 0 ? -1 : FGif.LoopCount < 0 ? 1 : FGif.LoopCount + 1;
        if (runs > 0 && FRunsDone >= runs) {
            // The count is held at its limit and the last frame stays current, so further calls
            // keep answering -1 until Rewind or a new picture resets it.
            FRunsDone = runs;
            return -1;
        }
        next = 0;
    }
    SetCurrentFrame(next);
    return FGif.Frames[FCurrent].DelayMs;
}

void TGIFImage::LoadFromStream(TStream& stream) {
    std::vector<std::uint8_t> bytes = readStreamToEnd(stream);
    // Decoding goes into locals first. If it raises, the members are untouched and the old picture
    // remains.
    TGIFData gif = decodeGIF(bytes.data(), bytes.size());
    FBytes = std::move(bytes);
    FGif = std::move(gif);
    FCurrent = 0;
    FRunsDone = 0;
    // The new picture may have the same frame number as the old one, so the cached canvas must be
    // marked as not composed.
    FComposed = -1;
    Changed();
}

void TGIFImage::SaveToStream(TStream& stream) const {
    stream.WriteBuffer(FBytes.data(), static_cast<std::int64_t>(FBytes.size()));
}

void TGIFImage::Assign(const TGraphic& source) {
    const auto* g = dynamic_cast<const TGIFImage*>(&source);
    // The lines below use g and rely on AssignError not returning.
    if (g == nullptr) AssignError(&source);
    if (g == this) return;
    FBytes = g->FBytes;
    FGif = g->FGif;
    FCurrent = g->FCurrent;
    FRunsDone = g->FRunsDone;
    // The canvas is not copied with the frames; it is composed anew when first needed.
    FComposed = -1;
    Changed();
}

void TGIFImage::Draw(TGraphicRenderer& renderer, const TRect& dest) const {
    if (Empty()) return;
    const TBitmap& b = FrameBitmap();
    renderer.DrawPixels(dest, b, Rect(0, 0, b.Width(), b.Height()), true);
}
