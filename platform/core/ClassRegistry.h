// Class registries: a class name maps to the class's spelling and a factory that makes an
// instance for an owner. There is one registry per kind of class, each typed on the base of
// its kind, so a name read from a file can only ever make a class of the kind asked for
// (an embedded-object registry never yields a reader, a writer or anything else).
//
// Registries are filled by explicit calls at start-up (and in each test main), never by
// static initialisers, whose order across units is unspecified.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Classes.h"
#include "platform/core/SysUtils.h"

enum TClassKind { ckOther, ckReader, ckWriter, ckObject, ckGraphic };

template <class Base>
class TClassRegistry {
public:
    // Makes a new instance; a component is owned by AOwner when one is given, anything else
    // belongs to the caller.
    using TFactory = std::function<Base*(TComponent* AOwner)>;

    struct TEntry {
        std::string ClassName;   // the spelling it was registered with
        TClassKind Kind;
        TFactory Factory;
    };

    explicit TClassRegistry(TClassKind Kind) : FKind(Kind) {}

    TClassKind Kind() const { return FKind; }

    // A later registration of the same name (in any case) replaces the earlier one, so
    // registering twice changes nothing.
    void RegisterClass(std::string_view Name, TFactory Factory) {
        FEntries[UpperCase(Name)] = TEntry{std::string(Name), FKind, std::move(Factory)};
    }
    // Components are made with TComponent::Create (two-phase), anything else with new T.
    template <class T>
    void RegisterClass(std::string_view Name) {
        static_assert(std::is_base_of_v<Base, T>, "the class is not of this registry's kind");
        if constexpr (std::is_base_of_v<TComponent, T>) {
            RegisterClass(Name, [](TComponent* AOwner) -> Base* { return TComponent::Create<T>(AOwner); });
        } else {
            RegisterClass(Name, [](TComponent*) -> Base* { return new T(); });
        }
    }
    void UnRegisterClass(std::string_view Name) { FEntries.erase(UpperCase(Name)); }

    // Without regard to ASCII case; nullptr when the name is not registered here.
    const TEntry* GetClass(std::string_view Name) const {
        auto it = FEntries.find(UpperCase(Name));
        return it == FEntries.end() ? nullptr : &it->second;
    }
    // Raises EClassNotFound when the name is not registered here.
    const TEntry& FindClass(std::string_view Name) const {
        if (const TEntry* e = GetClass(Name)) return *e;
        throw EClassNotFound("Class " + std::string(Name) + " not found");
    }
    // FindClass and its factory: raises EClassNotFound for an unknown name.
    Base* CreateInstance(std::string_view Name, TComponent* AOwner) const { return FindClass(Name).Factory(AOwner); }

    // The registered spellings, ordered by the folded name.
    std::vector<std::string> ClassNames() const {
        std::vector<std::string> names;
        for (const auto& [key, e] : FEntries) names.push_back(e.ClassName);
        return names;
    }

private:
    TClassKind FKind;
    std::map<std::string, TEntry> FEntries;
};

// Classes of no particular kind; the other kinds keep registries of their own beside their
// base classes.
TClassRegistry<TPersistent>& OtherClasses();
