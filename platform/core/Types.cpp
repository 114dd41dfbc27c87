/*
 * Resolves and names colours and does the arithmetic on half-open rectangles. ColorToRGB turns a
 * system colour into a fixed RGB value by its index, while ColorToIdent and IdentToColor search
 * one shared name table in opposite directions. The rectangle functions treat a rectangle without
 * area as nothing at all, whatever its coordinates.
 */
#include "platform/core/Types.h"

#include <algorithm>

#include "platform/core/SysUtils.h"

TColor ColorToRGB(TColor c) noexcept {
    // clNone and clDefault do not carry the top bit, so they pass through here unchanged like any
    // RGB value.
    if ((c & clSystemColor) == 0) return c;
    // Fixed values for the system colours, the classic desktop scheme.
    static constexpr TColor table[] = {
        0xC8C8C8, // scroll bar
        0x000000, // background
        0x800000, // active caption
        0x808080, // inactive caption
        0xC0C0C0, // menu
        0xFFFFFF, // window
        0x000000, // window frame
        0x000000, // menu text
        0x000000, // window text
        0xFFFFFF, // caption text
        0xC0C0C0, // active border
        0xC0C0C0, // inactive border
        0x808080, // app workspace
        0x800000, // highlight
        0xFFFFFF, // highlight text
        0xC0C0C0, // button face
        0x808080, // button shadow
        0x808080, // grey text
        0x000000, // button text
        0xC0C0C0, // inactive caption text
        0xFFFFFF, // button highlight
        0x000000, // 3D dark shadow
        0xDFDFDF, // 3D light
        0x000000, // info text
        0xE1FFFF, // info background
    };
    // The low byte is the table index: clBtnFace is the top bit plus 15, so it gives entry 15,
    // 0xC0C0C0. The table's order must therefore follow the numbers of the constants. An index
    // past the end gives black.
    const unsigned idx = static_cast<unsigned>(c & 0xFF);
    if (idx < sizeof(table) / sizeof(table[0])) return table[idx];
    return 0;
}

TRect IntersectRect(const TRect& a, const TRect& b) noexcept {
    // Disjoint inputs make a right edge at or before the left one, or the same vertically: 0..10
    // and 20..30 give 20..10. Such results become all zeros, so callers can compare them.
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
    if (r.IsEmpty()) return TRect{};
    return r;
}

TRect UnionRect(const TRect& a, const TRect& b) noexcept {
    // An empty rectangle must not stretch the result: joining all zeros with 50..60 gives 50..60,
    // not 0..60. If both are empty, b comes back as it is.
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

void OffsetRect(TRect& r, std::int32_t dx, std::int32_t dy) noexcept {
    r.Left += dx;
    r.Right += dx;
    r.Top += dy;
    r.Bottom += dy;
}

namespace {
struct TColorName {
    TColor Color;
    const char* Name;
};
// A colour missing here cannot be named or read back by name. The values differ from each other,
// so the order of the entries does not matter.
constexpr TColorName ColorNames[] = {
    {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"}, {clOlive, "clOlive"},
    {clNavy, "clNavy"}, {clPurple, "clPurple"}, {clTeal, "clTeal"}, {clGray, "clGray"},
    {clSilver, "clSilver"}, {clRed, "clRed"}, {clLime, "clLime"}, {clYellow, "clYellow"},
    {clBlue, "clBlue"}, {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"}, {clWhite, "clWhite"},
    {clNone, "clNone"}, {clDefault, "clDefault"},
    {clScrollBar, "clScrollBar"}, {clBackground, "clBackground"}, {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"}, {clMenu, "clMenu"}, {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"}, {clMenuText, "clMenuText"}, {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"}, {clActiveBorder, "clActiveBorder"}, {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"}, {clHighlight, "clHighlight"}, {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"}, {clBtnShadow, "clBtnShadow"}, {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"}, {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"}, {cl3DDkShadow, "cl3DDkShadow"}, {cl3DLight, "cl3DLight"},
    {clInfoText, "clInfoText"}, {clInfoBk, "clInfoBk"},
};
}  // namespace

bool ColorToIdent(TColor c, std::string& ident) {
    for (const TColorName& n : ColorNames) {
        if (n.Color == c) {
            ident = n.Name;
            return true;
        }
    }
    // ident keeps its former content when the colour has no name.
    return false;
}

bool IdentToColor(std::string_view ident, TColor& c) {
    for (const TColorName& n : ColorNames) {
        if (SameText(ident, n.Name)) {
            c = n.Color;
            return true;
        }
    }
    return false;
}
