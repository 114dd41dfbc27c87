// The edit control's scroll bars: two QScrollBars that take the ranges the engine's layout
// asks for, and whose actions come back as the scroll codes of the engine's VScroll and
// HScroll. Qt's range 0..Max with a page step of Page + 1 gives the thumb the size and end
// position of a scroll-info call with maximum Max + Page and page Page + 1.
#include <QEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>

#include "editor/WpWinCtr.h"
#include "platform/core/Guard.h"
#include "platform/core/SysUtils.h"
#include "platform/qt/QtServices.h"

namespace {

// Scroll codes.
constexpr int sbLineUp = 0, sbLineDown = 1, sbPageUp = 2, sbPageDown = 3, sbThumbPosition = 4, sbThumbTrack = 5,
              sbTop = 6, sbBottom = 7, sbEndScroll = 8;
constexpr int WheelLines = 3;

}  // namespace

void TWPCustomRtfEdit::CreateScrollBars() {
    for (bool horizontal : {true, false}) {
        auto* bar = new QScrollBar(horizontal ? Qt::Horizontal : Qt::Vertical, this);
        bar->hide();
        bar->setFocusPolicy(Qt::NoFocus);
        bar->setCursor(Qt::ArrowCursor);
        bar->installEventFilter(this);
        QObject::connect(bar, &QAbstractSlider::actionTriggered, this,
                         [this, horizontal](int action) { GuardedCall([&] { ScrollBarAction(horizontal, action); }); });
        QObject::connect(bar, &QAbstractSlider::sliderPressed, this,
                         [this, horizontal] { FThumbTracking[horizontal ? 0 : 1] = true; });
        (horizontal ? FHorzBar : FVertBar) = bar;
    }
}

// Bars along the right and bottom edges; the client area is what they leave.
void TWPCustomRtfEdit::PlaceScrollBars() {
    if (!FVertBar) return;
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const bool v = !FVertBar->isHidden(), h = !FHorzBar->isHidden();
    if (v) FVertBar->setGeometry(width() - extent, 0, extent, height() - (h ? extent : 0));
    if (h) FHorzBar->setGeometry(0, height() - extent, width() - (v ? extent : 0), extent);
}

void TWPCustomRtfEdit::ScrollBarAction(bool horizontal, int action) {
    QScrollBar* bar = horizontal ? FHorzBar : FVertBar;
    int code = -1;
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub: code = sbLineUp; break;
        case QAbstractSlider::SliderSingleStepAdd: code = sbLineDown; break;
        case QAbstractSlider::SliderPageStepSub: code = sbPageUp; break;
        case QAbstractSlider::SliderPageStepAdd: code = sbPageDown; break;
        case QAbstractSlider::SliderMove: code = sbThumbTrack; break;
        case QAbstractSlider::SliderToMinimum: code = sbTop; break;
        case QAbstractSlider::SliderToMaximum: code = sbBottom; break;
        default: return;
    }
    const int thumb = bar->sliderPosition();
    if (horizontal) WMHScroll(code, thumb);
    else WMVScroll(code, thumb);
}

// Releasing the thumb gives "thumb position" and "end scroll", any other release "end scroll".
bool TWPCustomRtfEdit::eventFilter(QObject* watched, QEvent* e) {
    if ((watched == FHorzBar || watched == FVertBar) && e->type() == QEvent::MouseButtonRelease) {
        const bool horizontal = watched == FHorzBar;
        QScrollBar* bar = horizontal ? FHorzBar : FVertBar;
        bool& tracking = FThumbTracking[horizontal ? 0 : 1];
        const int thumb = bar->sliderPosition();
        GuardedCall([&] {
            if (tracking) {
                if (horizontal) WMHScroll(sbThumbPosition, thumb);
                else WMVScroll(sbThumbPosition, thumb);
            }
            if (horizontal) WMHScroll(sbEndScroll, thumb);
            else WMVScroll(sbEndScroll, thumb);
        });
        tracking = false;
    }
    return QWidget::eventFilter(watched, e);
}

void TWPCustomRtfEdit::SetScrollBarInfo(bool Horizontal, int Max, int Page, int Pos) {
    QScrollBar* bar = Horizontal ? FHorzBar : FVertBar;
    if (!bar) return;
    TFlagGuard setting(FSettingBar);
    const bool hide = Max <= 0 && Page <= 0;
    const bool wasHidden = bar->isHidden();
    if (!hide) {
        bar->setRange(0, std::max(Max, 0));
        bar->setPageStep(Page + 1);
        bar->setSingleStep(1);
        bar->setValue(std::clamp(Pos, 0, std::max(Max, 0)));
    }
    bar->setVisible(!hide);
    if (wasHidden != hide) {
        PlaceScrollBars();
        ResizeSurface();
        if (FHandleAllocated && !FRtfText->ResizingTextArea) {
            UpdateTextAreaSize();
            Invalidate();
        }
    } else if (!hide) {
        PlaceScrollBars();
    }
}

