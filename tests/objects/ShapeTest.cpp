// The shape object: its figure per kind and pen width, its background, its change
// notifications and its trip through the object stream.
#include <gtest/gtest.h>

#include "formats/WPRegister.h"
#include "objects/WPEmShape.h"
#include "ObjectTestSupport.h"

using namespace objtest;

namespace {

// Checks how the shape object paints, notifies its text and is stored, using a device that records
// drawing calls instead of showing them. Each FigureCase pairs a shape and pen width with the call
// expected for a 100 x 50 rectangle, and one parameterised test runs them all. The remaining tests
// cover transparency, extreme sizes, repaint notifications and a copy made through the object
// stream. In the painting tests a shape has to be attached to the bench before Paint, which gives
// it its rectangle.
struct FigureCase {
    TShapeType Shape;
    std::int32_t PenWidth;
    TDrawKind Kind;
    TRect Figure;
    TSize Corner;
};

class ShapePaint : public testing::TestWithParam<FigureCase> {};

}  // namespace

TEST_P(ShapePaint, FillsTheBackgroundThenDrawsTheFigureInsideTheRectangle) {
    const FigureCase& c = GetParam();
    PaintBench bench;
    TWPOShape shape;
    shape.SetShape(c.Shape);
    shape.Pen().SetWidth(c.PenWidth);
    shape.Pen().SetColor(clRed);
    shape.Brush().SetColor(clBlue);
    shape.SetColor(clYellow);
    bench.Attach(shape, Rect(0, 0, 100, 50));
    shape.Paint();

    const auto& calls = bench.Device.Calls();
    // The count is asserted because the lines below index both calls. The fill comes first, as it
    // would otherwise cover the figure.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].Kind, TDrawKind::FillRect);
    // The background takes the whole rectangle, even where a square or circle leaves the sides
    // free.
    EXPECT_EQ(calls[0].Rect, Rect(0, 0, 100, 50));
    EXPECT_EQ(calls[0].Color, clYellow);
    EXPECT_EQ(calls[1].Kind, c.Kind);
    EXPECT_EQ(calls[1].Rect, c.Figure);
    EXPECT_EQ(calls[1].State.Pen.Color, clRed);
    EXPECT_EQ(calls[1].State.Brush.Color, clBlue);
    if (c.Kind == TDrawKind::RoundRect) {
        EXPECT_EQ(calls[1].Corner, c.Corner);
    }
}

// Half the pen width, rounded down, is kept free at the left and top, and the figure's extent is
// the rectangle's less the pen width plus 1. A pen of 4 gives a left edge of 2 and a width of 97,
// so the right edge is 99. Squares and circles take the shorter side and are centred: (100 - 50) /
// 2 = 25. The corner is a quarter of the shorter side, rounded down: 50 gives 12 and 47 gives 11.
// A pen of 0 gives the same figure as a pen of 1.
INSTANTIATE_TEST_SUITE_P(
    KindsAndPens, ShapePaint,
    testing::Values(FigureCase{stRectangle, 1, TDrawKind::Rectangle, Rect(0, 0, 100, 50), {}},
                    FigureCase{stSquare, 1, TDrawKind::Rectangle, Rect(25, 0, 75, 50), {}},
                    FigureCase{stCircle, 1, TDrawKind::Ellipse, Rect(25, 0, 75, 50), {}},
                    FigureCase{stEllipse, 1, TDrawKind::Ellipse, Rect(0, 0, 100, 50), {}},
                    FigureCase{stRoundSquare, 1, TDrawKind::RoundRect, Rect(25, 0, 75, 50), {12, 12}},
                    FigureCase{stRoundRect, 1, TDrawKind::RoundRect, Rect(0, 0, 100, 50), {12, 12}},
                    FigureCase{stRectangle, 3, TDrawKind::Rectangle, Rect(1, 1, 99, 49), {}},
                    FigureCase{stSquare, 3, TDrawKind::Rectangle, Rect(26, 1, 74, 49), {}},
                    FigureCase{stRoundRect, 4, TDrawKind::RoundRect, Rect(2, 2, 99, 49), {11, 11}},
                    FigureCase{stRectangle, 0, TDrawKind::Rectangle, Rect(0, 0, 100, 50), {}}));

