// The printing engine on the recording printer: page lists and ranges, the sheets both
// jobs print, what the text looks like after a job (also a failed one), page rendering at
// fitted zooms, mirrored margins, the mapping onto printers with unequal resolutions, and
// the print parameters.
#include <stdexcept>

#include "PrintFixture.h"
#include "platform/core/Filer.h"
#include "platform/core/SysUtils.h"

namespace {

using Pairs = std::vector<TWPPageRangePair>;

Pairs Parse(const std::string& list, int max = WPMaxPageRanges) {
    std::vector<TWPPageRangePair> pairs(WPMaxPageRanges, TWPPageRangePair{99, 99});
    ParsePageRanges(list, pairs, max);
    Pairs used;
    for (const TWPPageRangePair& p : pairs)
        if (!(p == TWPPageRangePair{})) used.push_back(p);
    return used;
}

}  // namespace

TEST(PageRanges, ParsesEntriesRangesAndBadParts) {
    struct Case {
        const char* list;
        Pairs pairs;
    };
    const Case cases[] = {
        {"1,3-5", {{1, 0}, {3, 5}}},
        {"3-1", {{3, 1}}},                 // exchanged later, when ranges are prepared
        {"2,,4", {{2, 0}, {4, 0}}},        // an empty entry is no number
        {"x,5", {{5, 0}}},
        {"7-x", {{7, 0}}},                 // a second part that is no number leaves To 0
        {"-5", {{0, 5}}},                  // takes a pair that prints nothing
        {"3-5-7", {{3, 0}}},               // "5-7" is no number
        {"3 ,5", {{5, 0}}},                // a blank after the number makes it no number
        {" 3,+4", {{3, 0}, {4, 0}}},
        {"", {}},
        {"99999999999", {}},               // beyond 32 bits
    };
    for (const Case& c : cases) EXPECT_EQ(Parse(c.list), c.pairs) << c.list;

    // Only the first MaxCount pairs are cleared and filled.
    std::string many;
    for (int i = 1; i <= 21; ++i) many += (i > 1 ? "," : "") + std::to_string(i);
    const Pairs twenty = Parse(many);
    ASSERT_EQ(twenty.size(), 20u);
    EXPECT_EQ(twenty.back(), (TWPPageRangePair{20, 0}));
    std::vector<TWPPageRangePair> three(3, TWPPageRangePair{9, 9});
    ParsePageRanges("1,2", three, 2);
    EXPECT_EQ(three[0], (TWPPageRangePair{1, 0}));
    EXPECT_EQ(three[1], (TWPPageRangePair{2, 0}));
    EXPECT_EQ(three[2], (TWPPageRangePair{9, 9}));
}

TEST(PageRanges, PreparedRangesAreOrderedAndBounded) {
    TWPPrinterEngine e;
    e.PageRange = wprPageList;
    e.PageList = "3-9,7,10-12,3-1,4,0-2";
    e.PreparePageRanges(1, 5);
    EXPECT_EQ(e.Ranges[0], (TWPPageRangePair{3, 5}));    // cut at Last
    EXPECT_EQ(e.Ranges[1], (TWPPageRangePair{0, 0}));    // a single page outside is dropped
    EXPECT_EQ(e.Ranges[2], (TWPPageRangePair{10, 12}));  // a range wholly outside stays
    EXPECT_EQ(e.Ranges[3], (TWPPageRangePair{1, 3}));
    EXPECT_EQ(e.Ranges[4], (TWPPageRangePair{4, 0}));
    EXPECT_EQ(e.Ranges[5], (TWPPageRangePair{0, 2}));
    e.PreparePageRanges(4, 8);
    EXPECT_EQ(e.Ranges[0], (TWPPageRangePair{4, 8}));    // 3-9 raised to First and cut at Last

    e.PageRange = wprAllPages;
    e.PreparePageRanges(2, 16777215);
    EXPECT_EQ(e.Ranges[0], (TWPPageRangePair{2, 16777215}));
    EXPECT_EQ(e.Ranges[1], (TWPPageRangePair{}));
}

// ---------------------------------------------------------------- sheets

class PrintSheets : public PrintFixture, public ::testing::WithParamInterface<TWPScreenResMode> {};

