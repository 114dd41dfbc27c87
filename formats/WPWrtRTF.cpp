#include "formats/WPWrtRTF.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <new>

#include "engine/WPObj.h"
#include "engine/WPRtfIO.h"
#include "engine/WPRtfTxt.h"
#include "platform/core/FontInfo.h"
#include "platform/core/SysUtils.h"

namespace {

constexpr std::string_view CRLF = "\r\n";
constexpr char hexDigits[] = "0123456789abcdef";

// Colour slots written into the colour table. The sixteenth slot goes out too, so text in
// colour 15 keeps its colour through the clipboard; readers of older files that stop at
// fifteen entries read them as before.
constexpr int WrittenColors = 16;

void putSigned(std::string& out, std::int64_t v) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    out.append(digits, static_cast<std::size_t>(end - digits));
}

template <std::size_t N>
void putWord(std::string& out, const char (&word)[N], std::int64_t value) {
    out.append(word, N - 1);
    putSigned(out, value);
}

const TParObjectTable* cellData(PTParagraph par) {
    for (TParObject* o = par ? par->ParObjects : nullptr; o; o = o->Next) {
        if (auto* t = dynamic_cast<const TParObjectTable*>(o)) return t;
    }
    return nullptr;
}

bool isCell(PTParagraph p) { return p && (p->Flags & parTableCell); }

const char* familyWord(std::uint8_t pitchAndFamily) {
    switch (pitchAndFamily & 0xF0) {
    case FF_SWISS: return "\\fswiss";
    case FF_MODERN: return "\\fmodern";
    case FF_SCRIPT: return "\\fscript";
    case FF_DECORATIVE: return "\\fdecor";
    default: return "\\fnil";
    }
}

void putFontEntry(std::string& out, int number, const std::string& name, std::int32_t charset) {
    out += "{\\f";
    putSigned(out, number);
    out += familyWord(GetFontInfo(name).PitchAndFamily);
    putWord(out, "\\charset", charset);
    out += ' ';
    if (charset > 0) putWord(out, "\\fcharset", charset);
    // A semicolon ends the entry: one inside the name goes as a character escape, or the
    // rest of the name would be read as another font.
    for (const char c : name) {
        if (c == ';') out += "\\'3b";
        else WPRTFAppendChar(out, static_cast<unsigned char>(c));
    }
    out += ";}";
}

// Counts what an object writes into the output itself, so that its short writes are seen.
class TCheckedStream : public TStream {
public:
    explicit TCheckedStream(TStream& target) : FTarget(target) {}
    std::int64_t Read(void* buffer, std::int64_t count) override { return FTarget.Read(buffer, count); }
    std::int64_t Write(const void* buffer, std::int64_t count) override {
        const std::int64_t n = FTarget.Write(buffer, count);
        if (n != count) Short = true;
        return n;
    }
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override { return FTarget.Seek(offset, origin); }
    bool Short = false;

private:
    TStream& FTarget;
};

// Sets a field for the time of a scope and puts the old value back on every exit.
template <class T>
class TSwap {
public:
    TSwap(T& var, T value) : FVar(var), FOld(std::move(var)) { FVar = std::move(value); }
    ~TSwap() { FVar = std::move(FOld); }
    TSwap(const TSwap&) = delete;
    TSwap& operator=(const TSwap&) = delete;

private:
    T& FVar;
    T FOld;
};

}  // namespace

void WPRTFAppendChar(std::string& out, unsigned char c, bool hardLineBreaks) {
    switch (c) {
    case '{': case '}': case '\\':
        out += '\\';
        out += static_cast<char>(c);
        return;
    case '\t': out += "\\tab "; return;
    case '\n':
        if (!hardLineBreaks) out += "\\line ";
        return;
    case 0: case 1: case 2: case 3: return;
    default: break;
    }
    if (c >= 32 && c <= 126) {
        out += static_cast<char>(c);
        return;
    }
    out += "\\'";
    out += hexDigits[c >> 4];
    out += hexDigits[c & 15];
}

std::string WPRTFText(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (const char c : s) WPRTFAppendChar(out, static_cast<unsigned char>(c));
    return out;
}

// ---------------------------------------------------------------- TWPRTFWriter

TWPRTFWriter::TWPRTFWriter() { ResetWalkState(); }

void TWPRTFWriter::Reset() {
    TWPTextWriter::Reset();
    ResetWalkState();
}

