// Writing a generated document of about 10 MB of text (runs of several fonts, sizes, styles
// and colours, tabs, bordered paragraphs and table rows) as RTF, HTML and plain text, beside
// Qt's QTextDocument::toHtml of the same text with the same character formats, as the peer
// (Qt has no RTF writer). Throughput counts the document's characters.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/WPRtfIO.h"
#include "formats/WPWrtHT.h"
#include "formats/WPWrtRTF.h"
#include "formats/Wpwrite2.h"
#include "BenchGuiMain.h"

namespace {

constexpr int kParagraphs = 50000;
constexpr int kRunLength = 40;
// Five runs of 40 characters make 200 a paragraph, and 50000 paragraphs make 10,000,000
// characters.
constexpr int kRunsPerPar = 5;     // 200 characters a paragraph: 10 MB in all
constexpr int kRowEvery = 50;      // every 50th pair of paragraphs is a table row of two cells

// The format of one run, in terms both documents can translate. runOf fills the fields by
// position, so their order must match its braces.
struct Run {
    std::uint8_t font, size, colors;
    std::uint32_t style;
};

// Derives a format from the run's number in the whole document, so both documents get identical
// runs. For par 1, run 2, k is 7: font 1, size 10, colors 0x21 because 7 divides k, and styles[1],
// bold. The font differs between neighbouring runs, so they never share one format.
Run runOf(int par, int run) {
    const int k = par * kRunsPerPar + run;
    static constexpr std::uint32_t styles[] = {0, afsBold, afsItalic, afsUnderline, afsBold | afsItalic, 0};
    return {static_cast<std::uint8_t>(k % 3), static_cast<std::uint8_t>(k % 4 ? 10 : 14),
            static_cast<std::uint8_t>(k % 7 == 0 ? 0x21 : k % 5), styles[k % 6]};
}

// Five letters and a space, repeated: par 0, run 0 starts "abcde ghijk ", the space taking the
// place of the sixth letter. The 40 characters end in four letters.
std::string runText(int par, int run) {
    std::string s;
    for (int i = 0; i < kRunLength; ++i) s += (i % 6 == 5) ? ' ' : static_cast<char>('a' + (par + run + i) % 26);
    return s;
}

struct Document {
    std::unique_ptr<TWPRTFTextIo> text;
    std::int64_t chars = 0;

