// Measuring characters and lines, line bounds and tab stops, and line breaking.
#include "engine/WPRtfPA.h"

#include <algorithm>

#include "engine/WPObj.h"
#include "platform/core/Canvas.h"

namespace {

constexpr std::int32_t kLineMax = WPMaxLineLength;

bool IsBlank(unsigned char c) { return c == 32; }
bool IsTab(unsigned char c) { return c == 9; }

}  // namespace

bool TWPRTFTextPaint::HiddenCounts() const { return (OptionFlags & wpoHiddenTextCounts) != 0; }

bool TWPRTFTextPaint::CharIsInvisible(const TAttr& a) const {
    const std::uint32_t s = a.Style;
    if ((s & afsIsInsertpoint) && InsertPointAttr.Hidden()) return true;
    if ((s & afsAutomatic) && AutomaticTextAttr.Hidden()) return true;
    if ((s & afsHyperLink) && HyperlinkTextAttr.Hidden()) return true;
    if ((s & afsProtected) && ProtectedTextAttr.Hidden()) return true;
    if ((s & afsBookmark) && BookmarkTextAttr.Hidden()) return true;
    if ((s & afsHidden) && !(ViewOptions & wpShowInvisibleText) && !HiddenCounts()) return true;
    return false;
}

// ---------------------------------------------------------------- measuring

int TWPRTFTextPaint::MeasureParagraph(PTParagraph par) {
    if (FMeasuring || UpdateLock || !CanMeasure()) return 0;
    if (!par) {
        UpdateCharMetrics(&CurrentAttr);
        return 0;
    }
    struct Guard {
        bool& f;
        explicit Guard(bool& b) : f(b) { f = true; }
        ~Guard() { f = false; }
    } guard(FMeasuring);
    ++MeasuredParCount;
    MarkLayoutDirty(par);
    par->Flags &= ~parObjectsMeasured;
    for (PTLine line = par->FirstLine; line; line = line->Next) {
        std::int32_t lh = 0, lb = 0;
        if (line->Attrs) {
            std::int32_t i = 0;
            const std::int32_t n = line->Length;
            bool ended = false;
            while (i < n && !ended) {
                TAttr& first = line->Attrs[i];
                if (first.Size == 0) first.Size = 10;
                UpdateCharMetrics(&first);
                const std::uint8_t font = first.FontIndex, size = first.Size;
                const std::uint32_t style = first.Style;
                for (; i < n; ++i) {
                    TAttr& a = line->Attrs[i];
                    if (a.Size == 0) a.Size = 10;
                    if (a.FontIndex != font || a.Size != size || a.Style != style) break;
                    const unsigned char c = static_cast<unsigned char>(line->Text[i]);
                    std::int32_t w, h, asc;
                    if (CharIsInvisible(a)) {
                        w = h = asc = 0;
                    } else if ((a.Style & afsIsObject) && c == WPObjectChar) {
                        if (MeasureObject(a, w, h, asc)) par->Flags |= parObjectsMeasured;
                    } else if (c == 0) {
                        ended = true;
                        break;
                    } else {
                        w = std::max(CharWidths[c], 1);
                        h = std::max(FontHeight, 1);
                        asc = std::max(FontAscent, 1);
                    }
                    a.Width = saturate<std::uint16_t>(w);
                    a.Height = saturate<std::uint16_t>(h);
                    a.Ascent = saturate<std::uint16_t>(asc);
                    lh = std::max(lh, h);
                    lb = std::max(lb, asc);
                }
            }
        }
        // Every empty line of a rich paragraph after the first takes the paragraph's own
        // attribute, not the font selected last: a paragraph emptied by editing (still of
        // several lines until it is wrapped) measures as a full layout of it would.
        if (line->Length > 0 || !line->Attrs || !par->Prev) {
            lh = std::max(lh, FontHeight);
            lb = std::max(lb, FontAscent);
        } else {
            UpdateCharMetrics(&par->ParAttr);
            lh = FontHeight;
            lb = FontAscent;
        }
        line->Height = saturate<std::uint16_t>(lh);
        line->BaseLine = saturate<std::uint16_t>(lb);
    }
    for (PTLine line = par->FirstLine; line; line = line->Next) CalcLineHeight(par, line);
    MarkForReformat(par);
    int result = 0;
    PTParagraph next = par->Next;
    if (!FMeasuringNext && next && next->FirstLine && !next->FirstLine->Next && next->FirstLine->Length == 0) {
        FMeasuringNext = true;
        FMeasuring = false;
        MeasureParagraph(next);
        FMeasuring = true;
        FMeasuringNext = false;
        result = 777;
    }
    return result;
}

