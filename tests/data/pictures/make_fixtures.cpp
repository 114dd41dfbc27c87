// Writes the picture fixtures of this folder with libjpeg and giflib. Not part of the build;
// run it again only to change a fixture:
//   g++ -std=c++20 -O1 make_fixtures.cpp -ljpeg -lgif -o /tmp/make_fixtures && /tmp/make_fixtures .
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>

static std::string dir;

static void writeFile(const std::string& name, const std::vector<unsigned char>& bytes) {
    FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::exit(1);
    std::fclose(f);
}

// ------------------------------------------------------------------ JPEG

enum Kind { Baseline, Progressive, Gray, Cmyk, Ycck };

static void jpeg(const std::string& name, int w, int h, Kind kind) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&c, &out, &outSize);
    c.image_width = w;
    c.image_height = h;
    c.input_components = kind == Gray ? 1 : kind >= Cmyk ? 4 : 3;
    c.in_color_space = kind == Gray ? JCS_GRAYSCALE : kind >= Cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 92, TRUE);
    if (kind == Progressive) jpeg_simple_progression(&c);
    if (kind == Ycck) jpeg_set_colorspace(&c, JCS_YCCK);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(w) * c.input_components);
    while (c.next_scanline < c.image_height) {
        const int y = static_cast<int>(c.next_scanline);
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &row[static_cast<size_t>(x) * c.input_components];
            if (kind == Gray) {
                p[0] = static_cast<unsigned char>(x * 16);
            } else if (kind >= Cmyk) {
                // Stored inverted, as files with the Adobe marker are: left half red, right blue.
                const bool red = x < w / 2;
                p[0] = red ? 255 : 0;
                p[1] = 0;
                p[2] = red ? 0 : 255;
                p[3] = 255;
            } else {
                p[0] = static_cast<unsigned char>(x * 255 / (w - 1));
                p[1] = static_cast<unsigned char>(y * 255 / (h - 1));
                p[2] = 128;
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    writeFile(name, std::vector<unsigned char>(out, out + outSize));
    jpeg_destroy_compress(&c);
    std::free(out);
}

// ------------------------------------------------------------------ GIF

static std::vector<unsigned char> gifBytes;
static int gifWrite(GifFileType*, const GifByteType* data, int len) {
    gifBytes.insert(gifBytes.end(), data, data + len);
    return len;
}

static void check(int rc) {
    if (rc != GIF_OK) std::exit(2);
}

static void control(GifFileType* g, int delay, int disposal, int transparent) {
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = disposal;
    gcb.DelayTime = delay;
    gcb.TransparentColor = transparent;
    GifByteType ext[4];
    const size_t n = EGifGCBToExtension(&gcb, ext);
    check(EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext));
}

// A frame filled with `index`, index 0 (transparent) at its top-left pixel and odd rows
// ending in another colour. Interlaced frames are written in their pass order.
static void frame(GifFileType* g, int left, int top, int w, int h, int index, bool interlace,
                  ColorMapObject* map) {
    check(EGifPutImageDesc(g, left, top, w, h, interlace, map));
    std::vector<int> order;
    if (interlace) {
        const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = starts[pass]; y < h; y += steps[pass]) order.push_back(y);
    } else {
        for (int y = 0; y < h; ++y) order.push_back(y);
    }
    for (int y : order) {
        std::vector<GifPixelType> line(static_cast<size_t>(w), static_cast<GifPixelType>(index));
        // Odd rows end in another colour, so a wrong de-interlacing shows.
        if (y == 0) line[0] = 0;
        if (y % 2 == 1 && w > 1) line[w - 1] = static_cast<GifPixelType>(index == 1 ? 2 : 1);
        check(EGifPutLine(g, line.data(), w));
    }
}

static void gifs() {
    GifColorType colors[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    int err = 0;

    // Three frames on an 8 x 6 screen: delays 10, 25, 50 (hundredths), loop forever,
    // transparent index 0; disposals 1, 2, 3; the second frame interlaced, the third with its
    // own colour table and reaching past the screen's corner.
    gifBytes.clear();
    GifFileType* g = EGifOpen(nullptr, gifWrite, &err);
    EGifSetGifVersion(g, true);
    ColorMapObject* global = GifMakeMapObject(4, colors);
    check(EGifPutScreenDesc(g, 8, 6, 2, 0, global));
    check(EGifPutExtensionLeader(g, APPLICATION_EXT_FUNC_CODE));
    check(EGifPutExtensionBlock(g, 11, "NETSCAPE2.0"));
    const unsigned char loop[3] = {1, 0, 0};
    check(EGifPutExtensionBlock(g, 3, loop));
    check(EGifPutExtensionTrailer(g));
    control(g, 10, DISPOSE_DO_NOT, 0);
    frame(g, 0, 0, 8, 6, 1, false, nullptr);
    const size_t afterFirst = gifBytes.size();
    control(g, 25, DISPOSE_BACKGROUND, 0);
    frame(g, 2, 1, 4, 5, 2, true, nullptr);
    const size_t afterSecond = gifBytes.size();
    GifColorType local[4] = {{0, 0, 0}, {0, 0, 255}, {255, 255, 0}, {255, 255, 255}};
    ColorMapObject* localMap = GifMakeMapObject(4, local);
    control(g, 50, DISPOSE_PREVIOUS, 0);
    frame(g, 6, 4, 4, 3, 1, false, localMap);
    check(EGifCloseFile(g, &err));
    writeFile("anim.gif", gifBytes);
    // Cut in the middle of the second frame's data.
    writeFile("anim-cut.gif",
              std::vector<unsigned char>(gifBytes.begin(), gifBytes.begin() + (afterFirst + afterSecond) / 2));

    // One frame with delay 0 and no loop block.
    gifBytes.clear();
    g = EGifOpen(nullptr, gifWrite, &err);
    EGifSetGifVersion(g, true);
    check(EGifPutScreenDesc(g, 3, 2, 2, 0, global));
    control(g, 0, DISPOSAL_UNSPECIFIED, NO_TRANSPARENT_COLOR);
    frame(g, 0, 0, 3, 2, 3, false, nullptr);
    check(EGifCloseFile(g, &err));
    writeFile("still.gif", gifBytes);
    GifFreeMapObject(global);
    GifFreeMapObject(localMap);
}

int main(int argc, char** argv) {
    dir = argc > 1 ? argv[1] : ".";
    jpeg("photo-101x75.jpg", 101, 75, Baseline);
    jpeg("progressive-101x75.jpg", 101, 75, Progressive);
    jpeg("gray-16x8.jpg", 16, 8, Gray);
    jpeg("cmyk-16x16.jpg", 16, 16, Cmyk);
    jpeg("ycck-16x16.jpg", 16, 16, Ycck);
    gifs();
    return 0;
}
