#include <gtest/gtest.h>

#include <string>

#include "formats/WPRegister.h"
#include "engine/WPRtfIO.h"
#include "platform/testing/TestSupport.h"
#include "tests/formats/HTMLTestPages.h"

namespace {

using namespace htmlpages;

TEST(HTMLWriter, GoldenPages) {
    for (const PageCase& c : allCases()) {
        auto doc = makeDocument(c);
        EXPECT_EQ(pageOf(*doc), joinLines(c.lines)) << c.name;
    }
}

TEST(HTMLWriter, FontSizesFromPoints) {
    const struct {
        std::uint8_t points;
        int size;
    } cases[] = {{1, 1},  {8, 1},  {9, 2},  {10, 2}, {11, 3}, {12, 3},  {13, 4},
                 {14, 4}, {15, 5}, {18, 5}, {19, 6}, {24, 6}, {25, 7}, {255, 7}};
    for (const auto& c : cases) {
        auto doc = makeDocument({"size", {P({{"a", 0, c.points}})}, {}});
        EXPECT_EQ(pageOf(*doc), joinLines(head({"<p><FONT SIZE=" + std::to_string(c.size) + ">a</FONT></p>", "",
                                                "</html>"})))
            << int(c.points);
    }
}

// Every write is checked: a stream that takes fewer bytes than the page ends the save with
// 5 wherever it runs out, and the bytes it took are the page's own.
TEST(HTMLWriter, ShortWritesGiveResultFive) {
    for (const PageCase& c : allCases()) {
        auto doc = makeDocument(c);
        const std::string page = pageOf(*doc);
        for (std::size_t limit = 0; limit <= page.size(); ++limit) {
            TLimitedStream out(static_cast<std::int64_t>(limit));
            const std::uint8_t expected = limit < page.size() ? 5 : 0;
            ASSERT_EQ(writePage(*doc, out), expected) << c.name << " limit " << limit;
            ASSERT_EQ(out.AsString(), page.substr(0, limit)) << c.name << " limit " << limit;
        }
    }
}

// A stream whose n-th write fails and whose other writes succeed: a write left unchecked
// anywhere would let the save end as a success.
class OneFailingWrite : public TMemoryStream {
public:
    explicit OneFailingWrite(int failing) : FFailing(failing) {}
    std::int64_t Write(const void* buffer, std::int64_t count) override {
        if (++Writes == FFailing) return count - 1;
        return TMemoryStream::Write(buffer, count);
    }
    int Writes = 0;

private:
    int FFailing;
};

TEST(HTMLWriter, EveryWriteIsChecked) {
    for (const PageCase& c : allCases()) {
        auto doc = makeDocument(c);
        OneFailingWrite all(0);
        ASSERT_EQ(writePage(*doc, all), 0);
        for (int n = 1; n <= all.Writes; ++n) {
            OneFailingWrite out(n);
            EXPECT_EQ(writePage(*doc, out), 5) << c.name << " write " << n;
        }
    }
}

// An object writes with its own record linked and an empty image path, so the page names
// the picture by its bare file name; afterwards its link is as it was.
TEST(HTMLWriter, ObjectsSeeTheirRecordWhileTheyWrite) {
    auto doc = makeDocument({"objects", {P({{"\x01", afsIsObject, 0, 0, 0, 2}})}, {}});
    addPicture(*doc, "first.gif");
    TTestPicture* pic = addPicture(*doc, "pic.gif");
    TTextObj elsewhere;
    pic->TextObj = &elsewhere;
    EXPECT_EQ(pageOf(*doc), joinLines(head({"<p><IMG SRC=\"pic.gif\"></p>", "", "</html>"})));
    EXPECT_EQ(pic->SeenRecord, doc->FindTextObj(2));
    EXPECT_EQ(pic->SeenPath, "");
    EXPECT_EQ(pic->TextObj, &elsewhere);
    pic->TextObj = nullptr;
}

// The saving frame finds the writer by the extension or the format name; a selection ends
// inside its paragraphs and is closed by the footer.
TEST(HTMLWriter, SavedThroughTheFrame) {
    WPRegisterAllClasses();
    const PageCase c{"frame", {"ab", "cd", "ef"}, {}};
    for (const char* name : {"page.htm", "PAGE.HTML"}) {
        auto doc = makeDocument<TWPRTFTextIo>(c);
        doc->TextSaveFormat = "AUTO";
        wptest::TempDir dir;
        doc->SaveToFile(dir.file(name));
        EXPECT_EQ(doc->IOResult, 0);
        EXPECT_EQ(wptest::readFile(dir.file(name)), pageOf(*doc)) << name;
    }
    auto doc = makeDocument<TWPRTFTextIo>(c);
    doc->TextSaveFormat = "HTML";
    doc->SelStartPar = doc->FirstPar;
    doc->SelStartLine = doc->FirstPar->FirstLine;
    doc->SelStartPos = 1;
    doc->SelEndPar = doc->FirstPar->Next->Next;
    doc->SelEndLine = doc->SelEndPar->FirstLine;
    doc->SelEndPos = 1;
    TMemoryStream out;
    doc->SaveSelectionToStream(out);
    EXPECT_EQ(doc->IOResult, 0);
    EXPECT_EQ(out.AsString(), joinLines(head({"<p>b</p>", "<p>cd</p>", "<p>e</p>", "", "</html>"})));
}

TEST(HTMLWriter, RegisteredByNameWithoutRegardToCase) {
    WPRegisterAllClasses();
    auto w = CreateTextWriter("twphtmlwriter");
    ASSERT_NE(dynamic_cast<TWPHTMLWriter*>(w.get()), nullptr);
    EXPECT_EQ(w->ClassName(), "TWPHTMLWriter");
}

}  // namespace
