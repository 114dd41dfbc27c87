// The root classes of the class library: TObject, TPersistent with its Assign protocol, and
// TComponent, which owns the components created with it as their owner.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/SysUtils.h"

class TObject {
public:
    virtual ~TObject() = default;
    virtual std::string ClassName() const { return "TObject"; }
};

// Assign(src) asks src to copy itself into this object (AssignTo); a class that knows
// neither side raises the cannot-assign error before anything changes.
class TPersistent : public TObject {
public:
    std::string ClassName() const override { return "TPersistent"; }
    virtual void Assign(const TPersistent* Source);

protected:
    virtual void AssignTo(TPersistent* Dest) const;
    [[noreturn]] void AssignError(const TPersistent* Source) const;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// ComponentState bits.
using TComponentState = std::uint8_t;
constexpr TComponentState csLoading = 0x1;
constexpr TComponentState csDestroying = 0x2;

// A component frees the components it owns when it is destroyed (the last added first);
// one destroyed earlier leaves its owner's list, so nothing is freed twice. Names are
// unique among the components of one owner, ignoring ASCII case; "" is always allowed.
class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* AOwner = nullptr);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    std::string ClassName() const override { return "TComponent"; }

    TComponent* Owner() const { return FOwner; }
    const std::string& Name() const { return FName; }
    // Raises EComponentError when another component of the owner has the name.
    void SetName(const std::string& NewName);
    std::int32_t Tag = 0;

    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int Index) const { return FComponents.at(static_cast<std::size_t>(Index)); }
    TComponent* FindComponent(std::string_view AName) const;   // null for "" and unknown names
    void InsertComponent(TComponent* AComponent);             // takes ownership
    void RemoveComponent(TComponent* AComponent);             // gives it up, frees nothing

    TComponentState ComponentState() const { return FComponentState; }
    void SetLoading(bool Value);
    // Called when loading has finished; clears csLoading.
    virtual void Loaded();

private:
    TComponent* FOwner = nullptr;
    std::string FName;
    std::vector<TComponent*> FComponents;
    TComponentState FComponentState = 0;
};
