/*
 * Decodes JPEG data through libjpeg into a bitmap, or reads just its header. Library errors leave
 * by longjmp to the setjmp in run, which answers false, and decode turns that into
 * EInvalidGraphic. TJPEGImage keeps the compressed bytes beside the decoded picture, so it can
 * save them unchanged and decode them again at another scale.
 */
#include "platform/core/JPEG.h"

#include <csetjmp>
#include <cstdio>
#include <memory>

#include <jpeglib.h>

#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"

namespace {

// Limits the stored texts only; WarningCount goes on counting. A file with 20 warnings reports 20
// and keeps the first 8.
constexpr std::size_t MaxWarningsKept = 8;
// A progressive file may hold any number of scans; each costs a pass over the image, so a
// hostile file could keep the decoder busy for minutes.
constexpr int MaxScans = 500;
constexpr long MaxDecoderMemory = 1024L * 1024 * 1024;

// pub must stay the first member: the callbacks get a pointer to it from the library and cast that
// to ErrorManager.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
    TJPEGResult* result = nullptr;
};

// State that must survive a longjmp lives on the heap, never in locals changed after setjmp.
struct Decoder {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    jpeg_progress_mgr progress{};
    // Set once jpeg_create_decompress has returned, so the destructor does not destroy a decoder
    // that was never completed.
    bool created = false;
    std::vector<JSAMPLE> row;
    ~Decoder() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

// libjpeg requires that this handler never returns. The message is formatted before the jump,
// while the library's error state is at hand.
void errorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Negative levels are warnings about damaged data, after which the library carries on decoding;
// the caller can tell such a picture by its WarningCount.
void emitMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;   // trace messages
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    cinfo->err->num_warnings++;
    if (err->result == nullptr) return;
    err->result->WarningCount++;
    if (err->result->Warnings.size() < MaxWarningsKept) {
        char buffer[JMSG_LENGTH_MAX];
        (*cinfo->err->format_message)(cinfo, buffer);
        err->result->Warnings.emplace_back(buffer);
    }
}

void outputMessage(j_common_ptr) {}   // nothing goes to stderr

// The library calls this repeatedly while it works. Scan 500 still passes, scan 501 ends decoding
// the same way as a library error, with a message written here.
void progressMonitor(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > MaxScans) {
        auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, "JPEG file has more than %d scans", MaxScans);
        std::longjmp(err->jump, 1);
    }
}

// Reads the colour space stored in the file, not the output one, so YCCK counts as CMYK and run
// can choose its conversion from the result.
void fillInfo(const jpeg_decompress_struct& c, TJPEGInfo& info) {
    info.Width = static_cast<std::int32_t>(c.image_width);
    info.Height = static_cast<std::int32_t>(c.image_height);
    info.Components = c.num_components;
    info.Progressive = c.progressive_mode != 0;
    info.Grayscale = c.jpeg_color_space == JCS_GRAYSCALE;
    info.CMYK = c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK;
}

// Sets up d over data and reads the header. Answers false after a library error, whose
// message is in d.err.message. Must not be inlined into a frame that holds objects the
// longjmp would skip: everything it touches is in d.
bool run(Decoder& d, const std::uint8_t* data, std::size_t size, TJPEGResult& result, bool decodeScan,
         int denominator) {
    // jpeg_std_error fills in every default handler, so the replacements have to come after it.
    // All of this precedes jpeg_create_decompress, which can already report errors.
    d.cinfo.err = jpeg_std_error(&d.err.pub);
    d.err.pub.error_exit = errorExit;
    d.err.pub.emit_message = emitMessage;
    d.err.pub.output_message = outputMessage;
    d.err.result = &result;
    // Answers 0 when first passed and 1 when errorExit or progressMonitor jumps back. It must
    // stand before the first library call that can fail.
    if (setjmp(d.err.jump)) return false;
    jpeg_create_decompress(&d.cinfo);
    d.created = true;
    // The memory manager exists only after creation, and creation clears the other fields, so the
    // limit and the progress hook are set here and not earlier.
    d.cinfo.mem->max_memory_to_use = MaxDecoderMemory;
    d.progress.progress_monitor = progressMonitor;
    d.cinfo.progress = &d.progress;
    jpeg_mem_src(&d.cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&d.cinfo, TRUE);
    fillInfo(d.cinfo, result.Info);
    // The product needs 64 bits: 60000 x 60000 is 3.6 billion. The check looks at the full size
    // even when a reduced scale is asked for, and comes before any pixel memory is taken.
    const std::int64_t w = d.cinfo.image_width, h = d.cinfo.image_height;
    if (w <= 0 || h <= 0 || w > MaxBitmapSide || h > MaxBitmapSide || w * h > MaxBitmapPixels) {
        std::snprintf(d.err.message, sizeof d.err.message, "JPEG image is too large (%lld x %lld)",
                      static_cast<long long>(w), static_cast<long long>(h));
        return false;
    }
    if (!decodeScan) return true;

    // CMYK and YCCK come out as CMYK and are converted below; everything else as RGB.
    const bool cmyk = result.Info.CMYK;
    // The output settings must lie between jpeg_read_header, which resets them to defaults, and
    // jpeg_start_decompress, which fixes the output size.
    d.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    d.cinfo.scale_num = 1;
    d.cinfo.scale_denom = static_cast<unsigned>(denominator);
    jpeg_start_decompress(&d.cinfo);
    // Taken from the library because scaling rounds up: a width of 1001 at 1/8 gives 126.
    const std::int32_t ow = static_cast<std::int32_t>(d.cinfo.output_width);
    const std::int32_t oh = static_cast<std::int32_t>(d.cinfo.output_height);
    const int comps = d.cinfo.output_components;
    result.Bitmap.SetSize(ow, oh);
    d.row.resize(static_cast<std::size_t>(ow) * comps);
    // Files written by Adobe's programs store CMYK inverted; such files carry its marker.
    const bool inverted = d.cinfo.saw_Adobe_marker != 0;
    // jpeg_read_scanlines advances output_scanline, so y has to be taken before the call.
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        const std::int32_t y = static_cast<std::int32_t>(d.cinfo.output_scanline);
        JSAMPROW rows[1] = {d.row.data()};
        if (jpeg_read_scanlines(&d.cinfo, rows, 1) != 1) break;
        TPixel* out = result.Bitmap.ScanLine(y);
        const JSAMPLE* in = d.row.data();
        for (std::int32_t x = 0; x < ow; ++x, in += comps) {
            if (!cmyk) {
                out[x] = pixelRGB(in[0], in[1], in[2]);
                continue;
            }
            // From here on 255 means no ink. Each colour is then dimmed by black, rounded to
            // nearest: an uninverted c of 55 and k of 105 become 200 and 150, and (30000 + 127) /
            // 255 gives red 118.
            int c = in[0], m = in[1], yy = in[2], k = in[3];
            if (!inverted) c = 255 - c, m = 255 - m, yy = 255 - yy, k = 255 - k;
            out[x] = pixelRGB((c * k + 127) / 255, (m * k + 127) / 255, (yy * k + 127) / 255);
        }
    }
    jpeg_finish_decompress(&d.cinfo);
    result.Bitmap.SetPixelBits(24);
    return true;
}

