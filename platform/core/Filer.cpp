/*
 * Carries a component's properties to a binary stream and back, driven by its property table. The
 * writer emits each kept property as a name followed by a type-coded value, and closes lists with
 * vaNull. The reader peeks for that marker, looks each name up in the table, then offers it to the
 * object's DefineProperties, and otherwise skips the value. Both sides must agree on the exact
 * bytes of a value, since nothing but its code and length tells where the next name starts.
 */
#include "platform/core/Filer.h"

#include <cstring>
#include <limits>

TIdentList MakeIdentList(std::vector<std::string> names) {
    return std::make_shared<const std::vector<std::string>>(std::move(names));
}

// The stored predicate is asked first and can veto; the default is compared after that. With a
// default of 0, a value of 0 is left out and 5 is written; without a default both are written.
// Reading never resets an omitted property, so the object must already hold the default.
bool TPropertyInfo::ShouldWrite(void* instance) const {
    if (Stored && !Stored(instance)) return false;
    switch (Kind) {
    case pkString:
        return !StringDefault || GetString(instance) != *StringDefault;
    case pkStrings:
        return !GetStrings(instance).empty();
    case pkCollection:
        return ItemCount(instance) > 0;
    default:
        return !OrdinalDefault || GetOrdinal(instance) != *OrdinalDefault;
    }
}

TPropertyTable::TPropertyTable(const TPropertyTable* Parent) {
    // The entries are copied, so properties added to the parent table later do not show up here.
    if (Parent) FProperties = Parent->FProperties;
}

const TPropertyInfo* TPropertyTable::Find(std::string_view Name) const {
    // The first match wins, so a parent's entry hides a later one of the same name. The pointer
    // answered is good until the next Add, which may move the entries.
    for (const TPropertyInfo& p : FProperties) {
        if (SameText(p.Name, Name)) return &p;
    }
    return nullptr;
}

// ---------------------------------------------------------------- writer

void TWriter::Put(const void* Data, std::size_t Count) {
    FStream.WriteBuffer(Data, static_cast<std::int64_t>(Count));
}

void TWriter::WriteValue(TValueType Value) {
    const std::uint8_t b = Value;
    Put(&b, 1);
}

void TWriter::WriteStr(std::string_view S) {
    // The length has one byte, so it is clamped before the cast: 300 would otherwise wrap to 44.
    const std::uint8_t n = static_cast<std::uint8_t>(S.size() > 255 ? 255 : S.size());
    Put(&n, 1);
    Put(S.data(), n);
}