    Document() {
        text = TWPRTFText::Create<TWPRTFTextIo>();
        TTextHeader& h = text->Header;
        // The slots 0 to 2 are what runOf returns as font; the fonts array in qtDocument must keep
        // the same order.
        h.FontNames[0] = "Arial";
        h.FontNames[1] = "Times New Roman";
        h.FontNames[2] = "Courier New";
        h.TabPos[0] = 720;
        h.TabPos[1] = 2880;
        h.TabKind[1] = 1;
        // Registers the row id 1 that every table cell below names in its RowId.
        text->RowList.AddWithId(1, "", nullptr);
        // The paragraphs the text came with are freed here, so FirstPar and the cursor fields must
        // be pointed at the new chain once it is built.
        text->FreeParagraphChain(text->FirstPar);
        PTParagraph first = nullptr, par = nullptr;
        for (int p = 0; p < kParagraphs; ++p) {
            const int size = kRunsPerPar * kRunLength;
            // par enters as the paragraph to insert after, null the first time, and comes back as
            // the new one. The two extra places leave room for the terminator written at index
            // 200.
            text->InsertParagraphAfter(par, size + 2);
            if (!first) first = par;
            PTLine line = par->FirstLine;
            int k = 0;
            for (int r = 0; r < kRunsPerPar; ++r) {
                const Run run = runOf(p, r);
                const std::string s = runText(p, r);
                TAttr a;
                a.FontIndex = run.font;
                a.Size = run.size;
                a.Colors = run.colors;
                a.Style = run.style;
                for (const char c : s) {
                    line->Text[k] = static_cast<unsigned char>(c);
                    line->Attrs[k++] = a;
                }
            }
            line->Length = static_cast<std::uint16_t>(k);
            // The terminator lies outside Length but gets an attribute too, copied from the last
            // character; this needs at least one character in the line.
            line->Text[k] = 0;
            line->Attrs[k] = line->Attrs[k - 1];
            chars += k;
            if (p % 7 == 3) par->TabSet = 3;
            if (p % 11 == 5) par->BorderSides = brdOn | brdBottom;
            // True for p = 0, 1, 100, 101 and so on: 500 rows of two cells, the even paragraph on
            // the left and the odd one on the right.
            if (p % (2 * kRowEvery) < 2) {
                par->Flags |= parTableCell | (p % 2 ? parCellHasPrev : parCellHasNext);
                TParObjectTable* cell = text->GetParObjectTable(par);
                // The left cell covers 0 to 128 and the right one 128 to 255, so they meet without
                // a gap.
                cell->CellLeft = p % 2 ? 128 : 0;
                cell->CellWidth = p % 2 ? 127 : 128;
                cell->RowId = 1;
            }
        }
        text->FirstPar = first;
        text->CursorPar = first;
        text->CursorLine = first->FirstLine;
        text->CursorPos = 0;
    }
};

// Built on first use and shared by all the benchmarks here. Callers fetch it before their loop,
// which keeps the building out of the timing.
Document& document() {
    static Document d;
    return d;
}

// Writes to memory, so no disk time is counted. A failed save aborts the whole run, since its
// figures would mean nothing.
std::int64_t save(TWPCustomTextWriter& w) {
    Document& d = document();
    TMemoryStream out;
    w.Reset();
    w.NoNUL = true;
    const std::uint8_t r = d.text->SaveWithWriter(&out, &w);
    if (r != 0) std::abort();
    return out.Size();
}

// Each iteration uses a fresh writer. Throughput is based on the document's characters, not the
// output, so formats of different verbosity compare; output_MB gives the size written, in millions
// of bytes.
template <class W>
void BM_Write(benchmark::State& state) {
    Document& d = document();
    std::int64_t bytes = 0;
    for (auto _ : state) {
        W w;
        bytes = save(w);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * d.chars);
    state.counters["output_MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_WriteRTF(benchmark::State& state) { BM_Write<TWPRTFWriter>(state); }
void BM_WriteHTML(benchmark::State& state) { BM_Write<TWPHTMLWriter>(state); }
void BM_WritePlainText(benchmark::State& state) { BM_Write<TWPTextWriter>(state); }

// The same text and character formats in a QTextDocument, with the same table rows.
QTextDocument& qtDocument() {
    // The document is never deleted, so its destructor does not run during static destruction at
    // exit.
    static QTextDocument* doc = [] {
        auto* q = new QTextDocument;
        QTextCursor cursor(q);
        const QString fonts[] = {"Arial", "Times New Roman", "Courier New"};
        const QColor colors[] = {Qt::black, Qt::red, Qt::darkGreen, Qt::blue, Qt::yellow};
        for (int p = 0; p < kParagraphs; ++p) {
            const bool cell = p % (2 * kRowEvery) < 2;
            if (cell && p % 2 == 0) {
                QTextTable* table = cursor.insertTable(1, 2);
                // The inner loop moves p along with the column. From p = 100 it fills cells with
                // 100 and 101 and leaves p at 102; the decrement below makes it 101, so the outer
                // loop goes on with 102.
                for (int c = 0; c < 2; ++c, ++p) {
                    cursor = table->cellAt(0, c).firstCursorPosition();
                    for (int r = 0; r < kRunsPerPar; ++r) {
                        const Run run = runOf(p, r);
                        QTextCharFormat f;
                        f.setFontFamilies({fonts[run.font]});
                        f.setFontPointSize(run.size);
                        // Only the low four bits pick the text colour: 0x21 gives 1, red.
                        f.setForeground(colors[(run.colors & 15) % 5]);
                        f.setFontWeight(run.style & afsBold ? QFont::Bold : QFont::Normal);
                        f.setFontItalic(run.style & afsItalic);
                        f.setFontUnderline(run.style & afsUnderline);
                        cursor.insertText(QString::fromLatin1(runText(p, r).c_str()), f);
                    }
                }
                --p;
                // Leaves the table; otherwise the next paragraphs would be inserted into its last
                // cell.
                cursor.movePosition(QTextCursor::End);
                continue;
            }
            if (p > 0) cursor.insertBlock();
            for (int r = 0; r < kRunsPerPar; ++r) {
                const Run run = runOf(p, r);
                QTextCharFormat f;
                f.setFontFamilies({fonts[run.font]});
                f.setFontPointSize(run.size);
                f.setForeground(colors[(run.colors & 15) % 5]);
                f.setFontWeight(run.style & afsBold ? QFont::Bold : QFont::Normal);
                f.setFontItalic(run.style & afsItalic);
                f.setFontUnderline(run.style & afsUnderline);
                cursor.insertText(QString::fromLatin1(runText(p, r).c_str()), f);
            }
        }
        return q;
    }();
    return *doc;
}

void BM_QtToHtml(benchmark::State& state) {
    Document& d = document();
    QTextDocument& q = qtDocument();
    std::int64_t bytes = 0;
    for (auto _ : state) {
        const QString html = q.toHtml();
        // This counts UTF-16 units, not the memory they occupy, which is twice as much.
        bytes = html.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * d.chars);
    state.counters["output_MB"] = static_cast<double>(bytes) / 1e6;
}

BENCHMARK(BM_WriteRTF)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WriteHTML)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WritePlainText)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_QtToHtml)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) { return RunGuiBenchmarks(argc, argv); }
