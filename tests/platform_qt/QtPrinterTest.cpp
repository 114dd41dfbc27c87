// Printing through QPrinter into a PDF file, checked with the poppler tools.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/core/SysUtils.h"
#include "platform/qt/QtPrinter.h"
#include "platform/testing/TestSupport.h"

TEST(QtPrinter, TwoPagesGiveATwoPagePdf) {
    wptest::TempDir dir;
    const std::string path = dir.file("job.pdf");
    TQtPrinter printer(path, true);
    ASSERT_TRUE(printer.PrintsToPdf());
    ASSERT_TRUE(printer.Available());
    const std::int32_t ppi = printer.GetDeviceCaps(LOGPIXELSY);
    EXPECT_GT(ppi, 0);
    EXPECT_EQ(printer.Canvas().Font().PixelsPerInch(), ppi);
    // The printable area lies inside the sheet, at the physical offsets.
    EXPECT_GT(printer.PageWidth(), 0);
    EXPECT_LE(printer.PageWidth() + 2 * printer.GetDeviceCaps(PHYSICALOFFSETX), printer.GetDeviceCaps(PHYSICALWIDTH) + 1);
    EXPECT_LE(printer.PageHeight() + printer.GetDeviceCaps(PHYSICALOFFSETY), printer.GetDeviceCaps(PHYSICALHEIGHT));
    EXPECT_EQ(printer.Canvas().GetDeviceCaps(TECHNOLOGY), DT_RASPRINTER);

    printer.SetTitle("Quarterly report");
    printer.SetCopies(1);
    printer.BeginDoc();
    TCanvas& c = printer.Canvas();
    c.Font().SetName("Arial");
    c.Font().SetSize(12);
    c.TextOut(ppi, ppi, "Page one");
    // Inversion has no pixels to work on here and is skipped.
    c.PatBlt(0, 0, 50, 50, DSTINVERT);
    printer.NewPage();
    c.TextOut(ppi, ppi, "Page two");
    c.Font().SetName("Tahoma");
    c.TextOut(ppi, 2 * ppi, std::string("\xA1\xD4\xE8\xA7"));
    printer.EndDoc();

    const std::string pdf = wptest::readFile(path);
    ASSERT_EQ(pdf.substr(0, 5), "%PDF-");
    const auto info = wptest::commandOutput("pdfinfo '" + path + "'");
    if (!info) GTEST_SKIP() << "pdfinfo is not installed";
    const std::size_t pages = info->find("Pages:");
    ASSERT_NE(pages, std::string::npos) << *info;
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
    EXPECT_THROW(printer.NewPage(), EPrinter);
    printer.BeginDoc();
    EXPECT_THROW(printer.BeginDoc(), EPrinter);
    printer.Abort();
    EXPECT_FALSE(printer.Printing());
}
