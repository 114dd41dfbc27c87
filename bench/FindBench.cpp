// Find and replace on a 10 MB document: every occurrence of a word found with the finder's
// Next (as it runs, scanning ahead on several threads, and on the calling thread alone),
// beside `grep -c -F -i` on the same text written as a plain file in the same run, and
// replace-all of its 100,000 hits (with and without undo recording), and one Undo of that
// replace-all beside QTextDocument undoing the same replacements. BM_WalkLines is the floor:
// visiting every line record of the document once; BM_FinderDenseHits the cost of one hit.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>

#include "engine/WPFinder.h"
#include "engine/WPRtfIO.h"
#include "engine/WPUndo.h"
#include "BenchGuiMain.h"

extern char** environ;

namespace {

constexpr int kHits = 100000;
constexpr std::size_t kSize = 10u << 20;

// Prose of common words; every few words one "needle" (in either case), 100,000 in all.
// Paragraphs of about 600 characters are held in line records of about 80, as wrapping
// leaves them.
struct Corpus {
    std::vector<std::string> Paragraphs;
    std::string PlainFile;

    Corpus() {
        static const char* words[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog", "and",
                                      "then", "some", "more", "words", "follow", "here", "with", "text",
                                      "needy", "eel", "keen", "need", "nee"};
        unsigned seed = 12345;
        auto rnd = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
        std::size_t total = 0;
        int hits = 0;
        const std::size_t every = kSize / 7 / kHits;   // words between needles
        std::size_t sinceNeedle = 0;
        std::string par;
        while (total < kSize) {
            std::string w;
            if (sinceNeedle >= every && hits < kHits) {
                w = (hits % 3 == 0) ? "Needle" : "needle";
                ++hits;
                sinceNeedle = 0;
            } else {
                w = words[rnd() % (sizeof words / sizeof *words)];
                ++sinceNeedle;
            }
            par += w;
            if (par.size() > 600) {
                total += par.size() + 1;
                Paragraphs.push_back(std::move(par));
                par.clear();
            } else {
                par += ' ';
            }
        }
        if (!par.empty()) Paragraphs.push_back(par);
        while (hits < kHits) {   // the rest at the end, should the size run out first
            Paragraphs.push_back("needle");
            ++hits;
        }
        char name[] = "/tmp/findbenchXXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        PlainFile = name;
        std::ofstream out(PlainFile, std::ios::binary);
        for (const std::string& p : Paragraphs) out << p << '\n';
    }
    ~Corpus() { std::remove(PlainFile.c_str()); }

