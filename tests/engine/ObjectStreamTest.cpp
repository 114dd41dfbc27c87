// The object stream: its bytes, round trips, late data, and streams that must create or
// read nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/WPObj.h"
#include "engine/WPRtfTxt.h"
#include "formats/Wpread2.h"
#include "platform/core/Streams.h"
#include "platform/testing/TestSupport.h"

namespace {

// Takes the bytes as numbers, because a text literal turned into a string would end at its first
// zero.
std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s.push_back(static_cast<char>(c));
    return s;
}

// The length goes into one byte, so this is right for texts of up to 255 characters.
std::string shortStr(const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s; }

// An object with data of its own: WriteData writes Payload, ReadData takes the rest.
class DataObject : public TWPObject {
public:
    using TWPObject::TWPObject;
    // This name is written to the stream header and looked up when loading, so it must equal the
    // one registered in SetUp.
    std::string ClassName() const override { return "TWPTestDataObject"; }
    std::string GetDataType() override { return Type; }
    void WriteData(TStream& s) override { s.WriteString(Payload); }
    // Reads up to the end of the stream, which works because the data comes last. Reads lets tests
    // prove that the data was not touched when only properties were wanted.
    void ReadData(TStream& s) override {
        ++Reads;
        Payload.clear();
        std::uint8_t b;
        while (s.ReadByte(b)) Payload.push_back(static_cast<char>(b));
    }
    std::string Type = "RAW";
    std::string Payload;
    int Reads = 0;
};

// The object is not const because saving changes it: DataType and DataWritten are set on the way.
std::string saved(TWPObject& obj) {
    TMemoryStream s;
    obj.SaveToStream(s);
    return s.AsString();
}

class ObjectStream : public testing::Test {
protected:
    void SetUp() override {
        WPRegisterObjectClasses();
        // Without this entry CreateFromStream and Clone could not make a DataObject.
        RegisterObjectClass<DataObject>("TWPTestDataObject");
    }
};

}  // namespace

TEST_F(ObjectStream, BaseObjectBytes) {
    TWPObject obj;
    // The length n counts the closing zero: 9 letters + 1 = 10. Numbers are stored low byte first,
    // so A0 05 is 0x05A0 = 1440 and D0 02 is 0x02D0 = 720.
    const std::string expected = bytes({0x11, 0x0E, 0x0A, 0x00}) + "TWPObject" + bytes({0}) +   // header, n = 10
                                 "TPF0" + shortStr("TWPObject") + shortStr("") +                 // root block
                                 shortStr("WidthTW") + bytes({0x03, 0xA0, 0x05}) +               // vaInt16 1440
                                 shortStr("HeightTW") + bytes({0x03, 0xD0, 0x02}) +              // vaInt16 720
                                 bytes({0, 0}) +                                                  // end markers
                                 "???" + bytes({0});                                              // data type, no data
    EXPECT_EQ(saved(obj), expected);
    EXPECT_EQ(obj.DataType(), "???");
    EXPECT_TRUE(obj.DataWritten);
}

