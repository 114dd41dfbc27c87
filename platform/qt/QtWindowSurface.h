// The backing store of a window: a QImage that the canvas draws into at any time, in or
// outside paint events. The window's paint event only copies the image out; every drawing
// call reports the area it changed through OnDirty, so the window can schedule an update of
// just that area. Region scrolling (the canvas's ScrollDC) moves the pixels in the image.
#pragma once

#include <QImage>
#include <QPainter>
#include <functional>

#include "platform/core/Canvas.h"
#include "platform/qt/QtCanvasDevice.h"

class TQtWindowSurface {
public:
    // New pixels are filled with fill.
    TQtWindowSurface(int width, int height, TColor fill = clWindow);
    TQtWindowSurface(const TQtWindowSurface&) = delete;
    TQtWindowSurface& operator=(const TQtWindowSurface&) = delete;

    TCanvas& Canvas() { return FCanvas; }
    TQtImageDevice& Device() { return FDevice; }
    const QImage& Image() const { return FImage; }
    int Width() const { return FImage.width(); }
    int Height() const { return FImage.height(); }

    // Keeps the pixels of the common top-left area; the rest is filled with fill and
    // reported dirty. Sizes below 0 count as 0.
    void Resize(int width, int height, TColor fill = clWindow);
    // Copies the area of the image onto the painter at the same place (a paint event).
    void PaintTo(QPainter& painter, const QRect& area) const;

    // Device pixels the last drawing call may have changed.
    std::function<void(const QRect&)> OnDirty;

private:
    QImage FImage;
    TQtImageDevice FDevice{&FImage};
    TCanvas FCanvas{FDevice};
};
