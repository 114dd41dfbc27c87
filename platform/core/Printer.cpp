/*
 * Guards the life of a print job and leaves the device work to virtual hooks. BeginDoc opens a
 * document, NewPage and EndDoc need an open one, and Abort does nothing without one; the printing
 * flag and page number they share are set here, not in the hooks. Printer() falls back to a dummy
 * printer that never counts as available, so its BeginDoc raises.
 */
#include "platform/core/Printer.h"

#include "platform/core/SysUtils.h"

bool TPrinter::Available() const {
    return DeviceAvailable() && DeviceCaps(LOGPIXELSX) > 0 && DeviceCaps(LOGPIXELSY) > 0;
}

void TPrinter::BeginDoc() {
    if (FPrinting) throw EPrinter("Printing in progress");
    if (!Available()) throw EPrinter("There is no printer available");
    DoBeginDoc();
    // Set after the hook, so a DoBeginDoc that throws leaves the printer idle at page 0.
    FPrinting = true;
    FPageNumber = 1;
}

void TPrinter::NewPage() {
    if (!FPrinting) throw EPrinter("Printer is not currently printing");
    DoNewPage();
    ++FPageNumber;
}

void TPrinter::EndDoc() {
    if (!FPrinting) throw EPrinter("Printer is not currently printing");
    // Cleared before the hook: if DoEndDoc throws, the next BeginDoc is not refused as already
    // printing.
    FPrinting = false;
    FPageNumber = 0;
    DoEndDoc();
}

void TPrinter::Abort() {
    if (!FPrinting) return;
    FPrinting = false;
    FPageNumber = 0;
    DoAbort();
}

namespace {

// Draws nothing and measures nothing; reports a Letter sheet at 96 pixels per inch so that
// code which forgets to ask Available() still divides by something.
class TNoPrinterDevice : public TNullCanvasDevice {
public:
    std::int32_t GetDeviceCaps(int index) const override {
        switch (index) {
            case TECHNOLOGY: return DT_RASPRINTER;
            case LOGPIXELSX:
            case LOGPIXELSY: return 96;
            case HORZRES:
            // 816 by 1056 pixels at 96 per inch is 8.5 by 11 inches.
            case PHYSICALWIDTH: return 816;
            case VERTRES:
            case PHYSICALHEIGHT: return 1056;
            default: return 0;
        }
    }
};

class TNoPrinter : public TPrinter {
public:
    TCanvas& Canvas() override { return FCanvas; }

protected:
    bool DeviceAvailable() const override { return false; }
    std::int32_t DeviceCaps(int index) const override { return FDevice.GetDeviceCaps(index); }
    void DoBeginDoc() override {}
    void DoNewPage() override {}
    void DoEndDoc() override {}
    void DoAbort() override {}

private:
    // Must stay declared before FCanvas, which is constructed from it.
    TNoPrinterDevice FDevice;
    TCanvas FCanvas{FDevice};
};

std::unique_ptr<TPrinter>& installedPrinter() {
    static std::unique_ptr<TPrinter> printer;
    return printer;
}

}  // namespace

TPrinter& Printer() {
    std::unique_ptr<TPrinter>& p = installedPrinter();
    if (!p) p = std::make_unique<TNoPrinter>();
    return *p;
}

std::unique_ptr<TPrinter> SetPrinter(std::unique_ptr<TPrinter> p) {
    // The caller now owns the old printer (null if none was made yet); references taken from
    // Printer() die with it.
    std::unique_ptr<TPrinter> old = std::move(installedPrinter());
    installedPrinter() = std::move(p);
    return old;
}
