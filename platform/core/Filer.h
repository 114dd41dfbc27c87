// The component filer: published properties of a root component written to and read from the
// binary component format (FilerFormat.h).
//
// C++ has no property reflection, so every class that publishes properties describes them in
// a TPropertyTable: name, kind, getter, setter, declared default and stored predicate. A
// class's table starts with its parent's, so the order of the properties is the order of the
// class line:
//
//   const TPropertyTable& TShape::ClassProperties() {
//       static const TPropertyTable table = [] {
//           TPropertyTable t(&TComponent::ClassProperties());
//           t.Publish<TShape>()
//               .Integer("Width", [](const TShape& s) { return s.Width; },
//                        [](TShape& s, std::int32_t v) { s.Width = v; }, 0)
//               .Nested<TFont>("Font", [](TShape& s) -> TFont& { return s.Font; },
//                              [](const TShape& s) { return !s.ParentFont; })
//                   .String("Name", ...);
//           return t;
//       }();
//       return table;
//   }
//
// plus an override of PublishedProperties() that answers ClassProperties().
//
// The reader fills an existing root component and nothing else: child components in a stream
// are skipped, never created. Unknown properties and values of the wrong kind go to OnError;
// a handler that sets Handled lets reading go on with the next property. A damaged stream
// (unknown value code, data past the end, too deep nesting) raises EReadError.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Classes.h"
#include "platform/core/FilerFormat.h"
#include "platform/core/Streams.h"
#include "platform/core/Types.h"

enum TPropertyKind : std::uint8_t {
    pkInteger,      // i32
    pkInt64,
    pkString,
    pkBoolean,
    pkEnumeration,  // ordinal stored by identifier
    pkColor,        // TColor: identifier when named, else integer
    pkSet,          // bit mask stored as member names
    pkStrings,      // list of strings
    pkCollection,   // items with properties of their own
};

using TIdentList = std::shared_ptr<const std::vector<std::string>>;
TIdentList MakeIdentList(std::vector<std::string> names);

class TPropertyTable;

// One property. The accessors take the instance as void*: the root component as a
// TPersistent*, or an item of a collection as the item type's pointer.
struct TPropertyInfo {
    std::string Name;
    TPropertyKind Kind = pkInteger;
    std::function<std::int64_t(void*)> GetOrdinal;   // integer, int64, boolean, enumeration, colour, set
    std::function<void(void*, std::int64_t)> SetOrdinal;
    std::function<std::string(void*)> GetString;
    std::function<void(void*, const std::string&)> SetString;
    std::function<std::vector<std::string>(void*)> GetStrings;
    std::function<void(void*, const std::vector<std::string>&)> SetStrings;
    // Collections.
    std::function<std::size_t(void*)> ItemCount;
    std::function<void*(void*, std::size_t)> Item;
    std::function<void(void*)> ClearItems;
    std::function<void*(void*)> AddItem;
    std::shared_ptr<const TPropertyTable> ItemProperties;
    TIdentList Idents;                                // enumeration values by ordinal, set members by bit
    std::function<bool(void*)> Stored;                // empty: stored
    std::optional<std::int64_t> OrdinalDefault;
    std::optional<std::string> StringDefault;

    // Whether the writer writes the property of this instance (FilerFormat.h).
    bool ShouldWrite(void* instance) const;
};

template <class T>
class TPropertyBuilder;

class TPropertyTable {
public:
    explicit TPropertyTable(const TPropertyTable* Parent = nullptr);

    // Adds properties of class C, the class whose table this is.
    template <class C>
    TPropertyBuilder<C> Publish();
    // Adds properties of the items of a collection, which the filer hands over as I*.
    template <class I>
    TPropertyBuilder<I> PublishItem() {
        return TPropertyBuilder<I>(*this, std::string(), [](void* o) { return static_cast<I*>(o); }, {});
    }

    const std::vector<TPropertyInfo>& Properties() const { return FProperties; }
    // Without regard to ASCII case; nullptr when unknown.
    const TPropertyInfo* Find(std::string_view Name) const;
    void Add(TPropertyInfo Info) { FProperties.push_back(std::move(Info)); }

private:
    std::vector<TPropertyInfo> FProperties;
};

