// Other programs' files of the corpus: the text read from each RTF file against the text
// unrtf extracts from it, and every file (RTF and HTML) saved as RTF and as HTML and read
// back, again and again, keeping its text and formatting.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "RtfReaderSupport.h"

using namespace rtftest;
namespace fs = std::filesystem;

namespace {

std::unique_ptr<TWPRTFTextIo> load(const std::string& bytes, const char* format) {
    WPRegisterAllClasses();
    auto t = TWPRTFText::Create<TWPRTFTextIo>();
    // The editor's font, as the edit control gives every new text.
    t->Header.FontNames[0] = "Arial";
    TMemoryStream in(bytes);
    t->TextLoadFormat = format;
    t->LoadFromStream(in);
    return t;
}

std::string save(TWPRTFTextIo& t, const char* format) {
    TMemoryStream out;
    t.TextSaveFormat = format;
    t.SaveToStream(out);
    EXPECT_EQ(t.IOResult, 0) << format;
    return out.AsString();
}

// The letters and digits of ASCII in a text, in order: what both readers must agree on
// whatever they make of blanks, line ends, punctuation and the characters of code pages.
std::string lettersAndDigits(const std::string& s) {
    std::string out;
    for (const char c : s)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) out += c;
    return out;
}

// The body unrtf extracts: what follows its separator line, without its "###" notes.
std::optional<std::string> unrtfText(const fs::path& p) {
    const std::string name = p.string();
    if (name.find('\'') != std::string::npos) return std::nullopt;
    const std::string cmd = "unrtf --nopict --text '" + name + "' 2>/dev/null";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    std::array<char, 4096> buf;
    for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0;) out.append(buf.data(), n);
    if (pclose(pipe) != 0) return std::nullopt;
    const std::string separator = "-----------------\n";
    const std::size_t body = out.find(separator);
    if (body == std::string::npos) return std::string();
    std::string text;
    std::size_t i = body + separator.size();
    while (i < out.size()) {
        std::size_t e = out.find('\n', i);
        if (e == std::string::npos) e = out.size();
        const std::string line = out.substr(i, e - i);
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line.compare(first, 3, "###") != 0) text += line + "\n";
        i = e + 1;
    }
    return text;
}

std::string bodyText(TWPRTFTextIo& t) {
    std::string s;
    for (const std::string& p : parTexts(t.FirstPar)) s += p + "\n";
    return s;
}

bool unrtfInstalled() { return std::system("command -v unrtf > /dev/null 2>&1") == 0; }

// What a reader keeps of a paragraph and its characters that a save must give back: the
// text, fonts by name, sizes, colours by value, styles, indents, spacing, alignment and
// table cells.
void expectSameFormatting(TWPRTFTextIo& a, TWPRTFTextIo& b, bool rtf, bool regularRows) {
    ASSERT_EQ(parTexts(a.FirstPar), parTexts(b.FirstPar));
    if (!regularRows) return;
    int i = 0;
    for (PTParagraph p = a.FirstPar, q = b.FirstPar; p && q; p = p->Next, q = q->Next, ++i) {
        SCOPED_TRACE("paragraph " + std::to_string(i));
        EXPECT_EQ(p->Align, q->Align);
        EXPECT_EQ(p->Flags & parTableCell, q->Flags & parTableCell);
        if (!rtf) continue;
        EXPECT_EQ(p->IndentLeft, q->IndentLeft);
        EXPECT_EQ(p->IndentFirst, q->IndentFirst);
        EXPECT_EQ(p->IndentRight, q->IndentRight);
        EXPECT_EQ(p->SpaceBefore, q->SpaceBefore);
        // A cell's space after is not written (its space before takes that place).
        if (!(p->Flags & parTableCell)) { EXPECT_EQ(p->SpaceAfter, q->SpaceAfter); }
        EXPECT_EQ(p->Flags & (parCellHasPrev | parCellHasNext), q->Flags & (parCellHasPrev | parCellHasNext));
        if (p->Flags & parTableCell) {
            const TParObjectTable *ca = a.GetParObjectTable(p), *cb = b.GetParObjectTable(q);
            ASSERT_EQ(ca != nullptr, cb != nullptr);
            if (ca) {
                EXPECT_EQ(ca->CellLeft, cb->CellLeft);
                EXPECT_EQ(ca->CellWidth, cb->CellWidth);
            }
        }
    }
    const auto ca = chars(a.FirstPar), cb = chars(b.FirstPar);
    ASSERT_EQ(ca.size(), cb.size());
    constexpr std::uint32_t styles = afsBold | afsItalic | afsUnderline | afsStrikeOut | afsSuper | afsSub;
    for (std::size_t k = 0; k < ca.size(); ++k) {
        const TAttr &x = ca[k].A, &y = cb[k].A;
        if (ca[k].C < 32 && ca[k].C != 9) continue;
        SCOPED_TRACE("char " + std::to_string(k));
        EXPECT_EQ(x.Style & styles, y.Style & styles);
        EXPECT_EQ(a.Header.FontNames[x.FontIndex], b.Header.FontNames[y.FontIndex]);
        EXPECT_EQ(x.Size ? x.Size : 10, y.Size ? y.Size : 10);
        EXPECT_EQ(a.Header.Colors[x.Colors & 15], b.Header.Colors[y.Colors & 15]);
        if (testing::Test::HasFailure()) return;
    }
}

}  // namespace

