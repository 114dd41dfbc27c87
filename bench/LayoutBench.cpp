// Layout cost: a full reformat of a generated document, and one typed character or line
// feed (measure, re-wrap, page layout) at the start, middle and end of documents of 200 and
// 2,000 pages.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchDocs.h"
#include "engine/WPRtfPA.h"
#include "platform/core/Canvas.h"
#include "platform/testing/RecordingDevice.h"

namespace {

// Paragraphs of 150 characters wrap into three lines of the page's text width (567 px at
// 10 px a character); 54 lines fill a page.
constexpr int kParsPerPage = 18;

struct Doc {
    TRecordingDevice dev;
    std::unique_ptr<TCanvas> canvas;
    std::unique_ptr<TWPRTFTextPaint> text;
    std::vector<PTParagraph> pars;

    explicit Doc(int pages) {
        for (int c = 32; c < 256; ++c) dev.SetCharWidth(static_cast<unsigned char>(c), 10);
        canvas = std::make_unique<TCanvas>(dev);
        text = TWPRTFText::Create<TWPRTFTextPaint>();
        text->SetCanvas(canvas.get());
        std::string s;
        for (int i = 0; i < 25; ++i) s += "words ";
        pars = FillBenchParagraphs(*text, pages * kParsPerPage, [&](int) { return s; }, text->CurrentAttr);
        text->ReformatAll();
    }

    // Inserts or removes one character at the start of the paragraph's first line.
    void Type(PTParagraph p, bool insert) {
        PTLine l = p->FirstLine;
        text->CursorPar = p;
        text->CursorLine = l;
        text->CursorPos = 0;
        if (insert) {
            text->GrowLine(l, l->Length + 2);
            for (int k = l->Length; k >= 0; --k) {
                l->Text[k + 1] = l->Text[k];
                l->Attrs[k + 1] = l->Attrs[k];
            }
            l->Text[0] = 'x';
            ++l->Length;
        } else {
            for (int k = 0; k < l->Length; ++k) {
                l->Text[k] = l->Text[k + 1];
                l->Attrs[k] = l->Attrs[k + 1];
            }
            --l->Length;
        }
        text->MeasureParagraph(p);
        text->WrapParagraph(p, true);
        text->CalcLayout(0);
    }
};

Doc& DocOf(int pages) {
    static std::unique_ptr<Doc> d200, d2000;
    auto& d = pages == 200 ? d200 : d2000;
    if (!d) d = std::make_unique<Doc>(pages);
    return *d;
}

void BM_FullReformat(benchmark::State& state) {
    Doc& d = DocOf(static_cast<int>(state.range(0)));
    for (auto _ : state) d.text->ReformatAll();
    state.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FullReformat)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

// Range 0: pages; range 1: where (0 start, 1 middle, 2 end).
void BM_TypeCharacter(benchmark::State& state) {
    Doc& d = DocOf(static_cast<int>(state.range(0)));
    const std::size_t n = d.pars.size();
    const std::size_t at = state.range(1) == 0 ? 1 : state.range(1) == 1 ? n / 2 : n - 2;
    bool insert = true;
    for (auto _ : state) {
        d.Type(d.pars[at], insert);
        insert = !insert;
    }
    state.counters["visited"] = d.text->LastLayoutVisited();
}
BENCHMARK(BM_TypeCharacter)
    ->ArgsProduct({{200, 2000}, {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond);

// A typed line break: the paragraph grows by a line and everything after it moves down.
void BM_TypeLineBreak(benchmark::State& state) {
    Doc& d = DocOf(static_cast<int>(state.range(0)));
    const std::size_t n = d.pars.size();
    const std::size_t at = state.range(1) == 0 ? 1 : state.range(1) == 1 ? n / 2 : n - 2;
    PTParagraph p = d.pars[at];
    bool grow = true;
    for (auto _ : state) {
        PTLine l = p->FirstLine;
        l->Text[0] = grow ? 10 : 'w';   // a line feed adds a line
        d.text->CursorPar = p;
        d.text->CursorLine = l;
        d.text->CursorPos = 0;
        d.text->MeasureParagraph(p);
        d.text->WrapParagraph(p, true);
        d.text->CalcLayout(0);
        grow = !grow;
    }
}
BENCHMARK(BM_TypeLineBreak)
    ->ArgsProduct({{200, 2000}, {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond);

// The same, and then every page of the document is asked for: the work a change of height
// leaves for later, paid by a reader of the whole layout (page count, printing).
void BM_TypeLineBreakThenComplete(benchmark::State& state) {
    Doc& d = DocOf(static_cast<int>(state.range(0)));
    PTParagraph p = d.pars[1];
    bool grow = true;
    for (auto _ : state) {
        PTLine l = p->FirstLine;
        l->Text[0] = grow ? 10 : 'w';
        d.text->CursorPar = p;
        d.text->CursorLine = l;
        d.text->CursorPos = 0;
        d.text->MeasureParagraph(p);
        d.text->WrapParagraph(p, true);
        d.text->CalcLayout(0);
        d.text->EnsureLayout();
        grow = !grow;
    }
}
BENCHMARK(BM_TypeLineBreakThenComplete)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
