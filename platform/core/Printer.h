// The printer: one document at a time, sheet by sheet, through a canvas with the printer's
// resolution. Implementations: the Qt printer (a PDF file when no printer is set up) and a
// recording fake for tests. Failures raise EPrinter.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Canvas.h"

class TPrinter {
public:
    virtual ~TPrinter() = default;

    // Name of the print job.
    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& t) { FTitle = t; }
    std::int32_t Copies() const { return FCopies; }
    void SetCopies(std::int32_t n) { FCopies = n < 1 ? 1 : n; }
    // Whether the device itself makes the copies it is given. One that cannot (a PDF file)
    // prints each sheet once: its caller sends the sheets again for every further copy, all
    // of a document before the next copy when Collates, else every sheet's copies together.
    virtual bool MakesCopies() const { return true; }
    virtual bool Collates() const { return true; }
    // Whether the pages were asked for last page first. The device prints the sheets in the
    // order they come: the caller sends them in that order.
    virtual bool LastPageFirst() const { return false; }

    // False without a usable device, and also when the device reports no resolution, so
    // that callers dividing by the resolution never see 0 from an available printer.
    bool Available() const;

    // BeginDoc while printing, or NewPage/EndDoc outside a document, raise EPrinter.
    void BeginDoc();
    void NewPage();
    void EndDoc();
    // Ends the document and drops what was not yet sent.
    void Abort();
    bool Printing() const { return FPrinting; }
    // 1 on the first sheet of a document.
    std::int32_t PageNumber() const { return FPageNumber; }

    // Valid at any time for measuring; drawing reaches paper only between BeginDoc and
    // EndDoc. Its font's pixels per inch is the printer's LOGPIXELSY.
    virtual TCanvas& Canvas() = 0;
    // The device context used for mapping: the printer's canvas itself.
    TCanvas& Handle() { return Canvas(); }
    // Printable area in device pixels (HORZRES, VERTRES).
    std::int32_t PageWidth() { return Canvas().GetDeviceCaps(HORZRES); }
    std::int32_t PageHeight() { return Canvas().GetDeviceCaps(VERTRES); }
    std::int32_t GetDeviceCaps(int index) { return Canvas().GetDeviceCaps(index); }

protected:
    virtual bool DeviceAvailable() const = 0;
    virtual std::int32_t DeviceCaps(int index) const = 0;
    virtual void DoBeginDoc() = 0;
    virtual void DoNewPage() = 0;
    virtual void DoEndDoc() = 0;
    virtual void DoAbort() = 0;

private:
    std::string FTitle;
    std::int32_t FCopies = 1;
    bool FPrinting = false;
    std::int32_t FPageNumber = 0;
};

// The process-wide printer. Until one is installed it is a printer that is not available.
TPrinter& Printer();
// Installs p (nullptr: back to the unavailable printer) and answers the previous one.
std::unique_ptr<TPrinter> SetPrinter(std::unique_ptr<TPrinter> p);
