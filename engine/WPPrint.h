// The printing engine of an edit control: its print parameters (copies, page list, sides,
// mirrored margins, header and footer), page ranges, the rendering of one page onto any
// canvas, and the two print jobs. A text laid out in twips keeps its layout and is mapped
// onto the printer; a text laid out in pixels is laid out again on the printer canvas and
// back for the screen afterwards. Every job restores what it changed in the text, also when
// printing fails.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "engine/WPRtfInp.h"
#include "platform/core/Classes.h"
#include "platform/core/Types.h"

class TCanvas;
class TPrinter;

enum TWPPrintRange : std::uint8_t { wprAllPages, wprPageList };
enum TWPPageSides : std::uint8_t { wpsAll, wpsEven, wpsOdd };
using TWPPrintHeaderFooter = std::uint8_t;   // wprNever, wprOnAllPages, wprNotOnFirstPage

// Sender is the edit control; x, y, w, h the band of the page in device pixels of the canvas.
using TWPPrintEvent = std::function<void(TObject* Sender, TCanvas* prCanvas, std::int32_t x, std::int32_t y,
                                         std::int32_t w, std::int32_t h, std::int32_t PageNumber,
                                         std::int32_t LineNumber)>;

// One page range: From 0 is a free pair, To 0 a single page.
struct TWPPageRangePair {
    std::int32_t From = 0;
    std::int32_t To = 0;
    friend bool operator==(const TWPPageRangePair&, const TWPPageRangePair&) = default;
};
constexpr int WPMaxPageRanges = 20;

// Cuts a list such as "1,3-5" into at most maxCount pairs (the first maxCount pairs are
// cleared first). An entry that is no number is skipped; a part of a range that is no
// number stays 0.
void ParsePageRanges(const std::string& List, std::span<TWPPageRangePair> Pairs, int MaxCount);

// RenderPage flags.
constexpr int wprfWholePage = 1;      // the paper's corner is the origin; PageMirror applies
constexpr int wprfFrame = 2;          // a dotted frame one pixel outside the text area
constexpr int wprfFitWidth = 4;
constexpr int wprfFitHeight = 8;
constexpr int wprfNoSelection = 16;
constexpr int wprfGreyTinyText = 32;  // characters lower than 4 screen pixels become grey bars
constexpr int wprfEvents = 64;        // PrintHeader and PrintFooter are fired

class TWPPrinterEngine : public TPersistent {
public:
    std::string ClassName() const override { return "TWPPrinterEngine"; }

    // ---- published
    std::int32_t NumberOfCopies = 1;
    std::string PrintTitle;
    bool PageMirror = false;
    TWPPrintRange PageRange = wprAllPages;
    std::string PageList;
    TWPPageSides PageSides = wpsAll;
    bool ImprooveQuality = false;
    bool RespectPhysicalMargins = false;
    // Kept in the text as its header and footer layout switch; wprNever without a text.
    TWPPrintHeaderFooter PrintHeaderFooter() const;
    void SetPrintHeaderFooter(TWPPrintHeaderFooter v);

    // ---- set by the edit control's print entry
    TWPPrintEvent PrintHeader, PrintFooter;
    TWPRTFTextInput* Text = nullptr;
    std::string OwnerName;
    TObject* Editor = nullptr;

    // ---- working values
    std::int32_t PhysOffsetX = 0, PhysOffsetY = 0;   // twips, during a job
    std::array<TWPPageRangePair, WPMaxPageRanges> Ranges{};
    std::int32_t RenderZoom = 100;
    std::int32_t PageWidthPx = 0, PageHeightPx = 0;

    // Copies the job parameters (not the header switch, quality or physical margins).
    void Assign(const TPersistent* Source) override;
    const TPropertyTable& PublishedProperties() const override { return ClassProperties(); }
    static const TPropertyTable& ClassProperties();

    void PreparePageRanges(std::int32_t First, std::int32_t Last);
    // Renders page PageIndex (0-based) into Rect (screen pixels). True when more text
    // follows the page; false when the text ended on it, there is no such page, or nothing
    // was rendered. Raises for a text that is not laid out in twips.
    bool RenderPage(TCanvas* Canvas, const TRect& Rect, std::int32_t PageIndex, int Flags, std::int32_t Zoom);
    bool PrintOnePage(std::int32_t PageIndex);
    // The two jobs; First and Last (1-based) bound the pages.
    void PrintPagesRM1440(std::int32_t First, std::int32_t Last);
    void PrintPagesNormal(std::int32_t First, std::int32_t Last);
    // The job that fits the text's resolution mode; a First of 0 is 1.
    void PrintPages(std::int32_t First, std::int32_t Last);
    void Print() { PrintPages(1, 16777215); }

    // Where page PageIndex starts (par null: no such page), and the lines before it. A text
    // whose first paragraph carries a page break before it still starts its first page
    // only once.
    std::int32_t PageStart(std::int32_t PageIndex, PTParagraph& par, PTLine& line);

private:
    using TPageRenderer = std::function<bool(std::int32_t PageIndex)>;
    void PageLoop(const TPageRenderer& render, bool setFieldPage);
    bool PageSelected(std::int64_t page) const;
    // The number of pages a job prints at most: what the page fields count.
    std::int32_t PrintedPageCount();
    // The body of one page at the current origin; shared by both jobs.
    bool RenderPageBody(std::int32_t PageIndex, bool normalJob);
    std::int32_t PaintHeaderText(std::int32_t PageIndex, std::int32_t margT);
    void PaintFooterText(std::int32_t PageIndex, std::int32_t margB, std::int32_t bodyH);
    bool ChainPrints(PTParagraph first, std::int32_t PageIndex) const;
    void FireEvent(const TWPPrintEvent& ev, TCanvas* canvas, std::int32_t x, std::int32_t y, std::int32_t w,
                   std::int32_t h, std::int32_t PageIndex, std::int32_t linesBefore, bool plainPixels);

    // Values of the page being rendered.
    TCanvas* FCanvas = nullptr;
    TRect FRect;
    std::int32_t FFlags = 0, FZoom = 100, FS = 96;
    std::int32_t FPageH = 0, FMargT = 0, FMargB = 0;
    std::int32_t FL = 0, FT = 0, FTW = 0, FDY = 0;
    std::int32_t FNormalBodyH = 0;
};