void TWPRTFWriter::ResetWalkState() {
    FGroups.clear();
    FTextWidth = 0;
    FCells = {};
    FCellCount = 0;
    FInRTFCode = false;
    FFieldOpen = false;
    FInsertPointPending = false;
    FLastRunHidden = false;
    FShadingOpen = 0;
    FNumberingWritten = false;
    FBookmarkHeld = false;
    FBookmarkTag = 0;
    FBookmarkName.clear();
    FInSideChain = false;
    FParIndex = -1;
}

bool TWPRTFWriter::PushGroup(std::uint8_t kind) {
    try {
        TGroup g;
        g.Kind = kind;
        if (!FGroups.empty()) g.Par = FGroups.back().Par;
        g.ForShading = false;
        FGroups.push_back(g);
        return true;
    } catch (const std::bad_alloc&) {
        Result = wprParStartFailed;
        return false;
    }
}

bool TWPRTFWriter::TopIsTable() const { return !FGroups.empty() && (FGroups.back().Par.Flags & parTableCell); }

void TWPRTFWriter::CloseDownTo(std::uint8_t kind, bool allButBottom, std::string& out) {
    std::size_t i = FGroups.size();
    while (i > 0 && FGroups[i - 1].Kind != kind) --i;
    std::size_t keep;
    if (i > 0) keep = i - 1;
    else if (allButBottom) keep = FGroups.empty() ? 0 : 1;
    else return;
    while (FGroups.size() > keep) {
        out += '}';
        FGroups.pop_back();
    }
}

void TWPRTFWriter::CloseAllGroups(std::string& out) {
    out.append(FGroups.size(), '}');
    FGroups.clear();
    FCellCount = 0;
}

void TWPRTFWriter::ClosePending(std::string& out, bool atGroupEnd) {
    // The reader takes everything after "\wprtf1" as text until "\wprtf0".
    if (FInRTFCode) {
        out += "\\wprtf0";
        FInRTFCode = false;
    }
    // A field group must not hold a paragraph end or a group end; automatic text that goes
    // on after it is marked as such again.
    if (FFieldOpen) {
        out += '}';
        FFieldOpen = false;
        FInsertPointPending = true;
    }
    if (!atGroupEnd) return;
    if (FBookmarkHeld) {
        out += "{\\*\\bkmkend " + WPRTFText(FBookmarkName) + "}";
        FBookmarkHeld = false;
        FBookmarkName.clear();
    }
    // The last paragraph of a chain gets no paragraph end, which would close it. Only the
    // brace: a "\pard" here would stand after the paragraph's text, and readers apply it to
    // that paragraph, which has no "\par" to take its properties back.
    if (FShadingOpen) {
        out += '}';
        FShadingOpen = 0;
    }
}

// ---------------------------------------------------------------- header and footer

std::uint8_t TWPRTFWriter::WriteHeader(TStream* stream) {
    Stream = stream;
    ResetWalkState();
    if (!Document) return Result = wprNothingToWrite;
    // Every save writes a named object's data again at its first occurrence.
    for (PTTextObj o = Document->FirstTextObj; o; o = o->Next)
        if (o->Obj) o->Obj->DataWritten = false;

    const TTextHeader& h = Document->Header;
    std::string& s = FBuf;
    s.clear();
    s += "{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl";
    if (!h.RichText) {
        const int f = Document->CurrentAttr.FontIndex < WPFontCount ? Document->CurrentAttr.FontIndex : 0;
        putFontEntry(s, 0, h.FontNames[static_cast<std::size_t>(f)], h.FontCharsets[static_cast<std::size_t>(f)]);
    } else {
        for (int i = 0; i < WPFontCount && !h.FontNames[static_cast<std::size_t>(i)].empty(); ++i)
            putFontEntry(s, i, h.FontNames[static_cast<std::size_t>(i)], h.FontCharsets[static_cast<std::size_t>(i)]);
    }
    s += '}';
    if (!(h.StoreOptions & soNoColorTableInRTF)) {
        s += "{\\colortbl";
        for (int i = 0; i < WrittenColors; ++i) {
            const TColor c = ColorToRGB(h.Colors[static_cast<std::size_t>(i)]);
            putWord(s, "\\red", c & 0xFF);
            putWord(s, "\\green", (c >> 8) & 0xFF);
            putWord(s, "\\blue", (c >> 16) & 0xFF);
            s += ';';
        }
        s += '}';
    }
    if (!(h.StoreOptions & soNoPageFormatInRTF)) {
        putWord(s, "\\paperw", h.PageWidth());
        putWord(s, "\\paperh", h.PageHeight());
        putWord(s, "\\margl", h.LeftMargin());
        putWord(s, "\\margr", h.RightMargin());
        putWord(s, "\\margt", h.TopMargin());
        putWord(s, "\\margb", h.BottomMargin());
    }
    if (!h.Title.empty()) s += "{\\title " + WPRTFText(h.Title) + "}";
    if (!h.Subject.empty()) s += "{\\subject\t" + WPRTFText(h.Subject) + "}";
    if (!h.Comment.empty()) s += "{\\comment\t" + WPRTFText(h.Comment) + "}";
    Result = WriteBytes(s);
    return Result;
}

