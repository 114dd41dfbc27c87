// Arbitrary bytes read by the RTF reader: loaded into an empty text, then inserted into the
// text that resulted (the clipboard's road), then saved as plain text and as RTF when an RTF
// writer is registered. Nothing may crash, leak or hang, and the model must stay sound.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/WPRtfIO.h"
#include "formats/WPRegister.h"

namespace {

void load(TWPRTFTextIo& t, const std::string& bytes) {
    TMemoryStream in(bytes);
    t.TextLoadFormat = "RTF";
    t.LoadFromStream(in);
}

void save(TWPRTFTextIo& t, const char* format) {
    TMemoryStream out;
    t.TextSaveFormat = format;
    try {
        t.SaveToStream(out);
    } catch (const EClassNotFound&) {
        // A writer not registered in this build.
    }
}

void checkChain(PTParagraph p) {
    if (!p || p->Prev) __builtin_trap();
    for (; p; p = p->Next) {
        if (!p->FirstLine || (p->Next && p->Next->Prev != p)) __builtin_trap();
        for (PTLine l = p->FirstLine; l; l = l->Next)
            if (l->Length >= l->Capacity || l->Text[l->Length] != 0) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WPRegisterAllClasses();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    auto t = TWPRTFText::Create<TWPRTFTextIo>();
    load(*t, bytes);
    checkChain(t->FirstPar);
    if (t->HeaderPar) checkChain(t->HeaderPar);
    t->InsertUndoKind = 12;
    load(*t, bytes);
    checkChain(t->FirstPar);
    save(*t, "ANSI");
    save(*t, "RTF");
    return 0;
}
