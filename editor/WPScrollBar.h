// A scroll bar outside the editor that scrolls it: a QScrollBar with the values the editor
// sets (minimum, maximum, position, small and large change) and one scroll event that gets
// the scroll code of the system's scroll messages and the position.
//
// Make it with TComponent::Create<TWPScrollBar>(owner, parentWidget, orientation).
#pragma once

#include <QScrollBar>
#include <cstdint>
#include <functional>

#include "platform/qt/QtStdCtrls.h"

// SB_LINEUP .. SB_ENDSCROLL.
using TScrollCode = std::uint8_t;
constexpr TScrollCode scLineUp = 0;
constexpr TScrollCode scLineDown = 1;
constexpr TScrollCode scPageUp = 2;
constexpr TScrollCode scPageDown = 3;
constexpr TScrollCode scPosition = 4;
constexpr TScrollCode scTrack = 5;
constexpr TScrollCode scTop = 6;
constexpr TScrollCode scBottom = 7;
constexpr TScrollCode scEndScroll = 8;

using TScrollEvent = std::function<void(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos)>;

class TWPScrollBar : public QScrollBar, public TQtWindowControl {
public:
    TWPScrollBar(TComponent* AOwner, QWidget* parent = nullptr, Qt::Orientation orientation = Qt::Vertical);
    std::string ClassName() const override { return "TWPScrollBar"; }

    int Min() const { return minimum(); }
    int Max() const { return maximum(); }
    int Position() const { return value(); }
    int SmallChange() const { return singleStep(); }
    int LargeChange() const { return pageStep(); }
    // A minimum above the maximum raises the maximum, as Qt does; no scroll event fires.
    void SetMin(int v);
    void SetMax(int v);
    void SetPosition(int v);
    void SetSmallChange(int v) { setSingleStep(v); }
    void SetLargeChange(int v) { setPageStep(v); }

    // What the user did, as the system's scroll message reports it: the handler gets the
    // code and the bar's position and may change the position the bar keeps.
    void Scroll(TScrollCode code, int pos);

    TScrollEvent OnScroll;
    // The editor OnScroll calls; an editor that goes clears the event only when it is its own.
    const void* ScrollTarget = nullptr;

private:
    bool FSetting = false;   // the program moves the bar: no scroll event
};
