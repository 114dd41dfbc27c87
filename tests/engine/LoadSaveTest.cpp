#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "formats/WPRegister.h"
#include "engine/WPObj.h"
#include "engine/WPRtfIO.h"
#include "formats/Wpread2.h"
#include "formats/Wpwrite2.h"
#include "platform/core/Filer.h"
#include "platform/testing/TestSupport.h"

namespace {

using namespace std::string_literals;

// The readers and writers these tests stand in for the RTF and HTML formats: they read
// and write plain text and note which class ran.
std::vector<std::string> ran;
// Called after the plain-text reading is done but before the reader returns, so a test can look at
// the text in mid-load, throw with paragraphs already read, or change the reader's result.
std::function<void(TWPTextReader&, TWPRTFTextIo&)> duringRead;

// Logs its tag before it reads, so a load that fails later still shows which class was chosen. The
// cast requires Document to be a TWPRTFTextIo, as the texts in these tests are.
class TaggedReader : public TWPTextReader {
public:
    explicit TaggedReader(std::string tag) : FTag(std::move(tag)) {}
    int ReadText(TStream* stream, PTParagraph& first) override {
        ran.push_back(FTag);
        const int r = TWPTextReader::ReadText(stream, first);
        if (duringRead) duringRead(*this, *static_cast<TWPRTFTextIo*>(Document));
        return r;
    }

private:
    std::string FTag;
};

// Called before each paragraph end is written. Zero lets the writing go on; any other value is
// returned to the caller as the writer's error, and the paragraph end is not written.
std::function<std::uint8_t(TWPTextWriter&)> duringWrite;

class TaggedWriter : public TWPTextWriter {
public:
    explicit TaggedWriter(std::string tag) : FTag(std::move(tag)) {}
    std::uint8_t WriteHeader(TStream* stream) override {
        ran.push_back(FTag);
        TWPTextWriter::WriteHeader(stream);
        return WriteBytes("[" + FTag + "]");
    }
    std::uint8_t WriteParEnd() override {
        if (duringWrite)
            if (const std::uint8_t r = duringWrite(*this)) return r;
        return TWPTextWriter::WriteParEnd();
    }

private:
    std::string FTag;
};

// Gives each test the tagged classes. WPFormatClasses is global, so the names found at the start
// are kept in standard and restored in TearDown; the registered classes themselves stay
// registered.
class LoadSave : public testing::Test {
protected:
    void SetUp() override {
        WPRegisterAllClasses();
        // Must come before the assignment below, or TearDown would restore the test names and
        // later tests would run with the wrong classes.
        standard = WPFormatClasses;
        for (const char* tag : {"TTestRtfReader", "TTestHtmlReader", "TTestTextReader"})
            RegisterTextReaderClass(tag, [tag] { return std::make_unique<TaggedReader>(tag); });
        for (const char* tag : {"TTestRtfWriter", "TTestHtmlWriter", "TTestTextWriter"})
            RegisterTextWriterClass(tag, [tag] { return std::make_unique<TaggedWriter>(tag); });
        // Writers come first, then readers, both in the order text, RTF, HTML. All are strings, so
        // two swapped names would compile and merely choose the wrong class.
        WPFormatClasses = {"TTestTextWriter", "TTestRtfWriter", "TTestHtmlWriter",
                           "TTestTextReader", "TTestRtfReader", "TTestHtmlReader"};
        // The log and both hooks are globals too. A hook left over from an earlier test would
        // throw or fail in this one.
        ran.clear();
        duringRead = nullptr;
        duringWrite = nullptr;
    }
    void TearDown() override { WPFormatClasses = standard; }

    std::unique_ptr<TWPRTFTextIo> text() { return TWPRTFText::Create<TWPRTFTextIo>(); }
    // Clears the text before loading, because a load into a text with content inserts at the
    // cursor instead. Returns the tag of the last reader that ran, or an empty string if none did.
    std::string loadedBy(TWPRTFTextIo& t, const std::string& bytes) {
        TMemoryStream s(bytes);
        ran.clear();
        t.Clear();
        t.LoadFromStream(s);
        return ran.empty() ? "" : ran.back();
    }
    // Returns the bytes exactly as written to the stream, including the NUL that a stream save
    // puts at the end.
    std::string saved(TWPRTFTextIo& t) {
        TMemoryStream s;
        t.SaveToStream(s);
        return s.AsString();
    }

