// Painting cost on the Qt device, beside Qt's own rich-text painting of the same text on a
// page of the same size in the same run: one full page (1000 x 800 pixels) painted into an
// image, and the repaint after a typed character (the character is typed and taken back in
// every iteration, each change repainted as the input engine does: the changed lines of the
// paragraph; QTextDocument: its block's rectangle).
#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchDocs.h"
#include "BenchQtMain.h"
#include "engine/WPRtfPA.h"
#include "platform/core/Canvas.h"
#include "platform/qt/QtCanvasDevice.h"

namespace {

// Two fixtures hold the same 40 generated paragraphs, one in the engine's text object and one in a
// QTextDocument, each drawing into its own image. Each is built on first use, before the timed
// loop, and then shared by its two benchmarks. The page benchmarks repaint the whole image, while
// the typing ones call Change(true) and then Change(false), which restores the text for the next
// iteration.
constexpr int kWidth = 1000, kHeight = 800;
constexpr int kPars = 40;
// Used unchecked as an index into pars and as a Qt block number, so it has to stay below kPars.
constexpr int kTypedPar = 10;   // a paragraph in the middle of the page

std::string ParagraphText(int k) {
    std::string s;
    static const char* words[] = {"painting", "a", "page", "of", "text", "costs", "no", "more", "than", "the", "toolkit's"};
    for (int i = 0; i < 28; ++i) {
        if (i) s += ' ';
        // 7 and 11 share no factor, so all 11 words appear before one repeats: k = 0 picks 0, 7,
        // 3, 10 and so on. Paragraphs 11 apart read the same.
        s += words[(i * 7 + k) % 11];
    }
    return s;
}

struct EnginePage {
    // Member order matters: the device points at the image, the canvas is built on the device and
    // the text is given the canvas. Destruction runs in reverse, so the text goes before all
    // three.
    QImage image{kWidth, kHeight, QImage::Format_RGB32};
    TQtImageDevice device{&image};
    TCanvas canvas{device};
    std::unique_ptr<TWPRTFTextPaint> text = TWPRTFText::Create<TWPRTFTextPaint>();
    std::vector<PTParagraph> pars;

    EnginePage() {
        device.PixelsPerInch = 96;
        text->SetCanvas(&canvas);
        text->WordWrap = true;
        text->LayoutWidth = kWidth;
        text->LayoutHeight = kHeight;
        text->UpdatePageMetrics();
        pars = FillBenchParagraphs(*text, kPars, ParagraphText, UseLiberationSans(*text));
        text->CursorPar = text->FirstPar;
        text->CursorLine = text->FirstPar->FirstLine;
        text->ReformatAll();
    }

    // One change of the paragraph, repainted as the input engine repaints it.
    void Change(bool insert) {
        PTParagraph p = pars[kTypedPar];
        PTLine l = p->FirstLine;
        text->CursorPar = p;
        text->CursorLine = l;
        text->CursorPos = 5;
        if (insert) text->InsertChar(p, l, 5, 'x');
        else text->DeleteCharAt(p, l, 5);
        text->MeasureParagraph(p);
        const std::uint8_t wrapped = text->WrapParagraph(p, true);
        text->CalcLayout(0);
        // From 3 up the whole page is painted, 2 repaints every line of this paragraph, and lower
        // results repaint just the lines flagged lnChanged.
        if (wrapped >= 3) {
            text->Paint();
            return;
        }
        // With 0 the edited first line is flagged here so that the loop paints it.
        if (wrapped == 0) p->FirstLine->Flags |= lnChanged;
        for (PTLine k = p->FirstLine; k; k = k->Next) {
            if (wrapped == 2 || (k->Flags & lnChanged)) text->PaintLine(p, k);
            // Cleared on painted and skipped lines alike, so that the next change doesn't repaint
            // lines for an old flag.
            k->Flags &= ~lnChanged;
        }
    }
};

struct QtDocPage {
    QImage image{kWidth, kHeight, QImage::Format_RGB32};
    QTextDocument doc;

    QtDocPage() {
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPixelSize(16);
        doc.setDefaultFont(f);
        doc.setDocumentMargin(0);
        doc.setTextWidth(kWidth);
        QString all;
        for (int k = 0; k < kPars; ++k) {
            if (k) all += QChar(QChar::ParagraphSeparator);
            all += QString::fromStdString(ParagraphText(k));
        }
        // setPlainText starts a block at each newline; with newlines only between paragraphs,
        // block numbers equal paragraph indexes.
        doc.setPlainText(all.replace(QChar(QChar::ParagraphSeparator), QChar('\n')));
        doc.documentLayout();   // lay out once
        // Asking for the size makes Qt finish the layout here instead of in the first timed paint.
        doc.size();
    }

    void PaintRect(const QRectF& r) {
        QPainter painter(&image);
        // drawContents draws over what is there, so the old glyphs have to be erased first.
        painter.fillRect(r, Qt::white);
        doc.drawContents(&painter, r);
    }

    void Change(bool insert) {
        QTextBlock block = doc.findBlockByNumber(kTypedPar);
        QTextCursor c(block);
        c.setPosition(block.position() + 5);
        if (insert) c.insertText(QStringLiteral("x"));
        else c.deleteChar();
        const QRectF r = doc.documentLayout()->blockBoundingRect(doc.findBlockByNumber(kTypedPar));
        PaintRect(r.intersected(QRectF(0, 0, kWidth, kHeight)));
    }
};

EnginePage& Engine() {
    static EnginePage page;
    return page;
}
QtDocPage& QtDoc() {
    static QtDocPage page;
    return page;
}

void BM_PaintPage_Engine(benchmark::State& state) {
    EnginePage& p = Engine();
    // The fixture outlives a run, so the count restarts here; kAvgIterations then divides it by
    // the iterations, 500 lines in 10 paints showing as 50.
    p.text->PaintedLineCount = 0;
    for (auto _ : state) p.text->Paint();
    state.counters["lines"] = benchmark::Counter(p.text->PaintedLineCount, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PaintPage_Engine)->Unit(benchmark::kMillisecond);

void BM_PaintPage_QTextDocument(benchmark::State& state) {
    QtDocPage& p = QtDoc();
    for (auto _ : state) p.PaintRect(QRectF(0, 0, kWidth, kHeight));
}
BENCHMARK(BM_PaintPage_QTextDocument)->Unit(benchmark::kMillisecond);

void BM_TypedCharacter_Engine(benchmark::State& state) {
    EnginePage& p = Engine();
    p.text->PaintedLineCount = 0;
    for (auto _ : state) {
        p.Change(true);
        p.Change(false);
    }
    // An iteration makes two changes, so one line repainted by each shows as 2.
    state.counters["lines"] = benchmark::Counter(p.text->PaintedLineCount, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TypedCharacter_Engine)->Unit(benchmark::kMicrosecond);

void BM_TypedCharacter_QTextDocument(benchmark::State& state) {
    QtDocPage& p = QtDoc();
    for (auto _ : state) {
        p.Change(true);
        p.Change(false);
    }
}
BENCHMARK(BM_TypedCharacter_QTextDocument)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
