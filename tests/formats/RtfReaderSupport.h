// Helpers of the RTF reader tests: loading bytes through the frame and reading the result
// back as paragraph texts, characters with attributes, and paragraphs.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/WPRtfIO.h"
#include "formats/WPReadRTF.h"
#include "formats/WPRegister.h"
#include "platform/core/Streams.h"

namespace rtftest {

// The text written as RTF, the save reporting success.
inline std::string rtfOf(TWPRTFTextIo& t) {
    TMemoryStream out;
    t.TextSaveFormat = "RTF";
    t.SaveToStream(out);
    EXPECT_EQ(t.IOResult, 0);
    return out.AsString();
}

// A text of the frame that picks the reader and writer from the file name, every format
// registered.
inline std::unique_ptr<TWPRTFTextIo> autoFormatText() {
    WPRegisterAllClasses();
    auto t = TWPRTFText::Create<TWPRTFTextIo>();
    t->TextSaveFormat = "AUTO";
    t->TextLoadFormat = "AUTO";
    return t;
}

// The corpus files of a folder (rtf, html) with an extension, in name order; none without
// the corpus.
inline std::vector<std::filesystem::path> corpusFiles(const char* folder, const char* ext) {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path root = std::filesystem::path(WP_CORPUS) / folder;
    if (!std::filesystem::exists(root)) return files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.is_regular_file() && e.path().extension() == ext) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

inline std::string bytesOf(const std::filesystem::path& p) {
    TMemoryStream m;
    m.LoadFromFile(p.string());
    return m.AsString();
}

// The text of every paragraph of a chain, its lines joined.
inline std::vector<std::string> parTexts(PTParagraph p) {
    std::vector<std::string> out;
    for (; p; p = p->Next) {
        std::string s;
        for (PTLine l = p->FirstLine; l; l = l->Next) s += l->Str();
        out.push_back(s);
    }
    return out;
}

// One character of a chain with its attribute.
struct Char {
    unsigned char C;
    TAttr A;
    PTParagraph Par;
};

inline std::vector<Char> chars(PTParagraph p) {
    std::vector<Char> out;
    for (; p; p = p->Next)
        for (PTLine l = p->FirstLine; l; l = l->Next)
            for (int i = 0; i < l->Length; ++i) out.push_back({l->Text[i], l->Attrs ? l->Attrs[i] : TAttr{}, p});
    return out;
}

inline PTParagraph nth(PTParagraph p, int n) {
    while (p && n-- > 0) p = p->Next;
    return p;
}

// A text loaded from RTF bytes through the frame, as a file or the clipboard would be.
struct Loaded {
    std::unique_ptr<TWPRTFTextIo> t;
    TMemoryStream in;
    explicit Loaded(const std::string& bytes, const char* format = "RTF") : in(bytes) {
        WPRegisterAllClasses();
        t = TWPRTFText::Create<TWPRTFTextIo>();
        t->TextLoadFormat = format;
        t->LoadFromStream(in);
    }
    PTParagraph first() const { return t->FirstPar; }
    std::vector<std::string> texts() const { return parTexts(t->FirstPar); }
    std::vector<Char> all() const { return chars(t->FirstPar); }
    int result() const { return t->IOResult; }
};

// A reader driven directly, into a chain of its own (as an insertion is read).
struct Direct {
    std::unique_ptr<TWPRTFText> doc = TWPRTFText::Create<>();
    TWPRtfReader reader;
    TMemoryStream stream;
    PTParagraph chain = nullptr;
    explicit Direct(const std::string& bytes) : stream(bytes) {
        WPRegisterAllClasses();
        reader.Header = &doc->Header;
        reader.Document = doc.get();
        reader.CurrentAttr = doc->CurrentAttr;
    }
    ~Direct() { doc->FreeParagraphChain(chain); }
    std::vector<std::string> run() {
        reader.ReadText(&stream, chain);
        return parTexts(chain);
    }
};

}  // namespace rtftest
