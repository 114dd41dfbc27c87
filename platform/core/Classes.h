// The root classes of the class library: TObject, TPersistent with its Assign protocol and its
// published properties, and TComponent, which owns the components created with it as their
// owner and tells others when one goes away.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/SysUtils.h"

class TFiler;
class TPropertyTable;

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

    // The properties the component filer stores, in the order it writes them. Each class
    // that publishes properties overrides this with its own table, which starts with its
    // parent's (see Filer.h).
    virtual const TPropertyTable& PublishedProperties() const;
    static const TPropertyTable& ClassProperties();
    // Properties kept in a form of their own (binary data), declared to the filer.
    virtual void DefineProperties(TFiler& Filer);

protected:
    virtual void AssignTo(TPersistent* Dest) const;
    [[noreturn]] void AssignError(const TPersistent* Source) const;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// ComponentState bits.
using TComponentState = std::uint8_t;
constexpr TComponentState csLoading = 0x1;
constexpr TComponentState csDestroying = 0x2;
constexpr TComponentState csDesigning = 0x4;   // never set by the program; code still tests it
constexpr TComponentState csReading = 0x8;     // the filer is reading the component's properties

enum TOperation { opInsert, opRemove };

// A component frees the components it owns when it is destroyed (the last added first);
// one destroyed earlier leaves its owner's list, so nothing is freed twice. Names are
// unique among the components of one owner, ignoring ASCII case; "" is always allowed.
//
// C++ binds virtual calls in a constructor to the class being built, so components are made
// in two phases: Create<T>(owner, ...) constructs and then calls the virtual init(); Free
// calls the virtual shutdown() while the whole object still exists, then destroys it.
class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* AOwner = nullptr);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    std::string ClassName() const override { return "TComponent"; }

    // The owner hears of the insertion once the new component is whole.
    template <class T, class... Args>
    static T* Create(TComponent* AOwner, Args&&... args) {
        T* c = new T(AOwner, std::forward<Args>(args)...);
        try {
            if (AOwner) AOwner->Notification(c, opInsert);
            static_cast<TComponent*>(c)->init();
        } catch (...) {
            delete c;
            throw;
        }
        return c;
    }
    // shutdown(); then, with the object still whole, the subscribers and the owner are told;
    // then destruction, at whose end (after the class's own destructor) the components it
    // still owns are freed. Nothing for nullptr. A plain delete does the same without
    // shutdown(), telling from the base destructor.
    static void Free(TComponent* AComponent);

    TComponent* Owner() const { return FOwner; }
    const std::string& Name() const { return FName; }
    // Raises EComponentError when another component of the owner has the name.
    void SetName(const std::string& NewName);
    std::int32_t Tag = 0;

    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int Index) const { return FComponents.at(static_cast<std::size_t>(Index)); }
    TComponent* FindComponent(std::string_view AName) const;   // null for "" and unknown names
    // Takes ownership and tells this component (opInsert); raises EComponentError when the
    // name is taken here.
    void InsertComponent(TComponent* AComponent);
    void RemoveComponent(TComponent* AComponent);             // gives it up, frees nothing

    // AComponent's Notification(this, opRemove) runs when this component is destroyed, and
    // this one's when AComponent goes first; for links between components of different owners.
    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);

    TComponentState ComponentState() const { return FComponentState; }
    void SetLoading(bool Value);
    void SetDesigning(bool Value);
    void SetReading(bool Value);
    // Called when loading has finished; clears csLoading.
    virtual void Loaded();

    const TPropertyTable& PublishedProperties() const override { return ClassProperties(); }
    static const TPropertyTable& ClassProperties();   // Tag

protected:
    // Second construction phase, with the whole object built.
    virtual void init() {}
    // First destruction phase, with the whole object still there.
    virtual void shutdown() {}
    // A component was inserted into or removed from the owner, or a component this one asked
    // to be told about is going. The base forwards to the owned components.
    virtual void Notification(TComponent* AComponent, TOperation Operation);
    // Marks this component and everything it owns as being destroyed.
    void Destroying();

private:
    void SetState(TComponentState Bit, bool Value);
    void RemoveFreeNotifications();
    void DestroyComponents();
    static void Unlink(std::vector<TComponent*>& list, TComponent* c);

    TComponent* FOwner = nullptr;
    std::string FName;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
    TComponentState FComponentState = 0;
};

// Frees a component through Free and clears the pointer.
template <class T>
void FreeAndNil(T*& AComponent) {
    T* c = std::exchange(AComponent, nullptr);
    TComponent::Free(c);
}

// Owns a component without an owner.
struct TComponentDeleter {
    void operator()(TComponent* c) const { TComponent::Free(c); }
};
template <class T>
using TComponentPtr = std::unique_ptr<T, TComponentDeleter>;