namespace {
void putLE(std::uint8_t* out, std::uint64_t v, int bytes) {
    // Low byte first whatever the machine's own order: 0x1234 in two bytes becomes 34 12.
    for (int i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
}  // namespace

// Picks the narrowest signed width that holds the value. 200 is beyond 127, so it takes vaInt16
// and the bytes C8 00, while -1 fits vaInt8 as FF.
void TWriter::WriteInteger(std::int64_t Value) {
    std::uint8_t buf[9];
    int n;
    if (Value >= -128 && Value <= 127) {
        buf[0] = vaInt8;
        n = 1;
    } else if (Value >= -32768 && Value <= 32767) {
        buf[0] = vaInt16;
        n = 2;
    } else if (Value >= std::numeric_limits<std::int32_t>::min() && Value <= std::numeric_limits<std::int32_t>::max()) {
        buf[0] = vaInt32;
        n = 4;
    } else {
        buf[0] = vaInt64;
        n = 8;
    }
    // Cutting a negative number to its low n bytes loses nothing, because ReadIntegerData extends
    // the sign again.
    putLE(buf + 1, static_cast<std::uint64_t>(Value), n);
    Put(buf, static_cast<std::size_t>(n + 1));
}

void TWriter::WriteString(std::string_view S) {
    // 255 bytes still fit the one-byte length; 256 need vaLString with its four-byte length.
    if (S.size() <= 255) {
        WriteValue(vaString);
        WriteStr(S);
        return;
    }
    // ReadLength takes the four bytes as a signed number and refuses negative ones, hence this
    // limit and not that of an unsigned length.
    if (S.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw EWriteError("String too long for the component stream");
    std::uint8_t buf[5];
    buf[0] = vaLString;
    putLE(buf + 1, S.size(), 4);
    Put(buf, 5);
    Put(S.data(), S.size());
}

void TWriter::WriteIdent(std::string_view S) {
    WriteValue(vaIdent);
    WriteStr(S);
}

void TWriter::WriteBoolean(bool Value) { WriteValue(Value ? vaTrue : vaFalse); }

void TWriter::WriteRootComponent(TComponent& Root) {
    FRoot = &Root;
    Put(FilerSignature, sizeof FilerSignature);
    WriteStr(Root.ClassName());
    WriteStr(Root.Name());
    // The cast to TPersistent* matters: the table's accessors turn the void* back into exactly
    // that type, and a base class need not share the address of the whole object.
    WriteProperties(static_cast<TPersistent*>(&Root), Root.PublishedProperties());
    // Defined properties are name and value pairs in the same list, so they must be written before
    // its end marker.
    Root.DefineProperties(*this);
    WriteListEnd();   // properties
    WriteListEnd();   // child components: none
}

// Serves the root and collection items alike; Instance must be of the pointer type that Table's
// accessors expect.
void TWriter::WriteProperties(void* Instance, const TPropertyTable& Table) {
    for (const TPropertyInfo& p : Table.Properties()) {
        if (p.ShouldWrite(Instance)) WriteProperty(Instance, p);
    }
}

void TWriter::WriteProperty(void* Instance, const TPropertyInfo& Info) {
    switch (Info.Kind) {
    case pkInteger:
    case pkInt64:
        WriteStr(Info.Name);
        WriteInteger(Info.GetOrdinal(Instance));
        break;
    case pkBoolean:
        WriteStr(Info.Name);
        WriteBoolean(Info.GetOrdinal(Instance) != 0);
        break;
    case pkString:
        WriteStr(Info.Name);
        WriteString(Info.GetString(Instance));
        break;
    case pkEnumeration: {
        const std::int64_t v = Info.GetOrdinal(Instance);
        // Checked before the name is written, so a refused value leaves no half property in the
        // stream.
        if (!Info.Idents || v < 0 || v >= static_cast<std::int64_t>(Info.Idents->size()))
            throw EWriteError("Value " + IntToStr(v) + " of " + Info.Name + " has no name");
        WriteStr(Info.Name);
        WriteIdent((*Info.Idents)[static_cast<std::size_t>(v)]);
        break;
    }
    case pkColor: {
        const TColor c = static_cast<TColor>(Info.GetOrdinal(Instance));
        std::string ident;
        WriteStr(Info.Name);
        if (ColorToIdent(c, ident)) WriteIdent(ident);
        else WriteInteger(c);
        break;
    }
    case pkSet: {
        const std::uint64_t mask = static_cast<std::uint64_t>(Info.GetOrdinal(Instance));
        const std::size_t named = Info.Idents ? Info.Idents->size() : 0;
        // Bits above the last name cannot be stored. With three names, mask 8 shifted right by 3
        // leaves 1 and is refused. The test for 64 avoids a shift by the full width, which is
        // undefined; with 64 names each bit has one.
        if (named < 64 && (mask >> named) != 0) throw EWriteError("A member of " + Info.Name + " has no name");
        WriteStr(Info.Name);
        WriteValue(vaSet);
        for (std::size_t bit = 0; bit < named && bit < 64; ++bit) {
            if (mask & (std::uint64_t{1} << bit)) WriteStr((*Info.Idents)[bit]);
        }
        // An empty string ends the set, so no member may have an empty name.
        WriteStr("");
        break;
    }
    case pkStrings:
        WriteStr(Info.Name);
        WriteListBegin();
        for (const std::string& s : Info.GetStrings(Instance)) WriteString(s);
        WriteListEnd();
        break;
    case pkCollection: {
        WriteStr(Info.Name);
        WriteValue(vaCollection);
        const std::size_t n = Info.ItemCount(Instance);
        for (std::size_t i = 0; i < n; ++i) {
            // Each item is a property list with its own end marker; the marker after the loop
            // closes the collection. No item order number is written, though the reader accepts
            // one.
            WriteListBegin();
            WriteProperties(Info.Item(Instance, i), *Info.ItemProperties);
            WriteListEnd();
        }
        WriteListEnd();
        break;
    }
    }
}

void TWriter::DefineBinaryProperty(const std::string& Name, const std::function<void(TStream&)>&,
                                   const std::function<void(TStream&)>& WriteData, bool HasData) {
    if (!HasData || !WriteData) return;
    // The length precedes the bytes, so the data is gathered in memory first. If WriteData throws
    // or the data is too large, the name has not been written yet.
    TMemoryStream data;
    WriteData(data);
    if (data.Size() > std::numeric_limits<std::int32_t>::max()) throw EWriteError("Binary property too large");
    WriteStr(Name);
    std::uint8_t buf[5];
    buf[0] = vaBinary;
    putLE(buf + 1, static_cast<std::uint64_t>(data.Size()), 4);
    Put(buf, 5);
    Put(data.Memory(), static_cast<std::size_t>(data.Size()));
}

// ---------------------------------------------------------------- reader

namespace {
const char* const InvalidStream = "Invalid stream format";
const char* const InvalidValue = "Invalid property value";

bool isIntegerCode(TValueType t) { return t == vaInt8 || t == vaInt16 || t == vaInt32 || t == vaInt64; }

// Clears the loading flags whatever way reading ends.
struct TReadingGuard {
    TComponent& C;
    explicit TReadingGuard(TComponent& c) : C(c) {
        C.SetLoading(true);
        C.SetReading(true);
    }
    ~TReadingGuard() {
        // After a successful read the reading flag is already off and this repeats it; after an
        // exception this is what clears both.
        C.SetReading(false);
        C.SetLoading(false);
    }
};
}  // namespace

// The end is fixed here, so data appended to the stream later counts as past the end.
TReader::TReader(TStream& Stream) : TFiler(Stream) { FEnd = Stream.Size(); }

void TReader::Get(void* Data, std::int64_t Count) {
    // Comparing with the bytes that remain, and not adding Count to the position, keeps a huge
    // Count from overflowing.
    if (Count < 0 || Count > FEnd - FStream.Position()) throw EReadError(InvalidStream);
    FStream.ReadBuffer(Data, Count);
}

TValueType TReader::ReadValue() {
    std::uint8_t b;
    Get(&b, 1);
    return static_cast<TValueType>(b);
}

// Peeks by reading one byte and stepping back, so the stream must be able to seek. At the end it
// raises, which stops the loops that wait for vaNull in a truncated stream.
TValueType TReader::NextValue() {
    const TValueType t = ReadValue();
    FStream.Seek(-1, soCurrent);
    return t;
}

std::string TReader::ReadBytes(std::int64_t Count) {
    // Tested before the string is allocated, so a damaged length cannot ask for gigabytes.
    if (Count < 0 || Count > FEnd - FStream.Position()) throw EReadError(InvalidStream);
    std::string s(static_cast<std::size_t>(Count), '\0');
    if (Count > 0) FStream.ReadBuffer(s.data(), Count);
    return s;
}

std::string TReader::ReadStr() {
    std::uint8_t n;
    Get(&n, 1);
    return ReadBytes(n);
}

// Expects the type code to be consumed already, and reads just the bytes of the number.
std::int64_t TReader::ReadIntegerData(TValueType Type) {
    int n = 0;
    switch (Type) {
    case vaInt8: n = 1; break;
    case vaInt16: n = 2; break;
    case vaInt32: n = 4; break;
    case vaInt64: n = 8; break;
    default: throw EReadError(InvalidValue);
    }
    std::uint8_t buf[8];
    Get(buf, n);
    std::uint64_t v = 0;
    // The bytes 38 FF build 0xFF38; its top bit is set, so the sign step below makes it -200.
    // Eight bytes need no such step, and shifting by 64 would be undefined.
    for (int i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(buf[i]) << (8 * i);
    // Sign-extend from the stored width.
    if (n < 8 && (v & (std::uint64_t{1} << (8 * n - 1)))) v |= ~std::uint64_t{0} << (8 * n);
    return static_cast<std::int64_t>(v);
}

std::int64_t TReader::ReadInteger() { return ReadIntegerData(ReadValue()); }

std::int64_t TReader::ReadLength() {
    std::uint8_t buf[4];
    Get(buf, 4);
    const std::int32_t n = static_cast<std::int32_t>(static_cast<std::uint32_t>(buf[0]) | (static_cast<std::uint32_t>(buf[1]) << 8) |
                                                     (static_cast<std::uint32_t>(buf[2]) << 16) |
                                                     (static_cast<std::uint32_t>(buf[3]) << 24));
    // The length answered is known to lie within the remaining bytes. One with the top bit set
    // comes out negative and is refused.
    if (n < 0 || n > FEnd - FStream.Position()) throw EReadError(InvalidStream);
    return n;
}

std::string TReader::ReadString() {
    const TValueType t = ReadValue();
    if (t == vaString) return ReadStr();
    if (t == vaLString) return ReadBytes(ReadLength());
    // The value is not skipped here: the stream stands just after its code.
    throw EReadError(InvalidValue);
}

void TReader::SkipValue() { SkipValue(ReadValue(), 0); }

// Moves past a value whose code has been read. Lists and collections recurse with a greater Depth,
// and the limit keeps deeply nested data from exhausting the stack.
void TReader::SkipValue(TValueType Type, int Depth) {
    if (Depth > FilerMaxDepth) throw EReadError(InvalidStream);
    auto skip = [this](std::int64_t n) {
        // Checked before the seek, so a length past the end is reported here and not at some later
        // read.
        if (n < 0 || n > FEnd - FStream.Position()) throw EReadError(InvalidStream);
        FStream.Seek(n, soCurrent);
    };
    switch (Type) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil:
        return;
    case vaInt8: skip(1); return;
    case vaInt16: skip(2); return;
    case vaInt32:
    case vaSingle: skip(4); return;
    case vaInt64:
    case vaCurrency:
    case vaDate: skip(8); return;
    case vaExtended: skip(10); return;
    case vaString:
    case vaIdent: {
        std::uint8_t n;
        Get(&n, 1);
        skip(n);
        return;
    }
    case vaBinary:
    case vaLString:
    case vaUTF8String: skip(ReadLength()); return;
    case vaWString: {
        std::uint8_t buf[4];
        Get(buf, 4);
        const std::uint32_t units = static_cast<std::uint32_t>(buf[0]) | (static_cast<std::uint32_t>(buf[1]) << 8) |
                                    (static_cast<std::uint32_t>(buf[2]) << 16) | (static_cast<std::uint32_t>(buf[3]) << 24);
        // The count is in two-byte units. Doubling it in 64 bits keeps 0x80000000 units at
        // 0x100000000 bytes; in 32 bits it would wrap to 0.
        skip(2 * static_cast<std::int64_t>(units));
        return;
    }
    case vaSet:
        while (!ReadStr().empty()) {}
        return;
    case vaList:
        while (NextValue() != vaNull) SkipValue(ReadValue(), Depth + 1);
        ReadValue();
        return;
    case vaCollection:
        while (NextValue() != vaNull) {
            // An item may carry an integer before its list; it is passed over.
            if (isIntegerCode(NextValue())) SkipValue(ReadValue(), Depth + 1);
            if (ReadValue() != vaList) throw EReadError(InvalidStream);
            while (NextValue() != vaNull) {
                ReadStr();
                SkipValue(ReadValue(), Depth + 1);
            }
            ReadValue();
        }
        ReadValue();
        return;
    }
    // The size of an unknown code cannot be told, so there is no way to find the next value.
    throw EReadError(InvalidStream);
}

void TReader::ReadPrefix() {
    const std::uint8_t b = NextValue();
    // The prefix is optional. Without all the mask bits this byte is the length of the class name,
    // and it stays unread.
    if ((b & FilerPrefixMask) != FilerPrefixMask) return;
    ReadValue();
    if (b & ffChildPos) ReadInteger();
}

// Follows the layout of a component: prefix, class name, name, property list, then children up to
// their own end marker.
void TReader::SkipComponent(int Depth) {
    if (Depth > FilerMaxDepth) throw EReadError(InvalidStream);
    ReadPrefix();
    ReadStr();
    ReadStr();
    while (NextValue() != vaNull) {
        ReadStr();
        SkipValue(ReadValue(), Depth + 1);
    }
    ReadValue();
    while (NextValue() != vaNull) SkipComponent(Depth + 1);
    ReadValue();
}

// When a handler accepts the message this returns and reading goes on at the stream's position, so
// callers consume the faulty value first.
void TReader::Error(const std::string& Message) {
    bool handled = false;
    if (OnError) OnError(*this, Message, handled);
    if (!handled) throw EReadError(Message);
}

void TReader::ReadRootComponent(TComponent& Root) {
    FRoot = &Root;
    char signature[sizeof FilerSignature];
    Get(signature, sizeof signature);
    if (std::memcmp(signature, FilerSignature, sizeof signature) != 0) throw EReadError(InvalidStream);
    ReadPrefix();
    ReadStr();   // class name: the caller chose the class
    const std::string name = ReadStr();
    {
        TReadingGuard guard(Root);
        // A name taken by another component of the owner is not an error of the stream.
        TComponent* owner = Root.Owner();
        TComponent* holder = owner ? owner->FindComponent(name) : nullptr;
        // The name is set before the properties, so setters already see it.
        if (!holder || holder == &Root) Root.SetName(name);
        ReadProperties(static_cast<TPersistent*>(&Root), Root.PublishedProperties(), &Root, 0);
        while (NextValue() != vaNull) SkipComponent(1);
        ReadValue();
        // Loaded runs with the reading flag off and the loading flag still on; the guard clears
        // that one afterwards. If reading throws, Loaded is not called and the properties set so
        // far remain.
        Root.SetReading(false);
        Root.Loaded();
    }
}

// Defining is null for collection items, which therefore have no defined properties. The end
// marker is consumed here.
void TReader::ReadProperties(void* Instance, const TPropertyTable& Table, TPersistent* Defining, int Depth) {
    if (Depth > FilerMaxDepth) throw EReadError(InvalidStream);
    while (NextValue() != vaNull) ReadProperty(Instance, Table, Defining, Depth);
    ReadValue();
}

void TReader::ReadProperty(void* Instance, const TPropertyTable& Table, TPersistent* Defining, int Depth) {
    // Kept in a field because DefineBinaryProperty compares against it and error handlers can ask
    // for it. Reading a collection overwrites it with the names of item properties.
    FPropName = ReadStr();
    if (const TPropertyInfo* info = Table.Find(FPropName)) {
        const std::string message = ReadPropValue(Instance, *info, Depth);
        if (!message.empty()) Error(message);
        return;
    }
    if (Defining) {
        // DefineProperties may offer several properties; the one whose name matches FPropName
        // consumes the value and sets the flag. If it stays false, the value is still unread and
        // has to be skipped below.
        FPropertyDefined = false;
        Defining->DefineProperties(*this);
        if (FPropertyDefined) return;
    }
    SkipValue(ReadValue(), Depth + 1);
    Error("Property " + FPropName + " does not exist");
}

// Answers an empty string once the value is set, or a message when it is refused. A value of the
// wrong kind is skipped whole before its message is returned.
std::string TReader::ReadPropValue(void* Instance, const TPropertyInfo& Info, int Depth) {
    const TValueType t = ReadValue();
    auto mismatch = [&] {
        SkipValue(t, Depth + 1);
        return std::string(InvalidValue);
    };
    try {
        switch (Info.Kind) {
        case pkInteger:
        case pkInt64: {
            if (!isIntegerCode(t)) return mismatch();
            const std::int64_t v = ReadIntegerData(t);
            // The setter narrows to 32 bits, so without this test 3000000000 would arrive as
            // -1294967296.
            if (Info.Kind == pkInteger &&
                (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()))
                return InvalidValue;
            Info.SetOrdinal(Instance, v);
            return {};
        }
        case pkBoolean:
            if (t != vaFalse && t != vaTrue) return mismatch();
            Info.SetOrdinal(Instance, t == vaTrue ? 1 : 0);
            return {};
        case pkString:
            if (t == vaString) Info.SetString(Instance, ReadStr());
            else if (t == vaLString) Info.SetString(Instance, ReadBytes(ReadLength()));
            else return mismatch();
            return {};
        case pkEnumeration: {
            if (t != vaIdent) return mismatch();
            const std::string ident = ReadStr();
            // A name's position in the list is its ordinal, and ASCII case does not matter.
            for (std::size_t i = 0; Info.Idents && i < Info.Idents->size(); ++i) {
                if (SameText((*Info.Idents)[i], ident)) {
                    Info.SetOrdinal(Instance, static_cast<std::int64_t>(i));
                    return {};
                }
            }
            return InvalidValue;
        }
        case pkColor: {
            if (t == vaIdent) {
                TColor c;
                if (!IdentToColor(ReadStr(), c)) return InvalidValue;
                Info.SetOrdinal(Instance, c);
                return {};
            }
            if (!isIntegerCode(t)) return mismatch();
            const std::int64_t v = ReadIntegerData(t);
            if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
                return InvalidValue;
            Info.SetOrdinal(Instance, v);
            return {};
        }
        case pkSet: {
            if (t != vaSet) return mismatch();
            std::uint64_t mask = 0;
            bool valid = true;
            // An unknown member does not end the loop, since the names up to the empty one must be
            // consumed. The whole set is then refused and the old value stays. The first and third
            // members give 1 | 4 = 5.
            for (std::string member = ReadStr(); !member.empty(); member = ReadStr()) {
                bool known = false;
                for (std::size_t i = 0; Info.Idents && i < Info.Idents->size() && i < 64; ++i) {
                    if (SameText((*Info.Idents)[i], member)) {
                        mask |= std::uint64_t{1} << i;
                        known = true;
                        break;
                    }
                }
                valid = valid && known;
            }
            if (!valid) return InvalidValue;
            Info.SetOrdinal(Instance, static_cast<std::int64_t>(mask));
            return {};
        }
        case pkStrings: {
            if (t != vaList) return mismatch();
            // Collected aside, so one element that is not a string leaves the property untouched
            // while the rest of the list is still read.
            std::vector<std::string> items;
            bool valid = true;
            while (NextValue() != vaNull) {
                const TValueType it = ReadValue();
                if (it == vaString) items.push_back(ReadStr());
                else if (it == vaLString) items.push_back(ReadBytes(ReadLength()));
                else {
                    SkipValue(it, Depth + 1);
                    valid = false;
                }
            }
            ReadValue();
            if (!valid) return InvalidValue;
            Info.SetStrings(Instance, items);
            return {};
        }
        case pkCollection: {
            if (t != vaCollection) return mismatch();
            // ReadProperties tests the same limit, but by then the existing items would be gone.
            if (Depth + 1 > FilerMaxDepth) throw EReadError(InvalidStream);
            // Stored items replace the present ones. A failure further on leaves the collection
            // with the items added so far.
            Info.ClearItems(Instance);
            while (NextValue() != vaNull) {
                if (isIntegerCode(NextValue())) ReadInteger();   // an item's order: the stored order rules
                if (ReadValue() != vaList) throw EReadError(InvalidStream);
                // The item's pointer is used up before the next AddItem, so a container that moves
                // its items as it grows does no harm here.
                ReadProperties(Info.AddItem(Instance), *Info.ItemProperties, nullptr, Depth + 1);
            }
            ReadValue();
            return {};
        }
        }
    } catch (const EReadError&) {
        // A damaged stream must not turn into a message that a handler could accept.
        throw;
    } catch (const Exception& e) {
        // A setter refused the value.
        return e.Message();
    }
    return InvalidValue;
}

void TReader::DefineBinaryProperty(const std::string& Name, const std::function<void(TStream&)>& ReadData,
                                   const std::function<void(TStream&)>&, bool) {
    // Called for each property the object offers, and reads for the matching one. Testing the flag
    // keeps a second match from taking the next property's bytes.
    if (FPropertyDefined || !SameText(Name, FPropName)) return;
    // Set before the value is examined: if a handler accepts the error below, ReadProperty must
    // not skip a second value.
    FPropertyDefined = true;
    const TValueType t = ReadValue();
    if (t != vaBinary) {
        SkipValue(t, 1);
        Error(InvalidValue);
        return;
    }
    // ReadData gets a copy of exactly the stored bytes, so reading too few of them does not shift
    // the main stream. Without a ReadData the bytes are consumed all the same.
    TMemoryStream data(ReadBytes(ReadLength()));
    if (ReadData) ReadData(data);
}