std::uint8_t TWPRTFWriter::WriteFooter(TStream* stream) {
    if (stream) Stream = stream;
    std::string& s = FBuf;
    s.clear();
    ClosePending(s, true);
    CloseAllGroups(s);
    s += CRLF;
    s += '}';
    Result = WriteBytes(s);
    return Result;
}

std::uint8_t TWPRTFWriter::WriteSideChain(PTParagraph chain, std::string_view open) {
    if (const std::uint8_t r = WriteBytes(open)) return r;
    // The walk sets the range up for itself; the body walk gets the whole text again.
    TSwap<PTParagraph> first(FirstPar, chain), last(LastPar, nullptr);
    TSwap<PTLine> firstLine(FirstLine, nullptr), lastLine(LastLine, nullptr);
    TSwap<std::int32_t> firstChar(FirstChar, 0), lastChar(LastChar, 0);
    TSwap<bool> side(FInSideChain, true);
    if (const std::uint8_t r = TWPTextWriter::WriteText(Stream)) return r;
    std::string& s = FBuf;
    s.clear();
    ClosePending(s, true);
    CloseAllGroups(s);
    s += '}';
    s += CRLF;
    return WriteBytes(s);
}

std::uint8_t TWPRTFWriter::WriteText(TStream* stream) {
    Stream = stream;
    if (!Document || !FirstPar) return wprNothingToWrite;
    if (!FirstLine) {
        const PTParagraph header = Document->TextPart == 1 ? Document->FirstPar : Document->HeaderPar;
        const PTParagraph footer = Document->TextPart == 2 ? Document->FirstPar : Document->FooterPar;
        if (header && header != FirstPar)
            if (const std::uint8_t r = WriteSideChain(header, "{\\header\t")) return r;
        if (footer && footer != FirstPar)
            if (const std::uint8_t r = WriteSideChain(footer, "{\\footer\t")) return r;
    }
    // Positioned objects name their paragraph by its place in the chain.
    FParIndex = -1;
    for (PTParagraph p = FirstPar->Prev; p; p = p->Prev) ++FParIndex;
    return TWPTextWriter::WriteText(stream);
}

// ---------------------------------------------------------------- paragraphs

void TWPRTFWriter::PutTabs(TTabSet tabs, std::string& out) const {
    if (!tabs) return;
    const TTextHeader& h = Document->Header;
    for (int slot = 0; slot < WPTabCount; ++slot) {
        if (!(tabs & TabBit(slot))) continue;
        switch (h.TabKind[static_cast<std::size_t>(slot)]) {
        case 1: out += "\\tqr"; break;
        case 2: out += "\\tqc"; break;
        case 3: out += "\\tqdec"; break;
        default: break;
        }
        putWord(out, "\\tx", h.TabPos[static_cast<std::size_t>(slot)]);
    }
}

void TWPRTFWriter::PutBorderWords(PTParagraph par, std::string& out) const {
    const std::uint8_t sides = par->BorderSides, style = par->BorderStyle;
    const char* word = (sides & brdDouble) ? "\\brdrdb" : "\\brdrs";
    const auto side = [&](std::uint8_t bit, const char* name) {
        if (sides & bit) {
            out += name;
            out += word;
        }
    };
    side(brdBox, "\\box");
    side(brdTop, "\\brdrt");
    side(brdBottom, "\\brdrb");
    side(brdLeft, "\\brdrl");
    side(brdRight, "\\brdrr");
    if (style & brsBar) out += "\\brdrbar";
    if (style & brsTableLine) out += "\\brdrtablin";
    putWord(out, "\\brdrw", par->BorderWidth);
    if (par->BorderSpacing) putWord(out, "\\brsp", (par->BorderSpacing * 567 + 5) / 10);
    if (par->BorderColor) putWord(out, "\\brdrcf", par->BorderColor & 15);
    if (style & brsDotted) out += "\\brdrdot";
    if (style & brsHairline) out += "\\brdrhair";
}