    TWPFormatClassNames standard;
};

std::string pad(std::size_t n) { return std::string(n, 'x'); }

TEST_F(LoadSave, TheFirstBytesChooseTheReader) {
    // The RTF mark is matched in lower case and may follow blanks or control bytes, but no other
    // text. HTML is recognised by a known bare tag in any case, so an attribute or a blank inside
    // the brackets spoils the match. A NUL ends the search. The two padded cases find its reach:
    // 1994 + 6 bytes end at 2000 and are seen, 1995 + 6 end at 2001 and are not.
    const struct {
        std::string bytes;
        const char* reader;
    } cases[] = {
        {" \r\n\t{\\rtf1\\ansi x}", "TTestRtfReader"},
        {"\x08{\\rtf1", "TTestRtfReader"},
        {"{\\RTF1 x}", "TTestTextReader"},
        {"{\\rt", "TTestTextReader"},
        {"x{\\rtf1", "TTestTextReader"},
        {"<HTML><P>", "TTestHtmlReader"},
        {"text <P> more", "TTestHtmlReader"},
        {"<br>", "TTestHtmlReader"},
        {"<Title>", "TTestHtmlReader"},
        {"<BODY>", "TTestHtmlReader"},
        {"<h1>", "TTestHtmlReader"},
        {"<b>", "TTestHtmlReader"},
        {"<body bgcolor=red>", "TTestTextReader"},
        {"<html >", "TTestTextReader"},
        {"<h1\r>", "TTestTextReader"},
        {"<<p>", "TTestTextReader"},
        {"<><i></p>", "TTestTextReader"},
        {"<abcdefgh>", "TTestTextReader"},
        {"<abcdefghi><p>", "TTestHtmlReader"},
        {"\0<html>"s, "TTestTextReader"},
        {"a\0<p>"s, "TTestTextReader"},
        {pad(1994) + "<html>", "TTestHtmlReader"},
        {pad(1995) + "<html>", "TTestTextReader"},
        {"{\\rtf1 <html>}", "TTestRtfReader"},
        {"", "TTestTextReader"},
    };
    auto t = text();
    // For a stream, which has no file name, "AUTO" and an empty format mean the same: look at the
    // bytes.
    for (const char* format : {"AUTO", ""}) {
        t->TextLoadFormat = format;
        for (const auto& c : cases) EXPECT_EQ(loadedBy(*t, c.bytes), c.reader) << testing::PrintToString(c.bytes);
    }
}

TEST_F(LoadSave, TheFormatNameChoosesTheReader) {
    // A format given by name wins over the bytes, in any letter case. An unknown name such as
    // "XYZ" falls back to the plain-text reader, even when the bytes are RTF.
    const struct {
        const char* format;
        const char* bytes;
        const char* reader;
    } cases[] = {
        {"ANSI", "{\\rtf1 x}", "TTestTextReader"}, {"XYZ", "{\\rtf1 x}", "TTestTextReader"},
        {"rtf", "<p>", "TTestRtfReader"},          {"Html", "plain", "TTestHtmlReader"},
        {"ansi", "<p>", "TTestTextReader"},
    };
    auto t = text();
    for (const auto& c : cases) {
        t->TextLoadFormat = c.format;
        EXPECT_EQ(loadedBy(*t, c.bytes), c.reader) << c.format;
    }
}

TEST_F(LoadSave, TheSniffReadsFromWhereTheStreamStands) {
    auto t = text();
    TMemoryStream s("skip<p>\rline");
    // Skips "skip". The test needs both halves: the tag is looked for from here on, and the stream
    // is put back here afterwards, since the reader still gets the "<p>" that was inspected.
    s.SetPosition(4);
    t->LoadFromStream(s);
    EXPECT_EQ(ran, std::vector<std::string>{"TTestHtmlReader"});
    EXPECT_EQ(chainText(t->FirstPar), (Doc{{"<p>"}, {"line"}}));
}

TEST_F(LoadSave, AFileExtensionChoosesOnlyWithAuto) {
    wptest::TempDir dir;
    // With "AUTO" a known extension decides and the bytes are ignored; "x.xyz" is unknown, so its
    // bytes are inspected. An empty format skips the extension, unlike for "AUTO". In "x.dir/page"
    // the dot belongs to the directory and gives no extension.
    const struct {
        const char* name;
        const char* format;
        const char* bytes;
        const char* reader;
    } cases[] = {
        {"x.htm", "AUTO", "{\\rtf1 x}", "TTestHtmlReader"}, {"x.htm", "", "{\\rtf1 x}", "TTestRtfReader"},
        {"x.Html", "auto", "plain", "TTestHtmlReader"},     {"x.RTF", "AUTO", "<p>", "TTestRtfReader"},
        {"x.doc", "AUTO", "<p>", "TTestRtfReader"},         {"x.txt", "AUTO", "<p>", "TTestTextReader"},
        {"x.xyz", "AUTO", "<p>", "TTestHtmlReader"},        {"x.rtf", "ANSI", "<p>", "TTestTextReader"},
        {"x.dir/page", "AUTO", "<p>", "TTestHtmlReader"},
    };
    auto t = text();
    for (const auto& c : cases) {
        std::filesystem::create_directories(std::filesystem::path(dir.file(c.name)).parent_path());
        wptest::writeFile(dir.file(c.name), c.bytes);
        t->TextLoadFormat = c.format;
        t->Clear();
        ran.clear();
        t->LoadFromFile(dir.file(c.name));
        EXPECT_EQ(ran, std::vector<std::string>{c.reader}) << c.name << " " << c.format;
        // The extension is set for the duration of the load only. If it stayed, a later load from
        // a stream would be judged by the name of this file.
        EXPECT_EQ(t->FileExtension, "");
        EXPECT_EQ(t->IOResult, 0);
    }
    // The last file in the table was "x.dir/page", so the remembered extension is empty. The next
    // load shows that it is stored in upper case with its dot.
    EXPECT_EQ(t->Header.LastExtension, "");
    t->LoadFromFile(dir.file("x.Html"));
    EXPECT_EQ(t->Header.LastExtension, ".HTML");
}

TEST_F(LoadSave, AnUnregisteredClassRaisesWithItsName) {
    auto t = text();
    // The name is looked up when the load runs, so a wrong one shows up only here. This error is
    // passed on to the caller, while an exception from a running reader is turned into a result
    // code.
    WPFormatClasses.HTMLReader = "TNoSuchReader";
    TMemoryStream s("<p>");
    try {
        t->LoadFromStream(s);
        ADD_FAILURE() << "no exception";
    } catch (const EClassNotFound& e) {
        EXPECT_EQ(e.Message(), "Text-Reader class not found TNoSuchReader");
    }
    EXPECT_EQ(t->IOResult, 5);

    WPFormatClasses.RTFWriter = "TNoSuchWriter";
    setDoc(*t, {{"a"}});
    // For "AUTO" the rich text leads to the RTF writer, whose name is wrong. "XYZ" leads to no
    // class at all, so the message ends with an empty name; saving does not fall back to plain
    // text as loading does.
    for (const auto& [format, message] : {std::pair{"AUTO", "Text-Writer class not found TNoSuchWriter"},
                                          std::pair{"XYZ", "Text-Writer class not found "}}) {
        t->TextSaveFormat = format;
        TMemoryStream out;
        try {
            t->SaveToStream(out);
            ADD_FAILURE() << "no exception";
        } catch (const EClassNotFound& e) {
            EXPECT_EQ(e.Message(), message);
        }
        // The writer is created before anything goes out, so the failed save leaves the stream
        // empty.
        EXPECT_EQ(out.Size(), 0);
        EXPECT_EQ(t->IOResult, 5);
    }
}

TEST_F(LoadSave, TheFormatAndTheTextChooseTheWriter) {
    auto t = text();
    // With "AUTO" or no format, an empty text or one held as plain text goes to the text writer
    // and anything else to the RTF writer. A named format overrides both conditions.
    const struct {
        const char* format;
        bool empty;
        bool plain;
        const char* out;
    } cases[] = {
        {"AUTO", true, false, "[TTestTextWriter]\0"},
        {"", true, false, "[TTestTextWriter]\0"},
        {"AUTO", false, false, "[TTestRtfWriter]a\0"},
        {"", false, false, "[TTestRtfWriter]a\0"},
        {"AUTO", false, true, "[TTestTextWriter]a\0"},
        {"rtf", true, false, "[TTestRtfWriter]\0"},
        {"html", false, false, "[TTestHtmlWriter]a\0"},
        {"HTML", false, true, "[TTestHtmlWriter]a\0"},
        {"Ansi", false, false, "[TTestTextWriter]a\0"},
    };
    for (const auto& c : cases) {
        t->SetMemoryFormat(c.plain ? fmPlainText : fmRichText);
        setDoc(*t, {{c.empty ? "" : "a"}});
        t->TextSaveFormat = c.format;
        // The length stops at the first NUL, and the one added takes that NUL in as well:
        // "[TTestTextWriter]" has 17 characters, so 18 bytes are expected.
        const std::string expected(c.out, std::char_traits<char>::length(c.out) + 1);
        EXPECT_EQ(saved(*t), expected) << c.format << c.empty << c.plain;
        EXPECT_EQ(t->IOResult, 0);
    }
}

TEST_F(LoadSave, PlainTextRoundTripsThroughTheFrame) {
    // The real plain-text classes, chosen by name.
    WPFormatClasses = standard;
    auto t = text();
    t->TextLoadFormat = "ANSI";
    t->TextSaveFormat = "ANSI";
    TMemoryStream in("one\r\ntwo\nthree\r\0after"s);
    t->LoadFromStream(in);
    // The NUL at index 15 ends the text and is consumed, so the stream stands at 16, on "after". A
    // caller can go on reading its own data from there.
    EXPECT_EQ(in.Position(), 16);
    // CR LF, a lone LF and a lone CR each end one paragraph. The CR before the NUL therefore
    // leaves an empty last paragraph, and saving writes all three ends as CR LF.
    EXPECT_EQ(chainText(t->FirstPar), (Doc{{"one"}, {"two"}, {"three"}, {""}}));
    EXPECT_EQ(saved(*t), "one\r\ntwo\r\nthree\r\n\0"s);
    t->Header.StoreOptions = soNoNULLChar;
    EXPECT_EQ(saved(*t), "one\r\ntwo\r\nthree\r\n");
}

TEST_F(LoadSave, LoadingIntoAnEmptyText) {
    auto t = text();
    int undoSaves = 0;
    t->SaveForUNDO = [&](TObject*) { ++undoSaves; };
    // A load into an empty text also replaces its document properties, so this title must be gone
    // afterwards.
    t->Header.Title = "old";
    // While the reader runs, the result stands at 6 and is replaced when the load ends. Updates
    // are locked and colour matching is off; the checks after the load show that both are set
    // back.
    duringRead = [](TWPTextReader&, TWPRTFTextIo& doc) {
        EXPECT_EQ(doc.IOResult, 6);
        EXPECT_TRUE(doc.UpdateLock);
        EXPECT_TRUE(doc.Header.NoColorMatching);
    };
    TMemoryStream s("ab\rcde");
    t->LoadFromStream(s);
    EXPECT_EQ(t->IOResult, 0);
    EXPECT_EQ(chainText(t->FirstPar), (Doc{{"ab"}, {"cde"}}));
    EXPECT_EQ(t->Header.Title, "");
    EXPECT_FALSE(t->UpdateLock);
    EXPECT_FALSE(t->Header.NoColorMatching);
    EXPECT_EQ(undoSaves, 1);
    // The cursor goes to the end of the text.
    EXPECT_EQ(t->CursorPar, t->FirstPar->Next);
    EXPECT_EQ(t->CursorPos, 3);
    expectChainSound(t->FirstPar, true);

    // Unless it is asked to stay, once.
    t->Clear();
    // The flag applies to one load and is cleared by it, so a caller that wants the cursor kept
    // again has to set it again.
    t->KeepCursorAfterLoad = true;
    TMemoryStream s2("xy\rz");
    t->LoadFromStream(s2);
    EXPECT_EQ(t->CursorPar, t->FirstPar);
    EXPECT_EQ(t->CursorPos, 0);
    EXPECT_FALSE(t->KeepCursorAfterLoad);
}

// A stream that is no memory stream, as a file is, counting its reads.
class CountingStream : public TStream {
public:
    explicit CountingStream(std::string bytes) : FData(std::move(bytes)) {}
    std::int64_t Read(void* buffer, std::int64_t count) override {
        ++reads;
        // Reads what is left up to count. At the end, or after a seek beyond it, the remainder is
        // zero or negative and is clamped to 0, so the copy does nothing and the caller sees the
        // end of the stream.
        const std::int64_t n = std::clamp<std::int64_t>(static_cast<std::int64_t>(FData.size()) - FPos, 0, count);
        std::memcpy(buffer, FData.data() + FPos, static_cast<std::size_t>(n));
        FPos += n;
        return n;
    }
    std::int64_t Write(const void*, std::int64_t) override { return 0; }
    // Stops at zero but not at the end, so the position may lie beyond the data; Read copes with
    // that.
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
        ++seeks;
        const std::int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? FPos : static_cast<std::int64_t>(FData.size());
        return FPos = std::max<std::int64_t>(0, base + offset);
    }
    int reads = 0;
    int seeks = 0;

private:
    std::string FData;
    std::int64_t FPos = 0;
};

