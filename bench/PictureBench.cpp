// A page with 20 pictures painted at zoom 100 and 250 through the Qt image device. The
// picture object resamples each bitmap once per size and then copies it pixel for pixel;
// the peer hands the full bitmaps to the device at every paint and lets Qt's painter scale
// them (what painting without the kept copy costs), in the same run.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <memory>
#include <vector>

#include "objects/WPEmObj.h"
#include "platform/core/Canvas.h"
#include "platform/core/Picture.h"
#include "platform/qt/QtCanvasDevice.h"
#include "BenchGuiMain.h"

namespace {

constexpr int kPictures = 20;
// Camera-sized pictures shown at 200 x 150 pixels at zoom 100 (3000 x 2250 twips).
constexpr int kPictureW = 640, kPictureH = 480;
constexpr int kShownTW = 3000, kShownHTW = 2250;

TBitmap picture(int seed) {
    TBitmap b(kPictureW, kPictureH);
    for (int y = 0; y < kPictureH; ++y) {
        TPixel* row = b.ScanLine(y);
        for (int x = 0; x < kPictureW; ++x) row[x] = pixelRGB((x + seed * 13) & 0xFF, (y * 2 + seed) & 0xFF, (x ^ y) & 0xFF);
    }
    return b;
}

// A page of 4 x 5 pictures at the zoom.
struct Page {
    QImage image;
    TQtImageDevice device{&image};
    TCanvas canvas{device};
    std::vector<std::unique_ptr<TWPOImage>> objects;
    int zoom;

    explicit Page(int percent)
        : image(4 * (200 * percent / 100 + 10), 5 * (150 * percent / 100 + 10), QImage::Format_RGB32), zoom(percent) {
        device.PixelsPerInch = 96;
        canvas.SetMapMode(MM_ANISOTROPIC);
        canvas.SetWindowExtEx(1440, 1440);
        canvas.SetViewportExtEx(96 * percent / 100, 96 * percent / 100);
        for (int i = 0; i < kPictures; ++i) {
            auto obj = std::make_unique<TWPOImage>();
            TBitmap b = picture(i);
            obj->SetPicture(&b);
            const int left = (i % 4) * (kShownTW + 150), top = (i / 4) * (kShownHTW + 150);
            obj->CanvasRect = Rect(left, top, left + kShownTW, top + kShownHTW);
            obj->Canvas = &canvas;
            objects.push_back(std::move(obj));
        }
    }
    void PaintObjects() {
        for (auto& o : objects) o->Paint();
    }
    void PaintScaledByQt() {
        for (auto& o : objects) {
            const TBitmap& b = o->GetPicture()->Bitmap();
            canvas.StretchBlt(o->CanvasRect, b, Rect(0, 0, b.Width(), b.Height()), SRCCOPY);
        }
    }
};

void BM_PicturesKeptCopy(benchmark::State& state) {
    Page page(static_cast<int>(state.range(0)));
    page.PaintObjects();   // the first paint makes the copies
    for (auto _ : state) page.PaintObjects();
    int copies = 0;
    for (auto& o : page.objects) copies += o->ScaledCopies();
    state.counters["copies"] = copies;   // one per picture: repaints resample nothing
}

void BM_PicturesScaledByQt(benchmark::State& state) {
    Page page(static_cast<int>(state.range(0)));
    for (auto _ : state) page.PaintScaledByQt();
}

// The first paint of a page: every copy made.
void BM_PicturesFirstPaint(benchmark::State& state) {
    Page page(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (auto& o : page.objects) o->GetPicture()->Changed();
        page.PaintObjects();
    }
}

}  // namespace

BENCHMARK(BM_PicturesKeptCopy)->Arg(100)->Arg(250)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PicturesScaledByQt)->Arg(100)->Arg(250)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PicturesFirstPaint)->Arg(100)->Arg(250)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return RunGuiBenchmarks(argc, argv); }
