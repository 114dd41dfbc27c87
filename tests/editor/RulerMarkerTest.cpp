// The ruler's markers and tab-kind selector: placement, drags with the grid and the
// limits, what a drag commits to the edit control, painting, and a shown ruler driven by
// QTest with a screenshot.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QTest>
#include <QVBoxLayout>

#include "tests/editor/RulerFixture.h"

using namespace rulertest;

namespace {

// Checks that a pointer drag on a ruler marker becomes an indent or row border in twips and
// reaches the edit control in the right order. MarkerTest calls the markers' mouse and paint
// methods directly on a ruler that stays hidden; ShownRulerTest sends Qt events to a visible
// window and reads pixels back. In both, SetIndents gives the starting values without logging
// anything, the drag moves the marker, and RulerEditorStub records the calls that follow. The
// expected numbers rest on 96 pixels and 1440 twips to the inch, so 15 twips a pixel, unless a
// test changes the scale.
class MarkerTest : public ::testing::Test {
protected:
    // Stub is declared after Ruler and is therefore destroyed first, while the ruler is still
    // linked to it. The teardown relies on the ruler letting go of an editor that disappears.
    TComponentPtr<TWPRuler> Ruler{TComponent::Create<TWPRuler>(nullptr)};
    RulerEditorStub Stub;
    TWPRuler& R() { return *Ruler; }
    TIndentMarker& M(TIndentMarkerKind k) { return R().Marker(k); }

    // wpUseIntervalls is left out of the options, so a drag follows the pointer pixel by pixel. A
    // test that wants the grid has to add the option itself.
    void SetUp() override {
        R().SetEditor(&Stub);
        R().SetUnits(wrInch);
        R().SetOptions(wrShowTabStops | wpDrawIndentLine);
        // The text runs from pixel 10 to pixel 610. The cell area gets the same bounds, which
        // stands for a cursor outside a table cell.
        R().TextAreaLeft = R().CellAreaLeft = 10;
        R().TextAreaWidth = R().CellAreaWidth = 600;
        R().resize(640, 22);
        // Qt holds back the resize event of a hidden widget until it is shown, so the layout for
        // the new size is asked for by hand.
        R().Resize();
    }

    // A press at (x, y) of the marker, moves of the pointer by each dx (screen pixels,
    // cumulative from the press), and the release.
    void Drag(TIndentMarker& m, std::int32_t x, std::int32_t y, const std::vector<int>& moves, TShiftState shift = 0,
              bool release = true) {
        // Taken once, before the press. The marker moves during the drag, so the fixed point has
        // to be a screen position, not one inside the marker.
        const QPoint start = m.mapToGlobal(QPoint(x, y));
        m.MouseDown(mbLeft, shift, x, y);
        for (int dx : moves) {
            // Converted anew for each move, because the previous move may have shifted the marker
            // and with it the origin of its coordinates.
            const QPoint local = m.mapFromGlobal(QPoint(start.x() + dx, start.y()));
            m.MouseMove(shift | ssLeft, local.x(), local.y());
        }
        // With release false the drag stays open and the test has to send MouseUp itself.
        if (release) {
            const QPoint local = m.mapFromGlobal(QPoint(start.x() + (moves.empty() ? 0 : moves.back()), start.y()));
            m.MouseUp(mbLeft, shift, local.x(), local.y());
        }
    }

