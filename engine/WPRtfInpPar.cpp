// Paragraph and page commands: indents, row indents, alignment, tab use, spacing, the page
// format, paragraph attributes under a mask, numbering and shading.
//
// Each command works out a paragraph's new properties first and compares them with the old
// ones: only a paragraph that really changes is recorded for undo and marked, and a command
// that changes nothing lays out and paints nothing.
#include <algorithm>
#include <functional>
#include <vector>

#include "engine/WPRtfInp.h"
#include "engine/WPUndo.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Guard.h"

namespace {

// The properties the paragraph commands write.
struct TParFields {
    // fieldsOf fills this struct by position, so the order of the members matters: one inserted in
    // the middle shifts every later value in its initializer.
    std::int32_t IndentFirst, IndentLeft, IndentRight, SpaceBefore, SpaceAfter, LineSpacing;
    std::uint8_t BorderSides, BorderStyle, BorderWidth, CellBorderColors, BorderColor, BorderSpacing;
    std::uint8_t Align;
    std::uint16_t Flags;   // parLineSpacingMultiple and parOutline only
    std::uint8_t Numbering, ShadingColors, Shading;
    TTabSet TabSet;
    // Member-wise equality is the test for "nothing changed". A new member takes part by itself,
    // but fieldsOf and putFields must also carry it, or a command's write to it is lost.
    bool operator==(const TParFields&) const = default;
};

constexpr std::uint16_t kCommandFlags = parLineSpacingMultiple | parOutline;

// Takes a snapshot of the paragraph. Only the two command flags are copied, so the table and
// reformat bits never enter the comparison in changePar.
TParFields fieldsOf(const TParagraph& p) {
    TParFields f{p.IndentFirst, p.IndentLeft, p.IndentRight, p.SpaceBefore, p.SpaceAfter, p.LineSpacing,
                 0, 0, 0, 0, 0, 0, p.Align, static_cast<std::uint16_t>(p.Flags & kCommandFlags),
                 p.Numbering, p.ShadingColors, p.Shading, p.TabSet};
    // Fills the six border bytes that the initializer left at 0. The destination is the first
    // argument; putFields makes the same call the other way round.
    CopyBorderBytes(f, p);
    return f;
}

// The reverse of fieldsOf: writes every field back, changed or not.
void putFields(TParagraph& p, const TParFields& f) {
    p.IndentFirst = f.IndentFirst;
    p.IndentLeft = f.IndentLeft;
    p.IndentRight = f.IndentRight;
    p.SpaceBefore = f.SpaceBefore;
    p.SpaceAfter = f.SpaceAfter;
    p.LineSpacing = f.LineSpacing;
    CopyBorderBytes(p, f);
    p.Align = f.Align;
    // Only the bits in kCommandFlags come from the snapshot. The others, such as parTableCell,
    // parMarkedCell and parNeedsReformat, keep the paragraph's present values.
    p.Flags = static_cast<std::uint16_t>((p.Flags & ~kCommandFlags) | (f.Flags & kCommandFlags));
    p.Numbering = f.Numbering;
    p.ShadingColors = f.ShadingColors;
    p.Shading = f.Shading;
    p.TabSet = f.TabSet;
}

// A length given to a command: not the keep value and not too large either way.
bool given(std::int32_t v) { return v != WPKeepValue && v < WPIgnoredLength && v > -WPIgnoredLength; }

// Leaves the field alone when the value is not a usable length, so one call can set some lengths
// and keep the rest.
void setIf(std::int32_t& field, std::int32_t v) {
    if (given(v)) field = v;
}

// Accepts null and answers false for it.
bool isCell(PTParagraph p) { return p && (p->Flags & parTableCell) != 0; }

}  // namespace

// ---------------------------------------------------------------- the affected paragraphs

