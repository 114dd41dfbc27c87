// Arbitrary bytes read as a component stream into a component with a property of every
// kind. Reading either succeeds or raises EReadError; what was read writes again and reads
// back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/Filer.h"

namespace {

// Element type of the Columns collection; its properties are published by the nested builder in
// the table below.
struct TItem {
    std::string Title;
    std::int32_t Width = 0;
};

// Held by value in the probe as Font, which shows how a property with properties of its own is
// read and written.
struct TPart {
    std::string Name;
    std::int32_t Height = 0;
};

// The component under test. Its initial field values match the defaults given in the property
// table, so a property absent from the input leaves its field at the published default. A change
// to one has to be made in the other.
class TFuzzProbe : public TComponent {
public:
    using TComponent::TComponent;
    std::string ClassName() const override { return "TFuzzProbe"; }
    std::int32_t Count = 0;
    std::int64_t Huge = 0;
    std::string Caption;
    bool Visible = false;
    int Mode = 0;
    TColor Back = clWindow;
    std::uint32_t Style = 0;
    std::vector<std::string> Items;
    std::vector<TItem> Columns;
    TPart Font;
    std::string Data;

    void DefineProperties(TFiler& Filer) override {
        // Data travels outside the property table as raw bytes. The reading lambda takes them with
        // AsString and therefore needs the stream it is handed to be a TMemoryStream. The last
        // argument says whether there is anything to write.
        Filer.DefineBinaryProperty(
            "Data", [this](TStream& s) { Data = static_cast<TMemoryStream&>(s).AsString(); },
            [this](TStream& s) { s.WriteString(Data); }, !Data.empty());
    }
    const TPropertyTable& PublishedProperties() const override { return ClassProperties(); }
    static const TPropertyTable& ClassProperties() {
        // Built once, on the first call, and linked to the table of TComponent so that inherited
        // properties are included.
        static const TPropertyTable table = [] {
            TPropertyTable t(&TComponent::ClassProperties());
            using P = TFuzzProbe;
            // The builder calls form one chain, and Nested switches its target: the String and
            // Integer calls after it describe TPart, not the probe. A further probe property must
            // therefore go before Nested.
            t.Publish<P>()
                .Integer("Count", [](const P& p) { return p.Count; }, [](P& p, std::int32_t v) { p.Count = v; }, 0)
                .Int64("Huge", [](const P& p) { return p.Huge; }, [](P& p, std::int64_t v) { p.Huge = v; }, 0)
                .String("Caption", [](const P& p) { return p.Caption; }, [](P& p, const std::string& v) { p.Caption = v; }, "")
                .Boolean("Visible", [](const P& p) { return p.Visible; }, [](P& p, bool v) { p.Visible = v; }, false)
                .Enumeration("Mode", MakeIdentList({"pmNone", "pmFirst"}), [](const P& p) { return p.Mode; },
                             [](P& p, int v) { p.Mode = v; }, 0)
                .Color("Back", [](const P& p) { return p.Back; }, [](P& p, TColor v) { p.Back = v; }, clWindow)
                .Set("Style", MakeIdentList({"fsBold", "fsItalic"}), [](const P& p) { return p.Style; },
                     [](P& p, std::uint32_t v) { p.Style = v; }, 0u)
                .Strings("Items", [](const P& p) { return p.Items; }, [](P& p, const std::vector<std::string>& v) { p.Items = v; })
                .Collection<TItem>(
                    "Columns", [](const P& p) { return p.Columns.size(); },
                    [](P& p, std::size_t i) -> TItem& { return p.Columns[i]; }, [](P& p) { p.Columns.clear(); },
                    [](P& p) -> TItem& { return p.Columns.emplace_back(); },
                    [](TPropertyBuilder<TItem>& b) {
                        // Describes one element. On reading, the collection is emptied and grown
                        // through the two lambdas above, so each new element starts with an empty
                        // Title and Width 0.
                        b.String("Title", [](const TItem& c) { return c.Title; }, [](TItem& c, const std::string& v) { c.Title = v; }, "")
                            .Integer("Width", [](const TItem& c) { return c.Width; }, [](TItem& c, std::int32_t v) { c.Width = v; }, 0);
                    })
                .Nested<TPart>("Font", [](P& p) -> TPart& { return p.Font; })
                .String("Name", [](const TPart& f) { return f.Name; }, [](TPart& f, const std::string& v) { f.Name = v; }, "")
                .Integer("Height", [](const TPart& f) { return f.Height; }, [](TPart& f, std::int32_t v) { f.Height = v; }, 0);
            return t;
        }();
        return table;
    }
};

std::string write(TFuzzProbe& p) {
    TMemoryStream m;
    TWriter w(m);
    w.WriteRootComponent(p);
    return m.AsString();
}

// Answers false when the bytes were rejected with EReadError; p may then be partly filled and is
// not used further. Any other exception passes through and ends the run as a finding.
bool read(const std::string& bytes, TFuzzProbe& p) {
    TMemoryStream m(bytes);
    TReader r(m);
    // Errors reported here are marked as handled, so input with a faulty property can still count
    // as read and go on to the round trip.
    r.OnError = [](TReader&, const std::string&, bool& handled) { handled = true; };
    try {
        r.ReadRootComponent(p);
    } catch (const EReadError&) {
        return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TComponentPtr<TFuzzProbe> p(TComponent::Create<TFuzzProbe>(nullptr));
    // Rejected input is a normal outcome, not a failure.
    if (!read(std::string(reinterpret_cast<const char*>(data), size), *p)) return 0;
    const std::string again = write(*p);
    TComponentPtr<TFuzzProbe> q(TComponent::Create<TFuzzProbe>(nullptr));
    // The comparison is with the first output, not with the input, because different inputs may
    // describe the same component. The second read must succeed, since its bytes came from the
    // writer itself; if it fails, the short circuit aborts without writing q.
    if (!read(again, *q) || write(*q) != again) std::abort();
    return 0;
}
