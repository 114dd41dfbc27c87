/*
 * Pins the engine's message texts to their numbers, so that a shifted or edited entry shows up as
 * a failure. WPLoadStr turns a number into its text and gives an empty string where there is none.
 * WPLanguageOffset is shared state that redirects this lookup, so a test that changes it must set
 * it back before it ends. ParAlignMessage yields only a number, which has to go through WPLoadStr
 * to become a name.
 */
#include <gtest/gtest.h>

#include "engine/WPDefs.h"
#include "engine/WPMessages.h"

namespace {

TEST(EngineMessages, TextsAreExact) {
    struct Case { int number; const char* text; };
    const Case cases[] = {
        {56001, "RTF files|*.RTF|HTML files|*.HTM;*.HTML|TXT files|*.TXT|all files (*.*)|*.*"},
        {56002, "Do you want to abort operation?"},
        {56003, "Ready"},
        {56004, "reading ..."},
        {56005, "writing ..."},
        {56006, "formatting ..."},
        {56007, "formatting ..."},
        {56008, "initialize memory"},
        {56009, "no text selected"},
        {56010, "RICH"},
        {56011, "PLAIN"},
        {56012, "Internal Error"},
        {56013, "Delete all tabstops?"},
        {56018, "Graphic Files (*.BMP,*.WMF)|*.BMP;*.WMF"},
        {56019, "Graphic Files (*.BMP,*.WMF,*.JPG,*.GIF)|*.BMP;*.WMF;*.JPG;*.GIF"},
        {56020, "Textfiles (*.TXT)|*.TXT"},
        {56021, "Cannot use other objects than of type TWPObject"},
        {56022, "No matching Graphic object found because necessary libary was not linked."},
        {56023, "Delete the object"},
        {56024, "Insert new object"},
        {56025, "Save changed text?"},
        {56026, "Discard changes?"},
        {56027, "property NextToolBar was used recursively"},
        {56028, "Wrong ScreenResMode in object "},
        {56029, "Text not found"},
        {56030, "Insertpoint not defined. Provide tag or fieldname"},
        {56031, "This property is not yet supported"},
        {56032, "Please use only bitmaps"},
        {56033, "cannot append text to <self>"},
        {56034, "All colors in palette in use"},
        {56035, "Text-Writer class not found "},
        {56036, "Text-Reader class not found "},
        {56037, "Incorrect IO Class :"},
        {56038, "Mode not supported"},
        {56041, "Changes"},
        {56042, "Input"},
        {56043, "Delete"},
        {56044, "Attribute Modification"},
        {56045, "Indent Modification"},
        {56046, "Spacing Modification"},
        {56047, "Alignment Modification"},
        {56048, "Tabs Modification"},
        {56049, "Border Modification"},
        {56050, "Deletion"},
        {56051, "Drag and Drop"},
        {56052, "Paste"},
        {56060, "Left"},
        {56061, "Right"},
        {56062, "Centered"},
        {56063, "Justified"},
    };
    // The number is printed with a failure because the text alone does not always identify the
    // row: 56006 and 56007 share the same one.
    for (const Case& c : cases) EXPECT_EQ(WPLoadStr(c.number), c.text) << c.number;
}

// Gaps inside the table, the numbers just before and after it, zero and a negative number all give
// an empty string rather than an exception.
TEST(EngineMessages, NumbersWithoutATextGiveNothing) {
    for (int n : {56000, 56014, 56015, 56016, 56017, 56039, 56040, 56053, 56059, 56064, 56101, 0, -1})
        EXPECT_EQ(WPLoadStr(n), "") << n;
    WPLanguageOffset = 100;  // the second set has no texts
    EXPECT_EQ(WPLoadStr(56002), "");
    // EXPECT does not end the test when it fails, so this reset is reached even if the check above
    // fails.
    WPLanguageOffset = 0;
    EXPECT_EQ(WPLoadStr(56002), "Do you want to abort operation?");
}

// 56035 and 56036 end in a blank, so a class name can be appended directly. Trimming the texts
// would run the words together.
TEST(EngineMessages, NamesAreBuiltFromTheText) {
    EXPECT_EQ(WPLoadStr(56035) + "TFoo", "Text-Writer class not found TFoo");
    EXPECT_EQ(WPLoadStr(56036) + "TFoo", "Text-Reader class not found TFoo");
    // Paste is message 56052, so the base is 56040, a number that has no text of its own.
    EXPECT_EQ(WPLoadStr(WPMsgUndoKindBase + 12), "Paste");
}

TEST(EngineMessages, EachAlignmentKeepsItsOwnName) {
    EXPECT_EQ(WPLoadStr(ParAlignMessage(paralLeft)), "Left");
    EXPECT_EQ(WPLoadStr(ParAlignMessage(paralCenter)), "Centered");
    EXPECT_EQ(WPLoadStr(ParAlignMessage(paralRight)), "Right");
    EXPECT_EQ(WPLoadStr(ParAlignMessage(paralBlock)), "Justified");
    // A value outside the four alignments maps to 0, for which WPLoadStr returns the empty string.
    EXPECT_EQ(ParAlignMessage(4), 0);
}

}  // namespace
