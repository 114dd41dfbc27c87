// Cursor and selection cost: one step of the cursor (right/left, down/up, a click) and one
// step of the selection's moving end, near the start and near the end of documents of 200
// and 2,000 pages (the 200-page figure is the peer: the same work in a text ten times
// shorter). Also a jump to the text end and back, and deleting a selection across a
// paragraph end. Each iteration is one step there and one step back, with the view over the
// place, as the keyboard and the mouse leave it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "BenchDocs.h"
#include "engine/WPRtfInp.h"
#include "platform/core/Canvas.h"
#include "platform/testing/RecordingDevice.h"

namespace {

// As bench/LayoutBench.cpp: paragraphs of 150 characters wrap into three lines; 54 lines
// fill a page.
constexpr int kParsPerPage = 18;

struct Doc {
    TRecordingDevice dev;
    std::unique_ptr<TCanvas> canvas;
    std::unique_ptr<TWPRTFTextInput> text;
    std::vector<PTParagraph> pars;
    std::string s;

    explicit Doc(int pages) {
        for (int c = 32; c < 256; ++c) dev.SetCharWidth(static_cast<unsigned char>(c), 10);
        canvas = std::make_unique<TCanvas>(dev);
        text = TWPRTFText::Create<TWPRTFTextInput>();
        text->SetCanvas(canvas.get());
        text->LayoutWidth = text->ScreenWidth = 800;
        text->LayoutHeight = text->ScreenHeight = 600;
        for (int i = 0; i < 25; ++i) s += "words ";
        pars = FillBenchParagraphs(*text, pages * kParsPerPage, [&](int) { return s; }, text->CurrentAttr);
        text->ReformatAll();
    }

    void Fill(PTParagraph p) { FillBenchLine(*text, p->FirstLine, s, text->CurrentAttr); }

    std::size_t Index(int where) const { return where == 0 ? 1 : pars.size() - 2; }

    // The cursor at (paragraph, line 1, pos), nothing selected, the view over it.
    void Place(std::size_t at, int pos) {
        text->SetSelectionMark(nullptr, nullptr, 0, 0);
        text->SelAnchorSet = false;
        PTParagraph p = pars[at];
        text->CursorPar = p;
        text->CursorLine = p->FirstLine->Next;
        text->CursorPos = pos;
        text->EnsureLayoutTo(p);
        text->VertScroll = std::max(p->FirstLine->Y - 200, 0);
        text->ShowCursor();
    }
};

Doc& DocOf(int pages) {
    static std::unique_ptr<Doc> d200, d2000;
    auto& d = pages == 200 ? d200 : d2000;
    if (!d) d = std::make_unique<Doc>(pages);
    return *d;
}

void Report(benchmark::State& state, Doc& d, std::int32_t painted0) {
    state.counters["painted/it"] = benchmark::Counter(
        static_cast<double>(d.text->PaintedLineCount - painted0) / std::max<double>(state.iterations(), 1));
}

// Range 0: pages; range 1: where (0 start, 1 end). Range 2 of the step benchmarks: extend.
void BM_StepRightLeft(benchmark::State& state) {
    Doc& d = DocOf(static_cast<int>(state.range(0)));
    const bool extend = state.range(2) != 0;
    d.Place(d.Index(static_cast<int>(state.range(1))), 10);
    if (extend) d.text->MoveCursor(7, true);
    const std::int32_t painted0 = d.text->PaintedLineCount;
    for (auto _ : state) {
        d.text->MoveCursor(7, extend);
        d.text->MoveCursor(6, extend);
    }
    Report(state, d, painted0);
}
BENCHMARK(BM_StepRightLeft)->ArgsProduct({{200, 2000}, {0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

void BM_StepDownUp(benchmark::State& state) {
    Doc& d = DocOf(static_cast<int>(state.range(0)));
    const bool extend = state.range(2) != 0;
    d.Place(d.Index(static_cast<int>(state.range(1))), 10);
    if (extend) d.text->MoveCursor(9, true);
    const std::int32_t painted0 = d.text->PaintedLineCount;
    for (auto _ : state) {
        d.text->MoveCursor(9, extend);
        d.text->MoveCursor(8, extend);
    }
    Report(state, d, painted0);
}
BENCHMARK(BM_StepDownUp)->ArgsProduct({{200, 2000}, {0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

// A click (or a shift-click) on a line of the view, then on the line below.
void BM_Click(benchmark::State& state) {
    Doc& d = DocOf(static_cast<int>(state.range(0)));
    const bool extend = state.range(2) != 0;
    const std::size_t at = d.Index(static_cast<int>(state.range(1)));
    d.Place(at, 10);
    const int y = d.pars[at]->FirstLine->Next->Y - d.text->VertScroll + 5;
    if (extend) d.text->SetCursorToXY(105, y, true, true);
    const std::int32_t painted0 = d.text->PaintedLineCount;
    for (auto _ : state) {
        d.text->SetCursorToXY(205, y + 16, extend, true);
        d.text->SetCursorToXY(105, y, extend, true);
    }
    Report(state, d, painted0);
}
BENCHMARK(BM_Click)->ArgsProduct({{200, 2000}, {0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

// Ctrl+End and Ctrl+Home from the first page: the text end is reached and shown, and back.
void BM_TextEndAndBack(benchmark::State& state) {
    Doc& d = DocOf(static_cast<int>(state.range(0)));
    d.Place(1, 10);
    const std::int32_t painted0 = d.text->PaintedLineCount;
    for (auto _ : state) {
        d.text->MoveCursor(5, false);
        d.text->MoveCursor(4, false);
    }
    Report(state, d, painted0);
}
BENCHMARK(BM_TextEndAndBack)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

// From position 20 of one paragraph to position 20 of the next, deleted (timed); the
// paragraph is put back untimed.
void BM_DeleteAcrossParagraphs(benchmark::State& state) {
    Doc& d = DocOf(static_cast<int>(state.range(0)));
    const std::size_t at = d.Index(static_cast<int>(state.range(1)));
    TWPRTFTextInput& t = *d.text;
    std::int32_t visited = 0;
    for (auto _ : state) {
        state.PauseTiming();
        d.Place(at, 10);
        PTParagraph a = d.pars[at], b = d.pars[at + 1];
        t.SetSelectionMark(a, a->FirstLine, 0, 20);
        t.SetSelectionMark(b, b->FirstLine, 1, 20);
        state.ResumeTiming();
        t.DeleteSelection();
        visited = t.LastLayoutVisited();
        state.PauseTiming();
        // Put the deleted paragraph back: the text is the same as before.
        PTParagraph p = a;
        t.InsertParagraphAfter(p, static_cast<int>(d.s.size()) + 8);
        d.Fill(p);
        d.Fill(a);
        for (PTLine l = a->FirstLine->Next; l; l = l->Next) l->Length = 0;
        d.pars[at + 1] = p;
        a->Flags |= parNeedsReformat;
        p->Flags |= parNeedsReformat;
        t.CursorPar = a;
        t.CursorLine = a->FirstLine;
        t.CursorPos = 0;
        t.ReformatMarked(true);
        state.ResumeTiming();
    }
    state.counters["visited"] = visited;
}
BENCHMARK(BM_DeleteAcrossParagraphs)->ArgsProduct({{200, 2000}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
