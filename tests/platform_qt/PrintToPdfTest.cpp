// A real print job: a 120-page document with header, footer, a table and pictures, read
// from RTF and printed through QPrinter into a PDF, checked with pdfinfo and pdftotext and
// rendered to a PNG (screenshots/printed-page-1.png) with pdftoppm for a person to look at.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/WPPrint.h"
#include "formats/WPRegister.h"
#include "platform/core/BitmapFile.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Canvas.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/qt/QtCanvasDevice.h"
#include "platform/qt/QtPrinter.h"
#include "platform/testing/TestSupport.h"
#include "PrintJobFixture.h"

namespace {

// pdftotext of a page, or nullopt. Words come out whole, with single blanks between them.
std::optional<std::string> pdfText(const std::string& path, int page = 0) {
    // Page 0 adds no range, so the whole document is read; page 3 gives " -f 3 -l 3", which is
    // that one page.
    const std::string pages = page > 0 ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
    return wptest::commandOutput("pdftotext" + pages + " '" + path + "' -");
}

// Red stays at 200 and blue at 40 while green climbs from 0 at the left to 249 in the last of 48
// columns, so every pixel passes the test below for red above 150 and blue under 100.
std::string pictureGroup(std::int32_t w, std::int32_t h) {
    TBitmap b(w, h);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) b.SetPixel(x, y, pixelRGB(200, x * 255 / w, 40));
    return wptest::rtfPictureGroup(b);
}

// Letter pages with inch margins; page k opens with "First line of page k" and closes with
// "Last line of page k"; page 1 holds a table and every tenth page a picture.
std::string reportRtf(int pages) {
    // RTF measures the sheet in twips, 20 to a point: 12240 by 15840 is 612 by 792 points and a
    // margin of 1440 is 72. Font sizes count half points, so fs24 is 12-point text and fs20 is
    // 10-point.
    std::string s = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
                    "\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440\n"
                    "{\\header \\pard\\plain\\f0\\fs20 Quarterly report header\\par}\n"
                    "{\\footer \\pard\\plain\\f0\\fs20 Footer of the report\\par}\n";
    const std::string picture = pictureGroup(48, 24);
    for (int k = 1; k <= pages; ++k) {
        // The break goes before every page but the first, so 120 pages take 119 breaks and no
        // empty sheet follows the last one.
        if (k > 1) s += "\\page\n";
        s += "\\pard\\plain\\f0\\fs24 First line of page " + std::to_string(k) + "\\par\n";
        // The closing \pard drops the \intbl state, so the body lines that follow stand outside
        // the table.
        if (k == 1)
            s += "\\trowd\\cellx3000\\cellx6000\\pard\\intbl\\plain\\f0\\fs24 Cell one\\cell Cell two\\cell\\row\n"
                 "\\pard\\plain\\f0\\fs24\n";
        for (int j = 0; j < 12; ++j)
            s += "\\pard\\plain\\f0\\fs24 Body text of page " + std::to_string(k) + ", line " + std::to_string(j) +
                 ", long enough to show the text width.\\par\n";
        // A remainder of 1 picks pages 1, 11, 21 and so on up to 111. Page 1 therefore carries
        // both the table and a picture, which the rendered check relies on.
        if (k % 10 == 1) s += "\\pard\\plain\\f0\\fs24 Picture " + picture + " here\\par\n";
        s += "\\pard\\plain\\f0\\fs24 Last line of page " + std::to_string(k) + "\\par\n";
    }
    return s + "}";
}

struct PdfJob : wptest::TPrintJobFixture {
    // The base SetUp must run first: it registers the classes and creates the canvas that LoadText
    // hands to the text.
    void SetUp() override {
        TPrintJobFixture::SetUp();
        LoadText(reportRtf(120));
        engine.PrintTitle = "Quarterly report";
        engine.SetPrintHeaderFooter(wprOnAllPages);
        UsePrinter("report.pdf");
    }
    // Takes what stands between "Pages:" (six characters) and the end of its line, so "Pages:
    // 120" gives 120. A missing label or a value that is no number gives -1, which matches no
    // expected count.
    static int pagesOf(const std::string& info) {
        const std::size_t at = info.find("Pages:");
        if (at == std::string::npos) return -1;
        return StrToIntDef(Trim(info.substr(at + 6, info.find('\n', at) - at - 6)), -1);
    }
};

}  // namespace

