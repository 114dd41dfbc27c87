/*
 * Runs print jobs against TRecordingPrinter, which keeps jobs, sheets and a call log in memory
 * instead of printing. A job goes from BeginDoc through NewPage to EndDoc or Abort, and calls
 * outside that order raise EPrinter. SetPrinter swaps the process-wide printer that Printer()
 * hands out.
 */
#include <gtest/gtest.h>

#include "platform/core/Printer.h"
#include "platform/core/SysUtils.h"
#include "platform/testing/RecordingPrinter.h"

TEST(Printer, RecordsJobsAndSheets) {
    TRecordingPrinter p;
    p.SetTitle("Report");
    p.SetCopies(3);
    p.BeginDoc();
    EXPECT_TRUE(p.Printing());
    EXPECT_EQ(p.PageNumber(), 1);
    p.Canvas().TextOut(0, 0, "one");
    p.NewPage();
    EXPECT_EQ(p.PageNumber(), 2);
    p.Canvas().TextOut(0, 0, "two");
    p.Canvas().TextOut(0, 50, "three");
    p.EndDoc();
    EXPECT_FALSE(p.Printing());
    ASSERT_EQ(p.Jobs.size(), 1u);
    EXPECT_EQ(p.Jobs[0].Title, "Report");
    EXPECT_EQ(p.Jobs[0].Copies, 3);
    // Two sheets although three copies were asked for: copies are a property of the job and do not
    // multiply the recorded sheets.
    EXPECT_EQ(p.Jobs[0].Sheets, 2);
    EXPECT_TRUE(p.Jobs[0].Ended);
    ASSERT_EQ(p.Sheets.size(), 2u);
    EXPECT_EQ(p.Sheets[0].size(), 1u);
    EXPECT_EQ(p.Sheets[1].size(), 2u);
    EXPECT_EQ(p.Log, (std::vector<std::string>{"BeginDoc", "NewPage", "EndDoc"}));
}

TEST(Printer, RefusesCallsOutOfOrder) {
    TRecordingPrinter p;
    EXPECT_THROW(p.NewPage(), EPrinter);
    EXPECT_THROW(p.EndDoc(), EPrinter);
    p.BeginDoc();
    EXPECT_THROW(p.BeginDoc(), EPrinter);
    p.Abort();
    EXPECT_FALSE(p.Printing());
    EXPECT_TRUE(p.Jobs.back().Aborted);
    // A device that refuses to start must leave the printer outside a job, or later calls would be
    // taken as part of one.
    p.FailBeginDoc = true;
    EXPECT_THROW(p.BeginDoc(), EPrinter);
    EXPECT_FALSE(p.Printing());
}

TEST(Printer, IsUnavailableWithoutDeviceOrResolution) {
    struct Case { bool device; std::int32_t ppiX, ppiY; bool available; };
    const Case cases[] = {{true, 600, 600, true}, {false, 600, 600, false}, {true, 0, 600, false}, {true, 600, 0, false}};
    for (const Case& c : cases) {
        TRecordingPrinter p;
        p.DeviceIsAvailable = c.device;
        p.Device().SetPixelsPerInch(c.ppiX, c.ppiY);
        EXPECT_EQ(p.Available(), c.available);
        if (!c.available) {
            EXPECT_THROW(p.BeginDoc(), EPrinter);
        }
    }
    // Nothing installed: a printer that is not available but never divides by zero.
    SetPrinter(nullptr);
    EXPECT_FALSE(Printer().Available());
    EXPECT_GT(Printer().GetDeviceCaps(LOGPIXELSX), 0);
    EXPECT_THROW(Printer().BeginDoc(), EPrinter);
}

TEST(Printer, InjectedPageAndFontResolution) {
    TRecordingPrinter p;
    p.SetPage(600, 300, 2550, 3300, 15, 30, 2520, 3180);
    EXPECT_EQ(p.GetDeviceCaps(LOGPIXELSX), 600);
    EXPECT_EQ(p.GetDeviceCaps(LOGPIXELSY), 300);
    EXPECT_EQ(p.GetDeviceCaps(PHYSICALHEIGHT), 3300);
    EXPECT_EQ(p.GetDeviceCaps(PHYSICALOFFSETY), 30);
    EXPECT_EQ(p.PageWidth(), 2520);
    EXPECT_EQ(p.PageHeight(), 3180);
    // The canvas font follows the vertical resolution, 300 here, because font heights are measured
    // along that axis.
    EXPECT_EQ(p.Canvas().Font().PixelsPerInch(), 300);
    EXPECT_EQ(&p.Handle(), &p.Canvas());
    // Ten points at 600 dpi reach the device as 83 pixels.
    TRecordingPrinter q;
    q.Canvas().Font().SetSize(10);
    q.BeginDoc();
    q.Canvas().TextOut(0, 0, "x");
    q.EndDoc();
    // 10 * 600 / 72 is 83.3, which becomes 83; by GDI convention a negative height means the
    // character height without internal leading. The size set before BeginDoc still holds inside
    // the job.
    EXPECT_EQ(q.Sheets[0][0].State.Font.Height, -83);
}

TEST(Printer, InstalledPrinterIsTheProcessPrinter) {
    auto rec = std::make_unique<TRecordingPrinter>();
    TRecordingPrinter* raw = rec.get();
    SetPrinter(std::move(rec));
    EXPECT_EQ(&Printer(), raw);
    EXPECT_TRUE(Printer().Available());
    // SetPrinter returns the printer it replaces, with ownership. raw stays valid because back now
    // holds the object.
    std::unique_ptr<TPrinter> back = SetPrinter(nullptr);
    EXPECT_EQ(back.get(), raw);
}