TWPRTFTextInput::TAffectedPath TWPRTFTextInput::AffectedParagraphs(std::vector<TAffectedPar>& pars,
                                                                   bool withMarked) const {
    // Collects the paragraphs a command works on, in text order and with zero-based indices.
    // Marked cells come first, then the selection, then the cursor paragraph. The returned path
    // names the source used, not that anything was found: pars can still be empty, and callers
    // must allow for that.
    pars.clear();
    if (withMarked && MarkedCount > 0) {
        std::int32_t i = 0;
        for (PTParagraph p = FirstPar; p; p = p->Next, ++i)
            if (p->Flags & parMarkedCell) pars.push_back({p, i});
        return TAffectedPath::Marked;
    }
    // All four selection pointers must be set; with one missing, the command falls back to the
    // cursor paragraph.
    if (SelStartPar && SelEndPar && SelStartLine && SelEndLine) {
        // A selection made backwards has its start after its end in the text. Swapping them here
        // lets the walk below go forward through Next only.
        const PTParagraph from = SelReversed ? SelEndPar : SelStartPar;
        const PTParagraph to = SelReversed ? SelStartPar : SelEndPar;
        std::int32_t i = 0;
        PTParagraph p = FirstPar;
        while (p && p != from) {
            p = p->Next;
            ++i;
        }
        // Both ends are included, so a selection inside one paragraph gives exactly one entry. If
        // the first paragraph is not in the list, p is null here and nothing is added.
        for (; p; p = p->Next, ++i) {
            pars.push_back({p, i});
            if (p == to) break;
        }
        return TAffectedPath::Selection;
    }
    // The 1 is taken off to match the zero-based count of the two loops above. Without a cursor
    // paragraph pars stays empty, so no command can report a change on this path while CursorPar
    // is null.
    if (CursorPar) pars.push_back({CursorPar, ParagraphIndex(CursorPar, FirstPar) - 1});
    return TAffectedPath::Cursor;
}

namespace {

// Changes one paragraph through `change`; records and writes only when something differs.
template <class F>
bool changePar(TWPRTFText& t, PTParagraph p, std::int32_t index, std::uint8_t op,
               std::uint8_t kind, F&& change, bool markReformat = true) {
    // The change is tried on a copy, so a paragraph that ends up equal to its old state is never
    // written, recorded or marked.
    TParFields f = fieldsOf(*p);
    const TParFields old = f;
    change(f);
    if (f == old) return false;
    // Undo has to be saved before putFields, while the paragraph still holds its old properties.
    t.SaveUndo(p, op, kind, index);
    putFields(*p, f);
    if (markReformat) t.MarkForReformat(p);
    return true;
}

}  // namespace

// ---------------------------------------------------------------- indents

void TWPRTFTextInput::SetIndents(bool onlyVisible, std::int32_t first, std::int32_t left, std::int32_t right) {
    if (ReadOnly) return;
    // A scoped object, so it covers every way out of the method, the early returns included.
    TFlagGuard progress(ProgressOff, true);
    std::vector<TAffectedPar> pars;
    const TAffectedPath path = AffectedParagraphs(pars);
    auto change = [&](TParFields& f) {
        setIf(f.IndentFirst, first);
        setIf(f.IndentLeft, left);
        setIf(f.IndentRight, right);
    };
    // The empty check is needed for pars.back() below. Marked cells and a lone cursor paragraph
    // ignore onlyVisible and take the general path.
    if (path == TAffectedPath::Selection && onlyVisible && !pars.empty()) {
        // Only the paragraphs whose first line is on the screen, each re-wrapped at once.
        EnsureLayoutTo(pars.back().Par);
        // Both limits count as visible, and only the first line is tested. With VertScroll 1000
        // and LayoutHeight 800, first lines at 1000 and 1800 are taken, while a paragraph starting
        // at 900 is skipped even if its later lines reach into the window.
        const std::int32_t top = VertScroll, bottom = VertScroll + LayoutHeight;
        bool any = false;
        for (const TAffectedPar& a : pars) {
            const std::int32_t y = a.Par->FirstLine->Y;
            if (y < top || y > bottom) continue;
            if (!changePar(*this, a.Par, a.Index, undoIndents, wpuIndents, change)) continue;
            WrapParagraph(a.Par, true);
            // changePar has just marked the paragraph; it is wrapped already, so the mark is
            // removed to spare it a second pass.
            a.Par->Flags &= ~parNeedsReformat;
            any = true;
        }
        if (!any) return;
        CalcLayout(0);
        Repaint();
        return;
    }
    bool any = false;
    // changePar stands to the left of || on purpose: the other way round, the first change would
    // short-circuit the rest and leave those paragraphs untouched. The same pattern is used by the
    // commands below.
    for (const TAffectedPar& a : pars) any = changePar(*this, a.Par, a.Index, undoIndents, wpuIndents, change) || any;
    if (!any) return;
    switch (path) {
        case TAffectedPath::Marked:
            Reformat(1);
            UpdateCaret();
            ShowCursor();
            break;
        case TAffectedPath::Selection:
            ReformatMarked(true);
            Repaint();
            break;
        case TAffectedPath::Cursor:
            // Outside a table, wrapping this one paragraph and placing the pages again is enough.
            // A cell keeps its mark and goes through ReformatMarked.
            if (isCell(CursorPar)) {
                ReformatMarked(true);
            } else {
                WrapParagraph(CursorPar, true);
                CursorPar->Flags &= ~parNeedsReformat;
                CalcLayout(0);
            }
            Repaint();
            break;
    }
}