TEST_F(ObjectStream, DataKeptOutsideWritesFourZerosAndNoData) {
    struct Case {
        const char* what;
        std::string streamName;
        bool keptOut;
    };
    // Either condition alone keeps the payload out: a stream name says that the data lives
    // elsewhere, and the flag does the same without a name.
    const Case cases[] = {{"StreamName set", "pic.bmp", false}, {"data already written", "", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataObject obj;
        obj.Payload = "PIXELS";
        obj.StreamName = c.streamName;
        obj.DataKeptOut = c.keptOut;
        const std::string s = saved(obj);
        // The zeros stand where the three characters of the data type and the zero after them
        // would be, so even "RAW" is missing.
        EXPECT_EQ(s.substr(s.size() - 4), bytes({0, 0, 0, 0}));
        EXPECT_EQ(s.find("PIXELS"), std::string::npos);
        EXPECT_FALSE(obj.DataWritten);
    }
}

TEST_F(ObjectStream, ClassNameHeader) {
    const std::string longName(120, 'Q');
    TMemoryStream s;
    TWPObject::WriteClassName(longName, s);
    // The name is cut to 98 characters; with its zero that is 99 = 0x63, the longest length that
    // ReadClassName accepts.
    EXPECT_EQ(s.AsString(), bytes({0x11, 0x0E, 0x63, 0x00}) + std::string(98, 'Q') + bytes({0}));
    // Writing has left the position at the end, and ReadClassName reads from where the stream
    // stands.
    s.SetPosition(0);
    EXPECT_EQ(TWPObject::ReadClassName(s), std::string(98, 'Q'));

    struct Case {
        const char* what;
        std::string stream;
        std::string name;
    };
    // Wrong magic, a length of 100 and a short header give an empty name, but a stream that ends
    // inside the name gives the letters read so far. The length is an upper limit: "Ab" stops at
    // its own zero although six bytes were announced.
    const Case cases[] = {
        {"ordinary", bytes({0x11, 0x0E, 0x04, 0x00}) + "Abc" + bytes({0}), "Abc"},
        {"wrong magic", bytes({0x0E, 0x11, 0x04, 0x00}) + "Abc" + bytes({0}), ""},
        {"name length 100", bytes({0x11, 0x0E, 100, 0x00}) + std::string(100, 'A'), ""},
        {"name length 99", bytes({0x11, 0x0E, 99, 0x00}) + std::string(98, 'A') + bytes({0}), std::string(98, 'A')},
        {"name ends at its zero", bytes({0x11, 0x0E, 0x06, 0x00}) + "Ab" + bytes({0}) + "cd" + bytes({0}), "Ab"},
        {"stream ends in the name", bytes({0x11, 0x0E, 0x09, 0x00}) + "Abc", "Abc"},
        {"stream ends in the header", bytes({0x11, 0x0E, 0x04}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMemoryStream m(c.stream);
        EXPECT_EQ(TWPObject::ReadClassName(m), c.name);
    }
}

TEST_F(ObjectStream, RoundTripKeepsPublishedValuesAndData) {
    TComponent owner;
    DataObject a(&owner);
    a.WidthTW = 2880;
    // Zero is a value like any other here and must not come back as the default of 720.
    a.HeightTW = 0;
    a.ObjName = "Logo";
    // Too large for 16 bits, so a wider integer form is needed than the one used for the sizes.
    a.ObjTag = -70000;
    a.WriteRTFMode = wobBoth;
    a.Extra = std::string(300, 'x');   // a long string
    a.SetName("Picture1");
    a.Tag = 42;
    a.Type = "BINARY";                  // only three characters travel
    // The length is given because the data starts with a zero byte: three bytes and the five
    // characters of " tail" make 8.
    a.Payload = std::string("\0\x01\xFF tail", 8);
    TMemoryStream s;
    a.SaveToStream(s);

    DataObject b;
    b.LoadFromStream(&s);
    EXPECT_EQ(b.WidthTW, 2880);
    EXPECT_EQ(b.HeightTW, 0);
    EXPECT_EQ(b.ObjName, "Logo");
    EXPECT_EQ(b.ObjTag, -70000);
    EXPECT_EQ(b.WriteRTFMode, wobBoth);
    EXPECT_EQ(b.Extra, a.Extra);
    EXPECT_EQ(b.Name(), "Picture1");
    EXPECT_EQ(b.Tag, 42);
    // The type is taken from the stream and replaces the "RAW" that b would report by itself.
    EXPECT_EQ(b.DataType(), "BIN");
    EXPECT_EQ(b.Payload, a.Payload);
    EXPECT_TRUE(b.DataLoaded);

    // Reading again from a stream positioned at its end starts over at 0.
    DataObject c;
    c.LoadFromStream(&s);
    EXPECT_EQ(c.Payload, a.Payload);
}

TEST_F(ObjectStream, TheRecordNameTravelsInExtra) {
    TTextObj rec;
    rec.Name = "Caption of the picture";
    TWPObject a;
    a.TextObj = &rec;
    TMemoryStream s;
    a.SaveToStream(s);
    // Saving copies the record's name into Extra, the published property that carries it; loading
    // copies Extra back to the record of the target.
    EXPECT_EQ(a.Extra, rec.Name);

    TWPObject b;
    b.Extra = std::string(80, 'n');     // replaced by the stream's
    TTextObj target;
    b.TextObj = &target;
    b.LoadFromStream(&s);
    EXPECT_EQ(target.Name, rec.Name);

    // A name longer than a record holds is cut to 60 characters.
    TWPObject longOne;
    longOne.Extra = std::string(75, 'L');
    TMemoryStream t;
    longOne.SaveToStream(t);
    b.LoadFromStream(&t);
    EXPECT_EQ(target.Name, std::string(60, 'L'));
}

TEST_F(ObjectStream, AStreamOfAnotherClassGivesNothing) {
    DataObject source;
    source.WidthTW = 99;
    source.Payload = "DATA";
    // The header takes 4 bytes, then come the 17 letters of "TWPTestDataObject" and a zero, 18 in
    // all. Cutting at 4 + 18 leaves the properties and the data without the class name.
    const std::string dataStream = saved(source);
    struct Case {
        const char* what;
        std::string stream;
    };
    const Case cases[] = {
        {"another object class", dataStream},
        {"a reader class", bytes({0x11, 0x0E, 0x0E, 0x00}) + "TWPTextReader" + dataStream.substr(4 + 18)},
        {"no header", "TPF0" + dataStream.substr(4 + 18)},
        {"empty stream", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TWPObjectField target;
        // With a stream name and a handler the target would normally ask for its late data. A
        // refused stream must not lead to that request.
        target.StreamName = "late";
        int asked = 0;
        target.OnLoadStream = [&](TObject*, const std::string&, TWPOCurrState, bool&) { ++asked; };
        TMemoryStream s(c.stream);
        target.LoadFromStream(&s);
        // Still the default and not the 99 of the source: none of the foreign properties were
        // applied.
        EXPECT_EQ(target.WidthTW, 1440);
        EXPECT_EQ(target.DataType(), "");
        EXPECT_FALSE(target.DataLoaded);
        EXPECT_EQ(asked, 0);
    }
}

TEST_F(ObjectStream, CreateFromStreamMakesOnlyRegisteredObjectClasses) {
    RegisterWpread2();   // reader classes exist, in their own registry
    DataObject source;
    source.ObjName = "Chart";
    source.ObjTag = 5;
    source.WidthTW = 3000;
    source.HeightTW = 1500;
    source.Payload = "DATA";
    const std::string good = saved(source);
    const std::string props = good.substr(4 + 18);   // after the header of "TWPTestDataObject"

    std::int32_t tag = 0, w = 0, h = 0;
    std::string name;
    TMemoryStream s(good);
    TComponentPtr<TWPObject> obj(TWPObject::CreateFromStream(nullptr, s, tag, name, w, h));
    ASSERT_NE(obj, nullptr);
    EXPECT_NE(dynamic_cast<DataObject*>(obj.get()), nullptr);
    EXPECT_EQ(tag, 5);
    EXPECT_EQ(name, "Chart");
    EXPECT_EQ(w, 3000);
    EXPECT_EQ(h, 1500);
    // The caller gets tag, name and size from the properties; the payload is left unread in the
    // stream.
    EXPECT_EQ(static_cast<DataObject*>(obj.get())->Reads, 0);   // properties only

    // The rows with a changed class name carry valid properties after it, so only the class can be
    // the reason for the refusal. The fourth row keeps the right class and spoils just the first
    // magic byte.
    const std::string foreign[] = {
        bytes({0x11, 0x0E, 0x0E, 0x00}) + "TWPTextReader" + bytes({0}) + props,
        bytes({0x11, 0x0E, 0x0B, 0x00}) + "TComponent" + bytes({0}) + props,
        bytes({0x11, 0x0E, 0x0B, 0x00}) + "TNoSuchObj" + bytes({0}) + props,
        bytes({0x12, 0x0E}) + good.substr(2),
        "",
    };
    for (const std::string& f : foreign) {
        TMemoryStream m(f);
        // A marker value: if it is still there afterwards, a refused stream has not written to the
        // output values.
        tag = -1;
        EXPECT_EQ(TWPObject::CreateFromStream(nullptr, m, tag, name, w, h), nullptr);
        EXPECT_EQ(tag, -1);
    }
    // The reader class was registered above, but the lookup for objects does not search that
    // registry.
    EXPECT_THROW(CreateObjectByClassName(nullptr, "TWPTextReader"), EClassNotFound);
}

TEST_F(ObjectStream, CloneCopiesThroughTheStream) {
    TComponent owner;
    // Belongs to owner, so it is not deleted here, whereas the clone is held by a TComponentPtr.
    auto* a = new DataObject(&owner);
    a->FileName = "C:\\pics\\a.bmp";
    a->ObjTag = 3;
    a->ObjName = "Pic";
    a->WidthTW = 100;
    a->HeightTW = 200;
    a->Extra = "x";
    a->Payload = "BYTES";
    a->SetName("Pic1");
    TComponentPtr<TWPObject> b(a->Clone());
    ASSERT_NE(b, nullptr);
    auto* copy = dynamic_cast<DataObject*>(b.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Owner(), &owner);
    EXPECT_EQ(copy->FileName, a->FileName);
    EXPECT_EQ(copy->ObjTag, 3);
    EXPECT_EQ(copy->ObjName, "Pic");
    EXPECT_EQ(copy->WidthTW, 100);
    EXPECT_EQ(copy->HeightTW, 200);
    EXPECT_EQ(copy->Extra, "x");
    EXPECT_EQ(copy->Payload, "BYTES");
    // Component names are unique within an owner, and the clone gets the same owner, so it has to
    // go without one.
    EXPECT_EQ(copy->Name(), "");   // the owner already has a Pic1

    TWPObjectField field;
    field.FieldName = "PAGE";
    field.FieldMask = "roman";
    TComponentPtr<TWPObject> fieldCopy(field.Clone());
    auto* f = dynamic_cast<TWPObjectField*>(fieldCopy.get());
    ASSERT_NE(f, nullptr);
    // Properties that exist only in the derived class are copied as well.
    EXPECT_EQ(f->FieldName, "PAGE");
    EXPECT_EQ(f->FieldMask, "roman");

    // A class that is not registered cannot be cloned.
    class Unregistered : public TWPObject {
    public:
        std::string ClassName() const override { return "TWPTestUnregistered"; }
    } u;
    // Clone has to create the copy by class name, and for an unknown name it gives null instead of
    // an exception.
    EXPECT_EQ(u.Clone(), nullptr);
}

TEST_F(ObjectStream, LateDataIsAskedForUntilItIsLoaded) {
    DataObject source;
    source.StreamName = "photo.jpg";
    const std::string s = saved(source);

    DataObject obj;
    TTextObj rec;
    obj.TextObj = &rec;
    std::vector<std::pair<std::string, TWPOCurrState>> calls;
    int loadOnCall = 0;   // the call that sets Done
    obj.OnLoadStream = [&](TObject* sender, const std::string& name, TWPOCurrState state, bool& done) {
        EXPECT_EQ(sender, &obj);
        // The guard is raised while the handler runs and is down again at the end of the test.
        EXPECT_TRUE(obj.LoadGuard);
        calls.emplace_back(name, state);
        if (static_cast<int>(calls.size()) == loadOnCall) done = true;
    };
    // The handler leaves the first three requests undone, so each later event asks again. The
    // fourth, from the double click, sets done, and the following Draw and Click make no request.
    loadOnCall = 4;
    TMemoryStream m(s);
    obj.LoadFromStream(&m);
    // The stream holds only the name of the outside data, so there was nothing for ReadData.
    EXPECT_EQ(obj.Reads, 0);
    // No Text is set, so the request in Draw must come before the object needs its text.
    obj.Draw();
    obj.Click();
    obj.DblClick();
    obj.Draw();   // loaded by the fourth call: no more requests
    obj.Click();
    EXPECT_EQ(calls, (std::vector<std::pair<std::string, TWPOCurrState>>{
                         {"photo.jpg", wpoStreamRead}, {"photo.jpg", wpoBeforePaint}, {"photo.jpg", wpoClick},
                         {"photo.jpg", wpoDblClick}}));
    EXPECT_TRUE(obj.DataLoaded);
    EXPECT_FALSE(obj.LoadGuard);

    // Without a stream name an empty data type counts as loaded.
    DataObject plain;
    plain.Type = "";
    const std::string p = saved(plain);
    DataObject target;
    TMemoryStream pm(p);
    target.LoadFromStream(&pm);
    EXPECT_TRUE(target.DataLoaded);
    // An empty type means that there is no data, so the object counts as loaded without ReadData
    // being called.
    EXPECT_EQ(target.Reads, 0);
}

TEST_F(ObjectStream, FilesCarryTheDataAndNameItsType) {
    wptest::TempDir dir;
    // A directory with a dot in its name: the extension must come from the file name alone, or
    // "pics.old/plain" would get a type from "old/plain".
    std::filesystem::create_directories(dir.file("pics.old"));
    struct Case {
        const char* name;
        const char* type;
    };
    // The type is the extension in upper case, cut to three characters: "JPEG" gives "JPE", a
    // single "x" gives "X", and no extension gives an empty type, with the data still saved.
    const Case cases[] = {{"a.bmp", "BMP"}, {"b.JPEG", "JPE"}, {"pics.old/plain", ""}, {"c.x", "X"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataObject out;
        out.Payload = std::string("bytes of ") + c.name;
        out.SaveToFile(dir.file(c.name));
        EXPECT_EQ(out.DataType(), c.type);

        DataObject in;
        TTextObj rec;
        in.TextObj = &rec;
        // Both sizes are cleared because the defaults of 1440 by 720 would count as a size of the
        // object's own and be kept.
        in.WidthTW = 0;
        in.HeightTW = 0;
        in.LoadFromFile(dir.file(c.name));
        EXPECT_EQ(in.DataType(), c.type);
        EXPECT_EQ(in.Payload, out.Payload);
        // A size of 0 x 0 becomes the natural size, in the record too.
        EXPECT_EQ(in.WidthTW, 1001);
        EXPECT_EQ(in.HeightTW, 721);
        EXPECT_EQ(rec.WidthTW, 1001);
        EXPECT_EQ(rec.HeightTW, 721);
    }
    DataObject sized;
    // Uses the file that the first case has left in the temporary directory.
    sized.LoadFromFile(dir.file("a.bmp"));
    EXPECT_EQ(sized.WidthTW, 1440);   // a size of its own stays
    // A missing file raises the error to the caller instead of leaving an object that looks empty.
    EXPECT_THROW(sized.LoadFromFile(dir.file("missing.bmp")), EStreamError);
}
