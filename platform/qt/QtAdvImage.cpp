/*
 * Loads a picture file into a QImage and paints it scaled and centred in the widget. SetImageName
 * resets everything first, then tries the GIF reader and after that the general decoder. Only a
 * GIF of several frames is kept in FGif; the timer then calls NextFrame, which replaces FImage and
 * asks for a repaint.
 */
#include "platform/qt/QtAdvImage.h"

#include <QPainter>

#include "platform/core/Bitmap.h"
#include "platform/core/GIF.h"
#include "platform/core/Picture.h"
#include "platform/core/Streams.h"
#include "platform/core/Timer.h"
#include "platform/qt/QtServices.h"

QImage BitmapToQImage(const TBitmap& bitmap) {
    const int w = bitmap.Width(), h = bitmap.Height();
    if (w <= 0 || h <= 0) return {};
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        const TPixel* src = bitmap.ScanLine(y);
        auto* dst = reinterpret_cast<QRgb*>(img.scanLine(y));
        // Pixels are copied, so the image does not depend on the bitmap afterwards.
        for (int x = 0; x < w; ++x) dst[x] = src[x];
    }
    return img;
}

TAdvImage::TAdvImage(QWidget* parent) : QWidget(parent), FOwner(TComponent::Create<TComponent>(nullptr)) {
    setObjectName("ImgView");
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    // FOwner owns the timer; FTimer is only a plain pointer to it.
    FTimer = TComponent::Create<TTimer>(FOwner.get());
    FTimer->SetEnabled(false);
    FTimer->OnTimer = [this](TObject*) { NextFrame(); };
}

TAdvImage::~TAdvImage() { FTimer->SetEnabled(false); }

bool TAdvImage::Animating() const { return FTimer->Enabled(); }

void TAdvImage::SetImageName(const std::string& path) {
    FTimer->SetEnabled(false);
    FName = path;
    FImage = QImage();
    FGif.reset();
    if (!path.empty()) {
        try {
            TMemoryStream bytes;
            bytes.LoadFromFile(path);
            if (bytes.Size() >= 3 && std::string(reinterpret_cast<const char*>(bytes.Memory()), 3) == "GIF") {
                auto gif = std::make_unique<TGIFImage>();
                gif->LoadFromStream(bytes);
                FImage = BitmapToQImage(gif->FrameBitmap());
                if (gif->FrameCount() > 1) FGif = std::move(gif);
            }
        } catch (const Exception&) {
            FGif.reset();
        }
        // A GIF that failed to load gets a second chance here, as do files without the GIF
        // signature.
        if (FImage.isNull()) {
            if (auto bmp = decodePictureFile(path)) FImage = BitmapToQImage(*bmp);
        }
        if (FGif) {
            // An interval of 0 would stop the timer, so a first frame without delay gets 1 ms.
            FTimer->SetInterval(static_cast<std::uint32_t>(std::max(1, FGif->Data().Frames[0].DelayMs)));
            FTimer->SetEnabled(true);
        }
    }
    update();
}

void TAdvImage::NextFrame() {
    if (!FGif) return;
    const int delay = FGif->NextFrame();
    FImage = BitmapToQImage(FGif->FrameBitmap());
    update();
    // A delay of 0 or less ends the animation with this frame left on show.
    if (delay <= 0) {
        FTimer->SetEnabled(false);
        return;
    }
    FTimer->SetInterval(static_cast<std::uint32_t>(delay));
}

QRect TAdvImage::PictureRect() const {
    if (FImage.isNull()) return {};
    // A picture of 200 x 100 in a widget of 100 x 100 becomes 100 x 50, placed at (0, 25).
    const QSize s = FImage.size().scaled(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s);
}

void TAdvImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!FImage.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(PictureRect(), FImage);
    }
}
