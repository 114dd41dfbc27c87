// Arbitrary bytes read as an HTML page, into an empty text and then inserted at its end;
// whatever was read must write as HTML again and that page must read without failure.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/WPRtfIO.h"
#include "formats/WPRegister.h"

namespace {

void load(TWPRTFTextIo& t, const std::string& bytes) {
    TMemoryStream in(bytes);
    t.TextLoadFormat = "HTML";
    t.LoadFromStream(in);
    if (t.IOResult != 0) __builtin_trap();
}

std::string saveHTML(TWPRTFTextIo& t) {
    TMemoryStream out;
    t.TextSaveFormat = "HTML";
    t.SaveToStream(out);
    return out.AsString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WPRegisterAllClasses();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    auto t = TWPRTFText::Create<TWPRTFTextIo>();
    t->HTMLStoreComment = size % 3 == 0 ? shcOFF : size % 3 == 1 ? shcFootnote : shcHiddenFootnote;
    load(*t, bytes);
    t->InsertUndoKind = 12;
    load(*t, bytes);
    auto again = TWPRTFText::Create<TWPRTFTextIo>();
    load(*again, saveHTML(*t));
    return 0;
}