// Describes properties of T inside a table. Nested properties get the prefix "Name." and the
// nested group's stored predicate on top of their own.
template <class T>
class TPropertyBuilder {
public:
    using TResolve = std::function<T*(void*)>;
    using TStoredOf = std::function<bool(const T&)>;

    TPropertyBuilder(TPropertyTable& table, std::string prefix, TResolve resolve, std::function<bool(void*)> stored)
        : FTable(table), FPrefix(std::move(prefix)), FResolve(std::move(resolve)), FStored(std::move(stored)) {}

    TPropertyBuilder& Integer(const std::string& name, std::function<std::int32_t(const T&)> get,
                              std::function<void(T&, std::int32_t)> set, std::optional<std::int32_t> def = std::nullopt,
                              TStoredOf stored = {}) {
        TPropertyInfo p = Base(name, pkInteger, std::move(stored));
        p.GetOrdinal = [r = FResolve, get](void* o) -> std::int64_t { return get(*r(o)); };
        p.SetOrdinal = [r = FResolve, set](void* o, std::int64_t v) { set(*r(o), static_cast<std::int32_t>(v)); };
        if (def) p.OrdinalDefault = *def;
        FTable.Add(std::move(p));
        return *this;
    }

    TPropertyBuilder& Int64(const std::string& name, std::function<std::int64_t(const T&)> get,
                            std::function<void(T&, std::int64_t)> set, std::optional<std::int64_t> def = std::nullopt,
                            TStoredOf stored = {}) {
        TPropertyInfo p = Base(name, pkInt64, std::move(stored));
        p.GetOrdinal = [r = FResolve, get](void* o) { return get(*r(o)); };
        p.SetOrdinal = [r = FResolve, set](void* o, std::int64_t v) { set(*r(o), v); };
        p.OrdinalDefault = def;
        FTable.Add(std::move(p));
        return *this;
    }

    TPropertyBuilder& Boolean(const std::string& name, std::function<bool(const T&)> get, std::function<void(T&, bool)> set,
                              std::optional<bool> def = std::nullopt, TStoredOf stored = {}) {
        TPropertyInfo p = Base(name, pkBoolean, std::move(stored));
        p.GetOrdinal = [r = FResolve, get](void* o) -> std::int64_t { return get(*r(o)) ? 1 : 0; };
        p.SetOrdinal = [r = FResolve, set](void* o, std::int64_t v) { set(*r(o), v != 0); };
        if (def) p.OrdinalDefault = *def ? 1 : 0;
        FTable.Add(std::move(p));
        return *this;
    }

    TPropertyBuilder& String(const std::string& name, std::function<std::string(const T&)> get,
                             std::function<void(T&, const std::string&)> set,
                             std::optional<std::string> def = std::nullopt, TStoredOf stored = {}) {
        TPropertyInfo p = Base(name, pkString, std::move(stored));
        p.GetString = [r = FResolve, get](void* o) { return get(*r(o)); };
        p.SetString = [r = FResolve, set](void* o, const std::string& v) { set(*r(o), v); };
        p.StringDefault = std::move(def);
        FTable.Add(std::move(p));
        return *this;
    }

    // idents[i] names ordinal i.
    TPropertyBuilder& Enumeration(const std::string& name, TIdentList idents, std::function<int(const T&)> get,
                                  std::function<void(T&, int)> set, std::optional<int> def = std::nullopt,
                                  TStoredOf stored = {}) {
        TPropertyInfo p = Base(name, pkEnumeration, std::move(stored));
        p.Idents = std::move(idents);
        p.GetOrdinal = [r = FResolve, get](void* o) -> std::int64_t { return get(*r(o)); };
        p.SetOrdinal = [r = FResolve, set](void* o, std::int64_t v) { set(*r(o), static_cast<int>(v)); };
        if (def) p.OrdinalDefault = *def;
        FTable.Add(std::move(p));
        return *this;
    }

    TPropertyBuilder& Color(const std::string& name, std::function<TColor(const T&)> get, std::function<void(T&, TColor)> set,
                            std::optional<TColor> def = std::nullopt, TStoredOf stored = {}) {
        TPropertyInfo p = Base(name, pkColor, std::move(stored));
        p.GetOrdinal = [r = FResolve, get](void* o) -> std::int64_t { return get(*r(o)); };
        p.SetOrdinal = [r = FResolve, set](void* o, std::int64_t v) { set(*r(o), static_cast<TColor>(v)); };
        if (def) p.OrdinalDefault = *def;
        FTable.Add(std::move(p));
        return *this;
    }

