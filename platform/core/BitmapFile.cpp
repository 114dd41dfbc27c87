/*
 * Converts between bitmap-file bytes and TBitmap. readBitmapFile strips the file header and
 * readDib starts at the information header; both lead to decodeDib, which checks the sizes, builds
 * the colour table and channel masks, and has decodeRow expand each row. bitmapFromDeviceBits uses
 * the same decodeRow for bare rows without a header, with fixed palettes and its own row padding.
 * writeBitmapFile goes the other way and writes uncompressed rows, bottom row first. Input that
 * fails a check ends in EInvalidGraphic, before any bitmap is returned.
 */
#include "platform/core/BitmapFile.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_map>

#include "platform/core/SysUtils.h"

namespace {

[[noreturn]] void invalid(const char* why) {
    throw EInvalidGraphic(std::string("Bitmap image is not valid: ") + why);
}

std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::int32_t i32(const std::uint8_t* p) { return static_cast<std::int32_t>(u32(p)); }

// The low byte goes first, and put32 builds on this by writing its low half first.
void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

bool validDepth(int bpp) { return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32; }

// Takes 64-bit values so that a negated height still fits. A side of 0 is refused here, although
// TBitmap itself accepts it.
void checkSize(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0) invalid("width and height must be above 0");
    if (width > MaxBitmapSide || height > MaxBitmapSide || width * height > MaxBitmapPixels)
        invalid("too large");
}

// One colour channel described by a bit mask, widened to 8 bits.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;
    explicit Channel(std::uint32_t m) : mask(m) {
        // An empty mask keeps max at 0, which get() answers with 0. Going on would shift by 32,
        // since countr_zero(0) is 32, and that is undefined.
        if (m == 0) return;
        shift = std::countr_zero(m);
        // For the mask 0x03E0 the shift is 5 and max is 31. This takes the mask's bits to be
        // adjacent.
        max = m >> shift;
    }
    int get(std::uint32_t v) const {
        if (max == 0) return 0;
        // Scales to 0..255 with rounding: 16 of 31 gives (4080 + 15) / 31 = 132, and 31 gives 255.
        // The product is 64-bit because a wide mask times 255 overflows 32 bits.
        return static_cast<int>((static_cast<std::uint64_t>((v & mask) >> shift) * 255 + max / 2) / max);
    }
};

// The palette of the device-dependent form at 4 bpp.
constexpr TColor StandardColors[16] = {clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple,
                                       clTeal,  clSilver, clGray,  clRed,   clLime, clYellow,
                                       clBlue,  clFuchsia, clAqua, clWhite};

// An index past a short colour table decodes as black and does not fail the whole picture.
TPixel fromPalette(const std::vector<TPixel>& palette, unsigned index) {
    return index < palette.size() ? palette[index] : pixelRGB(0, 0, 0);
}

// Decodes one row of bits at depth bpp into out (width pixels).
void decodeRow(const std::uint8_t* src, std::int32_t width, int bpp, const std::vector<TPixel>& palette,
               const Channel* masks, bool useAlpha, TPixel* out) {
    switch (bpp) {
    case 1:
    case 4:
    case 8: {
        const unsigned perByte = 8 / bpp, valueMask = (1u << bpp) - 1;
        for (std::int32_t x = 0; x < width; ++x) {
            // The leftmost pixel sits in the highest bits. At 4 bpp the shifts are 4 and then 0,
            // so the byte 0xA3 gives indices 10 and 3; at 1 bpp they run from 7 down to 0.
            const unsigned shift = 8 - bpp * (x % perByte + 1);
            out[x] = fromPalette(palette, (src[x / perByte] >> shift) & valueMask);
        }
        break;
    }
    case 16:
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint32_t v = u16(src + 2 * x);
            out[x] = pixelRGB(masks[0].get(v), masks[1].get(v), masks[2].get(v));
        }
        break;
    case 24:
        // Stored bytes run blue, green, red, so the red channel is the third one.
        for (std::int32_t x = 0; x < width; ++x)
            out[x] = pixelRGB(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
        break;
    case 32:
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint32_t v = u32(src + 4 * x);
            // Without useAlpha the pixel is forced opaque, whatever its top byte holds.
            out[x] = pixelARGB(useAlpha ? masks[3].get(v) : 0xFF, masks[0].get(v), masks[1].get(v), masks[2].get(v));
        }
        break;
    }
}