TEST_P(PrintSheets, PagesPrintedForListsAndSides) {
    T->SetScreenResMode(GetParam());
    BuildPages(6);
    struct Case {
        const char* list;   // nullptr: all pages
        TWPPageSides sides;
        std::vector<std::string> pages;
    };
    const Case cases[] = {
        {nullptr, wpsAll, {"P1", "P2", "P3", "P4", "P5", "P6"}},
        {"1-5", wpsOdd, {"P1", "P3", "P5"}},
        {nullptr, wpsEven, {"P2", "P4", "P6"}},
        {"6,1-2", wpsAll, {"P6", "P1", "P2"}},       // the end of the text ends one range only
        {"5-6,10-12", wpsAll, {"P5", "P6"}},         // no blank sheet for missing pages
        {"3-1", wpsAll, {"P1", "P2", "P3"}},
        {"2,,4", wpsAll, {"P2", "P4"}},
        {"x,5", wpsAll, {"P5"}},
        {"4-x", wpsAll, {"P4"}},
        {"3-5-7", wpsAll, {"P3"}},
        {"9,2", wpsAll, {"P2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list ? c.list : "all");
        ClearPrinter();
        E.PageRange = c.list ? wprPageList : wprAllPages;
        E.PageList = c.list ? c.list : "";
        E.PageSides = c.sides;
        E.Print();
        EXPECT_EQ(SheetPages(), c.pages);
        ASSERT_EQ(Prn->Jobs.size(), 1u);
        EXPECT_EQ(Prn->Jobs[0].Sheets, static_cast<int>(c.pages.size()));
        EXPECT_TRUE(Prn->Jobs[0].Ended);
        std::vector<std::string> log{"BeginDoc"};
        for (std::size_t k = 1; k < c.pages.size(); ++k) log.push_back("NewPage");
        log.push_back("EndDoc");
        EXPECT_EQ(Prn->Log, log);
    }

    // Only the first 20 entries of a list print.
    ClearPrinter();
    E.PageRange = wprPageList;
    E.PageSides = wpsAll;
    E.PageList = "1";
    for (int i = 0; i < 20; ++i) E.PageList += ",1";
    E.PageList += ",2";
    E.Print();
    EXPECT_EQ(SheetPages(), std::vector<std::string>(20, "P1"));
}

TEST_P(PrintSheets, LongPagesBreakWhereTheLayoutBreaks) {
    T->SetScreenResMode(GetParam());
    // 800 paragraphs over several pages (16 device px a line on the 600-ppi printer).
    std::vector<std::string> texts;
    for (int i = 0; i < 800; ++i) texts.push_back("L" + std::to_string(i));
    Build(texts);
    E.Print();
    const auto sheets = SheetTexts();
    ASSERT_GE(sheets.size(), 2u);
    // Every line is printed exactly once, in order, and the sheets join without gaps.
    std::string all;
    for (const std::string& s : sheets) all += (all.empty() ? "" : "|") + s;
    std::string expected;
    for (int i = 0; i < 800; ++i) expected += (i ? "|L" : "L") + std::to_string(i);
    EXPECT_EQ(all, expected);
}

TEST_P(PrintSheets, AForcedBreakOnTheFirstParagraphPrintsTheFirstPageOnce) {
    T->SetScreenResMode(GetParam());
    Build({"^P1", "^P2"});
    // Page fields count the pages printed, not the break before the first one.
    std::vector<int> counts, numbers;
    E.PrintHeader = [&](TObject*, TCanvas*, int, int, int, int, int, int) {
        counts.push_back(T->FieldPageCount);
        numbers.push_back(T->FieldPageNumber);
    };
    E.Print();
    EXPECT_EQ(SheetPages(), (std::vector<std::string>{"P1", "P2"}));
    EXPECT_EQ(counts, (std::vector<int>{2, 2}));
    EXPECT_EQ(numbers, (std::vector<int>{1, 2}));
    ClearPrinter();
    E.PageRange = wprPageList;
    E.PageList = "2";
    E.Print();
    EXPECT_EQ(SheetPages(), (std::vector<std::string>{"P2"}));
}

TEST_P(PrintSheets, EventsGetThePageNumberAndPageFieldsFollowIt) {
    T->SetScreenResMode(GetParam());
    BuildPages(5);
    std::vector<int> headers, footers, fields, lines;
    E.PrintHeader = [&](TObject* sender, TCanvas* canvas, int, int, int, int, int page, int before) {
        EXPECT_EQ(sender, &EditorObj);
        EXPECT_EQ(canvas, &Prn->Canvas());
        headers.push_back(page);
        fields.push_back(T->FieldPageNumber);
        lines.push_back(before);
        EXPECT_EQ(T->FieldPageCount, 5);
    };
    E.PrintFooter = [&](TObject*, TCanvas*, int, int, int, int, int page, int) { footers.push_back(page); };
    E.PageRange = wprPageList;
    E.PageList = "2-4";
    E.Print();
    EXPECT_EQ(headers, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(footers, headers);
    EXPECT_EQ(fields, headers);
    EXPECT_EQ(lines, (std::vector<int>{2, 4, 6}));   // two lines a page before it
}

TEST_P(PrintSheets, TitleAndCopiesGoToThePrinterBeforeTheJob) {
    T->SetScreenResMode(GetParam());
    BuildPages(1);
    E.PrintTitle = "Letter to Bob";
    E.NumberOfCopies = 3;
    E.Print();
    E.NumberOfCopies = 0;
    E.Print();
    ASSERT_EQ(Prn->Jobs.size(), 2u);
    EXPECT_EQ(Prn->Jobs[0].Title, "Letter to Bob");
    EXPECT_EQ(Prn->Jobs[0].Copies, 3);
    EXPECT_EQ(Prn->Jobs[1].Copies, 1);
}

TEST_P(PrintSheets, SheetsForCopiesTheDeviceCannotMakeAndInTheOrderAskedFor) {
    T->SetScreenResMode(GetParam());
    BuildPages(3);
    struct Case {
        bool makesCopies, collates, lastFirst;
        std::int32_t copies;
        const char* list;   // nullptr: all pages
        std::vector<std::string> pages;
    };
    std::vector<std::string> fields;
    E.PrintHeader = [&](TObject*, TCanvas*, int, int, int, int, int, int) {
        fields.push_back("P" + std::to_string(T->FieldPageNumber));
    };
    const Case cases[] = {
        {true, true, false, 2, nullptr, {"P1", "P2", "P3"}},   // the printer makes them
        {false, true, false, 1, nullptr, {"P1", "P2", "P3"}},
        {false, true, false, 2, nullptr, {"P1", "P2", "P3", "P1", "P2", "P3"}},
        {false, false, false, 2, nullptr, {"P1", "P1", "P2", "P2", "P3", "P3"}},
        {false, true, false, 2, "3,1-2,7", {"P3", "P1", "P2", "P3", "P1", "P2"}},
        {false, false, false, 3, "2", {"P2", "P2", "P2"}},
        {true, true, true, 2, nullptr, {"P3", "P2", "P1"}},
        {true, true, true, 1, "3,1-2,7", {"P2", "P1", "P3"}},
        {false, true, true, 2, "2-9", {"P3", "P2", "P3", "P2"}},
        {false, false, true, 2, nullptr, {"P3", "P3", "P2", "P2", "P1", "P1"}},
        {false, true, false, 2, "9", {}},
        {true, true, true, 1, "9", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.makesCopies << c.collates << c.lastFirst << c.copies
                                          << (c.list ? c.list : "all"));
        ClearPrinter();
        fields.clear();
        Prn->DeviceMakesCopies = c.makesCopies;
        Prn->DeviceCollates = c.collates;
        Prn->PagesLastFirst = c.lastFirst;
        E.NumberOfCopies = c.copies;
        E.PageRange = c.list ? wprPageList : wprAllPages;
        E.PageList = c.list ? c.list : "";
        E.Print();
        ASSERT_EQ(Prn->Jobs.size(), 1u);
        EXPECT_EQ(Prn->Jobs[0].Copies, c.copies);
        EXPECT_TRUE(Prn->Jobs[0].Ended);
        if (c.pages.empty()) {
            EXPECT_TRUE(fields.empty());
            continue;
        }
        EXPECT_EQ(SheetPages(), c.pages);
        // Every copy of a page has that page's number for its fields.
        EXPECT_EQ(fields, c.pages);
    }
}

// ---------------------------------------------------------------- restores

namespace {

struct TextState {
    bool wordWrap, paintSuppressed, useMapDevice, updateLock, freezeLines, freezePageBreaks;
    std::int32_t horzScroll, vertScroll, originX, originY, zooming, layoutPPI, xres, yres, layoutWidth, screenWidth;
    std::uint32_t options;
    TCanvas* canvas;
    TCanvas* mapDevice;
    friend bool operator==(const TextState&, const TextState&) = default;
};

TextState StateOf(const TWPRTFTextInput& t) {
    return {t.WordWrap,   t.PaintSuppressed, t.UseMapDevice, t.UpdateLock, t.FreezeLines, t.FreezePageBreaks,
            t.HorzScroll, t.VertScroll,      t.OriginX,      t.OriginY,    t.Zooming,     t.LayoutPPI,
            t.Header.XRes, t.Header.YRes,    t.LayoutWidth,  t.ScreenWidth, t.OptionFlags, t.Canvas,
            t.MapDevice};
}

}  // namespace

TEST_P(PrintSheets, TheTextIsAsBeforeAfterAJobAFailedStartAndAFailingHandler) {
    T->SetScreenResMode(GetParam());
    T->SetZooming(133);
    BuildPages(40);
    T->OriginX = 7;
    T->OriginY = 5;
    T->VertScroll = 32;
    T->HorzScroll = -10;
    E.ImprooveQuality = true;
    E.RespectPhysicalMargins = true;
    const TextState before = StateOf(*T);
    const std::int32_t height = T->TextHeight;
    std::int32_t offsetDuring = 0;
    E.PrintHeader = [&](TObject*, TCanvas*, int, int, int, int, int, int) { offsetDuring = E.PhysOffsetX; };

    E.Print();
    EXPECT_EQ(Prn->Jobs.back().Sheets, 40);
    EXPECT_EQ(offsetDuring, 360);   // 150 px at 600 ppi
    EXPECT_EQ(StateOf(*T), before);
    EXPECT_EQ(T->TextHeight, height);
    EXPECT_EQ(E.PhysOffsetX, 0);
    EXPECT_EQ(E.PhysOffsetY, 0);

    // A refused job raises, ends nothing and puts everything back.
    ClearPrinter();
    Prn->FailBeginDoc = true;
    EXPECT_THROW(E.Print(), EPrinter);
    EXPECT_EQ(Prn->Log, (std::vector<std::string>{"BeginDoc"}));
    EXPECT_EQ(StateOf(*T), before);
    EXPECT_EQ(T->TextHeight, height);
    EXPECT_FALSE(Prn->Printing());

    // A handler that raises on the third page: the job is dropped, the error passes on.
    ClearPrinter();
    Prn->FailBeginDoc = false;
    E.PrintHeader = [](TObject*, TCanvas*, int, int, int, int, int page, int) {
        if (page == 3) throw std::runtime_error("cancelled");
    };
    EXPECT_THROW(E.Print(), std::runtime_error);
    EXPECT_EQ(Prn->Log, (std::vector<std::string>{"BeginDoc", "NewPage", "NewPage", "Abort"}));
    EXPECT_TRUE(Prn->Jobs.back().Aborted);
    EXPECT_FALSE(Prn->Printing());
    EXPECT_EQ(StateOf(*T), before);
    EXPECT_EQ(E.PhysOffsetX, 0);

    // The text paints on the screen again.
    Dev.Clear();
    T->Repaint();
    EXPECT_FALSE(Dev.CallsOf(TDrawKind::Text).empty());
}

TEST_P(PrintSheets, TableCellsWrapOnTheScreenAsBeforeTheJob) {
    T->SetScreenResMode(GetParam());
    // Rows of two half-width cells of a few words each, between two paragraphs.
    std::vector<std::string> texts{"x"};
    for (int i = 0; i < 6; ++i) texts.push_back("cell " + std::to_string(i) + " ab cd");
    texts.push_back("y");
    const std::vector<PTParagraph> p = Build(texts);
    const int rowId = T->AddListRecord("", 16, 0, 0);
    for (int i = 0; i < 6; ++i) {
        PTParagraph cell = p[1 + i];
        cell->Flags |= parTableCell | (i % 2 == 0 ? parCellHasNext : parCellHasPrev);
        T->MarkForReformat(cell);
        TParObjectTable* c = T->GetParObjectTable(cell);
        c->CellLeft = static_cast<std::uint8_t>(i % 2 * 127);
        c->CellWidth = 127;
        c->RowId = rowId;
    }
    T->ReformatAll();
    auto lines = [&] {
        std::vector<std::string> out;
        for (PTParagraph par = T->FirstPar; par; par = par->Next)
            for (PTLine l = par->FirstLine; l; l = l->Next) out.emplace_back(l->Str());
        return out;
    };
    const std::vector<std::string> before = lines();
    ASSERT_EQ(before.size(), 8u);   // one line a cell: the view holds them whole
    const std::int32_t height = T->TextHeight;

    E.Print();
    ASSERT_EQ(Prn->Jobs.size(), 1u);
    EXPECT_EQ(lines(), before);
    EXPECT_EQ(T->TextHeight, height);
    T->ReformatAll();
    EXPECT_EQ(lines(), before);
}

INSTANTIATE_TEST_SUITE_P(BothModes, PrintSheets, ::testing::Values(rmNormal, rm1440),
                         [](const auto& info) { return info.param == rm1440 ? std::string("Twips") : std::string("Pixels"); });

// ---------------------------------------------------------------- the pixel job

TEST_F(PrintFixture, PixelJobPrintsAtThePrintersResolutionWhateverTheScreenZoom) {
    T->SetZooming(133);
    BuildPages(1);
    E.Print();
    const TDrawCall* c = FindText(0, "P1");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->State.Font.Height, -83);   // 10 pt at 600 ppi, not 111
    EXPECT_EQ(c->Origin.X, 600);            // one inch of left margin
    EXPECT_EQ(T->Zooming, 133);
}

TEST_F(PrintFixture, MirroredPagesSwapTheMarginsInBothJobs) {
    T->Header.SetLeftMargin(720);
    BuildPages(3);
    E.PageMirror = true;
    E.Print();
    const std::vector<int> expected{300, 600, 300};   // 720 and 1440 twips at 600 ppi
    for (std::size_t k = 0; k < 3; ++k) {
        const TDrawCall* c = FindText(k, "P" + std::to_string(k + 1));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Origin.X, expected[k]) << "pixel job, page " << k + 1;
    }
    ClearPrinter();
    T->SetScreenResMode(rm1440);
    E.Print();
    for (std::size_t k = 0; k < 3; ++k) {
        const TDrawCall* c = FindText(k, "P" + std::to_string(k + 1));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Origin.X, expected[k]) << "twips job, page " << k + 1;
    }
}

