// The printing engine: page lists and ranges, page rendering with header and footer, and
// the two print jobs with everything they change in the text put back afterwards.
#include "engine/WPPrint.h"

#include <algorithm>
#include <exception>
#include <string_view>
#include <vector>

#include "engine/WPMessages.h"
#include "platform/core/Canvas.h"
#include "platform/core/Filer.h"
#include "platform/core/Printer.h"
#include "platform/core/SysUtils.h"

namespace {

// Steps that put the text back, run in the order they were added, every one of them also
// when an earlier one fails. A job that ends normally calls Run, which passes the first
// failure on; a job that is already failing leaves the steps to the destructor, which keeps
// the job's own exception and drops any later one. Each step is told whether the job failed.
class TRestoreSteps {
public:
    using TStep = std::function<void(bool failing)>;
    TRestoreSteps() = default;
    TRestoreSteps(const TRestoreSteps&) = delete;
    TRestoreSteps& operator=(const TRestoreSteps&) = delete;
    void Add(TStep step) { FSteps.push_back(std::move(step)); }
    void Run() {
        // Set before the steps run: the rethrow at the end unwinds through the destructor, which
        // would otherwise run the steps a second time.
        FDone = true;
        std::exception_ptr first;
        for (TStep& s : FSteps) {
            try {
                s(false);
            } catch (...) {
                if (!first) first = std::current_exception();
            }
        }
        if (first) std::rethrow_exception(first);
    }
    ~TRestoreSteps() {
        // Still unset here means Run was not reached, so the job is being left by an exception or
        // an early return. Errors of the steps are swallowed, because an exception that leaves a
        // destructor during unwinding ends the program.
        if (FDone) return;
        for (TStep& s : FSteps) {
            try {
                s(true);
            } catch (...) {
            }
        }
    }

private:
    std::vector<TStep> FSteps;
    bool FDone = false;
};

// Walks to the last paragraph and then to its last line. The result is null for an empty chain,
// and also when the last paragraph has no lines even if earlier ones do; the callers then take the
// height as 0.
PTLine lastLineOfChain(PTParagraph first) {
    PTParagraph last = first;
    while (last && last->Next) last = last->Next;
    if (!last) return nullptr;
    PTLine l = last->FirstLine;
    while (l && l->Next) l = l->Next;
    return l;
}

// The layout's option bits named by value where this unit sets whole option words.
constexpr std::uint32_t kRenderOptions =
    wpoNoMarginFill | wpoColoredBackgroundOnly | wpoNoHorzScroll | wpoHideForcedBreaks | wpoHidePageBreaks | wpoRenderingPage;
constexpr std::uint32_t kNormalJobOptions = wpoNoMarginFill | wpoWhiteBackground | wpoPaintAllLines | wpoHideSelection |
                                            wpoNoScrollBarUpdate | wpoCursorBlocked | wpoLayoutAtZoom100 |
                                            wpoNoRewrapOnWidth | wpoRenderingPage;

}  // namespace

// ---------------------------------------------------------------- page lists

