/*
 * Collects wanted paragraph and character attributes, applies them to the text through the engine,
 * and shows the attributes at the cursor on the toolbar and ruler. Setters write into FNewPar or
 * FNewAttr and mark the field in a mask; Apply passes on only what is marked. BeginUpdate and
 * EndUpdate hold this back so that several changes go in together. After applying, UpdateParagraph
 * and UpdateCharacter read the cursor's state again and empty the wanted values and masks.
 */
#include "editor/WPSetMode.h"

#include <algorithm>

#include "editor/WPRuler.h"
#include "editor/WPToolCtrl.h"

namespace {

// The paragraph's properties without its chain, lines and objects.
void CopyParProps(TParagraph& dst, const TParagraph& src) {
    dst = src;
    // The assignment copied links into the live text. They are cleared so that the copy cannot
    // lead to paragraphs or lines that a later edit frees.
    dst.FirstLine = nullptr;
    dst.Next = nullptr;
    dst.Prev = nullptr;
    dst.ParObjects = nullptr;
}

struct TStyleIcon {
    std::uint32_t Style;
    int Num;
};
// Pairs a style bit with its icon number in the styles group. Number 1 is not listed:
// UpdateCharacter uses it for text without any of these styles.
constexpr TStyleIcon StyleIcons[] = {
    {afsBold, 2},  {afsItalic, 3}, {afsUnderline, 4}, {afsHyperLink, 5},   {afsStrikeOut, 6},
    {afsSuper, 7}, {afsSub, 8},    {afsHidden, 9},    {afsIsRTFCode, 19},
};

}  // namespace

// ================================================================ applying

void TWPSetModeControl::BeginUpdate() { ++FUpdateLock; }

// With nested calls only the outermost one applies. A surplus call leaves the counter at 0 instead
// of making it negative.
void TWPSetModeControl::EndUpdate() {
    if (FUpdateLock > 0) --FUpdateLock;
    if (FUpdateLock == 0) Apply();
}

void TWPSetModeControl::Apply() {
    // The masks are left alone here, so changes made while locked or without an engine stay
    // pending.
    if (FUpdateLock > 0 || !Engine) return;
    const std::uint32_t parMask = FParMask;
    const std::uint16_t attrMask = FAttrMask;
    bool changed = false;
    bool any = false;
    // Each change through the attribute state is an undo step apart from the typing around it.
    if (parMask != 0 || attrMask != 0) Engine->NewUndoGroup();
    if (parMask != 0) {
        changed = Engine->ApplyParAttr(FNewPar, FBorderDesc, parMask);
        any = true;
    }
    if (attrMask != 0) {
        // The call stands before the || so that it runs even when the paragraph step already
        // reported a change.
        changed = Engine->ChangeSelectionAttr(FNewAttr, attrMask) || changed;
        any = true;
    }
    if (changed) {
        // Numbers are renewed before the text is formatted again; layout and repaint then work on
        // the result.
        if (parMask & (wpParNumberLevel | wpParNumberStyle)) Engine->UpdateNumbering();
        Engine->ReformatMarked(true);
        Engine->CalcLayout(0);
        Engine->Repaint();
    }
    // Runs even if the engine reported no change: the wanted values must be emptied and the tools
    // must show what the text really has.
    if (any) {
        UpdateParagraph(nullptr);
        UpdateCharacter(nullptr);
        Engine->ShowCursor();
    }
    FParMask = 0;
    FAttrMask = 0;
    if (any) Engine->NewUndoGroup();
    // Told last, when the masks are empty and the undo group is closed.
    if (changed && Component) Component->AttributesApplied();
}

void TWPSetModeControl::ParChanged(std::uint32_t bit) {
    FParMask |= bit;
    Apply();
}

void TWPSetModeControl::AttrChanged(std::uint16_t bit) {
    FAttrMask |= bit;
    Apply();
}

// The flag word holds several flags, but the mask bit marks only this one as wanted, so the other
// flags in FNewPar are not a request.
void TWPSetModeControl::SetParFlag(std::uint16_t flag, bool on, std::uint32_t bit) {
    if (on)
        FNewPar.Flags |= flag;
    else
        FNewPar.Flags &= static_cast<std::uint16_t>(~flag);
    ParChanged(bit);
}

void TWPSetModeControl::IncFontSize(int n) {
    // Size carries the step here, not a size; the wpaSizeUp bit tells the engine so. The field is
    // a byte, hence 0 to 255, and a negative step becomes 0.
    SetAttr(&TAttr::Size, static_cast<std::uint8_t>(std::clamp(n, 0, 255)), wpaSizeUp);
}

