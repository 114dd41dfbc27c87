// The horizontal and vertical rulers: defaults, scale, setters, geometry, what they paint
// on the recording device, tab clicks and their links to the edit control.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

#include "platform/core/Screen.h"
#include "tests/editor/RulerFixture.h"

using namespace rulertest;

namespace {

// Checks the rulers' arithmetic and what they draw, mostly without showing a window. A test places
// the text column with Column, paints with PaintOn into the recording device, and picks ticks,
// numbers or tab stops out of the recorded calls by colour, pen width and position. RulerTest
// works on a ruler without an editor, RulerLinkedTest links one to a logging stub for tab clicks
// and row borders, and VertRulerTest paints the vertical ruler on a canvas of its own. Since all
// helpers read the same recording, they describe the latest painting.
class RulerTest : public ::testing::Test {
protected:
    TComponentPtr<TWPRuler> Ruler{TComponent::Create<TWPRuler>(nullptr)};
    TRecordingDevice Dev;

    TWPRuler& R() { return *Ruler; }

    // The text column and the cell area at left .. left + width.
    void Column(std::int32_t left, std::int32_t width) {
        // Both areas get the same bounds, so no cell edges are drawn unless a test changes the
        // cell area afterwards.
        R().TextAreaLeft = R().CellAreaLeft = left;
        R().TextAreaWidth = R().CellAreaWidth = width;
        // The areas are plain fields and assigning them moves nothing, so the markers are placed
        // again here.
        R().UpdateMarkers();
    }

    // Black vertical ticks as (x, reach).
    std::set<std::pair<int, int>> VerticalTicks() {
        std::set<std::pair<int, int>> out;
        // Tab stops drop out by their pen width of 2, and the edges of a cell because they start
        // at y 4, the top of the band. A tick from y 7 to y 13 is kept with a reach of 3.
        for (const Segment& s : Segments(Dev))
            if (s.From.X == s.To.X && s.Color == clBlack && s.Width == 1 && s.From.Y != 4)
                out.insert({s.From.X, (s.To.Y - s.From.Y) / 2});
        return out;
    }

