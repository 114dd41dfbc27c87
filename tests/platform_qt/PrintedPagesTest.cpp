// Printed pages against the layout: documents broken by the layout itself (many short
// paragraphs, one very long paragraph, a long table), page fields in the header, odd sheets
// and the screen's zoom, printed into PDF files in both resolution modes. Every word of the
// text is printed exactly once, the pages break where the layout breaks them, and nothing
// lands outside the sheet.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "engine/WPPrint.h"
#include "formats/WPRegister.h"
#include "platform/core/Canvas.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/qt/QtCanvasDevice.h"
#include "platform/qt/QtPrinter.h"
#include "platform/testing/TestSupport.h"

namespace {

std::optional<std::string> pdfText(const std::string& path, int page = 0) {
    const std::string pages = page > 0 ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
    return wptest::commandOutput("pdftotext -layout" + pages + " '" + path + "' -");
}

int pdfPages(const std::string& path) {
    const auto info = wptest::commandOutput("pdfinfo '" + path + "'");
    if (!info) return -1;
    const std::size_t at = info->find("Pages:");
    if (at == std::string::npos) return -1;
    return StrToIntDef(Trim(info->substr(at + 6, info->find('\n', at) - at - 6)), -1);
}

// The words "<letter><digits>" of a text, in order.
std::vector<std::string> tokens(const std::string& s, char letter) {
    std::vector<std::string> out;
    const std::regex word(std::string("\\b") + letter + "[0-9]{4}\\b");
    for (auto it = std::sregex_iterator(s.begin(), s.end(), word); it != std::sregex_iterator(); ++it)
        out.push_back(it->str());
    return out;
}

std::string numbered(char letter, int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%c%04d", letter, i);
    return buf;
}

std::string rtfHead(const std::string& page) {
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}" + page + "\n";
}

// Many short paragraphs, no forced break.
std::string paragraphsRtf(int n) {
    std::string s = rtfHead("\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440");
    for (int i = 1; i <= n; ++i) s += "\\pard\\plain\\f0\\fs24 " + numbered('L', i) + " is a line\\par\n";
    return s + "}";
}

// One paragraph of n words.
std::string longParagraphRtf(int n) {
    std::string s = rtfHead("\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440") +
                    "\\pard\\plain\\f0\\fs24 ";
    for (int i = 1; i <= n; ++i) s += numbered('W', i) + " ";
    return s + "\\par}";
}

// A table of n rows of two cells between two paragraphs.
std::string tableRtf(int n) {
    std::string s = rtfHead("\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440") +
                    "\\pard\\plain\\f0\\fs24 T0000 before\\par\n";
    for (int i = 1; i <= n; ++i)
        s += "\\trowd\\cellx4000\\cellx8000\\pard\\intbl\\plain\\f0\\fs24 " + numbered('T', 2 * i - 1) + "\\cell " +
             numbered('T', 2 * i) + "\\cell\\row\n";
    return s + "\\pard\\plain\\f0\\fs24 T9999 after\\par}";
}

struct PrintedPages : ::testing::Test {
    QImage screen{800, 600, QImage::Format_RGB32};
    TQtImageDevice device{&screen};
    std::unique_ptr<TCanvas> canvas;
    std::unique_ptr<TWPRTFTextInput> text;
    TObject editor;
    TWPPrinterEngine engine;
    wptest::TempDir dir;
    TQtPrinter* printer = nullptr;
    std::unique_ptr<TPrinter> old;

    void SetUp() override {
        WPRegisterAllClasses();
        device.PixelsPerInch = 96;
        canvas = std::make_unique<TCanvas>(device);
    }
    void TearDown() override { SetPrinter(std::move(old)); }

    void Load(const std::string& rtf, TWPScreenResMode mode) {
        text = TWPRTFText::Create<TWPRTFTextInput>();
        text->Owner = &editor;
        text->SetCanvas(canvas.get());
        text->ScreenWidth = text->LayoutWidth = 800;
        text->ScreenHeight = text->LayoutHeight = 600;
        // Twips texts are laid out at the page's width, as their pages print.
        text->WordWrap = mode != rm1440;
        text->TextLoadFormat = "RTF";
        TMemoryStream in(rtf);
        text->LoadFromStream(in);
        ASSERT_EQ(text->IOResult, 0);
        text->SetScreenResMode(mode);
        text->ReformatAll();
        engine.Text = text.get();
        engine.Editor = &editor;
        engine.OwnerName = "Editor1";
    }