// Works on the row records and not on the paragraphs: the affected paragraphs only serve to find
// the rows, and those outside a table are passed over.
void TWPRTFTextInput::ApplyRulerToTableCells(bool noReformat, std::int32_t left, std::int32_t right) {
    if (ReadOnly) return;
    std::vector<TAffectedPar> pars;
    AffectedParagraphs(pars);
    bool any = false;
    for (const TAffectedPar& a : pars) {
        if (!isCell(a.Par)) continue;
        const TParObjectTable* cell = FindParObjectTable(a.Par);
        // A RowId of 0 means the cell has no row record to change.
        if (!cell || cell->RowId == 0) continue;
        TWPRowRec* row = RowList.RecordOf(cell->RowId);
        if (!row) continue;
        // The new values go into a copy, so the stored record can still be compared with it. A
        // later cell with the same RowId looks the record up afresh and is skipped if it already
        // holds these values.
        TWPRowRec changed = *row;
        setIf(changed.Left, left);
        setIf(changed.Right, right);
        if (changed.Left == row->Left && changed.Right == row->Right) continue;
        RowList.SetRecord(nullptr, changed, cell->RowId);
        any = true;
    }
    if (!any) return;
    if (!noReformat) ReformatAll();
    Repaint();
}

// ---------------------------------------------------------------- alignment and tabs

void TWPRTFTextInput::SetAlignment(TParAlign align) {
    // paralBlock is the highest alignment accepted; a larger value is refused before any paragraph
    // is looked at.
    if (ReadOnly || align > paralBlock) return;
    std::vector<TAffectedPar> pars;
    const TAffectedPath path = AffectedParagraphs(pars);
    bool any = false;
    for (const TAffectedPar& a : pars)
        any = changePar(*this, a.Par, a.Index, undoAlign, wpuAlignment, [&](TParFields& f) { f.Align = align; }) ||
              any;
    if (!any) return;
    switch (path) {
        case TAffectedPath::Marked:
            Reformat(1);
            UpdateCaret();
            ShowCursor();
            break;
        case TAffectedPath::Selection:
            Reformat(1);
            break;
        case TAffectedPath::Cursor:
            WrapParagraph(CursorPar, true);
            // The mark set by changePar is dropped because the line above has done that work.
            // CursorPar cannot be null here, since a change on this path can only have come from
            // it.
            CursorPar->Flags &= ~parNeedsReformat;
            CalcLayout(0);
            ShowCursor();
            Repaint();
            break;
    }
}

