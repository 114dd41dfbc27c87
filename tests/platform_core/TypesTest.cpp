/*
 * Pins the conventions of the basic value types: colours as numbers with blue in the high byte,
 * system colours that resolve to plain ones, and rectangles whose right and bottom edges lie
 * outside. Name lookups return whether they succeeded and hand the result back through their
 * second argument.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Types.h"

TEST(Types, ColoursKeepRedInTheLowByteAndSystemColoursResolveToFixedValues) {
    EXPECT_EQ(RGB(0x12, 0x34, 0x56), 0x563412);
    EXPECT_EQ(GetRValue(clRed), 255);
    EXPECT_EQ(GetBValue(clNavy), 0x80);
    struct Case { TColor c; TColor rgb; };
    // The last two are plain colours already and must pass through unchanged.
    const Case cases[] = {
        {clWindow, clWhite}, {clHighlight, 0x800000}, {clHighlightText, clWhite}, {clBtnShadow, 0x808080},
        {clBtnFace, 0xC0C0C0}, {clWindowText, clBlack}, {clRed, clRed}, {0x123456, 0x123456},
    };
    for (const Case& c : cases) EXPECT_EQ(ColorToRGB(c.c), c.rgb) << std::hex << c.c;
}

TEST(Types, ColourNamesBothWays) {
    struct Case { TColor c; const char* name; };
    const Case cases[] = {{clRed, "clRed"}, {clWindow, "clWindow"}, {clNone, "clNone"}, {clInfoBk, "clInfoBk"}};
    for (const Case& c : cases) {
        std::string name;
        ASSERT_TRUE(ColorToIdent(c.c, name));
        EXPECT_EQ(name, c.name);
        TColor back = 0;
        ASSERT_TRUE(IdentToColor(name, back));
        EXPECT_EQ(back, c.c);
    }
    TColor c = 0;
    // Names are matched without regard to case.
    EXPECT_TRUE(IdentToColor("CLWINDOW", c));
    EXPECT_EQ(c, clWindow);
    std::string name;
    EXPECT_FALSE(ColorToIdent(0x123456, name));
    EXPECT_FALSE(IdentToColor("clPaleRed", c));
}

TEST(Types, RectanglesExcludeRightAndBottom) {
    const TRect r = Rect(10, 20, 30, 40);
    EXPECT_EQ(r.Width(), 20);
    EXPECT_TRUE(r.Contains(Point(10, 20)));
    EXPECT_FALSE(r.Contains(Point(30, 25)));
    EXPECT_FALSE(r.Contains(Point(15, 40)));
    // The larger left and top and the smaller right and bottom win: 25, 20, 30, 25.
    EXPECT_EQ(IntersectRect(r, Rect(25, 0, 50, 25)), Rect(25, 20, 30, 25));
    // The result is all zeros, not the zero-width strip 30, 20, 30, 40.
    EXPECT_EQ(IntersectRect(r, Rect(30, 20, 40, 40)), TRect{});   // touching is disjoint
    EXPECT_EQ(UnionRect(r, Rect(0, 0, 5, 5)), Rect(0, 0, 30, 40));
    // An empty rectangle adds nothing; counting its corner would stretch the result to 0, 0.
    EXPECT_EQ(UnionRect(TRect{}, r), r);
    TRect moved = r;
    OffsetRect(moved, -10, 5);
    EXPECT_EQ(moved, Rect(0, 25, 20, 45));
}