// bitsOffset: where the bits begin, from the file header; 0 when not known.
TBitmap decodeDib(const std::uint8_t* data, std::size_t size, std::uint64_t bitsOffset) {
    if (size < 4) invalid("header missing");
    const std::uint32_t headerSize = u32(data);
    // The accepted headers share their first 40 bytes, so once the next check has passed, the
    // fields read below lie inside the data.
    if (headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124)
        invalid("unknown header");
    if (size < headerSize) invalid("header cut short");
    const std::int64_t width = i32(data + 4);
    const std::int64_t rawHeight = i32(data + 8);
    const int planes = u16(data + 12);
    const int bpp = u16(data + 14);
    const std::uint32_t compression = u32(data + 16);
    const std::uint32_t colorsUsed = u32(data + 32);
    const bool topDown = rawHeight < 0;
    // Negated in 64 bits: the lowest 32-bit height, -2147483648, becomes 2147483648 and is then
    // refused by checkSize as too large.
    const std::int64_t height = topDown ? -rawHeight : rawHeight;
    checkSize(width, height);
    if (planes != 1) invalid("planes must be 1");
    if (!validDepth(bpp)) invalid("unsupported bits per pixel");
    if (compression != BI_RGB && !(compression == BI_BITFIELDS && (bpp == 16 || bpp == 32)))
        invalid("unsupported compression");

    std::uint64_t pos = headerSize;
    std::uint32_t maskValues[4] = {0, 0, 0, 0};
    if (compression == BI_BITFIELDS) {
        // After a 40-byte header the three masks are extra data, so pos moves 12 bytes past them.
        // Longer headers hold the masks inside themselves at offset 40, and pos already lies
        // behind them. An alpha mask is present only from 56 bytes up.
        if (headerSize == 40) {
            if (size < pos + 12) invalid("masks cut short");
            for (int i = 0; i < 3; ++i) maskValues[i] = u32(data + pos + 4 * i);
            pos += 12;
        } else {
            for (int i = 0; i < 3; ++i) maskValues[i] = u32(data + 40 + 4 * i);
            if (headerSize >= 56) maskValues[3] = u32(data + 52);
        }
    } else if (bpp == 16) {
        // Without explicit masks 16 bpp means five bits per channel, with the top bit unused.
        maskValues[0] = 0x7C00, maskValues[1] = 0x03E0, maskValues[2] = 0x001F;
    } else if (bpp == 32) {
        // The alpha mask stays 0, so such a picture decodes as opaque.
        maskValues[0] = 0xFF0000, maskValues[1] = 0xFF00, maskValues[2] = 0xFF;
    }
    const Channel masks[4] = {Channel(maskValues[0]), Channel(maskValues[1]), Channel(maskValues[2]),
                              Channel(maskValues[3])};

    // The table holds colorsUsed entries (all 2^bpp when 0); only the first 2^bpp are used.
    std::uint64_t tableEntries = colorsUsed != 0 ? colorsUsed : static_cast<std::uint64_t>(dibPaletteEntries(bpp));
    std::vector<TPixel> palette;
    if (bpp <= 8) {
        // A table shorter than the depth allows is accepted as it is; only the entries that will
        // be used must be present in the data.
        const std::uint64_t used = std::min<std::uint64_t>(tableEntries, dibPaletteEntries(bpp));
        if (size < pos + used * 4) invalid("colour table cut short");
        palette.reserve(used);
        for (std::uint64_t i = 0; i < used; ++i) {
            const std::uint8_t* q = data + pos + 4 * i;
            palette.push_back(pixelRGB(q[2], q[1], q[0]));
        }
    }
    // Counts the stated entries, not just those kept: 300 colours at 8 bpp give a palette of 256,
    // yet the bits are expected 1200 bytes further on.
    const std::uint64_t tableEnd = pos + tableEntries * 4;
    // Trust the file header's offset when it points past the header; else the bits follow
    // the table.
    const std::uint64_t bitsAt = (bitsOffset >= pos && bitsOffset <= size) ? bitsOffset : tableEnd;
    const std::uint64_t rowSize = static_cast<std::uint64_t>(dibRowSize(width, bpp));
    // The first test keeps the unsigned subtraction from wrapping. The second covers the whole
    // image at once, which is why decodeRow can read without bounds checks.
    if (bitsAt > size || size - bitsAt < rowSize * static_cast<std::uint64_t>(height))
        invalid("image data cut short");

    // Alpha only from an explicit mask, and only when some pixel uses it: writers that
    // leave the byte at 0 mean an opaque picture.
    bool useAlpha = false;
    if (bpp == 32 && masks[3].max != 0) {
        for (std::int64_t r = 0; r < height && !useAlpha; ++r) {
            const std::uint8_t* row = data + bitsAt + rowSize * r;
            for (std::int64_t x = 0; x < width; ++x)
                if ((u32(row + 4 * x) & maskValues[3]) != 0) { useAlpha = true; break; }
        }
    }

    // Made only after the length checks, so a short input that claims a huge picture is refused
    // before its pixels are allocated.
    TBitmap bmp(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    for (std::int64_t r = 0; r < height; ++r) {
        // Rows normally come bottom first: with height 3, stored row 0 lands in row 2.
        const std::int64_t y = topDown ? r : height - 1 - r;
        decodeRow(data + bitsAt + rowSize * r, static_cast<std::int32_t>(width), bpp, palette, masks, useAlpha,
                  bmp.ScanLine(static_cast<std::int32_t>(y)));
    }
    // Depth and palette stay with the bitmap, so writeBitmapFile can save it in the same form
    // again.
    bmp.SetPixelBits(bpp);
    bmp.SetPalette(std::move(palette));
    return bmp;
}

// Leaves out alpha, so pixels that differ only in transparency share one palette entry.
std::uint32_t rgbKey(TPixel p) { return p & 0xFFFFFFu; }

// Colour indices for a paletted write, or false when the pixels need more colours.
bool buildIndices(const TBitmap& bmp, int bpp, std::vector<TPixel>& palette, std::vector<std::uint8_t>& indices) {
    const std::size_t limit = static_cast<std::size_t>(dibPaletteEntries(bpp));
    palette.clear();
    std::unordered_map<std::uint32_t, std::uint8_t> index;
    // The bitmap's own palette goes in first so that its colours keep their positions. A duplicate
    // colour still takes up a slot, but emplace keeps the first index for it.
    for (TPixel p : bmp.Palette()) {
        if (palette.size() == limit) break;
        index.emplace(rgbKey(p), static_cast<std::uint8_t>(palette.size()));
        palette.push_back(pixelRGB(pixelR(p), pixelG(p), pixelB(p)));
    }
    indices.resize(bmp.Pixels().size());
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const TPixel p = bmp.Pixels()[i];
        auto it = index.find(rgbKey(p));
        if (it == index.end()) {
            // The table is full and a new colour is needed, so the caller switches to 24 bpp.
            if (palette.size() == limit) return false;
            it = index.emplace(rgbKey(p), static_cast<std::uint8_t>(palette.size())).first;
            palette.push_back(pixelRGB(pixelR(p), pixelG(p), pixelB(p)));
        }
        indices[i] = it->second;
    }
    // Filled up with black to the full size, because the header's colour count of 0 promises a
    // complete table. A one-colour picture at 1 bpp gets 2 entries.
    palette.resize(limit, pixelRGB(0, 0, 0));
    return true;
}

}  // namespace