void TWPRTFTextInput::ChangeParTabs(TTabSet tabs, bool remove) {
    if (ReadOnly) return;
    // The bits in tabs are added to or taken from each paragraph's own set, so paragraphs with
    // different tabs stay different elsewhere. With a set of 0110 and tabs 0011, adding gives 0111
    // and removing gives 0100.
    std::vector<TAffectedPar> pars;
    const TAffectedPath path = AffectedParagraphs(pars);
    bool any = false;
    for (const TAffectedPar& a : pars)
        any = changePar(*this, a.Par, a.Index, undoTabs, wpuTabs,
                        [&](TParFields& f) { f.TabSet = remove ? (f.TabSet & ~tabs) : (f.TabSet | tabs); }) ||
              any;
    // Marked cells are finished here and never reach the ruler update below.
    if (path == TAffectedPath::Marked) {
        if (!any) return;
        Reformat(1);
        UpdateCaret();
        ShowCursor();
        return;
    }
    if (any) {
        if (path == TAffectedPath::Selection) {
            Reformat(1);
        } else {
            // A tab may add or take away a line: the pages are laid out again.
            WrapParagraph(CursorPar, true);
            CursorPar->Flags &= ~parNeedsReformat;
            CalcLayout(0);
            Repaint();
        }
    }
    // The ruler follows the cursor paragraph even when no paragraph changed, so this stands
    // outside the test of any.
    if (CursorPar) Header.RulerTabSet = CursorPar->TabSet;
    if (any) ShowCursor();
}

// ---------------------------------------------------------------- spacing

void TWPRTFTextInput::SetSpacing(bool relative, std::int32_t before, std::int32_t between, std::int32_t after,
                                 bool multiple) {
    if (ReadOnly) return;
    std::vector<TAffectedPar> pars;
    const TAffectedPath path = AffectedParagraphs(pars);
    // Marked cells are taken exactly as marked; a selection or the cursor paragraph is widened to
    // its table rows.
    if (path != TAffectedPath::Marked && !pars.empty()) {
        // Whole table rows: back to the first cell of the first row, on to the last cell of the last.
        PTParagraph p = pars.front().Par;
        std::int32_t i = pars.front().Index;
        std::vector<TAffectedPar> head;
        if (isCell(p)) {
            // The walk goes backwards, so head is in reverse order. From index 5 it may collect 4
            // and then 3; the reverse iterators put them in front as 3, 4, 5, which keeps pars in
            // text order with the right undo indices.
            while ((p->Flags & parCellHasPrev) && p->Prev) {
                p = p->Prev;
                head.push_back({p, --i});
            }
        }
        pars.insert(pars.begin(), head.rbegin(), head.rend());
        p = pars.back().Par;
        i = pars.back().Index;
        // Starts from the last entry, which may also be the first one, and appends in text order,
        // so no reversal is needed.
        while ((p->Flags & parCellHasNext) && p->Next) {
            p = p->Next;
            pars.push_back({p, ++i});
        }
    }
    auto change = [&](TParFields& f) {
        // Relative mode adds the arguments to each paragraph's own spacing, so one call can give
        // different results per paragraph. It does not look at multiple: the existing kind of line
        // spacing stays.
        if (relative) {
            f.SpaceBefore = addSat32(f.SpaceBefore, before);
            f.LineSpacing = addSat32(f.LineSpacing, between);
            f.SpaceAfter = addSat32(f.SpaceAfter, after);
            return;
        }
        setIf(f.SpaceBefore, before);
        // The multiple flag tells how LineSpacing is to be read, so the two change together. If
        // between is a keep value, both stay and multiple has no effect.
        if (given(between)) {
            f.LineSpacing = between;
            f.Flags = static_cast<std::uint16_t>(multiple ? (f.Flags | parLineSpacingMultiple)
                                                          : (f.Flags & ~parLineSpacingMultiple));
        }
        setIf(f.SpaceAfter, after);
    };
    bool any = false;
    for (const TAffectedPar& a : pars) {
        // The line heights are computed again here; the pages are placed again below.
        if (!changePar(*this, a.Par, a.Index, undoSpacing, wpuSpacing, change, false)) continue;
        // The lines keep their breaks and only their heights are refreshed, which is why changePar
        // was told not to mark the paragraph. CalcLayout then has to run after all heights are
        // known.
        for (PTLine l = a.Par->FirstLine; l; l = l->Next) CalcLineHeight(a.Par, l);
        any = true;
    }
    if (!any) return;
    CalcLayout(0);
    Repaint();
    if (path == TAffectedPath::Marked) {
        UpdateCaret();
        ShowCursor();
    }
}

