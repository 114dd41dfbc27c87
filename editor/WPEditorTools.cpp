/*
 * Adapts the edit control to what the rulers and dialogs ask of it, and copies the cursor
 * paragraph's state to a ruler. Tab, indent, alignment and table commands from these tools run
 * between BeforeChange and Change and are dropped when BeforeChange refuses; spacing goes straight
 * to the engine, page layout and typed text to the control. An undo step is a flag held between
 * two calls.
 */
#include "editor/WPEditorTools.h"

#include "editor/WPRuler.h"
#include "editor/WpWinCtr.h"
#include "engine/WPRtfInp.h"

TWPRTFTextInput* TWPRtfEditTools::RulerEngine() { return FEdit.RtfText(); }
TTextHeader* TWPRtfEditTools::RulerHeader() { return &FEdit.Header(); }
bool TWPRtfEditTools::BeforeChange() { return FEdit.BeforeChange(); }
void TWPRtfEditTools::Change() { FEdit.Change(); }

void TWPRtfEditTools::SetTabsFromRuler(TWPBasicRulerType* Ruler, bool Remove, TTabSet Tabs) {
    if (Tabs != 0 && FEdit.BeforeChange()) {
        FEdit.RtfText()->ChangeParTabs(Tabs, Remove);
        FEdit.Change();
    }
    // Runs after an empty or refused change too, so the ruler goes back to what the paragraph
    // really holds.
    if (auto* r = dynamic_cast<TWPRuler*>(Ruler)) RefreshRulerFromEditor(*r, FEdit);
}

void TWPRtfEditTools::RulerSetIndents(bool OnlyVisible, std::int32_t First, std::int32_t Left, std::int32_t Right) {
    FEdit.RtfText()->SetIndents(OnlyVisible, First, Left, Right);
}

void TWPRtfEditTools::RulerApplyToTableCells(bool NoReformat, std::int32_t Left, std::int32_t Right) {
    FEdit.RtfText()->ApplyRulerToTableCells(NoReformat, Left, Right);
    // The row moved under the cursor: the caret and the ruler's cell follow it.
    FEdit.RtfText()->ShowCursor();
}

void TWPRtfEditTools::RulerRepaintText() {
    FEdit.RtfText()->Repaint();
    FEdit.update();
}

TTextHeader& TWPRtfEditTools::DialogHeader() { return FEdit.Header(); }

const TParagraph& TWPRtfEditTools::CursorParagraph() {
    TWPRTFTextInput* t = FEdit.RtfText();
    // The text must have a first paragraph for the fallback. The reference points into the text
    // and lasts no longer than that paragraph.
    return t->CursorPar ? *t->CursorPar : *t->FirstPar;
}

bool TWPRtfEditTools::CursorLineHasText() {
    const TWPRTFTextInput* t = FEdit.RtfText();
    return t->CursorLine && t->CursorLine->Length > 0;
}

void TWPRtfEditTools::SetParIndents(std::int32_t First, std::int32_t Left, std::int32_t Right) {
    if (!FEdit.BeforeChange()) return;
    FEdit.RtfText()->SetIndents(false, First, Left, Right);
    FEdit.Change();
}

void TWPRtfEditTools::SetParAlignment(int Align) {
    // The range is tested first, so a bad number reaches neither BeforeChange nor the cast.
    if (Align < paralLeft || Align > paralBlock || !FEdit.BeforeChange()) return;
    FEdit.RtfText()->SetAlignment(static_cast<TParAlign>(Align));
    FEdit.Change();
}

void TWPRtfEditTools::SetSpacing(std::int32_t Before, std::int32_t After, std::int32_t Between, bool Multiple) {
    TWPRTFTextInput* t = FEdit.RtfText();
    // The engine takes Between before After, the reverse of this method's order; both are plain
    // integers, so the compiler would not notice a mix-up.
    t->SetSpacing(false, Before, Between, After, Multiple);
    // The spacing is saved with the document, so a change of it is a change.
    if (!t->ReadOnly) FEdit.Change();
}

