/*
 * Keeps a metafile as raw bytes and derives only its size and kind from them. Loading classifies
 * the stream by its first bytes, fills a temporary metafile and copies that over at the end, so a
 * rejected stream leaves the current one as it was. Saving writes the bytes back, with a newly
 * built placeable header in front of a Windows metafile. Drawing passes the records to Play when
 * the renderer offers a canvas.
 */
#include "platform/core/Metafile.h"

#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"

namespace {

constexpr std::uint32_t EmfSignature = 0x464D4520;   // " EMF"
constexpr std::uint16_t DefaultInch = 96;
constexpr std::uint16_t META_SETWINDOWEXT = 0x020C;

// The fields are little-endian and may lie at odd addresses, so they are put together byte by
// byte.
std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::int16_t i16(const std::uint8_t* p) { return static_cast<std::int16_t>(u16(p)); }
std::uint32_t u32(const std::uint8_t* p) { return u16(p) | (static_cast<std::uint32_t>(u16(p + 2)) << 16); }
std::int32_t i32(const std::uint8_t* p) { return static_cast<std::int32_t>(u32(p)); }

[[noreturn]] void invalid() { throw EInvalidGraphic("Metafile is not valid"); }

// The 18-byte header of a Windows metafile: type 1 (memory) or 2 (disk), 9 words long.
bool isWindowsMetafile(const std::uint8_t* p, std::size_t size) {
    // The length is tested first, so an empty or short stream is rejected before a byte is read.
    return size >= 18 && (u16(p) == 1 || u16(p) == 2) && u16(p + 2) == 9;
}

// The 88 bytes demanded here also cover the frame at bytes 24 to 39, which LoadFromStream then
// reads without another check.
bool isEnhancedMetafile(const std::uint8_t* p, std::size_t size) {
    return size >= 88 && u32(p) == 1 && u32(p + 40) == EmfSignature;
}

// The window extent the records set first, for a metafile without a placeable header.
bool findWindowExtent(const std::uint8_t* p, std::size_t size, std::int32_t& w, std::int32_t& h) {
    std::size_t pos = 18;
    while (pos + 6 <= size) {
        // Record lengths count 16-bit words, including the 6 bytes of length and function.
        // Doubling a 32-bit count can exceed 32 bits, hence the wider type.
        const std::uint64_t bytes = static_cast<std::uint64_t>(u32(p + pos)) * 2;
        const std::uint16_t function = u16(p + pos + 4);
        // A length below 6 could keep the walk from advancing, and one past the end would read
        // outside the data. Function 0 is the end record.
        if (bytes < 6 || bytes > size - pos || function == 0) break;
        if (function == META_SETWINDOWEXT && bytes >= 10) {
            h = i16(p + pos + 6);   // parameters are stored last first: y, then x
            w = i16(p + pos + 8);
            return true;
        }
        pos += static_cast<std::size_t>(bytes);
    }
    // w and h are left untouched, so a metafile that sets no extent loads with size 0 by 0.
    return false;
}

}  // namespace

std::uint16_t placeableChecksum(const std::uint8_t* header) {
    std::uint16_t sum = 0;
    for (int i = 0; i < 10; ++i) sum ^= u16(header + 2 * i);
    return sum;
}

