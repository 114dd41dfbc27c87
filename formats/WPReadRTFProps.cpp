// The effect of every property keyword of the RTF reader: character attribute, paragraph
// and template, table rows, borders and shading, tabs, page settings and picture state.
#include <algorithm>

#include "engine/WPRtfTxt.h"
#include "formats/WPReadRTF.h"

namespace {

// Saturates instead of wrapping: 300 becomes 255 and -5 becomes 0. The wide parameter lets callers
// pass 64-bit intermediate results without narrowing them first.
std::uint8_t toByte(std::int64_t v) { return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 0, 255)); }

// Copies the six border bytes only. Shading is not among them, so a caller that also wants the
// cell's shading has to copy it itself, as "\intbl" does.
void copyBorders(TParagraph& dst, const TRtfCellEntry& src) {
    dst.BorderSides = src.BorderSides;
    dst.BorderStyle = src.BorderStyle;
    dst.BorderWidth = src.BorderWidth;
    dst.CellBorderColors = src.CellBorderColors;
    dst.BorderColor = src.BorderColor;
    dst.BorderSpacing = src.BorderSpacing;
}

// The properties a paragraph takes from the template (everything but links, number and flags).
void takeProperties(TParagraph& dst, const TParagraph& src) {
    // Flags stay out of the copy, so page break, cell and keep-together marks do not leak from one
    // paragraph into the next.
    dst.IndentFirst = src.IndentFirst;
    dst.IndentLeft = src.IndentLeft;
    dst.IndentRight = src.IndentRight;
    dst.SpaceBefore = src.SpaceBefore;
    dst.SpaceAfter = src.SpaceAfter;
    dst.LineSpacing = src.LineSpacing;
    CopyBorderBytes(dst, src);
    dst.Align = src.Align;
    dst.Numbering = src.Numbering;
    dst.StyleId = src.StyleId;
    dst.ShadingColors = src.ShadingColors;
    dst.Shading = src.Shading;
    dst.TabSet = src.TabSet;
    dst.ParAttr = src.ParAttr;
}

}  // namespace

// The paragraph and template that paragraph keywords change: the body's (or header's), the
// style entry's inside the style sheet, and none inside a footnote, whose text is plain.
struct TRtfPropApplier {
    // One applier is built for each keyword, so the pointers below match the destination and the
    // current paragraph at that moment. Do not keep one across a call that starts a new paragraph.
    TWPRtfReader& r;
    TParagraph* par = nullptr;
    TParagraph* tmpl = nullptr;
    bool breaks = false;   // paragraph ends, tables and page breaks apply here

    explicit TRtfPropApplier(TWPRtfReader& reader) : r(reader) {
        switch (r.FDest) {
        case rdText:
        case rdHeader:
        case rdFooter:
        case rdField:
            par = r.CurPar;
            tmpl = &r.ParTemplate;
            // When breaks is true, CurPar is not null. The cases guarded by it dereference CurPar
            // without a further test.
            breaks = par != nullptr;
            break;
        case rdStyleSheet:
            // Both pointers name the same record here, and breaks stays false, so "\par", "\cell"
            // or "\trowd" inside a style entry does nothing.
            par = tmpl = &r.FStyle.Par;
            break;
        default:
            break;
        }
    }

    template <class F>
    void both(F f) {
        // The template carries the property to later paragraphs, while the paragraph shows it at
        // once. The second test keeps a style entry, where both are the same record, from being
        // changed twice. With both pointers null, as in a footnote, nothing happens.
        if (tmpl) f(*tmpl);
        if (par && par != tmpl) f(*par);
    }

    // Translates a colour number of the file through the map. Numbers outside 0 to 15 give -1,
    // which callers take as "leave the colour alone". Number 15 gives 0 when the file's table did
    // not reach a sixteenth entry.
    std::int32_t mapColor(std::int32_t v) const {
        if (v >= 0 && v <= 14) return r.ColorMap16[static_cast<std::size_t>(v)];
        if (v == 15) return r.FColorTable16 ? r.ColorMap16[15] : 0;
        return -1;
    }

    // The cell being described. Its properties come before its "\cellx", which raises Defined, so
    // words before the first "\cellx" go to entry 0 and those after it to entry 1. Past MaxCells
    // the caller gets a spare entry, blanked on each call, so surplus cells are written to and
    // forgotten.
    TRtfCellEntry& definedEntry() {
        static thread_local TRtfCellEntry spare;
        if (r.FTable.Defined < TReadTable::MaxCells) return r.FTable.Cells[static_cast<std::size_t>(r.FTable.Defined)];
        spare = TRtfCellEntry{};
        return spare;
    }

