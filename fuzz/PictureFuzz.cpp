// libFuzzer target for the picture decoders: every input goes to the bitmap-file and bare
// DIB readers, the GIF reader (with its frames composed), the JPEG reader and the metafile
// reader with playback. Each must answer or raise EInvalidGraphic; nothing may crash, hang
// or leak.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/BitmapFile.h"
#include "platform/core/Canvas.h"
#include "platform/core/GIF.h"
#include "platform/core/JPEG.h"
#include "platform/core/Metafile.h"
#include "platform/core/Streams.h"

namespace {

template <typename F>
void attempt(F&& f) {
    try {
        f();
    } catch (const EInvalidGraphic&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    attempt([&] { readBitmapFile(data, size); });
    attempt([&] { readDib(data, size); });
    attempt([&] {
        // Composing the eighth frame passes through the seven before it; composing each of
        // them from the start would cost the square of a large screen's pixels.
        const TGIFData gif = decodeGIF(data, size);
        composeGIFFrame(gif, std::min<std::size_t>(gif.Frames.size(), 8) - 1);
    });
    attempt([&] { decodeJPEG(data, size, static_cast<TJPEGScale>(size % 4)); });
    attempt([&] {
        TMemoryStream s(std::string(reinterpret_cast<const char*>(data), size));
        TMetafile m;
        m.LoadFromStream(s);
        TNullCanvasDevice device;
        TCanvas canvas(device);
        canvas.StretchDraw(Rect(0, 0, 300, 200), m);
    });
    return 0;
}
