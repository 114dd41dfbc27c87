/*
 * Tests the attribute sets that change how specially marked text is displayed, and how a text
 * picks one of them. A setter that changes a value reports through OnChange, passing the style bit
 * the set was built for and a flag telling whether the layout must be redone; the switch for the
 * underline colour stays silent while the text is not underlined. Setting a colour also turns on
 * the flag that puts it to use. The last test goes from a character's style bits to the set that
 * applies.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "engine/WPDefs.h"
#include "engine/WPRtfTxt.h"

namespace {

using Calls = std::vector<std::pair<std::uint32_t, int>>;

// Relayout is 1 where the change can resize or move text, such as bold or hidden, and 0 where only
// the painting differs. Italic and strike-out are set to tsFALSE, which still counts as a change
// because a new set starts at tsIgnore.
TEST(CharacterAttr, SettersNotifyWithTheRelayoutFlag) {
    struct Case { const char* what; std::function<void(TCharacterAttr&)> set; int relayout; };
    const Case cases[] = {
        {"Bold", [](TCharacterAttr& a) { a.SetBold(tsTRUE); }, 1},
        {"Italic", [](TCharacterAttr& a) { a.SetItalic(tsFALSE); }, 1},
        {"SuperScript", [](TCharacterAttr& a) { a.SetSuperScript(tsTRUE); }, 1},
        {"SubScript", [](TCharacterAttr& a) { a.SetSubScript(tsTRUE); }, 1},
        {"Hidden", [](TCharacterAttr& a) { a.SetHidden(true); }, 1},
        {"Underline", [](TCharacterAttr& a) { a.SetUnderline(tsTRUE); }, 0},
        {"StrikeOut", [](TCharacterAttr& a) { a.SetStrikeOut(tsFALSE); }, 0},
        {"UnderlineColor", [](TCharacterAttr& a) { a.SetUnderlineColor(clBlue); }, 0},
        {"TextColor", [](TCharacterAttr& a) { a.SetTextColor(clRed); }, 0},
        {"BackgroundColor", [](TCharacterAttr& a) { a.SetBackgroundColor(clLime); }, 0},
        {"UseTextColor", [](TCharacterAttr& a) { a.SetUseTextColor(true); }, 0},
        {"UseBackgroundColor", [](TCharacterAttr& a) { a.SetUseBackgroundColor(true); }, 0},
    };
    for (const Case& c : cases) {
        // A new set for each case makes the first call a real change and the second a repeat.
        TCharacterAttr a(afsHyperLink);
        Calls calls;
        a.OnChange = [&](std::uint32_t mask, int relayout) { calls.emplace_back(mask, relayout); };
        c.set(a);
        EXPECT_EQ(calls, (Calls{{afsHyperLink, c.relayout}})) << c.what;
        c.set(a);
        EXPECT_EQ(calls.size(), 1u) << c.what << ": an equal value notifies nothing";
    }
}

TEST(CharacterAttr, ColoursSwitchTheirUseFlagOn) {
    TCharacterAttr a;
    EXPECT_FALSE(a.UseTextColor());
    a.SetTextColor(clRed);
    EXPECT_TRUE(a.UseTextColor());
    EXPECT_EQ(a.TextColor(), clRed);
    a.SetUseTextColor(false);
    // The handler is attached only now, so the count below covers just the one colour call that
    // follows it.
    Calls calls;
    a.OnChange = [&](std::uint32_t mask, int relayout) { calls.emplace_back(mask, relayout); };
    a.SetTextColor(clRed);
    EXPECT_TRUE(a.UseTextColor());
    EXPECT_EQ(calls.size(), 1u) << "the same colour still switches the flag back on";
    a.SetBackgroundColor(clBlack);
    EXPECT_TRUE(a.UseBackgroundColor());
    a.SetUnderlineColor(clBlack);
    EXPECT_TRUE(a.UseUnderlineColor());
}

TEST(CharacterAttr, UseUnderlineColorNotifiesOnlyForUnderlinedText) {
    TCharacterAttr a(afsBookmark);
    Calls calls;
    a.OnChange = [&](std::uint32_t mask, int relayout) { calls.emplace_back(mask, relayout); };
    a.SetUseUnderlineColor(true);
    EXPECT_TRUE(a.UseUnderlineColor());
    EXPECT_TRUE(calls.empty());
    a.SetUnderline(tsTRUE);
    // Switching the underline on has itself notified, so the list is emptied before the call under
    // test.
    calls.clear();
    a.SetUseUnderlineColor(false);
    EXPECT_EQ(calls, (Calls{{afsBookmark, 0}}));
}

TEST(CharacterAttr, StartsIgnoringEverything) {
    TCharacterAttr a;
    for (TThreeState s : {a.Bold(), a.Italic(), a.Underline(), a.StrikeOut(), a.SuperScript(), a.SubScript()})
        EXPECT_EQ(s, tsIgnore);
    EXPECT_FALSE(a.Hidden());
    EXPECT_EQ(a.TextColor(), clBlack);
    EXPECT_FALSE(a.UseTextColor() || a.UseBackgroundColor() || a.UseUnderlineColor());
}

// The order of precedence is insert point, hyperlink, automatic, protected, bookmark. With
// hyperlink, automatic and bookmark all set, the hyperlink set is chosen; bold and italic alone
// choose none.
TEST(CharacterAttr, TheFirstMatchingSpecialBitDecidesTheDisplay) {
    auto t = TWPRTFText::Create();
    struct Case { std::uint32_t style; TCharacterAttr* attr; };
    const Case cases[] = {
        {0, nullptr},
        {afsBold | afsItalic, nullptr},
        {afsBookmark, &t->BookmarkTextAttr},
        {afsProtected | afsBookmark, &t->ProtectedTextAttr},
        {afsAutomatic | afsProtected, &t->AutomaticTextAttr},
        {afsHyperLink | afsAutomatic | afsBookmark, &t->HyperlinkTextAttr},
        {afsIsInsertpoint | afsHyperLink, &t->InsertPointAttr},
    };
    for (const Case& c : cases) EXPECT_EQ(t->DisplayAttrOf(c.style), c.attr) << std::hex << c.style;

    // Each attribute tells its handler which bit it stands for.
    const std::pair<TCharacterAttr*, std::uint32_t> masks[] = {
        {&t->InsertPointAttr, afsIsInsertpoint}, {&t->AutomaticTextAttr, afsAutomatic},
        {&t->HyperlinkTextAttr, afsHyperLink},   {&t->ProtectedTextAttr, afsProtected},
        {&t->BookmarkTextAttr, afsBookmark}};
    for (auto [attr, mask] : masks) EXPECT_EQ(attr->StyleMask, mask);
}

}  // namespace