// Differences judged and kept, by file name: what unrtf prints that is no text of ours, or
// what the model cannot hold.
TEST(CorpusText, RtfTextMatchesUnrtf) {
    const auto files = corpusFiles("rtf", ".rtf");
    if (files.empty()) GTEST_SKIP() << "no corpus at " << WP_CORPUS;
    if (!unrtfInstalled()) GTEST_SKIP() << "unrtf is not installed (scripts/setup installs it)";
    const std::map<std::string, const char*> judged = {
        // unrtf's notes on pictures inside a line of text.
        {"RtfPipe.Tests_Files_phprtflite_image_from_strings.rtf", "picture notes"},
        {"RtfPipe.Tests_Files_phprtflite_images.rtf", "picture notes"},
        // The text is single bytes of the Thai code page: bytes of other code pages (and the
        // two-byte characters of East Asian ones) keep their values, which unrtf converts.
        {"RtfPipe.Tests_Files_RtfParserTest_4.rtf", "two-byte code page"},
        {"RtfPipe.Tests_Files_RtfParserTest_5.rtf", "two-byte code page"},
        {"RtfPipe.Tests_Files_RtfParserTest_6.rtf", "two-byte code page"},
        {"RtfPipe.Tests_Files_RtfParserTest_7.rtf", "two-byte code page"},
        {"RtfPipe.Tests_Files_RtfParserTest_8.rtf", "two-byte code page"},
        {"RtfPipe.Tests_Files_rtf2xml_japanese.rtf", "two-byte code page"},
        {"src_test_resources_com_rtfparserkit_parser_standard_data_testMultiByteHex.rtf", "two-byte code page"},
        {"src_test_resources_com_rtfparserkit_parser_standard_data_testNecCharacters.rtf", "two-byte code page"},
        {"RtfPipe.Tests_Files_Issue46.rtf", "bytes of another code page"},
        {"RtfPipe.Tests_Files_rtf2xml_old3_from_web.rtf", "bytes of another code page"},
        {"RtfPipe.Tests_Files_rtf2xml_char_upper_ranges.rtf", "bytes of another code page"},
        {"RtfPipe.Tests_Files_rtf2xml_char_upper_ranges_hex.rtf", "bytes of another code page"},
        // Symbol fonts: the file's fallback letters are the text; unrtf maps them.
        {"RtfPipe.Tests_Files_rtf2xml_symbol.rtf", "symbol font"},
        {"RtfPipe.Tests_Files_rtf2xml_zapf_dingbats.rtf", "symbol font"},
        {"RtfPipe.Tests_Files_rtf2xml_bullet_list.rtf", "symbol font"},
        // Footnote texts live in their link records, not in the body.
        {"RtfPipe.Tests_Files_phprtflite_footnotes.rtf", "footnotes"},
        {"RtfPipe.Tests_Files_rtf2xml_inline_mix.rtf", "footnotes"},
        {"RtfPipe.Tests_Files_rtf2xml_noteref.rtf", "footnotes"},
        {"test_rtf_footnote.rtf", "footnotes"},
        // Fields: unrtf prints a hyperlink's address, the body holds its field object.
        {"RtfPipe.Tests_Files_Issue52.rtf", "fields"},
        {"RtfPipe.Tests_Files_phprtflite_paragraphs_fonts.rtf", "fields"},
        {"test_rtf_link.rtf", "fields"},
        {"test_writer.rtf", "fields"},
        // Groups one after another without an RTF header: the first one is the document.
        {"test_tables.rtf", "no document group"},
        // unrtf's own faults: a message without "###", a "\u" group dropped, the letter
        // after a backslash and a line end dropped.
        {"RtfPipe.Tests_Files_RtfParserTest_fail_0.rtf", "unrtf message"},
        {"RtfPipe.Tests_Files_Test01.rtf", "unrtf drops text"},
        {"src_test_resources_com_rtfparserkit_parser_raw_data_testSpecialChars.rtf", "unrtf drops text"},
        {"src_test_resources_com_rtfparserkit_parser_standard_data_testSpecialChars.rtf", "unrtf drops text"},
    };
    int compared = 0;
    for (const fs::path& p : files) {
        const auto theirs = unrtfText(p);
        if (!theirs) continue;
        ++compared;
        auto t = load(bytesOf(p), "RTF");
        const std::string ours = lettersAndDigits(bodyText(*t)), expected = lettersAndDigits(*theirs);
        const auto j = judged.find(p.filename().string());
        if (j == judged.end()) {
            EXPECT_EQ(ours, expected) << p;
        } else {
            // A judged difference that went away is taken off the table.
            EXPECT_NE(ours, expected) << p << " (" << j->second << ")";
        }
    }
    EXPECT_GE(compared, 160);
}

