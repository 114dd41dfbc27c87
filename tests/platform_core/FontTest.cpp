/*
 * Checks the drawing attribute objects and the font lookup without drawing anything. The font
 * tests convert between point size and pixel height, and the font, pen and brush tests count
 * OnChange calls to show that setting a value already held stays silent. The last test looks up
 * the family, character set and pitch of faces by name.
 */
#include <gtest/gtest.h>

#include "platform/core/FontInfo.h"
#include "platform/core/Graphics.h"
#include "platform/core/Screen.h"

TEST(Font, SizeAndHeightConvertThroughPixelsPerInch) {
    // Height is minus the points times the resolution over 72, rounded: 8 at 96 gives 10.67, so
    // -11, and 10 at 600 gives 83.33, so -83. Going back, 83 times 72 over 600 is 9.96, which must
    // round to 10 again.
    struct Case { std::int32_t ppi, points, height; };
    const Case cases[] = {
        {96, 8, -11}, {96, 10, -13}, {144, 10, -20}, {600, 10, -83}, {1440, 10, -200}, {96, 12, -16},
    };
    for (const Case& c : cases) {
        TFont f;
        f.SetPixelsPerInch(c.ppi);
        f.SetSize(c.points);
        EXPECT_EQ(f.Height(), c.height) << c.points << " pt at " << c.ppi;
        EXPECT_EQ(f.Size(), c.points) << c.height << " px at " << c.ppi;
    }
    // Changing the resolution keeps the height.
    TFont f;
    f.SetHeight(-20);
    f.SetPixelsPerInch(144);
    EXPECT_EQ(f.Height(), -20);
    // 20 pixels at 144 per inch are 20 times 72 over 144, so 10 points: the size follows the
    // resolution while the height stays.
    EXPECT_EQ(f.Size(), 10);
}

TEST(Font, FreshFontIsFixed) {
    TFont f;
    EXPECT_EQ(f.Name(), "MS Sans Serif");
    EXPECT_EQ(f.PixelsPerInch(), Screen().PixelsPerInch);
    EXPECT_EQ(f.Size(), 8);
    EXPECT_EQ(f.Style(), 0);
    EXPECT_EQ(f.Charset(), DEFAULT_CHARSET);
}

TEST(Font, NotifiesOnlyRealChanges) {
    TFont f;
    int changes = 0;
    f.OnChange = [&changes](TFont&) { ++changes; };
    f.SetName("Arial");
    f.SetName("Arial");
    f.SetHeight(-16);
    f.SetHeight(-16);
    f.SetStyle(fsBold | fsItalic);
    f.SetStyle(fsBold | fsItalic);
    f.SetColor(clRed);
    f.SetCharset(THAI_CHARSET);
    f.SetOrientation(900);
    f.SetPixelsPerInch(600);
    // Name, height, style, colour, charset, orientation and resolution count once each; the three
    // repeated calls add nothing.
    EXPECT_EQ(changes, 7);

    TFont other;
    other.Assign(f);
    EXPECT_TRUE(other.SameAs(f));
    EXPECT_EQ(other.PixelsPerInch(), 600);
    EXPECT_EQ(other.Charset(), THAI_CHARSET);
    changes = 0;
    // Assigning equal fonts must be silent, otherwise two fonts that copy each other from OnChange
    // would never stop.
    f.Assign(other);      // nothing differs
    EXPECT_EQ(changes, 0);
    other.SetSize(20);
    f.Assign(other);      // several fields at once: one notification
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(f.Height(), other.Height());
}

TEST(PenBrush, NotifyOnlyRealChanges) {
    TPen p;
    TBrush b;
    int changes = 0;
    p.OnChange = [&changes](TPen&) { ++changes; };
    b.OnChange = [&changes](TBrush&) { ++changes; };
    p.SetColor(clBlack);      // the default
    p.SetWidth(2);
    p.SetStyle(psDot);
    p.SetMode(pmNot);
    b.SetColor(clWhite);      // the default
    b.SetStyle(bsClear);
    // Width, style and mode of the pen and the style of the brush. The two colours were already
    // the defaults.
    EXPECT_EQ(changes, 4);
    TPen q;
    q.Assign(p);
    EXPECT_EQ(q.Width(), 2);
    EXPECT_EQ(q.Mode(), pmNot);
}

TEST(FontInfo, FamilyAndCharsetByName) {
    struct Case { const char* name; std::uint8_t family; std::uint8_t charset; bool known; };
    const Case cases[] = {
        {"Arial", FF_SWISS, 0, true},
        {"arial", FF_SWISS, 0, true},
        {"Times New Roman", FF_ROMAN, 0, true},
        {"Courier New", FF_MODERN, 0, true},
        {"Comic Sans MS", FF_SCRIPT, 0, true},
        {"Symbol", FF_DECORATIVE, 2, true},
        {"WingDings", FF_DONTCARE, 2, true},
        {"Angsana New", FF_ROMAN, 222, true},
        {"Cordia New", FF_SWISS, 222, true},
        {"No Such Face", FF_DONTCARE, 0, false},
        {"", FF_DONTCARE, 0, false},
    };
    for (const Case& c : cases) {
        const TFontInfo i = GetFontInfo(c.name);
        // The family is in the high four bits and the pitch in the low four, so each is masked out
        // before comparing. Known is needed besides, because WingDings has the same FF_DONTCARE as
        // a face that is not in the table.
        EXPECT_EQ(i.PitchAndFamily & 0xF0, c.family) << c.name;
        EXPECT_EQ(i.Charset, c.charset) << c.name;
        EXPECT_EQ(i.Known, c.known) << c.name;
    }
    EXPECT_EQ(GetFontInfo("Courier New").PitchAndFamily & 0x0F, FIXED_PITCH);
}