    // The entry of the cell whose "\cell" comes next; cells beyond the defined ones are empty.
    TRtfCellEntry currentEntry() const {
        // Current follows the "\cell" words of the text, unlike Defined, which follows the
        // "\cellx" words of the definition. The result is a copy, so changing it does not alter
        // the row.
        const std::int32_t i = r.FTable.Current;
        if (i >= 0 && i < r.FTable.Defined && i < TReadTable::MaxCells) return r.FTable.Cells[static_cast<std::size_t>(i)];
        TRtfCellEntry e;
        return e;
    }

    // Adds one side or style, chosen by kind, to the cell being described when a row is active,
    // otherwise to the template and paragraph. Successive words accumulate: "\brdrt" then "\brdrl"
    // gives top and left.
    void border(std::int32_t kind) {
        const bool cell = r.FTable.InTable;
        if (!cell && !tmpl) return;
        TRtfCellEntry* entry = cell ? &definedEntry() : nullptr;
        const auto apply = [&](std::uint8_t& sides, std::uint8_t& style) {
            // The first border word of a paragraph replaces what was inherited. A template with a
            // full box followed by a single "\brdrt" ends with only the top side.
            if (r.FFirstBorderWord) sides = style = 0;
            sides |= brdOn;
            switch (kind) {
            case 0: sides |= brdBox; break;
            // Side remembers the last side named for a later "\brdrcf". Its order is top 0, bottom
            // 1, left 2, right 3, which differs from the order of kind.
            case 1: sides |= brdTop; r.FTable.Side = 0; break;
            case 2: sides |= brdLeft; r.FTable.Side = 2; break;
            case 3: sides |= brdBottom; r.FTable.Side = 1; break;
            case 4: sides |= brdRight; r.FTable.Side = 3; break;
            case 5: sides |= brdDouble; break;
            case 6: style |= brsDotted; break;
            case 9: style |= brsTableLine; break;
            default: break;
            }
        };
        if (entry) {
            apply(entry->BorderSides, entry->BorderStyle);
            constexpr std::uint8_t all = brdTop | brdBottom | brdLeft | brdRight;
            // Four separately named sides count as a box too, so a cell gets the same bits
            // whichever way the file spells it.
            if ((entry->BorderSides & all) == all) entry->BorderSides |= brdBox;
            entry->BorderSides |= brdGroupEnd;
            r.FTable.CellBorderSeen = true;
        } else {
            // Template and paragraph see the same first-word state, so both drop the old sides or
            // both keep them. The flag is lowered only after the two are done.
            const bool first = r.FFirstBorderWord;
            both([&](TParagraph& p) {
                r.FFirstBorderWord = first;
                apply(p.BorderSides, p.BorderStyle);
            });
        }
        r.FFirstBorderWord = false;
    }

    // Finishes the current paragraph with the template's values, starts a new one and fills it
    // from the template. newFlags belong to the new paragraph, which is how a page break ends up
    // on the text after it.
    void endParagraph(std::uint16_t newFlags) {
        TParagraph& p = *r.CurPar;
        const TParagraph& t = r.ParTemplate;
        // Read before the new paragraph starts. The caller must already have set parTableCell for
        // a cell, or the template would overwrite its borders and tabs.
        const bool cell = p.Flags & parTableCell;
        p.Align = t.Align;
        p.IndentFirst = t.IndentFirst;
        p.IndentLeft = t.IndentLeft;
        // Inside a row the paragraph keeps its own right indent, which "\cell" has already raised
        // to zero if it was negative.
        if (!r.FTable.InTable) p.IndentRight = t.IndentRight;
        p.SpaceBefore = t.SpaceBefore;
        p.SpaceAfter = t.SpaceAfter;
        p.LineSpacing = t.LineSpacing;
        p.Shading = t.Shading;
        p.ShadingColors = t.ShadingColors;
        p.Numbering = t.Numbering;
        // A cell keeps the borders and tabs its "\cell" gave it.
        if (!cell) {
            p.TabSet = t.TabSet;
            CopyBorderBytes(p, t);
        }
        r.ClearOneShot();
        r.NewParagraph(TWPCustomTextReader::StagedCapacity);
        // On failure there may be no new paragraph to fill, so nothing after this point may touch
        // CurPar.
        if (r.Result == wprParStartFailed) return;
        TParagraph& n = *r.CurPar;
        takeProperties(n, r.ParTemplate);
        n.Flags = static_cast<std::uint16_t>(newFlags | parNeedsReformat);
        // Inside a row the next cell's entry gives the borders; outside the template does,
        // so the last paragraph of a bordered block keeps its border without a "\par".
        if (r.FTable.InTable) copyBorders(n, currentEntry());
        // Per-paragraph state starts over: the next "\tx" replaces the inherited tabs, the next
        // border word replaces the inherited borders, and an unused "\fi" is not carried into a
        // later "\li".
        r.FTabSetStarted = false;
        r.FOwnTabs = false;
        r.FFirstBorderWord = true;
        r.FPendingFirst = 0;
    }

