#include "platform/core/Classes.h"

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

TComponent::TComponent(TComponent* AOwner) {
    if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    FComponentState |= csDestroying;
    while (!FComponents.empty()) delete FComponents.back();   // each leaves the list itself
    if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::SetName(const std::string& NewName) {
    if (NewName == FName) return;
    if (FOwner && !NewName.empty()) {
        TComponent* other = FOwner->FindComponent(NewName);
        if (other && other != this)
            throw EComponentError("A component named " + NewName + " already exists");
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
    if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
    if (!AComponent->FName.empty() && FindComponent(AComponent->FName))
        throw EComponentError("A component named " + AComponent->FName + " already exists");
    FComponents.push_back(AComponent);
    AComponent->FOwner = this;
}

void TComponent::RemoveComponent(TComponent* AComponent) {
    if (!AComponent || AComponent->FOwner != this) return;
    for (auto it = FComponents.begin(); it != FComponents.end(); ++it) {
        if (*it == AComponent) {
            FComponents.erase(it);
            break;
        }
    }
    AComponent->FOwner = nullptr;
}

void TComponent::SetLoading(bool Value) {
    if (Value) FComponentState |= csLoading;
    else FComponentState &= static_cast<TComponentState>(~csLoading);
}

void TComponent::Loaded() { SetLoading(false); }