bool TWPRTFWriter::RowDiffers(PTParagraph par) const {
    std::int32_t n = 0;
    for (PTParagraph q = par; isCell(q);) {
        ++n;
        if (n > FCellCount) return true;
        const TCellDescr& d = FCells[static_cast<std::size_t>(n < MaxCells ? n : MaxCells)];
        const TParObjectTable* cell = cellData(q);
        const std::uint8_t width = cell ? cell->CellWidth : 0;
        if (d.BorderSides != q->BorderSides || d.BorderStyle != q->BorderStyle || d.BorderWidth != q->BorderWidth ||
            d.CellBorderColors != q->CellBorderColors || d.BorderColor != q->BorderColor || d.CellWidth != width ||
            d.SpaceBefore != q->SpaceBefore || d.LineSpacing != q->LineSpacing ||
            d.ShadingColors != q->ShadingColors || d.Shading != q->Shading)
            return true;
        if (!(q->Flags & parCellHasNext)) break;
        q = q->Next;
        if (!q || !(q->Flags & parCellHasPrev)) break;
    }
    return n < FCellCount;
}

void TWPRTFWriter::PutRowDefinition(PTParagraph par, std::string& out) {
    const TParObjectTable* first = cellData(par);
    const TWPRowRec* row = first ? Document->RowList.RecordOf(first->RowId) : nullptr;
    const std::int64_t left = row ? row->Left : 0, right = row ? row->Right : 0;
    const TTextHeader& h = Document->Header;
    FTextWidth = h.PageWidth() - h.LeftMargin() - h.RightMargin();
    out += "{\\pard\\trowd";
    putWord(out, "\\trgaph", par->BorderSpacing * 36);
    putWord(out, "\\trleft", left);
    // A page made narrower than the row (its room on the right kept from a wider one) leaves
    // the cells no width: the edges would run backwards, left of the row, and the cells'
    // shares were lost. The row then takes the width right of its left edge, at least one
    // twip per share.
    std::int64_t part = FTextWidth - right - left;
    if (part <= 0) part = std::max<std::int64_t>(FTextWidth - left, 255);
    std::int32_t index = 0;
    for (PTParagraph q = par; isCell(q);) {
        ++index;
        const TParObjectTable* cell = cellData(q);
        const std::uint8_t sides = q->BorderSides;
        if (sides & brdOn) {
            const char* word = (sides & brdDouble) ? "\\brdrdb" : "\\brdrs";
            const auto side = [&](std::uint8_t bit, const char* name, int colour) {
                if (!(sides & (bit | brdBox))) return;
                out += name;
                out += word;
                if (colour) putWord(out, "\\brdrcf", colour);
            };
            side(brdTop, "\\clbrdrt", q->BorderColor & 15);
            side(brdBottom, "\\clbrdrb", q->BorderColor >> 4);
            side(brdLeft, "\\clbrdrl", q->CellBorderColors & 15);
            side(brdRight, "\\clbrdrr", q->CellBorderColors >> 4);
            putWord(out, "\\brdrw", q->BorderWidth);
            if (q->BorderStyle & brsDotted) out += "\\brdrdot";
            if (q->BorderStyle & brsHairline) out += "\\brdrhair";
        }
        if (q->ShadingColors) {
            out += "\\clshdng";
            putWord(out, "\\clcfpat", q->ShadingColors & 15);
            if (q->Shading != 100) putWord(out, "\\clcbpat", q->ShadingColors >> 4);
        }
        const std::int64_t extent = cell ? cell->CellLeft + cell->CellWidth : 0;
        putWord(out, "\\cellx", part * extent / 255 + left);
        TCellDescr& d = FCells[static_cast<std::size_t>(index < MaxCells ? index : MaxCells)];
        d.BorderSides = q->BorderSides;
        d.BorderStyle = q->BorderStyle;
        d.BorderWidth = q->BorderWidth;
        d.CellBorderColors = q->CellBorderColors;
        d.BorderColor = q->BorderColor;
        d.BorderSpacing = q->BorderSpacing;
        d.CellWidth = cell ? cell->CellWidth : 0;
        d.SpaceBefore = q->SpaceBefore;
        d.LineSpacing = q->LineSpacing;
        d.ShadingColors = q->ShadingColors;
        d.Shading = q->Shading;
        if (!(q->Flags & parCellHasNext)) break;
        q = q->Next;
        if (!q || !(q->Flags & parCellHasPrev)) break;
    }
    out += "\\intbl";
    FGroups.back().Par.Flags |= parTableCell;
    FCellCount = index;
}