TEST_F(LoadSave, SmallStreamsAreCopiedAndLeftWhereTheReaderStopped) {
    WPFormatClasses = standard;
    // 600000 bytes is the largest stream that is copied into memory first; one byte more is read
    // directly. Both sizes must behave alike to the caller.
    for (const std::size_t size : {std::size_t(600000), std::size_t(600001)}) {
        auto t = text();
        t->TextLoadFormat = "ANSI";
        std::string bytes = pad(size);
        // The reader stops after this NUL at 300001, well before the end. With a copy, the whole
        // source has been read by then, so it must be moved back to where the reader stopped.
        bytes[300000] = 0;
        CountingStream s(bytes);
        t->LoadFromStream(s);
        EXPECT_EQ(s.Position(), 300001) << size;
        // A copy takes the stream in a few large reads; reading it directly takes one read
        // per input buffer up to the NUL, and no seek for each of them.
        const int buffers = 300001 / TWPCustomTextReader::InBufferSize;
        // Compares two conditions, so it tests both directions: the direct read needs at least one
        // read per buffer, and the copied stream must stay below that number.
        EXPECT_EQ(s.reads >= buffers, size > 600000) << size << " " << s.reads;
        if (size > 600000) { EXPECT_LT(s.seeks, 10) << s.seeks; }
    }
}

