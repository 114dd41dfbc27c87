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
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "engine/WPPrint.h"
#include "formats/WPRegister.h"
#include "platform/core/Bitmap.h"
#include "platform/core/BitmapFile.h"
#include "platform/core/Canvas.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/qt/QtCanvasDevice.h"
#include "platform/qt/QtPrinter.h"
#include "platform/testing/TestSupport.h"
#include "PrintJobFixture.h"

namespace {

// The -layout option keeps the physical arrangement, so the two cells of a table row come out side
// by side on one line and their tokens can be read in row order.
std::optional<std::string> pdfText(const std::string& path, int page = 0) {
    const std::string pages = page > 0 ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
    return wptest::commandOutput("pdftotext -layout" + pages + " '" + path + "' -");
}

// Answers -1 both when pdfinfo gives no output and when no count can be read from it; the tests
// take a negative count as the tool missing and skip.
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
    // Exactly four digits between word boundaries: "L0001" matches, "L00012" does not. The pattern
    // has to be a named variable, because the iterators keep a pointer to it while the loop runs.
    const std::regex word(std::string("\\b") + letter + "[0-9]{4}\\b");
    for (auto it = std::sregex_iterator(s.begin(), s.end(), word); it != std::sregex_iterator(); ++it)
        out.push_back(it->str());
    return out;
}

std::string numbered(char letter, int i) {
    char buf[16];
    // Pads to the four digits that tokens looks for, so 7 with 'L' gives "L0007". Numbers above
    // 9999 would grow a fifth digit and no longer be found.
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
    // The blank after each word separates the tokens and gives the layout a place to break the
    // line; the whole text is one paragraph, so its page breaks must fall between lines inside it.
    for (int i = 1; i <= n; ++i) s += numbered('W', i) + " ";
    return s + "\\par}";
}

// A table of n rows of two cells between two paragraphs.
std::string tableRtf(int n) {
    std::string s = rtfHead("\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440") +
                    "\\pard\\plain\\f0\\fs24 T0000 before\\par\n";
    // Row i holds the numbers 2i - 1 and 2i: row 1 has T0001 and T0002, row 80 has T0159 and
    // T0160. Read row by row, the table counts up without a gap, between T0000 before it and T9999
    // after it.
    for (int i = 1; i <= n; ++i)
        s += "\\trowd\\cellx4000\\cellx8000\\pard\\intbl\\plain\\f0\\fs24 " + numbered('T', 2 * i - 1) + "\\cell " +
             numbered('T', 2 * i) + "\\cell\\row\n";
    return s + "\\pard\\plain\\f0\\fs24 T9999 after\\par}";
}

struct PrintedPages : wptest::TPrintJobFixture {
    void Load(const std::string& rtf, TWPScreenResMode mode) {
        LoadText(rtf, mode);
        text->ReformatAll();
    }