std::uint8_t TWPRTFWriter::WriteParStart() {
    const PTParagraph par = CurPar;
    if (!par || !Document) return wprOK;
    ++FParIndex;
    std::string& s = FBuf;
    s.clear();
    const bool cell = isCell(par);

    if (FGroups.empty()) {
        if (!PushGroup(gkDocument)) return Result;
        s += '{';
    }
    // A bordered block ends; a table never starts inside one.
    {
        const TGroup& top = FGroups.back();
        const bool topBorder = top.Par.BorderSides & brdOn;
        if ((topBorder && (!(par->BorderSides & brdOn) || (PrevPar && (PrevPar->BorderSides & brdGroupEnd)))) ||
            (!TopIsTable() && cell))
            CloseDownTo(gkBorder, true, s);
    }
    if (TopIsTable() && (!cell || (!(par->Flags & parCellHasPrev) && RowDiffers(par)))) {
        CloseDownTo(gkTable, false, s);
        FCellCount = 0;
    }
    // The tab group of a shaded paragraph ends with it, so that shaded paragraphs in a row
    // do not nest ever deeper. A group opened without stops keeps those of the groups
    // around it: every tab group beneath whose stops differ ends too.
    while (!FGroups.empty() && ((FGroups.back().Par.TabSet && FGroups.back().Par.TabSet != par->TabSet) ||
                                FGroups.back().ForShading)) {
        const std::size_t open = FGroups.size();
        CloseDownTo(gkTabs, false, s);
        if (FGroups.size() == open) break;
    }
    std::size_t mark = s.size();

    if (par->Flags & parPageBreak) s += "\\page";
    if (cell) {
        if (!TopIsTable()) {
            if (!PushGroup(gkTable)) return Result;
            PutRowDefinition(par, s);
        } else {
            s += "\\intbl";
        }
        s += '{';
        PutTabs(par->TabSet, s);
    } else {
        const bool bordered = par->BorderSides & brdOn;
        // Also when the block's group had to end for tab stops that changed within it.
        const bool borderOpen = std::any_of(FGroups.begin(), FGroups.end(), [](const TGroup& g) { return g.Kind == gkBorder; });
        if (bordered && (!PrevPar || !(PrevPar->BorderSides & brdOn) || (PrevPar->BorderSides & brdGroupEnd) || !borderOpen)) {
            if (!PushGroup(gkBorder)) return Result;
            CopyBorderBytes(FGroups.back().Par, *par);
            s += '{';
            PutBorderWords(par, s);
        }
        if (par->ShadingColors) {
            s += '{';
            const int pattern = par->ShadingColors & 15;
            if (par->Shading == 0) s += pattern == 0 ? "\\shading1" : "\\shading10000";
            else putWord(s, "\\shading", par->Shading * 100);
            putWord(s, "\\cfpat", pattern);
            if (par->Shading != 100) putWord(s, "\\cbpat", par->ShadingColors >> 4);
            FShadingOpen = 1;
        }
        if (par->Flags & parKeepTogether) s += "\\keep";
        mark = s.size();
        if (FGroups.back().Par.TabSet != par->TabSet || par->ShadingColors) {
            if (!PushGroup(gkTabs)) return Result;
            FGroups.back().Par.TabSet = par->TabSet;
            FGroups.back().ForShading = par->ShadingColors != 0;
            s += '{';
            PutTabs(par->TabSet, s);
        }
    }
    // Control words written since the last point need their blank; an opening brace does not.
    if (s.size() > mark && s.back() != '{') s += ' ';

    static constexpr const char* alignWords[] = {"\\ql", "\\qc", "\\qr", "\\qj"};
    s += alignWords[par->Align & 3];
    putWord(s, "\\li", par->IndentLeft);
    putWord(s, "\\fi", par->IndentFirst);
    putWord(s, "\\ri", par->IndentRight);
    if (!cell) putWord(s, "\\sb", par->SpaceBefore);
    s += "\\sl";
    if (par->LineSpacing != 0) {
        putSigned(s, par->LineSpacing);
        if (par->Flags & parLineSpacingMultiple) s += "\\slmult1";
    }
    // In a cell the space after holds layout's row height; the space before goes here.
    if (cell) putWord(s, "\\sb", par->SpaceBefore);
    else putWord(s, "\\sa", par->SpaceAfter);

    const int level = par->Numbering & 15;
    if (par->Flags & parOutline) {
        if (level > 0) {
            putWord(s, "\\outlinelevel", level - 1);
            putWord(s, "\\s", level);
        } else {
            s += "\\s0";
        }
    } else if (par->Numbering != 0) {
        // Also a level without a style of its own (a paragraph inside a list item): it keeps
        // the list's count going.
        putWord(s, "\\wpsnr", par->Numbering);
        FNumberingWritten = true;
    } else if (FNumberingWritten) {
        s += "\\wpsnr0";
        // Inside a group of its own (a cell, a shading, tab or border group) the word ends
        // with that group, and readers take the numbering before it back: the paragraphs
        // after it are told again until one stands in the document group itself.
        if (!cell && !par->ShadingColors && FGroups.size() == 1) FNumberingWritten = false;
    }
    s += ' ';
    if (const std::uint8_t r = WriteBytes(s)) return r;
    if (FInSideChain) return wprOK;
    if (const std::uint8_t r = WriteParObjects(FParIndex)) return r;
    // A page-positioned object keeps the number of the paragraph it was read with, which
    // joins and deletions may have taken away: at the end of the text it goes out with the
    // last paragraph instead of being lost.
    if (par && !par->Next && !LastPar && Document) {
        for (PTTextObj o = Document->FirstTextObj; o; o = o->Next)
            if ((o->Anchor == 1 || o->Anchor == 2) && o->AnchorPar > FParIndex)
                if (const std::uint8_t r = WriteObject(o->Number)) return r;
    }
    return wprOK;
}