// An object character's room. A field is as wide as its text (or its bounds) in the
// character's font; other objects take their record's size and reach 4 screen pixels
// below the base line. Answers true for a field.
bool TWPRTFTextPaint::MeasureObject(const TAttr& a, std::int32_t& w, std::int32_t& h, std::int32_t& asc) {
    PTTextObj rec = FindTextObj(a.Tag);
    if (!rec) {
        w = 0;
        h = FontHeight;
        asc = FontAscent;
        return false;
    }
    rec->InText = true;
    bool field = false;
    if (auto* f = dynamic_cast<TWPObjectField*>(rec->Obj)) {
        field = true;
        UpdateCharMetrics(&a);
        const std::int32_t widthTW = f->GetNaturalWidthTW();
        const std::int32_t heightTW = f->FieldHeight, baseTW = f->FieldBase;
        if (widthTW < 0) {
            std::string s;
            f->GetText(s);
            std::int64_t sum = 0;
            for (unsigned char ch : s) sum += CharWidths[ch];
            w = saturate<std::int32_t>(sum);
        } else {
            w = MulDiv(widthTW, Header.XRes, 1440);
        }
        h = heightTW < 0 ? FontHeight : MulDiv(heightTW, Header.YRes, 1440);
        asc = baseTW >= 0 ? MulDiv(baseTW, Header.YRes, 1440) : heightTW < 0 ? FontAscent : h;
    } else {
        if (TWPObject* obj = rec->Obj) {
            obj->SetParentWindow(dynamic_cast<TControl*>(Owner));
            if (obj->ParentFont() || obj->ParentColor()) {
                SelectAttrFont(&a);
                if (obj->ParentFont() && Canvas) obj->SetFont(Canvas->Font());
                if (obj->ParentColor()) obj->SetColor(Color);
                obj->Font().SetPixelsPerInch(ScreenPPI);
            }
        }
        // A record size of 0 stands for the object's own size.
        const std::int32_t widthTW = rec->WidthTW != 0 || !rec->Obj ? rec->WidthTW : rec->Obj->WidthTW;
        const std::int32_t heightTW = rec->HeightTW != 0 || !rec->Obj ? rec->HeightTW : rec->Obj->HeightTW;
        w = MulDiv(widthTW, Header.XRes, 1440);
        h = ScaleToLayout(1) + MulDiv(heightTW, Header.YRes, 1440);
        asc = std::max(h - ScaleToLayout(4), 0);
    }
    w = std::clamp(w, 0, 65535);
    h = std::clamp(h, 0, 65535);
    asc = std::clamp(asc, 0, 65535);
    rec->WidthPx = w;
    rec->HeightPx = h;
    return field;
}

bool TWPRTFTextPaint::CalcLineHeight(PTParagraph par, PTLine line) {
    if (!par || !line) return false;
    std::int32_t h = 0, b = 0;
    bool changed = false;
    if (!Header.RichText || !line->Attrs) {
        h = PlainLineHeight;
        b = PlainBaseLine;
    } else if (line->Length > 0) {
        // Blanks do not make a line of text taller; a line of nothing but blanks is as tall
        // as they are, not as the font measured last (which depends on what was measured
        // before, so a re-wrap would change the line).
        std::int32_t bh = 0, bb = 0, descent = 0;
        for (std::int32_t i = 0; i < line->Length; ++i) {
            const TAttr& a = line->Attrs[i];
            if (a.Style & afsHidden) continue;
            if (IsBlank(static_cast<unsigned char>(line->Text[i]))) {
                if (a.Height > bh) {
                    bh = a.Height;
                    bb = a.Ascent;
                }
                continue;
            }
            // The line reaches as high as the highest ascent and as low as the deepest part
            // below the base line: characters of unequal metrics (a picture beside text, whose
            // part below the base line is shallower than a large font's) all stay inside it.
            b = std::max<std::int32_t>(b, a.Ascent);
            descent = std::max<std::int32_t>(descent, a.Height - a.Ascent);
            h = b + descent;
        }
        if (h < 1) {
            h = bh;
            b = bb;
        }
    } else if (par->ParAttr.Size != 0) {
        h = line->Height;
        b = line->BaseLine;
        changed = true;
    } else if (par->Flags & 0x8) {
        h = b = DefaultLineHeight < 0 ? 16 : DefaultLineHeight;
    }
    if (h < 1) {
        h = PlainLineHeight;
        b = PlainBaseLine;
    }
    const std::int32_t yres = Header.YRes;
    if (par->LineSpacing != 0) {
        if (par->Flags & 0x40) {
            if (par->LineSpacing < 240) par->LineSpacing = 240;
            const std::int32_t h2 = MulDiv(par->LineSpacing, h, 240);
            if (h2 > h) {
                b += (h2 - h) / 2;
                h = h2;
            }
        } else {
            const std::int32_t s = MulDiv(par->LineSpacing, yres, 1440);
            if (s >= 1 && s > h) {
                b += (s - h) / 2;
                h = s;
            } else if (s < 0) {
                b -= (h + s) / 2;   // (h - |s|) div 2, truncating
                h = -s;
                b = std::max(b, 0);
            }
        }
    }
    const bool firstLine = line == par->FirstLine;
    const bool lastLine = line->Next == nullptr;
    if (firstLine) {
        const std::int32_t sb = MulDiv(par->SpaceBefore, yres, 1440);
        h += sb;
        b += sb;
    }
    if (lastLine) h += MulDiv(par->SpaceAfter, yres, 1440);
    h = std::max(h, 0);
    b = std::max(b, 0);
    if ((par->BorderSides & 1) && par->BorderSpacing > 0 && !(firstLine && lastLine && line->Length == 0)) {
        const std::int32_t d = MulDiv(par->BorderSpacing * 72, Header.XRes, 1440);
        if (firstLine) {
            h += d;
            b += d;
        }
        if (lastLine) h += d;
    }
    changed = changed || h != line->Height;
    line->Height = saturate<std::uint16_t>(h);
    line->BaseLine = saturate<std::uint16_t>(b);
    if (changed) MarkLayoutDirty(par);
    return changed;
}

