// A table on a coloured page printed through QPrinter into a PDF and rendered with pdftoppm
// (screenshots/printed-coloured-page.png): the paper stays white behind every cell.
#include <gtest/gtest.h>
#include <QDir>
#include <QImage>
#include <filesystem>
#include "engine/WPPrint.h"
#include "formats/WPRegister.h"
#include "platform/core/Streams.h"
#include "platform/testing/TestSupport.h"
#include "PrintJobFixture.h"

namespace {
struct ColouredPagePdf : wptest::TPrintJobFixture {
    void SetUp() override {
        TPrintJobFixture::SetUp();
        LoadText("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440 "
                 "\\pard\\plain\\f0\\fs24 Before\\par\\trowd\\cellx3000\\cellx6000\\cellx9000\\pard\\intbl\\plain\\f0\\fs24 Cell one\\cell Cell two\\cell Cell three\\cell\\row\\pard\\plain\\f0\\fs24 After\\par}");
        text->Color = 0xFFE0C0;   // the page's colour on the screen, a light blue
        UsePrinter("coloured.pdf");
    }
};
}  // namespace

TEST_F(ColouredPagePdf, TheTablePrintsOnWhitePaper) {
    engine.Print();
    const std::string path = dir.file("coloured.pdf");
    ASSERT_TRUE(std::filesystem::exists(path));
    const QString shots = QStringLiteral(WP_SCREENSHOT_DIR);
    QDir().mkpath(shots);
    const std::string png = (shots + "/printed-coloured-page").toStdString();
    if (!wptest::commandOutput("pdftoppm -f 1 -l 1 -r 72 -singlefile -png '" + path + "' '" + png + "'"))
        GTEST_SKIP() << "pdftoppm is not installed";
    QImage page(QString::fromStdString(png + ".png"));
    ASSERT_FALSE(page.isNull());
    int tinted = 0, ink = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb c = page.pixel(x, y);
            tinted += std::abs(qRed(c) - 0xC0) < 8 && std::abs(qGreen(c) - 0xE0) < 8 && std::abs(qBlue(c) - 0xFF) < 8;
            ink += qGray(c) < 128;
        }
    EXPECT_EQ(tinted, 0);
    EXPECT_GT(ink, 100);   // the text is there
}