TEST_F(PdfJob, TheWholeDocumentPrintsPageByPage) {
    EXPECT_EQ(text->PageCount(), 120);
    engine.Print();
    const std::string path = dir.file("report.pdf");
    ASSERT_TRUE(std::filesystem::exists(path));
    const auto info = wptest::commandOutput("pdfinfo '" + path + "'");
    // The skip comes after the check that the file exists, so printing itself is still tested
    // where pdfinfo is missing.
    if (!info) GTEST_SKIP() << "pdfinfo is not installed";
    EXPECT_EQ(pagesOf(*info), 120) << *info;
    EXPECT_NE(info->find("612 x 792 pts"), std::string::npos) << *info;
    EXPECT_NE(info->find("Quarterly report"), std::string::npos) << *info;

    // Samples the first page with its table and picture, a plain second page, one from the middle
    // and the last. Inside the loop, text is the page's extracted string and hides the fixture's
    // member of that name.
    for (int k : {1, 2, 59, 120}) {
        SCOPED_TRACE(k);
        const auto text = pdfText(path, k);
        ASSERT_TRUE(text);
        const std::string& page = *text;
        const std::size_t head = page.find("Quarterly report header\n");
        // The line breaks on both sides demand a line of its own, and the closing one keeps "page
        // 1" from matching "page 12". The leading one is there to find because the header line
        // comes before.
        const std::size_t first = page.find("\nFirst line of page " + std::to_string(k) + "\n");
        const std::size_t body =
            page.find("\nBody text of page " + std::to_string(k) + ", line 11, long enough to show the text width.\n");
        const std::size_t last = page.find("\nLast line of page " + std::to_string(k) + "\n");
        const std::size_t foot = page.find("Footer of the report\n");
        EXPECT_NE(head, std::string::npos) << *text;
        EXPECT_NE(first, std::string::npos) << *text;
        EXPECT_NE(body, std::string::npos) << *text;
        EXPECT_NE(last, std::string::npos) << *text;
        EXPECT_NE(foot, std::string::npos) << *text;
        EXPECT_LT(head, first);
        EXPECT_LT(first, body);
        EXPECT_LT(body, last);
        // Text of a neighbouring page must not spill over: on page 59 neither "page 60" nor "page
        // 58" may end a line. Body lines go on with a comma after the number, so this looks at the
        // opening and closing lines.
        EXPECT_EQ(page.find("page " + std::to_string(k + 1) + "\n"), std::string::npos) << *text;
        EXPECT_EQ(page.find("page " + std::to_string(k - 1) + "\n"), std::string::npos) << *text;
        if (k == 1) {
            EXPECT_NE(page.find("Cell one"), std::string::npos) << *text;
            EXPECT_NE(page.find("Cell two"), std::string::npos) << *text;
        }
    }

    // The first page as a picture: header ink in the top margin, body ink from an inch down,
    // nothing in the left margin, the picture's red on the page.
    const QString shots = QStringLiteral(WP_SCREENSHOT_DIR);
    QDir().mkpath(shots);
    const std::string png = (shots + "/printed-page-1").toStdString();
    // At 72 dots per inch a pixel is a point, so the rectangles below are in points. With
    // -singlefile no page number is added to the name, and the picture is found at exactly png
    // plus ".png".
    ASSERT_TRUE(wptest::commandOutput("pdftoppm -f 1 -l 1 -r 72 -singlefile -png '" + path + "' '" + png + "'"));
    QImage page(QString::fromStdString(png + ".png"));
    ASSERT_FALSE(page.isNull());
    ASSERT_EQ(page.size(), QSize(612, 792));
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence the <=
    // in both loops. A pixel counts as ink when its grey value is under 128.
    auto ink = [&](QRect r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += qGray(page.pixel(x, y)) < 128;
        return n;
    };
    auto reddish = [&](QRect r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb c = page.pixel(x, y);
                n += qRed(c) > 150 && qBlue(c) < 100;
            }
        return n;
    };
    EXPECT_GT(ink(QRect(72, 0, 468, 72)), 0);        // header
    EXPECT_GT(ink(QRect(72, 72, 468, 40)), 0);       // first body lines
    // Stops at 60 rather than 72, leaving 12 pixels for letter edges that reach slightly over the
    // margin line.
    EXPECT_EQ(ink(QRect(0, 0, 60, 792)), 0);         // left margin
    EXPECT_GT(reddish(QRect(72, 72, 468, 648)), 100);   // the picture
}