// ---------------------------------------------------------------- the twips job

TEST_F(PrintFixture, AnInchIsAnInchOnBothAxesOfAPrinterWithUnequalResolutions) {
    T->SetScreenResMode(rm1440);
    BuildPages(1);
    struct Case {
        std::int32_t ppiX, ppiY;
    };
    for (const Case c : {Case{600, 300}, Case{300, 600}, Case{600, 600}}) {
        SCOPED_TRACE(testing::Message() << c.ppiX << "x" << c.ppiY);
        ClearPrinter();
        Prn->SetPage(c.ppiX, c.ppiY, c.ppiX * 17 / 2, c.ppiY * 11, 0, 0, c.ppiX * 17 / 2, c.ppiY * 11);
        std::int32_t bandX = 0, bandY = 0, bandW = 0, footY = 0, footH = 0;
        E.PrintHeader = [&](TObject*, TCanvas*, int x, int, int w, int h, int, int) {
            bandX = x;
            bandW = w;
            bandY = h;
        };
        E.PrintFooter = [&](TObject*, TCanvas*, int, int y, int, int h, int, int) {
            footY = y;
            footH = h;
        };
        E.Print();
        const TDrawCall* p1 = FindText(0, "P1");
        const TDrawCall* body = FindText(0, "body");
        ASSERT_NE(p1, nullptr);
        ASSERT_NE(body, nullptr);
        // The body starts one inch from the left and one inch from the top.
        EXPECT_EQ(p1->Origin.X, c.ppiX);
        // (The text's origin is its baseline, 13 screen pixels or 195 twips below the top.)
        EXPECT_NEAR(p1->Origin.Y, c.ppiY + MulDiv(195, c.ppiY, 1440), 1);
        // 10-pt lines one after the other: the second 16 screen px (240 twips) lower.
        EXPECT_NEAR(body->Origin.Y - p1->Origin.Y, MulDiv(240, c.ppiY, 1440), 1);
        // The events get device pixels of the page.
        EXPECT_EQ(bandX, c.ppiX);
        EXPECT_EQ(bandW, c.ppiX * 13 / 2);
        EXPECT_EQ(bandY, c.ppiY);
        EXPECT_EQ(footY, c.ppiY * 10);   // the body's bottom, 10 inches down
        EXPECT_EQ(footH, c.ppiY);
    }
    EXPECT_FALSE(T->UseMapDevice);
}