// ---------------------------------------------------------------- bounds

std::int32_t TWPRTFTextPaint::LeftIndentPx(PTParagraph par, PTLine line) {
    std::int32_t tw = par->IndentLeft;
    if (line == par->FirstLine) tw += par->IndentFirst;
    return MulDiv(tw, Header.XRes, 1440);
}

std::int32_t TWPRTFTextPaint::ParagraphLeftPx(PTParagraph par) {
    return MulDiv(par->IndentLeft + std::min<std::int32_t>(par->IndentFirst, 0), Header.XRes, 1440);
}

std::int32_t TWPRTFTextPaint::RightIndentPx(PTParagraph par) {
    if (LayoutInTwips) return par->IndentRight;
    return MulDiv(par->IndentRight, Header.XRes, 1440);
}

void TWPRTFTextPaint::RowExtentTw(const TParObjectTable* cell, std::int64_t pad, std::int64_t& offset,
                                  std::int64_t& width) {
    offset = pad;
    std::int64_t reduction = 0;
    if (const TWPRowRec* row = RowList.RecordOf(cell->RowId)) {
        offset = row->Left + pad;
        reduction = offset + row->Right;
    }
    width = static_cast<std::int64_t>(WrapWidthTw) - reduction;
    // The room right of a row is kept from the page. A view narrower than the page (word wrap
    // in a narrow window) would take all it lacks from the cells: they shrink to nothing, then
    // run backwards, and text stands outside them where no click reaches it. The right room
    // gives way first: the row keeps the width it has on the page while the view holds it,
    // else the view's width right of its left edge; never less than a twip a share.
    const std::int64_t textTw =
        static_cast<std::int64_t>(Header.PageWidth()) - Header.LeftMargin() - Header.RightMargin();
    std::int64_t onPage = textTw - reduction;
    if (onPage <= 0) onPage = textTw - offset;
    if (width < onPage) width = std::min(onPage, static_cast<std::int64_t>(WrapWidthTw) - offset);
    // A row wider than the page (the room on its right below 0) would run past a word-wrapped
    // view, which never scrolls sideways: its last cells could be neither seen nor clicked.
    if (WordWrap) width = std::min(width, static_cast<std::int64_t>(WrapWidthTw) - offset);
    width = std::max<std::int64_t>(width, 255);
}

bool TWPRTFTextPaint::CellBounds(PTParagraph par, std::int32_t& left, std::int32_t& right) {
    TWPRTFTextPaint& t = *this;
    TParObjectTable* cell = FindParObjectTable(par);
    if (!cell) return false;
    std::int32_t pad = 0;
    if (t.XOffset != 0 && !(t.OptionFlags & wpoRenderingPage)) pad = MulDiv(t.XOffset, 1440, t.ScreenPPI);
    std::int64_t offset = 0, width = 0;
    RowExtentTw(cell, pad, offset, width);
    const std::int32_t base = t.ScaleToLayout(t.OriginX);
    auto edge = [&](std::int32_t units) -> std::int32_t {
        const std::int64_t tw = static_cast<std::int64_t>(units) * width / 255 + offset;
        std::int32_t v = base + MulDiv(saturate<std::int32_t>(tw), t.Header.XRes, 1440);
        return std::max(v, 0);
    };
    left = edge(cell->CellLeft);
    right = edge(cell->CellLeft + cell->CellWidth);
    return true;
}

