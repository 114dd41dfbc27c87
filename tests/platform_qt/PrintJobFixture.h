// What the print-job tests share: a screen canvas for the text, the print engine, and a
// printer writing PDF files into a temporary folder in place of the program's printer
// (put back after each test).
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QPageLayout>
#include <QPageSize>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/WPPrint.h"
#include "platform/core/Bitmap.h"
#include "platform/core/BitmapFile.h"
#include "formats/WPRegister.h"
#include "platform/core/Canvas.h"
#include "platform/core/Streams.h"
#include "platform/qt/QtCanvasDevice.h"
#include "platform/qt/QtPrinter.h"
#include "platform/testing/TestSupport.h"

namespace wptest {

struct TPrintJobFixture : ::testing::Test {
    QImage screen{800, 600, QImage::Format_RGB32};
    TQtImageDevice device{&screen};
    std::unique_ptr<TCanvas> canvas;
    std::unique_ptr<TWPRTFTextInput> text;
    TObject editor;
    TWPPrinterEngine engine;
    TempDir dir;
    TQtPrinter* printer = nullptr;
    std::unique_ptr<TPrinter> old;

    void SetUp() override {
        WPRegisterAllClasses();
        device.PixelsPerInch = 96;
        canvas = std::make_unique<TCanvas>(device);
    }
    void TearDown() override { SetPrinter(std::move(old)); }

    // A text on the screen canvas read from `rtf` in `mode`, handed to the print engine.
    void LoadText(const std::string& rtf, TWPScreenResMode mode = rm1440) {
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
        engine.Text = text.get();
        engine.Editor = &editor;
        engine.OwnerName = "Editor1";
    }

    // Prints into the PDF file `name` of the folder, on sheets of `size` printable to their
    // edges; answers the file's path.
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
};

}  // namespace wptest
