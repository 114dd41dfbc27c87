// Reading RTF into the model: a generated document of 1 MB and 10 MB, written to a file once,
// read from that file by the RTF reader, beside "unrtf --text" converting the same file in
// the same run (skipped when unrtf is not installed). Both sides read the file within the
// timing; the page cache holds it for both. Counters: bytes per second, the model's bytes
// per character. The reader runs on a warm and on a cold heap (see prepareHeap).
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/WPLineArrays.h"
#include "engine/WPRtfTxt.h"
#include "formats/WPReadRTF.h"
#include "formats/WPRegister.h"
#include "platform/core/Streams.h"

namespace {

// Paragraphs of formatted runs, a table row now and then, in the system's own dialect.
std::string generate(std::size_t bytes) {
    std::string s = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss\\charset0 Arial;}{\\f1\\fnil\\charset222 Tahoma;}}"
                    "{\\colortbl\\red0\\green0\\blue0;\\red255\\green0\\blue0;}\\paperw12240\\paperh15840{";
    int n = 0;
    while (s.size() < bytes) {
        if (++n % 50 == 0) {
            s += "{\\pard\\trowd\\trgaph108\\trleft0\\cellx4000\\cellx8000\\intbl{\\ql a cell\\cell}\r\n"
                 "\\intbl{\\ql \\'a1\\'a2\\'a3\\cell}\\row\r\n}";
        }
        s += "\\ql\\li0\\fi0\\ri0\\sb0\\sl\\sa0 \\plain\\f0\\fs20\\cf0 The quick brown fox jumps over the lazy dog "
             "\\plain\\f0\\fs20\\cf1\\b bold words\\plain\\f1\\fs24\\cf0 \\'c0\\'d2\\'c9\\'d2\\'e4\\'b7\\'c2 Thai "
             "and an escaped \\{brace\\} with a \\tab tab.\\par\r\n";
    }
    s += "}\r\n}";
    return s;
}

const std::string& document(int mb) {
    static std::string one = generate(1 << 20), ten = generate(10 << 20);
    return mb == 1 ? one : ten;
}

// The document of that size as a file, written once per run and removed at its end.
const std::string& documentFile(int mb) {
    struct File {
        std::string path;
        explicit File(int size) : path("/tmp/wp_rtf_bench_" + std::to_string(::getpid()) + "_" + std::to_string(size) + ".rtf") {
            const std::string& bytes = document(size);
            if (FILE* f = std::fopen(path.c_str(), "wb")) {
                std::fwrite(bytes.data(), 1, bytes.size(), f);
                std::fclose(f);
            }
        }
        ~File() { std::remove(path.c_str()); }
    };
    static File one(1), ten(10);
    return mb == 1 ? one.path : ten.path;
}

// The model's memory: records plus what the line arrays take in their pools (size-class
// rounding and headers included); asked counts the arrays' capacities alone.
std::size_t modelBytes(PTParagraph p, std::size_t& chars, std::size_t& asked) {
    std::size_t bytes = 0;
    chars = 0;
    asked = 0;
    for (; p; p = p->Next) {
        bytes += sizeof(TParagraph);
        asked += sizeof(TParagraph);
        for (PTLine l = p->FirstLine; l; l = l->Next) {
            bytes += sizeof(TLine) + LineArrayFootprint(l->Text.get()) + LineArrayFootprint(l->Attrs.get());
            asked += sizeof(TLine) + l->Capacity + (l->Attrs ? l->Capacity * sizeof(TAttr) : 0);
            chars += l->Length;
        }
    }
    return bytes;
}

// The heap every read starts from, the same for both sizes. glibc gives freed memory back
// to the system only past a threshold that depends on the sizes seen so far, so left alone
// the 1 MB reads reuse warm memory while the 10 MB reads fault theirs in afresh, and the two
// figures do not compare. Warm (second argument 0): the memory of the read before is kept,
// as in a process that loads again. Cold (1): it is given back first, the heap's and the
// line-array pools', so the read pays the page faults of its model, as the first load into
// a process does.
void prepareHeap(bool cold) {
    static const bool keep = (mallopt(M_TRIM_THRESHOLD, 1 << 30), mallopt(M_MMAP_THRESHOLD, 64 << 20), true);
    (void)keep;
    if (cold) {
        if (!ReleaseLineArrayMemory()) std::fprintf(stderr, "line arrays still in use: the read is not cold\n");
        malloc_trim(0);
    }
}

void BM_ReadRtf(benchmark::State& state) {
    WPRegisterAllClasses();
    const std::string& bytes = document(static_cast<int>(state.range(0)));
    const std::string& path = documentFile(static_cast<int>(state.range(0)));
    std::size_t chars = 0, model = 0, asked = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prepareHeap(state.range(1) != 0);
        auto doc = TWPRTFText::Create<>();
        doc->ProgressOff = true;
        state.ResumeTiming();
        // As the frame reads a file past its in-memory copy: the reader on the file stream.
        TFileStream in(path, fmOpenRead);
        auto r = std::make_unique<TWPRtfReader>();
        r->Header = &doc->Header;
        r->Document = doc.get();
        r->CurrentAttr = doc->CurrentAttr;
        PTParagraph chain = nullptr;
        r->ReadText(&in, chain);
        if (r->Result != wprOK) state.SkipWithError("the reader failed");
        r.reset();
        state.PauseTiming();
        model = modelBytes(chain, chars, asked);
        doc->FreeParagraphChain(chain);
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["bytes_per_char"] = chars ? static_cast<double>(model) / static_cast<double>(chars) : 0;
    state.counters["capacity_per_char"] = chars ? static_cast<double>(asked) / static_cast<double>(chars) : 0;
    state.counters["chars"] = static_cast<double>(chars);
}
BENCHMARK(BM_ReadRtf)->ArgsProduct({{1, 10}, {0, 1}})->ArgNames({"MB", "cold"})->Unit(benchmark::kMillisecond);

void BM_UnrtfText(benchmark::State& state) {
    if (std::system("command -v unrtf > /dev/null 2>&1") != 0) {
        state.SkipWithError("unrtf is not installed");
        return;
    }
    const std::string& bytes = document(static_cast<int>(state.range(0)));
    const std::string& path = documentFile(static_cast<int>(state.range(0)));
    const std::string cmd = "unrtf --text " + path + " > /dev/null 2>&1";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("unrtf failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_UnrtfText)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