TEST_F(LoadSave, AFailingReaderNeverRaisesOutOfALoad) {
    auto t = text();
    std::vector<int> gauge;
    t->OnSetGaugeValue = [&](TObject*, int v) { gauge.push_back(v); };
    // The exception comes after the plain reader has already built its paragraphs, so the load has
    // something to throw away.
    duringRead = [](TWPTextReader&, TWPRTFTextIo&) { throw Exception("broken"); };
    TMemoryStream s("abc\rdef");
    // The load swallows the exception and reports it as result 5. A caller who checks nothing but
    // exceptions would take this for a success.
    EXPECT_NO_THROW(t->LoadFromStream(s));
    EXPECT_EQ(t->IOResult, 5);
    EXPECT_TRUE(t->IsEmpty()) << "a text that was empty is cleared";
    // The progress level opened for the load must be closed on the failure path too, and the gauge
    // set back to 0, or the display would stay half way.
    EXPECT_EQ(t->ProgressStack, nullptr);
    EXPECT_EQ(gauge.back(), 0);
    EXPECT_FALSE(t->UpdateLock);

    // A reader whose creation fails is a failed load too.
    RegisterTextReaderClass("TBrokenReader", []() -> std::unique_ptr<TWPCustomTextReader> { throw std::bad_alloc(); });
    WPFormatClasses.TextReader = "TBrokenReader";
    TMemoryStream s1("abc");
    EXPECT_NO_THROW(t->LoadFromStream(s1));
    EXPECT_EQ(t->IOResult, 5);
    EXPECT_TRUE(t->IsEmpty());
    // The working reader is needed again: the next load has to reach the hook, which sets the
    // reader's result without throwing.
    WPFormatClasses.TextReader = "TTestTextReader";

    // The reader's own result is the load's result.
    duringRead = [](TWPTextReader& r, TWPRTFTextIo&) { r.Result = 3; };
    TMemoryStream s2("abc");
    t->LoadFromStream(s2);
    EXPECT_EQ(t->IOResult, 3);

    // Through "Data" the failure clears the text and passes on.
    WPFormatClasses.RTFReader = "TTestRtfReader";
    duringRead = [](TWPTextReader&, TWPRTFTextIo&) { throw Exception("broken"); };
    TMemoryStream s3("abc");
    gauge.clear();
    // ReadData uses the RTF reader whatever the bytes are, hence the name set above. It lets the
    // exception through, yet has to clear the text, unlock updates and close the progress level
    // before doing so.
    EXPECT_THROW(t->ReadData(s3), Exception);
    EXPECT_TRUE(t->IsEmpty());
    EXPECT_FALSE(t->UpdateLock);
    EXPECT_EQ(t->ProgressStack, nullptr) << "no gauge is left half way";
    EXPECT_EQ(gauge.back(), 0);
}

TEST_F(LoadSave, ReadFromStreamWithoutStreamOrReaderLeavesTheText) {
    auto t = text();
    setDoc(*t, {{"keep"}});
    TWPTextReader r;
    TMemoryStream s("x");
    t->ReadFromStream(nullptr, &r);
    // The result is set to 6 at the start and stays there when the stream or the reader is null,
    // so a call that did nothing is not mistaken for a finished load.
    EXPECT_EQ(t->IOResult, 6);
    t->ReadFromStream(&s, nullptr);
    EXPECT_EQ(t->IOResult, 6);
    EXPECT_EQ(chainText(t->FirstPar), (Doc{{"keep"}}));
}

// A reader that also builds a header chain, as the RTF reader does.
class HeaderReader : public TWPTextReader {
public:
    // The header is built in the reader's own HeaderChain, not in the document, so the load can
    // still drop it if the body is refused.
    int ReadText(TStream* stream, PTParagraph& first) override {
        const int r = TWPTextReader::ReadText(stream, first);
        Document->InsertParagraphAfter(HeaderChain, 10);
        setLineText(*Document, HeaderChain->FirstLine, "head");
        return r;
    }
};

TEST_F(LoadSave, TheReadersHeaderGoesOnlyIntoAnAcceptedBody) {
    RegisterTextReaderClass("THeaderReader", [] { return std::make_unique<HeaderReader>(); });
    WPFormatClasses.TextReader = "THeaderReader";
    {
        // The text has a header but no body, so it counts as empty and the load replaces the old
        // header with the reader's. The reader built no footer, so none appears.
        auto t = text();
        t->InsertParagraphAfter(t->HeaderPar, 10);
        setLineText(*t, t->HeaderPar->FirstLine, "old header");
        TMemoryStream s("body");
        t->LoadFromStream(s);
        ASSERT_NE(t->HeaderPar, nullptr);
        EXPECT_EQ(chainText(t->HeaderPar), (Doc{{"head"}}));
        EXPECT_EQ(t->FooterPar, nullptr);
    }
    {
        // Refused: the text is cleared and the reader's header freed.
        auto t = text();
        // The callback can turn the load down after the reader has finished, by setting doIt to
        // false. At that point the reader's header has not reached the text yet.
        t->OnBeforePasteEvent = [](TObject*, bool& doIt, PTParagraph) { doIt = false; };
        TMemoryStream s("body");
        t->LoadFromStream(s);
        EXPECT_TRUE(t->IsEmpty());
        EXPECT_EQ(t->HeaderPar, nullptr);
    }
    {
        // Read into an empty header being edited: the body and its header chain stay.
        auto t = text();
        setDoc(*t, {{"the body"}});
        t->Header.Title = "title";
        t->Header.Subject = "subject";
        t->Header.Comment = "comment";
        // Part 1 makes the page header the current text: FirstPar now leads to the header's
        // paragraphs, and the body is set aside until SetTextPart(0). A load now must treat the
        // empty header as the target, not the whole document.
        t->SetTextPart(1);
        TMemoryStream s("in header");
        t->LoadFromStream(s);
        EXPECT_EQ(chainText(t->FirstPar), (Doc{{"in header"}}));
        // The document's own properties belong to the body.
        EXPECT_EQ(t->Header.Title + t->Header.Subject + t->Header.Comment, "titlesubjectcomment");
        t->SetTextPart(0);
        EXPECT_EQ(chainText(t->FirstPar), (Doc{{"the body"}}));
    }
}