// ---------------------------------------------------------------- the page

bool TWPRTFTextInput::SetPageSizeAndMargins(std::int32_t left, std::int32_t right, std::int32_t top,
                                            std::int32_t bottom, std::int32_t width, std::int32_t height) {
    // Everything is checked before the header is touched, so a false result leaves the page as it
    // was. WPKeepValue is let through the range check and replaced by the current value
    // afterwards.
    const std::int32_t values[6] = {left, right, top, bottom, width, height};
    for (std::int32_t v : values)
        if (v != WPKeepValue && (v < 0 || v > WPMaxPageLength)) return false;
    auto pick = [](std::int32_t v, std::int32_t current) { return v == WPKeepValue ? current : v; };
    const std::int32_t l = pick(left, Header.LeftMargin()), r = pick(right, Header.RightMargin());
    const std::int32_t t = pick(top, Header.TopMargin()), b = pick(bottom, Header.BottomMargin());
    const std::int32_t w = pick(width, Header.PageWidth()), h = pick(height, Header.PageHeight());
    // A direction that is touched must leave a text area.
    const bool across = left != WPKeepValue || right != WPKeepValue || width != WPKeepValue;
    // A direction whose three arguments are all keep values is not checked, so a call that sets
    // only the width cannot fail because of the present top and bottom margins.
    const bool down = top != WPKeepValue || bottom != WPKeepValue || height != WPKeepValue;
    // The sum is made in 64 bits so that it cannot overflow. Equality is refused as well: margins
    // of 6000 and 6240 on a width of 12240 would leave a text width of 0.
    if (across && static_cast<std::int64_t>(l) + r >= w) return false;
    if (down && static_cast<std::int64_t>(t) + b >= h) return false;
    const bool sameAcross = l == Header.LeftMargin() && r == Header.RightMargin() && w == Header.PageWidth();
    const bool sameDown = t == Header.TopMargin() && b == Header.BottomMargin() && h == Header.PageHeight();
    // Asking for the page as it already is counts as success, without new metrics or a repaint.
    if (sameAcross && sameDown) return true;
    {
        // The six fields change together; the page metrics follow once, below.
        std::function<void()> onChange = std::move(Header.OnChange);
        // A moved-from std::function has no specified content, so it is cleared explicitly;
        // otherwise the setters might still call it.
        Header.OnChange = nullptr;
        // Puts the callback back when the block ends, also when a setter throws. It refers to
        // onChange, which is declared earlier and therefore outlives it.
        struct Restore {
            TTextHeader& H;
            std::function<void()>& F;
            ~Restore() { H.OnChange = std::move(F); }
        } restore{Header, onChange};
        Header.SetLeftMargin(l);
        Header.SetRightMargin(r);
        Header.SetTopMargin(t);
        Header.SetBottomMargin(b);
        Header.SetPageWidth(w);
        Header.SetPageHeight(h);
    }
    // Runs after the block, when all six values are in place and the callback is back in the
    // header.
    UpdatePageMetrics();
    // A new page height does not change the wrap width, but it moves the page breaks.
    if (!sameDown) CalcLayout(0);
    Repaint();
    return true;
}

// ---------------------------------------------------------------- attributes under a mask

