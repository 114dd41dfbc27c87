// Pages from elsewhere and damaged pages: every one loads, in bounded time and memory.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/WPRtfIO.h"
#include "tests/formats/HTMLReaderSupport.h"
#include "tests/formats/HTMLTestPages.h"

namespace {

using namespace htmlread;

int paragraphs(TWPRTFText& t) {
    int n = 0;
    for (PTParagraph p = t.FirstPar; p; p = p->Next) ++n;
    return n;
}

// Loads through the frame as a file of HTML would be; the load never fails.
std::unique_ptr<TWPRTFTextIo> load(const std::string& bytes) {
    // The classes are registered before the control is created and loads anything. The format also
    // has to be set before LoadFromStream, since it names the reader to use.
    WPRegisterAllClasses();
    auto t = TWPRTFText::Create<TWPRTFTextIo>();
    t->TextLoadFormat = "HTML";
    TMemoryStream in(bytes);
    t->LoadFromStream(in);
    // EXPECT and not ASSERT, because GoogleTest's fatal checks can only be used in functions
    // returning void.
    EXPECT_EQ(t->IOResult, 0);
    expectChainSound(t->FirstPar, true);
    return t;
}

TEST(HTMLReaderInputs, EveryCorpusFileLoads) {
    const std::filesystem::path dir = std::filesystem::path(WP_CORPUS) / "html";
    if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no corpus at " << dir;
    int files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        // Binary mode keeps line ends and all other bytes as they are in the file.
        std::ifstream in(e.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(e.path().string());
        // The returned document isn't needed: load makes the checks itself, and the document is
        // released at once.
        load(bytes);
        ++files;
    }
    // Keeps the test from passing on an empty or partly copied directory.
    EXPECT_GT(files, 2000);
}

// Deep nesting and huge numbers give a document of bounded size, quickly.
TEST(HTMLReaderInputs, DeepNestingAndHugeNumbers) {
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        out.reserve(s.size() * static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    // The limits follow from the input: 100000 items may give one paragraph each and two more. The
    // spans case allows 256 paragraphs for each of its 2000 rows, 512000 in all, however large the
    // numbers in its attributes are.
    const struct {
        const char* name;
        std::string page;
        int maxParagraphs;
    } cases[] = {
        {"lists", repeat("<ul><li>x", 100000) + repeat("</ul>", 100000), 100002},
        {"tables", repeat("<table><tr><td>x", 100000) + repeat("</table>", 100000), 100002},
        {"empty tables", repeat("<table>", 100000) + "x", 10},
        {"fonts", repeat("<font size=+1 color=#123456>", 100000) + "x", 2},
        {"spans", "<table><tr><td COLSPAN=99999999999 ROWSPAN=99999999999>a" + repeat("<tr><td>b", 2000) + "</table>",
         2000 * 256},
        {"sizes", "<font SIZE=99999999999999>a</font><hr SIZE=-99999999999><ol><li>b", 6},
        {"comments", repeat("<!--", 100000), 2},
        {"unclosed", "<p>a<b c=\"" + repeat("x", 100000), 2},
    };
    for (const auto& c : cases) {
        // The steady clock is not moved by changes to the system time, and the measured span
        // includes the check of the paragraph chain.
        const auto start = std::chrono::steady_clock::now();
        auto t = load(c.page);
        const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LE(paragraphs(*t), c.maxParagraphs) << c.name;
        EXPECT_LT(seconds, 60) << c.name;   // a guard against quadratic work, not a speed goal
    }
}

// Every page of the writer, cut after every byte, still loads.
TEST(HTMLReaderInputs, PagesCutAtEveryByte) {
    for (const htmlpages::PageCase& c : htmlpages::allCases()) {
        auto doc = htmlpages::makeDocument(c);
        const std::string page = htmlpages::pageOf(*doc);
        // Runs from the empty page up to and including the whole one, so cuts inside tags,
        // entities and attribute values all occur. Each cut is read again from the start, so the
        // work grows with the square of the page's length.
        for (std::size_t n = 0; n <= page.size(); ++n) {
            Read r(page.substr(0, n));
            r.run();
            ASSERT_EQ(r.reader.Result, 0) << c.name << " cut at " << n;
            expectChainSound(r.chain, true);
        }
    }
}

}  // namespace
