// Numbered and bulleted paragraphs saved as RTF and as a page and read back: every paragraph
// keeps its numbering byte, so the numbers and bullets shown are the same as before.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/WPRtfIO.h"
#include "formats/WPRegister.h"
#include "platform/core/Streams.h"
#include "tests/engine/EditTestSupport.h"

namespace {

std::unique_ptr<TWPRTFTextIo> newText() {
    WPRegisterAllClasses();
    WPSetEngineDefaults();
    auto t = TWPRTFText::Create<TWPRTFTextIo>();
    t->Header.FontNames[0] = "Arial";
    return t;
}

// Each paragraph as its numbering byte and its text, number included.
std::vector<std::string> numberedTexts(const TWPRTFText& t) {
    std::vector<std::string> v;
    for (PTParagraph p = t.FirstPar; p; p = p->Next) {
        std::string s = std::to_string(p->Numbering) + ":";
        for (PTLine l = p->FirstLine; l; l = l->Next) s += l->Str();
        v.push_back(s);
    }
    return v;
}

struct ListCase {
    const char* Name;
    std::vector<std::uint8_t> Numbering;   // one paragraph each
};

}  // namespace

TEST(NumberingRoundTrip, ListsComeBackWithTheirKindsLevelsAndCounts) {
    const ListCase cases[] = {
        {"bullets, then numbers at the same level", {0x11, 0x11, 0x61, 0x61}},
        {"numbers, then bullets at the same level", {0x61, 0x61, 0x11, 0x11}},
        {"nested items change kind", {0x41, 0x32, 0x32, 0x12, 0x12, 0x41}},
        {"letters back at level one after a deeper list", {0x61, 0x12, 0x12, 0x31}},
        {"a paragraph inside an item keeps the count going", {0x61, 0x08, 0x61, 0x61}},
        {"levels down and up", {0x61, 0x62, 0x62, 0x61, 0x62}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto t = newText();
        std::string doc;
        for (std::size_t i = 0; i < c.Numbering.size(); ++i) doc += (i ? "\n" : "") + std::string(1, 'a' + i);
        makeDoc(*t, doc);
        PTParagraph p = t->FirstPar;
        for (const std::uint8_t n : c.Numbering) {
            p->Numbering = n;
            p = p->Next;
        }
        t->UpdateNumbering();
        const std::vector<std::string> before = numberedTexts(*t);
        for (const char* format : {"RTF", "HTML"}) {
            SCOPED_TRACE(format);
            t->TextSaveFormat = format;
            TMemoryStream saved;
            t->SaveToStream(saved);
            auto back = newText();
            back->TextLoadFormat = format;
            TMemoryStream in(saved.AsString());
            back->LoadFromStream(in);
            ASSERT_EQ(back->IOResult, 0);
            EXPECT_EQ(numberedTexts(*back), before) << saved.AsString();
        }
    }
}

namespace {

// What a paragraph shows: its text with the engine's number in front.
std::vector<std::string> shownTexts(const TWPRTFText& t) {
    std::vector<std::string> v;
    for (PTParagraph p = t.FirstPar; p; p = p->Next) {
        std::string s;
        for (PTLine l = p->FirstLine; l; l = l->Next) s += l->Str();
        if (!s.empty() || p->Next) v.push_back(s);
    }
    return v;
}

}  // namespace

// A level without a number style (headings of other programs' RTF carry outline levels)
// shows no number in the editor, and none on the page or after reading the page back.
TEST(NumberingRoundTrip, LevelsWithoutANumberStyleGetNoNumberOnAPage) {
    struct Case {
        const char* Name;
        std::string Rtf;
        std::vector<std::uint8_t> Numbering;   // set after loading when not empty
        std::vector<std::string> Shown;
    };
    const Case cases[] = {
        {"outline levels of headings",
         "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\outlinelevel0 Head\\par\\pard Body\\par"
         "\\pard\\outlinelevel1 Sub\\par\\pard end\\par}",
         {},
         {"Head", "Body", "Sub", "end"}},
        {"a heading's level after a list", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}a\\par b\\par Head\\par x\\par}",
         {0x61, 0x61, 0x01, 0x00},
         {"1.\ta", "2.\tb", "Head", "x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto t = newText();
        t->TextLoadFormat = "RTF";
        TMemoryStream rtf(c.Rtf);
        t->LoadFromStream(rtf);
        ASSERT_EQ(t->IOResult, 0);
        PTParagraph p = t->FirstPar;
        for (const std::uint8_t n : c.Numbering) {
            ASSERT_NE(p, nullptr);
            p->Numbering = n;
            p = p->Next;
        }
        t->UpdateNumbering();
        ASSERT_EQ(shownTexts(*t), c.Shown);
        t->TextSaveFormat = "HTML";
        TMemoryStream saved;
        t->SaveToStream(saved);
        const std::string page = saved.AsString();
        auto back = newText();
        back->TextLoadFormat = "HTML";
        TMemoryStream in(page);
        back->LoadFromStream(in);
        ASSERT_EQ(back->IOResult, 0);
        back->UpdateNumbering();
        EXPECT_EQ(shownTexts(*back), c.Shown) << page;
    }
}