// Refusing or failing a load into an empty header empties only that header: the body,
// the page header record and the other chains stay.
TEST_F(LoadSave, ARefusedOrFailedLoadIntoAnEmptyHeaderKeepsTheBody) {
    // Two ways to make the load come to nothing: the callback refuses it after reading, or the
    // reader throws. Both must end in the same state.
    const std::function<void(TWPRTFTextIo&)> spoil[] = {
        [](TWPRTFTextIo& t) { t.OnBeforePasteEvent = [](TObject*, bool& doIt, PTParagraph) { doIt = false; }; },
        [](TWPRTFTextIo&) { duringRead = [](TWPTextReader&, TWPRTFTextIo&) { throw Exception("broken"); }; },
    };
    for (std::size_t i = 0; i < std::size(spoil); ++i) {
        SCOPED_TRACE(i);
        // The second entry sets this global rather than something on the text, so it is cleared at
        // the start of each pass.
        duringRead = nullptr;
        auto t = text();
        setDoc(*t, {{"the body"}, {"second"}});
        t->InsertParagraphAfter(t->FooterPar, 10);
        setLineText(*t, t->FooterPar->FirstLine, "the footer");
        t->SetTextPart(1);
        spoil[i](*t);
        TMemoryStream s("in header");
        EXPECT_NO_THROW(t->LoadFromStream(s));
        EXPECT_EQ(t->TextPart, 1);
        EXPECT_TRUE(t->IsEmpty());
        // The header's old paragraphs may be gone after the failure, so the cursor must have been
        // moved to the first line of what is there now.
        ASSERT_NE(t->CursorPar, nullptr);
        EXPECT_EQ(t->CursorPar, t->FirstPar);
        EXPECT_EQ(t->CursorLine, t->FirstPar->FirstLine);
        t->SetTextPart(0);
        EXPECT_EQ(chainText(t->FirstPar), (Doc{{"the body"}, {"second"}}));
        EXPECT_EQ(chainText(t->FooterPar), (Doc{{"the footer"}}));
        ASSERT_NE(t->HeaderPar, nullptr);
        // The header is emptied, not removed: it keeps one paragraph with an empty line.
        EXPECT_EQ(chainText(t->HeaderPar), (Doc{{""}}));
    }
}

TEST_F(LoadSave, LoadingIntoATextInsertsAtTheCursor) {
    auto t = text();
    setDoc(*t, {{"abcd"}});
    t->CursorPos = 2;
    // "X" joins the part before the cursor and "Y" the part after it, so "abcd" split at 2 becomes
    // "abX" and "Ycd". The load adds one paragraph, not two.
    TMemoryStream s("X\rY");
    t->TextLoadFormat = "ANSI";
    t->LoadFromStream(s);
    EXPECT_EQ(t->IOResult, 0);
    EXPECT_EQ(chainText(t->FirstPar).size(), 2u);
    int absPos, lineNo, posInPar, parNo;
    std::string all;
    for (PTParagraph p = t->FirstPar; p; p = p->Next) {
        // Joins the lines of a paragraph, so the check does not depend on how the inserted text is
        // divided into lines.
        for (PTLine l = p->FirstLine; l; l = l->Next) all += l->Str();
        all += "|";
    }
    EXPECT_EQ(all, "abX|Ycd|");
    t->GetCursorPosition(absPos, lineNo, posInPar, parNo);
    EXPECT_EQ(parNo, 1);
    EXPECT_EQ(posInPar, 1) << "the cursor ends after the inserted text";
}

TEST_F(LoadSave, ARefusedInsertionChangesNothing) {
    for (const bool protect : {true, false}) {
        auto t = text();
        setDoc(*t, {{"abcd"}});
        if (protect) {
            t->ProtectedProp = ppProtected;
            // Runs to 4 inclusive: index 4 is the attribute entry after the last of the four
            // characters. The insertion point at 2 lies between protected characters.
            for (int i = 0; i <= 4; ++i) t->FirstPar->FirstLine->Attrs[i].Style |= afsProtected;
        } else {
            t->OnBeforePasteEvent = [](TObject*, bool& doIt, PTParagraph) { doIt = false; };
        }
        t->CursorPos = 2;
        TMemoryStream s("X\rY");
        t->LoadFromStream(s);
        EXPECT_EQ(chainText(t->FirstPar), (Doc{{"abcd"}})) << protect;
    }
}

TEST_F(LoadSave, AnInsertionWithAnUndoKindIsUndoneAsOne) {
    auto t = text();
    setDoc(*t, {{"abcd"}, {"ef"}});
    t->EditOptions |= wpActivateUndo;
    // With a kind set here, the insertion is recorded for undo. One Undo must then remove the
    // added paragraphs and rejoin "ab" and "cd".
    t->InsertUndoKind = 12;
    t->CursorPos = 2;
    TMemoryStream s("X\rY\rZ");
    t->TextLoadFormat = "ANSI";
    t->LoadFromStream(s);
    // The text is now "abX", "Y", "Zcd" and "ef": two paragraphs more than before.
    ASSERT_EQ(chainText(t->FirstPar).size(), 4u);
    t->Undo();
    std::string all;
    for (PTParagraph p = t->FirstPar; p; p = p->Next) {
        for (PTLine l = p->FirstLine; l; l = l->Next) all += l->Str();
        all += "|";
    }
    EXPECT_EQ(all, "abcd|ef|");
}

