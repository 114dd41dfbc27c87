// Printing through QPrinter into a PDF file, checked with the poppler tools.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/SysUtils.h"
#include "platform/qt/QtPrinter.h"
#include "platform/testing/TestSupport.h"

// Text is placed by the device's own resolution, so the test works whatever resolution the printer
// reports. The file is then read back by external tools, because only they can show what really
// reached the page.
TEST(QtPrinter, TwoPagesGiveATwoPagePdf) {
    wptest::TempDir dir;
    const std::string path = dir.file("job.pdf");
    TQtPrinter printer(path, true);
    ASSERT_TRUE(printer.PrintsToPdf());
    ASSERT_TRUE(printer.Available());
    // Dots per inch, used below as a length: TextOut(ppi, ppi) starts one inch across and one inch
    // down from the canvas origin, and 2 * ppi is the second inch.
    const std::int32_t ppi = printer.GetDeviceCaps(LOGPIXELSY);
    EXPECT_GT(ppi, 0);
    EXPECT_EQ(printer.Canvas().Font().PixelsPerInch(), ppi);
    // The printable area lies inside the sheet, at the physical offsets.
    EXPECT_GT(printer.PageWidth(), 0);
    // The offset is counted twice, once for each side margin, with one device pixel of slack. The
    // height check below counts the top offset only.
    EXPECT_LE(printer.PageWidth() + 2 * printer.GetDeviceCaps(PHYSICALOFFSETX), printer.GetDeviceCaps(PHYSICALWIDTH) + 1);
    EXPECT_LE(printer.PageHeight() + printer.GetDeviceCaps(PHYSICALOFFSETY), printer.GetDeviceCaps(PHYSICALHEIGHT));
    EXPECT_EQ(printer.Canvas().GetDeviceCaps(TECHNOLOGY), DT_RASPRINTER);

    printer.SetTitle("Quarterly report");
    printer.SetCopies(1);
    printer.BeginDoc();
    // The reference is kept across NewPage, so the printer has to go on drawing through the same
    // canvas object on the second page.
    TCanvas& c = printer.Canvas();
    c.Font().SetName("Arial");
    c.Font().SetSize(12);
    c.TextOut(ppi, ppi, "Page one");
    // Inversion has no pixels to work on here and is skipped.
    c.PatBlt(0, 0, 50, 50, DSTINVERT);
    printer.NewPage();
    c.TextOut(ppi, ppi, "Page two");
    c.Font().SetName("Tahoma");
    // Four code-page bytes go in here, and the check at the end expects them back from the PDF as
    // four characters of three UTF-8 bytes each.
    c.TextOut(ppi, 2 * ppi, std::string("\xA1\xD4\xE8\xA7"));
    printer.EndDoc();

    const std::string pdf = wptest::readFile(path);
    ASSERT_EQ(pdf.substr(0, 5), "%PDF-");
    const auto info = wptest::commandOutput("pdfinfo '" + path + "'");
    // Without the tool the rest is skipped, but the header check above has already run. Once
    // pdfinfo is found, pdftotext is required too.
    if (!info) GTEST_SKIP() << "pdfinfo is not installed";
    const std::size_t pages = info->find("Pages:");
    ASSERT_NE(pages, std::string::npos) << *info;
    // The number stands between the six characters of "Pages:" and the end of that line, padded
    // with blanks that Trim removes. Text that is no number gives -1 and so fails the comparison.
    EXPECT_EQ(StrToIntDef(Trim(info->substr(pages + 6, info->find('\n', pages) - pages - 6)), -1), 2) << *info;
    EXPECT_NE(info->find("Quarterly report"), std::string::npos) << *info;
    const auto text = wptest::commandOutput("pdftotext '" + path + "' -");
    ASSERT_TRUE(text);
    const std::size_t one = text->find("Page one"), two = text->find("Page two");
    EXPECT_NE(one, std::string::npos) << *text;
    EXPECT_NE(two, std::string::npos) << *text;
    EXPECT_LT(one, two);
    EXPECT_NE(text->find("\xE0\xB8\x81\xE0\xB8\xB4\xE0\xB9\x88\xE0\xB8\x87"), std::string::npos) << *text;
}

TEST(QtPrinter, OutOfOrderCallsRaise) {
    wptest::TempDir dir;
    TQtPrinter printer(dir.file("x.pdf"), true);
    // No job is open yet, so there is no page to follow.
    EXPECT_THROW(printer.NewPage(), EPrinter);
    printer.BeginDoc();
    // The refused second BeginDoc comes while the first job is open, and Abort then ends that job.
    EXPECT_THROW(printer.BeginDoc(), EPrinter);
    printer.Abort();
    EXPECT_FALSE(printer.Printing());
}