    std::unique_ptr<TWPRTFTextIo> Build() const {
        auto t = TWPRTFText::Create<TWPRTFTextIo>();
        PTParagraph p = t->FirstPar;
        bool first = true;
        for (const std::string& s : Paragraphs) {
            if (!first) t->InsertParagraphAfter(p, 90);
            first = false;
            PTLine line = p->FirstLine;
            for (std::size_t at = 0; at < s.size(); at += 80) {
                const std::size_t n = std::min<std::size_t>(80, s.size() - at);
                if (at > 0) t->NewLine(line, static_cast<int>(n));
                t->GrowLine(line, static_cast<int>(n) + 4);
                for (std::size_t k = 0; k < n; ++k) {
                    line->Text[k] = static_cast<unsigned char>(s[at + k]);
                    line->Attrs[k] = t->CurrentAttr;
                }
                line->Length = static_cast<std::uint16_t>(n);
                line->Text[n] = 0;
                line->Attrs[n] = t->CurrentAttr;
            }
        }
        return t;
    }
};

const Corpus& corpus() {
    static Corpus c;
    return c;
}

// The processor time of this process, all its threads, in milliseconds.
double processCpuMs() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Every hit of "needle" in the finder's document, one Next at a time, in each iteration;
// the text is held, as the find dialog holds its own. The counter all_threads_cpu_ms is the
// processor time of every thread of the search, since the CPU column counts this one only.
int findAllHits(benchmark::State& state, TWPTextFinder& f) {
    const std::string needle = "needle";
    int n = 0;
    const double cpu = processCpuMs();
    for (auto _ : state) {
        n = 0;
        f.MoveTo(0);
        while (f.Next(needle)) ++n;
        benchmark::DoNotOptimize(n);
    }
    state.counters["all_threads_cpu_ms"] = benchmark::Counter(processCpuMs() - cpu, benchmark::Counter::kAvgIterations);
    state.counters["hits"] = n;
    return n;
}

void BM_FinderFindAll(benchmark::State& state) {
    auto text = corpus().Build();
    TWPTextFinder f;
    f.Document = text.get();
    findAllHits(state, f);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kSize));
}
BENCHMARK(BM_FinderFindAll)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same on the calling thread alone, without the look-ahead on other threads.
void BM_FinderFindAllOneThread(benchmark::State& state) {
    auto text = corpus().Build();
    const int threads = TWPTextFinder::ScanThreads;
    TWPTextFinder::ScanThreads = 1;
    TWPTextFinder f;
    f.Document = text.get();
    findAllHits(state, f);
    TWPTextFinder::ScanThreads = threads;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kSize));
}
BENCHMARK(BM_FinderFindAllOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// One pass over every record without a hit: the scan alone, without the work of a hit.
void BM_FinderScanNoHit(benchmark::State& state) {
    auto text = corpus().Build();
    TWPTextFinder f;
    f.Document = text.get();
    for (auto _ : state) {
        f.MoveTo(0);
        benchmark::DoNotOptimize(f.Next("zebra"));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kSize));
}
BENCHMARK(BM_FinderScanNoHit)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of any search over the model: visiting every line record once.
void BM_WalkLines(benchmark::State& state) {
    auto text = corpus().Build();
    for (auto _ : state) {
        long n = 0;
        for (PTParagraph p = text->FirstPar; p; p = p->Next)
            for (PTLine l = p->FirstLine; l; l = l->Next) n += l->Length + l->Text[0];
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_WalkLines)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FinderFindAllWholeWord(benchmark::State& state) {
    auto text = corpus().Build();
    TWPTextFinder f;
    f.Document = text.get();
    f.WholeWord = true;
    findAllHits(state, f);
}
BENCHMARK(BM_FinderFindAllWholeWord)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: grep counting the lines with the word, case ignored, on the same text. The time
// is the wall time of starting grep and waiting for it; grep's own processor time (user and
// system) is the counter grep_cpu_ms, since the CPU column counts this process only.
void BM_GrepCountFixedIgnoreCase(benchmark::State& state) {
    const std::string& file = corpus().PlainFile;
    double childCpu = 0;
    for (auto _ : state) {
        pid_t pid = 0;
        const char* argv[] = {"grep", "-c", "-F", "-i", "needle", file.c_str(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid, "grep", &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
            state.SkipWithError("grep could not be started");
            break;
        }
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        struct rusage usage {};
        wait4(pid, &status, 0, &usage);
        childCpu += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                    static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("grep failed");
            break;
        }
    }
    state.counters["grep_cpu_ms"] = benchmark::Counter(childCpu, benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kSize));
}
BENCHMARK(BM_GrepCountFixedIgnoreCase)->Unit(benchmark::kMillisecond)->UseRealTime();

void replaceAll(benchmark::State& state, bool undo) {
    int count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto text = corpus().Build();
        if (undo) text->EditOptions |= wpActivateUndo;
        TWPTextFinder f;
        f.Document = text.get();
        f.MoveTo(0);
        state.ResumeTiming();
        f.ReplaceAll("needle", "pin");
        count = f.ReplaceCount;
        state.PauseTiming();
        text.reset();
        state.ResumeTiming();
    }
    state.counters["replaced"] = count;
}

void BM_FinderReplaceAll(benchmark::State& state) { replaceAll(state, false); }
BENCHMARK(BM_FinderReplaceAll)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_FinderReplaceAllWithUndo(benchmark::State& state) { replaceAll(state, true); }
BENCHMARK(BM_FinderReplaceAllWithUndo)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// ---------------------------------------------------------------- undo of replace-all