std::int32_t TWPRTFTextPaint::ParLeftBound(PTParagraph par, bool outer) {
    std::int32_t left, right;
    if (!((par->Flags & 0x8) && CellBounds(par, left, right))) left = ScaleToLayout(OriginX + XOffset);
    if (!outer && (par->BorderSides & 1) && par->BorderSpacing > 0)
        left += MulDiv(par->BorderSpacing * 72, Header.XRes, 1440);
    return left;
}

std::int32_t TWPRTFTextPaint::ParRightBound(PTParagraph par, bool outer) {
    std::int32_t left, right;
    if (!((par->Flags & 0x8) && CellBounds(par, left, right)))
        right = ScaleToLayout(OriginX + XOffset) + WrapWidth;
    if (!outer && (par->BorderSides & 1) && par->BorderSpacing > 0)
        right -= MulDiv(par->BorderSpacing * 72, Header.XRes, 1440);
    return right;
}

void TWPRTFTextPaint::LineTextWidth(PTLine line, std::int32_t& used, std::int32_t& trailing) {
    used = trailing = 0;
    if (!line) return;
    for (std::int32_t i = 0; i < line->Length; ++i) {
        const unsigned char c = static_cast<unsigned char>(line->Text[i]);
        std::int32_t w;
        if (line->Attrs) {
            if ((line->Attrs[i].Style & afsHidden) && !HiddenCounts()) continue;
            w = line->Attrs[i].Width;
        } else {
            w = CharWidths[IsTab(c) ? 32 : c];
        }
        if (IsBlank(c) || IsTab(c)) {
            trailing += w;
        } else if (c == 10) {
            trailing = 0;
        } else {
            used += trailing + w;
            trailing = 0;
        }
    }
}

// ---------------------------------------------------------------- tabs

std::int32_t TWPRTFTextPaint::TabAlign(PTParagraph par, PTLine line, std::int32_t x, std::int32_t index,
                                       std::int32_t stop, std::uint8_t kind) {
    if (stop > ParRightBound(par, true) - RightIndentPx(par)) return x;
    // A tab that ends its line but not its paragraph still aligns the text that follows
    // (wrapping hands in the old lines, where the tab may have ended a line broken after it).
    if (!line->Attrs || (index + 1 >= line->Length && !line->Next)) return stop;
    const std::int32_t room = stop - x;
    // The width of the text the tab aligns, up to a line feed, the next tab or (decimal) the
    // decimal character, or until it passes limit. It goes on into the following lines:
    // wrapping hands in the old lines, and an earlier wrap may have ended one after the tab.
    const auto measure = [&](std::int64_t limit, bool decimal) {
        const unsigned char dec = static_cast<unsigned char>(Header.DecimalTabChar);
        std::int64_t sum = 0;
        PTLine l = line;
        std::int32_t i = index + 1;
        for (;;) {
            if (i >= l->Length) {
                if (!l->Next) break;
                l = l->Next;
                i = 0;
                continue;
            }
            const unsigned char c = static_cast<unsigned char>(l->Text[i]);
            // A line feed ends the text the tab aligns: what follows it is on the next line.
            if (c == 0 || IsTab(c) || c == 10) break;
            if (decimal && (c == dec || c == ')' || c == ']' || c == '}' || c == '>')) break;
            sum += l->Attrs ? l->Attrs[i].Width : CharWidths[c];
            if (sum > limit) break;
            ++i;
        }
        return sum;
    };
    if (kind == 1 || kind == 3) {
        const std::int64_t sum = measure(room, kind == 3);
        if (sum <= room) return stop - static_cast<std::int32_t>(sum);
        return (OptionFlags & wpoTabAtX) ? x : x + ScaleToLayout(XOffset);
    }
    if (kind == 2) {
        // The centred text may reach as far past the stop as it starts before it.
        const std::int64_t sum = measure(2 * static_cast<std::int64_t>(room) - 1, false);
        return std::max(stop - static_cast<std::int32_t>(sum / 2), x);
    }
    return stop;   // left, and a stored kind 4
}