void TWPRtfEditTools::SetPageLayout(std::int32_t Left, std::int32_t Right, std::int32_t Top, std::int32_t Bottom,
                                    std::int32_t PageWidth, std::int32_t PageHeight) {
    FEdit.SetPageLayout(Left, Right, Top, Bottom, PageWidth, PageHeight);
}

void TWPRtfEditTools::InputText(std::string_view Text) { FEdit.InputText(Text); }

void TWPRtfEditTools::InsertTable(TTableSize Size, bool Border) {
    if (!FEdit.BeforeChange()) return;
    TWPRTFTextInput* t = FEdit.RtfText();
    const bool done = Border ? t->InsertTable(TWPTableCols(Size.Cols), TWPTableRows(Size.Rows))
                             : t->InsertTableNoBorder(TWPTableCols(Size.Cols), TWPTableRows(Size.Rows));
    if (done) FEdit.Change();
}

bool TWPRtfEditTools::CursorInTableCell() {
    const PTParagraph p = FEdit.RtfText()->CursorPar;
    return p && (p->Flags & parTableCell);
}

void TWPRtfEditTools::BeginUndoStep() {
    TWPRTFTextInput* t = FEdit.RtfText();
    // The order matters: an earlier hold is released, a new group is opened, and then the flag is
    // held so that the following commands join that group.
    FOneStep.reset();
    t->NewUndoGroup();
    FOneStep.emplace(t->UndoGroupHeld);
}

void TWPRtfEditTools::EndUndoStep() {
    // An unmatched call opens no group. Otherwise the hold goes first, and the new group keeps
    // later typing out of the step.
    if (!FOneStep) return;
    FOneStep.reset();
    FEdit.RtfText()->NewUndoGroup();
}

void RefreshRulerFromEditor(TWPRuler& Ruler, TWPCustomRtfEdit& Edit) {
    TWPRTFTextInput* t = Edit.RtfText();
    if (!t) return;
    Ruler.SetScale(t->ZoomedScreenPPI);
    // The ruler's pixels are counted from its own left edge, the engine's from the editor's.
    int shift = 0;
    // Both positions are taken within one window; in different windows shift stays 0. With the
    // editor at 40 and the ruler at 10, shift is 30, and an engine x of 5 becomes 35 on the ruler.
    if (Ruler.window() == Edit.window())
        shift = Edit.mapTo(Edit.window(), QPoint()).x() - Ruler.mapTo(Ruler.window(), QPoint()).x();
    int x = 0, w = 0;
    t->CellRect(nullptr, x, w);
    Ruler.TextAreaLeft = x + shift;
    Ruler.TextAreaWidth = w;
    PTParagraph par = t->CursorPar;
    // A paragraph flagged as a cell but without a table object counts as plain text here: its tab
    // stops show, the row id is 0 and the cell area equals the text column.
    const TParObjectTable* cell = par && (par->Flags & parTableCell) ? t->FindParObjectTable(par) : nullptr;
    const bool inCell = cell != nullptr;
    if (inCell) t->CellRect(par, x, w);
    Ruler.CellAreaLeft = x + shift;
    Ruler.CellAreaWidth = w;
    // Inside a cell the paragraph's stops show grey: a click hands them on to be added.
    t->Header.RulerTabSet = par && !inCell ? par->TabSet : 0;
    Ruler.SetXOffset(t->ScaleToScreen(t->HorzScroll));
    if (par) Ruler.SetIndents(par->IndentFirst, par->IndentLeft, par->IndentRight, inCell ? cell->RowId : 0);
    Ruler.UpdateMarkers();
    Ruler.update();
}

void RefreshRulerFromEditor(TWPVertRuler& Ruler, TWPCustomRtfEdit& Edit) {
    TWPRTFTextInput* t = Edit.RtfText();
    if (!t) return;
    Ruler.SetScale(t->ZoomedScreenPPI);
    int shift = 0;
    if (Ruler.window() == Edit.window())
        shift = Edit.mapTo(Edit.window(), QPoint()).y() - Ruler.mapTo(Ruler.window(), QPoint()).y();
    // The engine's top edge is in the editor's pixels, so it needs the same kind of shift as the
    // horizontal ruler, taken from y.
    Ruler.TextAreaTop = t->OriginY + shift;
    Ruler.YOffset = 0;
    Ruler.update();
}