TEST_F(PdfJob, APageListPrintsItsPagesOnly) {
    for (TWPScreenResMode mode : {rm1440, rmNormal}) {
        SCOPED_TRACE(mode == rm1440 ? "twips" : "pixels");
        text->SetScreenResMode(mode);
        const std::string name = mode == rm1440 ? "pages-twips.pdf" : "pages-pixels.pdf";
        // SetUp's printer is replaced for each mode, giving each its own file. UsePrinter keeps
        // only the first printer it displaced, so TearDown still puts back the program's own.
        UsePrinter(name);
        engine.PageRange = wprPageList;
        engine.PageList = "3-5";
        engine.Print();
        const std::string path = dir.file(name);
        const auto info = wptest::commandOutput("pdfinfo '" + path + "'");
        if (!info) GTEST_SKIP() << "pdfinfo is not installed";
        EXPECT_EQ(pagesOf(*info), 3) << *info;
        for (int k = 1; k <= 3; ++k) {
            const auto text = pdfText(path, k);
            ASSERT_TRUE(text);
            const std::string& page = *text;
            // With the list "3-5", page 1 of the PDF is page 3 of the document, hence k + 2.
            EXPECT_NE(page.find("\nFirst line of page " + std::to_string(k + 2) + "\n"), std::string::npos) << *text;
            EXPECT_NE(page.find("\nLast line of page " + std::to_string(k + 2) + "\n"), std::string::npos) << *text;
        }
        const auto all = pdfText(path);
        ASSERT_TRUE(all);
        EXPECT_EQ(all->find("page 2\n"), std::string::npos);
        EXPECT_EQ(all->find("page 6\n"), std::string::npos);
    }
}

TEST_F(PdfJob, AFailedJobLeavesNoPartialFile) {
    const std::string path = dir.file("report.pdf");
    // An older file of that name stays as it was.
    wptest::writeFile(path, "older");
    // Throwing from the header callback when its page argument is 3 ends the job after it has
    // begun, with earlier pages already drawn.
    engine.PrintHeader = [](TObject*, TCanvas*, int, int, int, int, int page, int) {
        if (page == 3) throw EPrinter("The job was cancelled");
    };
    EXPECT_THROW(engine.Print(), EPrinter);
    EXPECT_EQ(wptest::readFile(path), "older");
    // Counting the folder's files also catches a temporary file left under another name; only the
    // older report.pdf may remain.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
    EXPECT_FALSE(printer->Printing());

    // A target that cannot be written is refused at the start.
    std::filesystem::remove(path);
    // The callback has to go first, or its exception could be taken for the refusal expected from
    // the unwritable path.
    engine.PrintHeader = nullptr;
    UsePrinter("missing/report.pdf");
    EXPECT_THROW(engine.Print(), EPrinter);
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
    EXPECT_FALSE(text->PaintSuppressed);
    EXPECT_FALSE(text->UseMapDevice);

    // The same engine prints afterwards.
    UsePrinter("again.pdf");
    engine.PageRange = wprPageList;
    engine.PageList = "1";
    engine.Print();
    EXPECT_TRUE(std::filesystem::exists(dir.file("again.pdf")));
}
