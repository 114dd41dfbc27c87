// Window controls as the engine and the embedded objects see them: a rectangle in the parent
// window, visibility and a parent. The Qt layer derives from TControl and mirrors these onto
// its widgets; the base only keeps the values, so Qt-free code and tests can use it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Classes.h"
#include "platform/core/Types.h"

class TControl : public TComponent {
public:
    using TComponent::TComponent;
    std::string ClassName() const override { return "TControl"; }

    const TRect& BoundsRect() const { return FBounds; }
    virtual void SetBounds(std::int32_t ALeft, std::int32_t ATop, std::int32_t AWidth, std::int32_t AHeight) {
        FBounds = Rect(ALeft, ATop, ALeft + AWidth, ATop + AHeight);
    }
    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool Value) { FVisible = Value; }
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // The window the control lies in; it must outlive the control or be changed first.
    TControl* Parent() const { return FParent; }
    virtual void SetParent(TControl* AParent) { FParent = AParent; }
    // Asks for the control to be painted again.
    virtual void Invalidate() {}
    // The control's text as bytes (what a drop from it carries); none by default.
    virtual std::string GetText() { return {}; }

private:
    TRect FBounds;
    bool FVisible = true;
    TControl* FParent = nullptr;
};

enum TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };

// Keys and buttons held, a mask.
using TShiftState = std::uint8_t;
constexpr TShiftState ssShift = 0x1;
constexpr TShiftState ssAlt = 0x2;
constexpr TShiftState ssCtrl = 0x4;
constexpr TShiftState ssLeft = 0x8;
constexpr TShiftState ssRight = 0x10;
constexpr TShiftState ssMiddle = 0x20;
constexpr TShiftState ssDouble = 0x40;

using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, std::int32_t X, std::int32_t Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, std::int32_t X, std::int32_t Y)>;
