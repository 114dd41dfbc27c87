// Reading plain text into the model: a generated 10 MB text file (lines of words, CR LF)
// read by the plain-text reader, beside Qt's QTextDocument::setPlainText of the same text in
// the same run. Counters: bytes per second.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <QGuiApplication>
#include <QString>
#include <QTextDocument>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/WPRtfTxt.h"
#include "formats/Wpread2.h"
#include "platform/core/Streams.h"
#include "BenchGuiMain.h"

namespace {

std::string generate(std::size_t bytes) {
    static const char* const words[] = {"The", "quick", "brown", "fox", "jumps", "over", "the", "lazy", "dog,",
                                        "and", "\xE0\xE1\xE2", "tab\there", "1234.", "word"};
    std::string s;
    s.reserve(bytes + 100);
    unsigned n = 0;
    while (s.size() < bytes) {
        std::size_t line = 0;
        const std::size_t length = 40 + (n * 37) % 160;   // short and long paragraphs
        while (line < length) {
            const char* w = words[(n++ * 7) % (sizeof words / sizeof *words)];
            s += w;
            s += ' ';
            line += std::char_traits<char>::length(w) + 1;
        }
        s += "\r\n";
    }
    return s;
}

const std::string& text() {
    static const std::string t = generate(10 << 20);
    return t;
}

// Both readers start from a heap that keeps the memory of the read before (see
// RtfReadBench: left alone, glibc's trimming depends on the sizes seen so far).
void keepHeap() {
    static const bool keep = (mallopt(M_TRIM_THRESHOLD, 1 << 30), mallopt(M_MMAP_THRESHOLD, 64 << 20), true);
    (void)keep;
}

// The text reader into a rich text (one attribute per character) or a plain one.
void BM_TextReader(benchmark::State& state) {
    keepHeap();
    const std::string& bytes = text();
    TMemoryStream in(bytes);
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = TWPRTFText::Create<>();
        doc->ProgressOff = true;
        if (state.range(0) == 0) doc->SetMemoryFormat(fmPlainText);
        in.SetPosition(0);
        state.ResumeTiming();
        TWPTextReader r;
        r.Header = &doc->Header;
        r.Document = doc.get();
        r.CurrentAttr = doc->CurrentAttr;
        PTParagraph chain = nullptr;
        r.ReadText(&in, chain);
        state.PauseTiming();
        doc->FreeParagraphChain(chain);
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_TextReader)->Arg(0)->Arg(1)->ArgName("rich")->Unit(benchmark::kMillisecond);

void BM_QtSetPlainText(benchmark::State& state) {
    keepHeap();
    const std::string& bytes = text();
    const QString s = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<QTextDocument>();
        state.ResumeTiming();
        doc->setPlainText(s);
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_QtSetPlainText)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunGuiBenchmarks(argc, argv); }
