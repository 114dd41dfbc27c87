// Painting one line: the background left of the text, the text in runs of equal attributes
// with the selection shown, raised and lowered runs, objects and fields, tab arrows and
// blank dots, underlines and misspelling marks, the background right of the text, the
// page-break mark, the paragraph mark and the paragraph's borders.
#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/WPObj.h"
#include "engine/WPRtfPA.h"
#include "platform/core/Canvas.h"

namespace {

// This is the size of the two buffers a run is gathered in. PaintLine ends a run when they are
// full, so a longer stretch of equal attributes is drawn in several pieces, each starting where
// the one before it ended.
constexpr int kRunMax = 100;

// Width, Height and Ascent are left out, so characters of different widths can share a run. The
// selection mark is a bit in Style, so a run also ends at either edge of the selection.
bool SameRunAttr(const TAttr& a, const TAttr& b) {
    return a.FontIndex == b.FontIndex && a.Tag == b.Tag && a.Size == b.Size && a.Colors == b.Colors &&
           a.Style == b.Style;
}

void SetPen(TCanvas& c, TColor color, std::int32_t width, TPenStyle style) {
    TPen& pen = c.Pen();
    pen.SetColor(color);
    pen.SetWidth(width);
    pen.SetStyle(style);
    pen.SetMode(pmCopy);
}

// This moves the canvas's current position, which is also where the next text goes while
// TA_UPDATECP is set. PaintLine therefore moves back to the run's right edge after drawing marks.
void Stroke(TCanvas& c, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    c.MoveTo(x0, y0);
    c.LineTo(x1, y1);
}

}  // namespace

// The caller must set the brush to the selection or shading colour first, because the plain
// FillRect calls here use whatever it holds. An ordinary paragraph is filled only up to startX. A
// table cell is filled over its full width, and its runs are then drawn on top.
void TWPRTFTextPaint::FillLineBackground(PTParagraph par, PTLine line, std::int32_t startX, std::int32_t top,
                                         std::int32_t bottom, bool whole, bool selAtStart, bool shading) {
    (void)line;
    const std::int32_t ox = ScaleToLayout(OriginX);
    if (startX <= ox) return;
    const bool noMargin = (OptionFlags & (wpoNoMarginFill | wpoTransparent)) != 0;
    TBrush& brush = Canvas->Brush();
    brush.SetStyle(bsSolid);
    if (!(par->Flags & parTableCell)) {
        // The selection or shading begins at the paragraph's indent, not at the text, so a centred
        // line is also coloured in the gap before it. With ox 0, leftmost 40 and startX 100, a
        // selected unshaded line gets the brush on 40 to 100 and the view's background on 0 to 40;
        // a plain line gets the background on 0 to 100.
        const std::int32_t leftmost = ParLeftBound(par, false) + HorzScroll + ParagraphLeftPx(par);
        const bool band = shading || whole || selAtStart;
        if (band) Canvas->FillRect(TRect{leftmost, top, startX, bottom});
        if (!noMargin) {
            const TRect margin{ox, top, band ? leftmost : startX, bottom};
            if (shading) Canvas->FillRect(margin);
            else FillWithBackground(margin, Color);
        }
        return;
    }
    const std::int32_t cellLeft = ParLeftBound(par, true) + HorzScroll;
    // Only the first cell of a row clears the space left of it. A later cell doing so would wipe
    // out the cells already painted before it.
    if (!(par->Flags & parCellHasPrev) && !noMargin) FillWithBackground(TRect{ox, top, cellLeft, bottom}, Color);
    const TRect cell{cellLeft, top, ParRightBound(par, true) + HorzScroll, bottom};
    if (!shading && !whole) {
        // Where the view's colour is not filled (on paper, in a transparent view) a plain
        // cell shows what lies behind it, as the rest of its row does.
        if (!noMargin) FillWithBackground(cell, Color);
    } else {
        Canvas->FillRect(cell);
    }
}