// The text of paragraph p as one string.
std::string parText(PTParagraph p) {
    std::string s;
    for (PTLine l = p->FirstLine; l; l = l->Next) s.append(reinterpret_cast<const char*>(l->Text.get()), l->Length);
    return s;
}

// One Undo taking back the 100,000 replacements (a record for each changed paragraph, one
// group); the replacing itself is not timed.
void BM_FinderReplaceAllUndo(benchmark::State& state) {
    const Corpus& c = corpus();
    int records = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto text = c.Build();
        text->EditOptions |= wpActivateUndo;
        TWPTextFinder f;
        f.Document = text.get();
        f.MoveTo(0);
        f.ReplaceAll("needle", "pin");
        records = 0;
        for (PTUndoRec r = text->UndoStack; r; r = r->Older) ++records;
        if (f.ReplaceCount != kHits) {
            state.SkipWithError("replace-all missed hits");
            break;
        }
        state.ResumeTiming();
        text->Undo();
        state.PauseTiming();
        if (text->UndoStack || parText(text->FirstPar) != c.Paragraphs.front() ||
            parText(text->LastParagraph(nullptr)) != c.Paragraphs.back()) {
            state.SkipWithError("undo did not give the text back");
            break;
        }
        text.reset();
        state.ResumeTiming();
    }
    state.counters["records"] = records;
}
BENCHMARK(BM_FinderReplaceAllUndo)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The peer: QTextDocument replacing the same hits through QTextCursor inside one edit block,
// then one undo; only the undo is timed.
void BM_QTextDocumentReplaceAllUndo(benchmark::State& state) {
    const Corpus& c = corpus();
    QString plain;
    for (std::size_t i = 0; i < c.Paragraphs.size(); ++i) {
        if (i) plain += QLatin1Char('\n');
        plain += QLatin1String(c.Paragraphs[i].data(), static_cast<qsizetype>(c.Paragraphs[i].size()));
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<QTextDocument>();
        doc->setPlainText(plain);
        QTextCursor edit(doc.get());
        edit.beginEditBlock();
        int n = 0;
        for (QTextCursor hit = doc->find(QStringLiteral("needle")); !hit.isNull();
             hit = doc->find(QStringLiteral("needle"), hit)) {
            hit.insertText(QStringLiteral("pin"));
            ++n;
        }
        edit.endEditBlock();
        if (n != kHits) {
            state.SkipWithError("QTextDocument missed hits");
            break;
        }
        state.ResumeTiming();
        doc->undo();
        state.PauseTiming();
        if (doc->toPlainText().size() != plain.size()) {
            state.SkipWithError("QTextDocument did not give the text back");
            break;
        }
        doc.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_QTextDocumentReplaceAllUndo)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Hits packed close together: what handing back one hit costs when there is almost nothing
// to scan (11,000 hits in 1,000 paragraphs of one record each).
void BM_FinderDenseHits(benchmark::State& state) {
    auto t = TWPRTFText::Create<TWPRTFTextIo>();
    PTParagraph p = t->FirstPar;
    const std::string s = "needle Needle needle needle needle needle needle needle needle needle needle ";
    const int n = static_cast<int>(s.size());
    for (int k = 0; k < 1000; ++k) {
        if (k) t->InsertParagraphAfter(p, n + 4);
        PTLine line = p->FirstLine;
        t->GrowLine(line, n + 4);
        for (int i = 0; i < n; ++i) {
            line->Text[i] = static_cast<unsigned char>(s[i]);
            line->Attrs[i] = t->CurrentAttr;
        }
        line->Length = static_cast<std::uint16_t>(n);
    }
    TWPTextFinder f;
    f.Document = t.get();
    const int hits = findAllHits(state, f);
    state.counters["ns_per_hit"] = benchmark::Counter(static_cast<double>(hits) * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FinderDenseHits)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunGuiBenchmarks(argc, argv); }
