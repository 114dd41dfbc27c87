/*
 * Checks three parts of TWPRTFText that need no document content: number texts, the progress
 * gauge, and conversion between screen pixels and layout units. The gauge tests call
 * BeginProgress, Progress and EndProgress in that order; an active BeginProgress pushes a level on
 * ProgressStack and EndProgress removes it. Reported values are collected in order, so comparing
 * the whole list also catches missing or repeated reports.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/WPRtfTxt.h"

namespace {

TEST(NumberText, EveryStyle) {
    // Letters run from a to z, then in pairs up to zz at 702 (26 + 26 * 26); 703 keeps only its
    // last letter. Roman numerals use the last two digits, so 114 reads like 14 and 100 leaves
    // just the period. Tens are repeated, giving xxxx for 40, but 4 and 9 are iv and ix.
    const struct {
        TWPNumberStyle style;
        int value;
        const char* text;
    } cases[] = {
        {wp_a, 1, "a)"},        {wp_a, 26, "z)"},       {wp_a, 27, "aa)"},     {wp_a, 52, "az)"},
        {wp_a, 53, "ba)"},      {wp_a, 701, "zy)"},     {wp_a, 702, "zz)"},    {wp_a, 703, "a)"},
        {wp_a, 0, ")"},         {wp_lg_a, 1, "A)"},     {wp_lg_a, 28, "AB)"},  {wp_i, 1, "i."},
        {wp_i, 4, "iv."},       {wp_i, 9, "ix."},       {wp_i, 14, "xiv."},    {wp_i, 40, "xxxx."},
        {wp_i, 49, "xxxxix."},  {wp_i, 50, "l."},       {wp_i, 90, "lxxxx."},  {wp_i, 99, "lxxxxix."},
        {wp_i, 100, "."},       {wp_i, 114, "xiv."},    {wp_lg_i, 14, "XIV."}, {wp_lg_i, 58, "LVIII."},
        {wp_1, 0, "0."},        {wp_1, 7, "7."},        {wp_1, 10000, "10000."},
        {wp_1, 2147483647, "2147483647."},
        {wp_bullet, 3, "l"},    {wp_none, 3, ""},       {static_cast<TWPNumberStyle>(9), 3, ""},
        // Negative values have no text in any style.
        {wp_a, -1, ""},         {wp_i, -14, ""},        {wp_1, -2147483647 - 1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TWPRTFText::NumberText(c.style, c.value), c.text) << int(c.style) << " " << c.value;
}

// A text with a gauge that records every value it is given.
struct Gauge {
    std::unique_ptr<TWPRTFText> t = TWPRTFText::Create<>();
    std::vector<int> values;
    Gauge() {
        // The handler holds a pointer to this Gauge, so the object must not be moved while reports
        // can still arrive.
        t->OnSetGaugeValue = [this](TObject*, int v) { values.push_back(v); };
    }
};

TEST(Progress, OffOrWithoutAHandlerNothingHappens) {
    Gauge g;
    g.t->ProgressOff = true;
    // An active gauge would return 2 for this maximum. Here no level is pushed, so the later calls
    // have to cope with an empty stack.
    EXPECT_EQ(g.t->BeginProgress(200), 1);
    g.t->Progress(200);
    g.t->EndProgress();
    g.t->ResetProgress();
    EXPECT_TRUE(g.values.empty());
    EXPECT_EQ(g.t->ProgressStack, nullptr);

    auto quiet = TWPRTFText::Create<>();
    EXPECT_EQ(quiet->BeginProgress(200), 1);
    EXPECT_EQ(quiet->ProgressStack, nullptr);
}

TEST(Progress, StepsFollowTheScale) {
    // The step is a hundredth of the maximum, rounded down but at least 1: 250 gives 2, 150 gives
    // 1.
    const struct {
        int max;
        int step;
    } cases[] = {{0, -1}, {-5, -1}, {1, 1}, {100, 1}, {150, 1}, {200, 2}, {300, 3}, {1000, 10}, {250, 2}};
    for (const auto& c : cases) {
        Gauge g;
        EXPECT_EQ(g.t->BeginProgress(c.max), c.step) << c.max;
    }
}

TEST(Progress, ReportsOncePerStepAndEndsAtTheLevelEnd) {
    Gauge g;
    ASSERT_EQ(g.t->BeginProgress(200), 2);
    g.t->Progress(1);
    EXPECT_TRUE(g.values.empty());
    g.t->Progress(2);
    g.t->Progress(3);
    g.t->Progress(100);
    EXPECT_EQ(g.values, (std::vector<int>{1, 50}));
    // Positions beyond the maximum never carry the gauge past the level's end.
    g.t->Progress(1000);
    g.t->Progress(2000);
    EXPECT_EQ(g.values.back(), 100);
    g.t->EndProgress();
    // The two overshooting calls add a single 100 between them. EndProgress adds the other 100,
    // the level's end, and then 0 because no level remains.
    EXPECT_EQ(g.values, (std::vector<int>{1, 50, 100, 100, 0}));
    EXPECT_EQ(g.t->ProgressStack, nullptr);
}

TEST(Progress, AnEmptyLevelReportsNothingUntilItEnds) {
    Gauge g;
    EXPECT_EQ(g.t->BeginProgress(0), -1);
    for (int i = 0; i < 10; ++i) g.t->Progress(i);
    EXPECT_TRUE(g.values.empty());
    g.t->EndProgress();
    EXPECT_EQ(g.values, (std::vector<int>{100, 0}));
}

TEST(Progress, NestedLevelsShareTheirParentsRange) {
    // The child gets sub-range percent of what is left of the parent from its current value.
    const struct {
        int parentProgress;   // of 100
        int subRange;
        int childEnd;
    } cases[] = {{0, 50, 50}, {0, 100, 100}, {0, 150, 100}, {20, 50, 60}, {20, 0, 20}, {20, -5, 20}, {30, 33, 53}};
    // From a parent at 30, a sub-range of 33 ends at 30 + 70 * 33 / 100 = 53, rounded down.
    // Sub-ranges outside 0 to 100 are clamped.
    for (const auto& c : cases) {
        Gauge g;
        g.t->BeginProgress(100);
        g.t->Progress(c.parentProgress);
        g.t->SetProgressRange(c.subRange);
        g.values.clear();
        g.t->BeginProgress(10);
        g.t->Progress(10);
        g.t->EndProgress();
        // A child without any width reports nothing while it advances, only its end when it
        // closes. No 0 follows, since the parent level is still open.
        const std::vector<int> expected =
            c.childEnd == c.parentProgress ? std::vector<int>{c.childEnd} : std::vector<int>{c.childEnd, c.childEnd};
        EXPECT_EQ(g.values, expected) << c.parentProgress << " " << c.subRange;
        // The parent is still there and goes on from its own value.
        ASSERT_NE(g.t->ProgressStack, nullptr);
        EXPECT_EQ(g.t->ProgressStack->Value, c.parentProgress);
    }
}

TEST(Progress, NothingMovesWhileTheOwnerLoads) {
    auto owner = std::make_unique<TComponent>();
    Gauge g;
    g.t->Owner = owner.get();
    std::vector<TObject*> senders;
    // Replaces the handler from Gauge to record the sender too, which is the owner and not the
    // text object.
    g.t->OnSetGaugeValue = [&](TObject* sender, int v) {
        senders.push_back(sender);
        g.values.push_back(v);
    };
    owner->SetLoading(true);
    g.t->BeginProgress(10);
    g.t->Progress(5);
    g.t->EndProgress();
    g.t->ResetProgress();
    EXPECT_TRUE(g.values.empty());
    owner->SetLoading(false);
    g.t->BeginProgress(10);
    g.t->Progress(5);
    g.t->EndProgress();
    EXPECT_EQ(g.values, (std::vector<int>{50, 100, 0}));
    EXPECT_EQ(senders, std::vector<TObject*>(3, owner.get()));
}

TEST(Progress, ResetDropsEveryLevel) {
    Gauge g;
    g.t->BeginProgress(100);
    g.t->BeginProgress(100);
    // Dropping both levels gives one 0, without an end report for either level.
    g.t->ResetProgress();
    EXPECT_EQ(g.t->ProgressStack, nullptr);
    EXPECT_EQ(g.values, (std::vector<int>{0}));
}

TEST(Scaling, BetweenScreenPixelsAndLayoutUnits) {
    auto t = TWPRTFText::Create<>();
    t->ScreenPPI = 96;
    t->LayoutPPI = 1440;
    t->LayoutInTwips = false;
    EXPECT_EQ(t->ScaleToLayout(37), 37);
    EXPECT_EQ(t->ScaleToScreen(37), 37);
    t->LayoutInTwips = true;
    const struct {
        int screen, layout;
    } cases[] = {{5, 75}, {0, 0}, {-5, -75}, {1, 15}};
    for (const auto& c : cases) {
        EXPECT_EQ(t->ScaleToLayout(c.screen), c.layout);
        EXPECT_EQ(t->ScaleToScreen(c.layout), c.screen);
    }
    EXPECT_EQ(t->ScaleToScreen(7), 0);    // 0.47
    EXPECT_EQ(t->ScaleToScreen(8), 1);    // 0.53
    EXPECT_EQ(t->ScaleToScreen(-8), -1);
    // Very large values saturate instead of overflowing their callers.
    EXPECT_EQ(t->ScaleToLayout(16777215 * 16), 2147483647);
    EXPECT_EQ(t->ScaleToLayout(-16777215 * 16), -2147483647 - 1);
}

}  // namespace
