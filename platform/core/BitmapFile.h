// Our own codec for the bitmap-file form and the device-independent bitmap inside it.
// Every size read from input is checked against the caps of Bitmap.h and against the bytes
// present before anything is allocated; malformed input raises EInvalidGraphic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/Bitmap.h"

constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t BI_RLE8 = 1;
constexpr std::uint32_t BI_RLE4 = 2;
constexpr std::uint32_t BI_BITFIELDS = 3;

constexpr std::size_t BitmapFileHeaderSize = 14;
constexpr std::size_t BitmapInfoHeaderSize = 40;

// Bytes in one row of the device-independent form: ((width × bpp) + 31) div 32 × 4.
constexpr std::int64_t dibRowSize(std::int64_t width, int bitsPerPixel) {
    return ((width * bitsPerPixel) + 31) / 32 * 4;
}
// Entries of the colour table the writer emits: 2, 16 or 256 for 1, 4, 8 bpp, else none.
constexpr int dibPaletteEntries(int bitsPerPixel) {
    return bitsPerPixel <= 8 ? (1 << bitsPerPixel) : 0;
}

// A whole bitmap file ("BM", file header, information header, colour table, bits).
TBitmap readBitmapFile(const std::uint8_t* data, std::size_t size);
// A device-independent bitmap without the file header: information header (40 bytes or a
// larger version), optional masks, colour table, then the bits right after the table.
TBitmap readDib(const std::uint8_t* data, std::size_t size);

// The bitmap-file form with a 40-byte information header, BI_RGB, bottom-up rows. The depth
// is the bitmap's PixelBits (24 when not known); at 1, 4 or 8 bpp the full colour table is
// written and, when the pixels use colours the table cannot hold, 24 bpp is written instead
// so that nothing is lost.
std::vector<std::uint8_t> writeBitmapFile(const TBitmap& bitmap);

// The older device-dependent form: rows top first, each padded to 2 bytes; planes must be 1.
// 1 bpp is black and white, 4 bpp uses the 16 standard colours, 8 bpp reads each byte as
// 3-3-2 bits of red, green and blue, 16 bpp as 5-5-5, 24 and 32 bpp as blue, green, red.
TBitmap bitmapFromDeviceBits(std::int32_t width, std::int32_t height, int planes, int bitsPerPixel,
                             const std::uint8_t* bits, std::size_t size);