// A file saved as RTF reads back with the same text and formatting, and saving again gives
// the same bytes; saved as HTML it keeps its text, alignment and cells, and the second page
// written is the page written at every save after it.
TEST(CorpusText, FilesSavedAndReadAgainStayTheSame) {
    auto files = corpusFiles("rtf", ".rtf");
    const auto pages = corpusFiles("html", ".html");
    if (files.empty() || pages.empty()) GTEST_SKIP() << "no corpus at " << WP_CORPUS;
    files.insert(files.end(), pages.begin(), pages.end());
    // Tables nested in cells, and rows with more cells than cell edges: the cells past
    // the last edge take a width of their own beyond the row, so the edges written move on
    // the next reading (in the last file at every save). Their text must stay.
    const std::set<std::string> irregularRows = {
        "RtfPipe.Tests_Files_Issue23.rtf", "RtfPipe.Tests_Files_Issue50-1.rtf", "RtfPipe.Tests_Files_Issue51.rtf",
        "RtfPipe.Tests_Files_nested_table_report.rtf", "test_rtf_table_simple.rtf"};
    for (const fs::path& p : files) {
        SCOPED_TRACE(p.string());
        const bool isRtf = p.extension() == ".rtf";
        const bool regular = !irregularRows.count(p.filename().string());
        auto read = load(bytesOf(p), isRtf ? "RTF" : "HTML");
        const std::string w1 = save(*read, "RTF");
        auto once = load(w1, "RTF");
        ASSERT_EQ(once->IOResult, 0);
        {
            SCOPED_TRACE("RTF");
            expectSameFormatting(*read, *once, true, regular);
        }
        const std::string w2 = save(*once, "RTF");
        if (regular) {
            auto twice = load(w2, "RTF");
            EXPECT_EQ(save(*twice, "RTF"), w2);
        }

        const std::string h1 = save(*read, "HTML");
        auto page = load(h1, "HTML");
        ASSERT_EQ(page->IOResult, 0);
        const std::string h2 = save(*page, "HTML");
        auto page2 = load(h2, "HTML");
        {
            SCOPED_TRACE("HTML");
            expectSameFormatting(*page, *page2, false, regular);
        }
        EXPECT_EQ(save(*page2, "HTML"), h2);
    }
}