    // members[i] names bit i of the mask.
    TPropertyBuilder& Set(const std::string& name, TIdentList members, std::function<std::uint32_t(const T&)> get,
                          std::function<void(T&, std::uint32_t)> set, std::optional<std::uint32_t> def = std::nullopt,
                          TStoredOf stored = {}) {
        TPropertyInfo p = Base(name, pkSet, std::move(stored));
        p.Idents = std::move(members);
        p.GetOrdinal = [r = FResolve, get](void* o) -> std::int64_t { return get(*r(o)); };
        p.SetOrdinal = [r = FResolve, set](void* o, std::int64_t v) { set(*r(o), static_cast<std::uint32_t>(v)); };
        if (def) p.OrdinalDefault = *def;
        FTable.Add(std::move(p));
        return *this;
    }

    // Stored under name + ".Strings"; an empty list is not written.
    TPropertyBuilder& Strings(const std::string& name, std::function<std::vector<std::string>(const T&)> get,
                              std::function<void(T&, const std::vector<std::string>&)> set, TStoredOf stored = {}) {
        TPropertyInfo p = Base(name + ".Strings", pkStrings, std::move(stored));
        p.GetStrings = [r = FResolve, get](void* o) { return get(*r(o)); };
        p.SetStrings = [r = FResolve, set](void* o, const std::vector<std::string>& v) { set(*r(o), v); };
        FTable.Add(std::move(p));
        return *this;
    }

    // A collection of items of type I: count, item access, clear and add, and the item's
    // properties described on a builder of their own.
    template <class I>
    TPropertyBuilder& Collection(const std::string& name, std::function<std::size_t(const T&)> count,
                                 std::function<I&(T&, std::size_t)> item, std::function<void(T&)> clear,
                                 std::function<I&(T&)> add, const std::function<void(TPropertyBuilder<I>&)>& describe,
                                 TStoredOf stored = {}) {
        TPropertyInfo p = Base(name, pkCollection, std::move(stored));
        auto table = std::make_shared<TPropertyTable>();
        TPropertyBuilder<I> itemBuilder = table->template PublishItem<I>();
        describe(itemBuilder);
        p.ItemProperties = table;
        p.ItemCount = [r = FResolve, count](void* o) { return count(*r(o)); };
        p.Item = [r = FResolve, item](void* o, std::size_t i) -> void* { return &item(*r(o), i); };
        p.ClearItems = [r = FResolve, clear](void* o) { clear(*r(o)); };
        p.AddItem = [r = FResolve, add](void* o) -> void* { return &add(*r(o)); };
        FTable.Add(std::move(p));
        return *this;
    }

    // Properties of a part of T (a font, a pen) stored as "name.Property".
    template <class N>
    TPropertyBuilder<N> Nested(const std::string& name, std::function<N&(T&)> access, TStoredOf stored = {}) {
        auto r = FResolve;
        typename TPropertyBuilder<N>::TResolve resolve = [r, access](void* o) -> N* { return &access(*r(o)); };
        return TPropertyBuilder<N>(FTable, FPrefix + name + ".", std::move(resolve), Combine(std::move(stored)));
    }

private:
    std::function<bool(void*)> Combine(TStoredOf own) const {
        if (!own) return FStored;
        auto r = FResolve;
        auto outer = FStored;
        return [r, outer, own](void* o) { return (!outer || outer(o)) && own(*r(o)); };
    }
    TPropertyInfo Base(const std::string& name, TPropertyKind kind, TStoredOf stored) const {
        TPropertyInfo p;
        p.Name = FPrefix + name;
        p.Kind = kind;
        p.Stored = Combine(std::move(stored));
        return p;
    }

    TPropertyTable& FTable;
    std::string FPrefix;
    TResolve FResolve;
    std::function<bool(void*)> FStored;
};