// Text is placed through the canvas's current position, so the steps depend on their order:
// background on the left, runs from left to right, background on the right, then marks and borders
// on top of the fills. Painting also writes to the line: it renews SelState and, where the line
// has its own attributes, the selection bits and the measured tab widths.
void TWPRTFTextPaint::PaintLine(PTParagraph par, PTLine line) {
    if (!par || !line || !Canvas || (OptionFlags & wpoNoCanvas)) return;
    // An object that fails while this line is painted is only queued. The outermost scope releases
    // it, so the records used below stay valid when PaintRect is the caller.
    TPaintScope scope(*this);
    TCanvas& cv = *Canvas;
    const bool rendering = (OptionFlags & wpoRenderingPage) != 0;
    SetupMapMode(false);
    if (!rendering && OnHideCaret) OnHideCaret(this);

    // ---- geometry
    const bool cell = (par->Flags & parTableCell) != 0;
    const std::int32_t px1 = ScaleToLayout(1), px2 = ScaleToLayout(2);
    const std::int32_t ox = ScaleToLayout(OriginX), oy = ScaleToLayout(OriginY);
    // x0 is kept beside startX because tab stops are measured without the scroll position. Any
    // shift for alignment must be added to both, or the tabs would be measured from the wrong
    // place.
    std::int32_t x0 = LeftIndentPx(par, line);
    std::int32_t startX = ParLeftBound(par, false) + x0 + ((OptionFlags & wpoNoHorzScroll) ? 0 : HorzScroll);
    if (par->Align == paralCenter) {
        // Half the free space goes before the text: 41 free units move it by 20. A half of 1 or
        // less, which includes a line too wide for its space, leaves the text at its indent.
        const std::int32_t half = FreeSpaceInLine(par, line) / 2;
        if (half > 1) {
            startX += half;
            x0 += half;
        }
    } else if (par->Align == paralRight) {
        const std::int32_t free = FreeSpaceInLine(par, line);
        if (free > 0) {
            startX += free;
            x0 += free;
        }
    }
    // With oy 0, Y 500, VertScroll 480, Height 16 and BaseLine 12, the line covers 20 to 36 and
    // its text stands on 32.
    const std::int32_t top = oy + line->Y - VertScroll;
    const std::int32_t bottom = top + line->Height;
    const std::int32_t base = top + line->BaseLine;
    const std::int32_t viewRight = ox + LayoutWidth;

    // ---- visibility
    if (ClipRectValid && (bottom < ClipRect.Top || top > ClipRect.Bottom)) return;
    // A line outside the view returns before its selection state or attributes are touched. Page
    // rendering and wpoPaintAllLines skip this test, as their lines need not lie within the view's
    // height.
    if (!(OptionFlags & (wpoPaintAllLines | wpoRenderingPage)) && (bottom - oy < 0 || top - oy > LayoutHeight))
        return;
    ++PaintedLineCount;

    // ---- selection range
    const std::int32_t len = line->Length;
    std::int32_t selStart = 0, selEnd = 0;
    bool whole = false, any = false;
    if (!(OptionFlags & wpoHideSelection)) {
        // Marked cells take precedence over a text selection: while any are counted, the stored
        // start and end positions are ignored and only paragraphs flagged as marked are
        // highlighted.
        if (MarkedCount > 0 && (par->Flags & parMarkedCell)) {
            selEnd = len;
            // In SelState, 2 stands for a wholly selected line and 3 for a partly selected one. A
            // text selection is shown only on lines that already carry one of these values; this
            // method refines the value but does not find the selected lines.
            whole = any = true;
        } else if (MarkedCount <= 0 && SelStartPar && SelEndPar && (line->SelState == 2 || line->SelState == 3)) {
            selEnd = len;
            whole = any = true;
            PTParagraph fp = SelStartPar, lp = SelEndPar;
            PTLine fl = SelStartLine, ll = SelEndLine;
            std::int32_t fpos = SelStartPos, lpos = SelEndPos;
            // A selection made backwards has its start after its end. Only the local copies are
            // swapped, so the stored direction is kept.
            if (SelReversed) {
                std::swap(fp, lp);
                std::swap(fl, ll);
                std::swap(fpos, lpos);
            }
            if (fp == par && fl == line) {
                selStart = fpos;
                if (fpos > 0) whole = false;
            }
            // The line where the selection ends counts as partly selected even when its last
            // character is included. The exception is the last line of a cell selected to its end,
            // where the highlight then fills the whole cell. For an end at 8 in a line of 20,
            // characters 0 to 7 are marked.
            if (lp == par && ll == line) {
                selEnd = lpos;
                if (!(line->Next == nullptr && lpos >= len && cell)) whole = false;
            }
            // Stored positions may lie beyond the line (a line end, a shortened line).
            selStart = std::clamp(selStart, 0, len);
            selEnd = std::clamp(selEnd, 0, len);
            line->SelState = whole ? 2 : 3;
        }
    }

    // ---- attributes
    const bool rich = line->Attrs != nullptr;
    std::vector<TAttr> plainAttrs;
    std::int32_t maxHeight = 0;
    // A line without its own attributes gets a temporary set: CurrentAttr for each character, with
    // widths from the character table. The run loop below can then treat both kinds of line alike.
    // If memory for the set runs out, the line is left unpainted.
    if (!rich) {
        try {
            plainAttrs.resize(static_cast<std::size_t>(len) + 2);
        } catch (const std::bad_alloc&) {
            return;
        }
        TAttr a = CurrentAttr;
        a.Style &= ~afsIsMarked;
        a.Height = saturate<std::uint16_t>(PlainLineHeight);
        a.Ascent = saturate<std::uint16_t>(PlainBaseLine);
        for (std::int32_t i = 0; i < len; ++i) {
            plainAttrs[i] = a;
            plainAttrs[i].Width = saturate<std::uint16_t>(std::max(CharWidths[line->Text[i]], 0));
            if (i >= selStart && i < selEnd) plainAttrs[i].Style |= afsIsMarked;
        }
        plainAttrs[len] = a;
        plainAttrs[len].Style = 0;
    } else {
        // Marks from an earlier paint are removed before the present range is set, or text no
        // longer selected would stay highlighted. Objects do not count towards maxHeight, since a
        // tall picture would otherwise thicken the underlines of the whole line.
        for (std::int32_t i = 0; i < len; ++i) {
            TAttr& a = line->Attrs[i];
            a.Style &= ~afsIsMarked;
            if (!(a.Style & afsIsObject) && a.Height > maxHeight) maxHeight = a.Height;
        }
        line->SelState = 0;
        if (any) {
            for (std::int32_t i = selStart; i < selEnd; ++i) line->Attrs[i].Style |= afsIsMarked;
            // A wholly selected line keeps state 2, so extending the selection past it
            // does not paint it again.
            line->SelState = whole ? 2 : 3;
        }
    }
    TAttr* attrs = rich ? line->Attrs.get() : plainAttrs.data();
    const unsigned char* text = line->Text.get();
    if (!text) return;

    // ---- text output mode
    cv.SetTextAlign(TA_BASELINE | TA_UPDATECP);
    // With TA_UPDATECP, text output starts at the current position and ignores the coordinates
    // passed to it, which is why the calls below pass 0, 0.
    cv.MoveTo(startX, base);
    const bool shading = par->ShadingColors != 0;
    const bool bgShown = HasBackgroundImage && BackgroundBitmap;
    TBrush& brush = cv.Brush();
    TFont& font = cv.Font();

    // ---- empty line of an ordinary paragraph
    if (len == 0 && !cell && !rendering && !(OptionFlags & (wpoTransparent | wpoColoredBackgroundOnly))) {
        brush.SetStyle(bsSolid);
        brush.SetColor((OptionFlags & wpoWhiteBackground) ? clWhite : Color);
        FillWithBackground(TRect{0, top, ParLeftBound(par, false) + HorzScroll, bottom}, brush.Color());
    }

    const bool showCR = line->Next == nullptr && (ViewOptions & wpShowCR) && !rendering && !cell;

    // ---- leading colours and the area left of the text
    const bool selAtStart = any && ((selStart == 0 && selEnd > 0) || whole);
    // The brush must be ready before the left area is filled. A selection that reaches the line's
    // start wins over the paragraph's shading.
    brush.SetStyle(bsSolid);
    if (selAtStart) {
        brush.SetColor(clHighlight);
        font.SetColor(clHighlightText);
    } else if (shading) {
        brush.SetColor(ShadingColor(par));
    }
    FillLineBackground(par, line, startX, top, bottom, whole, selAtStart, shading);

    // ---- runs
    const bool showTab = (ViewOptions & wpShowTAB) && !rendering;
    const bool showSpc = (ViewOptions & wpShowSPC) && !rendering;
    // These lines go out in pieces of at most three characters. Each piece starts again at the sum
    // of the layout widths, so a rounding difference inside one call cannot build up along the
    // line.
    const bool justifiedTwips = LayoutInTwips && par->Align == paralBlock;
    // Centred and right-aligned lines use the widths already stored in their attributes. Their
    // tabs are not measured again here and their blanks are not widened.
    const bool measuredTabs = par->Align == paralCenter || par->Align == paralRight;
    const std::int32_t tabBase = ParLeftBound(par, false) + x0;
    // Underlines grow with the tallest text of the line: a height of 16 gives a pen of 1, a height
    // of 45 a pen of 3.
    const std::int32_t penWidth = rich ? maxHeight / 20 + 1 : 1;
    char codes[kRunMax];
    std::int32_t dx[kRunMax];
    std::int32_t drawn = 0;       // widths of everything placed so far
    std::int32_t widened = 0;     // widened blanks so far
    std::int32_t runLeft = startX;
    std::int32_t runY = base;
    std::int32_t i = 0;
    while (i < len) {
        const unsigned char c0 = text[i];
        // Thai combining marks have no width of their own but must still be drawn over their base
        // character. A tab may have no width yet because it is measured below.
        if (attrs[i].Width == 0 && !IsThaiCombiningByte(c0) && c0 != 9) {
            ++i;   // hidden text takes no room
            continue;
        }
        const TAttr& a0 = attrs[i];
        const std::int32_t first = i;
        const bool tab0 = c0 == 9;
        const bool object0 = (a0.Style & afsIsObject) != 0;
        int n = 0;
        std::int32_t runWidth = 0;
        while (i < len) {
            const unsigned char c = text[i];
            TAttr& a = attrs[i];
            if (n >= kRunMax || (justifiedTwips && n >= 3)) break;
            // An object stands alone and a tab starts a new run. With equal attributes, "ab", a
            // tab and "cd" become two runs, the second holding the tab and "cd". When tab arrows
            // are shown they become three, so that the arrow has a rectangle of its own.
            if (n > 0) {
                if (object0 || !SameRunAttr(a, a0) || c == 9 || (showTab && tab0)) break;
            }
            if (a.Width == 0 && !IsThaiCombiningByte(c) && c != 9) {
                ++i;
                continue;
            }
            std::int32_t w = a.Width;
            if (!measuredTabs) {
                if (c == 9) {
                    // A tab reaches from the present position to the next stop: with tabBase 20,
                    // 30 units drawn and a stop at 96, it is 46 wide. The result is stored in the
                    // attribute, and a stop behind the position gives 0.
                    const std::int32_t x = tabBase + drawn + runWidth;
                    w = std::max(NextTabStop(par, line, x, i) - x, 0);
                    a.Width = saturate<std::uint16_t>(w);
                } else if (c == 32 && line->JustifyExtra > 0 && i >= line->JustifyFrom) {
                    // JustifyExtra replaces the blank's own width, and the first JustifyRemainder
                    // blanks get one unit more. With 7 and 2, five blanks become 8, 8, 7, 7 and 7.
                    // The count runs on across runs, so splitting the line does not change the
                    // result.
                    w = line->JustifyExtra + (widened < line->JustifyRemainder ? 1 : 0);
                    ++widened;
                }
            }
            codes[n] = static_cast<char>(c < 32 ? ' ' : c);
            dx[n] = w;
            runWidth += w;
            ++n;
            ++i;
        }
        if (n == 0) continue;
        const bool lineEnd = i >= len;
        drawn += runWidth;

        // Font and background mode.
        SelectRunFont(a0);
        // Over a transparent view or a background picture, unshaded text is drawn without a
        // background of its own. Selection and shading override that below, after the font is
        // selected, so the highlight colours are the ones in force when the text is drawn.
        bool opaque;
        if (((OptionFlags & wpoTransparent) || bgShown) && !shading) {
            opaque = false;
        } else {
            opaque = true;
            if ((OptionFlags & wpoColoredBackgroundOnly) &&
                (brush.Color() == Color || brush.Color() == clWhite || (OptionFlags & wpoAllRunsTransparent)))
                opaque = false;
        }
        if (!(OptionFlags & wpoHideSelection) && (a0.Style & afsIsMarked)) {
            brush.SetColor(clHighlight);
            font.SetColor(clHighlightText);
            opaque = true;
        } else if (shading) {
            brush.SetColor(ShadingColor(par));
            opaque = true;
        }
        brush.SetStyle(opaque || shading ? bsSolid : bsClear);
        cv.SetBkMode(opaque ? OPAQUE : TRANSPARENT);

        TRect rect{runLeft, top, runLeft + runWidth, bottom};
        // Raised and lowered runs start off the base line; the next normal run returns.
        std::int32_t y = base;
        // A run is moved only if the line's base line lies deeper than the run's own ascent. With
        // an ascent of 15, a superscript goes up by 5 and a subscript down by 3.
        if (line->BaseLine > a0.Ascent) {
            if (SuperscriptOn) y = base - a0.Ascent / 3;
            else if (SubscriptOn) y = base + a0.Ascent / 5;
        }
        if (y != runY) {
            TPoint cp;
            const std::int32_t x = cv.GetCurrentPositionEx(cp) ? cp.X : rect.Left;
            cv.MoveTo(x, y);
            runY = y;
        }

        bool decorate = true;
        // If no record matches the tag, nothing is drawn, but the position still moves past the
        // character's width, so the text after it keeps its place.
        if (object0 && c0 == WPObjectChar) {
            PTTextObj rec = FindTextObj(a0.Tag);
            decorate = false;
            if (rec) {
                // A field is drawn as text. Its paragraph number and links are set before GetText
                // so that they are current when the text is made. Output is clipped to the run's
                // rectangle, since the new text may be wider than the room laid out for it.
                if (auto* field = dynamic_cast<TWPObjectField*>(rec->Obj)) {
                    field->ParNumber = static_cast<std::int32_t>(par->Number);
                    field->TextObj = rec;
                    field->Text = this;
                    std::string s;
                    field->GetText(s);
                    if (!s.empty()) {
                        cv.ExtTextOut(0, 0, ETO_CLIPPED | (opaque ? ETO_OPAQUE : 0u), &rect, s);
                        decorate = true;
                    }
                } else {
                    const bool covers = rec->Obj && rec->Obj->Opaque && line->Height <= a0.Height;
                    // Behind the object as behind text: a clear run (transparent, or the
                    // page's own colour on paper) is left as it is.
                    if (!covers) {
                        if (shading) cv.FillRect(rect);
                        else if (opaque || bgShown) FillWithBackground(rect, brush.Color());
                    }
                    // The object stands where its character cell ends under the base line,
                    // not at the bottom of the space after or of added line spacing.
                    TRect cellRect = rect;
                    cellRect.Bottom = std::min(rect.Bottom, base + std::max(a0.Height - a0.Ascent, 0));
                    PaintObject(cellRect, a0.Width, a0.Height, rec);
                }
            }
        } else if (n == 1 && tab0) {
            // A tab on its own sends out no text that could paint its background, so the rectangle
            // is filled here.
            if (!((OptionFlags & wpoTransparent) && !shading) && brush.Style() == bsSolid) {
                if (bgShown && !shading) FillWithBackground(rect, brush.Color());
                else cv.FillRect(rect);
            }
            if (showTab) {
                const std::int32_t w = rect.Width();
                const std::int32_t ym = top + line->Height / 2;
                // The arrow takes the middle half of the tab: for a width of 40 it runs from 10 to
                // 30.
                const std::int32_t ax = rect.Left + w / 4, tip = ax + w / 2;
                SetPen(cv, font.Color(), 1, psSolid);
                Stroke(cv, ax, ym, tip, ym);
                Stroke(cv, tip, ym, tip - px2, ym - px2);
                Stroke(cv, tip, ym, tip - px2, ym + px2);
            }
            decorate = false;
        } else {
            TRect area = rect;
            if (lineEnd && (font.Style() & fsItalic)) area.Right += 8;
            if (bgShown && !shading && !(a0.Style & afsIsMarked)) PaintBackground(Canvas, area, 0, 0);
            // Text lower than MinTextHeight is shown as a bar in the shadow colour instead of
            // letters; 0 turns this off.
            if (MinTextHeight > 0 && MinTextHeight > a0.Height) {
                FillWithBackground(area, clBtnShadow);
            } else {
                // Passing dx makes each character advance by its layout width, so widened blanks
                // and tabs inside a run land where they were measured.
                cv.ExtTextOut(0, 0, opaque ? ETO_OPAQUE : 0u, &area, std::string_view(codes, n), dx);
            }
            if (showSpc) {
                SetPen(cv, font.Color(), 1, psSolid);
                const std::int32_t ym = top + line->Height / 2;
                std::int32_t x = rect.Left;
                for (int k = 0; k < n; ++k) {
                    if (text[first + k] == 32) Stroke(cv, x + dx[k] / 2, ym, x + dx[k] / 2 + px1, ym);
                    x += dx[k];
                }
            }
        }
        cv.MoveTo(rect.Right, runY);

        if (decorate && !rendering && MisspelledOn) {
            SetPen(cv, PenColor, 1, psSolid);
            // Short slanted strokes repeat every 3 units. For a run from 10 to 20 they start at
            // 12, 15 and 18. A misspelt run gets these instead of its underline.
            for (std::int32_t x = rect.Left; x + 2 < rect.Right; x += 3) Stroke(cv, x + 2, base, x - 1, base + 2);
        } else if (decorate && UnderlineOn) {
            // The underline is kept inside the line: with base 32, px2 2, bottom 36 and a pen of 3
            // it is drawn at 33, not 34. On a last line with a bottom border and no space after,
            // it moves up by one more pen width to stay clear of the border.
            std::int32_t uy = std::min(base + px2, bottom - penWidth);
            if (par->SpaceAfter == 0 && line->Next == nullptr && (par->BorderSides & brdOn) &&
                (par->BorderSides & (brdBox | brdBottom)))
                uy -= penWidth;
            const bool dotted = (a0.Style & afsHyperLink) && (a0.Style & afsUnderline);
            SetPen(cv, cv.Pen().Color(), penWidth, dotted ? psDot : psSolid);
            Stroke(cv, rect.Left, uy, rect.Right, uy);
            cv.Pen().SetStyle(psSolid);
        }
        cv.MoveTo(rect.Right, runY);
        runLeft = rect.Right;
    }

    // ---- right of the text
    const std::int32_t endX = runLeft;
    if (viewRight > endX && !(!shading && (OptionFlags & (wpoNoMarginFill | wpoTransparent)))) {
        brush.SetStyle(bsSolid);
        const bool noMargin = (OptionFlags & (wpoNoMarginFill | wpoTransparent)) != 0;
        if (cell) {
            std::int32_t cellRight = ParRightBound(par, true) + HorzScroll;
            if (par->Flags & parCellHasNext) ++cellRight;
            const bool wholeSel = whole && !(OptionFlags & wpoHideSelection);
            const TColor c = wholeSel ? clHighlight : shading ? ShadingColor(par) : Color;
            // An empty cell has no runs to start from, so it is filled from its own left edge.
            const std::int32_t from = len == 0 ? ParLeftBound(par, true) + HorzScroll : endX;
            const TRect r{from, top, cellRight, bottom};
            if (!shading && !wholeSel) {
                FillWithBackground(r, c);
            } else if (!r.IsEmpty()) {
                brush.SetColor(c);
                cv.FillRect(r);
            }
            // Only the last cell of a row clears the rest of the view; an earlier one would paint
            // over its neighbours.
            if (!(par->Flags & parCellHasNext) && !noMargin)
                FillWithBackground(TRect{cellRight, top, viewRight, bottom}, Color);
        } else {
            std::int32_t from = endX;
            if (shading) {
                // Shading ends at the paragraph's right bound and the view's background takes over
                // there. With text ending at 200, a bound of 300 and the view's edge at 400, the
                // two fills are 200 to 300 and 300 to 400.
                const std::int32_t right = ParRightBound(par, false) + HorzScroll;
                if (right > endX) {
                    brush.SetColor(ShadingColor(par));
                    cv.FillRect(TRect{endX, top, right, bottom});
                    from = right;
                }
            }
            if (!noMargin) FillWithBackground(TRect{from, top, viewRight, bottom}, Color);
        }
    }

    // ---- page-break mark
    if (!rendering) {
        const bool forced = line == par->FirstLine && (par->Flags & parPageBreak) && !(OptionFlags & wpoHideForcedBreaks);
        const bool pageStart = (line->Flags & lnPageStart) && !(OptionFlags & wpoHidePageBreaks);
        if (forced || pageStart) {
            // The pen shows the kind of break: dashes for a forced one, dots for a page start, and
            // dash-dot where both fall on the same line.
            SetPen(cv, clBlack, 1, forced && pageStart ? psDashDot : pageStart ? psDot : psDash);
            Stroke(cv, ox, top, ox + LayoutWidth - 1, top);
            cv.Pen().SetStyle(psSolid);
            // The paragraph mark is drawn at the current position, so the position must return to
            // the end of the text.
            cv.MoveTo(runLeft, runY);
        }
    }

    // ---- paragraph mark
    if (showCR) {
        TAttr a = DefaultAttr;
        a.Size = 10;
        SelectRunFont(a);
        brush.SetStyle(bsClear);
        cv.SetBkMode(TRANSPARENT);
        // The pilcrow is no byte of the code page.
        cv.TextOutW(0, 0, "\xC2\xB6");
    }

    // ---- borders
    if ((par->BorderSides & brdOn) || (cell && (ViewOptions & wpShowGridlines) && !rendering))
        PaintBorders(par, line, top, bottom);
}

