// The setters of the view: visible size in layout units and screen pixels, zoom, font
// scaling, word wrap, resolution mode and the option word. Each decides how much layout
// has to be redone (nothing, page layout, a new wrap width or a full reformat) and repaints.
#include <algorithm>

#include "engine/WPRtfInp.h"
#include "platform/core/Canvas.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Guard.h"

void TWPRTFTextInput::SetLayoutWidth(std::int32_t w) {
    const bool follows = WordWrap && !(OptionFlags & wpoNoRewrapOnWidth);
    if (w == LayoutWidth && !(follows && WrapWidth != FullReformatWidth)) return;
    LayoutWidth = w;
    ScreenWidth = ScaleToScreen(w);
    if (follows) {
        UpdatePageMetrics();
        // The wrap width may be unchanged while the last full reformat used another one.
        if (WrapWidth != FullReformatWidth) ReformatAll();
    } else {
        CalcLayout(0);
    }
    if (w >= WrapWidth && HorzScroll < 0) ScrollLeft(ScaleToScreen(saturate<std::int32_t>(-static_cast<std::int64_t>(HorzScroll))));
}

void TWPRTFTextInput::SetLayoutHeight(std::int32_t h) {
    if (h == LayoutHeight) return;
    LayoutHeight = h;
    SetScreenHeight(ScreenResMode == rm1440 ? ScaleToScreen(h) : h);
}

void TWPRTFTextInput::SetScreenHeight(std::int32_t h) {
    LayoutHeight = ScreenResMode == rm1440 ? ScaleToLayout(h) : h;
    ScreenHeight = h;
}

void TWPRTFTextInput::SetScreenWidth(std::int32_t w) {
    if (w == ScreenWidth) return;
    ScreenWidth = w;
    SetLayoutWidth(ScreenResMode == rm1440 ? ScaleToLayout(w) : w);
    UpdatePageMetrics();
}

void TWPRTFTextInput::SetZooming(std::int32_t z) {
    if (z < 1 || z == Zooming) return;
    {
        TFlagGuard lock(UpdateLock);
        Zooming = z;
        UpdateResolution();
    }
    if (ScreenResMode == rmNormal) ReformatAll();
    else if (WordWrap) ReformatMarked(true);   // the new view width in layout units re-wraps now
    ScrollBackToTheTextsEnd();
    Repaint();
}

void TWPRTFTextInput::SetResizing(std::int32_t r) {
    if (r < 1 || r == Resizing) return;
    Resizing = r;
    ReformatAll();
    Repaint();
}

void TWPRTFTextInput::SetWordWrap(bool b) {
    if (b == WordWrap && !(b && WrapWidth != LayoutWidth)) return;
    WordWrap = b;
    if (b && !(OptionFlags & wpoNoRewrapOnWidth)) HorzScroll = 0;
    const std::int32_t before = WrapWidth;
    UpdatePageMetrics();
    // A changed wrap width has re-wrapped everything already.
    if (WrapWidth == before || FullReformatWidth != WrapWidth) ReformatAll();
}

void TWPRTFTextInput::SetScreenResMode(TWPScreenResMode m) {
    if (m == ScreenResMode) return;
    ScreenResMode = m;
    if (m == rmNormal) {
        LayoutInTwips = false;
        LayoutBaseRes = 0;
        LayoutPPI = ScreenPPI;
        // Pixels are measured and drawn unmapped: the twips mapping leaves the canvas.
        if (Canvas) Canvas->SetMapMode(MM_TEXT);
    } else {
        LayoutInTwips = true;
        LayoutBaseRes = 1440;
        LayoutPPI = (OptionFlags & wpoLayoutAtZoom100) ? 1440 : MulDiv(1440, 100, std::max(Zooming, 1));
    }
    SetScreenHeight(ScreenHeight);
    // The width in layout units changes with the mode even when the screen width does not.
    const std::int32_t sw = ScreenWidth;
    ScreenWidth = sw + 1;
    SetScreenWidth(sw);
    InitCanvasMetrics();
    ReformatAll();
    Repaint();
}

void TWPRTFTextInput::SetOptionFlags(std::uint32_t f) {
    const std::uint32_t old = OptionFlags;
    OptionFlags = f;
    if ((old & wpoNoCanvas) && !(f & wpoNoCanvas)) {
        // Without a canvas nothing can be measured: the text stays measure-only until one
        // is bound.
        if (!Canvas) return;
        Header.XRes = 0;
        Header.YRes = 0;
        InitCanvasMetrics();
        UpdatePageMetrics();
        ReformatAll();
    } else if (!(old & wpoLayoutAtZoom100) && (f & wpoLayoutAtZoom100) && Zooming != 100) {
        ReformatAll();
    }
    if (!(f & wpoNoCanvas)) Repaint();
}