template <class C>
TPropertyBuilder<C> TPropertyTable::Publish() {
    static_assert(std::is_base_of_v<TPersistent, C>, "a published class derives from TPersistent");
    // The filer hands the root over as TPersistent*.
    typename TPropertyBuilder<C>::TResolve resolve = [](void* o) -> C* {
        C* c = dynamic_cast<C*>(static_cast<TPersistent*>(o));
        if (!c) throw EConvertError("Property table used on an object of another class");
        return c;
    };
    return TPropertyBuilder<C>(*this, std::string(), std::move(resolve), {});
}

// ---------------------------------------------------------------- filers

class TFiler {
public:
    explicit TFiler(TStream& Stream) : FStream(Stream) {}
    virtual ~TFiler() = default;
    TFiler(const TFiler&) = delete;
    TFiler& operator=(const TFiler&) = delete;

    // A property kept as bytes of its own making. The writer calls WriteData when HasData;
    // the reader calls ReadData with a stream over exactly the stored bytes.
    virtual void DefineBinaryProperty(const std::string& Name, const std::function<void(TStream&)>& ReadData,
                                      const std::function<void(TStream&)>& WriteData, bool HasData) = 0;
    TStream& Stream() { return FStream; }
    TPersistent* Root() const { return FRoot; }

protected:
    TStream& FStream;
    TPersistent* FRoot = nullptr;
};

class TWriter : public TFiler {
public:
    using TFiler::TFiler;

    // Signature, class name, component name, the published properties that the
    // default-omission rule keeps, the defined properties, and the two end markers.
    void WriteRootComponent(TComponent& Root);

    void DefineBinaryProperty(const std::string& Name, const std::function<void(TStream&)>& ReadData,
                              const std::function<void(TStream&)>& WriteData, bool HasData) override;

    // The pieces, for defined properties and tests.
    void WriteValue(TValueType Value);
    void WriteStr(std::string_view S);     // short string, cut at 255 bytes
    void WriteInteger(std::int64_t Value); // smallest code
    void WriteString(std::string_view S);  // vaString or vaLString
    void WriteIdent(std::string_view S);
    void WriteBoolean(bool Value);
    void WriteListBegin() { WriteValue(vaList); }
    void WriteListEnd() { WriteValue(vaNull); }

private:
    void WriteProperties(void* Instance, const TPropertyTable& Table);
    void WriteProperty(void* Instance, const TPropertyInfo& Info);
    void Put(const void* Data, std::size_t Count);
};

class TReader : public TFiler {
public:
    // Handled starts false; a handler that sets it lets reading go on.
    using TReaderError = std::function<void(TReader& Reader, const std::string& Message, bool& Handled)>;

    explicit TReader(TStream& Stream);

    // Reads a root component's properties into Root, from the stream's position to just after
    // its end markers. Root is csLoading and csReading meanwhile and gets Loaded() at the
    // end. The stored component name becomes Root's name unless another component of Root's
    // owner has it; the stored class name is not looked at.
    void ReadRootComponent(TComponent& Root);

    void DefineBinaryProperty(const std::string& Name, const std::function<void(TStream&)>& ReadData,
                              const std::function<void(TStream&)>& WriteData, bool HasData) override;

    TReaderError OnError;
    // The property being read (for error handlers).
    const std::string& PropName() const { return FPropName; }

    // The pieces, for defined properties and tests. All raise EReadError past the end.
    TValueType ReadValue();
    TValueType NextValue();
    std::string ReadStr();
    std::int64_t ReadInteger();        // any integer code
    std::string ReadString();          // vaString or vaLString
    void SkipValue();

private:
    void ReadProperties(void* Instance, const TPropertyTable& Table, TPersistent* Defining, int Depth);
    void ReadProperty(void* Instance, const TPropertyTable& Table, TPersistent* Defining, int Depth);
    // Reads the value for Info; answers the error message when the value does not fit.
    std::string ReadPropValue(void* Instance, const TPropertyInfo& Info, int Depth);
    std::int64_t ReadIntegerData(TValueType Type);
    std::string ReadBytes(std::int64_t Count);
    std::int64_t ReadLength();
    void Get(void* Data, std::int64_t Count);
    void SkipValue(TValueType Type, int Depth);
    void SkipComponent(int Depth);
    void ReadPrefix();
    // Raises EReadError unless OnError handles the message.
    void Error(const std::string& Message);

    std::string FPropName;
    bool FPropertyDefined = false;
    std::int64_t FEnd = 0;
};
