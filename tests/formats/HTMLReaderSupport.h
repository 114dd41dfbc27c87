// Reading HTML into a chain of its own, and the paragraphs and runs it gave, for the HTML
// reader's tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/WPObj.h"
#include "engine/WPRtfIO.h"
#include "engine/WPRtfTxt.h"
#include "formats/WPReadHT.h"
#include "formats/WPRegister.h"
#include "platform/core/Streams.h"
#include "tests/engine/ModelTestSupport.h"

namespace htmlread {

// The page read through the load frame, as a user opens it (the frame makes the numbers),
// into a new text whose base font is baseFont (slot 1 the symbol font) and whose size is
// that of the test documents.
inline std::unique_ptr<TWPRTFTextIo> openPage(const std::string& page, const std::string& baseFont = "Base") {
    WPRegisterAllClasses();
    auto t = TWPRTFText::Create<TWPRTFTextIo>();
    t->Header.FontNames[0] = baseFont;
    t->Header.FontNames[1] = "WingDings";
    t->CurrentAttr.Size = 0;
    t->TextLoadFormat = "HTML";
    TMemoryStream in(page);
    t->LoadFromStream(in);
    EXPECT_EQ(t->IOResult, 0);
    return t;
}

// A run of equal attributes in a paragraph.
struct Run {
    std::string text;
    TAttr attr;
};

inline bool sameRunAttr(const TAttr& a, const TAttr& b) {
    return a.Style == b.Style && a.FontIndex == b.FontIndex && a.Colors == b.Colors && a.Size == b.Size &&
           a.Tag == b.Tag;
}

inline std::vector<Run> runsOf(PTParagraph p) {
    std::vector<Run> runs;
    for (PTLine l = p ? p->FirstLine : nullptr; l; l = l->Next) {
        for (int i = 0; i < l->Length; ++i) {
            const TAttr a = l->Attrs ? l->Attrs[i] : TAttr{};
            if (runs.empty() || !sameRunAttr(runs.back().attr, a)) runs.push_back({"", a});
            runs.back().text.push_back(static_cast<char>(l->Text[i]));
        }
    }
    return runs;
}

inline std::string textOf(PTParagraph p) {
    std::string s;
    for (PTLine l = p ? p->FirstLine : nullptr; l; l = l->Next) s += l->Str();
    return s;
}

inline std::vector<std::string> parTexts(PTParagraph first) {
    std::vector<std::string> v;
    for (PTParagraph p = first; p; p = p->Next) v.push_back(textOf(p));
    return v;
}

inline const TParObjectTable* cellOf(PTParagraph p) {
    for (TParObject* o = p ? p->ParObjects : nullptr; o; o = o->Next)
        if (auto* t = dynamic_cast<const TParObjectTable*>(o)) return t;
    return nullptr;
}

// Bytes read by a TWPHTMLReader into a new chain of a fresh document, as a whole-text load
// does it (no colour matching).
struct Read {
    std::unique_ptr<TWPRTFText> doc = TWPRTFText::Create<>();
    TWPHTMLReader reader;
    TMemoryStream stream;
    PTParagraph chain = nullptr;

    explicit Read(const std::string& bytes) : stream(bytes) {
        WPRegisterAllClasses();
        doc->Header.NoColorMatching = true;
        doc->Header.FontNames[0] = "Base";
        reader.Header = &doc->Header;
        reader.Document = doc.get();
    }
    ~Read() { doc->FreeParagraphChain(chain); }
    Read& run() {
        reader.ReadText(&stream, chain);
        return *this;
    }
    PTParagraph par(int i) const { return parAt(chain, i); }
    std::vector<std::string> texts() const { return parTexts(chain); }
    int count() const {
        int n = 0;
        for (PTParagraph p = chain; p; p = p->Next) ++n;
        return n;
    }
};

// Registers a class under a name for the time of a test (or, with no class, hides the
// name), and puts back what was registered before.
class ScopedObjectClass {
public:
    template <class T>
    static ScopedObjectClass with(std::string name) {
        ScopedObjectClass s(std::move(name));
        RegisterObjectClass<T>(s.FName);
        return s;
    }
    static ScopedObjectClass hidden(std::string name) {
        ScopedObjectClass s(std::move(name));
        ObjectClasses().UnRegisterClass(s.FName);
        return s;
    }
    ScopedObjectClass(ScopedObjectClass&& o) noexcept : FName(std::move(o.FName)), FOld(std::move(o.FOld)), FOwns(o.FOwns) {
        o.FOwns = false;
    }
    ~ScopedObjectClass() {
        if (!FOwns) return;
        if (FOld) ObjectClasses().RegisterClass(FOld->ClassName, FOld->Factory);
        else ObjectClasses().UnRegisterClass(FName);
    }

private:
    explicit ScopedObjectClass(std::string name) : FName(std::move(name)) {
        WPRegisterAllClasses();
        if (const auto* e = ObjectClasses().GetClass(FName)) FOld = *e;
    }
    std::string FName;
    std::optional<TClassRegistry<TWPObject>::TEntry> FOld;
    bool FOwns = true;
};

}  // namespace htmlread