bool TWPRTFTextInput::ApplyParAttr(const TParagraph& tmpl, const TWPBorderDescription& borders, std::uint32_t mask) {
    // False means read-only and nothing else: the result is true even when no paragraph differed.
    // Changed paragraphs are left marked for reformatting; no layout or painting happens in this
    // method.
    if (ReadOnly) return false;
    std::vector<TAffectedPar> pars;
    AffectedParagraphs(pars);
    // The order of the steps counts: numbering is settled before the outline rule reads it, and
    // the side switches act on sides that may just have come from tmpl.
    auto change = [&](TParFields& f) {
        if (mask & wpParIndentLeft) f.IndentLeft = tmpl.IndentLeft;
        if (mask & wpParIndentRight) f.IndentRight = tmpl.IndentRight;
        if (mask & wpParIndentFirst) f.IndentFirst = tmpl.IndentFirst;
        if (mask & wpParSpaceBefore) f.SpaceBefore = tmpl.SpaceBefore;
        if (mask & wpParSpacingMultiple)
            f.Flags = static_cast<std::uint16_t>((f.Flags & ~parLineSpacingMultiple) |
                                                 (tmpl.Flags & parLineSpacingMultiple));
        if (mask & wpParLineSpacing) f.LineSpacing = tmpl.LineSpacing;
        if (mask & wpParSpaceAfter) f.SpaceAfter = tmpl.SpaceAfter;
        if (mask & wpParBorderWidth) f.BorderWidth = tmpl.BorderWidth;
        if (mask & wpParBorderSides) {
            f.BorderSides = tmpl.BorderSides;
            f.BorderStyle = tmpl.BorderStyle;
        }
        if (mask & wpParAlign) f.Align = tmpl.Align;
        if (mask & wpParShadingColors) f.ShadingColors = tmpl.ShadingColors;
        // Numbering, before the outline rule.
        const bool style = mask & wpParNumberStyle, level = mask & wpParNumberLevel;
        if (style && level) {
            // The high four bits of Numbering hold the style and the low four the level; with both
            // masks the whole byte is taken over.
            f.Numbering = tmpl.Numbering;
        } else if (level) {
            // Keeps the style and replaces the level: 0x21 with a template level of 3 becomes
            // 0x23.
            f.Numbering = static_cast<std::uint8_t>((f.Numbering & 0xF0) | (tmpl.Numbering & 0x0F));
        } else if (style) {
            // Style 0 is "no numbering": the level does not survive it.
            f.Numbering = static_cast<std::uint8_t>((tmpl.Numbering & 0xF0) | (f.Numbering & 0x0F));
            // Taking style 0 into 0x23 first gives 0x03. Without this line, the rule below would
            // turn that into 0x13 and numbering would stay on.
            if ((f.Numbering & 0xF0) == 0) f.Numbering = 0;
        }
        // A level without a style gets style 1: setting level 3 on an unnumbered paragraph gives
        // 0x03 and then 0x13. This runs whatever the mask holds.
        if (f.Numbering != 0 && (f.Numbering & 0xF0) == 0) f.Numbering |= 0x10;
        if (mask & wpParOutline) {
            // Outline needs numbering. When the mask asks for it on a paragraph without numbering,
            // the flag is cleared even if tmpl has it set.
            const bool on = (tmpl.Flags & parOutline) && f.Numbering != 0;
            f.Flags = static_cast<std::uint16_t>(on ? (f.Flags | parOutline) : (f.Flags & ~parOutline));
        }
        // The border description: left, right, top, bottom.
        if (mask & wpParBorderColors) {
            // Two colours share a byte, so only one half is replaced. Writing colour 7 to the high
            // half of 0x52 gives 0x72.
            auto nibble = [](std::uint8_t& byte, bool high, std::uint8_t c) {
                c &= 0x0F;
                byte = static_cast<std::uint8_t>(high ? ((byte & 0x0F) | (c << 4)) : ((byte & 0xF0) | c));
            };
            const TWPBorderSide* s = borders.Sides;
            if (s[0].Valid & wpbColorGiven) nibble(f.CellBorderColors, false, s[0].Color);
            if (s[1].Valid & wpbColorGiven) nibble(f.CellBorderColors, true, s[1].Color);
            if (s[2].Valid & wpbColorGiven) nibble(f.BorderColor, false, s[2].Color);
            if (s[3].Valid & wpbColorGiven) nibble(f.BorderColor, true, s[3].Color);
        }
        if (mask & wpParBorderSwitches) {
            // Must stay in the order of borders.Sides, because the loop pairs bit and side by
            // index.
            static constexpr std::uint8_t bits[4] = {brdLeft, brdRight, brdTop, brdBottom};
            for (int i = 0; i < 4; ++i) {
                const TWPBorderSide& s = borders.Sides[i];
                // A side without a given switch keeps its present bit, so one border can be turned
                // on or off alone.
                if (!(s.Valid & wpbSwitchGiven)) continue;
                f.BorderSides = static_cast<std::uint8_t>(s.On ? (f.BorderSides | bits[i]) : (f.BorderSides & ~bits[i]));
            }
        }
        // brdOn is derived here from the other bits, whatever the mask: set when at least one side
        // or the box is present, cleared when none is.
        constexpr std::uint8_t anySide = brdTop | brdBottom | brdLeft | brdRight | brdBox;
        f.BorderSides = static_cast<std::uint8_t>((f.BorderSides & anySide) ? (f.BorderSides | brdOn)
                                                                            : (f.BorderSides & ~brdOn));
    };
    for (const TAffectedPar& a : pars) changePar(*this, a.Par, a.Index, undoParProps, wpuAttributes, change);
    return true;
}

