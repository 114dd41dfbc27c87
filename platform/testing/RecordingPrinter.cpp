/*
 * Turns a print job into lists of drawing calls, one list per sheet. Drawing gathers on the
 * recording device until a new page or the end of the job moves it into Sheets.
 */
#include "platform/testing/RecordingPrinter.h"

#include "platform/core/SysUtils.h"

TRecordingPrinter::TRecordingPrinter() {
    FDevice.SetTechnology(DT_RASPRINTER);
    SetPage(600, 600, 5100, 6600, 150, 150, 4800, 6300);
}

void TRecordingPrinter::SetPage(std::int32_t ppiX, std::int32_t ppiY, std::int32_t physicalWidth,
                                std::int32_t physicalHeight, std::int32_t offsetX, std::int32_t offsetY,
                                std::int32_t printableWidth, std::int32_t printableHeight) {
    FDevice.SetPixelsPerInch(ppiX, ppiY);
    FDevice.SetDeviceCaps(PHYSICALWIDTH, physicalWidth);
    FDevice.SetDeviceCaps(PHYSICALHEIGHT, physicalHeight);
    FDevice.SetDeviceCaps(PHYSICALOFFSETX, offsetX);
    FDevice.SetDeviceCaps(PHYSICALOFFSETY, offsetY);
    FDevice.SetDeviceCaps(HORZRES, printableWidth);
    FDevice.SetDeviceCaps(VERTRES, printableHeight);
    // The canvas font follows the vertical resolution; a resolution of 0 leaves it as it was.
    if (ppiY > 0) FCanvas.Font().SetPixelsPerInch(ppiY);
}

void TRecordingPrinter::TakeSheet() {
    // The copy must come before Clear, which empties the device for the next sheet.
    Sheets.push_back(FDevice.Calls());
    FDevice.Clear();
    ++Jobs.back().Sheets;
}

void TRecordingPrinter::DoBeginDoc() {
    Log.push_back("BeginDoc");
    // Thrown after logging but before a job is added, so a refused job shows in Log and not in
    // Jobs.
    if (FailBeginDoc) throw EPrinter("The print job was refused");
    Jobs.push_back({Title(), Copies(), 0, false, false});
    FDevice.Clear();
}

void TRecordingPrinter::DoNewPage() {
    Log.push_back("NewPage");
    TakeSheet();
}

void TRecordingPrinter::DoEndDoc() {
    Log.push_back("EndDoc");
    TakeSheet();
    Jobs.back().Ended = true;
}

void TRecordingPrinter::DoAbort() {
    Log.push_back("Abort");
    // The unfinished sheet is dropped; sheets already taken stay in Sheets and in the job's count.
    FDevice.Clear();
    Jobs.back().Aborted = true;
}
