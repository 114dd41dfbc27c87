/*
 * Holds a window's pixels in an image that the canvas draws into through the device. Changed areas
 * go out through OnDirty, and PaintTo later copies them to the screen.
 */
#include "platform/qt/QtWindowSurface.h"

#include <algorithm>

namespace {
QColor fillColor(TColor c) {
    const TColor rgb = ColorToRGB(c);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}
}  // namespace

TQtWindowSurface::TQtWindowSurface(int width, int height, TColor fill)
    : FImage(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32) {
    FImage.fill(fillColor(fill));
    // Drawing may reach past the edges, so the reported area is clipped to the image.
    FDevice.OnTouched = [this](const TRect& r) {
        if (OnDirty) OnDirty(QRect(r.Left, r.Top, r.Width(), r.Height()).intersected(FImage.rect()));
    };
}

void TQtWindowSurface::Resize(int width, int height, TColor fill) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == FImage.width() && height == FImage.height()) return;
    QImage next(width, height, QImage::Format_RGB32);
    next.fill(fillColor(fill));
    if (!FImage.isNull() && !next.isNull()) {
        QPainter p(&next);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, FImage);
    }
    const QRect old = FImage.rect();
    FImage = std::move(next);
    // The image now has a new pixel buffer, so the device must be told before the next drawing
    // call.
    FDevice.SetImage(&FImage);
    if (OnDirty) {
        // Everything outside the old area is new.
        const QRect all = FImage.rect();
        // Growing from 100x50 to 120x80 reports a right strip 20 wide and 80 high, then a bottom
        // strip 120 wide and 30 high.
        if (old.width() < all.width()) OnDirty(QRect(old.width(), 0, all.width() - old.width(), all.height()));
        if (old.height() < all.height()) OnDirty(QRect(0, old.height(), all.width(), all.height() - old.height()));
    }
}

void TQtWindowSurface::PaintTo(QPainter& painter, const QRect& area) const {
    const QRect r = area.intersected(FImage.rect());
    if (!r.isEmpty()) painter.drawImage(r.topLeft(), FImage, r);
}