void ParsePageRanges(const std::string& List, std::span<TWPPageRangePair> Pairs, int MaxCount) {
    // A negative MaxCount counts as 0, and the span's size is a second limit, so the loops below
    // cannot write past the pairs.
    const std::size_t max = std::min<std::size_t>(MaxCount < 0 ? 0 : static_cast<std::size_t>(MaxCount), Pairs.size());
    for (std::size_t i = 0; i < max; ++i) Pairs[i] = TWPPageRangePair{};
    std::size_t count = 0;
    std::string_view rest(List);
    // "1,x,3-5" gives {1,0} and {3,5}: the x takes no pair, because count moves on only where a
    // pair was filled. Entries after the last free pair are dropped.
    while (count < max) {
        const std::size_t comma = rest.find(',');
        const std::string_view entry = rest.substr(0, comma);
        const std::size_t minus = entry.find('-');
        // An entry with a minus takes a pair even when a half is missing. "3-" becomes {3,0},
        // which prints page 3 alone, and "-5" becomes {0,5}, which PageLoop skips as free.
        if (minus != std::string_view::npos) {
            Pairs[count].From = TryStrToInt(entry.substr(0, minus)).value_or(0);
            Pairs[count].To = TryStrToInt(entry.substr(minus + 1, 20)).value_or(0);
            ++count;
        } else if (const auto n = TryStrToInt(entry)) {
            Pairs[count].From = *n;
            ++count;
        }
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
}

// Both jobs call this before PageLoop, which reads nothing but Ranges. Without a page list the
// whole request is one pair, First to Last, and the other pairs are cleared so that an earlier
// list leaves nothing behind.
void TWPPrinterEngine::PreparePageRanges(std::int32_t First, std::int32_t Last) {
    if (PageRange == wprPageList) {
        ParsePageRanges(PageList, Ranges, WPMaxPageRanges);
    } else {
        Ranges.fill(TWPPageRangePair{});
        Ranges[0] = {First, Last};
    }
    for (TWPPageRangePair& r : Ranges) {
        if (r.From != 0 && r.To != 0) {
            // The swap comes first because the two cuts below rely on From not being above To.
            // With First 3 and Last 6, the entry "8-2" becomes 2-8, then 2-6, then 3-6.
            if (r.To < r.From) std::swap(r.From, r.To);
            if (Last >= r.From && Last < r.To) r.To = Last;
            if (First > r.From && First <= r.To) r.From = First;
        } else if (r.From != 0 && (r.From < First || r.From > Last)) {
            // A single page outside the bounds is turned into a free pair. PageLoop steps over
            // free pairs instead of stopping at them, so later entries still print.
            r.From = 0;
        }
    }
}

// The test is on the 1-based page number itself, not on the position within the selection: a range
// of 3-6 with wpsEven prints pages 4 and 6.
bool TWPPrinterEngine::PageSelected(std::int64_t page) const {
    switch (PageSides) {
        case wpsOdd: return page % 2 != 0;
        case wpsEven: return page % 2 == 0;
        default: return true;
    }
}

// Both results are cleared before anything else, so that callers can tell a missing page by a null
// par whichever way the method returns.
std::int32_t TWPPrinterEngine::PageStart(std::int32_t PageIndex, PTParagraph& par, PTLine& line) {
    par = nullptr;
    line = nullptr;
    if (!Text || PageIndex < 0) return 0;
    // The page search counts a forced break on the first paragraph as a page of its own;
    // the first page starts there only once.
    const bool doubled = TWPRTFTextPaint::ForcedBreakBefore(Text->FirstPar);
    // The shift by one below would overflow for the largest index, so that index is answered as a
    // page that does not exist.
    if (doubled && PageIndex == INT32_MAX) return 0;
    return Text->FindPageStart(PageIndex + (doubled ? 1 : 0), par, line);
}

std::int32_t TWPPrinterEngine::PrintedPageCount() {
    if (!Text) return 0;
    const std::int32_t n = Text->PageCount();
    // The text's count takes a forced break on the first paragraph for a page; no sheet
    // prints for it (see PageStart).
    if (n > 1 && TWPRTFTextPaint::ForcedBreakBefore(Text->FirstPar)) return n - 1;
    return n;
}

// Drives a whole job after PreparePageRanges. walk finds the pages to print, printPage puts one of
// them on its sheets through render, and the two are combined once per round, forwards or
// backwards. The document must have been begun by the caller.
void TWPPrinterEngine::PageLoop(const TPageRenderer& render, bool setFieldPage) {
    TPrinter& prn = Printer();
    // A device that makes no copies of its own gets the sheets once per copy: the whole
    // selection per copy when collated, else each page's copies one after the other.
    const std::int32_t copies = prn.MakesCopies() ? 1 : prn.Copies();
    const bool collate = prn.Collates();
    // Three copies of pages 1 and 2 come out as 1 2 1 2 1 2 when collated (3 rounds, 1 sheet per
    // page) and as 1 1 1 2 2 2 when not (1 round, 3 sheets per page). A device that makes the
    // copies itself gets one round of single sheets.
    const std::int32_t rounds = collate ? copies : 1, sheetsPerPage = collate ? 1 : copies;
    bool printed = false;
    // Prints page p on as many sheets as it takes; false when the text ended on it.
    auto printPage = [&](std::int64_t p) {
        bool more = true;
        for (std::int32_t k = 0; k < sheetsPerPage; ++k) {
            // A new sheet is asked for just before it is needed, not after a page is done. The
            // first page uses the sheet BeginDoc opened, and no blank sheet follows the last one.
            // The flag lives outside the rounds, so a second copy also starts on a new sheet.
            if (printed) prn.NewPage();
            if (setFieldPage) Text->FieldPageNumber = static_cast<std::int32_t>(p);
            // Ranges and page fields count from 1, the renderers from 0.
            more = render(static_cast<std::int32_t>(p - 1));
            printed = true;
        }
        return more;
    };
    // The pages the ranges select, in their order; visit answers false when the text ended
    // on the page.
    auto walk = [&](const std::function<bool(std::int64_t)>& visit) {
        for (const TWPPageRangePair& r : Ranges) {
            if (r.From == 0) continue;
            // The counter is 64 bits wide because a range may end at the largest 32-bit number,
            // and the step past it would overflow in 32 bits.
            const std::int64_t to = r.To == 0 ? r.From : r.To;
            for (std::int64_t p = std::max<std::int64_t>(r.From, 1); p <= to; ++p) {
                if (!PageSelected(p)) continue;
                // A page that does not exist ends the range before it takes a sheet.
                PTParagraph par;
                PTLine line;
                // This lookup is what lets Print pass a huge last page: the range ends at the
                // first page that has no start, whatever its upper bound says.
                PageStart(static_cast<std::int32_t>(p - 1), par, line);
                if (!par) break;
                // The text ended on this page: the next range may still ask for earlier pages.
                if (!visit(p)) break;
            }
        }
    };
    // Printing backwards needs the full list of pages first. It is collected without rendering, so
    // here a range ends only at its bound or at a missing page. The whole sequence is reversed,
    // ranges included: "1-2,5" prints 5, 2, 1.
    if (prn.LastPageFirst()) {
        std::vector<std::int64_t> pages;
        walk([&](std::int64_t p) {
            pages.push_back(p);
            return true;
        });
        for (std::int32_t round = 0; round < rounds; ++round)
            for (auto it = pages.rbegin(); it != pages.rend(); ++it) printPage(*it);
    } else {
        for (std::int32_t round = 0; round < rounds; ++round) walk(printPage);
    }
}

// ---------------------------------------------------------------- properties

TWPPrintHeaderFooter TWPPrinterEngine::PrintHeaderFooter() const { return Text ? Text->HeaderFooterInLayout : wprNever; }

// The switch is stored in the text and not in this object, so without a text the value is dropped.
// The layout is computed again because the switch takes part in it.
void TWPPrinterEngine::SetPrintHeaderFooter(TWPPrintHeaderFooter v) {
    if (!Text) return;
    Text->HeaderFooterInLayout = v;
    Text->CalcLayout(0);
}

void TWPPrinterEngine::Assign(const TPersistent* Source) {
    // The cast also gives null for a null Source, so that case and objects of another class both
    // end in the inherited Assign.
    if (const auto* s = dynamic_cast<const TWPPrinterEngine*>(Source)) {
        NumberOfCopies = s->NumberOfCopies;
        PageRange = s->PageRange;
        PageList = s->PageList;
        PageSides = s->PageSides;
        PageMirror = s->PageMirror;
        PrintTitle = s->PrintTitle;
        return;
    }
    TPersistent::Assign(Source);
}

const TPropertyTable& TWPPrinterEngine::ClassProperties() {
    // Built once, on the first call, and linked to the parent's table. The position of a name in
    // an identifier list is its number, so the lists must keep the order of the enum values. For
    // PageRange and PageSides a number outside the list falls back to the first name.
    static const TPropertyTable table = [] {
        using E = TWPPrinterEngine;
        TPropertyTable t(&TPersistent::ClassProperties());
        t.Publish<E>()
            .Integer("NumberOfCopies", [](const E& e) { return e.NumberOfCopies; },
                     [](E& e, std::int32_t v) { e.NumberOfCopies = v; })
            .String("PrintTitle", [](const E& e) { return e.PrintTitle; },
                    [](E& e, const std::string& v) { e.PrintTitle = v; })
            .Boolean("PageMirror", [](const E& e) { return e.PageMirror; }, [](E& e, bool v) { e.PageMirror = v; })
            .Enumeration("PageRange", MakeIdentList({"wprAllPages", "wprPageList"}),
                         [](const E& e) { return static_cast<int>(e.PageRange); },
                         [](E& e, int v) { e.PageRange = v == 1 ? wprPageList : wprAllPages; })
            .String("PageList", [](const E& e) { return e.PageList; }, [](E& e, const std::string& v) { e.PageList = v; })
            .Enumeration("PageSides", MakeIdentList({"wpsAll", "wpsEven", "wpsOdd"}),
                         [](const E& e) { return static_cast<int>(e.PageSides); },
                         [](E& e, int v) { e.PageSides = v == 1 ? wpsEven : v == 2 ? wpsOdd : wpsAll; })
            .Enumeration("PrintHeaderFooter", MakeIdentList({"wprNever", "wprOnAllPages", "wprNotOnFirstPage"}),
                         [](const E& e) { return static_cast<int>(e.PrintHeaderFooter()); },
                         [](E& e, int v) {
                             // The value is narrowed to 8 bits below, where 256 would turn into 0.
                             // Numbers outside the three modes are therefore ignored and the
                             // switch keeps its setting.
                             if (v >= wprNever && v <= wprNotOnFirstPage)
                                 e.SetPrintHeaderFooter(static_cast<TWPPrintHeaderFooter>(v));
                         })
            .Boolean("ImprooveQuality", [](const E& e) { return e.ImprooveQuality; },
                     [](E& e, bool v) { e.ImprooveQuality = v; })
            .Boolean("RespectPhysicalMargins", [](const E& e) { return e.RespectPhysicalMargins; },
                     [](E& e, bool v) { e.RespectPhysicalMargins = v; });
        return t;
    }();
    return table;
}

// ---------------------------------------------------------------- header, footer and events

bool TWPPrinterEngine::ChainPrints(PTParagraph first, std::int32_t PageIndex) const {
    // Decides for the header and the footer alike whether a page gets them. PageIndex counts from
    // 0, so wprNotOnFirstPage leaves out index 0. Text must be set; the callers see to that.
    const TWPPrintHeaderFooter mode = Text->HeaderFooterInLayout;
    if (!(mode == wprOnAllPages || (mode == wprNotOnFirstPage && PageIndex > 0))) return false;
    if (!first || !first->FirstLine || Text->TextPart != 0) return false;
    // A single paragraph with a single line of length 0 counts as empty. A second paragraph or
    // line makes the chain print even when it is blank.
    return first->Next || first->FirstLine->Next || first->FirstLine->Length > 0;
}

// Formats and paints the header chain and returns how far the body has to move down, in layout
// units. RenderPageBody takes that distance off the body's scroll position. A page without a
// header returns 0.
std::int32_t TWPPrinterEngine::PaintHeaderText(std::int32_t PageIndex, std::int32_t margT) {
    TWPRTFTextInput& t = *Text;
    PTParagraph first = t.HeaderPar;
    if (!ChainPrints(first, PageIndex)) return 0;
    // The chain is formatted for each page that prints it. FieldPageNumber and FieldPageCount have
    // been set for the page by then.
    t.FormatChain(first);
    const PTLine last = lastLineOfChain(first);
    const std::int32_t hb = last ? last->Y + last->Height : 0;
    const std::int32_t yres = t.Header.YRes;
    std::int32_t d;
    if (t.Header.PrintHeaderFooterInPageMargins) {
        // Only the part of the header that does not fit into the top margin moves the body.
        const std::int32_t r = MulDiv(margT - t.Header.MarginHeaderText, yres, 1440);
        // VertScroll lifts the header above the top of the body, by the room in the margin at
        // most. With margT 1440, MarginHeaderText 720 and YRes 96 the room r is 48: a header of 30
        // units is lifted by 30 and d is 0, one of 60 is lifted by 48 and pushes the body down by
        // 12.
        t.VertScroll = std::min(r, hb);
        d = r < hb ? hb - r : 0;
    } else {
        // Here the header starts at the top of the body, and the body follows below it after the
        // gap: 720 twips at a YRes of 96 and a header of 30 units give 48 + 30 = 78.
        t.VertScroll = 0;
        d = MulDiv(t.Header.MarginHeaderText, yres, 1440) + hb;
    }
    for (PTParagraph p = first; p; p = p->Next)
        for (PTLine l = p->FirstLine; l; l = l->Next) t.PaintLine(p, l);
    return d;
}

// Mirrors PaintHeaderText at the lower end of the page. f is the part of the footer that lies
// above the bottom edge of the body. It must run after the body is painted, because it replaces
// VertScroll.
void TWPPrinterEngine::PaintFooterText(std::int32_t PageIndex, std::int32_t margB, std::int32_t bodyH) {
    TWPRTFTextInput& t = *Text;
    PTParagraph first = t.FooterPar;
    if (!ChainPrints(first, PageIndex)) return;
    t.FormatChain(first);
    const PTLine last = lastLineOfChain(first);
    std::int32_t f = last ? last->Y + last->Height : 0;
    if (t.Header.PrintHeaderFooterInPageMargins) {
        const std::int32_t r = MulDiv(margB - t.Header.MarginFooterText, t.Header.YRes, 1440);
        // With room for 48 units in the bottom margin, a footer of 30 gives f = 0 and starts at
        // the body's bottom edge; one of 60 gives f = 12 and starts 12 units above it. Outside the
        // margins f stays the full height, so the footer ends at that edge.
        f = r < f ? f - r : 0;
    }
    // The footer ends at the bottom of the body, or reaches into the bottom margin.
    t.VertScroll = f - bodyH;
    for (PTParagraph p = first; p; p = p->Next)
        for (PTLine l = p->FirstLine; l; l = l->Next) t.PaintLine(p, l);
}

// Calls a handler with the band it may draw in. With plainPixels the canvas is taken out of the
// text's mapping for the call, because the band is given in device pixels; the mapping must be
// back before the text paints its next lines.
void TWPPrinterEngine::FireEvent(const TWPPrintEvent& ev, TCanvas* canvas, std::int32_t x, std::int32_t y,
                                 std::int32_t w, std::int32_t h, std::int32_t PageIndex, std::int32_t linesBefore,
                                 bool plainPixels) {
    canvas->SetTextAlign(TA_LEFT | TA_TOP | TA_NOUPDATECP);
    if (plainPixels) Text->PrepareDC(canvas);
    // The mapping comes back also when the handler raises.
    struct Remap {
        TWPRTFTextInput& t;
        bool on;
        ~Remap() {
            if (on) t.SetupMapMode(true);
        }
    } remap{*Text, plainPixels};
    ev(Editor, canvas, x, y, w, h, PageIndex + 1, linesBefore);
}

// ---------------------------------------------------------------- one page

bool TWPPrinterEngine::RenderPageBody(std::int32_t PageIndex, bool normalJob) {
    // Each part sets its own VertScroll before it paints, so the order is fixed: header event,
    // header, body, floating objects, footer, footer event. The caller has already set canvas,
    // origin and page fields.
    TWPRTFTextInput& t = *Text;
    const TTextHeader& hd = t.Header;
    if (PageMirror) {
        // Even page numbers use the right margin on the left side.
        const std::int32_t m = PageIndex % 2 == 0 ? hd.LeftMargin() : hd.RightMargin();
        // Replaces the origin the caller computed from the left margin. It is set for odd and even
        // pages alike, so one page's value does not carry over to the next. When RenderPage shows
        // the text area alone, no paper margin is visible and nothing is mirrored.
        if (normalJob) t.OriginX = MulDiv(m - PhysOffsetX, hd.XRes, 1440);
        else if (FFlags & wprfWholePage) t.OriginX = MulDiv(m - PhysOffsetX, FS, 1440) + FRect.Left;
    }
    PTParagraph par;
    PTLine line;
    const std::int32_t before = PageStart(PageIndex, par, line);
    // Left before any event is fired or anything is painted, so a page that does not exist has no
    // side effect on the canvas here.
    if (!par) return false;
    bool result = true;

    TCanvas* canvas = t.Canvas;
    if (normalJob) {
        if (PrintHeader) FireEvent(PrintHeader, canvas, t.OriginX, 0, t.LayoutWidth, t.OriginY, PageIndex, before, false);
    } else if (PrintHeader && (FFlags & wprfEvents)) {
        FireEvent(PrintHeader, canvas, FL, 0, FTW, FT, PageIndex, before, t.UseMapDevice);
    }

    // The header goes first because its result places the body: with d at 12, the page's first
    // line lands 12 units below the top of the body.
    const std::int32_t d = PaintHeaderText(PageIndex, FMargT);

    // The body: from the page's first line to the next page start.
    t.VertScroll = line->Y - d;
    for (PTParagraph p = par; p;) {
        bool stop = false;
        for (PTLine l = (p == par ? line : p->FirstLine); l; l = l->Next) {
            // The page's own first line is excepted because it may carry lnPageStart itself; the
            // next line with the flag belongs to the following page.
            if (l != line && (l->Flags & lnPageStart)) {
                stop = true;
                break;
            }
            t.PaintLine(p, l);
        }
        if (stop) break;
        p = p->Next;
        // The chain ran out without reaching another page start, so the text ends on this page and
        // the answer is false. The other ways out of the loop leave it true.
        if (!p) {
            result = false;
            break;
        }
        if (TWPRTFTextPaint::ForcedBreakBefore(p)) break;
    }
    // Must come before the footer, while VertScroll still holds the position of the body.
    t.PaintFloatingObjects();

    // VertScroll counts in layout units, hence YRes here, while the footer event below uses the
    // device's resolution FDY. In RenderPage the height comes from the values OnMeasurePage may
    // have changed for this page.
    const std::int32_t bodyH = normalJob ? FNormalBodyH : MulDiv(FPageH - FMargT - FMargB, hd.YRes, 1440);
    PaintFooterText(PageIndex, FMargB, bodyH);

    if (normalJob) {
        if (PrintFooter)
            FireEvent(PrintFooter, canvas, t.OriginX, t.OriginY + t.LayoutHeight, t.LayoutWidth,
                      MulDiv(hd.BottomMargin(), hd.YRes, 1440), PageIndex, before, false);
    } else if (PrintFooter && (FFlags & wprfEvents)) {
        // Device pixels throughout: the body height at the device's resolution.
        FireEvent(PrintFooter, canvas, FL, FT + MulDiv(FPageH - FMargT - FMargB, FDY, 1440), FTW,
                  MulDiv(FMargB, FDY, 1440), PageIndex, before, t.UseMapDevice);
    }
    return result;
}

// Works out zoom and page size, points the text at Canvas, paints through RenderPageBody and puts
// the text's paint state back on the way out. Working values such as RenderZoom, PageWidthPx and
// the F fields keep the result of the latest call.
bool TWPPrinterEngine::RenderPage(TCanvas* Canvas, const TRect& Rect, std::int32_t PageIndex, int Flags,
                                  std::int32_t Zoom) {
    if (!Text) return false;
    TWPRTFTextInput& t = *Text;
    if (t.UpdateLock) return false;
    const TTextHeader& hd = t.Header;
    std::int32_t pageH = hd.PageHeight(), margT = hd.TopMargin(), margB = hd.BottomMargin();
    // The handler may replace the height and the two margins for this page. The zoom, the origin
    // and the body height below are computed from the replaced values.
    if (t.OnMeasurePage) t.OnMeasurePage(Editor, PageIndex, pageH, margT, margB);
    if (t.ScreenResMode != rm1440) throw Exception(WPLoadStr(56028) + OwnerName);
    if (t.Busy) return false;

    struct Saved {
        TWPRTFTextInput& t;
        TCanvas* canvas;
        // The initializer list below fills these fields by position, with originY before originX.
        // A changed order would still compile and would swap the values on restore.
        std::int32_t xOffset, vertScroll, originY, originX;
        std::uint32_t options;
        std::int32_t layoutPPI, zooming;
        ~Saved() {
            t.Canvas = canvas;
            t.XOffset = xOffset;
            t.VertScroll = vertScroll;
            t.OriginY = originY;
            t.OriginX = originX;
            t.OptionFlags = options;
            t.LayoutPPI = layoutPPI;
            t.Zooming = zooming;
            t.MinTextHeight = 0;
        }
    } saved{t, t.Canvas, t.XOffset, t.VertScroll, t.OriginY, t.OriginX, t.OptionFlags, t.LayoutPPI, t.Zooming};

    FCanvas = Canvas;
    FRect = Rect;
    FFlags = Flags;
    FPageH = pageH;
    FMargT = margT;
    FMargB = margB;
    if (Canvas) {
        t.OptionFlags = wpoNoCanvas;
        t.Canvas = Canvas;
        t.XOffset = 0;
    }
    std::int32_t dx = hd.XRes, dy = hd.YRes;
    // While a job maps the text onto the printer, the event bands are measured in the printer's
    // pixels: a left margin of 1440 twips is 600 pixels at 600 per inch.
    if (t.UseMapDevice && t.MapDevice) {
        dx = t.MapDevice->GetDeviceCaps(LOGPIXELSX);
        dy = t.MapDevice->GetDeviceCaps(LOGPIXELSY);
    }
    FDY = dy;
    const std::int32_t textW = hd.PageWidth() - hd.LeftMargin() - hd.RightMargin();
    FL = MulDiv(hd.LeftMargin(), dx, 1440);
    FT = MulDiv(margT, dy, 1440);
    FTW = MulDiv(textW, dx, 1440);

    // Zoom: fitted to the rectangle, or as given.
    const std::int32_t ppi = t.ScreenPPI;
    const bool whole = (Flags & wprfWholePage) != 0;
    const std::int32_t wp = whole ? hd.PageWidth() : textW;
    const std::int32_t hp = whole ? pageH : pageH - margT - margB;
    // The zoom that fills the rectangle is its size as a percentage of the page at 100 %. A page
    // 12240 twips wide is 816 pixels at 96 per inch, so a rectangle 408 pixels wide gives 50. With
    // both fit flags the smaller zoom wins, so that neither side overflows.
    const std::int32_t zw = MulDiv(Rect.Width(), 100, MulDiv(wp, ppi, 1440));
    const std::int32_t zh = MulDiv(Rect.Height(), 100, MulDiv(hp, ppi, 1440));
    std::int32_t zoom;
    if ((Flags & wprfFitWidth) && (Flags & wprfFitHeight)) zoom = std::min(zw, zh);
    else if (Flags & wprfFitHeight) zoom = zh;
    else if (Flags & wprfFitWidth) zoom = zw;
    else zoom = Zoom;
    // A zoom of 0 from the caller means 100 %; PrintOnePage relies on this.
    if (zoom < 1) zoom = 100;
    // Beyond this the layout would have less than one unit per inch.
    zoom = std::min<std::int32_t>(zoom, 144000);
    RenderZoom = zoom;
    FZoom = zoom;
    // Pixels per inch after zooming: 96 at 50 % gives 48. The page size and the origin below are
    // scaled with it.
    const std::int32_t s = MulDiv(ppi, zoom, 100);
    FS = s;
    // Runs against the zoom: 200 % gives 720 and 50 % gives 2880.
    t.LayoutPPI = MulDiv(1440, 100, zoom);
    PageWidthPx = MulDiv(wp, s, 1440);
    PageHeightPx = MulDiv(hp, s, 1440);

    // A call without a canvas only measures. RenderZoom, PageWidthPx and PageHeightPx are set by
    // now, and the false result says nothing about the text's end.
    if (!Canvas) return false;
    if (whole) {
        // A printer's origin is the corner of its printable area, so the part of the margin the
        // device already keeps free is taken off. A margin of 1440 twips with an offset of 360
        // leaves 1080, which is 36 pixels at an s of 48.
        t.OriginX = MulDiv(hd.LeftMargin() - PhysOffsetX, s, 1440) + Rect.Left;
        t.OriginY = MulDiv(margT - PhysOffsetY, s, 1440) + Rect.Top;
    } else {
        t.OriginX = Rect.Left;
        t.OriginY = Rect.Top;
    }
    t.VertScroll = 0;
    t.OptionFlags = kRenderOptions | ((Flags & wprfNoSelection) ? wpoHideSelection : 0u);
    t.Zooming = zoom;
    Canvas->RemoveClip();
    t.SetupMapMode(true);
    if (Flags & wprfGreyTinyText) t.MinTextHeight = t.ScaleToLayout(4);
    t.FieldPageCount = PrintedPageCount();
    t.FieldPageNumber = PageIndex + 1;
    const bool result = RenderPageBody(PageIndex, false);

    // The frame is given in pixels, so the text's mapping has to be off before it is drawn.
    t.PrepareDC(Canvas);
    if (Flags & wprfFrame) {
        TPen& pen = Canvas->Pen();
        pen.SetWidth(1);
        pen.SetColor(clBtnShadow);
        pen.SetStyle(psDot);
        // Rectangle fills its inside with the brush; a solid one would cover the page that has
        // just been painted.
        Canvas->Brush().SetStyle(bsClear);
        Canvas->Rectangle(t.OriginX - 1, t.OriginY - 1, t.OriginX + 1 + MulDiv(textW, s, 1440),
                          t.OriginY + 1 + MulDiv(pageH - margT - margB, s, 1440));
    }
    return result;
}

// Neither fit flag is set, so the rectangle supplies just the origin 0,0 and its size does not
// influence the zoom.
bool TWPPrinterEngine::PrintOnePage(std::int32_t PageIndex) {
    TPrinter& prn = Printer();
    return RenderPage(&prn.Canvas(), TRect{0, 0, prn.PageWidth(), prn.PageHeight()}, PageIndex,
                      wprfWholePage | wprfEvents, 0);
}

// ---------------------------------------------------------------- the jobs

void TWPPrinterEngine::PrintPages(std::int32_t First, std::int32_t Last) {
    if (!Text) return;
    if (First == 0) First = 1;
    // RenderPage raises for any mode other than rm1440, so a text in another mode has to take the
    // job that calls RenderPageBody directly.
    if (Text->ScreenResMode == rm1440) PrintPagesRM1440(First, Last);
    else PrintPagesNormal(First, Last);
}

// Saves what it will change, registers the steps that undo it, then switches the text to the
// printer and lets PageLoop call RenderPage once per sheet. The layout units stay as they are; the
// printer's resolution comes in through MapDevice.
void TWPPrinterEngine::PrintPagesRM1440(std::int32_t First, std::int32_t Last) {
    if (!Text) return;
    TWPRTFTextInput& t = *Text;
    TPrinter& prn = Printer();
    PreparePageRanges(First, Last);
    const bool wordWrap = t.WordWrap;
    const std::int32_t horzScroll = t.HorzScroll, vertScroll = t.VertScroll;
    const bool paintSuppressed = t.PaintSuppressed;
    const bool freezeLines = t.FreezeLines;
    bool quality = false, begun = false;
    PhysOffsetX = PhysOffsetY = 0;
    t.PaintSuppressed = true;

    // Declared after the locals its steps capture by reference. Locals are destroyed in reverse
    // order, so the steps still find them alive when an exception runs them from the destructor.
    TRestoreSteps restore;
    restore.Add([&](bool failing) {
        // begun is set after BeginDoc has returned. If BeginDoc itself fails, neither Abort nor
        // EndDoc is called for a document that was not opened.
        if (!begun) return;
        begun = false;
        // A failed job drops what it printed instead of leaving half a document.
        if (failing) prn.Abort();
        else prn.EndDoc();
    });
    // The printer is detached before the steps that wrap and lay out again, so they do not work
    // with its device.
    restore.Add([&](bool) {
        t.UseMapDevice = false;
        t.MapDevice = nullptr;
    });
    restore.Add([&](bool) {
        if (t.WordWrap != wordWrap) t.SetWordWrap(wordWrap);
    });
    restore.Add([&](bool) {
        t.VertScroll = vertScroll;
        t.HorzScroll = horzScroll;
    });
    restore.Add([&](bool) {
        // After a job with ImprooveQuality the lines are formatted anew, with the freeze flags put
        // back first. Otherwise computing the layout is enough.
        if (quality) {
            t.FreezeLines = freezeLines;
            t.FreezePageBreaks = false;
            t.ReformatAll();
        } else {
            t.CalcLayout(0);
        }
    });
    // Painting stays suppressed until the layout steps are through, so the repaint shows the
    // finished state.
    restore.Add([&](bool) {
        t.PaintSuppressed = paintSuppressed;
        t.Repaint();
    });
    // RenderPage subtracts these offsets for any canvas, so values left over from a job would
    // shift later pages drawn on the screen.
    restore.Add([&](bool) { PhysOffsetX = PhysOffsetY = 0; });

    // Lines wrap at the page's text width while the job runs.
    if (t.WordWrap) t.SetWordWrap(false);
    if (ImprooveQuality) {
        // Noted before the flags change, so a failure in ReformatAll still has them put back.
        quality = true;
        t.FreezeLines = true;
        t.FreezePageBreaks = true;
        t.ReformatAll();
    }
    prn.SetTitle(PrintTitle);
    prn.SetCopies(NumberOfCopies);
    prn.BeginDoc();
    begun = true;
    if (RespectPhysicalMargins) {
        // Device pixels to twips: an offset of 150 pixels at 600 per inch is 360. Without
        // RespectPhysicalMargins the offsets stay 0 and the margins count from the corner of the
        // printable area.
        PhysOffsetX = MulDiv(prn.GetDeviceCaps(PHYSICALOFFSETX), 1440, prn.GetDeviceCaps(LOGPIXELSX));
        PhysOffsetY = MulDiv(prn.GetDeviceCaps(PHYSICALOFFSETY), 1440, prn.GetDeviceCaps(LOGPIXELSY));
    }
    prn.Canvas().RemoveClip();
    t.HorzScroll = 0;
    t.UseMapDevice = true;
    t.MapDevice = &prn.Handle();
    // Every page is needed: the deferred part of the layout is completed once, here.
    t.EnsureLayout();
    // RenderPage sets the page number field itself, so the loop is told not to.
    PageLoop([this](std::int32_t index) { return PrintOnePage(index); }, false);
    restore.Run();
}

// Gives the text the printer's canvas, page size and options, formats it anew and prints through
// RenderPageBody. The restore steps then bring back the screen's values and lay the text out once
// more.
void TWPPrinterEngine::PrintPagesNormal(std::int32_t First, std::int32_t Last) {
    if (!Text) return;
    TWPRTFTextInput& t = *Text;
    TPrinter& prn = Printer();
    PreparePageRanges(First, Last);
    const std::uint32_t options = t.OptionFlags;
    const bool wordWrap = t.WordWrap;
    const std::int32_t horzScroll = t.HorzScroll, vertScroll = t.VertScroll;
    TCanvas* const canvas = t.Canvas;
    const std::int32_t screenWidth = t.ScreenWidth, screenHeight = t.ScreenHeight;
    // Not named by the job's text, but changed by it: the paint origin holds the editor's
    // margins on the screen, and the zoom would scale everything printed.
    const std::int32_t originX = t.OriginX, originY = t.OriginY;
    const std::int32_t zooming = t.Zooming;
    const bool updateLock = t.UpdateLock;
    const bool freezeLines = t.FreezeLines;
    bool quality = false, begun = false;
    PhysOffsetX = PhysOffsetY = 0;
    // These are read before BeginDoc here, so the printer has to be available for the query.
    if (RespectPhysicalMargins && prn.Available()) {
        PhysOffsetX = MulDiv(prn.GetDeviceCaps(PHYSICALOFFSETX), 1440, prn.GetDeviceCaps(LOGPIXELSX));
        PhysOffsetY = MulDiv(prn.GetDeviceCaps(PHYSICALOFFSETY), 1440, prn.GetDeviceCaps(LOGPIXELSY));
    }

    TRestoreSteps restore;
    // The text lets go of the printer's canvas before the document on it is closed or aborted.
    restore.Add([&](bool) { t.Canvas = canvas; });
    restore.Add([&](bool failing) {
        if (!begun) return;
        begun = false;
        if (failing) prn.Abort();
        else prn.EndDoc();
    });
    restore.Add([&](bool) { t.UpdateLock = updateLock; });
    // Sizes, origin and scroll positions come back while wpoNoCanvas is in force. The saved
    // options follow after them, so that their layout finds the screen's values in place.
    restore.Add([&](bool) { t.SetOptionFlags(wpoNoCanvas); });
    restore.Add([&](bool) {
        if (!quality) return;
        t.FreezeLines = freezeLines;
        t.FreezePageBreaks = false;
    });
    restore.Add([&](bool) { t.WordWrap = wordWrap; });
    restore.Add([&](bool) {
        t.OriginX = originX;
        t.OriginY = originY;
        t.Zooming = zooming;
    });
    restore.Add([&](bool) { t.SetScreenWidth(screenWidth); });
    restore.Add([&](bool) { t.SetScreenHeight(screenHeight); });
    restore.Add([&](bool) {
        t.VertScroll = vertScroll;
        t.HorzScroll = horzScroll;
    });
    // Measures and lays out for the screen again.
    restore.Add([&](bool) { t.SetOptionFlags(options); });
    restore.Add([&](bool) {
        t.CalcLayout(0);
        t.Repaint();
    });
    restore.Add([&](bool) { PhysOffsetX = PhysOffsetY = 0; });

    t.UpdateLock = true;
    if (ImprooveQuality) {
        quality = true;
        t.FreezeLines = true;
        t.FreezePageBreaks = true;
    }
    prn.SetTitle(PrintTitle);
    prn.SetCopies(NumberOfCopies);
    prn.BeginDoc();
    begun = true;
    TCanvas& pc = prn.Canvas();
    // The screen and the printer differ in pixels per inch, so the font needs the printer's value.
    // In MM_TEXT one unit is one device pixel.
    pc.Font().SetPixelsPerInch(prn.GetDeviceCaps(LOGPIXELSY));
    pc.SetMapMode(MM_TEXT);
    // The printer's pixels at 100 %: the screen's zoom must not scale the paper.
    t.Zooming = 100;
    t.OptionFlags = wpoNoCanvas | wpoRenderingPage;
    t.SetCanvas(&pc);
    t.WordWrap = false;
    t.SetOptionFlags(kNormalJobOptions);

    const TTextHeader& hd = t.Header;
    // One origin serves the whole job, unless PageMirror replaces OriginX page by page. With an
    // XRes of 600, a margin of 1440 twips and an offset of 360 it is 450.
    t.OriginX = MulDiv(hd.LeftMargin() - PhysOffsetX, hd.XRes, 1440);
    t.OriginY = MulDiv(hd.TopMargin() - PhysOffsetY, hd.YRes, 1440);
    // Both the layout height and the footer's position use this value. A page of 15840 twips with
    // margins of 1440 leaves 12960, which is 5400 at a YRes of 600.
    FNormalBodyH = MulDiv(hd.PageHeight() - hd.TopMargin() - hd.BottomMargin(), hd.YRes, 1440);
    // RenderPageBody reads these fields. RenderPage fills them for its own calls, but this job
    // does not go through it.
    FPageH = hd.PageHeight();
    FMargT = hd.TopMargin();
    FMargB = hd.BottomMargin();
    FFlags = 0;
    t.SetLayoutHeight(FNormalBodyH);
    t.SetLayoutWidth(MulDiv(hd.PageWidth() - hd.LeftMargin() - hd.RightMargin(), hd.XRes, 1440));
    t.UpdatePageMetrics();
    t.UpdateLock = false;
    // Comes after canvas, sizes and options are set, because the line and page breaks have to
    // follow from the printer's values.
    t.ReformatAll();
    pc.RemoveClip();
    t.HorzScroll = 0;
    // Counted after the reformat, since the number of pages on paper can differ from the number on
    // the screen.
    t.FieldPageCount = PrintedPageCount();
    // RenderPageBody does not set the page number field, so here the loop does it before each
    // sheet.
    PageLoop([this](std::int32_t index) { return RenderPageBody(index, true); }, true);
    restore.Run();
}
