/*
 * Keeps the ownership tree and the mutual notification links of components, and the default
 * assignment and property tables beneath them. An owner's list and the component's FOwner change
 * together, and a removal is passed down through the former owner's remaining components so they
 * can drop their pointers. Free runs the teardown in stages while the object is whole; the
 * destructor repeats the unlinking for objects deleted directly and frees what is owned.
 */
#include "platform/core/Classes.h"

#include <algorithm>

#include "platform/core/Filer.h"

// The source is asked to write itself into this object; if its AssignTo is the default, the call
// comes back through Dest->AssignError and raises EConvertError naming both classes.
void TPersistent::Assign(const TPersistent* Source) {
    if (Source) Source->AssignTo(this);
    else AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* Dest) const {
    Dest->AssignError(this);
}

void TPersistent::AssignError(const TPersistent* Source) const {
    throw EConvertError("Cannot assign a " + (Source ? Source->ClassName() : std::string("nil")) +
                        " to a " + ClassName());
}

const TPropertyTable& TPersistent::PublishedProperties() const { return ClassProperties(); }

// Empty: the root table that TComponent's table takes as its parent.
const TPropertyTable& TPersistent::ClassProperties() {
    static const TPropertyTable table;
    return table;
}

void TPersistent::DefineProperties(TFiler&) {}

// ---------------------------------------------------------------- TComponent

TComponent::TComponent(TComponent* AOwner) {
    // The list only: the owner is told by Create, once this object is whole.
    if (AOwner) {
        AOwner->FComponents.push_back(this);
        FOwner = AOwner;
    }
}

// After Free, the links and FOwner are already gone, so only the owned components are left to
// handle here.
TComponent::~TComponent() {
    FComponentState |= csDestroying;
    RemoveFreeNotifications();
    DestroyComponents();
    if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::Free(TComponent* AComponent) {
    if (!AComponent) return;
    AComponent->Destroying();
    AComponent->shutdown();
    // Told while the object is whole; what it owns goes after its own destructor has run,
    // so what that destructor frees (and takes out of the list) is not freed twice.
    AComponent->RemoveFreeNotifications();
    // Clears FOwner, so the destructor does not tell the owner a second time.
    if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
    delete AComponent;
}

// Both ends of a link are cut before the other side is told, and the list is read afresh each
// round because a handler may change it.
void TComponent::RemoveFreeNotifications() {
    while (!FFreeNotifies.empty()) {
        TComponent* c = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        Unlink(c->FFreeNotifies, this);
        c->Notification(this, opRemove);
    }
}

void TComponent::DestroyComponents() {
    // Each leaves the list (the owner and its siblings are told) before it is freed.
    while (!FComponents.empty()) {
        TComponent* c = FComponents.back();
        RemoveComponent(c);
        Free(c);
    }
}

// The flag is set before descending, and a component already marked ends the walk there.
void TComponent::Destroying() {
    if (FComponentState & csDestroying) return;
    FComponentState |= csDestroying;
    for (TComponent* c : FComponents) c->Destroying();
}

void TComponent::SetName(const std::string& NewName) {
    if (NewName == FName) return;
    if (FOwner && !NewName.empty()) {
        TComponent* other = FOwner->FindComponent(NewName);
        // Names are compared without regard to case, so finding itself must be allowed: "edit1"
        // can become "Edit1".
        if (other && other != this) throw EComponentError("A component named " + NewName + " already exists");
    }
    FName = NewName;
}

TComponent* TComponent::FindComponent(std::string_view AName) const {
    if (AName.empty()) return nullptr;
    for (TComponent* c : FComponents) {
        if (SameText(c->FName, AName)) return c;
    }
    return nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent) {
    if (!AComponent || AComponent->FOwner == this) return;
    // Checked before leaving the old owner, so a name clash changes nothing.
    if (!AComponent->FName.empty() && FindComponent(AComponent->FName))
        throw EComponentError("A component named " + AComponent->FName + " already exists");
    if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
    FComponents.push_back(AComponent);
    AComponent->FOwner = this;
    Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
    if (!AComponent || AComponent->FOwner != this) return;
    Unlink(FComponents, AComponent);
    AComponent->FOwner = nullptr;
    Notification(AComponent, opRemove);
}

void TComponent::Unlink(std::vector<TComponent*>& list, TComponent* c) {
    auto it = std::find(list.begin(), list.end(), c);
    if (it != list.end()) list.erase(it);
}

// The link is entered in both lists, so whichever component goes first tells the other; searching
// one list is enough to refuse duplicates.
void TComponent::FreeNotification(TComponent* AComponent) {
    if (!AComponent || AComponent == this) return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end()) {
        FFreeNotifies.push_back(AComponent);
        AComponent->FFreeNotifies.push_back(this);
    }
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
    if (!AComponent) return;
    Unlink(FFreeNotifies, AComponent);
    Unlink(AComponent->FFreeNotifies, this);
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
    if (Operation == opRemove && AComponent) RemoveFreeNotification(AComponent);
    // By index: a handler may free components of this owner.
    for (std::size_t i = FComponents.size(); i-- > 0;) {
        // The list may have shrunk: if the handler at index 2 of three frees two components, index
        // 1 is skipped and index 0 is still told.
        if (i < FComponents.size()) FComponents[i]->Notification(AComponent, Operation);
    }
}

void TComponent::SetState(TComponentState Bit, bool Value) {
    if (Value) FComponentState |= Bit;
    else FComponentState &= static_cast<TComponentState>(~Bit);
}

void TComponent::SetLoading(bool Value) { SetState(csLoading, Value); }
void TComponent::SetDesigning(bool Value) { SetState(csDesigning, Value); }
void TComponent::SetReading(bool Value) { SetState(csReading, Value); }

void TComponent::Loaded() { SetLoading(false); }

const TPropertyTable& TComponent::ClassProperties() {
    // Built on first use, so it does not depend on initialisation order across units.
    static const TPropertyTable table = [] {
        TPropertyTable t(&TPersistent::ClassProperties());
        t.Publish<TComponent>().Integer(
            "Tag", [](const TComponent& c) { return c.Tag; }, [](TComponent& c, std::int32_t v) { c.Tag = v; }, 0);
        return t;
    }();
    return table;
}
