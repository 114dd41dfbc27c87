// The string-list view of a text: paragraphs as strings, loading and saving through the
// text's frame, and one reformat per update.
#include <memory>
#include <string>
#include <vector>

#include "EditTestSupport.h"
#include "LayoutFixture.h"
#include "engine/WPRtfIO.h"
#include "engine/WPRtfStrings.h"
#include "formats/WPRegister.h"
#include "formats/Wpread2.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/testing/TestSupport.h"

namespace {

// Stands in for a reader of a formatted format: the text it reads comes out bold.
class BoldReader : public TWPTextReader {
public:
    int ReadText(TStream* stream, PTParagraph& first) override {
        const int r = TWPTextReader::ReadText(stream, first);
        for (PTParagraph p = first; p; p = p->Next)
            for (PTLine l = p->FirstLine; l; l = l->Next)
                for (int i = 0; l->Attrs && i < l->Length; ++i) l->Attrs[i].Style |= afsBold;
        return r;
    }
};

class StringsView : public testing::Test {
protected:
    std::unique_ptr<TWPRTFTextIo> T = TWPRTFText::Create<TWPRTFTextIo>();
    TWPRtfStrings L{T.get()};
    TWPFormatClassNames Standard;

    void SetUp() override {
        WPRegisterAllClasses();
        Standard = WPFormatClasses;
    }
    void TearDown() override { WPFormatClasses = Standard; }
};

TEST_F(StringsView, ParagraphsAreTheStrings) {
    EXPECT_EQ(L.Count(), 0);   // one empty paragraph
    makeDoc(*T, "x");
    EXPECT_EQ(L.Count(), 1);
    makeDoc(*T, "one|two|three\nsecond");
    EXPECT_EQ(L.Count(), 2);
    EXPECT_EQ(L.Strings(0), "onetwothree");
    EXPECT_EQ(L.Strings(1), "second");
    EXPECT_EQ(L.IndexOf("SECOND"), 1);

    L.SetStrings(0, "first");
    L.SetStrings(7, "last");   // beyond the end: the last paragraph
    L.Insert(0, "zero");
    L.Add("end");
    EXPECT_EQ(parTexts(*T), (std::vector<std::string>{"zero", "first", "last", "end"}));
    L.Delete(1);
    EXPECT_EQ(L.Text(), "zero\r\nlast\r\nend\r\n");
    expectChainSound(T->FirstPar, true);

    // The empty document takes the first string; an empty string there still counts 0.
    L.Clear();
    EXPECT_TRUE(T->IsEmpty());
    L.Add("");
    EXPECT_EQ(L.Count(), 0);
    L.Add("a");
    L.Add("");
    EXPECT_EQ(L.Count(), 2);
}

// Setting Text or assigning a list makes one paragraph per string, empty strings before the
// first non-empty one included; a line end at the very end adds no string. Text read back
// and set again gives the same strings.
TEST_F(StringsView, TextAndAssignKeepEveryEmptyString) {
    const struct {
        const char* text;
        std::vector<std::string> pars;
    } cases[] = {
        {"\r\nb", {"", "b"}},
        {"\n\na\n", {"", "", "a"}},
        {"\r\n\rb\r\n\r\nc", {"", "", "b", "", "c"}},
        {"\r\n\r\n", {"", ""}},
        {"a\r\n\r\n", {"a", ""}},
        {"a\rb\nc", {"a", "b", "c"}},
        {"\r\n", {""}},   // one empty string is the empty document
        {"", {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        makeDoc(*T, "old\ntext");
        L.SetText(c.text);
        EXPECT_EQ(parTexts(*T), c.pars);
        expectChainSound(T->FirstPar, true);
        const std::string text = L.Text();
        const int count = L.Count();
        L.SetText(text);
        EXPECT_EQ(L.Text(), text);
        EXPECT_EQ(L.Count(), count);

        TStringList list;
        list.SetText(c.text);
        makeDoc(*T, "old");
        L.Assign(&list);
        EXPECT_EQ(parTexts(*T), c.pars);
        EXPECT_EQ(L.Count(), list.Count() == 1 && list.Strings(0).empty() ? 0 : list.Count());
    }
}

TEST_F(StringsView, SavingWritesPlainTextThroughTheFrame) {
    makeDoc(*T, "a\nb", "b\n.");
    TMemoryStream s;
    L.SaveToStream(s);
    EXPECT_EQ(s.AsString(), std::string("a\r\nb\0", 5));
    EXPECT_EQ(T->IOResult, 0);

    // A short write is an error, never a saved file.
    TLimitedStream shortStream(2);
    EXPECT_THROW(L.SaveToStream(shortStream), EWriteError);
    EXPECT_EQ(T->IOResult, 5);
}

TEST_F(StringsView, FileSavesKeepTheClosingNulAndLoadBack) {
    wptest::TempDir dir;
    makeDoc(*T, "one\ntwo", "bbb\n...");
    L.SaveToFile(dir.file("x.txt"));
    EXPECT_EQ(wptest::readFile(dir.file("x.txt")), std::string("one\r\ntwo\0", 9));
    makeDoc(*T, "other");
    L.LoadFromFile(dir.file("x.txt"));
    EXPECT_EQ(T->IOResult, 0);
    EXPECT_EQ(parTexts(*T), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(docStyles(*T), "...\n...");   // plain text keeps no formatting
}

TEST_F(StringsView, LoadingLooksAtTheStream) {
    RegisterTextReaderClass("TBoldTestReader", [] { return std::make_unique<BoldReader>(); });
    WPFormatClasses.RTFReader = "TBoldTestReader";
    T->TextLoadFormat = "ANSI";
    TMemoryStream rtf(std::string("{\\rtf1 bold}"));
    L.LoadFromStream(rtf);
    EXPECT_EQ(T->IOResult, 0);
    EXPECT_EQ(docStyles(*T), std::string(12, 'b'));
    EXPECT_EQ(T->TextLoadFormat, "ANSI");
}

TEST_F(StringsView, AFailedLoadIsReportedNotRaised) {
    WPFormatClasses.RTFReader = "TNoSuchReader";
    makeDoc(*T, "old");
    T->TextLoadFormat = "HTML";
    TMemoryStream rtf(std::string("{\\rtf1 x}"));
    EXPECT_NO_THROW(L.LoadFromStream(rtf));
    EXPECT_EQ(T->IOResult, 5);
    EXPECT_EQ(T->TextLoadFormat, "HTML");
    EXPECT_TRUE(T->IsEmpty());
}

class StringsViewLayout : public LayoutFixture {};

TEST_F(StringsViewLayout, AddsWithinOneUpdateReformatOnce) {
    Build({"start"});
    TWPRtfStrings lines(T.get());
    int reformats = 0;
    T->OnCaretPosChanged = [&](TObject*) { ++reformats; };
    {
        TStringsUpdate update(lines);
        lines.Add("one");
        lines.Add("two two two two two two");
        lines.Add("three");
        EXPECT_EQ(reformats, 0);
        EXPECT_TRUE(T->UpdateLock);
    }
    EXPECT_FALSE(T->UpdateLock);
    EXPECT_GE(reformats, 1);
    const int once = reformats;
    // The same three without an update reformat three times.
    reformats = 0;
    lines.Add("a");
    lines.Add("b");
    lines.Add("c");
    EXPECT_EQ(reformats, 3 * once);
    // Everything added was laid out: the long paragraph is wrapped.
    EXPECT_GT(LineCount(parAt(T->FirstPar, 2)), 1);
    for (PTParagraph p = T->FirstPar; p; p = p->Next) EXPECT_FALSE(p->Flags & parNeedsReformat);
}

}  // namespace
