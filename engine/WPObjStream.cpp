// The object stream: class-name header, the published properties as a root-component block,
// the data type and the data. Streams come from files and the clipboard, so reading trusts
// nothing: only a registered object class is ever created, and a stream that names another
// class gives up its properties and data to nobody.
#include <cstring>
#include <memory>

#include "engine/WPObj.h"
#include "engine/WPRtfTxt.h"
#include "platform/core/Filer.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"

// ---------------------------------------------------------------- published properties

const TPropertyTable& TWPObject::ClassProperties() {
    // Built once, on the first call, and kept for the life of the program. Derived tables hold a
    // pointer to it, so it must stay a function static and not become a temporary.
    static const TPropertyTable table = [] {
        TPropertyTable t(&TComponent::ClassProperties());
        t.Publish<TWPObject>()
            .Integer("WidthTW", [](const TWPObject& o) { return o.WidthTW; }, [](TWPObject& o, std::int32_t v) { o.WidthTW = v; })
            .Integer("HeightTW", [](const TWPObject& o) { return o.HeightTW; }, [](TWPObject& o, std::int32_t v) { o.HeightTW = v; })
            .String("ObjName", [](const TWPObject& o) { return o.ObjName; },
                    [](TWPObject& o, const std::string& v) { o.ObjName = v; }, std::string())
            .Integer("ObjTag", [](const TWPObject& o) { return o.ObjTag; }, [](TWPObject& o, std::int32_t v) { o.ObjTag = v; }, 0)
            .Enumeration("WriteRTFMode", MakeIdentList({"wobOnlyStandard", "wobOnlyRTF", "wobBoth"}),
                         [](const TWPObject& o) { return static_cast<int>(o.WriteRTFMode); },
                         [](TWPObject& o, int v) { o.WriteRTFMode = static_cast<TWPObjectWriteRTFMode>(v); }, wobOnlyStandard)
            .String("StreamName", [](const TWPObject& o) { return o.StreamName; },
                    [](TWPObject& o, const std::string& v) { o.StreamName = v; }, std::string())
            .String("Extra", [](const TWPObject& o) { return o.Extra; },
                    [](TWPObject& o, const std::string& v) { o.Extra = v; }, std::string());
        return t;
    }();
    return table;
}

// Chained to the table of TWPObject by address, so a field carries the base properties as well as
// its own two.
const TPropertyTable& TWPObjectField::ClassProperties() {
    static const TPropertyTable table = [] {
        TPropertyTable t(&TWPObject::ClassProperties());
        t.Publish<TWPObjectField>()
            .String("FieldName", [](const TWPObjectField& o) { return o.FieldName; },
                    [](TWPObjectField& o, const std::string& v) { o.FieldName = v; }, std::string())
            .String("FieldMask", [](const TWPObjectField& o) { return o.FieldMask; },
                    [](TWPObjectField& o, const std::string& v) { o.FieldMask = v; }, std::string());
        return t;
    }();
    return table;
}

// ---------------------------------------------------------------- header

void TWPObject::WriteClassName(std::string_view Name, TStream& Stream) {
    // The cut keeps n at 99 or less, the largest length ReadClassName accepts.
    const std::string_view name = Name.substr(0, WPObjectClassNameMax);
    const std::size_t n = name.size() + 1;
    // The bytes are split by hand, so the order in the stream does not depend on the machine. For
    // "TWPObject" n is 10 and the header is 11 0E 0A 00.
    const std::uint8_t head[4] = {WPObjectStreamMagic & 0xFF, WPObjectStreamMagic >> 8, static_cast<std::uint8_t>(n & 0xFF),
                                  static_cast<std::uint8_t>(n >> 8)};
    Stream.WriteBuffer(head, sizeof head);
    Stream.WriteBuffer(name.data(), static_cast<std::int64_t>(name.size()));
    const std::uint8_t zero = 0;
    Stream.WriteBuffer(&zero, 1);
}

// On success the stream stands just behind the name's terminating zero, where ReadProperties has
// to begin.
std::string TWPObject::ReadClassName(TStream& Stream) {
    std::uint8_t head[4];
    if (Stream.Read(head, sizeof head) != sizeof head) return {};
    const unsigned magic = head[0] | (head[1] << 8);
    const unsigned n = head[2] | (head[3] << 8);
    // The limit also guards the buffer below: at most 99 of its 100 bytes are filled, so the last
    // one stays zero.
    if (magic != WPObjectStreamMagic || n >= 100) return {};
    char name[100] = {};
    Stream.Read(name, n);   // a short stream leaves zeros
    // n counts the terminating zero, so the length is taken up to the first zero found; n = 0
    // gives an empty name.
    return std::string(name, strnlen(name, n));
}

// ---------------------------------------------------------------- properties