std::uint8_t TWPRTFWriter::WriteParEnd() {
    const PTParagraph par = CurPar;
    std::string& s = FBuf;
    s.clear();
    ClosePending(s, false);
    bool ended = true;
    if (isCell(par)) {
        s += "\\cell}";
        if (!(par->Flags & parCellHasNext)) s += "\\row";
        s += CRLF;
    } else if (par && par->Next && par != LastPar) {
        s += FLastRunHidden ? "\\plain\\par" : "\\par";
        s += CRLF;
        FLastRunHidden = false;
    } else {
        ended = false;
    }
    // "\pard" resets the properties for the paragraph that follows; after the last part of
    // a selection it would land on that part's own paragraph.
    if (FShadingOpen) {
        s += ended ? "}\\pard " : "}";
        FShadingOpen = 0;
    }
    Result = WriteBytes(s);
    return Result;
}

std::uint8_t TWPRTFWriter::WriteSoftBreak() {
    if (Document && (Document->Header.StoreOptions & soHardLineBreaks)) return WriteBytes("\\par ");
    return wprOK;
}

// ---------------------------------------------------------------- runs

std::uint8_t TWPRTFWriter::WriteCharAttr() {
    const TAttr* a = AttrPtr;
    if (!a || !Document) return wprOK;
    const std::uint32_t style = a->Style;
    std::string& s = FBuf;
    s.clear();
    if (FInRTFCode) {
        if (style & afsIsRTFCode) return wprOK;
        s += "\\wprtf0";
        FInRTFCode = false;
    }
    // The field group closes before this run's words, so that they count for the run; an
    // insert point always starts a field of its own.
    if (FFieldOpen && (!(style & afsAutomatic) || (style & afsIsInsertpoint))) {
        s += '}';
        FFieldOpen = false;
    }
    if (FBookmarkHeld && (!(style & afsBookmark) || a->Tag != FBookmarkTag)) {
        s += "{\\*\\bkmkend " + WPRTFText(FBookmarkName) + "}";
        FBookmarkHeld = false;
        FBookmarkName.clear();
    }
    if ((style & afsBookmark) && !FBookmarkHeld) {
        FBookmarkName = static_cast<std::size_t>(a->Tag) < Document->BookmarkNames.size() ? Document->BookmarkNames[a->Tag]
                                                                : "BM" + std::to_string(a->Tag);
        FBookmarkHeld = true;
        FBookmarkTag = a->Tag;
        s += "{\\*\\bkmkstart " + WPRTFText(FBookmarkName) + "}";
    }

    putWord(s, "\\plain\\f", a->FontIndex);
    putWord(s, "\\fs", a->Size ? a->Size * 2 : 20);
    putWord(s, "\\cf", a->Colors & 15);
    if (a->Colors > 15) putWord(s, "\\cb", a->Colors >> 4);
    static constexpr struct {
        std::uint32_t bit;
        const char* word;
    } words[] = {{afsBold, "\\b"},        {afsUnderline, "\\ul"},     {afsHyperLink, "\\uldb"},
                 {afsSuper, "\\super"},   {afsSub, "\\sub"},          {afsItalic, "\\i"},
                 {afsStrikeOut, "\\strike"}, {afsProtected, "\\shad"}, {afsHidden, "\\v"},
                 {afsNumbers, "\\wpnr"}};
    for (const auto& w : words)
        if (style & w.bit) s += w.word;
    FLastRunHidden = style & afsHidden;

    bool fieldStart = false;
    if (style & afsIsInsertpoint) {
        const std::string name = Document->NameList.GetName(a->Tag);
        if (name.empty()) {
            putWord(s, "\\inspnt", a->Tag);
            FInsertPointPending = true;
        } else {
            const bool quoted = name.find(' ') != std::string::npos;
            s += "{\\field{\\*\\fldinst { MERGEFIELD ";
            if (quoted) s += '"';
            s += WPRTFText(name);
            if (quoted) s += '"';
            s += " }}";
            fieldStart = true;
            FFieldOpen = true;
            FInsertPointPending = false;
        }
    }
    if ((style & afsAutomatic) && !FFieldOpen && FInsertPointPending) s += "\\inaut";
    // Everything after "\wprtf1" is read as the code itself, so it comes last.
    if (style & afsIsRTFCode) {
        s += "\\wprtf1";
        FInRTFCode = true;
    }
    // The insert point's own character follows its field start directly.
    if (!fieldStart) s += ' ';
    return WriteBytes(s);
}

