// Letter spacing on paper: a text laid out in twips is measured on the screen, where every
// advance is rounded to a screen pixel, and printed at the printer's resolution. Printed
// to PDF through QPrinter, every word must come out as wide as the font makes it at that
// resolution (no gaps or crowding between its letters), the words must be what pdftotext
// reads back, and the words must stay in the places the layout gave them. The page is
// rendered to screenshots/printed-letter-spacing.png for a person to look at.
#include <gtest/gtest.h>

#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPageSize>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/WPPrint.h"
#include "formats/WPRegister.h"
#include "platform/core/Canvas.h"
#include "platform/core/Streams.h"
#include "platform/qt/QtCanvasDevice.h"
#include "platform/qt/QtPrinter.h"
#include "platform/testing/TestSupport.h"

namespace {

struct Word {
    std::string text;
    double xMin = 0, yMin = 0, xMax = 0;
};

double attr(const std::string& tag, const std::string& name) {
    const std::size_t at = tag.find(name + "=\"");
    return at == std::string::npos ? -1 : std::stod(tag.substr(at + name.size() + 2));
}

// The words of pdftotext -bbox in reading order, positions in points.
std::vector<Word> wordsOf(const std::string& html) {
    std::vector<Word> out;
    for (std::size_t at = html.find("<word "); at != std::string::npos; at = html.find("<word ", at + 1)) {
        const std::size_t close = html.find('>', at);
        const std::size_t end = html.find("</word>", close);
        if (close == std::string::npos || end == std::string::npos) break;
        const std::string tag = html.substr(at, close - at);
        out.push_back({html.substr(close + 1, end - close - 1), attr(tag, "xMin"), attr(tag, "yMin"), attr(tag, "xMax")});
    }
    return out;
}

const char* const kPlain = "Minimum illicit fill of little lilies will still tilt.";
const char* const kJustified =
    "A justified paragraph with millimetre wide filling that runs over more than one line, so that its "
    "widened blanks and the letters between them are printed at the printer resolution.";
const char* const kSmall = "Ten point text: The quick brown fox jumps over the lazy dog.";

std::string documentRtf() {
    return std::string("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Liberation Sans;}}"
                       "\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440\n"
                       "\\pard\\plain\\f0\\fs24 ") +
           kPlain + "\\par\n\\pard\\qj\\plain\\f0\\fs24 " + kJustified + "\\par\n\\pard\\plain\\f0\\fs20 " + kSmall +
           "\\par\n}";
}

std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t j = std::min(s.find(' ', i), s.size());
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

}  // namespace

TEST(PrintedLetterSpacing, WordsOnPaperHaveTheFontsWidthsAtThePrintersResolution) {
    WPRegisterAllClasses();
    QImage screen(800, 600, QImage::Format_RGB32);
    TQtImageDevice device(&screen);
    device.PixelsPerInch = 96;
    TCanvas canvas(device);
    auto text = TWPRTFText::Create<TWPRTFTextInput>();
    TObject editor;
    text->Owner = &editor;
    text->SetCanvas(&canvas);
    text->ScreenWidth = text->LayoutWidth = 800;
    text->ScreenHeight = text->LayoutHeight = 600;
    text->TextLoadFormat = "RTF";
    TMemoryStream in(documentRtf());
    text->LoadFromStream(in);
    ASSERT_EQ(text->IOResult, 0);
    text->SetScreenResMode(rm1440);

    wptest::TempDir dir;
    const std::string path = dir.file("letters.pdf");
    auto owned = std::make_unique<TQtPrinter>(path, true);
    TQtPrinter& printer = *owned;
    printer.QtPrinter().setPageSize(QPageSize(QPageSize::Letter));
    printer.QtPrinter().setFullPage(true);
    const int res = printer.QtPrinter().resolution();
    struct Restore {
        std::unique_ptr<TPrinter> old;
        ~Restore() { SetPrinter(std::move(old)); }
    } restore{SetPrinter(std::move(owned))};
    TWPPrinterEngine engine;
    engine.Text = text.get();
    engine.Editor = &editor;
    engine.Print();

    const auto html = wptest::commandOutput("pdftotext -bbox '" + path + "' -");
    if (!html) GTEST_SKIP() << "pdftotext is not installed";
    const std::vector<Word> words = wordsOf(*html);

    // The words read back are the document's, in order.
    std::vector<std::string> expected;
    for (const char* p : {kPlain, kJustified, kSmall})
        for (const std::string& w : split(p)) expected.push_back(w);
    std::vector<std::string> read;
    for (const Word& w : words) read.push_back(w.text);
    ASSERT_EQ(read, expected);

    // Each word as wide as its letters' advances at the size printed, in printer pixels.
    auto widthPt = [&](const std::string& word, int points) {
        QFont f("Liberation Sans");
        f.setPixelSize((points * res + 36) / 72);
        const QFontMetrics fm(f);
        int px = 0;
        for (char c : word) px += fm.horizontalAdvance(QLatin1Char(c));
        return px * 72.0 / res;
    };
    const std::size_t small = expected.size() - split(kSmall).size();
    for (std::size_t i = 0; i < words.size(); ++i) {
        SCOPED_TRACE(words[i].text);
        EXPECT_NEAR(words[i].xMax - words[i].xMin, widthPt(words[i].text, i < small ? 12 : 10), 0.1);
    }

    // Word spans stay where the layout put them: every line starts at the left margin, and
    // the blanks between words keep most of their width (12-point blanks are 3.3 points).
    for (std::size_t i = 0; i < words.size(); ++i) {
        SCOPED_TRACE(words[i].text);
        if (i == 0 || words[i].yMin != words[i - 1].yMin) EXPECT_NEAR(words[i].xMin, 72.0, 0.5);
        else EXPECT_GT(words[i].xMin - words[i - 1].xMax, 2.0);
    }

    // The page for a person to look at: ink on the first lines, none in the left margin.
    const QString shots = QStringLiteral(WP_SCREENSHOT_DIR);
    QDir().mkpath(shots);
    const std::string png = (shots + "/printed-letter-spacing").toStdString();
    ASSERT_TRUE(wptest::commandOutput("pdftoppm -f 1 -l 1 -r 150 -singlefile -png '" + path + "' '" + png + "'"));
    const QImage page(QString::fromStdString(png + ".png"));
    ASSERT_EQ(page.size(), QSize(1275, 1650));
    auto ink = [&](QRect r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += qGray(page.pixel(x, y)) < 128;
        return n;
    };
    EXPECT_GT(ink(QRect(150, 150, 975, 30)), 500);   // the first line
    EXPECT_EQ(ink(QRect(0, 0, 145, 1650)), 0);       // the left margin
}
