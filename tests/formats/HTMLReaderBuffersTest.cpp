// The HTML reader where its input buffer and its line buffers end: a table's columns are
// counted the same wherever the table falls in the input (within the buffer, across its
// end, across several read-ahead blocks), reading goes on right after the table, and
// paragraphs of every length around the line sizes keep their characters and runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/formats/HTMLReaderSupport.h"

namespace {

using namespace htmlread;

std::string letters(std::size_t n, char first) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(first + i % 26));
    return s;
}

struct TableCase {
    const char* name;
    int columns;
    std::size_t cellBytes;   // characters in each cell of the widest row
};

TEST(HTMLReaderBuffers, TableColumnsWhereverTheTableFalls) {
    const TableCase tables[] = {{"short", 3, 2}, {"over one block", 4, 1500}, {"over several blocks", 5, 3000}};
    const std::size_t pads[] = {0, 700, 990, 1000, 1010, 1016, 1020, 1023, 1024, 1030, 2040, 5000};
    for (const TableCase& t : tables) {
        // A first row of two cells, then the widest row: the count needs the whole table.
        std::string table = "<table><tr><td>r1</td><td>r2</td></tr><tr>";
        std::vector<std::string> cells;
        for (int c = 0; c < t.columns; ++c) {
            cells.push_back(letters(t.cellBytes, static_cast<char>('a' + c)));
            table += "<td>" + cells.back() + "</td>";
        }
        table += "</tr></table>";
        for (std::size_t pad : pads) {
            SCOPED_TRACE(std::string(t.name) + ", table at " + std::to_string(pad));
            Read r("<p>" + std::string(pad, 'x') + "</p>" + table + "<p>after</p>");
            r.run();
            ASSERT_EQ(r.reader.Result, wprOK);
            const std::vector<std::string> texts = r.texts();
            // The padding, the first row and its filler cells, the widest row, "after".
            std::vector<std::string> want;
            want.push_back(std::string(pad, 'x'));
            want.push_back("r1");
            want.push_back("r2");
            for (int c = 2; c < t.columns; ++c) want.push_back("");
            for (const std::string& c : cells) want.push_back(c);
            want.push_back("after");
            EXPECT_EQ(texts, want);
            const int unit = 255 / t.columns;
            for (int c = 0; c < t.columns; ++c) {
                const TParObjectTable* cell = cellOf(r.par(3 + (t.columns - 2) + c));
                ASSERT_NE(cell, nullptr) << c;
                EXPECT_EQ(cell->CellWidth, unit) << c;
                EXPECT_EQ(cell->CellLeft, unit * c) << c;
            }
        }
    }
}

TEST(HTMLReaderBuffers, ParagraphsOfEveryLengthKeepTheirCharactersAndRuns) {
    const std::size_t lengths[] = {1, 2, 6, 7, 8, 9, 20, 60, 61, 62, 63, 64, 200, 201, 202, 203, 500, 3000};
    for (std::size_t n : lengths) {
        SCOPED_TRACE("length " + std::to_string(n));
        const std::string a = letters(n, 'a'), b = letters(n / 2 + 1, 'A'), c = letters(n, 'k');
        // Plain text, a bold run, and text broken by an entity, each a paragraph.
        Read r("<p>" + a + "<p>" + a + "<b>" + b + "</b>" + c + "<p>" + a + "&amp;" + c);
        r.run();
        ASSERT_EQ(r.reader.Result, wprOK);
        ASSERT_EQ(r.count(), 3);
        EXPECT_EQ(textOf(r.par(0)), a);
        EXPECT_EQ(textOf(r.par(1)), a + b + c);
        EXPECT_EQ(textOf(r.par(2)), a + "&" + c);
        const std::vector<htmlread::Run> runs = runsOf(r.par(1));
        ASSERT_EQ(runs.size(), 3u);
        EXPECT_EQ(runs[0].text, a);
        EXPECT_EQ(runs[1].text, b);
        EXPECT_TRUE(runs[1].attr.Style & afsBold);
        EXPECT_FALSE(runs[2].attr.Style & afsBold);
        // Every line holds its terminator and no more characters than it has room for.
        for (int p = 0; p < 3; ++p) {
            for (PTLine l = r.par(p)->FirstLine; l; l = l->Next) {
                ASSERT_LT(l->Length, l->Capacity);
                EXPECT_EQ(l->Text[l->Length], 0);
            }
        }
    }
}

}  // namespace