TEST_F(PrintFixture, RenderPageZoomsToTheRectangle) {
    T->SetScreenResMode(rm1440);
    BuildPages(2);
    struct Case {
        int flags;
        TRect rect;
        std::int32_t zoom, width, height;
    };
    const Case cases[] = {
        {wprfFitWidth, {0, 0, 624, 100}, 100, 624, 864},
        {wprfFitWidth, {0, 0, 312, 100}, 50, 312, 432},
        {wprfFitWidth | wprfFitHeight, {0, 0, 624, 432}, 50, 312, 432},
        {wprfFitHeight, {0, 0, 10, 432}, 50, 312, 432},
        {wprfFitHeight, {0, 0, 10, 624}, 72, 449, 621},
        {wprfWholePage | wprfFitWidth, {0, 0, 816, 100}, 100, 816, 1056},
        {wprfWholePage | wprfFitWidth | wprfFitHeight, {0, 0, 816, 528}, 50, 408, 528},
        {wprfFitWidth, {0, 0, 0, 100}, 100, 624, 864},   // below 1: 100
        {0, {0, 0, 10, 10}, 100, 624, 864},              // zoom 0 as given: 100
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags << " " << c.rect.Width() << "x" << c.rect.Height());
        EXPECT_FALSE(E.RenderPage(nullptr, c.rect, 0, c.flags, 0));   // nothing rendered
        EXPECT_EQ(E.RenderZoom, c.zoom);
        EXPECT_EQ(E.PageWidthPx, c.width);
        EXPECT_EQ(E.PageHeightPx, c.height);
    }
    EXPECT_EQ(T->LayoutPPI, 1440);
    // A zoom given without fitting.
    E.RenderPage(nullptr, TRect{0, 0, 10, 10}, 0, 0, 200);
    EXPECT_EQ(E.RenderZoom, 200);
    EXPECT_EQ(E.PageWidthPx, 1248);
}