    // True only while nothing has been read into the paragraph. The line test is needed as well,
    // because a zero LineLength alone could also mean the start of a later line.
    bool atParagraphStart() const {
        return r.LineLength == 0 && r.ParLength == 0 && r.CurPar && r.CurLine == r.CurPar->FirstLine;
    }

    void cell() {
        TReadTable& tb = r.FTable;
        const std::int32_t i = tb.Current;
        // A cell that absorbed others swallows one "\cell" for each of them. With Merge at 1, the
        // first "\cell" only lowers it to 0 and the second ends the paragraph, so the text of both
        // cells lands in one.
        if (i >= 0 && i < tb.Defined && i < TReadTable::MaxCells && tb.Cells[static_cast<std::size_t>(i)].Merge > 0) {
            --tb.Cells[static_cast<std::size_t>(i)].Merge;
            return;
        }
        const TRtfCellEntry e = currentEntry();
        // Widths are in 1/255 of the row. This fallback serves a "\cell" that has no defined edge.
        std::int32_t width = 10;
        if (i < tb.Defined && e.Right >= 0) {
            const std::int64_t denom = std::int64_t{tb.Widest} - tb.Left;
            if (denom <= 0) {
                // No edge lies right of the row's left side: equal shares.
                width = std::max<std::int32_t>(1, 255 / std::max<std::int32_t>(1, tb.Defined));
            } else {
                const std::int64_t num = 255 * (std::int64_t{e.Right} - tb.Left);
                // The edge is rounded, half away from zero, and the width is its distance from
                // Start, so rounding errors do not add up. With Left 0 and edges 1000, 2000 and
                // 4000, the rounded edges are 64, 128 and 255, and the widths 64, 64 and 127,
                // which fill the row exactly.
                const std::int64_t mag = (2 * (num < 0 ? -num : num) + denom) / (2 * denom);
                const std::int64_t w = (num < 0 ? -mag : mag) - tb.Start;
                // An edge at or left of the previous one still leaves a cell one unit wide.
                width = static_cast<std::int32_t>(std::clamp<std::int64_t>(w, 1, 255));
            }
        }
        TParagraph& p = *r.CurPar;
        copyBorders(p, e);
        p.BorderSides |= brdGroupEnd;
        // The position is stored only when the document has a table record for this paragraph; the
        // rest of the cell's work goes on without it.
        if (TParObjectTable* t = r.Document->GetParObjectTable(&p)) {
            t->CellLeft = toByte(tb.Start);
            t->CellWidth = toByte(width);
            t->RowId = tb.RowId;
        }
        // Start stops at 255, the row's right end, so later cells cannot begin beyond it.
        tb.Start = std::min(255, tb.Start + width);
        // Computed in 64 bits and clamped, as the edges come from the file. It goes negative when
        // the row is wider than the text. A 12240 page with margins of 1440 and a widest edge of
        // 9000 leaves 360.
        tb.Remainder = static_cast<std::int32_t>(std::clamp<std::int64_t>(
            std::int64_t{r.Header->PageWidth()} - r.Header->LeftMargin() - r.Header->RightMargin() - tb.Widest,
            INT32_MIN, INT32_MAX));
        if (p.IndentRight < 0) p.IndentRight = 0;
        // Each cell is first marked as having a successor, since the end of the row is not known
        // yet. "\row" takes the mark off the last one.
        p.Flags |= parTableCell | parCellHasNext;
        if (i > 0) p.Flags |= parCellHasPrev;
        // Current has to move on before endParagraph, which gives the new paragraph the borders of
        // the entry Current names.
        if (tb.Current < 0x7FFFFFFF) ++tb.Current;
        endParagraph(0);
    }
};