TBitmap readBitmapFile(const std::uint8_t* data, std::size_t size) {
    // The 4 extra bytes are the size field of the information header, which decodeDib reads first.
    if (size < BitmapFileHeaderSize + 4) invalid("file header missing");
    if (data[0] != 'B' || data[1] != 'M') invalid("not a bitmap file");
    const std::uint32_t offBits = u32(data + 10);
    // The file counts the offset from its own start, while decodeDib counts from the information
    // header: 54 becomes 40 after the 14-byte file header. A smaller value than that header turns
    // into 0, meaning not known.
    const std::uint64_t bitsOffset = offBits >= BitmapFileHeaderSize ? offBits - BitmapFileHeaderSize : 0;
    return decodeDib(data + BitmapFileHeaderSize, size - BitmapFileHeaderSize, bitsOffset);
}

TBitmap readDib(const std::uint8_t* data, std::size_t size) { return decodeDib(data, size, 0); }

std::vector<std::uint8_t> writeBitmapFile(const TBitmap& bmp) {
    std::vector<std::uint8_t> out;
    // An empty bitmap gives no bytes at all, which TBitmap::LoadFromStream reads back as empty.
    if (bmp.Empty()) return out;
    int bpp = validDepth(bmp.PixelBits()) ? bmp.PixelBits() : 24;
    std::vector<TPixel> palette;
    std::vector<std::uint8_t> indices;
    // Must be settled before the sizes below are computed, since row size and bit offset both
    // depend on the final depth and palette.
    if (bpp <= 8 && !buildIndices(bmp, bpp, palette, indices)) bpp = 24;

    const std::int32_t w = bmp.Width(), h = bmp.Height();
    const std::uint64_t rowSize = static_cast<std::uint64_t>(dibRowSize(w, bpp));
    const std::uint64_t imageSize = rowSize * static_cast<std::uint64_t>(h);
    const std::uint64_t offBits = BitmapFileHeaderSize + BitmapInfoHeaderSize + 4 * palette.size();
    const std::uint64_t fileSize = offBits + imageSize;
    out.reserve(static_cast<std::size_t>(fileSize));
    out.push_back('B');
    out.push_back('M');
    put32(out, saturate<std::uint32_t>(static_cast<std::int64_t>(fileSize)));
    put32(out, 0);
    put32(out, static_cast<std::uint32_t>(offBits));
    put32(out, BitmapInfoHeaderSize);
    put32(out, static_cast<std::uint32_t>(w));
    // A positive height announces bottom-up rows, which the loop from h - 1 down to 0 has to
    // match.
    put32(out, static_cast<std::uint32_t>(h));
    put16(out, 1);
    put16(out, static_cast<std::uint32_t>(bpp));
    put32(out, BI_RGB);
    put32(out, saturate<std::uint32_t>(static_cast<std::int64_t>(imageSize)));
    put32(out, 0);   // pixels per metre, not stated
    put32(out, 0);
    put32(out, 0);   // colours used: the whole table
    put32(out, 0);
    for (TPixel p : palette) {
        out.push_back(static_cast<std::uint8_t>(pixelB(p)));
        out.push_back(static_cast<std::uint8_t>(pixelG(p)));
        out.push_back(static_cast<std::uint8_t>(pixelR(p)));
        out.push_back(0);
    }
    std::vector<std::uint8_t> row(static_cast<std::size_t>(rowSize));
    for (std::int32_t y = h - 1; y >= 0; --y) {
        // Cleared for each row because packed indices are OR-ed in, and because the padding at the
        // row's end must not carry old bytes.
        std::fill(row.begin(), row.end(), 0);
        const TPixel* src = bmp.ScanLine(y);
        for (std::int32_t x = 0; x < w; ++x) {
            const TPixel p = src[x];
            switch (bpp) {
            case 1:
            case 4:
            case 8: {
                const unsigned perByte = 8 / bpp;
                const unsigned shift = 8 - bpp * (x % perByte + 1);
                // The indices were built in memory order, top row first, so they are looked up by
                // y and not by the order of writing. At 4 bpp, indices 10 and 3 pack into 0xA3.
                row[x / perByte] |= static_cast<std::uint8_t>(indices[static_cast<std::size_t>(y) * w + x] << shift);
                break;
            }
            case 16: {
                // Keeps the top five bits of each channel. This undoes the widening in
                // Channel::get: 16 was read as 132, and 132 >> 3 is 16 again.
                const unsigned v = ((pixelR(p) >> 3) << 10) | ((pixelG(p) >> 3) << 5) | (pixelB(p) >> 3);
                row[2 * x] = static_cast<std::uint8_t>(v);
                row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
                break;
            }
            case 24:
                row[3 * x] = static_cast<std::uint8_t>(pixelB(p));
                row[3 * x + 1] = static_cast<std::uint8_t>(pixelG(p));
                row[3 * x + 2] = static_cast<std::uint8_t>(pixelR(p));
                break;
            case 32:
                std::memcpy(&row[4 * x], &p, 4);   // B, G, R, A on a little-endian machine
                break;
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

TBitmap bitmapFromDeviceBits(std::int32_t width, std::int32_t height, int planes, int bpp, const std::uint8_t* bits,
                             std::size_t size) {
    checkSize(width, height);
    if (planes != 1) invalid("planes must be 1");
    if (!validDepth(bpp)) invalid("unsupported bits per pixel");
    // Rows of this form are padded to 2 bytes, so dibRowSize does not serve here: at 1 bpp a width
    // of 16 takes 2 bytes and a width of 17 takes 4.
    const std::uint64_t rowSize = (static_cast<std::uint64_t>(width) * bpp + 15) / 16 * 2;
    if (bits == nullptr || size < rowSize * static_cast<std::uint64_t>(height)) invalid("image data cut short");

    std::vector<TPixel> palette;
    // This form carries no colour table, so each paletted depth gets a fixed one.
    if (bpp == 1) palette = {pixelRGB(0, 0, 0), pixelRGB(255, 255, 255)};
    if (bpp == 4)
        for (TColor c : StandardColors) palette.push_back(pixelFromColor(c));
    // The index itself encodes the colour: three bits red, three green, two blue. Index 0x49
    // splits into 2, 2 and 1, giving 72, 72 and 85.
    if (bpp == 8)
        for (int i = 0; i < 256; ++i)
            palette.push_back(pixelRGB((i >> 5) * 255 / 7, ((i >> 2) & 7) * 255 / 7, (i & 3) * 255 / 3));
    const Channel masks[4] = {Channel(0x7C00), Channel(0x03E0), Channel(0x001F), Channel(0)};
    const Channel masks32[4] = {Channel(0xFF0000), Channel(0xFF00), Channel(0xFF), Channel(0)};
    TBitmap bmp(width, height);
    // Rows come top first here, so they map straight to bitmap rows, and alpha is never taken from
    // the data.
    for (std::int32_t y = 0; y < height; ++y)
        decodeRow(bits + rowSize * y, width, bpp, palette, bpp == 32 ? masks32 : masks, false, bmp.ScanLine(y));
    bmp.SetPixelBits(bpp);
    if (bpp <= 8) bmp.SetPalette(std::move(palette));
    return bmp;
}