void TWPSetModeControl::DecFontSize(int n) {
    SetAttr(&TAttr::Size, static_cast<std::uint8_t>(std::clamp(n, 0, 255)), wpaSizeDown);
}

void TWPSetModeControl::Assign(const TPersistent* Source) {
    const auto* src = dynamic_cast<const TWPSetModeControl*>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    // The lock gathers all the properties into one Apply, so they share one undo step and one
    // reformat.
    BeginUpdate();
    try {
        SetAlignment(src->Alignment());
        SetBorders(src->Borders());
        SetColor(src->Color());
        SetBKColor(src->BKColor());
        SetFontName(src->FontName());
        SetFontNr(src->FontNr());
        SetOutlineLevel(src->OutlineLevel());
        SetOutlineStyle(src->OutlineStyle());
        SetOutlineMode(src->OutlineMode());
        SetSize(src->Size());
        SetParColor(src->ParColor());
        SetIndentLeft(src->IndentLeft());
        SetIndentRight(src->IndentRight());
        SetIndentFirst(src->IndentFirst());
        SetSpaceBefore(src->SpaceBefore());
        SetSpaceAfter(src->SpaceAfter());
        SetSpaceBetween(src->SpaceBetween());
        SetMultSpaceBetween(src->MultSpaceBetween());
    } catch (...) {
        // The lock must be released here too, or no later change would be applied. What was
        // gathered before the exception is still applied.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// ================================================================ properties

void TWPSetModeControl::SetIndentFirst(std::int32_t v) { SetPar(&TParagraph::IndentFirst, v, wpParIndentFirst); }
void TWPSetModeControl::SetIndentLeft(std::int32_t v) { SetPar(&TParagraph::IndentLeft, v, wpParIndentLeft); }
void TWPSetModeControl::SetIndentRight(std::int32_t v) { SetPar(&TParagraph::IndentRight, v, wpParIndentRight); }
void TWPSetModeControl::SetSpaceBefore(std::int32_t v) { SetPar(&TParagraph::SpaceBefore, v, wpParSpaceBefore); }
void TWPSetModeControl::SetSpaceAfter(std::int32_t v) { SetPar(&TParagraph::SpaceAfter, v, wpParSpaceAfter); }
void TWPSetModeControl::SetSpaceBetween(std::int32_t v) { SetPar(&TParagraph::LineSpacing, v, wpParLineSpacing); }

void TWPSetModeControl::SetMultSpaceBetween(bool v) {
    SetParFlag(parLineSpacingMultiple, v, wpParSpacingMultiple);
}

void TWPSetModeControl::SetAlignment(TParAlign v) {
    SetPar(&TParagraph::Align, static_cast<std::uint8_t>(v), wpParAlign);
}

// The whole ShadingColors byte travels: the low nibble is the new paragraph's own.
void TWPSetModeControl::SetParColor(int v) {
    // Colour 5 over a low nibble of 2 gives 0x52. Only the low four bits of v count, so 17 acts as
    // 1.
    SetPar(&TParagraph::ShadingColors, static_cast<std::uint8_t>((FNewPar.ShadingColors & 0x0F) | ((v & 15) << 4)),
           wpParShadingColors);
}

void TWPSetModeControl::SetOutlineLevel(int v) {
    // One byte holds the level in its low nibble and the style in its high one: style 3 with level
    // 2 is 0x32. Each setter keeps the other's nibble of FNewPar, so both survive when set in one
    // update.
    SetPar(&TParagraph::Numbering, static_cast<std::uint8_t>((FNewPar.Numbering & 0xF0) | (v & 15)), wpParNumberLevel);
}

// Reads the paragraph as last refreshed, not a wanted value still pending. A nibble above wp_1 has
// no style of its own and reads as wp_none.
TWPNumberStyle TWPSetModeControl::OutlineStyle() const {
    const int s = FParCopy.Numbering >> 4;
    return s <= wp_1 ? static_cast<TWPNumberStyle>(s) : wp_none;
}

void TWPSetModeControl::SetOutlineStyle(TWPNumberStyle v) {
    const int s = v <= wp_1 ? v : wp_none;
    SetPar(&TParagraph::Numbering, static_cast<std::uint8_t>((FNewPar.Numbering & 0x0F) | (s << 4)), wpParNumberStyle);
}

void TWPSetModeControl::SetOutlineMode(bool v) { SetParFlag(parOutline, v, wpParOutline); }

TWPParBorders TWPSetModeControl::Borders() const {
    TWPParBorders b;
    CopyBorderBytes(b, FParCopy);
    return b;
}

void TWPSetModeControl::SetBorders(const TWPParBorders& v) {
    CopyBorderBytes(FNewPar, v);
    // One bit stands for the whole set of border bytes, so single sides cannot be requested apart.
    ParChanged(wpParBorderSides);
}

std::uint32_t TWPSetModeControl::Style() const { return Engine ? Engine->CurrentAttr.Style : 0; }

void TWPSetModeControl::SetStyle(std::uint32_t v) { SetAttr(&TAttr::Style, v, wpaStyle); }

void TWPSetModeControl::SetColor(int v) {
    // The text colour is the low nibble and the background the high one: colour 4 on background 3
    // is 0x34.
    SetAttr(&TAttr::Colors, static_cast<std::uint8_t>((FNewAttr.Colors & 0xF0) | (v & 15)), wpaColor);
}

void TWPSetModeControl::SetBKColor(int v) {
    SetAttr(&TAttr::Colors, static_cast<std::uint8_t>((FNewAttr.Colors & 0x0F) | ((v & 15) << 4)), wpaBKColor);
}

int TWPSetModeControl::FontNr() const { return Engine ? Engine->CurrentAttr.FontIndex : 0; }

// A font index names an entry of the header's table: 0 to 99.
void TWPSetModeControl::SetFontNr(int v) {
    SetAttr(&TAttr::FontIndex, static_cast<std::uint8_t>(std::clamp(v, 0, WPFontCount - 1)), wpaFont);
}

std::string TWPSetModeControl::FontName() const {
    if (!Engine) return {};
    const int i = Engine->CurrentAttr.FontIndex;
    // An index above WPFontCount - 2 gives an empty name instead of a table access.
    return i <= WPFontCount - 2 ? Engine->Header.FontNames[std::size_t(i)] : std::string();
}

// An empty name names no font: nothing to add to the table.
void TWPSetModeControl::SetFontName(const std::string& v) {
    if (!Engine || v.empty()) return;
    SetAttr(&TAttr::FontIndex, static_cast<std::uint8_t>(Engine->Header.AddFont(v)), wpaFont);
}

int TWPSetModeControl::Size() const {
    const int s = Engine ? Engine->CurrentAttr.Size : 0;
    // A stored 0 means that no size is set and is shown as 10. SetSize starts at 1, so it cannot
    // store that 0.
    return s == 0 ? 10 : s;
}

void TWPSetModeControl::SetSize(int v) {
    SetAttr(&TAttr::Size, static_cast<std::uint8_t>(std::clamp(v, 1, 255)), wpaSize);
}

// ================================================================ refreshing the tools

bool TWPSetModeControl::Active() const {
    // Both refresh methods rely on this check before they use Component, the cursor paragraph or
    // ToolsAllowed, which reads Engine untested.
    return Engine && Engine->CursorPar && Component && !Component->SetModeLoading();
}

// A page rendered onto a foreign canvas must not move the toolbar or the ruler.
bool TWPSetModeControl::ToolsAllowed() const { return (Engine->OptionFlags & wpoRenderingPage) == 0; }

void TWPSetModeControl::UpdateParagraph(TObject*) {
    if (Engine && Engine->CursorPar) CopyParProps(FParCopy, *Engine->CursorPar);
    // Emptied even when the control is not active. A refresh between BeginUpdate and EndUpdate
    // therefore drops the paragraph changes gathered so far.
    FNewPar = TParagraph{};
    FBorderDesc = TWPBorderDescription{};
    FParMask = 0;
    if (!Active()) return;
    const PTParagraph par = Engine->CursorPar;
    const bool cell = (par->Flags & parTableCell) != 0;

    // Inside a table cell the ruler shows no tab stops.
    const TTabSet tabs = cell ? 0 : FParCopy.TabSet;
    // Going from one cell to another leaves the tab set at 0 both times, so the paragraph is
    // compared as well; otherwise the ruler would not be repainted. FLastPar is only compared
    // here, never followed.
    if (tabs != Engine->Header.RulerTabSet || (cell && par != FLastPar)) {
        Engine->Header.RulerTabSet = tabs;
        if (Ruler) Ruler->Invalidate();
        FLastPar = par;
    }

    if (ToolBar && ToolsAllowed() && Component->ShownOn(*ToolBar)) {
        // The icons are not in the order of the alignment values: value 1 selects icon 4, value 2
        // icon 2.
        static constexpr int alignIcon[] = {1, 4, 2, 3};   // by TParAlign
        int listValue = 0;
        if (FParCopy.Align <= paralBlock) {
            listValue = FParCopy.Align;
            ToolBar->SelectIcon(0, wpgAlign, alignIcon[FParCopy.Align]);
        } else {
            // An alignment beyond paralBlock matches no icon, so all four are released and the
            // list shows 0.
            for (int n = 1; n <= 4; ++n) ToolBar->DeselectIcon(0, wpgAlign, n);
        }
        ToolBar->ShowListValue(wpsParColor, "", ParColor());
        ToolBar->ShowListValue(wpsAlignment, "", listValue);
        const int style = FParCopy.Numbering >> 4;
        if (style == wp_bullet) {
            ToolBar->SelectIcon(0, wpgNumbering, 1);
            ToolBar->DeselectIcon(0, wpgNumbering, 2);
        } else if (style == wp_none) {
            ToolBar->DeselectIcon(0, wpgNumbering, 1);
            ToolBar->DeselectIcon(0, wpgNumbering, 2);
        } else {
            // Every style other than bullet and none shares icon 2.
            ToolBar->DeselectIcon(0, wpgNumbering, 1);
            ToolBar->SelectIcon(0, wpgNumbering, 2);
        }
    }

    if (Ruler && ToolsAllowed() && Component->ShownOn(*Ruler)) {
        int x = 0, w = 0;
        Engine->CellRect(par, x, w);
        if (auto* r = dynamic_cast<TWPCustomRuler*>(Ruler)) {
            if (x != r->CellAreaLeft) r->Invalidate();
            // Set before SetIndents below, because the indent markers are placed from these two
            // fields.
            r->CellAreaLeft = x;
            r->CellAreaWidth = w;
        }
        // Stays 0 outside a table, and also when the cell has no table object.
        std::int32_t rowId = 0;
        if (cell)
            if (const TParObjectTable* t = Engine->GetParObjectTable(par)) rowId = t->RowId;
        Ruler->SetIndents(par->IndentFirst, par->IndentLeft, par->IndentRight, rowId);
        if (Component->TakeColumnChanged()) Ruler->Invalidate();
    }

    // Told even when the toolbar and ruler were skipped.
    Component->ParagraphAttrChanged(*this);
}

void TWPSetModeControl::UpdateCharacter(TObject*) {
    if (Engine && Engine->CursorPar) FAttrCopy = Engine->CurrentAttr;
    FNewAttr = TAttr{};
    FAttrMask = 0;
    if (!Active()) return;

    if (ToolBar && ToolsAllowed() && Component->ShownOn(*ToolBar)) {
        const std::uint32_t styles = Engine->CurrentAttr.Style;
        const bool selection = Engine->SelStartPar && Engine->SelEndPar;
        bool anyDown = false;
        for (const TStyleIcon& s : StyleIcons) {
            bool down = (styles & s.Style) != 0;
            // Hidden counts as down only with a selection, and the component's toggle follows it
            // then. Without a selection the toggle keeps its value.
            if (s.Style == afsHidden) {
                down = down && selection;
                if (down)
                    Component->HiddenToggle() = true;
                else if (selection)
                    Component->HiddenToggle() = false;
            }
            if (down) {
                ToolBar->SelectIcon(0, wpgStyles, s.Num);
                anyDown = true;
            } else {
                ToolBar->DeselectIcon(0, wpgStyles, s.Num);
            }
        }
        // Icon 1 stands for plain text and lights only when no listed style is down and nothing is
        // selected.
        if (!anyDown && !selection)
            ToolBar->SelectIcon(0, wpgStyles, 1);
        else
            ToolBar->DeselectIcon(0, wpgStyles, 1);
        ToolBar->ShowListValue(wpsFontName, FontName(), 0);
        ToolBar->ShowListValue(wpsFontSize, "", Size());
        ToolBar->ShowListValue(wpsTextColor, "", Color());
        ToolBar->ShowListValue(wpsBackColor, "", BKColor());
    }

    Component->CharacterAttrChanged(*this);
}

void TWPSetModeControl::UpdateRuler(TObject*, int) {
    if (Component) Component->UpdateRulerOffset();
}