std::array<std::uint8_t, PlaceableHeaderSize> placeableMetafileHeader(std::int16_t left, std::int16_t top,
                                                                      std::int16_t right, std::int16_t bottom,
                                                                      std::uint16_t inch) {
    // Zero-filled, so the handle and reserved words need no writing and enter the checksum as 0.
    std::array<std::uint8_t, PlaceableHeaderSize> h{};
    auto put16 = [&](std::size_t at, std::uint16_t v) {
        h[at] = static_cast<std::uint8_t>(v);
        h[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    put16(0, PlaceableMetafileKey & 0xFFFF);
    put16(2, PlaceableMetafileKey >> 16);
    // handle (4) is 0
    put16(6, static_cast<std::uint16_t>(left));
    put16(8, static_cast<std::uint16_t>(top));
    put16(10, static_cast<std::uint16_t>(right));
    put16(12, static_cast<std::uint16_t>(bottom));
    put16(14, inch);
    // reserved (16..19) is 0
    put16(20, placeableChecksum(h.data()));
    return h;
}

// The records are not rescaled. The new size reaches the file through the box that SaveToStream
// writes.
void TMetafile::SetWidth(std::int32_t w) {
    if (w == FWidth) return;
    FWidth = w;
    Changed();
}

void TMetafile::SetHeight(std::int32_t h) {
    if (h == FHeight) return;
    FHeight = h;
    Changed();
}

void TMetafile::SetInch(std::uint16_t inch) {
    if (inch == FInch) return;
    FInch = inch;
    Changed();
}

namespace {
// Rounds halves away from zero like MulDiv, without its 32-bit operands.
std::int32_t frameExtentToPixels(std::int32_t low, std::int32_t high) {
    // Two 32-bit bounds can differ by almost 2^32, so one operand is widened before the
    // subtraction.
    const std::int64_t extent = std::int64_t{high} - low;
    const std::int64_t scaled = extent * DefaultInch;
    // 2540 hundredths of a millimetre make one inch. A frame 1000 wide gives 96000, plus 1270 is
    // 97270, and dividing by 2540 yields 38 pixels.
    const std::int64_t rounded = (scaled >= 0 ? scaled + 1270 : scaled - 1270) / 2540;
    return saturate<std::int32_t>(rounded);
}
}  // namespace

void TMetafile::LoadFromStream(TStream& stream) {
    std::vector<std::uint8_t> bytes = readStreamToEnd(stream);
    const std::uint8_t* p = bytes.data();
    // Filled in place of this object, because invalid() may still throw.
    TMetafile m;
    if (bytes.size() >= PlaceableHeaderSize && u32(p) == PlaceableMetafileKey) {
        if (!isWindowsMetafile(p + PlaceableHeaderSize, bytes.size() - PlaceableHeaderSize)) invalid();
        m.FBoxLeft = i16(p + 6);
        m.FBoxTop = i16(p + 8);
        m.FWidth = i16(p + 10) - m.FBoxLeft;
        m.FHeight = i16(p + 12) - m.FBoxTop;
        m.FInch = u16(p + 14);
        m.FData.assign(bytes.begin() + PlaceableHeaderSize, bytes.end());
    } else if (isWindowsMetafile(p, bytes.size())) {
        findWindowExtent(p, bytes.size(), m.FWidth, m.FHeight);
        m.FData = std::move(bytes);
    } else if (isEnhancedMetafile(p, bytes.size())) {
        // The frame is in hundredths of a millimetre; its bounds may lie anywhere in 32 bits,
        // so the extent is taken in 64 bits and the size saturates.
        m.FWidth = frameExtentToPixels(i32(p + 24), i32(p + 32));
        m.FHeight = frameExtentToPixels(i32(p + 28), i32(p + 36));
        m.FEnhanced = true;
        m.FData = std::move(bytes);
    } else {
        invalid();
    }
    Assign(m);
}

void TMetafile::SaveToStream(TStream& stream) const {
    if (FData.empty()) return;
    if (!FEnhanced) {
        // The box has 16-bit edges while the size may have been set to more. Left 100 with width
        // 40000 would end at 40100 and is written as 32767.
        const auto h = placeableMetafileHeader(FBoxLeft, FBoxTop, saturate<std::int16_t>(std::int64_t{FBoxLeft} + FWidth),
                                               saturate<std::int16_t>(std::int64_t{FBoxTop} + FHeight),
                                               FInch != 0 ? FInch : DefaultInch);
        stream.WriteBuffer(h.data(), static_cast<std::int64_t>(h.size()));
    }
    stream.WriteBuffer(FData.data(), static_cast<std::int64_t>(FData.size()));
}

void TMetafile::Assign(const TGraphic& source) {
    const auto* m = dynamic_cast<const TMetafile*>(&source);
    // The next line dereferences m, so it relies on AssignError not returning.
    if (m == nullptr) AssignError(&source);
    Assign(*m);
}

void TMetafile::Assign(const TMetafile& source) {
    if (&source == this) return;
    FData = source.FData;
    FWidth = source.FWidth;
    FHeight = source.FHeight;
    FBoxLeft = source.FBoxLeft;
    FBoxTop = source.FBoxTop;
    FInch = source.FInch;
    FEnhanced = source.FEnhanced;
    Changed();
}

void TMetafile::Draw(TGraphicRenderer& renderer, const TRect& dest) const {
    // A renderer without a playback canvas draws nothing.
    if (TCanvas* canvas = renderer.PlaybackCanvas()) Play(*canvas, dest);
}
