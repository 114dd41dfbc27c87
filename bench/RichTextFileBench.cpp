// Opening and saving a 50 MB document through the rich-text component's file commands
// (Clear and LoadFromFile / SaveToFile, as opening a file in the program does; a load into a
// text that is not empty inserts at the cursor): the plain text read
// and written back, and the same document saved and read again as RTF. Beside it, in the same
// run, Qt's QTextDocument does the same work on the same file: the file read and given to
// setPlainText, toPlainText written to a file, and for the rich format toHtml / setHtml.
// Throughput counts the file's bytes.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QString>
#include <QTextDocument>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <unistd.h>

#include "editor/WPEditorInit.h"
#include "editor/WPRich.h"
#include "platform/qt/QtCanvasDevice.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kBytes = 50u << 20;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A scratch directory holding the 50 MB text file, removed at exit.
struct Files {
    fs::path dir;
    std::size_t textBytes = 0;
    int pars = 0;
    Files() {
        dir = fs::temp_directory_path() / ("qvword-richbench-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        std::string big;
        big.reserve(kBytes + (1u << 20));
        const std::string line = "The quick brown fox jumps over the lazy dog, again and again, line after line ";
        while (big.size() < kBytes) big += line + std::to_string(pars++) + "\r\n";
        std::ofstream(Path("big.TXT"), std::ios::binary) << big;
        textBytes = big.size();
    }
    ~Files() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string Path(const char* name) const { return (dir / name).string(); }
};

Files& files() {
    static Files f;
    return f;
}

std::unique_ptr<TComponentPtr<TWPRichText>> theEdit;

TWPRichText& edit() {
    if (!theEdit) {
        WPInitEditor();
        theEdit = std::make_unique<TComponentPtr<TWPRichText>>(TComponent::Create<TWPRichText>(nullptr));
    }
    return **theEdit;
}

void Check(TWPRichText& e, benchmark::State& state, const char* what) {
    if (e.IOResult() != 0) state.SkipWithError(what);
}

int Paragraphs(TWPRichText& e) {
    int n = 0;
    for (PTParagraph p = e.RtfText()->FirstPar; p; p = p->Next) ++n;
    return n;
}

void BM_RichTextOpenText(benchmark::State& state) {
    Files& f = files();
    TWPRichText& e = edit();
    for (auto _ : state) {
        e.Clear();
        e.LoadFromFile(f.Path("big.TXT"));
        Check(e, state, "the text did not load");
    }
    // The text ends with a paragraph end, so one empty paragraph follows the last line.
    if (Paragraphs(e) != f.pars + 1) state.SkipWithError("the paragraphs did not all arrive");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.textBytes));
}

void BM_RichTextSaveText(benchmark::State& state) {
    Files& f = files();
    TWPRichText& e = edit();
    e.Clear();
    e.LoadFromFile(f.Path("big.TXT"));
    for (auto _ : state) {
        e.SaveToFile(f.Path("copy.TXT"));
        Check(e, state, "the text was not saved");
    }
    if (ReadAll(f.Path("copy.TXT")) != ReadAll(f.Path("big.TXT")))
        state.SkipWithError("the saved text differs from the opened one");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.textBytes));
}

void BM_RichTextSaveRtf(benchmark::State& state) {
    Files& f = files();
    TWPRichText& e = edit();
    e.Clear();
    e.LoadFromFile(f.Path("big.TXT"));
    for (auto _ : state) {
        e.SaveToFile(f.Path("copy.RTF"));
        Check(e, state, "the RTF was not saved");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.textBytes));
    state.counters["file_MB"] = static_cast<double>(fs::file_size(f.Path("copy.RTF"))) / (1 << 20);
}

void BM_RichTextOpenRtf(benchmark::State& state) {
    Files& f = files();
    TWPRichText& e = edit();
    if (!fs::exists(f.Path("copy.RTF"))) {
        e.Clear();
        e.LoadFromFile(f.Path("big.TXT"));
        e.SaveToFile(f.Path("copy.RTF"));
    }
    for (auto _ : state) {
        e.Clear();
        e.LoadFromFile(f.Path("copy.RTF"));
        Check(e, state, "the RTF did not load");
    }
    if (Paragraphs(e) < f.pars) state.SkipWithError("the paragraphs did not all arrive");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.textBytes));
}

// The peer: QTextDocument reading the same file and writing it back the same ways.
QString ReadQt(const std::string& path) {
    QFile in(QString::fromStdString(path));
    if (!in.open(QIODevice::ReadOnly)) return {};
    return QString::fromLocal8Bit(in.readAll());
}

bool WriteQt(const std::string& path, const QString& text) {
    QFile out(QString::fromStdString(path));
    if (!out.open(QIODevice::WriteOnly)) return false;
    return out.write(text.toLocal8Bit()) >= 0;
}

void BM_QTextDocumentOpenText(benchmark::State& state) {
    Files& f = files();
    QTextDocument doc;
    for (auto _ : state) {
        doc.setPlainText(ReadQt(f.Path("big.TXT")));
    }
    if (doc.blockCount() < f.pars) state.SkipWithError("the paragraphs did not all arrive");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.textBytes));
}

void BM_QTextDocumentSaveText(benchmark::State& state) {
    Files& f = files();
    QTextDocument doc;
    doc.setPlainText(ReadQt(f.Path("big.TXT")));
    for (auto _ : state) {
        if (!WriteQt(f.Path("qt.TXT"), doc.toPlainText())) state.SkipWithError("the text was not saved");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.textBytes));
}

void BM_QTextDocumentSaveHtml(benchmark::State& state) {
    Files& f = files();
    QTextDocument doc;
    doc.setPlainText(ReadQt(f.Path("big.TXT")));
    for (auto _ : state) {
        if (!WriteQt(f.Path("qt.HTM"), doc.toHtml())) state.SkipWithError("the page was not saved");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.textBytes));
    state.counters["file_MB"] = static_cast<double>(fs::file_size(f.Path("qt.HTM"))) / (1 << 20);
}

void BM_QTextDocumentOpenHtml(benchmark::State& state) {
    Files& f = files();
    if (!fs::exists(f.Path("qt.HTM"))) {
        QTextDocument doc;
        doc.setPlainText(ReadQt(f.Path("big.TXT")));
        WriteQt(f.Path("qt.HTM"), doc.toHtml());
    }
    QTextDocument doc;
    for (auto _ : state) {
        doc.setHtml(ReadQt(f.Path("qt.HTM")));
    }
    if (doc.blockCount() < f.pars) state.SkipWithError("the paragraphs did not all arrive");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.textBytes));
}

BENCHMARK(BM_RichTextOpenText)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QTextDocumentOpenText)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RichTextSaveText)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QTextDocumentSaveText)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RichTextSaveRtf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QTextDocumentSaveHtml)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RichTextOpenRtf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QTextDocumentOpenHtml)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    InstallQtGraphics();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theEdit.reset();   // the widget goes before the application
    return 0;
}
