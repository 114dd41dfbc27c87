#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "RtfReaderSupport.h"
#include "platform/core/Files.h"

using namespace rtftest;
namespace fs = std::filesystem;

namespace {

std::string allText(const Loaded& l) {
    std::string s;
    for (const std::string& t : l.texts()) s += t + "\n";
    return s;
}

}  // namespace

TEST(RtfCorpus, EveryFileLoadsToAResult) {
    const auto files = corpusFiles("rtf", ".rtf");
    ASSERT_GE(files.size(), 160u) << WP_CORPUS;
    for (const fs::path& p : files) {
        const auto start = std::chrono::steady_clock::now();
        Loaded l(bytesOf(p), "AUTO");
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        EXPECT_TRUE(l.result() == 0 || l.result() == 2 || l.result() == 5) << p << " " << l.result();
        EXPECT_LT(ms.count(), 20000) << p;
        EXPECT_NE(l.first(), nullptr) << p;
    }
}

TEST(RtfCorpus, ChosenFilesGiveTheirVisibleText) {
    const struct {
        const char* file;
        std::vector<std::string> contains;
    } cases[] = {
        {"rtfparserkit/src_test_resources_com_rtfparserkit_parser_standard_data_test874Encoding.rtf",
         {"1. Test Heading\n Some test text \n Some more test text\n"}},
        {"rtfparserkit/src_test_resources_com_rtfparserkit_parser_standard_data_testGitHubIssue6.rtf",
         {"Ein Absatz mit Line-Separator:\nDer geht hier auf einer neuen Zeile weiter.\n", "Hier ist die zweite Szene.",
          "K?CHE"}},
        // Paragraphs ended by a backslash before the line end.
        {"RtfPipe/RtfPipe.Tests_Files_rtf2xml_os_x_text_edit_faces_mixed.rtf",
         {"Normal text\n\nadded color no color\nbold normal\n\nbold bold&italics bold normal\n"}},
        // Word's table words in mixed case leave no letters in the cells.
        {"RtfPipe/RtfPipe.Tests_Files_rtf2xml_table_simple.rtf",
         {"2 X 2 Table\nCell one\nCell two\nCell three\nCell four\n"}},
    };
    for (const auto& c : cases) {
        const fs::path p = fs::path(WP_CORPUS) / "rtf" / c.file;
        ASSERT_TRUE(fs::exists(p)) << p;
        Loaded l(bytesOf(p), "AUTO");
        const std::string text = allText(l);
        for (const std::string& want : c.contains) EXPECT_NE(text.find(want), std::string::npos) << c.file << "\n" << text;
    }
    // The Thai file's body, byte for byte (no text of its tables leaks into it).
    Loaded thai(bytesOf(fs::path(WP_CORPUS) / "rtf" / cases[0].file), "AUTO");
    EXPECT_EQ(thai.texts(), (std::vector<std::string>{"1. Test Heading", " Some test text ", " Some more test text"}));
}

TEST(RtfCorpus, CutAtEveryByteOfAFileStillLoads) {
    const fs::path p = fs::path(WP_CORPUS) / "rtf/rtfparserkit/src_test_resources_com_rtfparserkit_parser_standard_data_test874Encoding.rtf";
    if (!fs::exists(p)) GTEST_SKIP() << p;
    const std::string bytes = bytesOf(p);
    // Every cut through the last 3000 bytes (the body and the end of the tables), and every
    // 7th one before them.
    for (std::size_t n = 0; n <= bytes.size(); n += n + 3000 < bytes.size() ? 7 : 1) {
        Loaded l(bytes.substr(0, n), "RTF");
        ASSERT_NE(l.first(), nullptr) << n;
    }
}