void TWPObject::WriteProperties(TStream& Stream) {
    // While a record is attached its Name is the current value, so it replaces Extra before the
    // properties go out. ReadProperties does the reverse.
    if (TextObj) Extra = TextObj->Name;
    TWriter writer(Stream);
    writer.WriteRootComponent(*this);
}

// Answers true even when the block was damaged, so the result does not tell a caller whether all
// properties arrived.
bool TWPObject::ReadProperties(TStream& Stream) {
    try {
        TReader reader(Stream);
        // Goes through the virtual IgnoreReadError, so a derived class can decide which read
        // errors are passed over.
        reader.OnError = [this](TReader&, const std::string&, bool& Handled) { IgnoreReadError(Handled); };
        reader.ReadRootComponent(*this);
    } catch (const std::exception&) {
        // A damaged property block leaves what was read so far.
    }
    if (TextObj) TextObj->Name = Extra.substr(0, 60);
    return true;
}

// ---------------------------------------------------------------- whole stream

void TWPObject::SaveToStream(TStream& Stream) {
    // The parts must go out in the order LoadFromStream takes them in: class name, properties,
    // type, data.
    BeforeSave();
    WriteClassName(ClassName(), Stream);
    WriteProperties(Stream);
    std::uint8_t type[4] = {0, 0, 0, 0};
    if (!DataKeptOut && StreamName.empty()) {
        SetDataType(GetDataType());
        std::memcpy(type, FDataType.data(), FDataType.size());
        Stream.WriteBuffer(type, sizeof type);
        WriteData(Stream);
        DataWritten = true;
    } else {
        // Four zeros tell the reader that no data follows. DataWritten is left as it was, since
        // nothing was stored.
        Stream.WriteBuffer(type, sizeof type);
    }
    AfterSave();
}

void TWPObject::LoadFromStream(TStream* Stream) {
    if (!Stream) return;
    Stream->SetPosition(0);
    // Called before the class name is checked, so an override runs even for a stream that is then
    // refused.
    BeforeLoad();
    // A stream of another class (or none) has nothing for this object: its properties and
    // data would be read as ours.
    const std::string name = ReadClassName(*Stream);
    if (name.empty() || !SameText(name, ClassName())) return;
    ReadProperties(*Stream);
    std::uint8_t type[4] = {0, 0, 0, 0};
    // A stream that ends here leaves zeros, which reads as an empty type.
    Stream->Read(type, sizeof type);
    std::size_t n = 0;
    while (n < 3 && type[n] != 0) ++n;
    FDataType.assign(reinterpret_cast<const char*>(type), n);
    // The type decides where the data comes from, and StreamName must already have been read with
    // the properties. With a type, the data follows in the stream. With neither type nor
    // StreamName there is nothing to fetch, so the object counts as loaded and RequestData will
    // not ask for it later. With only a StreamName, the load-stream event is asked.
    if (!FDataType.empty()) {
        ReadData(*Stream);
        DataLoaded = true;
    } else if (StreamName.empty()) {
        DataLoaded = true;
    } else {
        RequestData(wpoStreamRead);
    }
}

TWPObject* TWPObject::CreateFromStream(TComponent* AOwner, TStream& Stream, std::int32_t& objTag, std::string& objName,
                                       std::int32_t& widthTW, std::int32_t& heightTW) {
    TWPObject* obj = nullptr;
    try {
        Stream.SetPosition(0);
        const std::string name = ReadClassName(Stream);
        if (name.empty()) return nullptr;
        obj = CreateObjectByClassName(AOwner, name);
        obj->ReadProperties(Stream);
        // The caller's variables are set only once the properties are read; after a failure they
        // keep their old values.
        objTag = obj->ObjTag;
        objName = obj->ObjName;
        widthTW = obj->WidthTW;
        heightTW = obj->HeightTW;
        return obj;
    } catch (...) {
        // obj is still null when the class was unknown, which FreeObject accepts.
        FreeObject(obj);
        return nullptr;
    }
}

TWPObject* TWPObject::Clone() {
    TMemoryStream stream;
    SaveToStream(stream);
    // Saving left the position at the end, and ReadClassName reads from wherever the stream
    // stands.
    stream.SetPosition(0);
    TWPObject* copy = nullptr;
    try {
        copy = CreateObjectByClassName(Owner(), ReadClassName(stream));
    } catch (const EClassNotFound&) {
        return nullptr;
    }
    try {
        copy->LoadFromStream(&stream);
    } catch (...) {
        FreeObject(copy);
        throw;
    }
    // FileName is not a published property, so the stream does not carry it. The other four are,
    // but setting them again makes them match even if the property block was read only in part.
    copy->FileName = FileName;
    copy->ObjTag = ObjTag;
    copy->ObjName = ObjName;
    copy->WidthTW = WidthTW;
    copy->HeightTW = HeightTW;
    return copy;
}