    // The division drops the half pixel: a marker 9 wide at 102 has its centre at 102 + 4 = 106.
    std::int32_t Centre(TIndentMarkerKind k) { return M(k).Left() + M(k).Width() / 2; }
};

// isVisibleTo tells whether a child would appear if the ruler were shown. isVisible would be false
// for all of them here, since the ruler itself is hidden.
TEST_F(MarkerTest, CreatedHiddenOrShownInTheirSizes) {
    TComponentPtr<TWPRuler> fresh{TComponent::Create<TWPRuler>(nullptr)};
    const TNewTabkind& sel = fresh->TabKindSelector();
    EXPECT_EQ(sel.geometry(), QRect(0, 1, 17, 17));
    EXPECT_FALSE(sel.isVisibleTo(fresh.get()));
    for (TIndentMarkerKind k : {imLeftBorder, imRightBorder}) {
        EXPECT_EQ(fresh->Marker(k).size(), QSize(8, 17));
        EXPECT_FALSE(fresh->Marker(k).isVisibleTo(fresh.get()));
    }
    for (TIndentMarkerKind k : {imFirstIndent, imLeftIndent, imRightIndent}) {
        EXPECT_TRUE(fresh->Marker(k).isVisibleTo(fresh.get()));
        EXPECT_EQ(fresh->Marker(k).Width(), 9);
        EXPECT_EQ(fresh->Marker(k).MarkerColor, clWindow);
        EXPECT_EQ(fresh->Marker(k).Kind(), k);
    }
}

TEST_F(MarkerTest, PlacedFromTheirValues) {
    struct Case {
        std::int32_t First, Left, Right;
        TIndentMarkerKind Kind;
        QRect Bounds;
    };
    // An indent marker is centred on its position, so its left side lies 4 pixels before it. The
    // first line counts from the left indent: -720 and 1440 give 720 twips, 48 pixels, and 10 + 48
    // - 4 = 54. The right indent counts inwards from 610: 1440 twips give 610 - 96 - 4 = 510.
    const Case cases[] = {
        {0, 1440, 0, imLeftIndent, QRect(102, 9, 9, 13)},
        {-720, 1440, 0, imFirstIndent, QRect(54, 0, 9, 10)},
        {0, 1440, 0, imRightIndent, QRect(606, 9, 9, 9)},
        {0, 0, 1440, imRightIndent, QRect(510, 9, 9, 9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Kind);
        R().SetIndents(c.First, c.Left, c.Right, 0);
        EXPECT_EQ(M(c.Kind).geometry(), c.Bounds);
    }
    // The left indent's centre stands on the first inch's tick.
    R().SetIndents(0, 1440, 0, 0);
    EXPECT_EQ(Centre(imLeftIndent), 10 + 96);
    // Scrolling moves every marker with the scale.
    R().SetXOffset(-30);
    EXPECT_EQ(Centre(imLeftIndent), 76);
    EXPECT_EQ(M(imRightIndent).Left(), 576);

    // Row borders: the left one ends at its position, the right one begins at its position,
    // less the edit control's own paint offset.
    TWPRowRec row;
    row.Left = 720;
    row.Right = 1440;
    // The id that RowList.Add returns goes in as the fourth argument of SetIndents, which is how
    // the ruler finds the row and its borders.
    const int id = Stub.Text->RowList.Add("", &row);
    R().SetXOffset(0);
    Stub.Text->XOffset = 5;
    R().SetIndents(0, 0, 0, id);
    // 720 twips are 48 pixels, so the left bar fills 50 to 58 and touches its position from
    // outside. The right bar starts at 509; the paint offset of 5 shows up in its place alone.
    EXPECT_EQ(M(imLeftBorder).geometry(), QRect(48 - 8 + 10, 1, 8, 17));
    EXPECT_EQ(M(imRightBorder).geometry(), QRect(10 + 600 - 96 - 5, 1, 8, 17));
}

TEST_F(MarkerTest, DragsCommitTheirKindsValues) {
    struct Case {
        const char* Name;
        TIndentMarkerKind Kind;
        std::int32_t First, Left, Right;
        int PressY;
        TShiftState Shift;
        int Move;
        std::string Call;
        std::int32_t FirstAfter, LeftAfter, RightAfter;
    };
    // In the logged call -1000 stands where a drag leaves a value alone. The first line is stored
    // relative to the left indent, so moving the left one alone from 1440 to 720 must raise the
    // first from 0 to 720 to keep it in place. At the page edge the first line starts at -720 +
    // 1440 = 720 twips, so the pair can move left by 720 and no more, although 96 pixels ask for
    // 1440.
    const Case cases[] = {
        {"left alone keeps the first line", imLeftIndent, 0, 1440, 0, 2, 0, -48, "SetIndents(F,720,720,-1000)", 720, 720, 0},
        {"left with Shift moves both", imLeftIndent, 0, 1440, 0, 2, ssShift, -48, "SetIndents(F,-1000,720,-1000)", 0, 720, 0},
        {"left by its box moves both", imLeftIndent, 0, 1440, 0, 12, 0, -48, "SetIndents(F,-1000,720,-1000)", 0, 720, 0},
        {"both stop at the page edge", imLeftIndent, -720, 1440, 0, 12, 0, -96, "SetIndents(F,-1000,720,-1000)", -720, 720, 0},
        {"first line", imFirstIndent, 0, 1440, 0, 2, 0, -48, "SetIndents(F,-720,-1000,-1000)", -720, 1440, 0},
        {"right", imRightIndent, 0, 1440, 0, 2, 0, -48, "SetIndents(F,-1000,-1000,720)", 0, 1440, 720},
        {"left to the right", imLeftIndent, 0, 1440, 0, 2, 0, 24, "SetIndents(F,-360,1800,-1000)", -360, 1800, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The log gathers over all cases, so it is emptied for each one before its drag.
        Stub.Log.clear();
        R().SetIndents(c.First, c.Left, c.Right, 0);
        Drag(M(c.Kind), 4, c.PressY, {c.Move}, c.Shift);
        // The control is asked first, gets the values once and is told of the change last. The
        // whole log is compared, so an extra or misplaced call fails too.
        const std::vector<std::string> want = {"BeforeChange", c.Call, "Change"};
        EXPECT_EQ(Stub.Log, want);
        EXPECT_EQ(M(imFirstIndent).Value(), c.FirstAfter);
        EXPECT_EQ(M(imLeftIndent).Value(), c.LeftAfter);
        EXPECT_EQ(M(imRightIndent).Value(), c.RightAfter);
        EXPECT_FALSE(M(c.Kind).Dragging());
    }
}

TEST_F(MarkerTest, RowBordersDragWithoutAFloor) {
    TWPRowRec row;
    row.Left = 720;
    row.Right = 1440;
    const int id = Stub.Text->RowList.Add("", &row);
    R().SetIndents(0, 0, 0, id);
    // From 720, 96 pixels to the left take off 1440 twips. The step at -48 in between is not
    // committed; just the position at release is.
    Drag(M(imLeftBorder), 4, 4, {-48, -96});
    EXPECT_EQ(M(imLeftBorder).Value(), -720);   // a row may start left of the margin
    // The right border counts inwards from the text's right edge, so a move to the right lowers
    // it: 1440 - 48 * 15 = 720.
    Drag(M(imRightBorder), 4, 4, {48});
    EXPECT_EQ(M(imRightBorder).Value(), 720);
    // 500 pixels would give 720 - 7500, but the right border stops at 0, the right edge of the
    // text.
    Drag(M(imRightBorder), 4, 4, {500});
    EXPECT_EQ(M(imRightBorder).Value(), 0);
    const std::vector<std::string> want = {"Cells(F,-720,-1000)", "Change", "Cells(F,-1000,720)", "Change",
                                           "Cells(F,-1000,0)", "Change"};
    EXPECT_EQ(Stub.Commands(), want);
}

TEST_F(MarkerTest, TheGridHoldsCentresOnQuarterCentimetres) {
    R().SetUnits(wrCentimeter);
    R().SetOptions(R().Options() | wpUseIntervalls);
    // A centimetre is 38 pixels at this scale and a quarter of it is cut down to 9. The positions
    // below depend on that step.
    ASSERT_EQ(R().TickStep, 9);
    R().SetIndents(0, 1440, 0, 0);
    TIndentMarker& m = M(imLeftIndent);
    const std::int32_t start = m.mapToGlobal(QPoint(4, 2)).x();
    // The pointer takes the centre from 106 to 101 and the grid pulls it on to 99 = 11 * 9. That
    // is 89 pixels from the text edge, or 1335 twips, and the first line gets the remaining 105 to
    // stay at 1440.
    Drag(m, 4, 2, {-5}, 0, false);
    EXPECT_EQ(Centre(imLeftIndent), 99);
    EXPECT_EQ(m.Value(), 1335);
    EXPECT_EQ(M(imFirstIndent).Value(), 105);
    // LastX follows the marker after snapping, not the raw pointer: from 106 to 99 is 7 pixels,
    // while the mouse went 5.
    EXPECT_EQ(m.LastX(), start - 7);   // two pixels more than the mouse went
    // The drag is still open, and these offsets go back and forth around the press point. The
    // centre is a multiple of 9 counted from the ruler's own left side, not from the text edge at
    // 10.
    for (int dx : {-9, -13, -2, 4, 17, 30}) {
        const QPoint local = m.mapFromGlobal(QPoint(start + dx, 0));
        m.MouseMove(ssLeft, local.x(), 2);
        EXPECT_EQ(Centre(imLeftIndent) % 9, 0) << dx;
    }
    // Ends the drag that was started above without a release.
    m.MouseUp(mbLeft, 0, 0, 0);
}

TEST_F(MarkerTest, NoIndentGoesBelowZero) {
    R().SetIndents(0, 1440, 0, 0);
    // The right indent starts at 0 and the pointer goes 500 pixels outwards, which would give
    // -7500 twips.
    Drag(M(imRightIndent), 4, 2, {500});
    EXPECT_EQ(M(imRightIndent).Value(), 0);
    Drag(M(imLeftIndent), 4, 2, {-500});
    EXPECT_EQ(M(imLeftIndent).Value(), 0);
    EXPECT_EQ(M(imFirstIndent).Value(), 1440);   // the first line stayed where it was
    // The left indent is 0 by now, so the first line cannot become negative: 1440 - 13500 is held
    // at 0.
    Drag(M(imFirstIndent), 4, 2, {-900});
    EXPECT_EQ(M(imFirstIndent).Value(), 0);
    R().SetIndents(0, 1440, 0, 0);
    // With the left indent back at 1440 the same drag may go down to -1440. The limit applies to
    // the sum of both values, not to the first line alone.
    Drag(M(imFirstIndent), 4, 2, {-900});
    EXPECT_EQ(M(imFirstIndent).Value(), -1440);   // the first line at the page's left edge
}

TEST_F(MarkerTest, GuideLineLivesFromPressToRelease) {
    R().SetIndents(0, 1440, 0, 0);
    TIndentMarker& m = M(imLeftIndent);
    // A press without a move or a release, so that the state in the middle of a drag can be looked
    // at.
    Drag(m, 4, 2, {}, 0, false);
    EXPECT_TRUE(Stub.Text->ShowIndentLine);
    // The line stands at the marker's centre, pixel 4 of 9, and IndentLineX is a screen position.
    EXPECT_EQ(Stub.Text->IndentLineX, m.mapToGlobal(QPoint(4, 0)).x());
    m.MouseUp(mbLeft, 0, 4, 2);
    EXPECT_FALSE(Stub.Text->ShowIndentLine);
    // Releasing without moving applies the unchanged value once.
    const std::vector<std::string> want = {"BeforeChange", "SetIndents(F,0,1440,-1000)", "Change"};
    EXPECT_EQ(Stub.Log, want);
    // The guide line is already off when the values arrive, so the text is not changed with the
    // line still showing.
    EXPECT_EQ(Stub.GuideAtCommit, std::vector<bool>{false});
    EXPECT_GT(Stub.Repaints, 0);

    // Without the option there is no guide line.
    R().SetOptions(wrShowTabStops);
    Drag(m, 4, 2, {}, 0, false);
    EXPECT_FALSE(Stub.Text->ShowIndentLine);
    m.MouseUp(mbLeft, 0, 4, 2);
}

TEST_F(MarkerTest, UpdateAtOnceCommitsEveryStepAndOnceMore) {
    R().SetOptions(R().Options() | wpUpdateAtOnce);
    R().SetIndents(0, 1440, 0, 0);
    // The third move repeats the position of the second and commits nothing. The release still
    // commits, even though 720 has been sent before.
    Drag(M(imRightIndent), 4, 2, {-24, -48, -48});
    // T marks a commit during the drag and F the final one. Change follows the final one alone,
    // while BeforeChange comes ahead of each.
    const std::vector<std::string> want = {"BeforeChange", "SetIndents(T,-1000,-1000,360)",
                                           "BeforeChange", "SetIndents(T,-1000,-1000,720)",
                                           "BeforeChange", "SetIndents(F,-1000,-1000,720)", "Change"};
    EXPECT_EQ(Stub.Log, want);
    // The guide line stays on through the steps of an open drag and goes off before the closing
    // commit.
    EXPECT_EQ(Stub.GuideAtCommit, (std::vector<bool>{true, true, false}));
}

TEST_F(MarkerTest, RefusedOrUnlinkedDragsLeaveTheTextAndReturn) {
    R().SetIndents(0, 1440, 0, 0);
    // A read-only text is still asked through BeforeChange, but no values follow, and both indents
    // and the marker go back to where the press found them.
    Stub.ReadOnly = true;
    Drag(M(imLeftIndent), 4, 2, {-48});
    EXPECT_EQ(Stub.Log, std::vector<std::string>{"BeforeChange"});
    EXPECT_EQ(M(imLeftIndent).Value(), 1440);
    EXPECT_EQ(M(imFirstIndent).Value(), 0);
    EXPECT_EQ(M(imLeftIndent).Left(), 102);
    EXPECT_FALSE(Stub.Text->ShowIndentLine);

    // With wpUpdateAtOnce a refused text is not asked to change either.
    R().SetOptions(R().Options() | wpUpdateAtOnce);
    Stub.Log.clear();
    Drag(M(imRightIndent), 4, 2, {-48});
    // Commands leaves out the BeforeChange entries, so an empty list means that nothing was sent,
    // however often the text was asked.
    EXPECT_EQ(Stub.Commands(), std::vector<std::string>{});
    EXPECT_EQ(M(imRightIndent).Value(), 0);

    // A bare engine: nothing to commit to.
    auto engine = TWPRTFText::Create<TWPRTFTextInput>();
    // Linked to the text alone, the ruler has no edit control to call. The drag has to undo itself
    // and must not leave the guide line on in the engine.
    R().SetEditor(engine.get());
    Drag(M(imLeftIndent), 4, 2, {-48});
    EXPECT_EQ(M(imLeftIndent).Value(), 1440);
    EXPECT_FALSE(engine->ShowIndentLine);
}

TEST_F(MarkerTest, ScaleLimitsOfDrags) {
    R().SetIndents(0, 1440, 0, 0);
    // With a scale of 0 pixels cannot be turned into twips. The drag keeps the value and the
    // release commits it unchanged.
    R().SetScale(0);
    Drag(M(imLeftIndent), 4, 2, {-48});
    EXPECT_EQ(M(imLeftIndent).Value(), 1440);
    EXPECT_EQ(Stub.Commands(), (std::vector<std::string>{"SetIndents(F,0,1440,-1000)", "Change"}));

    // At 10 pixels per inch a pixel is 144 twips: a long drag leaves 16 bits behind.
    R().SetScale(10);
    R().SetIndents(0, 0, 0, 0);
    Stub.Log.clear();
    // 300 pixels * 144 = 43200 twips, above the 32767 of a signed 16-bit number. The first line
    // has to hold the same amount below zero to stay in place.
    Drag(M(imLeftIndent), 4, 2, {300});
    EXPECT_EQ(M(imLeftIndent).Value(), 43200);
    EXPECT_EQ(Stub.Commands(), (std::vector<std::string>{"SetIndents(F,-43200,43200,-1000)", "Change"}));
}

TEST_F(MarkerTest, KeptVisibleMarkersStopAtTheEdgeInGrey) {
    R().SetIndents(0, 1440, 0, 0);
    R().SetXOffset(-400);
    // Without the option a marker may leave the ruler: 102 - 400 = -298.
    EXPECT_LT(M(imLeftIndent).Left(), 0);
    EXPECT_FALSE(M(imLeftIndent).Clipped());
    R().SetOptions(R().Options() | wpKeepMarksVisible);
    R().UpdateMarkers();
    // A clipped marker is only drawn at the edge. Its value is untouched, so it returns to its
    // place once the scroll offset allows it.
    EXPECT_EQ(M(imLeftIndent).Left(), 0);
    EXPECT_TRUE(M(imLeftIndent).Clipped());
    R().SetXOffset(800);
    // Unclipped it would stand at 606 + 800 = 1406; it is held so that its 9 pixels end at the
    // ruler's width of 640.
    EXPECT_EQ(M(imRightIndent).Left(), 640 - 9);
    EXPECT_TRUE(M(imRightIndent).Clipped());
    R().SetXOffset(0);
    EXPECT_FALSE(M(imLeftIndent).Clipped());
}

TEST_F(MarkerTest, MarkersPaintTheirShapes) {
    R().SetIndents(0, 1440, 0, 0);
    TRecordingDevice dev;
    // The recording is emptied for each marker, so an index into the calls below counts from that
    // marker's own first call.
    auto paint = [&](TIndentMarker& m) {
        dev.Clear();
        TCanvas c(dev);
        m.Paint(c);
    };
    using Pts = std::vector<TPoint>;
    paint(M(imLeftIndent));   // 9 x 13
    auto polys = dev.CallsOf(TDrawKind::Polygon);
    ASSERT_EQ(polys.size(), 1u);
    // The corner points lie on the last pixel inside the marker, 8 and 12 for a size of 9 x 13.
    // The tip is at the middle column, which is the position the marker stands for.
    EXPECT_EQ(polys[0].Points, (Pts{{0, 12}, {0, 4}, {4, 0}, {8, 4}, {8, 12}}));
    EXPECT_EQ(polys[0].State.Brush.Color, clWindow);
    EXPECT_EQ(polys[0].State.Pen.Color, clBtnShadow);
    std::vector<std::pair<Segment, int>> lines;
    auto segs = Segments(dev);
    // Four black lines draw the outline over the polygon; the last two, starting at y 8 and y 7,
    // set the box off from the tip. The presses at y 2 and y 12 in the drag tests fall on either
    // side of them.
    ASSERT_EQ(segs.size(), 6u);
    EXPECT_EQ(segs[0].From, (TPoint{0, 4}));
    EXPECT_EQ(segs[3].To, (TPoint{0, 12}));
    EXPECT_EQ(segs[0].Color, clBlack);
    EXPECT_EQ(segs[4].From, (TPoint{0, 8}));
    EXPECT_EQ(segs[4].Color, clWhite);
    EXPECT_EQ(segs[5].From, (TPoint{0, 7}));
    EXPECT_EQ(segs[5].Color, clBtnShadow);

    paint(M(imFirstIndent));   // 9 x 10, a point downwards
    polys = dev.CallsOf(TDrawKind::Polygon);
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(polys[0].Points, (Pts{{0, 1}, {0, 5}, {4, 9}, {8, 5}, {8, 1}}));
    EXPECT_EQ(Segments(dev).size(), 5u);

    paint(M(imRightIndent));   // 9 x 9, no line across
    EXPECT_EQ(dev.CallsOf(TDrawKind::Polygon)[0].Points, (Pts{{0, 8}, {0, 4}, {4, 0}, {8, 4}, {8, 8}}));
    EXPECT_EQ(Segments(dev).size(), 4u);

    // Held at the edge: grey outline and no white line.
    R().SetOptions(R().Options() | wpKeepMarksVisible);
    R().SetXOffset(-400);
    paint(M(imLeftIndent));
    segs = Segments(dev);
    EXPECT_EQ(segs.size(), 4u);
    // Being clipped changes the outline from black to the shadow colour, and with the two inner
    // lines gone the grey is all that is left.
    for (const Segment& s : segs) EXPECT_EQ(s.Color, clBtnShadow);

    // A row border is a raised grey bar.
    TWPRowRec row;
    const int id = Stub.Text->RowList.Add("", &row);
    R().SetIndents(0, 0, 0, id);
    paint(M(imLeftBorder));
    const auto rects = dev.CallsOf(TDrawKind::Rectangle);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].Rect, (TRect{1, 1, 7, 16}));
    EXPECT_EQ(rects[0].State.Brush.Color, clBtnShadow);
    segs = Segments(dev);
    ASSERT_EQ(segs.size(), 4u);
    // White lines come first and shadow lines last, which gives the bar its raised look. The bar
    // keeps one pixel free on each side of its 8 x 17 area.
    EXPECT_EQ(segs[0].From, (TPoint{2, 14}));
    EXPECT_EQ(segs[0].Color, clWhite);
    EXPECT_EQ(segs[3].To, (TPoint{2, 15}));
    EXPECT_EQ(segs[3].Color, clBtnShadow);
}

TEST_F(MarkerTest, SelectorSymbols) {
    R().SetOptions(R().Options() | wrShowTabSelector);
    TRecordingDevice dev;
    using Path = std::vector<std::pair<TPoint, TPoint>>;
    // Inside the frame (17 x 17): r = (5, 5, 12, 12).
    const Path want[] = {
        {{{5, 5}, {5, 12}}, {{5, 12}, {12, 12}}},
        {{{12, 5}, {12, 12}}, {{12, 12}, {5, 12}}},
        {{{8, 7}, {8, 12}}, {{5, 12}, {12, 12}}},
        {{{8, 7}, {8, 12}}, {{5, 12}, {12, 12}}, {{12, 7}, {12, 8}}},
    };
    // SelectedTabKind is set directly and the selector reads it while painting, so no click or
    // update is needed in between.
    for (std::uint8_t kind = 0; kind < 4; ++kind) {
        R().SelectedTabKind = kind;
        dev.Clear();
        TCanvas c(dev);
        R().TabKindSelector().Paint(c);
        Path path;
        // Symbols are drawn with a pen 2 wide. The width filter keeps the lines of the frame out
        // of the path.
        for (const Segment& s : Segments(dev))
            if (s.Width == 2) path.push_back({s.From, s.To});
        EXPECT_EQ(path, want[kind]) << int(kind);
        EXPECT_EQ(dev.CallsOf(TDrawKind::Rectangle).at(0).State.Brush.Color, clBtnFace);
    }
}

// A shown ruler pair over a panel, driven by real mouse events.
class ShownRulerTest : public ::testing::Test {
protected:
    // Members are destroyed from the last to the first, so Stub is gone before Window deletes the
    // rulers, and the linked ruler has to cope with that.
    QWidget Window;
    RulerEditorStub Stub;
    TWPRuler* Ruler = nullptr;
    TWPVertRuler* Vert = nullptr;

