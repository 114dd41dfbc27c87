/*
 * Turns the slider's actions and its release into one OnScroll event with a scroll code, then
 * moves the bar to the position the handler leaves. The setters hold FSetting while they run, and
 * both signal handlers keep quiet as long as it is set.
 */
#include "editor/WPScrollBar.h"

#include "platform/core/Guard.h"
#include "platform/qt/QtServices.h"

TWPScrollBar::TWPScrollBar(TComponent* AOwner, QWidget* parent, Qt::Orientation orientation)
    : QScrollBar(orientation, parent), TQtWindowControl(this, AOwner) {
    setRange(0, 100);
    setFocusPolicy(Qt::NoFocus);
    QObject::connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
        if (FSetting) return;
        // The slider's position after the action is already in sliderPosition().
        switch (action) {
            case QAbstractSlider::SliderSingleStepSub: Scroll(scLineUp, sliderPosition()); break;
            case QAbstractSlider::SliderSingleStepAdd: Scroll(scLineDown, sliderPosition()); break;
            case QAbstractSlider::SliderPageStepSub: Scroll(scPageUp, sliderPosition()); break;
            case QAbstractSlider::SliderPageStepAdd: Scroll(scPageDown, sliderPosition()); break;
            case QAbstractSlider::SliderToMinimum: Scroll(scTop, minimum()); break;
            case QAbstractSlider::SliderToMaximum: Scroll(scBottom, maximum()); break;
            case QAbstractSlider::SliderMove: Scroll(scTrack, sliderPosition()); break;
            default: break;
        }
    });
    QObject::connect(this, &QAbstractSlider::sliderReleased, this, [this] {
        if (!FSetting) Scroll(scPosition, sliderPosition());
    });
}

void TWPScrollBar::SetMin(int v) {
    TFlagGuard g(FSetting);
    setMinimum(v);
}

void TWPScrollBar::SetMax(int v) {
    TFlagGuard g(FSetting);
    setMaximum(v);
}

void TWPScrollBar::SetPosition(int v) {
    TFlagGuard g(FSetting);
    setValue(v);
}

void TWPScrollBar::Scroll(TScrollCode code, int pos) {
    // Called from Qt's signal dispatch: nothing may leave it.
    GuardedCall([&] {
        int p = pos;
        if (OnScroll) OnScroll(this, code, p);
        // Qt emits actionTriggered before it takes the slider position over as the value, so the
        // handler's choice wins. From 40, a page of 10 offers 50; if the handler writes 45, the
        // bar goes to 45.
        if (p != value()) SetPosition(p);
    });
}