TEST_F(LoadSave, SavingToAFileReplacesItOnlyWhenTheWriterSucceeded) {
    wptest::TempDir dir;
    const std::string target = dir.file("doc.rtf");
    // True when the directory holds nothing besides doc.rtf. Saving goes through a temporary file,
    // and this shows that none was left behind, whatever its name.
    const auto onlyTarget = [&] {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) n += e.path().filename() != "doc.rtf";
        return n == 0;
    };
    auto t = text();
    setDoc(*t, {{"new"}, {"text"}});
    t->TextSaveFormat = "AUTO";
    std::vector<int> gauge;
    t->OnSetGaugeValue = [&](TObject*, int v) { gauge.push_back(v); };

    // The save fails at three stages: before a writer exists, by an exception while writing, and
    // by an error code from the writer. The first two reach the caller as exceptions; the code
    // shows in IOResult alone.
    const struct {
        const char* what;
        const char* format;
        std::function<std::uint8_t(TWPTextWriter&)> write;
        bool raises;
    } failures[] = {
        {"unknown format", "XYZ", nullptr, true},
        {"writer raises", "AUTO", [](TWPTextWriter&) -> std::uint8_t { throw EWriteError("disk full"); }, true},
        {"short write", "AUTO", [](TWPTextWriter&) -> std::uint8_t { return 5; }, false},
    };
    for (const auto& f : failures) {
        // Each failure starts from a target with known contents, which must survive: the new file
        // may take its place only after the writer has succeeded.
        wptest::writeFile(target, "old bytes");
        t->TextSaveFormat = f.format;
        duringWrite = f.write;
        if (f.raises) EXPECT_ANY_THROW(t->SaveToFile(target)) << f.what;
        else EXPECT_NO_THROW(t->SaveToFile(target)) << f.what;
        EXPECT_EQ(t->IOResult, 5) << f.what;
        EXPECT_EQ(wptest::readFile(target), "old bytes") << f.what;
        EXPECT_TRUE(onlyTarget()) << f.what << ": the temporary file is gone";
        EXPECT_FALSE(t->SavingToFile);
        EXPECT_EQ(t->FileExtension, "");
        EXPECT_EQ(t->ProgressStack, nullptr) << f.what << ": no progress level is left open";
        // A save may fail before it reports any progress, and back() on an empty vector is
        // undefined, so the gauge is checked when it was used.
        if (!gauge.empty()) {
            EXPECT_EQ(gauge.back(), 0) << f.what;
        }
    }

    // The writer succeeded but the new file cannot take the target's place.
    duringWrite = nullptr;
    t->TextSaveFormat = "AUTO";
    const std::string busy = dir.file("busy.rtf");
    // A directory with a file in it stands at the target path, so the finished temporary file
    // cannot be moved there. The writer did succeed, but the save must still raise and report 5.
    std::filesystem::create_directory(busy);
    wptest::writeFile(busy + "/inside", "kept");
    EXPECT_ANY_THROW(t->SaveToFile(busy));
    EXPECT_EQ(t->IOResult, 5) << "a save that raised is no success";
    EXPECT_EQ(wptest::readFile(busy + "/inside"), "kept");
    std::filesystem::remove_all(busy);
    // The blocked directory has been removed, so anything left besides doc.rtf would be the
    // temporary file of the save that raised.
    EXPECT_TRUE(onlyTarget());

    t->SaveToFile(target);
    EXPECT_EQ(t->IOResult, 0);
    // A file save leaves out the closing NUL that a stream save writes. The stream save right
    // after it has the NUL again, so the difference does not stick to the text.
    EXPECT_EQ(wptest::readFile(target), "[TTestRtfWriter]new\r\ntext") << "no NUL in a file";
    EXPECT_TRUE(onlyTarget());
    // A stream save afterwards is not taken for a file save.
    EXPECT_EQ(saved(*t), "[TTestRtfWriter]new\r\ntext\0"s);
}

TEST_F(LoadSave, AFileExtensionChoosesTheWriterOnlyWithAuto) {
    wptest::TempDir dir;
    // A known extension beats the state of the text: the empty "a.doc" still goes to the RTF
    // writer. An unknown one such as ".XYZ" leaves the choice to the text, RTF if it has content
    // and plain if not. With "RTF" or an empty format the extension plays no part.
    const struct {
        const char* name;
        const char* format;
        bool empty;
        const char* writer;
    } cases[] = {
        {"a.Htm", "AUTO", false, "TTestHtmlWriter"}, {"a.html", "auto", false, "TTestHtmlWriter"},
        {"a.Htm", "RTF", false, "TTestRtfWriter"},   {"a.htm", "", false, "TTestRtfWriter"},
        {"a.doc", "AUTO", true, "TTestRtfWriter"},   {"a.txt", "AUTO", false, "TTestTextWriter"},
        {"a.XYZ", "AUTO", false, "TTestRtfWriter"},  {"a.XYZ", "AUTO", true, "TTestTextWriter"},
    };
    auto t = text();
    for (const auto& c : cases) {
        setDoc(*t, {{c.empty ? "" : "a"}});
        t->TextSaveFormat = c.format;
        ran.clear();
        t->SaveToFile(dir.file(c.name));
        EXPECT_EQ(ran, std::vector<std::string>{c.writer}) << c.name << " " << c.format;
    }
}

// A filer that keeps what a text declares.
class KeepingFiler : public TFiler {
public:
    using TFiler::TFiler;
    // Keeps the two callbacks instead of running them, so a test can write or read the property
    // later with a stream of its own.
    void DefineBinaryProperty(const std::string& Name, const std::function<void(TStream&)>& ReadData,
                              const std::function<void(TStream&)>& WriteData, bool HasData) override {
        names.push_back(Name);
        read = ReadData;
        write = WriteData;
        hasData = HasData;
    }
    std::vector<std::string> names;
    std::function<void(TStream&)> read, write;
    bool hasData = false;
};

TEST_F(LoadSave, DataIsTheRtfFollowedByFourZeros) {
    auto t = text();
    TMemoryStream unused;
    KeepingFiler empty(unused);
    t->DefineProperties(empty);
    EXPECT_EQ(empty.names, std::vector<std::string>{"Data"});
    EXPECT_FALSE(empty.hasData) << "an empty text stores nothing";
    setDoc(*t, {{"a"}, {"b"}});
    KeepingFiler filer(unused);
    t->DefineProperties(filer);
    EXPECT_TRUE(filer.hasData);
    TMemoryStream out;
    filer.write(out);
    // There are five zeros: one is the NUL that ends any stream save, and four more follow it for
    // the property.
    EXPECT_EQ(out.AsString(), "[TTestRtfWriter]a\r\nb\0\0\0\0\0"s);

    auto back = text();
    KeepingFiler backFiler(unused);
    back->DefineProperties(backFiler);
    TMemoryStream in("x\ry");
    backFiler.read(in);
    // "x\ry" is not RTF, yet the RTF reader ran: the property is read in the one format it is
    // written in, without looking at the bytes.
    EXPECT_EQ(ran.back(), "TTestRtfReader");
    EXPECT_EQ(chainText(back->FirstPar), (Doc{{"x"}, {"y"}}));
    EXPECT_EQ(back->IOResult, 0);
}