    void SetUp() override {
        Window.resize(420, 160);
        auto* column = new QVBoxLayout(&Window);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // Window is the Qt parent of both rulers and deletes them, hence the plain pointers.
        Ruler = TComponent::Create<TWPRuler>(nullptr, &Window);
        Ruler->setFixedHeight(22);
        column->addWidget(Ruler);
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        Vert = TComponent::Create<TWPVertRuler>(nullptr, &Window);
        Vert->setFixedWidth(20);
        row->addWidget(Vert);
        auto* page = new QWidget(&Window);
        page->setAutoFillBackground(true);
        QPalette pal = page->palette();
        pal.setColor(QPalette::Window, Qt::white);
        page->setPalette(pal);
        row->addWidget(page, 1);
        column->addLayout(row, 1);

        Ruler->SetEditor(&Stub);
        Ruler->SetOptions(Ruler->Options() | wrShowTabSelector);
        Ruler->TextAreaLeft = Ruler->CellAreaLeft = 40;
        Ruler->TextAreaWidth = Ruler->CellAreaWidth = 340;
        Stub.Text->CursorPar = Stub.Text->FirstPar;
        TTextHeader& h = Stub.Text->Header;
        const int kinds[] = {0, 1, 2, 3};
        for (int i = 0; i < 4; ++i) {
            // Stops every half inch: 720 twips are 48 pixels, and TabPx holds the pixel
            // counterpart of TabPos. Each of the four slots has another kind.
            h.TabPos[i] = 1440 / 2 * (i + 1);
            h.TabPx[i] = 48 * (i + 1);
            h.TabKind[i] = static_cast<std::uint8_t>(kinds[i]);
        }
        Stub.Text->CursorPar->TabSet = TabBit(0) | TabBit(1) | TabBit(2) | TabBit(3);
        // TabSet makes all four stops appear. Slot 2 is left out of RulerTabSet and is therefore
        // drawn grey instead of black.
        h.RulerTabSet = TabBit(0) | TabBit(1) | TabBit(3);
        Window.show();
        // A fatal failure here ends SetUp, and the test body is then skipped instead of running on
        // a window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
        Ruler->SetIndents(0, 0, 1440, 0);
        // As the component sets it: the page starts 30 pixels down.
        Vert->TextAreaTop = 30;
        Vert->update();
        // Handles the pending repaints before a test sends its first event or takes its picture.
        QApplication::processEvents();
    }
};

TEST_F(ShownRulerTest, ARealDragCommitsOnceAndTheSelectorSteps) {
    TIndentMarker& right = Ruler->Marker(imRightIndent);
    // The pointer's path in screen pixels; each event is given in the marker's coordinates
    // of the moment, since the marker moves under the pointer.
    const QPoint start = right.mapToGlobal(QPoint(4, 4));
    QTest::mousePress(&right, Qt::LeftButton, {}, QPoint(4, 4));
    for (int dx = 4; dx <= 24; dx += 4) QTest::mouseMove(&right, right.mapFromGlobal(start - QPoint(dx, 0)));
    QTest::mouseRelease(&right, Qt::LeftButton, {}, right.mapFromGlobal(start - QPoint(24, 0)));
    // The grid (a quarter centimetre, 9 pixels) takes the centre from 284 onto 252, a little
    // further than the pointer went.
    EXPECT_EQ(right.Left() + right.Width() / 2, 252);
    // The text ends at 40 + 340 = 380, and 380 - 252 = 128 pixels are 1920 twips. The pointer
    // alone would have given 120 pixels, or 1800.
    EXPECT_EQ(Stub.Commands(), (std::vector<std::string>{"SetIndents(F,-1000,-1000,1920)", "Change"}));

    TNewTabkind& sel = Ruler->TabKindSelector();
    std::vector<int> kinds;
    for (int i = 0; i < 4; ++i) {
        QTest::mouseClick(&sel, Qt::LeftButton, {}, QPoint(8, 8));
        kinds.push_back(Ruler->SelectedTabKind);
    }
    // The selector starts at kind 0, so the first click already shows 1 and the fourth wraps round
    // to 0.
    EXPECT_EQ(kinds, (std::vector<int>{1, 2, 3, 0}));

    // A click on the band beyond the selector hands the stop to the edit control.
    Stub.Log.clear();
    // 216 pixels from the text edge, clear of the last stop at 192, so the click adds a stop and
    // does not meet an existing one.
    QTest::mouseClick(Ruler, Qt::LeftButton, {}, QPoint(40 + 192 + 24, 8));
    ASSERT_EQ(Stub.Log.size(), 1u);
    // rfind with position 0 is a test for the beginning of the string. The second argument is left
    // open; false says that the click did not remove a stop.
    EXPECT_EQ(Stub.Log[0].rfind("Tabs(false,", 0), 0u);
}

TEST_F(ShownRulerTest, Screenshot) {
    // grab renders the window with its children into a picture. The coordinates below are widget
    // coordinates, which match the picture at a device pixel ratio of 1.
    const QImage shot = Window.grab().toImage();
    QDir().mkpath(WP_SCREENSHOT_DIR);
    ASSERT_TRUE(shot.save(QString::fromStdString(ScreenshotPath("rulers.png"))));
    // The band, the text column, a highlighted and a grey stop, the selector and a marker.
    EXPECT_EQ(shot.pixel(30, 10), Rgb(clBtnShadow));
    EXPECT_EQ(shot.pixel(60, 6), Rgb(clWindow));
    EXPECT_EQ(shot.pixel(40 + 48, 14), Rgb(clBlack));        // left stop at half an inch
    EXPECT_EQ(shot.pixel(40 + 144, 14), Rgb(clBtnShadow));   // centre stop not in RulerTabSet
    EXPECT_EQ(shot.pixel(8, 8), Rgb(clBtnFace));             // selector face
    const TIndentMarker& left = Ruler->Marker(imLeftIndent);
    // Three pixels above the lower edge lies the marker's box, which is filled in the marker
    // colour inside the outline.
    EXPECT_EQ(shot.pixel(left.Left() + 4, left.Top() + left.Height() - 3), Rgb(clWindow));
    // The vertical ruler's band and its text area.
    EXPECT_EQ(shot.pixel(12, 22 + 16), Rgb(clBtnShadow));
    // The vertical ruler begins 22 pixels down, below the horizontal one. Its text area starts at
    // its own pixel 30, so 16 is still band and 80 is text.
    EXPECT_EQ(shot.pixel(12, 22 + 80), Rgb(clWindow));
}

}  // namespace
