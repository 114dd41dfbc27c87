// libFuzzer target for the picture decoders: every input goes to the bitmap-file and bare
// DIB readers, the GIF reader (with its frames composed), the JPEG reader and the metafile
// reader with playback. Each must answer or raise EInvalidGraphic; nothing may crash, hang
// or leak. The picture object then reads the same bytes as RTF picture data of each kind
// (sizes taken from the first bytes) and as its object-stream data, never raising, and
// paints and writes what it got.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "objects/WPEmObj.h"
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
    const auto byteAt = [&](std::size_t i) { return i < size ? data[i] : std::uint8_t{0}; };
    for (std::uint8_t kind = 0; kind < 4; ++kind) {
        TWPOImage obj;
        TWPRTFPictureProps props;
        props.Kind = kind;
        props.Width = byteAt(0) | (byteAt(1) << 8);
        props.Height = byteAt(2) | (byteAt(3) << 8);
        props.BitsPerPixel = byteAt(4) % 33;
        props.BytesPerLine = byteAt(5);
        props.GoalWidth = byteAt(6) * 20;
        props.GoalHeight = byteAt(7) * 20;
        TMemoryStream in(std::string(reinterpret_cast<const char*>(data), size));
        obj.ReadRTFPicture(in, props);
        TNullCanvasDevice device;
        TCanvas canvas(device);
        obj.Canvas = &canvas;
        obj.CanvasRect = Rect(0, 0, 120, 80);
        obj.Paint();
        obj.WriteHexData = [](const void*, std::int64_t) { return 0; };
        TMemoryStream out;
        obj.WriteRTF(out);
    }
    for (const char* type : {"BMP", "WMF"}) {
        TWPOImage obj;
        obj.SetDataType(type);
        TMemoryStream in(std::string(reinterpret_cast<const char*>(data), size));
        obj.ReadData(in);
        TMemoryStream out;
        obj.SaveToStream(out);
    }
    return 0;
}
