/*
 * Reads small byte strings through the plain text reader and checks the chain of paragraphs and
 * lines it builds. The Read fixture ties a document, a reader and a memory stream together: run
 * fills a chain the fixture owns and flattens it for comparison. Later tests look at the stream
 * position, line capacities, progress reports and the buffered byte input, then at the lookup of
 * readers by name. The reader needs both Header and Document before it reads.
 */
#include <gtest/gtest.h>

#include <string>

#include "formats/WPRegister.h"
#include "engine/WPRtfTxt.h"
#include "formats/Wpread2.h"
#include "tests/engine/ModelTestSupport.h"

namespace {

using namespace std::string_literals;

// Reads bytes into a chain of its own and gives the chain back as text.
struct Read {
    std::unique_ptr<TWPRTFText> doc = TWPRTFText::Create<>();
    TWPTextReader reader;
    TMemoryStream stream;
    PTParagraph chain = nullptr;

    explicit Read(const std::string& bytes) : stream(bytes) {
        reader.Header = &doc->Header;
        reader.Document = doc.get();
    }
    // The chain belongs to this fixture and not to the document, yet it is freed through doc,
    // which is still alive here because a destructor's body runs before the members go.
    ~Read() { doc->FreeParagraphChain(chain); }
    Doc run() {
        reader.ReadText(&stream, chain);
        return chainText(chain);
    }
};

TEST(TextReader, LineEndsTabsAndNul) {
    // CR, a lone LF and CR LF each end one paragraph; NUL ends the text.
    const struct {
        // A std::string keeps the NUL inside the cases written with the s suffix: "ab\0cd"s has
        // five bytes, while a char pointer would end after two.
        std::string in;
        Doc out;
    } cases[] = {
        {"", {{""}}},
        {"a\r\nb", {{"a"}, {"b"}}},
        {"a\nb", {{"a"}, {"b"}}},
        {"a\rb", {{"a"}, {"b"}}},
        {"a\r\n\r\nb", {{"a"}, {""}, {"b"}}},
        {"a\n\nb\n", {{"a"}, {""}, {"b"}, {""}}},
        {"a\r\r\nb", {{"a"}, {""}, {"b"}}},
        {"a\n\r\nb", {{"a"}, {""}, {"b"}}},
        {"a\tb\\c\x01\xA1\xE8", {{"a\tb\\c\x01\xA1\xE8"}}},
        {"ab\0cd"s, {{"ab"}}},
        {"\0ab"s, {{""}}},
    };
    for (const auto& c : cases) {
        Read r(c.in);
        EXPECT_EQ(r.run(), c.out) << testing::PrintToString(c.in);
        EXPECT_EQ(r.reader.Result, 0);
        expectChainSound(r.chain, true);
    }
}

TEST(TextReader, StopsJustBehindTheNul) {
    // Past one buffer's worth of bytes too, the stream is left on the byte after the NUL.
    for (const std::size_t before : {2u, 1500u}) {
        Read r(std::string(before, 'x') + "\0rest"s);
        r.run();
        // With 2 bytes before it, the NUL is byte 2 and the position must be 3; what the reader
        // fetched ahead has to be given back to the stream.
        EXPECT_EQ(r.stream.Position(), static_cast<std::int64_t>(before + 1));
    }
}

TEST(TextReader, LongParagraphsFillLineRecordsInSteps) {
    // The first line holds 64, later ones 204; a line is full at its capacity - 3.
    Read r(std::string(300, 'a') + "\r" + std::string(70, 'b'));
    const Doc d = r.run();
    ASSERT_EQ(d.size(), 2u);
    ASSERT_EQ(d[0].size(), 3u);
    EXPECT_EQ(d[0][0].size(), 61u);
    EXPECT_EQ(d[0][1].size(), 201u);
    // 300 characters split as 64 - 3 = 61, then 204 - 3 = 201, which leaves 300 - 262 = 38 for the
    // third line.
    EXPECT_EQ(d[0][2].size(), 38u);
    ASSERT_EQ(d[1].size(), 2u);
    EXPECT_EQ(d[1][0] + d[1][1], std::string(70, 'b'));
    // A finished paragraph's lines are trimmed to their length + 2, made even.
    std::vector<int> caps;
    for (PTLine l = r.chain->FirstLine; l; l = l->Next) caps.push_back(l->Capacity);
    // 61 + 2 = 63 becomes 64, 201 + 2 = 203 becomes 204, and 38 + 2 = 40 is even already.
    EXPECT_EQ(caps, (std::vector<int>{64, 204, 40}));
    expectChainSound(r.chain, true);
}

TEST(TextReader, ParagraphsTakeTheTemplateNumbersAndTheAttribute) {
    Read r("one\rtwo\rthree");
    r.reader.ParTemplate.IndentLeft = 720;
    r.reader.ParTemplate.Align = paralCenter;
    r.reader.CurrentAttr.FontIndex = 3;
    r.reader.CurrentAttr.Size = 14;
    r.run();
    int n = 0;
    for (PTParagraph p = r.chain; p; p = p->Next, ++n) {
        EXPECT_EQ(p->IndentLeft, 720);
        EXPECT_EQ(p->Align, paralCenter);
        EXPECT_EQ(p->Number, static_cast<std::uint32_t>(n));
        EXPECT_TRUE(p->Flags & parNeedsReformat);
        for (int i = 0; i < p->FirstLine->Length; ++i) {
            EXPECT_EQ(p->FirstLine->Attrs[i].FontIndex, 3);
            EXPECT_EQ(p->FirstLine->Attrs[i].Size, 14);
        }
    }
    EXPECT_EQ(n, 3);
    // The counter stays at the last number given, 2, not at the count of 3, as numbering starts at
    // zero.
    EXPECT_EQ(r.reader.ParCounter, 2);
}

TEST(TextReader, PlainMemoryFormatStoresNoAttributes) {
    Read r("ab\rcd");
    r.doc->SetMemoryFormat(fmPlainText);
    EXPECT_EQ(r.run(), (Doc{{"ab"}, {"cd"}}));
    expectChainSound(r.chain, false);
}

TEST(TextReader, ContinuesInAGivenParagraph) {
    Read r("x\ry");
    r.reader.CurPar = r.doc->FirstPar;
    PTParagraph first = nullptr;
    // The reader fills the document's own first paragraph, so the result goes to a local: put in
    // r.chain, it would be freed by the fixture although it belongs to the document.
    r.reader.ReadText(&r.stream, first);
    EXPECT_EQ(first, r.doc->FirstPar);
    EXPECT_EQ(chainText(r.doc->FirstPar), (Doc{{"x"}, {"y"}}));
}

TEST(TextReader, RefusesToReadWithoutHeaderOrDocument) {
    for (const bool withHeader : {false, true}) {
        auto doc = TWPRTFText::Create<>();
        TWPTextReader reader;
        if (withHeader) reader.Header = &doc->Header;
        else reader.Document = doc.get();
        TMemoryStream s("a");
        PTParagraph first = nullptr;
        try {
            reader.ReadText(&s, first);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Wrong Arguments");
        }
        EXPECT_EQ(first, nullptr);
    }
}

TEST(TextReader, ReportsProgressInSteps) {
    // 1000 bytes: a step of 10 bytes per percent, so about a hundred reports, rising.
    Read r(std::string(1000, 'z'));
    std::vector<int> values;
    r.doc->OnSetGaugeValue = [&](TObject*, int v) { values.push_back(v); };
    r.run();
    ASSERT_GE(values.size(), 50u);
    // The loop leaves out the last two reports, which are the closing 100 and the 0 that resets
    // the gauge; the 100 may repeat the value before it.
    for (std::size_t i = 1; i + 2 < values.size(); ++i) EXPECT_LT(values[i - 1], values[i]);
    EXPECT_EQ(values[values.size() - 2], 100);
    EXPECT_EQ(values.back(), 0);
    EXPECT_EQ(r.doc->ProgressStack, nullptr);
}

TEST(TextReader, BufferedInputGivesBytesBackAndSyncsTheStream) {
    TWPTextReader r;
    TMemoryStream s("abc");
    r.SetStream(&s);
    EXPECT_EQ(r.ReadChar(), 'a');
    EXPECT_EQ(r.ReadChar(), 'b');
    r.UnreadChar();
    EXPECT_EQ(r.ReadChar(), 'b');
    r.SyncStream();
    EXPECT_EQ(s.Position(), 2);
    // With no buffer held, giving a byte back moves the stream itself.
    r.UnreadChar();
    EXPECT_EQ(s.Position(), 1);
    EXPECT_EQ(r.ReadChar(), 'b');
    EXPECT_EQ(r.ReadChar(), 'c');
    EXPECT_EQ(r.ReadChar(), -1);
    r.UnreadChar();   // nothing to give back after the end
    EXPECT_EQ(r.ReadChar(), -1);
}

TEST(TextReader, HexToByte) {
    const struct {
        const char* in;
        // A character that is no hex digit counts as zero in its place: "g1" gives 0x01 and "1z"
        // 0x10. The lone "9" is the high digit, with a low one of zero.
        int out;
    } cases[] = {{"A0", 0xA0}, {"aF", 0xAF}, {"00", 0}, {"ff", 0xFF}, {"g1", 0x01}, {"1z", 0x10}, {"9", 0x90}};
    for (const auto& c : cases) EXPECT_EQ(TWPCustomTextReader::HexToByte(c.in), c.out) << c.in;
}

TEST(TextReader, RegisteredByNameWithoutRegardToCase) {
    WPRegisterAllClasses();
    auto r = CreateTextReader("twptextreader");
    ASSERT_NE(r, nullptr);
    EXPECT_NE(dynamic_cast<TWPTextReader*>(r.get()), nullptr);
    EXPECT_EQ(CreateTextReader("TWPTextWriter"), nullptr) << "a writer's name is no reader";
    EXPECT_EQ(CreateTextReader(""), nullptr);
}

}  // namespace