// result and the Decoder belong to this frame, which the longjmp does not skip, so both are
// destroyed normally. The exception copies the message before d goes.
TJPEGResult decode(const std::uint8_t* data, std::size_t size, bool decodeScan, TJPEGScale scale) {
    TJPEGResult result;
    if (data == nullptr || size == 0) throw EInvalidGraphic("JPEG error: empty input");
    auto d = std::make_unique<Decoder>();
    if (!run(*d, data, size, result, decodeScan, 1 << static_cast<int>(scale)))
        throw EInvalidGraphic(std::string("JPEG error: ") + d->err.message);
    return result;
}

}  // namespace

// The scale passed has no effect, since run returns before using it.
TJPEGInfo readJPEGHeader(const std::uint8_t* data, std::size_t size) {
    return decode(data, size, false, jsFullSize).Info;
}

TJPEGResult decodeJPEG(const std::uint8_t* data, std::size_t size, TJPEGScale scale) {
    return decode(data, size, true, scale);
}

void TJPEGImage::SetScale(TJPEGScale scale) {
    if (scale == FScale) return;
    // Decoding comes first, so an exception leaves the old picture and scale in place. FInfo needs
    // no update, as it describes the file at full size. Without data the scale is just kept for
    // the next load.
    if (!FData.empty()) {
        TJPEGResult r = decodeJPEG(FData.data(), FData.size(), scale);
        FImage = std::move(r.Bitmap);
        FWarnings = std::move(r.Warnings);
        FWarningCount = r.WarningCount;
    }
    FScale = scale;
    Changed();
}

void TJPEGImage::LoadFromStream(TStream& stream) {
    std::vector<std::uint8_t> bytes = readStreamToEnd(stream);
    TJPEGResult r = decodeJPEG(bytes.data(), bytes.size(), FScale);
    // The bytes may be moved only now, after decodeJPEG has read them.
    FData = std::move(bytes);
    FInfo = r.Info;
    FImage = std::move(r.Bitmap);
    FWarnings = std::move(r.Warnings);
    FWarningCount = r.WarningCount;
    Changed();
}

// Writes the file as it was loaded: nothing is compressed again, and the scale does not matter.
void TJPEGImage::SaveToStream(TStream& stream) const {
    stream.WriteBuffer(FData.data(), static_cast<std::int64_t>(FData.size()));
}

void TJPEGImage::Assign(const TGraphic& source) {
    const auto* j = dynamic_cast<const TJPEGImage*>(&source);
    // Relies on AssignError not returning, since j is used right after.
    if (j == nullptr) AssignError(&source);
    if (j == this) return;
    FData = j->FData;
    FScale = j->FScale;
    FInfo = j->FInfo;
    FImage = j->FImage;
    FWarnings = j->FWarnings;
    FWarningCount = j->FWarningCount;
    Changed();
}

void TJPEGImage::Draw(TGraphicRenderer& renderer, const TRect& dest) const {
    if (FImage.Empty()) return;
    // The source rectangle comes from the decoded bitmap, not from FInfo, whose size is larger
    // when a reduced scale is set.
    renderer.DrawPixels(dest, FImage, Rect(0, 0, FImage.Width(), FImage.Height()), false);
}