std::uint8_t TWPRTFWriter::WriteChars(std::int32_t count) {
    if (count < 1 || !TextPtr) return wprOK;
    // Bytes that go out as they are: printable ASCII but the three escaped ones (raw too
    // inside RTF code).
    static const auto plainBytes = [] {
        std::array<std::array<bool, 256>, 2> t{};
        for (int c = 32; c <= 126; ++c) t[0][c] = t[1][c] = true;
        for (const int c : {'{', '}', '\\'}) t[0][c] = false;
        return t;
    }();
    const std::array<bool, 256>& plain = plainBytes[FInRTFCode ? 1 : 0];
    const bool hard = Document && (Document->Header.StoreOptions & soHardLineBreaks);
    std::string& out = FCharBuf;
    out.clear();
    const unsigned char* p = TextPtr;
    const unsigned char* const end = TextPtr + count;
    while (p < end) {
        const unsigned char* q = p;
        while (q < end && plain[*q]) ++q;
        out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(q - p));
        if (q < end) WPRTFAppendChar(out, *q++, hard);
        p = q;
        // The output goes out whenever more than 90 bytes are pending.
        if (out.size() > 90) {
            if (const std::uint8_t r = WriteBytes(out)) return r;
            out.clear();
        }
    }
    return WriteBytes(out);
}

// ---------------------------------------------------------------- objects and footnotes

std::uint8_t TWPRTFWriter::WriteObjectStream(TWPObject* obj, const TTextObj& rec) {
    // A named object's data goes out once per save; later ones refer to it by name.
    bool keptOut = false;
    if (!obj->ObjName.empty() && !obj->NeverShared) {
        for (PTTextObj o = Document->FirstTextObj; o && !keptOut; o = o->Next)
            keptOut = o->Obj && o->Obj->DataWritten && !o->Obj->NeverShared && SameText(o->Obj->ObjName, obj->ObjName);
    }
    TMemoryStream data;
    {
        TSwap<bool> kept(obj->DataKeptOut, keptOut);
        obj->SaveToStream(data);
    }
    std::string& s = FBuf;
    s.clear();
    switch (rec.Anchor) {
    case 1: s += "{\\*\\razevaz\\ppar"; break;
    case 2: s += "{\\*\\razevaz\\ppag"; break;
    default: s += "{\\*\\razevaz{"; break;
    }
    if (rec.Anchor == 1 || rec.Anchor == 2) {
        putWord(s, "\\relx", rec.RelX);
        putWord(s, "\\rely", rec.RelY);
        s += '{';
    }
    if (const std::uint8_t r = WriteBytes(s)) return r;
    if (const std::uint8_t r = WriteHexData(data.Memory(), data.Size())) return r;
    return WriteBytes("}}");
}

