// The printer through QPrinter: the system's default printer, or a PDF file when no printer
// is set up (or when asked for). BeginDoc starts painting, NewPage starts a sheet, EndDoc
// finishes the file or the job. A PDF is written beside its target and put in its place
// only by EndDoc: a failed or aborted job leaves the target as it was.
#pragma once

#include <QPainter>
#include <QPrinter>
#include <memory>
#include <string>

#include "platform/core/Printer.h"
#include "platform/qt/QtCanvasDevice.h"

class TQtPrinter : public TPrinter {
public:
    // pdfPath: where the document goes when it is printed to PDF.
    TQtPrinter(const std::string& pdfPath, bool alwaysPdf = false);
    ~TQtPrinter() override;

    bool PrintsToPdf() const { return FPdf; }
    QPrinter& QtPrinter() { return *FPrinter; }
    TCanvas& Canvas() override { return *FCanvas; }
    // As the print dialog left the device: a PDF file makes no copies of its own.
    bool MakesCopies() const override { return FPrinter->supportsMultipleCopies(); }
    bool Collates() const override { return FPrinter->collateCopies(); }
    bool LastPageFirst() const override { return FPrinter->pageOrder() == QPrinter::LastPageFirst; }

protected:
    bool DeviceAvailable() const override { return true; }
    std::int32_t DeviceCaps(int index) const override;
    void DoBeginDoc() override;
    void DoNewPage() override;
    void DoEndDoc() override;
    void DoAbort() override;

private:
    class TDevice;
    void DropPartialFile();
    bool FPdf = false;
    std::string FPdfPath;      // the target
    std::string FPartialPath;  // written while a document is open
    std::unique_ptr<QPrinter> FPrinter;
    QPainter FPainter;
    std::unique_ptr<TDevice> FDevice;
    std::unique_ptr<TCanvas> FCanvas;
};

// The program's printer: the system's default printer, or a PDF at pdfPath when there is
// none. Answers the printer it replaces.
std::unique_ptr<TPrinter> InstallQtPrinter(const std::string& pdfPath);
// Where a print goes when it goes to a PDF: a file in the user's documents folder (the home
// folder when there is none).
std::string DefaultPrintPdfPath();