TEST(QtPrinter, TheProgramsPrinterIsInstalledAndPrints) {
    // Before one is installed nothing can print.
    std::unique_ptr<TPrinter> none = SetPrinter(nullptr);
    // Printer() can still be called with nothing installed: it answers that it is unavailable, and
    // starting a job raises.
    EXPECT_FALSE(Printer().Available());
    EXPECT_THROW(Printer().BeginDoc(), EPrinter);

    wptest::TempDir dir;
    const std::string path = dir.file("printed.pdf");
    std::unique_ptr<TPrinter> before = InstallQtPrinter(path);
    // A borrowed pointer, good only while this printer stays installed.
    auto* qt = dynamic_cast<TQtPrinter*>(&Printer());
    ASSERT_NE(qt, nullptr);
    EXPECT_TRUE(Printer().Available());
    Printer().BeginDoc();
    Printer().Canvas().TextOut(100, 100, "Installed");
    Printer().EndDoc();
    // There is a file to read back only when the job went to the PDF.
    if (qt->PrintsToPdf()) {
        const auto text = wptest::commandOutput("pdftotext '" + path + "' -");
        ASSERT_TRUE(text);
        EXPECT_NE(text->find("Installed"), std::string::npos) << *text;
    }
    // This replaces the installed printer, so qt must not be used after it.
    SetPrinter(std::move(none));

    // The PDF's place for the program: a file in an existing folder.
    const std::filesystem::path def(DefaultPrintPdfPath());
    EXPECT_EQ(def.extension(), ".pdf");
    EXPECT_TRUE(std::filesystem::is_directory(def.parent_path())) << def;
}

TEST(QtPrinter, APdfGoesToTheFileThePrintDialogChose) {
    wptest::TempDir dir;
    TQtPrinter printer(dir.file("first.pdf"), true);
    // What the print dialog does when the user names another file.
    printer.QtPrinter().setOutputFileName(QString::fromStdString(dir.file("chosen.pdf")));
    // The output name is taken from the QPrinter when the job runs, so a name set after
    // construction wins over the constructor's path.
    printer.BeginDoc();
    printer.Canvas().TextOut(100, 100, "Chosen");
    printer.EndDoc();
    EXPECT_FALSE(std::filesystem::exists(dir.file("first.pdf")));
    ASSERT_TRUE(std::filesystem::exists(dir.file("chosen.pdf")));
    EXPECT_EQ(wptest::readFile(dir.file("chosen.pdf")).substr(0, 5), "%PDF-");
    // The next job goes there too, and leaves no partial file beside it.
    printer.BeginDoc();
    printer.Canvas().TextOut(100, 100, "Again");
    printer.EndDoc();
    int files = 0;
    // Each regular file adds one, so a leftover temporary file beside chosen.pdf would make the
    // count 2.
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST(QtPrinter, APdfThatCannotBeWrittenWholeFailsAndKeepsTheOlderFile) {
    wptest::TempDir dir;
    const std::string path = dir.file("job.pdf");
    wptest::writeFile(path, "an older print");
    TQtPrinter printer(path, true);
    // An exception from any call in here skips EndDoc, so the printer itself has to close the
    // failed job.
    auto printFivePages = [&] {
        printer.BeginDoc();
        TCanvas& c = printer.Canvas();
        c.Font().SetName("Arial");
        c.Font().SetSize(12);
        for (int page = 1; page <= 5; ++page) {
            // NewPage only separates pages: five pages take four calls.
            if (page > 1) printer.NewPage();
            for (int i = 0; i < 40; ++i) c.TextOut(100, 100 + i * 100, "Line " + std::to_string(i) + " of page " + std::to_string(page));
        }
        printer.EndDoc();
    };
    {
        // The disk fills (here: the file-size limit is reached) while the job is written.
        wptest::TFileSizeLimit limit(3000);
        // The limit lasts for this block only, so the later job can write in full.
        EXPECT_THROW(printFivePages(), EPrinter);
    }
    EXPECT_FALSE(printer.Printing());
    // The old content must survive byte for byte, which rules out writing the job straight over
    // the target file.
    EXPECT_EQ(wptest::readFile(path), "an older print");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"job.pdf"}) << "no part of the failed job is left";

    // With room again the next job goes to the same file, whole.
    printFivePages();
    const std::string pdf = wptest::readFile(path);
    // A whole job is larger than the limit of 3000 bytes used above, which shows that the limit
    // was low enough to stop the first attempt.
    EXPECT_GT(pdf.size(), 3000u);
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    if (const auto info = wptest::commandOutput("pdfinfo '" + path + "'")) {
        const std::size_t pages = info->find("Pages:");
        ASSERT_NE(pages, std::string::npos) << *info;
        EXPECT_EQ(StrToIntDef(Trim(info->substr(pages + 6, info->find('\n', pages) - pages - 6)), -1), 5) << *info;
    }
}