    // The first token of each page of the layout.
    std::vector<std::string> LayoutPageStarts(char letter) {
        std::vector<std::string> out;
        // PageStart counts pages from 0 and sets the paragraph and line where the page begins. A
        // null paragraph ends the list, which can then be shorter than PageCount.
        for (int k = 0; k < text->PageCount(); ++k) {
            PTParagraph par;
            PTLine line;
            engine.PageStart(k, par, line);
            if (!par) break;
            std::string s;
            // A page may begin in the middle of a paragraph, so the first one is read from the
            // given line and later ones from their first line. The 400-character limit is tested
            // between paragraphs only: enough text to find a token without reading the rest of the
            // document for every page.
            for (PTParagraph p = par; p && s.size() < 400; p = p->Next) {
                // The blank after each line keeps the last word of one line from joining the first
                // of the next, which would hide both from the word-boundary pattern.
                for (PTLine l = (p == par ? line : p->FirstLine); l; l = l->Next) s += std::string(l->Str()) + ' ';
                s += ' ';
            }
            const auto t = tokens(s, letter);
            // A page without a token still gets an empty entry, so that entry k stays page k when
            // the list is compared with the printed one.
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
        // The words are listed apart from the RTF, in the order they must be printed, and serve as
        // the expected result for the whole PDF.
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
            // Three documents, two modes and two zooms make twelve jobs. The zoom belongs to the
            // screen, so 100 and 250 must lead to the same words on paper.
            for (int zoom : {100, 250}) {
                SCOPED_TRACE(std::string(doc.name) + (mode == rm1440 ? " twips" : " pixels") + " zoom " +
                             std::to_string(zoom));
                // Loaded afresh for each job, so nothing set by the one before carries over. Load
                // formats the text before the zoom is set, which is why it is formatted again
                // afterwards.
                Load(doc.rtf, mode);
                text->SetZooming(zoom);
                text->ReformatAll();
                // Page count and page starts are taken before printing: they are what the PDF is
                // compared with, and the count is checked again after the job to show that
                // printing left the layout as it was.
                const int layoutPages = text->PageCount();
                const std::vector<std::string> starts = LayoutPageStarts(doc.letter);
                const std::string path = UsePrinter("doc.pdf");
                engine.Print();
                const int pages = pdfPages(path);
                if (pages < 0) GTEST_SKIP() << "pdfinfo is not installed";
                EXPECT_GE(pages, 2);
                // Only a twips text is held to the same pages on paper as in its layout. In pixel
                // mode the page breaks may differ, and the test asks for at least two pages and
                // the right words.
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
                // Comparing the whole lists finds a lost word, a word printed twice at a page
                // break and a wrong order alike.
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


namespace {

// One flat red, 220 with no green or blue, which the count of red pixels on the rendered sheets
// recognises: it asks for red above 150 and the other two under 90.
std::string pictureGroup() {
    TBitmap b(40, 20);
    for (std::int32_t y = 0; y < 20; ++y)
        for (std::int32_t x = 0; x < 40; ++x) b.SetPixel(x, y, pixelRGB(220, 0, 0));
    return wptest::rtfPictureGroup(b);
}

// A landscape sheet of its own size and margins, a header with the page fields and a footer,
// paragraphs with a picture paragraph after every seventh.
std::string sheetRtf(const std::string& page, int n, int pictures) {
    std::string s = rtfHead(page) +
                    "{\\header \\pard\\plain\\f0\\fs20 Page {\\field{\\*\\fldinst PAGE}} of "
                    "{\\field{\\*\\fldinst NUMPAGES}}\\par}\n"
                    "{\\footer \\pard\\plain\\f0\\fs20 Footer line\\par}\n";
    const std::string picture = pictureGroup();
    int shown = 0;
    for (int i = 1; i <= n; ++i) {
        s += "\\pard\\plain\\f0\\fs24 " + numbered('S', i) + " is a line of the sheet\\par\n";
        // The cap ends the pictures early: with 120 paragraphs and 8 pictures the last one follows
        // paragraph 56, though 17 paragraphs are multiples of seven.
        if (i % 7 == 0 && shown < pictures) {
            s += "\\pard\\plain\\f0\\fs24 " + picture + "\\par\n";
            ++shown;
        }
    }
    return s + "}";
}

struct TWordBox {
    std::string word;
    double x0, y0, x1, y1;
};

// Words of every page with their boxes in points (pdftotext -bbox), and the page sizes.
std::vector<std::vector<TWordBox>> wordBoxes(const std::string& path, std::vector<std::pair<double, double>>& sizes) {
    // The sizes are appended in step with the pages, so the same index fits both when the caller
    // passes an empty list. Without output from pdftotext the result is empty and the sizes stay
    // untouched.
    std::vector<std::vector<TWordBox>> pages;
    const auto html = wptest::commandOutput("pdftotext -bbox '" + path + "' -");
    if (!html) return pages;
    const std::regex page("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">");
    const std::regex word("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
    std::size_t at = 0;
    const std::string& s = *html;
    while (true) {
        std::smatch m;
        const auto from = s.cbegin() + static_cast<std::ptrdiff_t>(at);
        if (!std::regex_search(from, s.cend(), m, page)) break;
        sizes.emplace_back(std::stod(m[1]), std::stod(m[2]));
        // The match position counts from where this search began, not from the start of the text,
        // so the offset is added back. Each round resumes at the end of the page just read, past
        // its opening tag, so the loop moves on.
        const std::size_t start = at + static_cast<std::size_t>(m.position(0) + m.length(0));
        std::size_t end = s.find("</page>", start);
        if (end == std::string::npos) end = s.size();
        const std::string body = s.substr(start, end - start);
        std::vector<TWordBox> words;
        for (auto it = std::sregex_iterator(body.begin(), body.end(), word); it != std::sregex_iterator(); ++it)
            words.push_back({(*it)[5], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
        pages.push_back(words);
        at = end;
    }
    return pages;
}

}  // namespace

TEST_F(PrintedPages, SheetsMarginsHeaderFieldsAndPicturesInsideThePage) {
    struct Case {
        const char* name;
        const char* page;          // RTF page keywords
        QPageSize size;
        QPageLayout::Orientation orientation;
        double w, h;               // points
        double left, right;        // margins, points
    };
    // The points are the RTF twips divided by 20: 16838 by 11906 is 841.9 by 595.3, and the A4
    // margins of 2000 and 700 are 100 and 35. A change to the keywords needs the same change in
    // these numbers.
    const Case cases[] = {
        {"A4 landscape", "\\landscape\\paperw16838\\paperh11906\\margl2000\\margr700\\margt1800\\margb1300",
         QPageSize(QPageSize::A4), QPageLayout::Landscape, 841.9, 595.3, 100, 35},
        {"A5 narrow margins", "\\paperw8391\\paperh11906\\margl400\\margr400\\margt1200\\margb1200",
         QPageSize(QPageSize::A5), QPageLayout::Portrait, 419.5, 595.3, 20, 20},
    };
    for (const Case& c : cases) {
        for (TWPScreenResMode mode : {rm1440, rmNormal}) {
            for (bool inMargins : {true, false}) {
                SCOPED_TRACE(std::string(c.name) + (mode == rm1440 ? " twips" : " pixels") +
                             (inMargins ? " in margins" : " below margins"));
                Load(sheetRtf(c.page, 120, 8), mode);
                text->Header.PrintHeaderFooterInPageMargins = inMargins;
                text->Header.MarginHeaderText = 400;
                text->Header.MarginFooterText = 400;
                engine.SetPrintHeaderFooter(wprOnAllPages);
                // Load has already formatted the text without these header and footer settings, so
                // it is formatted again before printing.
                text->ReformatAll();
                const std::string path = UsePrinter("sheet.pdf", c.size, c.orientation);
                engine.Print();
                std::vector<std::pair<double, double>> sizes;
                const auto pages = wordBoxes(path, sizes);
                if (pages.empty()) GTEST_SKIP() << "pdftotext is not installed";
                ASSERT_GE(pages.size(), 2u);
                const int n = static_cast<int>(pages.size());
                std::vector<std::string> all, expected;
                for (int i = 1; i <= 120; ++i) expected.push_back(numbered('S', i));
                for (int k = 0; k < n; ++k) {
                    SCOPED_TRACE(k + 1);
                    EXPECT_NEAR(sizes[k].first, c.w, 1.0);
                    EXPECT_NEAR(sizes[k].second, c.h, 1.0);
                    std::string line;
                    for (const TWordBox& b : pages[k]) {
                        // Nothing outside the sheet, and the body between its side margins.
                        EXPECT_GE(b.x0, 0.0) << b.word;
                        EXPECT_GE(b.y0, 0.0) << b.word;
                        EXPECT_LE(b.x1, c.w) << b.word;
                        EXPECT_LE(b.y1, c.h) << b.word;
                        // One point of slack on either side: on the A4 sheet every word, header
                        // and footer included, must lie between 99 and 807.9 points.
                        EXPECT_GE(b.x0, c.left - 1) << b.word;
                        EXPECT_LE(b.x1, c.w - c.right + 1) << b.word;
                        // Picks the numbered words such as "S0001" out of the header, footer and
                        // running text, so that only they enter the comparison with the expected
                        // list.
                        if (b.word.size() == 5 && b.word[0] == 'S' && std::isdigit(static_cast<unsigned char>(b.word[1])))
                            all.push_back(b.word);
                        line += b.word + " ";
                    }
                    // The total must equal the number of pages really in the PDF, so a NUMPAGES
                    // taken from a differently broken layout fails here. The header has to be the
                    // first text read back from each page.
                    const std::string head = "Page " + std::to_string(k + 1) + " of " + std::to_string(n) + " ";
                    EXPECT_EQ(line.find(head), 0u) << line.substr(0, 60);
                    EXPECT_NE(line.find("Footer line"), std::string::npos);
                }
                EXPECT_EQ(all, expected);

                // The loop variable is a reference into the array, so its address tells the first
                // case. One combination is enough for the screenshot; the others would overwrite
                // it.
                if (&c == &cases[0] && mode == rm1440 && inMargins) {
                    QDir().mkpath(QStringLiteral(WP_SCREENSHOT_DIR));
                    const std::string shot = std::string(WP_SCREENSHOT_DIR) + "/printed-landscape-page-1";
                    EXPECT_TRUE(wptest::commandOutput("pdftoppm -f 1 -l 1 -r 72 -singlefile -png '" + path + "' '" +
                                                      shot + "'"));
                }
                // The pictures are printed whole and once: the red of all sheets is eight
                // pictures of an inch by half an inch.
                const std::string png = dir.file("sheet");
                // Without -singlefile pdftoppm writes a numbered file for each sheet, so the loop
                // below goes by the extension instead of by name.
                ASSERT_TRUE(wptest::commandOutput("pdftoppm -r 72 -png '" + path + "' '" + png + "'"));
                long red = 0;
                for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
                    if (e.path().extension() != ".png") continue;
                    QImage img(QString::fromStdString(e.path().string()));
                    for (int y = 0; y < img.height(); ++y)
                        for (int x = 0; x < img.width(); ++x) {
                            const QRgb px = img.pixel(x, y);
                            red += qRed(px) > 150 && qGreen(px) < 90 && qBlue(px) < 90;
                        }
                    // Removed once counted, or the next combination would add these sheets to its
                    // own red.
                    std::filesystem::remove(e.path());
                }
                // At 72 dots per inch the eight pictures cover 8 * 72 * 36 = 20736 pixels. The
                // tenth allowed either way, about 2074, is less than one picture's 2592, so a
                // missing or doubled picture fails.
                EXPECT_NEAR(static_cast<double>(red), 8 * 72 * 36, 8 * 72 * 36 * 0.1);
            }
        }
    }
}

TEST_F(PrintedPages, APdfHoldsEveryCopyAskedForInTheOrderAskedFor) {
    // A PDF makes no copies of its own and takes the sheets in the order they come: the job
    // writes the copies, collated or not, last page first when asked.
    const std::string rtf = rtfHead("\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440") +
                            "\\pard\\plain\\f0\\fs24 L0001 first\\par\\page L0002 second\\par}";
    struct Case {
        bool collate, lastFirst;
        std::vector<std::string> starts;
    };
    const Case cases[] = {{true, false, {"L0001", "L0002", "L0001", "L0002"}},
                          {false, false, {"L0001", "L0001", "L0002", "L0002"}},
                          {true, true, {"L0002", "L0001", "L0002", "L0001"}}};
    for (TWPScreenResMode mode : {rm1440, rmNormal}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(mode == rm1440 ? "twips" : "pixels") + (c.collate ? " collated" : " by page") +
                         (c.lastFirst ? " last first" : ""));
            Load(rtf, mode);
            const std::string path = UsePrinter("copies.pdf");
            // UsePrinter creates a new printer each time, so collation and page order have to be
            // set after it and before the job starts.
            printer->QtPrinter().setCollateCopies(c.collate);
            printer->QtPrinter().setPageOrder(c.lastFirst ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
            // This is what the case rests on: since the printer makes no copies itself, the job
            // must send every sheet twice.
            EXPECT_FALSE(printer->MakesCopies());
            engine.NumberOfCopies = 2;
            engine.Print();
            const int pages = pdfPages(path);
            if (pages < 0) GTEST_SKIP() << "pdfinfo is not installed";
            std::vector<std::string> starts;
            for (int k = 1; k <= pages; ++k) {
                const auto t = pdfText(path, k);
                ASSERT_TRUE(t);
                const auto w = tokens(*t, 'L');
                starts.push_back(w.empty() ? "" : w.front());
            }
            // Two pages in two copies give four entries, one for each PDF page, so this checks the
            // number of sheets as well as their order.
            EXPECT_EQ(starts, c.starts);
        }
    }
}
