// Pictures for the picture-object tests: small bitmaps with known pixels, a metafile that
// draws a rectangle, and a hex-data writer that collects what an object writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/WPObj.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Metafile.h"
#include "platform/core/Streams.h"
#include "platform/testing/TestSupport.h"

namespace pictest {

// w x h, pixel (x, y) = RGB(x * 20, y * 30, 200), at the given depth (0: unknown).
inline TBitmap gradient(std::int32_t w, std::int32_t h, int bits = 24) {
    TBitmap b(w, h);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) b.SetPixel(x, y, pixelRGB(x * 20 & 0xFF, y * 30 & 0xFF, 200));
    b.SetPixelBits(bits);
    return b;
}

// A 4-colour picture at 8 bits per pixel with a full 256-entry table.
inline TBitmap paletted(std::int32_t w, std::int32_t h) {
    std::vector<TPixel> palette(256, pixelRGB(0, 0, 0));
    palette[1] = pixelRGB(255, 0, 0);
    palette[2] = pixelRGB(0, 255, 0);
    palette[3] = pixelRGB(0, 0, 255);
    TBitmap b(w, h);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) b.SetPixel(x, y, palette[static_cast<std::size_t>((x + y) % 4)]);
    b.SetPixelBits(8);
    b.SetPalette(palette);
    return b;
}

inline void put16(std::string& s, int v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string& s, std::uint32_t v) {
    put16(s, static_cast<int>(v & 0xFFFF));
    put16(s, static_cast<int>(v >> 16));
}

// The records of a Windows metafile (without placeable header) that draws one rectangle
// in a window of 0, 0 - 100, 50.
inline std::string metafileRecords() {
    std::string rec;
    auto record = [&rec](int function, std::initializer_list<int> params) {
        put32(rec, static_cast<std::uint32_t>(3 + params.size()));
        put16(rec, function);
        for (int p : params) put16(rec, p);
    };
    record(0x020B, {0, 0});     // SetWindowOrg(y, x)
    record(0x020C, {50, 100});  // SetWindowExt(y, x)
    record(0x041B, {40, 90, 10, 10});   // Rectangle(bottom, right, top, left)
    record(0x0000, {});         // end
    std::string head;
    put16(head, 1);             // memory metafile
    put16(head, 9);             // header words
    put16(head, 0x0300);
    put32(head, static_cast<std::uint32_t>((18 + rec.size()) / 2));
    put16(head, 0);             // objects
    put32(head, 7);             // largest record
    put16(head, 0);
    return head + rec;
}

inline TMetafile rectangleMetafile() {
    const auto header = placeableMetafileHeader(0, 0, 100, 50, 96);
    TMemoryStream in(std::string(header.begin(), header.end()) + metafileRecords());
    TMetafile m;
    m.LoadFromStream(in);
    return m;
}

// Collects hex data as the RTF writer would write it: lowercase digits.
struct HexSink {
    std::string hex;
    TWPWriteHexDataEvent event() {
        return [this](const void* data, std::int64_t count) {
            hex += wptest::hexOf(std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(count)));
            return 0;
        };
    }
};

inline std::vector<std::uint8_t> unhex(const std::string& hex) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

}  // namespace pictest
