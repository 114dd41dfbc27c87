// Documents saved to files of each format through the loading and saving frame and opened
// again by extension: what each format keeps comes back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RtfReaderSupport.h"
#include "engine/WPRtfIO.h"
#include "formats/WPRegister.h"
#include "platform/core/Streams.h"
#include "platform/testing/TestSupport.h"
#include "tests/engine/ModelTestSupport.h"

using rtftest::parTexts;

namespace {

std::unique_ptr<TWPRTFTextIo> newText() {
    auto t = rtftest::autoFormatText();
    t->Header.FontNames[0] = "Arial";
    return t;
}

std::unique_ptr<TWPRTFTextIo> saveAndOpen(TWPRTFTextIo& t, const std::string& path) {
    t.SaveToFile(path);
    EXPECT_EQ(t.IOResult, 0) << path;
    auto back = newText();
    back->LoadFromFile(path);
    EXPECT_EQ(back->IOResult, 0) << path;
    return back;
}

// Paragraphs whose text lies in line records of at most `chunk` characters.
void setParagraphs(TWPRTFText& t, const std::vector<std::string>& pars, std::size_t chunk = WPMaxLineLength) {
    Doc d;
    for (const std::string& s : pars) {
        Lines ls;
        for (std::size_t at = 0; at < s.size(); at += chunk) ls.push_back(s.substr(at, chunk));
        if (ls.empty()) ls.emplace_back();
        d.push_back(ls);
    }
    setDoc(t, d);
}

std::string letters(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(i % 7 == 6 ? ' ' : 'a' + i % 26));
    return s;
}

}  // namespace

// Every code-page byte a paragraph can hold, and paragraphs longer than a line record (the
// reader splits them again), come back from RTF and plain-text files; pages keep the bytes
// and lengths but not empty paragraphs, which a page cannot say.
TEST(FileRoundTrip, EveryByteAndParagraphsLongerThanALineRecord) {
    wptest::TempDir dir;
    std::string bytes;
    for (int c = 4; c < 256; ++c)
        if (c != '\t' && c != '\n' && c != '\r') bytes.push_back(static_cast<char>(c));
    const std::vector<std::string> pars = {bytes, "", letters(WPMaxLineLength), letters(WPMaxLineLength + 1),
                                           letters(3 * WPMaxLineLength + 17), "", "last"};
    std::vector<std::string> onPage;
    for (const std::string& p : pars)
        if (!p.empty()) onPage.push_back(p);
    const struct {
        const char* ext;
        const std::vector<std::string>& want;
    } cases[] = {{".rtf", pars}, {".txt", pars}, {".htm", onPage}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ext);
        auto t = newText();
        setParagraphs(*t, pars);
        auto back = saveAndOpen(*t, dir.file(std::string("doc") + c.ext));
        EXPECT_EQ(parTexts(back->FirstPar), c.want);
        expectChainSound(back->FirstPar, true);
    }
}

// Files above the size the frame copies into memory are read from the file itself; they
// read as the same bytes in memory do, tables (whose row the page reader scans ahead) and
// lists included.
TEST(FileRoundTrip, LargeFilesReadFromTheFileAsFromMemory) {
    wptest::TempDir dir;
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 WingDings;}}";
    for (int i = 0; rtf.size() < 800000; ++i) {
        const std::string n = std::to_string(i);
        rtf += "\\pard para " + n + " {\\b bold \\'a1\\'e0} {\\uldb link}{\\v http://a/" + n + "}\\par";
        if (i % 7 == 0)
            rtf += "{\\pard\\trowd\\trgaph108\\trleft0\\cellx3000\\cellx6000\\intbl{c" + n + "\\cell}\\intbl{d\\cell}\\row}";
        if (i % 11 == 0) rtf += "\\pard\\wpsnr17 item\\par\\pard\\wpsnr17 item2\\par";
    }
    rtf += "\\pard end\\par}";
    auto t = newText();
    TMemoryStream source(rtf);
    t->TextLoadFormat = "RTF";
    t->LoadFromStream(source);
    ASSERT_EQ(t->IOResult, 0);
    for (const char* ext : {".rtf", ".htm"}) {
        SCOPED_TRACE(ext);
        const std::string path = dir.file(std::string("big") + ext);
        t->SaveToFile(path);
        ASSERT_EQ(t->IOResult, 0);
        const std::string bytes = wptest::readFile(path);
        ASSERT_GT(bytes.size(), 600000u);
        auto direct = newText();
        direct->LoadFromFile(path);
        EXPECT_EQ(direct->IOResult, 0);
        auto memory = newText();
        TMemoryStream in(bytes);
        memory->TextLoadFormat = std::string(ext) == ".rtf" ? "RTF" : "HTML";
        memory->LoadFromStream(in);
        EXPECT_EQ(memory->IOResult, 0);
        ASSERT_EQ(parTexts(direct->FirstPar), parTexts(memory->FirstPar));
        int n = 0, cells = 0;
        for (PTParagraph p = direct->FirstPar, q = memory->FirstPar; p && q; p = p->Next, q = q->Next, ++n) {
            EXPECT_EQ(p->Flags & (parTableCell | parCellHasPrev | parCellHasNext),
                      q->Flags & (parTableCell | parCellHasPrev | parCellHasNext)) << n;
            EXPECT_EQ(p->Numbering, q->Numbering) << n;
            cells += (p->Flags & parTableCell) ? 1 : 0;
        }
        EXPECT_GT(cells, 1000);
        if (std::string(ext) == ".rtf") { EXPECT_EQ(parTexts(direct->FirstPar), parTexts(t->FirstPar)); }
    }
}

// A page's anchor names and the links to them survive the trip through an RTF file (and so
// the clipboard) and back into a page, blanks inside the names included.
TEST(FileRoundTrip, AnchorNamesOfAPageComeBackThroughRtf) {
    wptest::TempDir dir;
    const std::string page = "<html><body><p><a NAME=\"Part 2\">second</a> and <a NAME=\"x\xA1y\">third</a></p>"
                             "<p><A HREF=\"#Part 2\">go</A></p></body></html>";
    wptest::writeFile(dir.file("in.htm"), page);
    auto t = newText();
    t->LoadFromFile(dir.file("in.htm"));
    ASSERT_EQ(t->IOResult, 0);
    ASSERT_EQ(t->BookmarkNames, (std::vector<std::string>{"Part 2", "x\xA1y"}));
    auto back = saveAndOpen(*t, dir.file("mid.rtf"));
    EXPECT_EQ(back->BookmarkNames, t->BookmarkNames);
    EXPECT_EQ(parTexts(back->FirstPar), parTexts(t->FirstPar));
    back->SaveToFile(dir.file("out.htm"));
    ASSERT_EQ(back->IOResult, 0);
    const std::string out = wptest::readFile(dir.file("out.htm"));
    EXPECT_NE(out.find("NAME=\"Part 2\""), std::string::npos) << out;
    EXPECT_NE(out.find("HREF=\"#Part 2\""), std::string::npos) << out;
}
