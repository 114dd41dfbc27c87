// Printing speed: the 120-page report (header, footer, a table, pictures) printed to PDF
// through QPrinter by the printing engine in both jobs, beside QTextDocument::print of the
// same text into a PDF of the same page size in the same run. Counter: pages per second.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchQtMain.h"
#include "engine/WPPrint.h"
#include "formats/WPRegister.h"
#include "platform/core/Bitmap.h"
#include "platform/core/BitmapFile.h"
#include "platform/core/Canvas.h"
#include "platform/core/Streams.h"
#include "platform/qt/QtCanvasDevice.h"
#include "platform/qt/QtPrinter.h"
#include "platform/testing/TestSupport.h"

namespace {

constexpr int kPages = 120;

// Both report builders call this, so the engine and Qt print the same words. The text holds no
// backslash or brace, so it can go into RTF without escaping.
std::string Line(int k, int j) {
    return "Body text of page " + std::to_string(k) + ", line " + std::to_string(j) + ", long enough to show the text width.";
}

std::string PictureGroup() {
    TBitmap b(48, 24);
    // The middle component peaks at 47 * 5 = 235, so it stays within a byte over all 48 columns.
    for (std::int32_t y = 0; y < 24; ++y)
        for (std::int32_t x = 0; x < 48; ++x) b.SetPixel(x, y, pixelRGB(200, x * 5, 40));
    return wptest::rtfPictureGroup(b);
}

// The measures match the Qt side: margins of 1440 twips are one inch, or 25.4 mm, and \fs24 counts
// half points, so the body is 12 point.
std::string ReportRtf() {
    std::string s = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Liberation Sans;}}"
                    "\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440\n"
                    "{\\header \\pard\\plain\\f0\\fs20 Quarterly report header\\par}\n"
                    "{\\footer \\pard\\plain\\f0\\fs20 Footer of the report\\par}\n";
    const std::string picture = PictureGroup();
    for (int k = 1; k <= kPages; ++k) {
        // The break goes before each page but the first: 119 breaks make 120 pages, with no blank
        // one at the end.
        if (k > 1) s += "\\page\n";
        s += "\\pard\\plain\\f0\\fs24 First line of page " + std::to_string(k) + "\\par\n";
        if (k == 1)
            s += "\\trowd\\cellx3000\\cellx6000\\pard\\intbl\\plain\\f0\\fs24 Cell one\\cell Cell two\\cell\\row\n"
                 "\\pard\\plain\\f0\\fs24\n";
        for (int j = 0; j < 12; ++j) s += "\\pard\\plain\\f0\\fs24 " + Line(k, j) + "\\par\n";
        // True for k = 1, 11, 21 and so on to 111, so twelve pages carry the picture.
        if (k % 10 == 1) s += "\\pard\\plain\\f0\\fs24 Picture " + picture + " here\\par\n";
        s += "\\pard\\plain\\f0\\fs24 Last line of page " + std::to_string(k) + "\\par\n";
    }
    return s + "}";
}

// Member order matters: device points at screen and canvas uses device, so each is built after
// what it needs. Destruction runs in reverse, so engine goes before the text it points to.
struct EngineJob {
    QImage screen{800, 600, QImage::Format_RGB32};
    TQtImageDevice device{&screen};
    TCanvas canvas{device};
    std::unique_ptr<TWPRTFTextInput> text = TWPRTFText::Create<TWPRTFTextInput>();
    TWPPrinterEngine engine;
    QTemporaryDir dir;

    explicit EngineJob(TWPScreenResMode mode) {
        WPRegisterAllClasses();
        device.PixelsPerInch = 96;
        text->SetCanvas(&canvas);
        text->ScreenWidth = text->LayoutWidth = 800;
        text->ScreenHeight = text->LayoutHeight = 600;
        text->TextLoadFormat = "RTF";
        TMemoryStream in(ReportRtf());
        text->LoadFromStream(in);
        // The mode is set after the load, so both jobs read the RTF under the same starting
        // conditions and differ from here on.
        text->SetScreenResMode(mode);
        engine.Text = text.get();
        engine.SetPrintHeaderFooter(wprOnAllPages);
        auto p = std::make_unique<TQtPrinter>(dir.filePath("engine.pdf").toStdString(), true);
        p->QtPrinter().setPageSize(QPageSize(QPageSize::Letter));
        // Full page puts the origin at the paper's corner, so the printer's own margins are not
        // added to those in the RTF.
        p->QtPrinter().setFullPage(true);
        SetPrinter(std::move(p));
    }
};

// Building and loading the report happen before the loop, so only Print is timed. Each iteration
// prints to the same engine.pdf.
void RunEngine(benchmark::State& state, TWPScreenResMode mode) {
    EngineJob job(mode);
    for (auto _ : state) job.engine.Print();
    // The counter is multiplied by the iterations and divided by the time: 10 iterations in 2
    // seconds give 120 * 10 / 2 = 600 pages per second.
    state.counters["pages/s"] = benchmark::Counter(kPages, benchmark::Counter::kIsIterationInvariantRate);
    // The global printer is dropped while job, and with it the temporary directory of the PDF,
    // still exists.
    SetPrinter(nullptr);
}

void BM_PrintToPdf_EngineTwips(benchmark::State& state) { RunEngine(state, rm1440); }
BENCHMARK(BM_PrintToPdf_EngineTwips)->Unit(benchmark::kMillisecond);

void BM_PrintToPdf_EnginePixels(benchmark::State& state) { RunEngine(state, rmNormal); }
BENCHMARK(BM_PrintToPdf_EnginePixels)->Unit(benchmark::kMillisecond);

void BM_PrintToPdf_QTextDocument(benchmark::State& state) {
    QTextDocument doc;
    QFont font("Liberation Sans");
    font.setPointSize(12);
    doc.setDefaultFont(font);
    QTextCursor c(&doc);
    for (int k = 1; k <= kPages; ++k) {
        QTextBlockFormat f;
        if (k > 1) f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        // A new QTextDocument already holds one empty block. Page 1 formats that block; inserting
        // another would leave an empty paragraph at the top.
        if (k > 1) c.insertBlock(f);
        else c.setBlockFormat(f);
        c.insertText(QString::fromStdString("First line of page " + std::to_string(k)));
        for (int j = 0; j < 12; ++j) {
            // The default format is passed on purpose: insertBlock without an argument copies the
            // current block's format, and the page break before the first line would then repeat
            // on every line.
            c.insertBlock(QTextBlockFormat());
            c.insertText(QString::fromStdString(Line(k, j)));
        }
        c.insertBlock(QTextBlockFormat());
        c.insertText(QString::fromStdString("Last line of page " + std::to_string(k)));
    }
    QTemporaryDir dir;
    for (auto _ : state) {
        // The writer is made and destroyed within the timing, so opening and finishing the PDF
        // count. The document has no page size of its own, so print lays it out for the writer's
        // page each time.
        QPdfWriter writer(dir.filePath("qt.pdf"));
        writer.setPageSize(QPageSize(QPageSize::Letter));
        writer.setPageMargins(QMarginsF(25.4, 25.4, 25.4, 25.4), QPageLayout::Millimeter);
        writer.setResolution(1200);
        doc.print(&writer);
    }
    state.counters["pages/s"] = benchmark::Counter(kPages, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PrintToPdf_QTextDocument)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