TEST(Shape, TransparentDrawsOnlyTheFigure) {
    PaintBench bench;
    TWPOShape shape;
    shape.SetTransparent(true);
    shape.Brush().SetStyle(bsClear);
    bench.Attach(shape, Rect(10, 10, 40, 20));
    shape.Paint();
    const auto& calls = bench.Device.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Kind, TDrawKind::Rectangle);
    EXPECT_EQ(calls[0].State.Brush.Style, bsClear);
}

TEST(Shape, DegenerateRectanglesAndPensPaintWithoutFault) {
    for (const TRect r : {Rect(0, 0, 0, 0), Rect(5, 5, 6, 6), Rect(0, 0, 3, 300)}) {
        // The widest pens exceed every rectangle here, so the space left for the figure would be
        // negative. The round square brings in both the centring and the corner size. Drawing
        // nothing is allowed, drawing twice is not.
        for (const std::int32_t pen : {0, 1, 50, 1000000}) {
            PaintBench bench;
            TWPOShape shape;
            shape.SetShape(stRoundSquare);
            shape.Pen().SetWidth(pen);
            bench.Attach(shape, r);
            shape.Paint();
            EXPECT_LE(bench.Device.CallsOf(TDrawKind::RoundRect).size(), 1u);
        }
    }
}

TEST(Shape, ChangesNotifyTheTextExceptSettingTheSameShape) {
    PlacingText text;
    TWPOShape shape;
    shape.Text = &text;
    // A new shape is already a rectangle, so this changes nothing and must not cause a repaint.
    shape.SetShape(stRectangle);
    EXPECT_EQ(text.Repaints.size(), 0u);
    shape.SetShape(stCircle);
    EXPECT_EQ(text.Repaints.size(), 1u);
    shape.SetTransparent(false);
    shape.SetTransparent(false);
    // Unlike the shape kind, Transparent notifies even when the value stays the same: one repaint
    // from before and two from here make three.
    EXPECT_EQ(text.Repaints.size(), 3u);
    shape.Pen().SetWidth(4);
    shape.Brush().SetColor(clRed);
    // Changes to the pen and brush reach the text through the shape that owns them, one repaint
    // each.
    EXPECT_EQ(text.Repaints.size(), 5u);
}

TEST(Shape, TravelsThroughTheObjectStream) {
    WPRegisterAllClasses();
    TWPOShape shape;
    shape.SetShape(stRoundSquare);
    shape.SetTransparent(true);
    shape.SetColor(clLime);
    shape.Pen().SetWidth(3);
    shape.Pen().SetColor(clNavy);
    shape.Pen().SetStyle(psDot);
    shape.Brush().SetStyle(bsClear);
    shape.Brush().SetColor(clRed);
    auto copy = cloned(shape);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Shape(), stRoundSquare);
    EXPECT_TRUE(copy->Transparent());
    EXPECT_EQ(copy->Color(), clLime);
    EXPECT_EQ(copy->Pen().Width(), 3);
    EXPECT_EQ(copy->Pen().Color(), clNavy);
    EXPECT_EQ(copy->Pen().Style(), psDot);
    EXPECT_EQ(copy->Brush().Style(), bsClear);
    EXPECT_EQ(copy->Brush().Color(), clRed);
    // A default shape stores none of its own properties.
    TWPOShape plain;
    // Enumeration values are stored by name, so a text search is enough. The last check finds the
    // other shape's name in the same way, which shows that the search would notice a stored value.
    EXPECT_EQ(saved(plain).find("stRectangle"), std::string::npos);
    EXPECT_EQ(saved(plain).find("Transparent"), std::string::npos);
    EXPECT_NE(saved(shape).find("stRoundSquare"), std::string::npos);
}