// The result is always true and tells nothing about whether any text changed.
bool TWPRTFTextInput::ChangeSelectionAttr(const TAttr& attr, std::uint16_t mask) {
    ApplyAttrToSelection(attr, mask);
    return true;
}

// ---------------------------------------------------------------- numbering and shading

void TWPRTFTextInput::SetParNumberByte(int style, int level) {
    // Style goes into the high four bits and level into the low four, as in ApplyParAttr: style 2
    // and level 3 give 35, which is 0x23. Higher bits are cut off, so style 17 counts as 1.
    const auto number = static_cast<std::uint8_t>((style & 15) * 16 + (level & 15));
    std::vector<TAffectedPar> pars;
    // With false, marked cells are not used as a source: the paragraphs come from the selection
    // or, without one, from the cursor.
    const TAffectedPath path = AffectedParagraphs(pars, false);
    // A marked column's selection runs over the cells of the other columns between its first
    // and last cell: those are not marked, and are left as they are.
    if (path == TAffectedPath::Selection && MarkedCount > 0)
        std::erase_if(pars, [](const TAffectedPar& a) {
            return (a.Par->Flags & parTableCell) && !(a.Par->Flags & parMarkedCell);
        });
    bool any = false;
    for (const TAffectedPar& a : pars)
        any = changePar(*this, a.Par, a.Index, undoParProps, wpuAttributes,
                        [&](TParFields& f) { f.Numbering = number; }) ||
              any;
    if (!any) return;
    // Called once, after every affected paragraph has its new byte, and before the marked
    // paragraphs are laid out.
    UpdateNumbering();
    ReformatMarked(true);
    Repaint();
}

// Writes the two shading bytes only; the border bytes of the paragraph stay as they are, although
// the change is recorded under the border undo kind.
void TWPRTFTextInput::SetParBorder(std::uint8_t shading, std::uint8_t shadingColors) {
    std::vector<TAffectedPar> pars;
    const TAffectedPath path = AffectedParagraphs(pars);
    bool any = false;
    for (const TAffectedPar& a : pars)
        any = changePar(*this, a.Par, a.Index, undoBorders, wpuBorders,
                        [&](TParFields& f) {
                            f.Shading = shading;
                            f.ShadingColors = shadingColors;
                        },
                        false) ||
              any;
    if (!any) return;
    // Shading changes no layout.
    Repaint();
    // On the marked path the caret is refreshed too; for a selection or the cursor paragraph the
    // repaint is enough.
    if (path == TAffectedPath::Marked) {
        UpdateCaret();
        ShowCursor();
    }
}
