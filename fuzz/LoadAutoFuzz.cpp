// Arbitrary bytes loaded through the frame with format "AUTO": the reader is chosen from the
// bytes themselves, then the same bytes are inserted into the text that resulted. Whatever
// was read must save as plain text; read back once more, that text is stable.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/WPRegister.h"
#include "engine/WPRtfIO.h"

namespace {

std::string saveAnsi(TWPRTFTextIo& t) {
    TMemoryStream out;
    t.TextSaveFormat = "ANSI";
    t.Header.StoreOptions = soNoNULLChar;
    t.SaveToStream(out);
    return out.AsString();
}

void load(TWPRTFTextIo& t, const std::string& bytes, const char* format) {
    TMemoryStream in(bytes);
    t.TextLoadFormat = format;
    try {
        t.LoadFromStream(in);
    } catch (const EClassNotFound&) {
        // A format whose reader is not registered in this build.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WPRegisterAllClasses();
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    auto t = TWPRTFText::Create<TWPRTFTextIo>();
    load(*t, bytes, "AUTO");
    t->InsertUndoKind = 12;
    load(*t, bytes, "AUTO");

    // A line break inside a paragraph comes back as a paragraph end, so the second trip is
    // the one that must change nothing.
    auto once = TWPRTFText::Create<TWPRTFTextIo>();
    load(*once, saveAnsi(*t), "ANSI");
    const std::string text = saveAnsi(*once);
    auto twice = TWPRTFText::Create<TWPRTFTextIo>();
    load(*twice, text, "ANSI");
    if (saveAnsi(*twice) != text) __builtin_trap();
    return 0;
}