TEST_F(LoadSave, WholeTextSavesWriteTheBodyWhileAHeaderIsEdited) {
    auto t = text();
    setDoc(*t, {{"body"}});
    t->SetTextPart(1);
    setLineText(*t, t->FirstPar->FirstLine, "header");
    t->TextSaveFormat = "ANSI";
    // The body is set aside while part 1 is edited, so FirstPar leads to the header here. The save
    // must fetch the body and not follow FirstPar.
    EXPECT_EQ(saved(*t), "[TTestTextWriter]body\0"s);

    // The body, not the header being edited, decides the automatic format and whether
    // "Data" is stored.
    const struct {
        const char* body;
        const char* header;
        const char* out;
    } cases[] = {
        {"body", "", "[TTestRtfWriter]body\0"},
        {"", "header", "[TTestTextWriter]\0"},
    };
    // Body and header differ in being empty, so a decision based on the wrong one gives the wrong
    // writer. An empty body goes out as plain text and stores no "Data", even with text in the
    // header.
    for (const auto& c : cases) {
        auto u = text();
        setDoc(*u, {{c.body}});
        u->SetTextPart(1);
        setLineText(*u, u->FirstPar->FirstLine, c.header);
        u->TextSaveFormat = "AUTO";
        const std::string expected(c.out, std::char_traits<char>::length(c.out) + 1);
        EXPECT_EQ(saved(*u), expected) << c.body;
        EXPECT_EQ(u->StoreData(), *c.body != 0) << c.body;
    }
}

// Selects an object's placeholder the way the layout layer does.
class SelectingText : public TWPRTFTextIo {
public:
    using TWPRTFTextIo::TWPRTFTextIo;
    // Looks through the first paragraph only, which is enough for the test below, for an object
    // character whose Tag equals number. It then selects exactly that one position.
    void SelectObjectById(int number) override {
        for (PTLine l = FirstPar->FirstLine; l; l = l->Next)
            for (int i = 0; i < l->Length; ++i)
                if ((l->Attrs[i].Style & afsIsObject) && l->Attrs[i].Tag == number) {
                    SelStartPar = SelEndPar = FirstPar;
                    SelStartLine = SelEndLine = l;
                    SelStartPos = i;
                    SelEndPos = i + 1;
                }
    }
};

TEST_F(LoadSave, SelectionSaves) {
    auto t = text();
    setDoc(*t, {{"abc"}, {"def"}});
    t->TextSaveFormat = "ANSI";
    TMemoryStream none;
    t->SaveSelectionToStream(none);
    EXPECT_EQ(none.Size(), 0) << "no selection, nothing written";
    EXPECT_EQ(t->IOResult, 0);
    // Either direction gives the range in document order.
    for (const bool reversed : {false, true}) {
        PTParagraph a = t->FirstPar, b = t->FirstPar->Next;
        t->SelStartPar = reversed ? b : a;
        t->SelStartLine = t->SelStartPar->FirstLine;
        t->SelStartPos = reversed ? 2 : 1;
        t->SelEndPar = reversed ? a : b;
        t->SelEndLine = t->SelEndPar->FirstLine;
        t->SelEndPos = reversed ? 1 : 2;
        t->SelReversed = reversed;
        TMemoryStream out;
        t->SaveSelectionToStream(out);
        EXPECT_EQ(out.AsString(), "[TTestTextWriter]bc\r\nde\0"s) << reversed;
    }

    // An object selected on its own is written as its character, and nothing stays selected.
    auto s = TWPRTFText::Create<SelectingText>();
    // The literal is split because a hex escape takes in all hex digits that follow: "\x01b" would
    // be read as one character.
    setDoc(*s, {{"a\x01" "b"}});
    s->FirstPar->FirstLine->Attrs[1].Style = afsIsObject;
    // The Tag must equal the number the text gives to its first object, or SelectObjectById finds
    // nothing to select.
    s->FirstPar->FirstLine->Attrs[1].Tag = 1;
    auto* obj = new TWPObject;
    s->AddTextObj(obj);
    s->SelectedObject = obj;
    s->TextSaveFormat = "ANSI";
    TMemoryStream out;
    // No range is selected, just the object. The save selects its placeholder for the time of
    // writing and must take that selection away again, as the null pointers below show.
    s->SaveSelectionToStream(out);
    EXPECT_EQ(out.AsString(), "[TTestTextWriter]\x01\0"s);
    EXPECT_EQ(s->SelStartPar, nullptr);
    EXPECT_EQ(s->SelEndPar, nullptr);
}