void TWPCustomRtfEdit::SetScrollState(bool on) {
    ScrollState = on;
    if (!on && DeferredHorzHide) {
        DeferredHorzHide = false;
        SetScrollBarInfo(true, 0, 0, 0);
    }
}

void TWPCustomRtfEdit::UpdateHorzScrollBar() {
    TWPRTFTextInput* t = FRtfText.get();
    if (!FHandleAllocated || t->UpdateLock) return;
    // One range for the bar and for turning its thumb into a position.
    HorzRange = t->WrapWidthScreen - t->ScreenWidth;
    HorzPos = t->ScaleToScreen(-t->HorzScroll);
    HorzLineStep = HorzLineStep2 = 1;
    if (FScrollBars != ssHorizontal && FScrollBars != ssBoth) return;
    if (!t->WordWrap && HorzRange > 0) {
        SetScrollBarInfo(true, HorzRange, t->ScreenWidth, HorzPos);
    } else if (ScrollState) {
        DeferredHorzHide = true;
    } else {
        SetScrollBarInfo(true, 0, 0, 0);
    }
}

void TWPCustomRtfEdit::UpdateVertScrollBar() {
    TWPRTFTextInput* t = FRtfText.get();
    if (!FHandleAllocated || t->UpdateLock) return;
    // TextHeightScreen is already at the current zoom.
    const std::int64_t h = t->TextHeightScreen;
    // A text that got shorter (a block deleted at its end) leaves the view past its end,
    // showing little of it: the view moves back until the end meets its bottom. A text laid
    // out only in part is not known to have got shorter.
    const bool shorter = h < FLastTextHeight && !t->LayoutDeferred();
    FLastTextHeight = h;
    if (shorter && h > t->ScreenHeight) {
        if (t->VertScroll > t->LastVertScroll()) {
            t->VertScroll = t->LastVertScroll();
            t->Repaint();
        }
    }
    const std::int64_t r = static_cast<std::int64_t>(t->OriginY) + h - t->ScreenHeight;
    const std::int64_t pos = static_cast<std::int64_t>(t->ScaleToScreen(t->VertScroll)) + t->OriginY;
    if (r < 10001) {
        VertRange = static_cast<std::int32_t>(r);
        VertPos = static_cast<std::int32_t>(pos);
        VertDivisor = 1;
        VertLineStep = 16;
        VertPage = t->ScreenHeight;
    } else {
        VertRange = static_cast<std::int32_t>(std::min<std::int64_t>(r / 100, INT32_MAX));
        VertPos = static_cast<std::int32_t>(pos / 100);
        VertDivisor = 100;
        VertLineStep = 1;
        VertPage = t->ScreenHeight / 100;
    }
    if (VertPage == 0) VertPage = 1;
    if (FScrollBars == ssVertical || FScrollBars == ssBoth) {
        if (h > t->ScreenHeight) {
            TFlagGuard lock(t->UpdateLock);
            SetScrollBarInfo(false, VertRange, VertPage, VertPos);
        } else {
            SetScrollBarInfo(false, 0, 0, 0);
            if (t->VertScroll > 0) {
                t->VertScroll = 0;
                t->Repaint();
            }
        }
    }
}

void TWPCustomRtfEdit::WMHScroll(int code, int thumb) {
    SetScrollState(true);
    if (code < 0 || code > sbEndScroll) return;
    TWPRTFTextInput* t = FRtfText.get();
    const int pos = HorzRange > 0 ? MulDiv(thumb, t->WrapWidth - t->LayoutWidth, HorzRange) : 0;
    t->HScroll(static_cast<std::uint8_t>(code), pos);
    UpdateHorzScrollBar();
}

void TWPCustomRtfEdit::WMVScroll(int code, int thumb) {
    SetScrollState(true);
    if (code < 0 || code > sbEndScroll) return;
    TWPRTFTextInput* t = FRtfText.get();
    // 64 bits: a long text in twips times the thumb passes 2^31.
    const int pos = VertRange > 0 ? static_cast<int>(mulDiv64(static_cast<std::int64_t>(t->TextHeight) - t->LayoutHeight,
                                                               thumb, VertRange))
                                  : 0;
    t->VScroll(static_cast<std::uint8_t>(code), pos);
    UpdateVertScrollBar();
}

// A wheel notch (120) is three line steps. Wheels that report finer steps (touchpads,
// smooth wheels) add up until they make a line step; a turn back drops what was left.
void TWPCustomRtfEdit::wheelEvent(QWheelEvent* e) {
    GuardedCall([&] {
        const int dy = e->angleDelta().y();
        if (dy == 0) return;
        constexpr int perLine = 120 / WheelLines;
        if ((FWheelRest < 0) != (dy < 0)) FWheelRest = 0;
        FWheelRest += dy;
        const int lines = FWheelRest / perLine;
        FWheelRest -= lines * perLine;
        if (lines == 0) return;
        for (int i = 0; i < std::abs(lines); ++i) WMVScroll(lines > 0 ? sbLineUp : sbLineDown, 0);
        WMVScroll(sbEndScroll, 0);
    });
    e->accept();
}