std::int32_t TWPRTFTextPaint::NextTabStop(PTParagraph par, PTLine line, std::int32_t x, std::int32_t index) {
    // Stops and the default step count from the text's left edge (where the ruler puts its
    // zero), in a table cell from the cell's left edge (where the ruler draws the cell's
    // stops), while x is a layout position that includes the editor's margin.
    const std::int32_t base = ParLeftBound(par, true);
    bool found = false;
    std::int32_t result = 0;
    for (int k = 0; k < 64; ++k) {
        const int slot = Header.TabOrder[k];
        if (slot < 0 || slot > 63) continue;
        if (Header.TabPx[slot] == 0 || !ParHasTab(par, slot)) continue;
        const std::int32_t px = saturate<std::int32_t>(static_cast<std::int64_t>(Header.TabPx[slot]) + base);
        if (px <= x) continue;
        if (!found) {
            result = TabAlign(par, line, x, index, px, Header.TabKind[slot]);
            found = true;
        } else if (result > px) {
            result = TabAlign(par, line, x, index, px, Header.TabKind[slot]);
        }
    }
    if (found) return result;
    const std::int32_t step = Header.RulerStepPx;
    if (step <= 0) return 0;
    const std::int64_t v = static_cast<std::int64_t>(x) - base + step;
    return saturate<std::int32_t>(v - posMod(v, step) + base);
}

// ---------------------------------------------------------------- iteration, spelling

bool TWPRTFTextPaint::NextCharInParagraph(TAttr*& attr, unsigned char*& text, std::int32_t& index, PTLine& line) {
    while (line && index >= line->Length && line->Next) {
        line = line->Next;
        index = 0;
    }
    if (line && index < line->Length) {
        text = line->Text.get() + index;
        attr = line->Attrs ? line->Attrs.get() + index : nullptr;
        ++index;
        return true;
    }
    text = nullptr;
    attr = nullptr;
    return false;
}

void TWPRTFTextPaint::SpellCheckParagraph(PTParagraph par) {
    if (!OnSpellCheckWord || PaintSuppressed || !par || !par->FirstLine || !par->FirstLine->Attrs) return;
    constexpr std::size_t kWordMax = 100;
    PTLine line = par->FirstLine;
    std::int32_t index = 0;
    for (;;) {
        // Skip to the next word start.
        TAttr* a = nullptr;
        unsigned char* t = nullptr;
        PTLine wl = line;
        std::int32_t wi = index;
        bool any = false;
        while (NextCharInParagraph(a, t, index, line)) {
            if (*t >= 65) {
                any = true;
                wl = line;
                wi = index - 1;
                break;
            }
        }
        if (!any) return;
        std::string word;
        bool unchecked = false;
        std::size_t length = 0;   // characters of the word, also past the collected ones
        do {
            if (word.size() < kWordMax) word.push_back(static_cast<char>(*t));
            if (a && !(a->Style & afsWasChecked)) unchecked = true;
            ++length;
        } while (NextCharInParagraph(a, t, index, line) && *t >= 65);
        const bool ended = t == nullptr;
        if (unchecked) {
            std::uint8_t res = 1;
            std::uint8_t hypen[8] = {0, 0, 0, 0, 0, 0, 0, 0};
            OnSpellCheckWord(Owner, word, res, hypen);
            if (!(res & 1)) {
                PTLine ml = wl;
                std::int32_t mi = wi;
                for (std::size_t k = 0; k < word.size(); ++k) {
                    TAttr* ma = nullptr;
                    unsigned char* mt = nullptr;
                    if (!NextCharInParagraph(ma, mt, mi, ml) || !ma) break;
                    ma->Style = (ma->Style | afsWasChecked) & ~afsHyphen;
                    if (res & 2) ma->Style |= afsMisSpelled; else ma->Style &= ~afsMisSpelled;
                    if (res & 4)
                        for (std::uint8_t pos : hypen)
                            // Positions from the handler count from 1 and must lie in the word.
                            if (pos >= 1 && pos == k + 1) ma->Style |= afsHyphen;
                }
            }
        }
        (void)length;
        if (ended) return;
    }
}

// ---------------------------------------------------------------- line breaking

namespace {
struct WrapChar {
    unsigned char ch;
    TAttr attr;
    PTLine old;
    std::int32_t oldIndex;
};
}  // namespace