TEST_F(PrintFixture, RenderPageOnAScreenCanvasAndWhatItChangesMeanwhile) {
    T->SetScreenResMode(rm1440);
    BuildPages(2);
    TRecordingDevice preview;
    TCanvas pc(preview);
    const TextState before = StateOf(*T);
    std::uint32_t options = 0;
    std::int32_t ppi = 0, zooming = 0;
    E.PrintHeader = [&](TObject*, TCanvas* canvas, int, int, int, int, int page, int) {
        EXPECT_EQ(canvas, &pc);
        EXPECT_EQ(page, 2);
        options = T->OptionFlags;
        ppi = T->LayoutPPI;
        zooming = T->Zooming;
    };
    // Half size, the second page, with events, frame and no selection.
    const bool more = E.RenderPage(&pc, TRect{10, 20, 322, 500}, 1, wprfFitWidth | wprfEvents | wprfFrame | wprfNoSelection, 0);
    EXPECT_FALSE(more);   // the text ends on it
    EXPECT_EQ(options, 0x811982u);
    EXPECT_EQ(ppi, 2880);
    EXPECT_EQ(zooming, 50);
    EXPECT_EQ(StateOf(*T), before);
    EXPECT_EQ(T->MinTextHeight, 0);
    // The page's lines at half size from the rectangle's corner: 16 screen px a line at 100 %.
    const auto texts = preview.CallsOf(TDrawKind::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].Text, "P2");
    EXPECT_EQ(texts[0].Origin.X, 10);
    EXPECT_EQ(texts[1].Text, "body");
    EXPECT_EQ(texts[1].Origin.Y - texts[0].Origin.Y, 8);
    // The dotted frame one pixel outside the text area (312 x 432 at 50 %).
    const auto frames = preview.CallsOf(TDrawKind::Rectangle);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].Rect, (TRect{9, 19, 323, 453}));
    EXPECT_EQ(frames[0].State.Pen.Style, psDot);
    // The first page has more text after it.
    EXPECT_TRUE(E.RenderPage(&pc, TRect{0, 0, 624, 800}, 0, wprfFitWidth, 0));
    EXPECT_FALSE(E.RenderPage(&pc, TRect{0, 0, 624, 800}, 2, wprfFitWidth, 0));   // no such page
}

