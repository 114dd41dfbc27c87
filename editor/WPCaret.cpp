/*
 * Keeps the text cursor's place, size and visibility, and mirrors them into the owner window's
 * system caret. SetBounds and Park scale twips to screen units when the engine is in rm1440 mode,
 * then go through Place, which hides a shown caret before resizing it and shows it again.
 * SetActive(true) has to come first, as SetVisible does nothing before it. Without focus the
 * values are only stored, for the next SetVisible(true).
 */
#include "editor/WPCaret.h"

#include <algorithm>

#include "editor/WpWinCtr.h"
#include "platform/qt/QtCaret.h"

TCaret::~TCaret() {
    if (FCreated && FOwner) TQtSystemCaret::Destroy(FOwner);
}

bool TCaret::InTwips() const { return Engine && Engine->ScreenResMode == rm1440; }

void TCaret::SetActive(bool on) {
    FActive = on;
    if (on) FWindowTaken = FOwner->HandleAllocated();
}

// Enabling again only clears the flag; the caret returns with the next SetVisible(true).
void TCaret::SetDisabled(bool on) {
    FDisabled = on;
    if (on) {
        FCreated = false;
        TQtSystemCaret::Destroy(FOwner);
        FShown = false;
    }
}

void TCaret::SetBounds(std::int32_t x, std::int32_t y, std::int32_t height, std::int32_t width) {
    if (InTwips()) {
        x = Engine->ScaleToScreen(x);
        y = Engine->ScaleToScreen(y);
        height = Engine->ScaleToScreen(height);
        // Scaling can round a thin caret to 0, so one pixel is kept.
        width = std::max(Engine->ScaleToScreen(width), 1);
    }
    Place(x, y, height, width);
}

void TCaret::Park(std::int32_t height, std::int32_t width) {
    if (InTwips()) {
        height = Engine->ScaleToScreen(height);
        width = std::max(Engine->ScaleToScreen(width), 1);
        // The caret ends ten pixels left of the window: width 2 gives x = -12.
        Place(-(width + 10), 0, height, width);
    } else {
        Place(-10, 0, height, width);
    }
}

void TCaret::Place(std::int32_t x, std::int32_t y, std::int32_t height, std::int32_t width) {
    bool reshow = false;
    if (height != Height && FShown) {
        height = std::max(height, 4);
        SetVisible(false);
        reshow = true;
    }
    if (width != Width && FShown) {
        width = std::max(width, 1);
        SetVisible(false);
        reshow = true;
    }
    X = x;
    Y = y;
    Height = height;
    Width = width;
    UpdatePosition();
    if (reshow) SetVisible(true);
}

void TCaret::SetWidth(std::int32_t width) {
    if (InTwips()) width = std::max(Engine->ScaleToScreen(width), 1);
    if (width == Width) return;
    Width = width;
    // The system caret takes its size at creation, so a new width needs a new caret.
    if (FCreated) CreateSystemCaret();
}

void TCaret::UpdatePosition() {
    if (FCreated && FActive && FOwner->Focused()) TQtSystemCaret::SetPos(FOwner, X, Y);
}

void TCaret::SetVisible(bool show) {
    if (!FActive || !FOwner->HandleAllocated()) return;
    if (!show) {
        FCreated = false;
        TQtSystemCaret::Destroy(FOwner);
        FShown = false;
        return;
    }
    CreateSystemCaret();
    UpdatePosition();
    if (FOwner->Focused()) {
        TQtSystemCaret::Show(FOwner);
        FShown = true;
    }
}

void TCaret::CreateSystemCaret() {
    if (!FActive || FDisabled || !FOwner->HandleAllocated()) return;
    if (FOwner->Focused()) {
        TQtSystemCaret::Create(FOwner, Width, Height, FOwner->DevicePixelRatio());
        TQtSystemCaret::SetPos(FOwner, X, Y);
    }
    FCreated = true;
}