TEST_F(LoadSave, LargeSavesKeepTheirBytesAndFailWhereTheStreamStopsTakingThem) {
    // Several of the frame's write blocks of text, a paragraph counted at each end.
    constexpr std::int64_t block = TWPWriteBuffer::Capacity;
    auto t = text();
    t->TextSaveFormat = "ANSI";
    Doc d;
    std::string body;
    for (int i = 0; i < 2000; ++i) {
        d.push_back({"paragraph " + std::to_string(i) + " " + pad(80)});
        body += (i ? "\r\n" : "") + d.back()[0];
    }
    setDoc(*t, d);
    const std::string full = "[TTestTextWriter]" + body + "\0"s;
    // Guards the test itself: with less than two blocks of output, the limits around the block
    // size would not fall in the middle of the text.
    ASSERT_GT(static_cast<std::int64_t>(full.size()), 2 * block);
    EXPECT_EQ(saved(*t), full);
    EXPECT_EQ(t->IOResult, 0);

    int parEnds = 0;
    duringWrite = [&](TWPTextWriter&) -> std::uint8_t {
        ++parEnds;
        return 0;
    };
    const auto size = static_cast<std::int64_t>(full.size());
    // The limits lie where an error is easily missed: a stream that takes nothing, one byte either
    // side of a full block, and one byte short of the end, where only the last flush can notice.
    // The full size must succeed.
    for (const std::int64_t limit : {std::int64_t{0}, block - 1, block, block + 1, size - 1, size}) {
        parEnds = 0;
        TLimitedStream out(limit);
        t->SaveToStream(out);
        EXPECT_EQ(t->IOResult, limit < size ? 5 : 0) << limit;
        EXPECT_EQ(out.AsString(), full.substr(0, static_cast<std::size_t>(limit))) << limit;
        // The walk stops within one block of the failure instead of running to the end.
        if (limit < block) {
            // A paragraph with its line end takes at least 94 bytes, so two blocks hold fewer than
            // 2 * block / 90 of them. A writer that ignored the failed write would count close to
            // 2000.
            EXPECT_LT(parEnds, 2 * block / 90) << limit;
        }
    }

    // A selection of all of it goes out whole as well.
    duringWrite = nullptr;
    t->SelStartPar = t->FirstPar;
    t->SelStartLine = t->FirstPar->FirstLine;
    t->SelStartPos = 0;
    // Index 1999 is the last of the 2000 paragraphs, so the marks cover the whole text. The result
    // must equal the full save, with its header and closing NUL.
    t->SelEndPar = parAt(t->FirstPar, 1999);
    t->SelEndLine = t->SelEndPar->FirstLine;
    t->SelEndPos = t->SelEndLine->Length;
    TMemoryStream sel;
    t->SaveSelectionToStream(sel);
    EXPECT_EQ(sel.AsString(), full);
}

TEST_F(LoadSave, PositionsAndTheCursor) {
    auto t = text();
    setDoc(*t, {{"abc"}, {"de"}, {"fghijk"}});
    int absPos, lineNo, posInPar, parNo;

    t->SetCursorToPosition(0, 0, 5, 2);
    EXPECT_EQ(t->CursorPar, parAt(t->FirstPar, 2));
    EXPECT_EQ(t->CursorPos, 5);
    t->GetCursorPosition(absPos, lineNo, posInPar, parNo);
    // A paragraph end counts as one position: "abc" takes 4 and "de" 3, so the third paragraph
    // starts at 7 and offset 5 in it is 12. Line and paragraph numbers start at 0.
    EXPECT_EQ(std::vector<int>({absPos, lineNo, posInPar, parNo}), std::vector<int>({12, 2, 5, 2}));

    // The arguments are tried in order and zero means not given: first the absolute position, then
    // the line number, then paragraph and offset. Values out of range are moved to the nearest
    // valid place instead of being refused.
    const struct {
        int absPos, lineNo, posInPar, parNo;
        int par, line, pos;
    } cases[] = {
        {12, 0, 0, 0, 2, 0, 5},   // absolute
        {3, 0, 0, 0, 0, 0, 3},    // the end of a line counts as its end
        {4, 0, 0, 0, 1, 0, 0},
        {99, 0, 0, 0, 2, 0, 6},   // past the end: the last line's end
        {0, 1, 0, 0, 1, 0, 0},    // by line number
        {0, 0, 9, 1, 1, 0, 2},    // past the paragraph's end
        {0, 0, -3, 2, 2, 0, 0},
        {0, 0, 0, 7, 2, 0, 6},    // no such paragraph
    };
    for (const auto& c : cases) {
        t->SetCursorToPosition(c.absPos, c.lineNo, c.posInPar, c.parNo);
        EXPECT_EQ(t->CursorPar, parAt(t->FirstPar, c.par)) << c.absPos << c.lineNo << c.posInPar << c.parNo;
        EXPECT_EQ(t->CursorLine, lineAt(t->CursorPar, c.line));
        EXPECT_EQ(t->CursorPos, c.pos) << c.absPos << c.lineNo << c.posInPar << c.parNo;
    }

    // Lines of one paragraph: the end of a line that another follows is the next one's start.
    setDoc(*t, {{"ab", "cd"}});
    // Offset 2 lies between the two lines. Given by paragraph it goes to the start of the second
    // line, while the same place given as absolute position 2 stays at the end of the first.
    t->SetCursorToPosition(0, 0, 2, 0);
    EXPECT_EQ(t->CursorLine, lineAt(t->FirstPar, 1));
    EXPECT_EQ(t->CursorPos, 0);
    t->SetCursorToPosition(2, 0, 0, 0);
    EXPECT_EQ(t->CursorLine, lineAt(t->FirstPar, 0));
    EXPECT_EQ(t->CursorPos, 2);
    // The first line has 2 characters and no paragraph end after it, so position 1 on the second
    // line is 3, both in the paragraph and in the text.
    t->GetPosition(absPos, lineNo, 1, lineAt(t->FirstPar, 1), t->FirstPar, posInPar, parNo);
    EXPECT_EQ(std::vector<int>({absPos, lineNo, posInPar, parNo}), std::vector<int>({3, 1, 3, 0}));

    // A paragraph outside the chain: the totals of the whole chain.
    auto other = text();
    t->GetPosition(absPos, lineNo, 1, other->FirstPar->FirstLine, other->FirstPar, posInPar, parNo);
    // The walk does not meet the paragraph and runs to the end: four characters and one paragraph
    // end make 5. The caller gets no error, so it has to know that the paragraph belongs to this
    // text.
    EXPECT_EQ(absPos, 5);
    EXPECT_EQ(posInPar, 0);
}

TEST_F(LoadSave, ClearPutsTheCursorOnTheFirstLine) {
    auto t = text();
    setDoc(*t, {{"ab"}, {"cd"}});
    // The cursor is on a paragraph that Clear removes, so Clear must move it to the line that
    // remains, or it would point to a freed paragraph.
    t->CursorPar = t->FirstPar->Next;
    t->CursorPos = 1;
    t->CurrentAttr.FontIndex = 4;
    // Set to false first, so the later check shows that Clear does not switch progress off and
    // leave it off.
    t->ProgressOff = false;
    t->Clear();
    EXPECT_EQ(t->CursorPar, t->FirstPar);
    EXPECT_EQ(t->CursorLine, t->FirstPar->FirstLine);
    EXPECT_EQ(t->CursorPos, 0);
    EXPECT_EQ(t->CurrentAttr, TAttr{});
    EXPECT_FALSE(t->ProgressOff);
    EXPECT_EQ(t->FirstPar->SpaceBefore, 0);
}

}  // namespace