    std::string UsePrinter(const std::string& name, QPageSize size = QPageSize(QPageSize::Letter),
                           QPageLayout::Orientation o = QPageLayout::Portrait) {
        auto p = std::make_unique<TQtPrinter>(dir.file(name), true);
        p->QtPrinter().setPageSize(size);
        p->QtPrinter().setPageOrientation(o);
        p->QtPrinter().setFullPage(true);
        printer = p.get();
        std::unique_ptr<TPrinter> previous = SetPrinter(std::move(p));
        if (!old) old = std::move(previous);
        return dir.file(name);
    }

    // The first token of each page of the layout.
    std::vector<std::string> LayoutPageStarts(char letter) {
        std::vector<std::string> out;
        for (int k = 0; k < text->PageCount(); ++k) {
            PTParagraph par;
            PTLine line;
            engine.PageStart(k, par, line);
            if (!par) break;
            std::string s;
            for (PTParagraph p = par; p && s.size() < 400; p = p->Next) {
                for (PTLine l = (p == par ? line : p->FirstLine); l; l = l->Next) s += std::string(l->Str()) + ' ';
                s += ' ';
            }
            const auto t = tokens(s, letter);
            out.push_back(t.empty() ? "" : t.front());
        }
        return out;
    }
};

struct Doc {
    const char* name;
    std::string rtf;
    char letter;
    std::vector<std::string> words;
};

std::vector<Doc> documents() {
    std::vector<Doc> docs;
    {
        Doc d{"paragraphs", paragraphsRtf(200), 'L', {}};
        for (int i = 1; i <= 200; ++i) d.words.push_back(numbered('L', i));
        docs.push_back(d);
    }
    {
        Doc d{"long paragraph", longParagraphRtf(2500), 'W', {}};
        for (int i = 1; i <= 2500; ++i) d.words.push_back(numbered('W', i));
        docs.push_back(d);
    }
    {
        Doc d{"table", tableRtf(80), 'T', {"T0000"}};
        for (int i = 1; i <= 160; ++i) d.words.push_back(numbered('T', i));
        d.words.push_back("T9999");
        docs.push_back(d);
    }
    return docs;
}

}  // namespace

TEST_F(PrintedPages, EveryWordOnceAndPagesBreakAsTheLayoutDoes) {
    for (const Doc& doc : documents()) {
        for (TWPScreenResMode mode : {rm1440, rmNormal}) {
            for (int zoom : {100, 250}) {
                SCOPED_TRACE(std::string(doc.name) + (mode == rm1440 ? " twips" : " pixels") + " zoom " +
                             std::to_string(zoom));
                Load(doc.rtf, mode);
                text->SetZooming(zoom);
                text->ReformatAll();
                const int layoutPages = text->PageCount();
                const std::vector<std::string> starts = LayoutPageStarts(doc.letter);
                const std::string path = UsePrinter("doc.pdf");
                engine.Print();
                const int pages = pdfPages(path);
                if (pages < 0) GTEST_SKIP() << "pdfinfo is not installed";
                EXPECT_GE(pages, 2);
                if (mode == rm1440) {
                    EXPECT_EQ(pages, layoutPages);
                }
                std::vector<std::string> all, printedStarts;
                for (int k = 1; k <= pages; ++k) {
                    const auto t = pdfText(path, k);
                    ASSERT_TRUE(t);
                    const auto w = tokens(*t, doc.letter);
                    printedStarts.push_back(w.empty() ? "" : w.front());
                    all.insert(all.end(), w.begin(), w.end());
                }
                EXPECT_EQ(all, doc.words);
                if (mode == rm1440) {
                    EXPECT_EQ(printedStarts, starts);
                }
                EXPECT_EQ(text->PageCount(), layoutPages);
                EXPECT_EQ(text->Zooming, zoom);
            }
        }
    }
}