    // Keeps the drawing order, which the scrolled test depends on, and the left side of each text,
    // not its centre.
    std::vector<std::pair<std::string, int>> Texts() {
        std::vector<std::pair<std::string, int>> out;
        for (const TDrawCall& c : Dev.CallsOf(TDrawKind::Text)) out.push_back({c.Text, c.Origin.X});
        return out;
    }
};

TEST_F(RulerTest, DefaultsOfBothRulers) {
    EXPECT_EQ(R().width(), 200);
    EXPECT_EQ(R().height(), 22);
    EXPECT_EQ(R().Font().Name(), "Arial");
    EXPECT_EQ(R().Font().Size(), 8);
    EXPECT_EQ(R().InnerBorder(), 6);
    EXPECT_EQ(R().Scale(), 96);
    EXPECT_EQ(R().DrawOptions(), 3);
    EXPECT_EQ(R().Options(), 22);
    EXPECT_EQ(R().Units(), wrCentimeter);
    EXPECT_EQ(R().MarkerWidth(), 9);
    EXPECT_EQ(R().SelectedTabKind, 0);
    EXPECT_EQ(R().ColorTabStop(), clBlack);
    EXPECT_EQ(R().ColorRuler(), clBtnShadow);
    EXPECT_EQ(R().ColorTextArea(), clWindow);
    EXPECT_EQ(R().ColorLabel(), clBlack);
    EXPECT_EQ(R().ColorMarker(), clWindow);
    EXPECT_EQ(R().XOffset(), 0);

    // The screen resolution is global. It is raised just while the vertical ruler is created and
    // put back at once, so later tests still start from 96. The ruler takes its scale at creation
    // and keeps 120.
    Screen().PixelsPerInch = 120;
    TComponentPtr<TWPVertRuler> v{TComponent::Create<TWPVertRuler>(nullptr)};
    Screen().PixelsPerInch = 96;
    EXPECT_EQ(v->width(), 20);
    EXPECT_EQ(v->height(), 100);
    EXPECT_EQ(v->DrawOptions(), 3);
    EXPECT_EQ(v->Scale(), 120);
    EXPECT_EQ(v->Units(), wrCentimeter);
}

TEST_F(RulerTest, UnitAndTickStepFollowScaleAndUnits) {
    struct Case {
        std::int32_t Scale;
        TWPRulerUnit Units;
        std::int32_t Unit, Step;
    };
    // The unit is rounded and the step is a quarter of it, cut down: 96 / 2.54 = 37.8 becomes 38,
    // and 38 / 4 = 9.5 becomes 9. At 144 the same way gives 57 and 14. A scale of 0 yields 0 for
    // both.
    const Case cases[] = {
        {96, wrCentimeter, 38, 9}, {96, wrInch, 96, 24}, {10, wrInch, 10, 2}, {144, wrCentimeter, 57, 14}, {0, wrInch, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Scale);
        R().SetUnits(c.Units);
        R().SetScale(c.Scale);
        EXPECT_EQ(R().UnitPixels(), c.Unit);
        EXPECT_EQ(R().TickStep, c.Step);
    }
}

TEST_F(RulerTest, SettersClampAndCouple) {
    R().SetXOffset(40000);
    EXPECT_EQ(R().XOffset(), 30000);
    R().SetXOffset(-40000);
    EXPECT_EQ(R().XOffset(), -30000);
    R().SetInnerBorder(1);
    EXPECT_EQ(R().InnerBorder(), 3);
    // The band ends above the inner border: 22 - 3 = 19. The setter updates it at once, without a
    // call to Resize.
    EXPECT_EQ(R().BandBottom, 19);

    R().SetColorTextArea(clYellow);
    // The label colour follows the text area so that numbers stay readable: black on yellow, white
    // on black.
    EXPECT_EQ(R().ColorLabel(), clBlack);
    R().SetColorTextArea(clBlack);
    EXPECT_EQ(R().ColorLabel(), clWhite);

    R().SetOptions(R().Options() | wrShowTabSelector);
    EXPECT_TRUE(R().TabKindSelector().isVisibleTo(&R()));
    // The options are replaced as a whole, so leaving the selector's flag out hides it again.
    R().SetOptions(wrShowTabStops);
    EXPECT_FALSE(R().TabKindSelector().isVisibleTo(&R()));

    R().SetMarkerWidth(11);
    EXPECT_EQ(R().Marker(imFirstIndent).Width(), 11);
    EXPECT_EQ(R().Marker(imRightIndent).Width(), 11);
    // Width and colour set on the ruler apply to the indent markers. The row borders keep their 8
    // pixels and their own colour.
    EXPECT_EQ(R().Marker(imLeftBorder).Width(), 8);
    R().SetColorMarker(clRed);
    EXPECT_EQ(R().Marker(imRightIndent).MarkerColor, clRed);
    EXPECT_EQ(R().Marker(imRightBorder).MarkerColor, clWindow);
}

TEST_F(RulerTest, GeometryAfterResize) {
    // The height of 22 less the inner border of 6.
    EXPECT_EQ(R().BandBottom, 16);
    EXPECT_EQ(R().TabKindSelector().width(), 17);
    EXPECT_EQ(R().TabKindSelector().height(), 17);
    EXPECT_EQ(R().TextAreaLeft, 4);
    EXPECT_EQ(R().TextAreaWidth, 768);
    EXPECT_EQ(R().CellAreaLeft, 0);
    EXPECT_EQ(R().CellAreaWidth, 768);
    // A text column set by the component is kept.
    Column(30, 500);
    R().resize(300, 30);
    // The hidden ruler gets no resize event from Qt yet, so the layout is run by hand. Band and
    // selector follow the new height, 30 - 6 = 24 and 30 - 5 = 25, while the width given by Column
    // must survive.
    R().Resize();
    EXPECT_EQ(R().TextAreaWidth, 500);
    EXPECT_EQ(R().BandBottom, 24);
    EXPECT_EQ(R().TabKindSelector().width(), 25);

    TComponentPtr<TWPVertRuler> v{TComponent::Create<TWPVertRuler>(nullptr)};
    EXPECT_EQ(v->TextAreaTop, 1);
    EXPECT_EQ(v->TextAreaHeight, 98);
    EXPECT_EQ(v->BandRight, 15);
}

TEST_F(RulerTest, InchTicksFromTheTextEdgeWithoutNumbers) {
    R().SetUnits(wrInch);
    // Replaces the default options, which also turns the numbers off. The ticks on whole inches
    // are then drawn and can be checked.
    R().SetDrawOptions(wrShowLines);
    Column(10, 600);
    PaintOn(R(), Dev);
    // One tick every 24 pixels from the text edge at 10. The reach is 3 on the inch, 2 on the half
    // and 1 on the quarters; the next tick, at 202, would lie beyond the ruler's 200 pixels.
    const std::set<std::pair<int, int>> want = {{10, 3}, {34, 1}, {58, 2}, {82, 1}, {106, 3}, {130, 1}, {154, 2}, {178, 1}};
    EXPECT_EQ(VerticalTicks(), want);
    // Each tick is centred on the middle line.
    for (const Segment& s : Segments(Dev))
        if (s.From.X == 58 && s.Color == clBlack) {
            EXPECT_EQ(s.From.Y + s.To.Y, 20);
        }
    EXPECT_TRUE(Dev.CallsOf(TDrawKind::Text).empty());

    // The band and the text column.
    const auto fills = Dev.CallsOf(TDrawKind::FillRect);
    ASSERT_GE(fills.size(), 3u);
    // The band leaves one pixel free at each end. The text column is filled up to 610 although the
    // ruler is just 200 wide, so the recorded rectangle is not cut to the widget.
    EXPECT_EQ(fills[1].Rect, (TRect{1, 4, 199, 16}));
    EXPECT_EQ(fills[1].Color, clBtnShadow);
    EXPECT_EQ(fills[2].Rect, (TRect{10, 4, 610, 16}));
    EXPECT_EQ(fills[2].Color, clWindow);
}

TEST_F(RulerTest, CentimetreNumbersTakeTheUnitTicksPlace) {
    Column(10, 600);
    PaintOn(R(), Dev);
    const std::set<std::pair<int, int>> ticks = VerticalTicks();
    // Reach 3 belongs to whole units, and there a number is drawn instead.
    for (const auto& t : ticks) EXPECT_NE(t.second, 3) << t.first;
    EXPECT_TRUE(ticks.count({19, 1}));
    // Each tick is worked out from its unit, not by adding up steps of 9: half of 38 is 19, so the
    // tick stands at 29 and not at 28. Rounding errors therefore do not build up along the scale.
    EXPECT_TRUE(ticks.count({29, 2}));
    EXPECT_TRUE(ticks.count({38, 1}));
    EXPECT_TRUE(ticks.count({48 + 9, 1}));
    // Numbers start 4 pixels before their unit: 10 + 38 - 4 = 44 for the 1. The 5 would begin at
    // 196 and does not fit into 200 pixels.
    const std::vector<std::pair<std::string, int>> want = {{"0", 6}, {"1", 44}, {"2", 82}, {"3", 120}, {"4", 158}};
    EXPECT_EQ(Texts(), want);
    const TDrawCall text = Dev.CallsOf(TDrawKind::Text).front();
    EXPECT_EQ(text.State.Font.Name, "Arial");
    EXPECT_EQ(text.State.Font.Height, -11);
    EXPECT_EQ(text.State.TextColor, clBlack);
    EXPECT_EQ(text.Origin.Y, 1 + 13);   // mid - 1 - TextHeight / 2, on the base line
}

TEST_F(RulerTest, ScrolledScaleCountsOutwardsFromTheShiftedZero) {
    Column(10, 600);
    R().SetXOffset(-100);
    PaintOn(R(), Dev);
    // Zero lies at -90: the numbers that fit are 3 .. 7.
    std::string shown;
    for (const auto& t : Texts()) shown += t.first;
    EXPECT_EQ(shown, "34567");
    // Number 3 belongs at -90 + 3 * 38 = 24 and starts 4 pixels earlier.
    EXPECT_EQ(Texts().front().second, 20);

    // Scrolled the other way, the numbers left of zero count 1, 2, ... outwards.
    R().SetXOffset(90);
    PaintOn(R(), Dev);
    const auto texts = Texts();
    ASSERT_GE(texts.size(), 3u);
    // Zero now lies at 100. The side left of it is drawn first, from the inside out: 1 at 100 - 38
    // - 4 = 58 and 2 at 20, and after that the scale begins with 0 at 96.
    EXPECT_EQ(texts[0], (std::pair<std::string, int>{"1", 58}));
    EXPECT_EQ(texts[1], (std::pair<std::string, int>{"2", 20}));
    EXPECT_EQ(texts[2], (std::pair<std::string, int>{"0", 96}));
}

TEST_F(RulerTest, ThreeDLinesOnRequest) {
    R().SetDrawOptions(wrShow3DLines);
    Column(10, 600);
    PaintOn(R(), Dev);
    std::vector<std::tuple<int, TColor>> rows;
    for (const Segment& s : Segments(Dev))
        if (s.From.Y == s.To.Y && s.From.X == 1 && s.To.X == 199) rows.push_back({s.From.Y, s.Color});
    // Three lines lie above the band, which starts at y 4, and three from its lower edge at 16,
    // each time from light to dark. They run from 1 to 199 like the band itself.
    const std::vector<std::tuple<int, TColor>> want = {{1, clWhite}, {2, clBtnShadow}, {3, clBlack},
                                                       {16, clWhite}, {17, clBtnShadow}, {18, clBlack}};
    EXPECT_EQ(rows, want);
}

class RulerLinkedTest : public RulerTest {
protected:
    RulerEditorStub Stub;
    void SetUp() override {
        R().SetEditor(&Stub);
        // The stops shown are those of the paragraph with the cursor, so the tests need one to be
        // set.
        Stub.Text->CursorPar = Stub.Text->FirstPar;
    }
    TTextHeader& H() { return Stub.Text->Header; }
};

TEST_F(RulerLinkedTest, TabStopsOfTheParagraphInTheirKinds) {
    Column(10, 600);
    struct Case {
        int Kind;
        std::vector<std::pair<TPoint, TPoint>> Path;
    };
    // 96 pixels from the text edge at 10 put the stem at 106. The foot points right for kind 0,
    // left for kind 1 and both ways for kind 2; kind 3 adds a dot beside the stem.
    const Case cases[] = {
        {0, {{{106, 12}, {106, 16}}, {{106, 16}, {110, 16}}}},
        {1, {{{106, 12}, {106, 16}}, {{106, 16}, {102, 16}}}},
        {2, {{{106, 12}, {106, 16}}, {{102, 16}, {110, 16}}}},
        {3, {{{106, 12}, {106, 16}}, {{102, 16}, {110, 16}}, {{109, 12}, {110, 13}}}},
    };
    // Slot 3 is used, not slot 0, so that a mix-up between the slot and the kind or the drawing
    // order would show.
    H().TabPos[3] = 1440;
    H().TabPx[3] = 96;
    Stub.Text->CursorPar->TabSet = TabBit(3);
    for (const Case& c : cases) {
        for (const bool highlighted : {true, false}) {
            // The trace number holds both loop values: 21 is kind 2 highlighted, 20 the same kind
            // in grey.
            SCOPED_TRACE(c.Kind * 10 + highlighted);
            H().TabKind[3] = static_cast<std::uint8_t>(c.Kind);
            // RulerTabSet decides the colour alone. Whether a stop appears at all depends on the
            // paragraph's TabSet, which stays the same here.
            H().RulerTabSet = highlighted ? TabBit(3) : 0;
            PaintOn(R(), Dev);
            std::vector<std::pair<TPoint, TPoint>> path;
            for (const Segment& s : Segments(Dev)) {
                if (s.Width != 2) continue;
                EXPECT_EQ(s.Color, highlighted ? clBlack : clBtnShadow);
                path.push_back({s.From, s.To});
            }
            EXPECT_EQ(path, c.Path);
        }
    }
    // Stops the paragraph does not use, and a locked text, show nothing.
    Stub.Text->CursorPar->TabSet = TabBit(4);
    PaintOn(R(), Dev);
    for (const Segment& s : Segments(Dev)) EXPECT_NE(s.Width, 2);
    Stub.Text->CursorPar->TabSet = TabBit(3);
    Stub.Text->UpdateLock = true;
    PaintOn(R(), Dev);
    for (const Segment& s : Segments(Dev)) EXPECT_NE(s.Width, 2);
    Stub.Text->UpdateLock = false;
    // Without wrShowTabStops the stops vanish even though the text is unlocked and the paragraph
    // uses them.
    R().SetOptions(0);
    PaintOn(R(), Dev);
    for (const Segment& s : Segments(Dev)) EXPECT_NE(s.Width, 2);
}

TEST_F(RulerLinkedTest, CellEdgesOnlyInsideACell) {
    Column(10, 600);
    auto edges = [&] {
        std::vector<std::pair<int, TColor>> out;
        // Edges are told from ticks by their length: they fill the band from y 4 to y 16.
        for (const Segment& s : Segments(Dev))
            if (s.From.X == s.To.X && s.From.Y == 4 && s.To.Y == 16) out.push_back({s.From.X, s.Color});
        return out;
    };
    PaintOn(R(), Dev);
    // Column made the cell area equal to the text column, which counts as being outside a cell.
    EXPECT_TRUE(edges().empty());
    R().CellAreaLeft = 50;
    R().CellAreaWidth = 100;
    PaintOn(R(), Dev);
    // Each edge is four lines wide. The left one ends on the cell's first pixel, 47 to 50, and the
    // right one starts at its end, 150 to 153.
    const std::vector<std::pair<int, TColor>> want = {{47, clBlack},      {48, clBtnFace}, {49, clBtnFace}, {50, clWhite},
                                                      {150, clBtnShadow}, {151, clBtnFace}, {152, clBtnFace}, {153, clBlack}};
    EXPECT_EQ(edges(), want);
    // The band over the cell.
    const auto fills = Dev.CallsOf(TDrawKind::FillRect);
    EXPECT_EQ(fills[2].Rect, (TRect{50, 4, 150, 16}));
}

TEST_F(RulerLinkedTest, ClicksAddAndRemoveStops) {
    // Centimetres with rounding on: a click is moved to the rounding grid before it is stored, so
    // the positions below differ from the plain 15 twips a pixel.
    H().UsedUnit = UnitCm;
    H().RoundTabs = true;
    // With the column at 0 the click position is also the distance from the text edge.
    Column(0, 600);
    R().AddOrToggleTab(0);      // at the text's edge
    R().AddOrToggleTab(3);      // 45 twips round onto 0: no stop
    R().AddOrToggleTab(96);     // one inch: a stop, rounded onto the centimetre grid
    // 96 pixels are 1440 twips, and rounding brings them to 1410. The ruler writes position and
    // kind into the header itself; the stub merely logs the call.
    EXPECT_EQ(H().TabPos[0], 1410);
    EXPECT_EQ(H().TabKind[0], 0);
    // The stub does not mark the new stop as belonging to the paragraph, so the test does. This
    // bit turns the next click on the same place from adding into removing.
    H().RulerTabSet = TabBit(0);
    R().AddOrToggleTab(96);     // the paragraph's stop: removed
    H().RulerTabSet = 0;
    R().AddOrToggleTab(96);     // a stop drawn grey (a cell's): handed on to be added
    // The first argument is true for removing. The second is 0 when no stop results, 1 for slot 0
    // and 2 for slot 1. The control is called even for the clicks that give no stop.
    const std::vector<std::string> want = {"Tabs(false,0)", "Tabs(false,0)", "Tabs(false,1)", "Tabs(true,1)", "Tabs(false,1)"};
    EXPECT_EQ(Stub.Log, want);
    // Clicking three times on the same place found slot 0 again each time and did not use up
    // another slot.
    for (int i = 1; i < WPTabCount; ++i) EXPECT_EQ(H().TabPos[i], 0) << i;

    // The selected kind, and a click inside a cell measured from the cell's edge.
    R().SelectedTabKind = 2;
    R().CellAreaLeft = 200;
    Stub.Log.clear();
    R().AddOrToggleTab(200 + 192);
    EXPECT_EQ(Stub.Log, std::vector<std::string>{"Tabs(false,2)"});
    // 392 - 200 = 192 pixels are 2880 twips, rounded to 2820. Measured from the text column at 0
    // the stop would be far beyond that.
    EXPECT_EQ(H().TabPos[1], 2820);
    EXPECT_EQ(H().TabKind[1], 2);
    // A real press on the ruler goes the same way.
    Stub.Log.clear();
    // Pixel 10 lies left of the cell area at 200, so the press gives no stop but is still passed
    // on.
    R().MouseDown(mbLeft, 0, 10, 5);
    EXPECT_EQ(Stub.Log, std::vector<std::string>{"Tabs(false,0)"});
}

TEST_F(RulerLinkedTest, RowBordersShownForAKnownRow) {
    TWPRowRec row;
    row.Left = 720;
    row.Right = 1440;
    const int id = Stub.Text->RowList.Add("", &row);
    Column(10, 600);
    R().SetIndents(0, 0, 0, id);
    EXPECT_TRUE(R().Marker(imLeftBorder).isVisibleTo(&R()));
    EXPECT_TRUE(R().Marker(imRightBorder).isVisibleTo(&R()));
    EXPECT_EQ(R().Marker(imLeftBorder).Value(), 720);
    EXPECT_EQ(R().Marker(imRightBorder).Value(), 1440);
    // An id that the row list does not know hides the borders, just like no row at all.
    R().SetIndents(0, 0, 0, id + 17);
    EXPECT_FALSE(R().Marker(imLeftBorder).isVisibleTo(&R()));
    EXPECT_FALSE(R().Marker(imRightBorder).isVisibleTo(&R()));
    // Brings the borders back first; otherwise they would be hidden already and the id 0 that
    // follows would prove nothing.
    R().SetIndents(0, 0, 0, id);
    R().SetIndents(0, 0, 0, 0);
    EXPECT_FALSE(R().Marker(imLeftBorder).isVisibleTo(&R()));
}

TEST_F(RulerLinkedTest, TheEditorGoingDetachesTheRuler) {
    // Allocated by hand so that it can be deleted while the ruler is still linked to it. It also
    // replaces the stub from SetUp.
    auto* other = new RulerEditorStub;
    R().SetEditor(other);
    EXPECT_EQ(R().Editor(), other);
    EXPECT_EQ(R().Engine(), other->Text.get());
    delete other;
    // All three accessors have to return null afterwards, since a pointer kept anywhere would be
    // used by the next click or painting.
    EXPECT_EQ(R().Editor(), nullptr);
    EXPECT_EQ(R().Engine(), nullptr);
    EXPECT_EQ(R().Header(), nullptr);
    R().AddOrToggleTab(96);   // nothing to call
    PaintOn(R(), Dev);
    EXPECT_FALSE(Dev.Calls().empty());
}

TEST_F(RulerTest, WithoutLinksTheScaleIsPaintedAndClicksDoNothing) {
    auto engine = TWPRTFText::Create<TWPRTFTextInput>();
    engine->CursorPar = engine->FirstPar;
    engine->Header.TabPos[0] = 1440;
    engine->Header.TabPx[0] = 96;
    engine->CursorPar->TabSet = TabBit(0);
    for (const bool bare : {false, true}) {
        SCOPED_TRACE(bare);
        // The first round runs without a link and the second with the engine. The order matters,
        // because the link stays in place for the checks after the loop.
        if (bare) R().SetEditor(engine.get());
        Column(10, 600);
        PaintOn(R(), Dev);
        EXPECT_FALSE(Dev.CallsOf(TDrawKind::Text).empty());
        R().AddOrToggleTab(200);
        for (int i = 1; i < WPTabCount; ++i) EXPECT_EQ(engine->Header.TabPos[i], 0);
        // No row with this id is known in either round, so asking for its borders must leave them
        // hidden.
        R().SetIndents(0, 0, 0, 1);
        EXPECT_FALSE(R().Marker(imLeftBorder).isVisibleTo(&R()));
    }
    // A bare engine's stops are shown: the ruler reads the text, it cannot change it.
    bool wide = false;
    // The recording still holds the second round, painted with the engine linked. A pen width of 2
    // marks a tab stop.
    for (const Segment& s : Segments(Dev)) wide = wide || s.Width == 2;
    EXPECT_TRUE(wide);
    EXPECT_EQ(R().Editor(), nullptr);
    // Linking an engine by itself sets neither the edit control nor the header, although painting
    // finds the stops.
    EXPECT_EQ(R().Header(), nullptr);
}

TEST(VertRulerTest, TicksAndTurnedNumbersDownTheBand) {
    TComponentPtr<TWPVertRuler> v{TComponent::Create<TWPVertRuler>(nullptr)};
    TRecordingDevice dev;
    TCanvas c(dev);
    v->Paint(c);
    std::set<std::pair<int, int>> ticks;
    for (const Segment& s : Segments(dev))
        if (s.From.Y == s.To.Y && s.Color == clBlack) {
            EXPECT_EQ(s.From.X + s.To.X, 18);   // centred on mid = 9
            ticks.insert({s.From.Y, (s.To.X - s.From.X) / 2});
        }
    // The text area begins at pixel 1 and a centimetre is 38 pixels, so the quarters lie at 1 + 9,
    // 1 + 19 and 1 + 28. The gaps at 39 and 77 are the whole centimetres, where numbers stand in
    // for ticks.
    const std::set<std::pair<int, int>> want = {{10, 1}, {20, 2}, {29, 1}, {48, 1}, {58, 2}, {67, 1}, {86, 1}, {96, 2}};
    EXPECT_EQ(ticks, want);
    const auto texts = dev.CallsOf(TDrawKind::Text);
    std::string shown;
    for (const TDrawCall& t : texts) {
        shown += t.Text;
        // Orientation counts in tenths of a degree, so 900 is a quarter turn.
        EXPECT_EQ(t.State.Font.Orientation, 900);
        EXPECT_EQ(t.State.Font.Height, -10);
        EXPECT_EQ(t.State.Font.Name, "Arial");
        EXPECT_GT(t.Origin.X, 4);   // the body lies right of x = 4
    }
    // The digits are joined in drawing order, which has 1 and 2 once ahead of the 0 and once after
    // it. Their places down the band are not compared.
    EXPECT_EQ(shown, "12012");
    // The turned font is set on the caller's canvas, so painting has to put the orientation back,
    // or later texts on that canvas would be turned as well.
    EXPECT_EQ(c.Font().Orientation(), 0);
    const auto fills = dev.CallsOf(TDrawKind::FillRect);
    ASSERT_GE(fills.size(), 3u);
    // The band fills the whole height between x 4 and 15. The text area lies over it from 1 to 1 +
    // 98 = 99, leaving a pixel of band at both ends.
    EXPECT_EQ(fills[1].Rect, (TRect{4, 0, 15, 100}));
    EXPECT_EQ(fills[2].Rect, (TRect{4, 1, 15, 99}));
}

}  // namespace
