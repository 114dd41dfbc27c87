/*
 * Checks the binary component stream in both directions, byte for byte and value for value, using
 * a probe component that publishes one property of each kind. A probe is filled by hand,
 * writeProbe turns it into a string of bytes, and readProbe feeds such a string into another probe
 * and collects the messages the reader reports. Streams that the writer would not produce are put
 * together from str, bytes and header. The probe also records the component state while a property
 * is being set and counts its Loaded calls, so the tests can check the loading sequence as well as
 * the data.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/Filer.h"

namespace {

// Compared member by member, which lets the round-trip test compare whole vectors of columns. The
// Width of 0 equals the default published for it, so an untouched column stores its Title only.
struct TColumn {
    std::string Title;
    std::int32_t Width = 0;
    friend bool operator==(const TColumn&, const TColumn&) = default;
};

// The Height here must stay equal to the default published for Font.Height. If they differ, a
// fresh probe writes Font.Height too and the byte-exact tests fail.
struct TProbeFont {
    std::string Name = "Arial";
    std::int32_t Height = -13;
};

// A component with a property of every kind.
class TFilerProbe : public TComponent {
public:
    using TComponent::TComponent;
    std::string ClassName() const override { return "TFilerProbe"; }

    // The initial values from here down have to agree with the defaults in ClassProperties. The
    // writer omits a property that equals its published default, so a mismatch would lose a value:
    // the reading side would start from a different one.
    std::int32_t Count = 0;        // default 0
    std::int32_t Width = 100;      // default 100
    std::int64_t Huge = 0;         // no default: always written
    std::string Caption;           // default ""
    bool Visible = true;           // default true
    int Mode = 0;                  // default pmNone
    TColor Back = clWindow;        // default clWindow
    std::uint32_t Style = 0;       // default []
    std::vector<std::string> Items;
    std::vector<TColumn> Columns;
    bool ParentFont = false;       // default false
    TProbeFont Font;               // stored unless ParentFont
    std::string Data;              // defined binary property, stored when not empty

    int LoadedCalls = 0;
    // Filled by SetCaption alone, so it says something only after a stream that contains a Caption
    // has been read.
    TComponentState StateWhileReading = 0;

    // The published setter for Caption. It copies the component state at the moment the reader
    // assigns the value, which is how a test sees the loading flags that are gone again once
    // reading ends.
    void SetCaption(const std::string& s) {
        Caption = s;
        StateWhileReading = ComponentState();
    }
    void Loaded() override {
        ++LoadedCalls;
        TComponent::Loaded();
    }
    // The last argument decides whether the writer stores Data. It does not hold back the reader:
    // a fresh probe has empty Data and still receives the bytes. The cast in the read callback
    // relies on the reader passing a TMemoryStream that holds just this property's payload.
    void DefineProperties(TFiler& Filer) override {
        Filer.DefineBinaryProperty(
            "Data", [this](TStream& s) { Data = static_cast<TMemoryStream&>(s).AsString(); },
            [this](TStream& s) { s.WriteString(Data); }, !Data.empty());
    }

    const TPropertyTable& PublishedProperties() const override { return ClassProperties(); }
    // Built once on first use and shared by the instances. The table starts from TComponent's own,
    // which is why Tag precedes Count in the stream, and the order of the calls below is the order
    // in which properties are written.
    static const TPropertyTable& ClassProperties() {
        static const TPropertyTable table = [] {
            TPropertyTable t(&TComponent::ClassProperties());
            using P = TFilerProbe;
            // Nested switches the chain from the probe to its font, so the Name and Height after
            // it take TProbeFont and are stored as Font.Name and Font.Height. Properties of the
            // probe itself must come before that call.
            t.Publish<P>()
                .Integer("Count", [](const P& p) { return p.Count; }, [](P& p, std::int32_t v) { p.Count = v; }, 0)
                .Integer("Width", [](const P& p) { return p.Width; }, [](P& p, std::int32_t v) { p.Width = v; }, 100)
                .Int64("Huge", [](const P& p) { return p.Huge; }, [](P& p, std::int64_t v) { p.Huge = v; })
                .String("Caption", [](const P& p) { return p.Caption; }, [](P& p, const std::string& v) { p.SetCaption(v); }, "")
                .Boolean("Visible", [](const P& p) { return p.Visible; }, [](P& p, bool v) { p.Visible = v; }, true)
                .Enumeration("Mode", MakeIdentList({"pmNone", "pmFirst", "pmSecond"}), [](const P& p) { return p.Mode; },
                             [](P& p, int v) { p.Mode = v; }, 0)
                .Color("Back", [](const P& p) { return p.Back; }, [](P& p, TColor v) { p.Back = v; }, clWindow)
                .Set("Style", MakeIdentList({"fsBold", "fsItalic", "fsUnderline"}), [](const P& p) { return p.Style; },
                     [](P& p, std::uint32_t v) { p.Style = v; }, 0u)
                .Strings("Items", [](const P& p) { return p.Items; }, [](P& p, const std::vector<std::string>& v) { p.Items = v; })
                .Collection<TColumn>(
                    "Columns", [](const P& p) { return p.Columns.size(); },
                    [](P& p, std::size_t i) -> TColumn& { return p.Columns[i]; }, [](P& p) { p.Columns.clear(); },
                    [](P& p) -> TColumn& { return p.Columns.emplace_back(); },
                    [](TPropertyBuilder<TColumn>& b) {
                        // Title has no default and is written even when empty; Width is left out
                        // when it is 0.
                        b.String("Title", [](const TColumn& c) { return c.Title; }, [](TColumn& c, const std::string& v) { c.Title = v; })
                            .Integer("Width", [](const TColumn& c) { return c.Width; }, [](TColumn& c, std::int32_t v) { c.Width = v; }, 0);
                    })
                .Boolean("ParentFont", [](const P& p) { return p.ParentFont; }, [](P& p, bool v) { p.ParentFont = v; }, false)
                .Nested<TProbeFont>("Font", [](P& p) -> TProbeFont& { return p.Font; }, [](const P& p) { return !p.ParentFont; })
                .String("Name", [](const TProbeFont& f) { return f.Name; }, [](TProbeFont& f, const std::string& v) { f.Name = v; })
                .Integer("Height", [](const TProbeFont& f) { return f.Height; }, [](TProbeFont& f, std::int32_t v) { f.Height = v; }, -13);
            return t;
        }();
        return table;
    }
};

using ProbePtr = TComponentPtr<TFilerProbe>;
ProbePtr makeProbe(TComponent* owner = nullptr) { return ProbePtr(TComponent::Create<TFilerProbe>(owner)); }

// Short string: a length byte and the bytes.
std::string str(const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s; }
// Takes ints so that codes above 0x7F, such as 0xFE, can stand in a braced list without a
// narrowing error.
std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s.push_back(static_cast<char>(v));
    return s;
}

std::string writeProbe(TFilerProbe& p) {
    TMemoryStream m;
    TWriter w(m);
    w.WriteRootComponent(p);
    return m.AsString();
}

// Reads into p; answers the messages that went to the error handler (all handled).
std::vector<std::string> readProbe(const std::string& stream, TFilerProbe& p) {
    std::vector<std::string> messages;
    TMemoryStream m(stream);
    TReader r(m);
    // Setting handled lets the reader skip the bad value and go on with the next property. Damage
    // to the stream's structure does not end here: it still leaves readProbe as EReadError.
    r.OnError = [&](TReader& reader, const std::string& message, bool& handled) {
        messages.push_back(reader.PropName() + ": " + message);
        handled = true;
    };
    r.ReadRootComponent(p);
    return messages;
}

// Signature, class name and component name, the start of a root component. A property list must
// follow, then a zero byte that ends it and another that ends the list of children.
const std::string header = "TPF0" + str("TFilerProbe") + str("Probe1");

}  // namespace

TEST(Filer, WritesTheBinaryComponentLayoutByteForByte) {
    ProbePtr p = makeProbe();
    p->SetName("Probe1");
    p->Tag = -2;
    p->Count = 300;
    p->Huge = 5000000000LL;
    p->Caption = "Hi";
    p->Visible = false;
    p->Mode = 2;
    p->Back = 0x123456;
    p->Style = 0x5;
    p->Items = {"a", "b"};
    p->Columns = {{"One", 5}};
    p->Font.Name = "Tahoma";
    p->Data = "xyz";

    // Numbers are a code byte and then the value with its low byte first: 300 is 0x012C, so 2C 01
    // after code 03, and 5000000000 is 0x12A05F200, so 00 F2 05 2A 01 and three zeros after code
    // 13. Style 0x5 has bits 0 and 2 set, which names fsBold and fsUnderline, and an empty name
    // closes the set. In Columns, one zero byte ends the item and the next ends the collection.
    const std::string expected =
        header +
        str("Tag") + bytes({0x02, 0xFE}) +
        str("Count") + bytes({0x03, 0x2C, 0x01}) +
        // Width keeps its default 100: omitted.
        str("Huge") + bytes({0x13, 0x00, 0xF2, 0x05, 0x2A, 0x01, 0x00, 0x00, 0x00}) +
        str("Caption") + bytes({0x06}) + str("Hi") +
        str("Visible") + bytes({0x08}) +
        str("Mode") + bytes({0x07}) + str("pmSecond") +
        str("Back") + bytes({0x04, 0x56, 0x34, 0x12, 0x00}) +
        str("Style") + bytes({0x0B}) + str("fsBold") + str("fsUnderline") + bytes({0x00}) +
        str("Items.Strings") + bytes({0x01, 0x06}) + str("a") + bytes({0x06}) + str("b") + bytes({0x00}) +
        str("Columns") + bytes({0x0E, 0x01}) + str("Title") + bytes({0x06}) + str("One") + str("Width") +
            bytes({0x02, 0x05, 0x00, 0x00}) +
        // ParentFont false and Font.Height -13 are defaults.
        str("Font.Name") + bytes({0x06}) + str("Tahoma") +
        str("Data") + bytes({0x0A, 0x03, 0x00, 0x00, 0x00}) + "xyz" +
        bytes({0x00, 0x00});
    EXPECT_EQ(writeProbe(*p), expected);
}

TEST(Filer, AFreshComponentWritesOnlyWhatHasNoDefault) {
    ProbePtr p = makeProbe();
    // Huge has no default; Font.Name has none either.
    const std::string expected = "TPF0" + str("TFilerProbe") + str("") + str("Huge") + bytes({0x02, 0x00}) +
                                 str("Font.Name") + bytes({0x06}) + str("Arial") + bytes({0x00, 0x00});
    EXPECT_EQ(writeProbe(*p), expected);

    // A stored predicate that answers false drops the whole nested group.
    p->ParentFont = true;
    // The name is changed as well, so the missing group is due to the predicate and not to the
    // font's value.
    p->Font.Name = "Tahoma";
    EXPECT_EQ(writeProbe(*p).find("Font."), std::string::npos);
}

// The values are picked to reach the wider encodings and the edges. -40000 does not fit 16 bits,
// 302 and 260 characters do not fit a one-byte length, and Width 0 must be stored because its
// default is 100.
TEST(Filer, RoundTripOfEveryValueKind) {
    ProbePtr p = makeProbe();
    p->SetName("Probe1");
    p->Tag = 123456;
    p->Count = -40000;
    p->Width = 0;
    p->Huge = std::numeric_limits<std::int64_t>::min();
    p->Caption = std::string(300, 'x') + "\xA1\xD4";   // a long string, cp874 bytes
    p->Visible = false;
    p->Mode = 1;
    p->Back = clRed;                                     // stored by name
    p->Style = 0x7;
    p->Items = {"first", "", std::string(260, 'y')};
    // The middle column is empty with a default Width, yet it must still come back as an item of
    // its own, or the third would move up.
    p->Columns = {{"A", 1}, {"", 0}, {"C", -70000}};
    p->Font = {"Tahoma", -11};
    // The explicit length keeps the leading zero byte, at which a plain literal would end.
    p->Data = std::string("\0\x01\xFF", 3);

    ProbePtr q = makeProbe();
    // Reading with the handler installed and expecting no messages proves that the writer's own
    // output is accepted without one skipped property.
    EXPECT_EQ(readProbe(writeProbe(*p), *q), std::vector<std::string>{});
    EXPECT_EQ(q->Name(), "Probe1");
    EXPECT_EQ(q->Tag, p->Tag);
    EXPECT_EQ(q->Count, p->Count);
    EXPECT_EQ(q->Width, p->Width);
    EXPECT_EQ(q->Huge, p->Huge);
    EXPECT_EQ(q->Caption, p->Caption);
    EXPECT_EQ(q->Visible, p->Visible);
    EXPECT_EQ(q->Mode, p->Mode);
    EXPECT_EQ(q->Back, p->Back);
    EXPECT_EQ(q->Style, p->Style);
    EXPECT_EQ(q->Items, p->Items);
    EXPECT_EQ(q->Columns, p->Columns);
    EXPECT_EQ(q->Font.Name, "Tahoma");
    EXPECT_EQ(q->Font.Height, -11);
    EXPECT_EQ(q->Data, p->Data);
    // Loading state while properties were set, Loaded once at the end.
    EXPECT_EQ(q->StateWhileReading, csLoading | csReading);
    EXPECT_EQ(q->ComponentState(), 0);
    EXPECT_EQ(q->LoadedCalls, 1);
}

TEST(Filer, IntegersTakeTheSmallestCodeAndReadBackFromAnyWidth) {
    struct Case { std::int64_t value; TValueType code; };
    // The cases sit on both sides of each limit: 127 takes one byte and 128 two, 32767 two and
    // 32768 four, and the first value above the 32-bit maximum takes eight.
    const Case cases[] = {
        {0, vaInt8}, {-128, vaInt8}, {127, vaInt8}, {128, vaInt16}, {-129, vaInt16},
        {32767, vaInt16}, {-32768, vaInt16}, {32768, vaInt32}, {std::numeric_limits<std::int32_t>::min(), vaInt32},
        {std::numeric_limits<std::int32_t>::max() + 1LL, vaInt64}, {std::numeric_limits<std::int64_t>::max(), vaInt64},
    };
    for (const Case& c : cases) {
        TMemoryStream m;
        TWriter w(m);
        w.WriteInteger(c.value);
        EXPECT_EQ(m.Memory()[0], c.code) << c.value;
        m.SetPosition(0);
        TReader r(m);
        EXPECT_EQ(r.ReadInteger(), c.value);
        // Nothing may be left over: a reader that took too few bytes would misread whatever
        // follows in a real stream.
        EXPECT_EQ(m.Position(), m.Size());
    }
    // An i32 property refuses a value beyond 32 bits.
    ProbePtr p = makeProbe();
    // The eight bytes hold 4294967296, which is 2 to the 32nd. Cut to 32 bits it would become 0,
    // the value Count already has, so the message is what tells a refusal from a silent
    // truncation.
    const std::string big = header + str("Count") + bytes({0x13, 0, 0, 0, 0, 1, 0, 0, 0}) + bytes({0, 0});
    EXPECT_EQ(readProbe(big, *p), std::vector<std::string>{"Count: Invalid property value"});
    EXPECT_EQ(p->Count, 0);
}

TEST(Filer, UnknownOrMistypedPropertiesGoToTheErrorHookAndTheRestIsRead) {
    // After a bad value the reader has to find the next property name from the value codes alone.
    // The Bogus list therefore holds two kinds of value, and Style has a valid name before the
    // unknown one, so the rest of the set must be consumed too. The good caption at the end shows
    // that the position was still right.
    const std::string stream = header +
        str("Count") + bytes({0x02, 0x05}) +
        str("Bogus") + bytes({0x01, 0x06}) + str("x") + bytes({0x02, 0x01, 0x00}) +   // a list
        str("Width") + bytes({0x06}) + str("wide") +                              // a string for an integer
        str("Mode") + bytes({0x07}) + str("pmNope") +                             // no such value
        str("Style") + bytes({0x0B}) + str("fsBold") + str("fsShadow") + bytes({0x00}) +
        str("Visible") + bytes({0x02, 0x00}) +                                    // an integer for a Boolean
        str("caption") + bytes({0x06}) + str("ok") +                               // names ignore case
        bytes({0x00, 0x00});
    ProbePtr p = makeProbe();
    const std::vector<std::string> expected = {
        "Bogus: Property Bogus does not exist", "Width: Invalid property value", "Mode: Invalid property value",
        "Style: Invalid property value", "Visible: Invalid property value",
    };
    EXPECT_EQ(readProbe(stream, *p), expected);
    EXPECT_EQ(p->Count, 5);
    EXPECT_EQ(p->Caption, "ok");
    EXPECT_EQ(p->Width, 100);
    EXPECT_EQ(p->Mode, 0);
    // One unknown name rejects the whole set: fsBold is not applied by itself.
    EXPECT_EQ(p->Style, 0u);
    EXPECT_TRUE(p->Visible);

    // Without a handler the first error raises and the component is not left loading.
    ProbePtr q = makeProbe();
    TMemoryStream m(stream);
    TReader r(m);
    // Count is read first, so the raise comes from Bogus. The loading flags are taken off again,
    // but Loaded is not called for a component that was only partly read.
    EXPECT_THROW(r.ReadRootComponent(*q), EReadError);
    EXPECT_EQ(q->ComponentState(), 0);
    EXPECT_EQ(q->LoadedCalls, 0);
}

TEST(Filer, ChildComponentsAreSkippedNeverMadeAndReadingStopsAtTheEnd) {
    // The prefix byte F2 is followed by the position as an integer, code 02 and value 3. The
    // child's properties end with one zero byte. The grandchild has no properties and no children,
    // hence its two zeros, and the last zero closes the child's own list of children.
    const std::string child = bytes({0xF2, 0x02, 0x03}) +   // prefix with a child position
                              str("TFilerProbe") + str("Child") + str("Caption") + bytes({0x06}) + str("evil") +
                              bytes({0x00}) +
                              str("TFilerProbe") + str("Grandchild") + bytes({0x00, 0x00}) +   // its own child
                              bytes({0x00});
    const std::string stream = header + str("Count") + bytes({0x02, 0x07}) + bytes({0x00}) + child + bytes({0x00}) + "REST";
    ProbePtr p = makeProbe();
    TMemoryStream m(stream);
    TReader r(m);
    r.ReadRootComponent(*p);
    EXPECT_EQ(p->Count, 7);
    // The child's Caption must not land in the parent, which publishes a property of the same
    // name.
    EXPECT_EQ(p->Caption, "");
    EXPECT_EQ(p->ComponentCount(), 0);
    char rest[5] = {};
    // The stream is left just behind the root's last zero byte, so a caller can keep its own data
    // after a component.
    EXPECT_EQ(m.Read(rest, 4), 4);
    EXPECT_STREQ(rest, "REST");
}

TEST(Filer, DamagedStreamsRaiseTheReadError) {
    ProbePtr p = makeProbe();
    p->Caption = "Hi";
    p->Items = {"a"};
    p->Columns = {{"One", 5}};
    p->Data = "xyz";
    const std::string good = writeProbe(*p);
    // Every cut-off stream: nothing to read past the end.
    for (std::size_t n = 0; n < good.size(); ++n) {
        ProbePtr q = makeProbe();
        // The handler in readProbe accepts whatever it is offered, so this also shows that a
        // cut-off stream is not passed to it as a property error.
        EXPECT_THROW(readProbe(good.substr(0, n), *q), EReadError) << n;
        EXPECT_EQ(q->ComponentState(), 0);
    }
    // A hundred list openings and no end marker. The reader must answer with its own error and not
    // recurse as far as the data asks.
    std::string deep = header + str("Bogus");
    for (int i = 0; i < 100; ++i) deep += bytes({0x01});
    // The lengths are four bytes, low byte first: FF FF FF 7F is 2147483647 with only a few bytes
    // behind it, and FF FF FF FF is -1 as a signed number. Both must be refused before the length
    // is used.
    const std::string damaged[] = {
        "TPF1" + good.substr(4),                                                       // signature
        header + str("Caption") + bytes({0x0C, 0xFF, 0xFF, 0xFF, 0x7F}) + "x" + bytes({0, 0}),   // length past the end
        header + str("Caption") + bytes({0x0C, 0xFF, 0xFF, 0xFF, 0xFF}) + bytes({0, 0}),         // negative length
        header + str("Bogus") + bytes({0x55}) + bytes({0, 0}),                         // unknown value code
        deep,                                                                          // nesting without end
    };
    for (const std::string& s : damaged) {
        ProbePtr q = makeProbe();
        EXPECT_THROW(readProbe(s, *q), EReadError);
    }
}

TEST(Filer, TheStoredNameIsTakenUnlessAnotherComponentOfTheOwnerHasIt) {
    ProbePtr source = makeProbe();
    source->SetName("ORVImage1");
    const std::string stream = writeProbe(*source);

    ProbePtr owner = makeProbe();
    TFilerProbe* first = TComponent::Create<TFilerProbe>(owner.get());
    readProbe(stream, *first);
    EXPECT_EQ(first->Name(), "ORVImage1");

    // A copy read under the same owner keeps its own name instead of failing.
    TFilerProbe* copy = TComponent::Create<TFilerProbe>(owner.get());
    copy->SetName("Mine");
    // The name clash is not even reported to the handler, and the rest of the stream is read as
    // usual.
    EXPECT_EQ(readProbe(stream, *copy), std::vector<std::string>{});
    EXPECT_EQ(copy->Name(), "Mine");
}
