// The standard controls the form fields own: a single-line edit, a check box, a drop-down
// list with an edit part and a multi-line edit. Each keeps its values itself, so Qt-free
// code and headless tests use it as it is. A peer made by the installed peer factory (the
// Qt layer's, platform/qt/QtStdCtrls) mirrors the control onto a real widget once the
// control lies in a window that has one; the peer reports what the user does through the
// control's User... and Do... calls, which update the values and fire the events.
//
// The control's owner is the object it belongs to (the back pointer form fields need).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Controls.h"
#include "platform/core/Graphics.h"
#include "platform/core/Strings.h"

enum TLeftRight : std::uint8_t { taLeftJustify, taRightJustify };

class TStdControl;

// The widget side of a control. Each Sync call hands the control's current value over.
class TControlPeer {
public:
    virtual ~TControlPeer() = default;
    virtual void SyncBounds() = 0;
    virtual void SyncVisible() = 0;
    virtual void SyncFont() = 0;       // font and colour
    virtual void SyncValue() = 0;      // text, caption, checked state, alignment, items, lines
    virtual void Repaint() = 0;
    virtual void SetFocus() = 0;
    virtual bool Focused() const = 0;
};

// Makes the peer of control inside parent; null when parent has no widget to hold one.
using TControlPeerFactory = std::function<std::unique_ptr<TControlPeer>(TStdControl& control, TControl& parent)>;
// The previous factory is answered; an empty one makes no peers.
TControlPeerFactory SetControlPeerFactory(TControlPeerFactory factory);

// A string list that reports every change, so a control can hand it to its peer.
class TNotifyingStrings : public TStringList {
public:
    std::string ClassName() const override { return "TStringList"; }
    void Put(int Index, const std::string& S) override;
    void Insert(int Index, const std::string& S) override;
    void Delete(int Index) override;
    void Clear() override;
    // Called after each change, once at the end of an update.
    std::function<void()> OnChange;

protected:
    void SetUpdateState(bool Updating) override;

private:
    void Changed();
    bool FChangedInUpdate = false;
};

class TStdControl : public TControl {
public:
    explicit TStdControl(TComponent* AOwner = nullptr);
    ~TStdControl() override;
    std::string ClassName() const override { return "TStdControl"; }

    void SetBounds(std::int32_t ALeft, std::int32_t ATop, std::int32_t AWidth, std::int32_t AHeight) override;
    void SetVisible(bool Value) override;
    // A new parent makes a new peer through the factory (or none).
    void SetParent(TControl* AParent) override;
    void Invalidate() override;

    TFont& Font() { return FFont; }
    void SetFont(const TFont& Value) { FFont.Assign(Value); }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    bool HasPeer() const { return FPeer != nullptr; }
    TControlPeer* Peer() const { return FPeer.get(); }
    void SetFocus();
    bool Focused() const { return FPeer && FPeer->Focused(); }
    // Times Invalidate asked for a repaint, peer or not.
    int RepaintRequests() const { return FRepaints; }

    // What the user did, reported by the peer (and by tests).
    void DoExit() { if (OnExit) OnExit(this); }
    void DoClick() { if (OnClick) OnClick(this); }
    void DoDblClick() { if (OnDblClick) OnDblClick(this); }
    void DoMouseDown(TMouseButton Button, TShiftState Shift, std::int32_t X, std::int32_t Y) {
        if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
    }
    void DoMouseMove(TShiftState Shift, std::int32_t X, std::int32_t Y) {
        if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
    }
    void DoMouseUp(TMouseButton Button, TShiftState Shift, std::int32_t X, std::int32_t Y) {
        if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
    }

    TNotifyEvent OnExit;               // the control lost the input focus
    TNotifyEvent OnChange;             // the value changed (text, checked state, items, lines)
    TNotifyEvent OnUserChange;         // after OnChange, when the user made the change (the peer)
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;

protected:
    // A value changed: the peer is told unless the change came from it, then OnChange.
    void ValueChanged(bool fromPeer = false);

private:
    TFont FFont;
    TColor FColor = clWindow;
    std::unique_ptr<TControlPeer> FPeer;
    int FRepaints = 0;
};

// A single-line edit with a single border.
class TEdit : public TStdControl {
public:
    explicit TEdit(TComponent* AOwner = nullptr);
    std::string ClassName() const override { return "TEdit"; }
    const std::string& Text() const { return FText; }
    void SetText(const std::string& Value);
    void UserSetText(const std::string& Value);   // typed by the user

private:
    std::string FText;
};

class TCheckBox : public TStdControl {
public:
    explicit TCheckBox(TComponent* AOwner = nullptr);
    std::string ClassName() const override { return "TCheckBox"; }
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value);
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);
    void UserSetChecked(bool Value);              // clicked by the user
    // taRightJustify: caption right of the box; taLeftJustify: caption left, box right.
    TLeftRight Alignment() const { return FAlignment; }
    void SetAlignment(TLeftRight Value);

private:
    std::string FCaption;
    bool FChecked = false;
    TLeftRight FAlignment = taRightJustify;
};

// A drop-down list whose edit part holds Text.
class TComboBox : public TStdControl {
public:
    explicit TComboBox(TComponent* AOwner = nullptr);
    std::string ClassName() const override { return "TComboBox"; }
    TStrings& Items() { return FItems; }
    const std::string& Text() const { return FText; }
    void SetText(const std::string& Value);
    void UserSetText(const std::string& Value);

private:
    TNotifyingStrings FItems;
    std::string FText;
};

class TMemo : public TStdControl {
public:
    explicit TMemo(TComponent* AOwner = nullptr);
    std::string ClassName() const override { return "TMemo"; }
    TStrings& Lines() { return FLines; }
    void UserSetText(const std::string& Value);   // the whole text as edited

private:
    TNotifyingStrings FLines;
    bool FFromPeer = false;
};