TEST_F(PrintFixture, RenderPageRefusesATextLaidOutInPixels) {
    BuildPages(1);
    TRecordingDevice preview;
    TCanvas pc(preview);
    const TextState before = StateOf(*T);
    try {
        E.RenderPage(&pc, TRect{0, 0, 100, 100}, 0, 0, 100);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Wrong ScreenResMode in object Editor1");
    }
    EXPECT_EQ(StateOf(*T), before);
    EXPECT_TRUE(preview.Calls().empty());
}

// A preview (a page rendered on a screen canvas at any zoom) shows what the page's sheet
// prints: the same lines, header and footer, the same pages, and no page past the last.
TEST_F(PrintFixture, APreviewOfEachPageShowsWhatItsSheetPrints) {
    T->SetScreenResMode(rm1440);
    std::vector<std::string> texts;
    for (int i = 0; i < 130; ++i) texts.push_back((i == 0 || i == 70 ? "^L" : "L") + std::to_string(i));
    const std::vector<PTParagraph> p = Build(texts);
    // Three rows of two cells round the end of the first sheet.
    const int rowId = T->AddListRecord("", 16, 0, 0);
    for (int i = 52; i < 58; ++i) {
        p[i]->Flags |= parTableCell | (i % 2 == 0 ? parCellHasNext : parCellHasPrev);
        T->MarkForReformat(p[i]);
        TParObjectTable* c = T->GetParObjectTable(p[i]);
        c->CellLeft = static_cast<std::uint8_t>(i % 2 * 127);
        c->CellWidth = 127;
        c->RowId = rowId;
    }
    T->FooterPar = Chain({"FOOT"});
    T->Header.MarginHeaderText = 360;
    T->Header.MarginFooterText = 360;
    struct Case {
        TWPPrintHeaderFooter hf;
        int headerLines;
        bool inMargins;
    };
    const Case cases[] = {{wprNotOnFirstPage, 1, true}, {wprOnAllPages, 6, true}, {wprOnAllPages, 6, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hf << " " << c.headerLines << " " << c.inMargins);
        T->FreeParagraphChain(T->HeaderPar);
        T->HeaderPar = Chain(std::vector<std::string>(c.headerLines, "HEAD"));
        T->Header.PrintHeaderFooterInPageMargins = c.inMargins;
        E.SetPrintHeaderFooter(c.hf);
        T->ReformatAll();
        ClearPrinter();
        E.Print();
        const std::vector<std::string> sheets = SheetTexts();
        ASSERT_GE(sheets.size(), 3u);
        for (std::int32_t zoom : {50, 100, 175}) {
            for (std::size_t k = 0; k <= sheets.size(); ++k) {
                SCOPED_TRACE(testing::Message() << "zoom " << zoom << " page " << k);
                TRecordingDevice preview;
                TCanvas pc(preview);
                const bool more = E.RenderPage(&pc, TRect{0, 0, 2000, 2000}, static_cast<std::int32_t>(k), wprfWholePage, zoom);
                std::string shown;
                for (const TDrawCall& call : preview.CallsOf(TDrawKind::Text)) shown += (shown.empty() ? "" : "|") + call.Text;
                EXPECT_EQ(shown, k < sheets.size() ? sheets[k] : "");
                EXPECT_EQ(more, k + 1 < sheets.size());
            }
        }
    }
}

