// Reading a generated 10 MB page into the model with the HTML reader, beside
// `xmllint --html --noout` parsing the same file in the same run (skipped when xmllint is
// not installed). Both report bytes per second.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/WPRtfTxt.h"
#include "formats/WPReadHT.h"
#include "formats/WPRegister.h"

extern char** environ;

namespace {

// The markup the writer produces: headings, formatted paragraphs with links and references,
// lists and tables, repeated to the size asked for.
const std::string& page() {
    static const std::string s = [] {
        std::string block =
            "<H2 ALIGN=\"LEFT\">A heading</H2>\r\n"
            "<p>Plain words and <b>bold</b>, <i>italic</i> and <u>underlined</u> text with "
            "<FONT FACE=\"Courier New\" SIZE=3 COLOR=#FF0000>a coloured run</FONT> and a "
            "<A HREF=\"page.htm#x\">link</A> &amp; entities &lt;like&gt; these: &#3585;&#3648;&#160;.</p>\r\n"
            "<ul><li>first item</li>\r\n<li>second item</li>\r\n</ul>\r\n"
            "\r\n<table BORDER><tr><td>cell one</td>\r\n<td COLSPAN=2>cell two</td>\r\n</tr>\r\n"
            "<tr><td>a</td>\r\n<td>b</td>\r\n<td>c</td>\r\n</tr>\r\n</table>\r\n";
        std::string p = "<html>\r\n<title>Bench</title>\r\n";
        while (p.size() < 10u * 1000 * 1000) p += block;
        return p + "</html>";
    }();
    return s;
}

void BM_HTMLReader(benchmark::State& state) {
    WPRegisterAllClasses();
    const std::string& bytes = page();
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = TWPRTFText::Create<>();
        doc->Header.NoColorMatching = true;
        auto reader = std::make_unique<TWPHTMLReader>();
        reader->Header = &doc->Header;
        reader->Document = doc.get();
        auto in = std::make_unique<TMemoryStream>(bytes);
        PTParagraph chain = nullptr;
        state.ResumeTiming();
        reader->ReadText(in.get(), chain);
        benchmark::DoNotOptimize(chain);
        // Freeing the model, the reader and the stream is no part of reading (freeing the
        // page's copy also makes the allocator sweep every small block the model freed).
        state.PauseTiming();
        doc->FreeParagraphChain(chain);
        reader.reset();
        in.reset();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_HTMLReader)->Unit(benchmark::kMillisecond);

std::string findXmllint() {
    for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
        const std::string p = std::string(dir) + "xmllint";
        if (access(p.c_str(), X_OK) == 0) return p;
    }
    return {};
}

void BM_XmllintHtml(benchmark::State& state) {
    const std::string tool = findXmllint();
    if (tool.empty()) {
        state.SkipWithError("xmllint is not installed");
        return;
    }
    const std::filesystem::path file = std::filesystem::temp_directory_path() / ("htmlbench-" + std::to_string(getpid()) + ".htm");
    std::ofstream(file, std::ios::binary) << page();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::string a0 = tool, a1 = "--html", a2 = "--noout", a3 = file.string();
        char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int rc = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        if (rc == 0) waitpid(pid, &status, 0);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (rc != 0) {
            state.SkipWithError("xmllint did not start");
            break;
        }
    }
    std::filesystem::remove(file);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(page().size()));
}
BENCHMARK(BM_XmllintHtml)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