void TWPRTFTextPaint::WrapParagraph(PTParagraph par, bool compare, std::uint8_t& result) {
    if (!par || UpdateLock || !par->FirstLine) return;
    par->Flags &= ~0x1000;
    SpellCheckParagraph(par);
    MarkLayoutDirty(par);
    const bool breaking = !FreezeLines && !(par->Flags & 0x20);
    const bool rich = par->FirstLine->Attrs != nullptr;

    // Old lines, flattened. Offsets of the cursor and the selection ends in the paragraph.
    static thread_local std::vector<WrapChar> buf;
    buf.clear();
    std::int32_t cursorOff = -1, selStartOff = -1, selEndOff = -1;
    bool partlySelected = false;
    std::int32_t oldCount = 0;
    std::int32_t frozenBreaks[5];
    int nFrozen = 0;
    TAttr endAttr{};
    for (PTLine l = par->FirstLine; l; l = l->Next, ++oldCount) {
        const std::int32_t start = static_cast<std::int32_t>(buf.size());
        if (l == CursorLine && par == CursorPar) cursorOff = start + CursorPos;
        if (l == SelStartLine && par == SelStartPar) selStartOff = start + SelStartPos;
        if (l == SelEndLine && par == SelEndPar) selEndOff = start + SelEndPos;
        if (FreezePageBreaks && (l->Flags & 0x2) && nFrozen < 5) frozenBreaks[nFrozen++] = oldCount;
        for (std::int32_t i = 0; i < l->Length; ++i) {
            WrapChar wc{static_cast<unsigned char>(l->Text[i]), rich ? l->Attrs[i] : TAttr{}, l, i};
            buf.push_back(wc);
        }
        if (!l->Next && rich) endAttr = l->Attrs[l->Length];
    }
    const bool holdsCursor = cursorOff >= 0;
    if (holdsCursor) CursorLine = nullptr;   // the old lines go away

    const std::int32_t total = static_cast<std::int32_t>(buf.size());
    PTLine oldFirst = par->FirstLine;
    const std::int32_t yStart = oldFirst->Y;
    PTLine newFirst = nullptr, newLast = nullptr;
    std::int32_t k = 0;
    std::int32_t firstLeft = 0;
    bool firstNew = true;
    bool anySel = false;
    do {
        // The first-line indent applies to the first line only.
        const std::int32_t left = MulDiv(par->IndentLeft + (firstNew ? par->IndentFirst : 0), Header.XRes, 1440) +
                                  ParLeftBound(par, false);
        std::int32_t room = ParRightBound(par, false) - RightIndentPx(par) - left;
        if (room < 1) room = 16;
        if (firstNew) firstLeft = left;

        std::int32_t used = 0, blanks = 0, blankSum = 0, lastBlank = 0, lastTab = 0, usedBefore = 0;
        std::int32_t limit = kLineMax;
        if (!breaking && k < total) {
            const PTLine ol = buf[k].old;
            const std::int32_t len = ol->Next ? ol->Length - buf[k].oldIndex : ol->Length + 10 - buf[k].oldIndex;
            limit = std::min(std::max(len, 1), kLineMax);
        }
        std::int32_t j = k;
        bool reachedEnd = false, endedByLF = false, stoppedByNul = false;
        for (;;) {
            if (j >= total) {
                reachedEnd = true;
                break;
            }
            const std::int32_t idx = j - k;
            if (idx >= limit) break;
            WrapChar& wc = buf[j];
            const unsigned char c = wc.ch;
            if (c == 0) {
                stoppedByNul = true;
                break;
            }
            std::int32_t w = rich ? wc.attr.Width : CharWidths[c];
            if (breaking && !IsBlank(c) && !IsTab(c) && used + w >= room) break;
            const bool hidden = rich && (wc.attr.Style & afsHidden) && !HiddenCounts();
            if (IsTab(c) && par->Align != paralCenter && par->Align != paralRight) {
                const std::int32_t x = used + left;
                const std::int32_t stop = NextTabStop(par, wc.old, x, wc.oldIndex);
                // A stop left of x (no stops and no default step) gives an empty tab.
                const std::int32_t tw = std::max(stop - x, 0);
                if (rich) {
                    wc.attr.Width = saturate<std::uint16_t>(tw);
                    wc.old->Attrs[wc.oldIndex].Width = wc.attr.Width;
                }
                usedBefore = used;
                used += tw;
                blanks = 0;
                blankSum = 0;
                lastBlank = 0;
                lastTab = idx;
            } else if (IsBlank(c) || IsTab(c)) {
                ++blanks;
                usedBefore = used;
                lastBlank = idx;
                if (!hidden) {
                    blankSum += w;
                    used += w;
                }
            } else if (c == 10) {
                if (!hidden) used += w;
                ++j;
                endedByLF = true;
                blanks = 0;
                blankSum = 0;
                lastBlank = 0;
                lastTab = 0;
                break;
            } else if (!hidden) {
                used += w;
            }
            ++j;
        }
        std::int32_t count = j - k;
        if (count < 1 && k < total) {
            count = 1;
            if (!stoppedByNul && buf[k].ch != 0) used += rich ? buf[k].attr.Width : CharWidths[buf[k].ch];
        }
        bool brokeAtBlank = false;
        bool brokeAtTab = false;
        if (!reachedEnd && !endedByLF) {
            if (lastBlank >= 2 && lastBlank < count) {
                count = lastBlank + 1;
                used = usedBefore;
                brokeAtBlank = true;
            } else if (lastTab >= 2 && lastTab < count) {
                count = lastTab + 1;
                used = usedBefore;
                brokeAtTab = true;
            }
        }
        // A break inside a word never leaves a Thai mark without the character it is drawn
        // over: the mark would stand alone at the next line's start, where typing would go
        // between it and its base. The cluster goes to the next line, or, alone on its line,
        // stays on it whole.
        if (breaking && !reachedEnd && !endedByLF && !brokeAtBlank && !brokeAtTab && !stoppedByNul && k + count < total &&
            IsThaiCombiningByte(buf[k + count].ch)) {
            const auto widthAt = [&](std::int32_t i) -> std::int32_t {
                if (rich && (buf[i].attr.Style & afsHidden) && !HiddenCounts()) return 0;
                return rich ? buf[i].attr.Width : CharWidths[buf[i].ch];
            };
            std::int32_t start = k + count;
            while (start > k && IsThaiCombiningByte(buf[start].ch)) --start;
            if (start > k) {
                for (std::int32_t i = start; i < k + count; ++i) used -= widthAt(i);
                count = start - k;
            } else {
                while (k + count < total && count < kLineMax && IsThaiCombiningByte(buf[k + count].ch)) used += widthAt(k + count++);
            }
        }
        const bool lastLine = k + count >= total;

        PTLine nl = nullptr;
        NewLine(nl, count);
        nl->Length = saturate<std::uint16_t>(count);
        if (total == 0 && rich && par->Prev && par->ParAttr.Size != 0) {
            // An empty paragraph keeps the height of its own attribute, as measuring gave it,
            // not the height of a new line.
            UpdateCharMetrics(&par->ParAttr);
            nl->Height = saturate<std::uint16_t>(FontHeight);
            nl->BaseLine = saturate<std::uint16_t>(FontAscent);
        }
        nl->SelState = 0;
        std::int32_t x = firstLeft;
        for (std::int32_t i = 0; i < count; ++i) {
            const WrapChar& wc = buf[k + i];
            nl->Text[i] = wc.ch;
            if (rich) nl->Attrs[i] = wc.attr;
            if (wc.old->SelState == 2 || wc.old->SelState == 3) partlySelected = true;
            if (rich && (wc.attr.Style & afsIsObject) && wc.ch == WPObjectChar)
                if (PTTextObj rec = FindTextObj(wc.attr.Tag)) {
                    rec->X = x;
                    nl->Flags |= 0x8;
                }
            if (rich) x += wc.attr.Width;
        }
        nl->Text[count] = 0;
        if (rich) {
            nl->Attrs[count] = lastLine ? endAttr : (count > 0 ? buf[k + count - 1].attr : endAttr);
            // The selection mark is painting's own; painting never clears it at a line end.
            nl->Attrs[count].Style &= ~afsIsMarked;
        }

        // Blanks that end the line are no gaps between words: they get no share of the room,
        // and the visible text, not the line with them, fills it.
        std::int32_t gaps = blanks, gapSum = blankSum, visible = used;
        for (std::int32_t i = count - 1; i >= 0 && IsBlank(buf[k + i].ch); --i) {
            const WrapChar& wc = buf[k + i];
            const bool hidden = rich && (wc.attr.Style & afsHidden) && !HiddenCounts();
            const std::int32_t w = hidden ? 0 : (rich ? wc.attr.Width : CharWidths[32]);
            --gaps;
            gapSum -= w;
            if (!(brokeAtBlank && i == count - 1)) visible -= w;   // the break blank is not in used
        }
        if (par->Align == paralBlock && blanks > 1 && gaps > 0 && (!lastLine || (par->Flags & 0x80)) &&
            !endedByLF) {
            const std::int32_t extra = std::max(gapSum + room - visible - ScaleToLayout(3), 0);
            nl->JustifyFrom = saturate<std::uint16_t>(lastTab);
            nl->JustifyExtra = saturate<std::uint16_t>(extra / gaps);
            nl->JustifyRemainder = saturate<std::uint16_t>(extra % gaps);
        } else {
            nl->JustifyFrom = saturate<std::uint16_t>(used);
            nl->JustifyExtra = 0;
            nl->JustifyRemainder = 0;
        }
        if (!newFirst) {
            newFirst = nl;
        } else {
            newLast->Next = nl;
            nl->Prev = newLast;
        }
        newLast = nl;
        k += count;
        firstNew = false;
    } while (k < total);

    // Selection and cursor onto the new lines.
    const bool holdsSel = selStartOff >= 0 || selEndOff >= 0;
    if (partlySelected && !holdsSel) {
        for (PTLine l = newFirst; l; l = l->Next) l->SelState = 3;
        anySel = true;
    }
    auto place = [&](std::int32_t off, PTLine& outLine, auto& outPos, bool cursor) {
        std::int32_t start = 0;
        for (PTLine l = newFirst; l; l = l->Next) {
            if (start + l->Length >= off || !l->Next) {
                std::int32_t pos = std::clamp(off - start, 0, static_cast<std::int32_t>(l->Length));
                if (cursor && pos == l->Length && l->Next) {
                    l = l->Next;
                    pos = 0;
                }
                outLine = l;
                outPos = pos;
                return;
            }
            start += l->Length;
        }
    };
    PTLine startLine = nullptr, endLine = nullptr;
    if (selStartOff >= 0) {
        place(selStartOff, startLine, SelStartPos, false);
        SelStartLine = startLine;
    }
    if (selEndOff >= 0) {
        place(selEndOff, endLine, SelEndPos, false);
        SelEndLine = endLine;
    }
    if (holdsSel && !anySel && SelStartPar && SelEndPar) {
        // Lines between the ends in document order are wholly selected.
        PTLine from = SelReversed ? endLine : startLine;
        PTLine to = SelReversed ? startLine : endLine;
        const bool fromHere = from != nullptr, toHere = to != nullptr;
        bool inside = !fromHere;
        for (PTLine l = newFirst; l; l = l->Next) {
            if (l == from) {
                l->SelState = 2;
                inside = true;
                if (l == to) break;
                continue;
            }
            if (l == to) {
                l->SelState = 2;
                break;
            }
            if (inside) l->SelState = 3;
        }
        (void)toHere;
    }
    if (holdsCursor) place(cursorOff, CursorLine, CursorPos, true);

    // Heights and provisional positions.
    par->FirstLine = newFirst;
    std::int32_t y = yStart;
    int idx = 0;
    for (PTLine l = newFirst; l; l = l->Next, ++idx) {
        CalcLineHeight(par, l);
        l->Y = y;
        y += l->Height;
        for (int f = 0; f < nFrozen; ++f)
            if (frozenBreaks[f] == idx && idx <= 5) l->Flags |= 0x2;
    }

    result = 0;
    if (compare) {
        if (par->Flags & 0x8) CalcLayout(0);
        std::int64_t oldSum = 0, newSum = 0;
        for (PTLine l = oldFirst; l; l = l->Next) oldSum += l->Height;
        for (PTLine l = newFirst; l; l = l->Next) newSum += l->Height;
        if (oldSum != newSum || oldFirst->Height != newFirst->Height) {
            result = 3;
        } else {
            PTLine o = oldFirst;
            for (PTLine n = newFirst; n; n = n->Next) {
                n->Flags &= ~0x1;
                if (!o) {
                    n->Flags |= 0x1;
                    result = std::max<std::uint8_t>(result, 1);
                    continue;
                }
                if (o->Height != n->Height) {
                    result = 2;
                    break;
                }
                bool differs = o->Length != n->Length || o->JustifyExtra != n->JustifyExtra;
                for (std::int32_t i = 0; !differs && i < n->Length; ++i) {
                    if (o->Text[i] != n->Text[i]) differs = true;
                    else if (rich && o->Attrs[i].Width != n->Attrs[i].Width) differs = true;
                }
                if (differs) {
                    n->Flags |= 0x1;
                    result = std::max<std::uint8_t>(result, 1);
                }
                o = o->Next;
            }
        }
    }
    for (PTLine l = oldFirst; l;) {
        PTLine next = l->Next;
        FreeLineRec(l);
        l = next;
    }

    const std::int32_t lb = ParLeftBound(par, true), rb = ParRightBound(par, true);
    for (TParObject* o = par->ParObjects; o; o = o->Next)
        if (auto* r = dynamic_cast<TParRectObject*>(o)) {
            r->Left = lb;
            r->Right = rb;
            r->Top = 0;
        }
}

void TWPRTFTextPaint::FreeLineRec(PTLine line) { delete line; }

int TWPRTFTextPaint::InsertText(PTParagraph par, PTLine line, int pos, int deleteCount, const std::string& s) {
    if (Busy) return 0;
    const int r = TWPRTFText::InsertText(par, line, pos, deleteCount, s);
    MeasureParagraph(par);
    if (!LayoutSuppressed) {
        WrapParagraph(par, false);
        CalcLayout(0);
    }
    return r;
}