// ---------------------------------------------------------------- header and footer

TEST_F(PrintFixture, HeaderAndFooterPrintOnThePagesTheyBelongTo) {
    T->HeaderPar = Chain({"HEAD"});
    T->FooterPar = Chain({"FOOT"});
    BuildPages(3);
    for (TWPScreenResMode mode : {rmNormal, rm1440}) {
        SCOPED_TRACE(mode == rm1440 ? "twips" : "pixels");
        T->SetScreenResMode(mode);
        struct Case {
            TWPPrintHeaderFooter hf;
            std::vector<std::string> sheets;
        };
        const Case cases[] = {
            {wprNever, {"P1|body", "P2|body", "P3|body"}},
            {wprOnAllPages, {"HEAD|P1|body|FOOT", "HEAD|P2|body|FOOT", "HEAD|P3|body|FOOT"}},
            {wprNotOnFirstPage, {"P1|body", "HEAD|P2|body|FOOT", "HEAD|P3|body|FOOT"}},
        };
        for (const Case& c : cases) {
            ClearPrinter();
            E.SetPrintHeaderFooter(c.hf);
            E.Print();
            EXPECT_EQ(SheetTexts(), c.sheets) << int(c.hf);
        }
        // Not while the header is being edited.
        E.SetPrintHeaderFooter(wprOnAllPages);
        T->TextPart = 1;
        ClearPrinter();
        E.Print();
        T->TextPart = 0;
        for (const std::string& s : SheetTexts()) EXPECT_EQ(s.find("HEAD"), std::string::npos) << s;
        E.SetPrintHeaderFooter(wprNever);
    }
    // An empty chain prints nothing.
    T->FreeParagraphChain(T->FooterPar);
    T->FooterPar = Chain({""});
    ClearPrinter();
    E.SetPrintHeaderFooter(wprOnAllPages);
    E.Print();
    EXPECT_EQ(SheetTexts()[0], "HEAD|P1|body");
}

TEST_F(PrintFixture, AForcedBreakOnALaterCellPrintsTheWholeRowOnTheNextSheet) {
    const std::vector<PTParagraph> p = Build({"before", "cellA", "cellB", "after"});
    p[1]->Flags |= parTableCell | parCellHasNext;
    p[2]->Flags |= parTableCell | parCellHasPrev | parPageBreak;
    T->GetParObjectTable(p[1])->CellWidth = 127;
    TParObjectTable* b = T->GetParObjectTable(p[2]);
    b->CellLeft = 127;
    b->CellWidth = 128;
    T->MarkForReformat(p[1]);
    T->MarkForReformat(p[2]);
    T->ReformatAll();
    for (TWPScreenResMode mode : {rmNormal, rm1440}) {
        SCOPED_TRACE(mode == rm1440 ? "twips" : "pixels");
        T->SetScreenResMode(mode);
        ClearPrinter();
        E.Print();
        EXPECT_EQ(SheetTexts(), (std::vector<std::string>{"before", "cellA|cellB|after"}));
    }
}