std::uint8_t TWPRTFWriter::LeaveRTFCode() {
    if (!FInRTFCode) return wprOK;
    FInRTFCode = false;
    return WriteBytes("\\wprtf0");
}

std::uint8_t TWPRTFWriter::WriteObject(std::int32_t objectNumber) {
    if (!Document || !Stream || objectNumber < 1 || objectNumber > 0xFFFF) return wprOK;
    const PTTextObj rec = Document->FindTextObj(static_cast<std::uint16_t>(objectNumber));
    TWPObject* obj = rec ? rec->Obj : nullptr;
    if (!obj) return wprOK;
    if (const std::uint8_t r = LeaveRTFCode()) return r;
    if (auto* field = dynamic_cast<TWPObjectField*>(obj)) {
        // In a quoted part of the mask the reader takes a backslash as it is (a file path):
        // escaped there, it would double at every save.
        std::string mask;
        bool quoted = false;
        for (const char c : field->FieldMask) {
            if (c == '"') quoted = !quoted;
            if (c == '\\' && quoted) mask += c;
            else WPRTFAppendChar(mask, static_cast<unsigned char>(c));
        }
        return WriteBytes("{\\field{\\*\\fldinst{" + WPRTFText(field->FieldName) + " " + mask + "}}}");
    }

    // The object writes with its record's size and knows who writes it; all of it comes
    // back afterwards, also when writing raises.
    TSwap<PTTextObj> textObj(obj->TextObj, rec);
    TSwap<TObject*> writer(obj->ReaderWriter, this);
    TSwap<std::int32_t> width(obj->WidthTW, rec->WidthTW ? rec->WidthTW : obj->WidthTW);
    TSwap<std::int32_t> height(obj->HeightTW, rec->HeightTW ? rec->HeightTW : obj->HeightTW);
    try {
        if (obj->WriteRTFMode != wobOnlyRTF)
            if (const std::uint8_t r = WriteObjectStream(obj, *rec)) return r;
        if (obj->WriteRTFMode != wobOnlyStandard) {
            TSwap<TWPWriteHexDataEvent> hex(obj->WriteHexData, [this](const void* data, std::int64_t count) {
                return static_cast<int>(WriteHexData(data, count));
            });
            TCheckedStream out(*Stream);
            obj->WriteRTF(out);
            if (out.Short) return wprCharFailed;
        }
    } catch (const EWriteError&) {
        return wprCharFailed;
    }
    return wprOK;
}

std::uint8_t TWPRTFWriter::WriteFootnote(std::int32_t number) {
    if (!Document || number < 1 || number > 0xFFFF) return wprOK;
    const PTLinkRec rec = Document->FindLinkRecord(static_cast<std::uint16_t>(number));
    if (!rec) return wprOK;
    if (const std::uint8_t r = LeaveRTFCode()) return r;
    const std::string mark = WPRTFText(std::string_view(&rec->Mark, 1));
    std::string& s = FBuf;
    s.clear();
    s += "{\\cs16\\super " + mark + "{\\*\\footnote ";
    if (rec->Number == 0 || rec->Verbatim) {
        s += "\\pard\\plain\t\\s15\\widctlpar \\f4\\fs20\\lang1031 {\\cs16\\super " + mark + "}";
    } else {
        putWord(s, "\\wpfnnr", rec->Number);
        s += " \\pard\\plain \\s15\\widctlpar \\f4\\fs20\\lang1031 {\\cs16\\super\t" + mark + "}";
    }
    s += CRLF;
    s += WPRTFText(!rec->Buffer.empty() ? rec->Buffer : rec->Text);
    s += "}}";
    return WriteBytes(s);
}

// ---------------------------------------------------------------- selections and registration

std::uint8_t WPWriteRTFSelection(TWPRTFTextIo& text, TStream& out, bool clipboardForm) {
    if (!text.SelStartPar || !text.SelEndPar) return wprNothingToWrite;
    TWPRTFWriter writer;
    writer.Reset();
    const std::uint8_t r = text.SaveSelectionWithWriter(&out, &writer);
    if (r != wprOK || !clipboardForm) return r;
    static constexpr char zeros[4] = {0, 0, 0, 0};
    return out.Write(zeros, 4) == 4 ? wprOK : wprCharFailed;
}

void RegisterWPWrtRTF() {
    RegisterTextWriterClass("TWPRTFWriter", [] { return std::make_unique<TWPRTFWriter>(); });
}
