// A printer for tests: draws on a recording device and keeps what each sheet received.
// Default device: 600 x 600 pixels per inch, a Letter sheet (5100 x 6600) with a quarter
// inch that cannot be printed on every side (offsets 150, printable 4800 x 6300).
#pragma once

#include <string>
#include <vector>

#include "platform/core/Printer.h"
#include "platform/testing/RecordingDevice.h"

class TRecordingPrinter : public TPrinter {
public:
    TRecordingPrinter();

    TRecordingDevice& Device() { return FDevice; }
    TCanvas& Canvas() override { return FCanvas; }
    // Injects a resolution and a sheet: physical size, offsets and printable size.
    void SetPage(std::int32_t ppiX, std::int32_t ppiY, std::int32_t physicalWidth, std::int32_t physicalHeight,
                 std::int32_t offsetX, std::int32_t offsetY, std::int32_t printableWidth, std::int32_t printableHeight);
    bool DeviceIsAvailable = true;
    bool FailBeginDoc = false;   // BeginDoc raises EPrinter, as a refused job does
    // A device that makes its copies itself (as a printer does), or not (as a PDF file).
    bool DeviceMakesCopies = true;
    bool DeviceCollates = true;
    bool MakesCopies() const override { return DeviceMakesCopies; }
    bool Collates() const override { return DeviceCollates; }
    bool PagesLastFirst = false;
    bool LastPageFirst() const override { return PagesLastFirst; }

    struct TJob {
        std::string Title;
        std::int32_t Copies = 0;
        std::int32_t Sheets = 0;
        bool Ended = false;    // EndDoc (false: still printing or aborted)
        bool Aborted = false;
    };
    // Calls of every sheet of every job, in order; sheets of the running job included.
    std::vector<std::vector<TDrawCall>> Sheets;
    std::vector<TJob> Jobs;
    // "BeginDoc", "NewPage", "EndDoc", "Abort" in the order called.
    std::vector<std::string> Log;

protected:
    bool DeviceAvailable() const override { return DeviceIsAvailable; }
    std::int32_t DeviceCaps(int index) const override { return FDevice.GetDeviceCaps(index); }
    void DoBeginDoc() override;
    void DoNewPage() override;
    void DoEndDoc() override;
    void DoAbort() override;

private:
    void TakeSheet();
    TRecordingDevice FDevice;
    TCanvas FCanvas{FDevice};
};