TEST_F(PrintFixture, AHeaderThatDoesNotFitTheTopMarginPushesTheBody) {
    // 1440 device pixels per inch: a device pixel is a twip; lines measure 240 twips on the
    // printer as on the screen (16 px at 96 ppi), with the baseline at 195.
    Prn->SetPage(1440, 1440, 12240, 15840, 0, 0, 12240, 15840);
    Prn->Device().SetMetrics(240, 195, 0);
    T->SetScreenResMode(rm1440);
    T->Header.MarginHeaderText = 720;
    BuildPages(1);
    E.Print();
    const TDrawCall* plain = FindText(0, "P1");
    ASSERT_NE(plain, nullptr);
    const std::int32_t plainY = plain->Origin.Y;
    EXPECT_EQ(plainY, 1440 + 195);
    struct Case {
        int headerLines;   // 240 twips each
        bool inMargins;
        std::int32_t bodyTop;   // the top of the body's first line on the sheet
        std::int32_t headerTop;
    };
    const Case cases[] = {
        {2, true, 1440, 1440 - 480},           // 480 fits into the 720 left above the body
        {3, true, 1440, 720},                  // exactly 720
        {4, true, 1440 + 240, 720},            // 960: 240 beyond the margin
        {2, false, 1440 + 720 + 480, 1440},    // below the top margin, then the body
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.headerLines << " " << c.inMargins);
        T->FreeParagraphChain(T->HeaderPar);
        T->HeaderPar = Chain(std::vector<std::string>(c.headerLines, "HEAD"));
        T->Header.PrintHeaderFooterInPageMargins = c.inMargins;
        E.SetPrintHeaderFooter(wprOnAllPages);
        ClearPrinter();
        E.Print();
        const TDrawCall* head = FindText(0, "HEAD");
        const TDrawCall* p1 = FindText(0, "P1");
        ASSERT_NE(head, nullptr);
        ASSERT_NE(p1, nullptr);
        EXPECT_EQ(head->Origin.Y, c.headerTop + 195);
        EXPECT_EQ(p1->Origin.Y, c.bodyTop + 195);
    }
}

// ---------------------------------------------------------------- parameters

TEST(PrinterEngine, AssignCopiesTheJobParametersOnly) {
    auto text = TWPRTFText::Create<TWPRTFTextInput>();
    TWPPrinterEngine a, b;
    a.NumberOfCopies = 4;
    a.PageRange = wprPageList;
    a.PageList = "2-3";
    a.PageSides = wpsEven;
    a.PageMirror = true;
    a.PrintTitle = "T";
    a.ImprooveQuality = true;
    a.RespectPhysicalMargins = true;
    b.Text = text.get();
    b.Assign(&a);
    EXPECT_EQ(b.NumberOfCopies, 4);
    EXPECT_EQ(b.PageRange, wprPageList);
    EXPECT_EQ(b.PageList, "2-3");
    EXPECT_EQ(b.PageSides, wpsEven);
    EXPECT_TRUE(b.PageMirror);
    EXPECT_EQ(b.PrintTitle, "T");
    EXPECT_FALSE(b.ImprooveQuality);
    EXPECT_FALSE(b.RespectPhysicalMargins);
    TPersistent other;
    EXPECT_THROW(b.Assign(&other), EConvertError);

    // The header switch lives in the text.
    EXPECT_EQ(a.PrintHeaderFooter(), wprNever);
    a.SetPrintHeaderFooter(wprOnAllPages);   // no text: nothing to store
    EXPECT_EQ(a.PrintHeaderFooter(), wprNever);
    b.SetPrintHeaderFooter(wprNotOnFirstPage);
    EXPECT_EQ(text->HeaderFooterInLayout, wprNotOnFirstPage);
    EXPECT_EQ(b.PrintHeaderFooter(), wprNotOnFirstPage);
}

TEST(PrinterEngine, PublishesItsPropertiesInOrder) {
    std::vector<std::string> names;
    for (const TPropertyInfo& p : TWPPrinterEngine::ClassProperties().Properties()) names.push_back(p.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"NumberOfCopies", "PrintTitle", "PageMirror", "PageRange", "PageList",
                                               "PageSides", "PrintHeaderFooter", "ImprooveQuality",
                                               "RespectPhysicalMargins"}));
}