std::uint8_t TWPRtfReader::ApplyPropChange(std::int32_t index, std::int32_t value) {
    // Skipped groups and information texts must not change the formatting or the document. Leaving
    // before the applier is built ignores each property word there.
    if (FDest == rdSkip || FDest == rdInfo) return wprOK;
    TRtfPropApplier a(*this);
    TAttr& at = CurrentAttr;
    // A zero parameter turns the bit off, as in "\b0"; other values turn it on.
    const auto style = [&](std::uint32_t bit) {
        if (value) at.Style |= bit;
        else at.Style &= ~bit;
    };
    switch (index) {
    // ------------------------------------------------------------ character
    case ipB: style(afsBold); break;
    case ipI: style(afsItalic); break;
    case ipUl: style(afsUnderline); break;
    // Hyperlink text travels as double underline in this reader, and protected text as "\shad".
    case ipUldb: style(afsHyperLink); break;
    case ipStrike: style(afsStrikeOut); break;
    case ipShad: style(afsProtected); break;
    case ipV: style(afsHidden); break;
    case ipSuper:
        if (FDest == rdText || FDest == rdHeader || FDest == rdFooter || FDest == rdField) style(afsSuper);
        break;
    case ipSub: style(afsSub); break;
    case ipNoSuperSub: at.Style &= ~(afsSuper | afsSub); break;
    case ipPlain: {
        // A bookmark spans text whatever its formatting, so its bit and tag survive the reset. The
        // font goes back to whatever the file's font 0 was mapped to.
        const bool bookmark = at.Style & afsBookmark;
        const std::uint16_t tag = at.Tag;
        at = TAttr{};
        at.FontIndex = static_cast<std::uint8_t>(FDocProp.FontMap[0]);
        if (bookmark) {
            at.Style |= afsBookmark;
            at.Tag = tag;
        }
        break;
    }
    case ipF:
        // Inside the font table "\f" numbers the entry being defined; elsewhere it selects a font
        // through FontMap. The map has 99 entries, so a number outside 0 to 98 leaves the font as
        // it was.
        if (FDest == rdFontTable) FDocProp.FontNumber = value;
        else if (value >= 0 && value <= 98) at.FontIndex = static_cast<std::uint8_t>(FDocProp.FontMap[static_cast<std::size_t>(value)]);
        break;
    case ipFcharset:
        if (FDest == rdFontTable) FDocProp.Charset = value;
        break;
    case ipFs: {
        // RTF gives half points: "\fs24" is 12 points. "\fs0" and "\fs1" both fall to the default
        // 10, and sizes above 255 points stay at 255.
        const std::int32_t size = value / 2;
        at.Size = size <= 0 ? 10 : toByte(size);
        break;
    }
    case ipCf:
        // Colors holds two colours in one byte: text in the low four bits, background in the high
        // four. Each word replaces its own half and keeps the other.
        if (const std::int32_t c = a.mapColor(value); c >= 0) at.Colors = static_cast<std::uint8_t>((at.Colors & 0xF0) | c);
        break;
    case ipCb:
        if (const std::int32_t c = a.mapColor(value); c >= 0) at.Colors = static_cast<std::uint8_t>((at.Colors & 0x0F) | c << 4);
        break;
    case ipInspnt:
        if (value == 0) {
            // Tag is shared with bookmarks, so it is cleared only when it really belonged to an
            // insertpoint.
            if (at.Style & afsIsInsertpoint) at.Tag = 0;
            at.Style &= ~afsIsInsertpoint;
        } else {
            // Insertpoint and automatic text exclude each other; switching one on removes the
            // other.
            at.Style = (at.Style | afsIsInsertpoint) & ~afsAutomatic;
            at.Tag = static_cast<std::uint16_t>(value);
        }
        break;
    case ipInaut:
        if (value == 0) at.Style &= ~afsAutomatic;
        else at.Style = (at.Style | afsAutomatic) & ~afsIsInsertpoint;
        break;
    case ipWprtf:
        style(afsIsRTFCode);
        FVerbatim = value != 0;
        FMatch = 0;
        break;
    // The parameter is not looked at, so "\wpnr0" does not switch the bit off.
    case ipWpnr: at.Style |= afsNumbers; break;

    // ------------------------------------------------------------ paragraph
    case ipPard:
        // "\pard" ends a run of bordered paragraphs, so the paragraph before it is marked as the
        // last of its border group.
        if (a.breaks && CurPar->Prev && CurPar->Prev->BorderSides) CurPar->Prev->BorderSides |= brdGroupEnd;
        if (a.tmpl) {
            TParagraph& t = *a.tmpl;
            t.BorderSides = t.BorderStyle = t.BorderWidth = t.CellBorderColors = t.BorderColor = t.BorderSpacing = 0;
            t.Align = 0;
            t.TabSet = 0;
            t.IndentFirst = t.IndentLeft = t.IndentRight = 0;
            t.SpaceBefore = t.SpaceAfter = t.LineSpacing = 0;
            t.Numbering = t.Shading = t.ShadingColors = 0;
            // The named style (a page's heading) of the paragraph the text is read into is
            // a paragraph property like the others: paragraphs after "\pard" do not take it.
            t.StyleId = 0;
        }
        // Only the mode is left; the row definition and the cell position stay in FTable. That is
        // why "\pard\intbl" in the middle of a row continues with the same cells.
        if (a.breaks) FTable.InTable = false;
        // After the paragraph's first character only the template is reset: the paragraph
        // takes it at its "\par", and a last paragraph, which has none, keeps what it was
        // given (the writer closes a shaded last paragraph with "}\pard").
        if (a.breaks && a.atParagraphStart()) {
            TParagraph& p = *CurPar;
            CopyBorderBytes(p, *a.tmpl);
            p.IndentFirst = p.IndentLeft = p.IndentRight = 0;
            p.SpaceBefore = p.SpaceAfter = p.LineSpacing = 0;
            p.Numbering = p.Shading = p.ShadingColors = 0;
            p.StyleId = 0;
        }
        FPendingFirst = 0;
        break;
    case ipLi: {
        // "\li" also sets the first-line indent. In "\fi-360\li720" the pending -360 is kept,
        // while a lone "\li720" sets it to 0 and drops an inherited one. The value is copied first
        // because the member is cleared below.
        const std::int32_t first = FPendingFirst;
        a.both([&](TParagraph& p) {
            p.IndentLeft = std::max(value, 0);
            p.IndentFirst = first;
        });
        if (a.tmpl) FPendingFirst = 0;
        break;
    }
    case ipRi: a.both([&](TParagraph& p) { p.IndentRight = value; }); break;
    case ipFi:
        a.both([&](TParagraph& p) { p.IndentFirst = value; });
        if (a.tmpl) FPendingFirst = value;
        break;
    case ipSb: a.both([&](TParagraph& p) { p.SpaceBefore = value; }); break;
    case ipSa: a.both([&](TParagraph& p) { p.SpaceAfter = value; }); break;
    case ipSl:
        a.both([&](TParagraph& p) {
            p.LineSpacing = value;
            // "\sl" makes the spacing a plain value again, so "\slmult1" takes effect only when it
            // follows "\sl".
            p.Flags &= ~parLineSpacingMultiple;
        });
        break;
    case ipSlmult:
        a.both([&](TParagraph& p) {
            if (value) p.Flags |= parLineSpacingMultiple;
            else p.Flags &= ~parLineSpacingMultiple;
        });
        break;
    case ipQl:
    case ipQr:
    case ipQc:
    case ipQj: {
        static constexpr std::uint8_t align[4] = {paralLeft, paralRight, paralCenter, paralBlock};
        // The value picks the alignment, not the keyword: 0 left, 1 right, 2 centred, 3 justified.
        // Any other value gives left.
        const std::uint8_t al = value >= 0 && value <= 3 ? align[value] : std::uint8_t{paralLeft};
        a.both([&](TParagraph& p) { p.Align = al; });
        break;
    }
    case ipKeep:
    case ipKeepn:
        // Set on the paragraph alone and not on the template, so the next paragraph does not
        // inherit it.
        if (a.par && !FTable.InTable) a.par->Flags |= parKeepTogether;
        break;
    case ipS:
        if (FStyleSheet && FDest == rdStyleSheet) {
            // Numbers keeps one number for each kind of style: 0 for "\cs", 1 for "\s" and 2 for
            // "\ds".
            FStyle.Numbers[1] = value;
        } else if (a.breaks) {
            if (const TWPStyleRec* s = ParagraphStyle(value)) {
                // The style replaces the whole character attribute, so only character words that
                // come after "\s" in the file add to it.
                at = s->Attr;
                takeProperties(ParTemplate, s->Par);
                TParagraph& p = *CurPar;
                p.TabSet = ParTemplate.TabSet;
                p.ShadingColors = ParTemplate.ShadingColors;
                p.Shading = ParTemplate.Shading;
                CopyBorderBytes(p, ParTemplate);
                p.IndentFirst = ParTemplate.IndentFirst;
                p.IndentLeft = ParTemplate.IndentLeft;
                p.IndentRight = ParTemplate.IndentRight;
                p.SpaceBefore = ParTemplate.SpaceBefore;
                p.SpaceAfter = ParTemplate.SpaceAfter;
                p.LineSpacing = ParTemplate.LineSpacing;
                // The style lives in the style list; a style id names the text's named
                // paragraph records (the headings of pages), which this number is none of.
                p.StyleId = 0;
                p.Numbering = 0;
            } else {
                a.both([&](TParagraph& p) {
                    // A number without a style is taken as an outline level in the low four bits.
                    // "\s3" turns a Numbering of 0x20 into 0x23, and "\s0" clears the level and
                    // the outline flag.
                    p.Numbering = static_cast<std::uint8_t>((p.Numbering & 0xF0) | (value & 15));
                    if (value != 0) p.Flags |= parOutline;
                    else p.Flags &= ~parOutline;
                });
            }
        }
        break;
    case ipCs:
        if (FStyleSheet && FDest == rdStyleSheet) FStyle.Numbers[0] = value;
        break;
    case ipDs:
        if (FStyleSheet && FDest == rdStyleSheet) FStyle.Numbers[2] = value;
        break;
    case ipOutlinelevel: {
        // Levels are stored one higher so that 0 can mean none: "\outlinelevel0" gives 1 and
        // "\outlinelevel9" gives 10. Values outside 0 to 9 give 0.
        const std::uint8_t level = value >= 0 && value <= 9 ? static_cast<std::uint8_t>(value + 1) : 0;
        a.both([&](TParagraph& p) { p.Numbering = static_cast<std::uint8_t>((p.Numbering & 0xF0) | level); });
        break;
    }
    // Replaces the whole byte, including the high four bits that "\s" and "\outlinelevel" keep.
    case ipWpsnr: a.both([&](TParagraph& p) { p.Numbering = static_cast<std::uint8_t>(value); }); break;

    // ------------------------------------------------------------ paragraph breaks
    case ipPar:
        if (!a.breaks) break;
        // A cell is one paragraph, ended only by "\cell", so a "\par" within a row is appended as
        // character code 1010 instead of starting a new one.
        if (FTable.InTable) AppendChar(1010);
        else a.endParagraph(0);
        break;
    case ipPage:
    case ipSect:
        if (!a.breaks) break;
        // An empty paragraph takes the break itself, which avoids leaving a blank one before it.
        // After some text, the break goes on a new paragraph, or becomes code 1010 inside a row.
        if (a.atParagraphStart()) CurPar->Flags |= parPageBreak;
        else if (FTable.InTable) AppendChar(1010);
        else a.endParagraph(parPageBreak);
        break;
    case ipCell:
        if (a.breaks) a.cell();
        break;

    // ------------------------------------------------------------ borders and shading
    case ipBox:
    case ipBrdrt:
    case ipBrdrl:
    case ipBrdrb:
    case ipBrdrr:
    case ipBrdrdb:
    case ipBrdrdot:
    case ipBrdrtablin:
    case ipClbrdrt:
    case ipClbrdrl:
    case ipClbrdrb:
    case ipClbrdrr:
        // The value serves as the kind that border() switches on, so cell words and paragraph
        // words share one path.
        if (a.tmpl) a.border(value);
        break;
    case ipBrdrw:
        if (!a.tmpl) break;
        // Widths are kept in twips, as RTF gives them, for cells and paragraphs alike.
        if (FTable.InTable) a.definedEntry().BorderWidth = toByte(value);
        else a.both([&](TParagraph& p) { p.BorderWidth = toByte(value); });
        break;
    case ipBrsp:
        if (!a.tmpl) break;
        if (FTable.InTable) {
            // Cells count spacing in steps of 36 twips: 108 gives 3.
            a.definedEntry().BorderSpacing = toByte(value / 36);
        } else {
            // The inverse of the writer's spacing x 567 / 10, so a trip keeps the value.
            const std::int64_t v = std::max<std::int64_t>(0, value);
            // 283 is half of 567, so the division rounds. A spacing of 2 is written as 113, and
            // (1130 + 283) / 567 gives 2 again, where plain truncation would give 1.
            const std::uint8_t sp = toByte((v * 10 + 283) / 567);
            a.both([&](TParagraph& p) { p.BorderSpacing = sp; });
        }
        break;
    case ipBrdrcf: {
        if (!a.tmpl) break;
        // The mask folds larger numbers into the 16 colours: 17 is read as 1.
        const std::int32_t c = a.mapColor(value & 15);
        if (c < 0) break;
        if (FTable.InTable) {
            TRtfCellEntry& e = a.definedEntry();
            // Four side colours share two bytes: top and bottom are the low and high halves of
            // BorderColor, left and right those of CellBorderColors.
            switch (FTable.Side) {
            case 0: e.BorderColor = static_cast<std::uint8_t>((e.BorderColor & 0xF0) | c); break;
            case 1: e.BorderColor = static_cast<std::uint8_t>((e.BorderColor & 0x0F) | c << 4); break;
            case 2: e.CellBorderColors = static_cast<std::uint8_t>((e.CellBorderColors & 0xF0) | c); break;
            default: e.CellBorderColors = static_cast<std::uint8_t>((e.CellBorderColors & 0x0F) | c << 4); break;
            }
        } else {
            // The writer gives a paragraph one colour, after all its side words.
            a.tmpl->BorderColor = static_cast<std::uint8_t>((a.tmpl->BorderColor & 0xF0) | c);
            if (a.par && a.par != a.tmpl) {
                a.par->BorderColor = a.tmpl->BorderColor;
                a.par->CellBorderColors = a.tmpl->CellBorderColors;
            }
        }
        break;
    }
    case ipShading:
        if (!a.tmpl) break;
        if (FTable.InTable) {
            TRtfCellEntry& e = a.definedEntry();
            // The parameter is in hundredths of a percent: 2500 gives 25. The colours are reset
            // here, so colour words have to follow "\shading" to have an effect.
            e.Shading = toByte(value / 100);
            e.ShadingColors = 0;
        } else {
            a.both([&](TParagraph& p) {
                p.Shading = toByte(value / 100);
                p.ShadingColors = 0;
            });
        }
        break;
    case ipCfpat:
    case ipClcfpat: {
        if (!a.tmpl) break;
        const std::int32_t c = a.mapColor(value);
        if (c < 0) break;
        if (FTable.InTable) {
            TRtfCellEntry& e = a.definedEntry();
            // For a cell this clears the background half and makes the shading solid, so a
            // "\clcbpat" must come after "\clcfpat" for both colours to be kept. A paragraph keeps
            // its background and its shading percentage.
            e.ShadingColors = static_cast<std::uint8_t>(c);
            e.Shading = 100;
        } else {
            a.both([&](TParagraph& p) { p.ShadingColors = static_cast<std::uint8_t>((p.ShadingColors & 0xF0) | c); });
        }
        break;
    }
    case ipCbpat:
    case ipClcbpat: {
        if (!a.tmpl) break;
        const std::int32_t c = a.mapColor(value);
        if (c < 0) break;
        if (FTable.InTable) {
            TRtfCellEntry& e = a.definedEntry();
            // Keeps the pattern colour a "\clcfpat" before it left, but the background
            // shows: that is how the writer puts a background it keeps.
            e.ShadingColors = static_cast<std::uint8_t>((e.ShadingColors & 0x0F) | c << 4);
            e.Shading = 1;
        } else {
            a.both([&](TParagraph& p) { p.ShadingColors = static_cast<std::uint8_t>((p.ShadingColors & 0x0F) | c << 4); });
        }
        break;
    }

    // ------------------------------------------------------------ tabs
    case ipTqr:
    case ipTqc:
    case ipTqdec:
        // The kind waits for the next "\tx", which uses it and sets it back to 0, so it applies to
        // one tab only.
        FTabKind = static_cast<std::uint8_t>(std::clamp(value, 0, 3));
        break;
    case ipTx: {
        if (!a.tmpl) break;
        // The first "\tx" of a paragraph drops the inherited tabs; those that follow add to the
        // new set.
        if (!FTabSetStarted) {
            a.both([](TParagraph& p) { p.TabSet = 0; });
            FTabSetStarted = true;
        }
        FOwnTabs = true;
        Header->AddTab(value, FTabKind);
        // The paragraph gets the template's complete set and not just the new tab, so the two
        // cannot drift apart.
        a.tmpl->TabSet |= Header->LastTabSet;
        if (a.par) a.par->TabSet = a.tmpl->TabSet;
        FTabKind = 0;
        break;
    }

    // ------------------------------------------------------------ table rows
    case ipTrowd: {
        if (!a.breaks) break;
        // The previous row has to be stored first, because the next statement wipes its
        // definition.
        StoreRowRecord();
        FTable = TReadTable{};
        // When the ids run out, RowId stays 0, which means no row, and no record is added.
        if (FNextRowId < 0x7FFFFFFF) {
            const TWPRowRec rec{};
            FTable.RowId = FNextRowId++;
            Document->RowList.AddWithId(FTable.RowId, std::string(), &rec);
        }
        // Set already at the definition, so border and shading words before the first "\cellx" go
        // to cells and not to the paragraph.
        FTable.InTable = true;
        break;
    }
    case ipTrleft:
        if (FTable.InTable) FTable.Left = std::max(value, 0);
        break;
    case ipTrgaph:
        if (FTable.InTable) {
            // The gap goes to each entry, including cells not described yet. A later "\brsp"
            // overrides it for its own cell.
            for (TRtfCellEntry& e : FTable.Cells) e.BorderSpacing = toByte(std::max(value, 0) / 36);
            FTable.Gap = value;
        }
        break;
    case ipCellx:
        if (FTable.InTable && FTable.Defined < TReadTable::MaxCells) {
            TRtfCellEntry& e = FTable.Cells[static_cast<std::size_t>(FTable.Defined)];
            // "\cellx" closes an entry: it stores the right edge and moves on, so later cell words
            // describe the next one. Edges are measured from a common origin, not from the cell
            // before.
            e.Right = std::max(value, 0);
            FTable.Widest = std::max(FTable.Widest, e.Right);
            ++FTable.Defined;
        }
        break;
    case ipClmrg:
        // Reopens the previous entry so that the next "\cellx" moves its edge.
        // "\cellx1000\clmrg\cellx2000" leaves one cell with edge 2000 and Merge 1. A first cell
        // has nothing to its left, so the word is ignored there.
        if (FTable.InTable && FTable.Defined >= 1 && FTable.Defined <= TReadTable::MaxCells - 1) {
            ++FTable.Cells[static_cast<std::size_t>(FTable.Defined - 1)].Merge;
            --FTable.Defined;
        }
        break;
    case ipIntbl: {
        if (!a.breaks) break;
        const TRtfCellEntry e = a.currentEntry();
        // The template gets the cell's look as well as the paragraph, since endParagraph copies
        // shading back from the template.
        copyBorders(ParTemplate, e);
        ParTemplate.ShadingColors = e.ShadingColors;
        ParTemplate.Shading = e.Shading;
        if (TParObjectTable* t = Document->GetParObjectTable(CurPar)) t->RowId = FTable.RowId;
        FTable.InTable = true;
        CopyBorderBytes(*CurPar, ParTemplate);
        CurPar->ShadingColors = ParTemplate.ShadingColors;
        CurPar->Shading = ParTemplate.Shading;
        break;
    }
    case ipRow:
        if (!a.breaks || !FTable.InTable) break;
        // Only the position goes back to the start. The cell definitions stay, so a following row
        // without its own "\trowd" uses the same edges.
        FTable.Current = 0;
        FTable.Start = 0;
        // The last "\cell" has already opened a new paragraph, so the row's last cell is the one
        // before the current.
        if (CurPar->Prev && (CurPar->Prev->Flags & parTableCell)) CurPar->Prev->Flags &= ~parCellHasNext;
        // The new paragraph took its look from the row. Borders and shading are removed here so
        // that text after the table does not show them.
        CurPar->BorderSides = CurPar->BorderStyle = 0;
        ParTemplate.BorderSides = ParTemplate.BorderStyle = 0;
        CurPar->SpaceBefore = 0;
        CurPar->Shading = CurPar->ShadingColors = 0;
        StoreRowRecord();
        break;

    // ------------------------------------------------------------ page and document
    // A length beyond any paper is no page of a file worth keeping: it stays as it was.
    case ipPaperw:
        if (value > 0 && value <= WPMaxPageLength) Header->SetPageWidth(value);
        break;
    case ipPaperh:
        if (value > 0 && value <= WPMaxPageLength) Header->SetPageHeight(value);
        break;
    case ipMargl:
        // A margin may be zero, unlike a page width or height.
        if (value >= 0 && value <= WPMaxPageLength) Header->SetLeftMargin(value);
        break;
    case ipMargr:
        if (value >= 0 && value <= WPMaxPageLength) Header->SetRightMargin(value);
        break;
    case ipMargt:
        if (value >= 0 && value <= WPMaxPageLength) Header->SetTopMargin(value);
        break;
    case ipMargb:
        if (value >= 0 && value <= WPMaxPageLength) Header->SetBottomMargin(value);
        break;
    case ipFacingp: Header->FacingPages = true; break;
    case ipLandscape: Header->Landscape = true; break;
    case ipRed:
        // Colour components count only inside the colour table, and values above 255 are held at
        // 255.
        if (FDest == rdColorTable) FRed = toByte(value);
        break;
    case ipGreen:
        if (FDest == rdColorTable) FGreen = toByte(value);
        break;
    case ipBlue:
        if (FDest == rdColorTable) FBlue = toByte(value);
        break;
    case ipWpfnnr:
        // Renumbers the footnote being read; outside a footnote the word is ignored.
        if (FFootnote) FFootnote->Number = value;
        break;

    // ------------------------------------------------------------ pictures and objects
    case ipWbitmap: FPict.Kind = 2; break;
    case ipDibitmap: FPict.Kind = 1; break;
    case ipWmetafile:
        FPict.Kind = 0;
        // Room for the placeable header the picture object fills in.
        if (FPict.Data && FPict.Data->Size() == 0 && FPict.StagingCount == 0 && FPict.PendingDigit < 0) {
            static constexpr unsigned char room[22] = {};
            FPict.Data->Write(room, sizeof room);
        }
        break;
    case ipWbmpfile: FPict.Kind = 3; break;
    case ipPicw: FPict.Width = value; break;
    case ipPich: FPict.Height = value; break;
    case ipPicwgoal: FPict.GoalWidth = value; break;
    case ipPichgoal: FPict.GoalHeight = value; break;
    case ipPicscalex: FPict.ScaleX = value; break;
    case ipPicscaley: FPict.ScaleY = value; break;
    case ipWbmbitspixel: FPict.BitsPerPixel = value; break;
    // The parameter is ignored; the plane count is always taken as 1.
    case ipWbmplanes: FPict.Planes = 1; break;
    case ipWbmwidthbytes: FPict.BytesPerLine = value; break;
    case ipPpar:
    // The value decides the anchor: 2 means the page, anything else the paragraph.
    case ipPpag: FPict.Anchor = value == 2 ? 2 : 1; break;
    case ipRelx: FPict.X = value; break;
    case ipRely: FPict.Y = value; break;

    // ------------------------------------------------------------ special characters
    case ipLquote:
    // These words stand for text, so they go through ParseDestChar to whatever destination is
    // active, and its result is returned. Left and right quotes become the same plain quote, and
    // both dashes the same code 150.
    case ipRquote: return ParseDestChar(39);
    case ipEndash:
    case ipEmdash: return ParseDestChar(150);
    case ipEnspace:
    case ipEmspace: return ParseDestChar(32);
    case ipLdblquote:
    case ipRdblquote: return ParseDestChar(34);

    default:
        // cols, section and page-number words, object tags, fn, sbasedon, snext, additive,
        // autoupd, shidden: read and without effect.
        break;
    }
    // Words without effect also report success, so an unsupported keyword does not stop the read.
    return wprOK;
}