// Borders are drawn piece by piece with each line. The side edges cover just this line's height,
// while the top and bottom edges appear only where the paragraph, a group of bordered paragraphs
// or a page begins or ends.
void TWPRTFTextPaint::PaintBorders(PTParagraph par, PTLine line, std::int32_t top, std::int32_t bottom) {
    TCanvas& cv = *Canvas;
    const bool rendering = (OptionFlags & wpoRenderingPage) != 0;
    const bool cell = (par->Flags & parTableCell) != 0;
    const bool gridOn = (ViewOptions & wpShowGridlines) && !rendering;
    const bool grid = cell && gridOn;
    const bool gray = (ViewOptions & wpGrayTables) && !rendering;
    const std::uint8_t sides = par->BorderSides;
    const bool box = (sides & brdBox) != 0;
    const bool dbl = (sides & brdDouble) != 0;
    const std::int32_t hs = rendering ? 0 : HorzScroll;
    const std::int32_t left = ParLeftBound(par, true) + hs;
    const std::int32_t right = ParRightBound(par, true) - ScaleToLayout(1) + hs + (rendering ? 1 : 0);

    auto entry = [this](int index) -> TColor { return index == 0 ? clBlack : Header.Colors[index]; };
    // Each byte holds two colour indexes, the low half for one side and the high half for the
    // opposite one: 0x21 gives index 1 for the top and 2 for the bottom. Index 0 means black,
    // whatever the table holds there.
    TColor cTop = entry(par->BorderColor & 0x0F), cBottom = entry(par->BorderColor >> 4);
    TColor cLeft = entry(par->CellBorderColors & 0x0F), cRight = entry(par->CellBorderColors >> 4);
    Header.ColorUsed[par->BorderColor & 0x0F] = true;
    if (gridOn) cTop = cBottom = cLeft = cRight = clBtnShadow;
    if (gray) {
        cBottom = cRight = clWhite;
        cTop = cLeft = clBtnShadow;
    }
    const TPenStyle style = (par->BorderStyle & brsDotted) || gridOn ? psDot : psSolid;
    // Border widths are in twips: 30 at an XRes of 96 gives 2 pixels. Hairlines, gridlines and
    // widths that round to 0 are drawn 1 wide.
    std::int32_t w = 1;
    if (par->BorderWidth > 0 && !gridOn && !(par->BorderStyle & brsHairline))
        w = LayoutInTwips ? par->BorderWidth : MulDiv(par->BorderWidth, Header.XRes, 1440);
    w = std::max(w, 1);
    const std::int32_t penW = gray ? 1 : w;
    const std::int32_t d = 2 * w;
    auto line2 = [&](TColor c, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
        SetPen(cv, c, penW, style);
        Stroke(cv, x0, y0, x1, y1);
    };

    // Bottom.
    bool bottomDrawn = false;
    if (box || (sides & brdBottom) || grid) {
        const bool atEnd = line->Next == nullptr || (line->Next->Flags & lnPageStart);
        PTParagraph next = par->Next;
        // When a bordered paragraph follows, the bottom edge is left out so that both share one
        // frame. A box, a group end, a table cell or a page break between them closes the frame
        // here.
        const bool continues = line->Next == nullptr && next && (next->BorderSides & brdOn) && next->FirstLine &&
                               !(next->FirstLine->Flags & lnPageStart) && !(next->Flags & parPageBreak) && !box &&
                               !(sides & brdGroupEnd) && !cell;
        if (atEnd && !continues) {
            std::int32_t y = bottom - (rendering ? 0 : 1) - (LayoutInTwips ? 18 : 0);
            line2(cBottom, left, y, right, y);
            if (dbl) line2(cBottom, left + d, y - d, right - d, y - d);
            bottomDrawn = true;
        }
    }
    // Top.
    bool topDrawn = false;
    if (box || (sides & brdTop) || grid) {
        bool draw = (line->Flags & lnPageStart) != 0;
        if (!draw && line == par->FirstLine) {
            PTParagraph prev = par->Prev;
            // This is the counterpart of the bottom rule: a paragraph that continues the frame of
            // the one before it draws no top edge, except on a line that starts a page.
            const bool joined = prev && (prev->BorderSides & brdOn) && !(prev->BorderSides & brdGroupEnd) && !box &&
                                !(par->Flags & (parPageBreak | parCellHasPrev | parCellHasNext));
            draw = !joined;
        }
        if (draw) {
            line2(cTop, left, top, right, top);
            if (dbl) line2(cTop, left + d, top + d, right - d, top + d);
            topDrawn = true;
        }
    }
    // The inner side lines of a double border stop at the inner horizontal lines, so they do not
    // cross into the gap between the two frames.
    const std::int32_t innerTop = topDrawn ? top + d : top;
    const std::int32_t innerBottom = bottomDrawn ? bottom - d : bottom;
    // Left.
    if (box || (sides & brdLeft) || grid) {
        PTParagraph prev = par->Prev;
        // On screen, the right border of the cell before already stands on this edge, so a single
        // line is not drawn twice. Double borders and rendered pages draw both.
        const bool shared = !rendering && !dbl && cell && (par->Flags & parCellHasPrev) && prev &&
                            (prev->BorderSides & (brdBox | brdRight));
        if (!shared) {
            line2(cLeft, left, top, left, bottom);
            if (dbl) line2(cLeft, left + d, innerTop, left + d, innerBottom);
        }
    }
    // Right.
    if (box || (sides & brdRight) || grid) {
        line2(cRight, right, top, right, bottom);
        if (dbl) line2(cRight, right - d, innerTop, right - d, innerBottom);
    }
    // Table-line style: a rule under the line and one at every tab stop the paragraph uses.
    if (par->BorderStyle & brsTableLine) {
        if (!bottomDrawn) line2(cBottom, left + d, bottom - 1, right - d, bottom - 1);
        // Stops count from the text's left edge, as the tabs themselves do.
        const std::int32_t base = ScaleToLayout(OriginX + XOffset);
        for (int slot = 0; slot < WPTabCount; ++slot) {
            if (!ParHasTab(par, slot) || Header.TabPx[slot] == 0) continue;
            const std::int32_t px = Header.TabPx[slot] + base;
            if (px <= left || px >= right) continue;
            // The rule stands slightly left of its tab stop, 3 pixels at an XRes of 96, so that it
            // does not touch text starting there.
            const std::int32_t x = px + HorzScroll - Header.XRes / 25;
            line2(cLeft, x, innerTop, x, innerBottom);
        }
    }
    // The canvas keeps its pen between calls, so a dotted style left here would carry over into
    // later drawing.
    cv.Pen().SetStyle(psSolid);
}
