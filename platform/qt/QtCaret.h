// The one text caret of the process, standing in for the system caret: a solid block that
// its window draws over its own pixels, blinking at the style's cursor flash time (0 keeps
// it steady). Creating it for one window takes it from any other, as the system's
// per-thread caret does. Positions and sizes are in the window's device pixels; the window
// gives its device pixel ratio when it creates the caret.
#pragma once

#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QWidget>

class QPainter;

class TQtSystemCaret {
public:
    // A hidden caret of width x height for owner; any other window's caret goes.
    static void Create(QWidget* owner, int width, int height, qreal devicePixelRatio);
    // Only the owner's caret is destroyed.
    static void Destroy(QWidget* owner);
    static void Show(QWidget* owner);
    static void Hide(QWidget* owner);
    static void SetPos(QWidget* owner, int x, int y);

    static QWidget* Owner();
    static bool Visible();        // shown (whatever the blink phase)
    static bool BlinkOn();        // shown and in the drawn half of the blink
    static QRect DeviceRect();    // x, y, width, height in device pixels
    // The caret in the owner's logical coordinates.
    static QRectF LogicalRect();
    // Draws the caret when w owns it and it is in its drawn phase (inverting the pixels).
    static void PaintOver(QWidget* w, QPainter& p);
    // The blink half-period now (ms); 0 when the caret does not blink.
    static int BlinkInterval();
};
