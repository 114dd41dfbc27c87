// Font selection for a character attribute and the metrics measuring copies into it.
#include "engine/WPRtfPA.h"

#include <algorithm>

#include "engine/WPMessages.h"
#include "platform/core/Canvas.h"

// Turns an attribute into canvas colours, font, style and height, and leaves the results in fields
// too. A null attribute means CurrentAttr. Colours come first because PenColor falls back to
// FontColor.
void TWPRTFTextPaint::SelectAttrFont(const TAttr* attr) {
    if (!Canvas) return;
    if (!attr) attr = &CurrentAttr;
    if (LayoutInTwips) SetupMapMode(UseMapDevice);
    const std::uint32_t style = attr->Style;
    TCharacterAttr* special = DisplayAttrOf(style);

    TFont& font = Canvas->Font();
    // For marked text FontColor and BrushColor keep their earlier values, and the canvas font
    // colour, brush and pen stay untouched.
    if (!(style & afsIsMarked)) {
        // Colors packs two palette indexes, text in the low four bits and background above them:
        // 0x21 gives text 1 and background 2.
        const int fg = attr->Colors & 0x0F, bg = attr->Colors >> 4;
        FontColor = Header.Colors[fg];
        Header.ColorUsed[fg] = true;
        if (special && special->UseTextColor()) FontColor = special->TextColor();
        // Background index 0 selects the default background, not palette entry 0, so it is not
        // recorded in ColorUsed.
        if (bg == 0) {
            BrushColor = (OptionFlags & wpoWhiteBackground) ? clWhite : Color;
        } else {
            BrushColor = Header.Colors[bg];
            Header.ColorUsed[bg] = true;
        }
        if (special && special->UseBackgroundColor()) BrushColor = special->BackgroundColor();
        font.SetColor(FontColor);
        Canvas->Brush().SetColor(BrushColor);
    }

    // The index must be checked before it reaches FontNames and FontCharsets.
    if (attr->FontIndex >= WPFontCount) throw Exception(WPLoadStr(56012));
    const std::string& name = Header.FontNames[attr->FontIndex];
    if (!name.empty() && !SameText(font.Name(), name)) {
        font.SetName(name);
        const std::int32_t cs = Header.FontCharsets[attr->FontIndex];
        if (cs > 1) font.SetCharset(static_cast<std::uint8_t>(cs));
    }

    std::int32_t fs = 0;
    if (style & afsBold) fs |= fsBold;
    if (style & afsItalic) fs |= fsItalic;
    if (style & afsStrikeOut) fs |= fsStrikeOut;
    UnderlineOn = (style & afsUnderline) != 0;
    SuperscriptOn = (style & (afsSuper | afsIsFootnote)) != 0;
    SubscriptOn = !SuperscriptOn && (style & afsSub) != 0;
    MisspelledOn = (style & afsMisSpelled) != 0;
    PenColor = MisspelledOn ? RGB(255, 0, 0) : FontColor;
    // The special attribute overrides the style bits set above; a state that is neither tsTRUE nor
    // tsFALSE leaves them as they are.
    if (special) {
        auto apply = [&](TThreeState s, std::int32_t bit) {
            if (s == tsTRUE) fs |= bit;
            else if (s == tsFALSE) fs &= ~bit;
        };
        apply(special->Bold(), fsBold);
        apply(special->Italic(), fsItalic);
        apply(special->StrikeOut(), fsStrikeOut);
        if (special->Underline() == tsTRUE) UnderlineOn = true;
        else if (special->Underline() == tsFALSE) UnderlineOn = false;
        if (special->SuperScript() == tsTRUE) SuperscriptOn = true;
        else if (special->SuperScript() == tsFALSE) SuperscriptOn = false;
        if (special->SubScript() == tsTRUE) SubscriptOn = true;
        else if (special->SubScript() == tsFALSE) SubscriptOn = false;
        // Superscript wins when the style and the override together turn on both.
        if (SuperscriptOn && SubscriptOn) SubscriptOn = false;
        if (special->UseUnderlineColor()) PenColor = special->UnderlineColor();
    }
    if (!(style & afsIsMarked)) Canvas->Pen().SetColor(PenColor);
    if (font.Style() != fs) font.SetStyle(fs);

    const std::int32_t points = attr->Size < 1 ? 10 : attr->Size;
    // At a YRes of 96, 12 points give 16 pixels; superscript cuts that to 11, and a Resizing of 50
    // then gives 6. In twips 12 points give 240.
    std::int32_t px = LayoutInTwips ? MulDiv(points, 1440, 72) : MulDiv(points, Header.YRes, 72);
    if ((SuperscriptOn || SubscriptOn) && px >= 2) px = MulDiv(px, 2, 3);
    if (Resizing != 100) px = MulDiv(px, Resizing, 100);
    if (font.Height() != -px) font.SetHeight(-px);
    FontPixelSize = px;
}

// Selects the font first, since the widths and text metrics are read from whatever font the canvas
// holds.
void TWPRTFTextPaint::UpdateCharMetrics(const TAttr* attr) {
    if (!Canvas) return;
    ++CharMetricsCount;
    SelectAttrFont(attr);
    std::int32_t widths[256];
    if (Canvas->GetCharWidth32(0, 255, widths)) {
        std::copy(widths, widths + 256, CharWidths.begin());
    } else {
        // Without the width table each character is measured alone; code 0, or a failed
        // measurement, gets width 0.
        CharWidths[0] = 0;
        for (int c = 1; c < 256; ++c) {
            const char ch = static_cast<char>(c);
            TSize sz{};
            CharWidths[c] = Canvas->GetTextExtentPoint32(std::string_view(&ch, 1), sz) ? sz.cx : 0;
        }
    }
    TTextMetric tm;
    if (Canvas->GetTextMetrics(tm)) {
        FTmHeight = tm.Height;
        FTmAscent = tm.Ascent;
        // Some toolkits report a negative leading.
        FTmExtLeading = std::max(tm.ExternalLeading, 0);
    } else if (DeviceTechnology == DT_METAFILE) {
        // A metafile without text metrics takes the width of code 65 as its height: a width of 10
        // gives height 10 and ascent 4.
        FontHeight = CharWidths[65];
        FontAscent = MulDiv(FontHeight, 2, 5);
        PlainLineHeight = FontHeight;
        PlainBaseLine = FontAscent;
        return;
    }
    if (attr && (attr->Style & afsItalic)) CharWidths[39] = MulDiv(CharWidths[39], 5, 4);
    // External leading adds to the line height but not to the ascent: height 16 with leading 2
    // gives 18.
    FontHeight = FTmHeight + FTmExtLeading;
    FontAscent = FTmAscent;
    PlainLineHeight = FontHeight;
    PlainBaseLine = FontAscent;
}
