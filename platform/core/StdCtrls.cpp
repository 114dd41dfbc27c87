// The standard controls' values, events and peer hand-over.
#include "platform/core/StdCtrls.h"

#include <utility>

namespace {

// A local static, so the factory exists even when another file's static initialiser asks for it
// first.
TControlPeerFactory& peerFactory() {
    static TControlPeerFactory factory;
    return factory;
}

}  // namespace

TControlPeerFactory SetControlPeerFactory(TControlPeerFactory factory) {
    return std::exchange(peerFactory(), std::move(factory));
}

// ---------------------------------------------------------------- TNotifyingStrings

void TNotifyingStrings::Put(int Index, const std::string& S) {
    TStringList::Put(Index, S);
    Changed();
}

void TNotifyingStrings::Insert(int Index, const std::string& S) {
    TStringList::Insert(Index, S);
    Changed();
}

void TNotifyingStrings::Delete(int Index) {
    TStringList::Delete(Index);
    Changed();
}

void TNotifyingStrings::Clear() {
    TStringList::Clear();
    Changed();
}

// Closes a batch of changes: three inserts within one update set FChangedInUpdate three times but
// call OnChange once, here.
void TNotifyingStrings::SetUpdateState(bool Updating) {
    TStringList::SetUpdateState(Updating);
    if (!Updating && FChangedInUpdate) {
        // Reset before the call, so a handler that runs an update of its own does not find the old
        // flag and report it again.
        FChangedInUpdate = false;
        if (OnChange) OnChange();
    }
}

void TNotifyingStrings::Changed() {
    if (UpdateCount() > 0) {
        FChangedInUpdate = true;
        return;
    }
    if (OnChange) OnChange();
}

// ---------------------------------------------------------------- TStdControl

TStdControl::TStdControl(TComponent* AOwner) : TControl(AOwner) {
    // Edits made directly through Font() reach the peer this way, without a setter on the control.
    FFont.OnChange = [this](TFont&) {
        if (FPeer) FPeer->SyncFont();
    };
}

TStdControl::~TStdControl() {
    // Unhooked and released by hand while the font and the TControl base still exist, so neither
    // the handler nor the peer outlives what it refers to.
    FFont.OnChange = nullptr;
    FPeer.reset();
}

void TStdControl::SetBounds(std::int32_t ALeft, std::int32_t ATop, std::int32_t AWidth, std::int32_t AHeight) {
    TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (FPeer) FPeer->SyncBounds();
}

void TStdControl::SetVisible(bool Value) {
    if (Value == Visible()) return;
    TControl::SetVisible(Value);
    if (FPeer) FPeer->SyncVisible();
}

// The factory is asked only when the parent really changes, so a factory installed later does not
// reach controls that already have their parent. A null parent leaves the control without a peer.
void TStdControl::SetParent(TControl* AParent) {
    if (AParent == Parent()) return;
    // The old peer goes before the parent changes, as it was made for the old one.
    FPeer.reset();
    TControl::SetParent(AParent);
    const TControlPeerFactory& factory = peerFactory();
    if (!AParent || !factory) return;
    FPeer = factory(*this, *AParent);
    if (!FPeer) return;
    // A new peer knows none of the values set so far, so all are handed over; visibility comes
    // last, once font, value and bounds are in place.
    FPeer->SyncFont();
    FPeer->SyncValue();
    FPeer->SyncBounds();
    FPeer->SyncVisible();
}

void TStdControl::Invalidate() {
    ++FRepaints;
    if (FPeer) FPeer->Repaint();
}

void TStdControl::SetColor(TColor Value) {
    if (Value == FColor) return;
    FColor = Value;
    // Colour has no call of its own; SyncFont carries it.
    if (FPeer) FPeer->SyncFont();
}

void TStdControl::SetFocus() {
    if (FPeer) FPeer->SetFocus();
}

// Runs after the new value is stored, so the peer and the handlers read the current one. A change
// from the peer is not echoed back to it, and it fires OnChange first, then OnUserChange.
void TStdControl::ValueChanged(bool fromPeer) {
    if (FPeer && !fromPeer) FPeer->SyncValue();
    if (OnChange) OnChange(this);
    if (fromPeer && OnUserChange) OnUserChange(this);
}

// ---------------------------------------------------------------- the controls

TEdit::TEdit(TComponent* AOwner) : TStdControl(AOwner) { TControl::SetBounds(0, 0, 121, 21); }

void TEdit::SetText(const std::string& Value) {
    // Stops the cycle in which a handler or peer sets the same text again.
    if (Value == FText) return;
    FText = Value;
    ValueChanged();
}

void TEdit::UserSetText(const std::string& Value) {
    if (Value == FText) return;
    FText = Value;
    ValueChanged(true);
}

TCheckBox::TCheckBox(TComponent* AOwner) : TStdControl(AOwner) { TControl::SetBounds(0, 0, 97, 17); }

void TCheckBox::SetCaption(const std::string& Value) {
    if (Value == FCaption) return;
    FCaption = Value;
    // The peer is told directly, not through ValueChanged: a caption is no value, so OnChange
    // stays silent.
    if (Peer()) Peer()->SyncValue();
}

void TCheckBox::SetChecked(bool Value) {
    if (Value == FChecked) return;
    FChecked = Value;
    ValueChanged();
}

void TCheckBox::UserSetChecked(bool Value) {
    if (Value == FChecked) return;
    FChecked = Value;
    ValueChanged(true);
}

void TCheckBox::SetAlignment(TLeftRight Value) {
    if (Value == FAlignment) return;
    FAlignment = Value;
    if (Peer()) Peer()->SyncValue();
}

TComboBox::TComboBox(TComponent* AOwner) : TStdControl(AOwner) {
    TControl::SetBounds(0, 0, 145, 21);
    // A change to the list fires the control's OnChange too, even though Text stays the same.
    FItems.OnChange = [this] { ValueChanged(); };
}

void TComboBox::SetText(const std::string& Value) {
    if (Value == FText) return;
    FText = Value;
    ValueChanged();
}

void TComboBox::UserSetText(const std::string& Value) {
    if (Value == FText) return;
    FText = Value;
    ValueChanged(true);
}

TMemo::TMemo(TComponent* AOwner) : TStdControl(AOwner) {
    TControl::SetBounds(0, 0, 185, 89);
    // The list cannot know who edited it, so FFromPeer tells ValueChanged whether UserSetText is
    // at work.
    FLines.OnChange = [this] { ValueChanged(FFromPeer); };
}

void TMemo::UserSetText(const std::string& Value) {
    // Splits the text the way FLines would, so the comparison is line by line and text that yields
    // the same lines counts as no change.
    TStringList probe;
    probe.SetText(Value);
    if (probe.Items() == FLines.Items()) return;
    // Holds for the whole SetText, since the list notifies from inside it. It must be reset on a
    // throw as well, or later edits by the program would pass for the user's and never reach the
    // peer.
    FFromPeer = true;
    try {
        FLines.SetText(Value);
    } catch (...) {
        FFromPeer = false;
        throw;
    }
    FFromPeer = false;
}
