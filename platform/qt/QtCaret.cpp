/*
 * Keeps one caret record for the whole process and turns changes to it into repaint requests for
 * the owning widget. No state change draws anything itself: refresh() schedules an update, and
 * pixels change only in PaintOver. Create has to come first, because the calls that take an owner
 * do nothing for a widget that does not hold the caret. While the caret is shown, a timer flips
 * the blink phase.
 */
#include "platform/qt/QtCaret.h"

#include <QCoreApplication>
#include <algorithm>
#include <QGuiApplication>
#include <QPainter>
#include <QStyleHints>
#include <QTimer>

namespace {

struct TCaretState {
    QPointer<QWidget> Owner;
    QRect Rect{0, 0, 1, 16};
    qreal Ratio = 1;
    bool Shown = false;
    bool Phase = true;   // the drawn half of the blink
    QPointer<QTimer> Timer;
};

TCaretState& state() {
    static TCaretState s;
    return s;
}

// Called before a change to cover the old area and after it to cover the new one. Rounding outward
// plus a one-pixel margin takes in edges that fall between logical pixels at fractional ratios.
void refresh() {
    TCaretState& s = state();
    if (s.Owner) s.Owner->update(TQtSystemCaret::LogicalRect().toAlignedRect().adjusted(-1, -1, 1, 1));
}

void restartBlink() {
    TCaretState& s = state();
    s.Phase = true;
    const int interval = TQtSystemCaret::BlinkInterval();
    if (!s.Shown || interval <= 0 || !QCoreApplication::instance()) {
        if (s.Timer) s.Timer->stop();
        return;
    }
    // The application owns the timer; once it deletes it, the QPointer reads null instead of
    // dangling.
    if (!s.Timer) {
        s.Timer = new QTimer(QCoreApplication::instance());
        QObject::connect(s.Timer, &QTimer::timeout, [] {
            TCaretState& st = state();
            st.Phase = !st.Phase;
            refresh();
        });
    }
    s.Timer->start(interval);
}

}  // namespace

int TQtSystemCaret::BlinkInterval() {
    // The flash time spans a whole on-and-off cycle, so 1000 ms gives 500 ms per phase.
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    return flash > 0 ? flash / 2 : 0;
}

void TQtSystemCaret::Create(QWidget* owner, int width, int height, qreal devicePixelRatio) {
    TCaretState& s = state();
    if (s.Owner && s.Owner != owner) {
        // Must run while Owner and Ratio still describe the old window, or its caret would stay on
        // screen.
        refresh();
        s.Shown = false;
    }
    if (s.Owner == owner) refresh();
    s.Owner = owner;
    s.Ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    s.Rect.setSize(QSize(std::max(width, 1), std::max(height, 1)));
    s.Shown = false;
    restartBlink();
}

void TQtSystemCaret::Destroy(QWidget* owner) {
    TCaretState& s = state();
    if (!s.Owner || s.Owner != owner) return;
    refresh();
    s.Shown = false;
    s.Owner = nullptr;
    restartBlink();
}

void TQtSystemCaret::Show(QWidget* owner) {
    TCaretState& s = state();
    if (!s.Owner || s.Owner != owner || s.Shown) return;
    s.Shown = true;
    restartBlink();
    refresh();
}

void TQtSystemCaret::Hide(QWidget* owner) {
    TCaretState& s = state();
    if (!s.Owner || s.Owner != owner || !s.Shown) return;
    refresh();
    s.Shown = false;
    restartBlink();
}

void TQtSystemCaret::SetPos(QWidget* owner, int x, int y) {
    TCaretState& s = state();
    if (!s.Owner || s.Owner != owner) return;
    if (s.Rect.topLeft() == QPoint(x, y)) return;
    refresh();
    s.Rect.moveTo(x, y);
    // A moved caret shows at once, as a typed character wants.
    if (s.Shown) restartBlink();
    refresh();
}

QWidget* TQtSystemCaret::Owner() { return state().Owner; }
bool TQtSystemCaret::Visible() { return state().Owner && state().Shown; }
bool TQtSystemCaret::BlinkOn() { return Visible() && state().Phase; }
QRect TQtSystemCaret::DeviceRect() { return state().Rect; }

QRectF TQtSystemCaret::LogicalRect() {
    const TCaretState& s = state();
    const QRectF r(s.Rect);
    return QRectF(r.x() / s.Ratio, r.y() / s.Ratio, r.width() / s.Ratio, r.height() / s.Ratio);
}

void TQtSystemCaret::PaintOver(QWidget* w, QPainter& p) {
    if (!w || w != Owner() || !BlinkOn()) return;
    p.save();
    // Inverts what lies beneath, so a second call over the same pixels would erase the caret.
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    p.fillRect(LogicalRect(), Qt::black);
    p.restore();
}
