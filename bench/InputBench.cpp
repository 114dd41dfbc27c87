// Cost of one keystroke through the whole engine path (InputString: insert, re-wrap, page
// layout, the changed lines painted into an image on the Qt device with real fonts, the page
// count a status bar shows) at the
// start, middle and end of documents of 200 and 2,000 pages, beside QTextDocument with
// QTextCursor::insertText on a paginated document of the same text.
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
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchDocs.h"
#include "BenchQtMain.h"
#include "engine/WPRtfInp.h"
#include "platform/core/Canvas.h"
#include "platform/qt/QtCanvasDevice.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr int kParsPerPage = 12;

std::string ParagraphText(int k) {
    std::string s;
    static const char* words[] = {"typing", "a", "character", "costs", "the", "same", "at", "the", "start", "and", "end"};
    for (int i = 0; i < 30; ++i) {
        if (i) s += ' ';
        s += words[(i * 7 + k) % 11];
    }
    return s;
}

struct EngineDoc {
    QImage image{kWidth, kHeight, QImage::Format_RGB32};
    TQtImageDevice device{&image};
    TCanvas canvas{device};
    std::unique_ptr<TWPRTFTextInput> text = TWPRTFText::Create<TWPRTFTextInput>();
    std::vector<PTParagraph> pars;

    explicit EngineDoc(int pages) {
        device.PixelsPerInch = 96;
        text->SetCanvas(&canvas);
        text->WordWrap = true;
        text->LayoutWidth = text->ScreenWidth = kWidth;
        text->LayoutHeight = text->ScreenHeight = kHeight;
        text->UpdatePageMetrics();
        pars = FillBenchParagraphs(*text, pages * kParsPerPage, ParagraphText, UseLiberationSans(*text));
        text->CursorPar = text->FirstPar;
        text->CursorLine = text->FirstPar->FirstLine;
        text->ReformatAll();
        text->EditOptions |= wpActivateUndo;
    }

    // The view shows the place typed at.
    void Place(int where) {
        PTParagraph p = where == 0 ? pars.front() : where == 1 ? pars[pars.size() / 2] : pars.back();
        text->CursorPar = p;
        text->CursorLine = p->FirstLine;
        text->CursorPos = 5;
        text->ShowCursor();
    }
};

EngineDoc& Engine(int pages) {
    static std::map<int, std::unique_ptr<EngineDoc>> docs;
    auto& d = docs[pages];
    if (!d) d = std::make_unique<EngineDoc>(pages);
    return *d;
}

struct QtDoc {
    QImage image{kWidth, kHeight, QImage::Format_RGB32};
    QTextDocument doc;
    int blocks = 0;

    explicit QtDoc(int pages) {
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPixelSize(16);
        doc.setDefaultFont(f);
        doc.setPageSize(QSizeF(kWidth, 1056));   // paginated
        QString all;
        blocks = pages * kParsPerPage;
        for (int k = 0; k < blocks; ++k) {
            if (k) all += QChar('\n');
            all += QString::fromStdString(ParagraphText(k));
        }
        doc.setPlainText(all);
        doc.documentLayout();
        doc.pageCount();
    }

    void Type(int where, const QString& s, bool backspace) {
        const int n = where == 0 ? 0 : where == 1 ? blocks / 2 : blocks - 1;
        QTextBlock block = doc.findBlockByNumber(n);
        QTextCursor c(block);
        c.setPosition(block.position() + 5);
        if (backspace) c.deletePreviousChar();
        else c.insertText(s);
        doc.pageCount();
        const QRectF r = doc.documentLayout()->blockBoundingRect(doc.findBlockByNumber(n));
        QPainter painter(&image);
        painter.translate(0, -r.top());
        painter.fillRect(r, Qt::white);
        doc.drawContents(&painter, r);
    }
};

QtDoc& Qt(int pages) {
    static std::map<int, std::unique_ptr<QtDoc>> docs;
    auto& d = docs[pages];
    if (!d) d = std::make_unique<QtDoc>(pages);
    return *d;
}

// Arguments: pages, place (0 start, 1 middle, 2 end), key (0 character, 1 Enter, 2 Backspace).
// Every key is followed by its inverse outside the timing, so the document stays the same.
void BM_Keystroke_Engine(benchmark::State& state) {
    EngineDoc& d = Engine(static_cast<int>(state.range(0)));
    const int where = static_cast<int>(state.range(1)), key = static_cast<int>(state.range(2));
    for (auto _ : state) {
        state.PauseTiming();
        d.Place(where);
        d.text->NewUndoGroup();
        state.ResumeTiming();
        d.text->InputString(key == 0 ? "x" : key == 1 ? "\r" : "\b");
        // What a status bar shows after the key, without completing a deferred layout.
        benchmark::DoNotOptimize(d.text->PageCountIfKnown());
        state.PauseTiming();
        d.text->InputString(key == 0 ? "\b" : key == 1 ? "\b" : "e");
        state.ResumeTiming();
    }
}

void BM_Keystroke_QTextDocument(benchmark::State& state) {
    QtDoc& d = Qt(static_cast<int>(state.range(0)));
    const int where = static_cast<int>(state.range(1)), key = static_cast<int>(state.range(2));
    for (auto _ : state) {
        if (key == 0) d.Type(where, QStringLiteral("x"), false);
        else if (key == 1) d.Type(where, QStringLiteral("\n"), false);
        else d.Type(where, QString(), true);
        state.PauseTiming();
        if (key == 2) d.Type(where, QStringLiteral("e"), false);
        else d.Type(where, QString(), true);
        state.ResumeTiming();
    }
}

void Args(benchmark::internal::Benchmark* b) {
    for (int pages : {200, 2000})
        for (int where : {0, 1, 2})
            for (int key : {0, 1, 2}) b->Args({pages, where, key});
}

BENCHMARK(BM_Keystroke_Engine)->Apply(Args)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_Keystroke_QTextDocument)->Apply(Args)->Unit(benchmark::kMicrosecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
