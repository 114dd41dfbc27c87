/*
 * Carries out toolbar clicks and list choices on the host's rich-text component and feeds the edit
 * icons' state back to the toolbar. ToolbarIconSelection sends an icon event to IconPressed or
 * IconReleased, and ToolbarSelection applies a value picked in a list. Both take Typ by reference:
 * 0 on entry means the event is already consumed, and many of the commands set it to 0 once they
 * take the event. Text changes follow one order, BeforeChange, the edit, then Change, with
 * NewUndoGroup calls keeping a command apart from the typing around it. ToolbarEditState works the
 * other way, from the selection and clipboard to the icons.
 */
#include "editor/WPToolCommands.h"

#include <algorithm>
#include <optional>

namespace {

// Maps a number of the styles group to its character style bit. The 0 for other numbers doubles as
// "not a style toggle", which both callers test; number 1 also yields 0, so IconPressed has to let
// it through by name.
std::uint32_t StyleOfIcon(int num) {
    switch (num) {
        case 2: return afsBold;
        case 3: return afsItalic;
        case 4: return afsUnderline;
        case 5: return afsHyperLink;
        case 6: return afsStrikeOut;
        case 7: return afsSuper;
        case 8: return afsSub;
        case 9: return afsHidden;
        case 19: return afsIsRTFCode;
        default: return 0;
    }
}

// Lets the icon up when it leaves scope, also when the command raised.
class TReleaseIcon {
public:
    TReleaseIcon(TWPToolCommandHost& host, int index, int group, int num)
        : FHost(host), FIndex(index), FGroup(group), FNum(num) {}
    // Runs during unwinding too, where a second exception escaping a destructor would end the
    // program, so whatever DeselectIcon throws is swallowed. The toolbar is asked for here rather
    // than stored, because the command may have changed or removed it.
    ~TReleaseIcon() {
        if (!FRelease) return;
        if (TWPCustomToolCtrl* t = FHost.CommandToolBar()) {
            try {
                t->DeselectIcon(FIndex, FGroup, FNum);
            } catch (...) {
            }
        }
    }
    void Set() { FRelease = true; }
    TReleaseIcon(const TReleaseIcon&) = delete;
    TReleaseIcon& operator=(const TReleaseIcon&) = delete;

private:
    TWPToolCommandHost& FHost;
    int FIndex, FGroup, FNum;
    // Off by default, so toggles such as bold stay down after their command; only commands that
    // call Set get their icon let up.
    bool FRelease = false;
};

// Whether the command may have changed the text: marking rows or a column only selects, and
// the table-size dialog reports its own insertion (a cancelled one changes nothing).
bool TableCommand(TWPToolCommandHost& host, TObject* Sender, int num, TReleaseIcon& release) {
    TWPCustomRtfEdit& edit = host.CommandEdit();
    TWPRTFTextInput& t = *edit.RtfText();
    const PTParagraph cell = t.CursorPar;
    // Worked out before the command runs: 9 and 12 delete cells, so the cursor paragraph may no
    // longer exist when the result is returned at the end.
    const bool inCell = cell && (cell->Flags & parTableCell);
    switch (num) {
        case 1:
            release.Set();
            host.ExecuteTableSelect(Sender);
            t.Repaint();
            // Typing after the table is not taken back with it.
            t.NewUndoGroup();
            return false;
        case 7:
            release.Set();
            t.SelectTableRows(cell, 1);
            // Deleting or formatting the marked cells is an undo step apart from the typing
            // before.
            t.NewUndoGroup();
            return false;
        case 8:
            release.Set();
            t.InsertTableRow(cell);
            break;
        case 9:
            release.Set();
            t.SelectTableRows(cell, 1);
            t.NewUndoGroup();
            // Deleting the rows' selection leaves one empty paragraph in their place; the
            // Delete key removes it.
            if (t.DeleteMarkedCells()) {
                t.InputString("\x7f");
                host.RepaintRuler();
            }
            break;
        case 10:
            release.Set();
            t.SelectTableColumn(cell);
            t.NewUndoGroup();
            return false;
        case 12:
            release.Set();
            t.SelectTableColumn(cell);
            t.DeleteTableColumn();
            break;
        default:
            return false;
    }
    // Outside a table the row and column commands find no cells to work on.
    return inCell;
}

// Each branch that runs a one-shot command calls release.Set() before it, so the icon comes up
// even if the command throws. Typ becomes 0 for the file, view, style and table commands and for
// edit numbers 1 to 5; find, replace, spell check, alignment and numbering leave it as it came.
void IconPressed(TWPToolCommandHost& host, TObject* Sender, TWpSelNr& Typ, int group, int num, TReleaseIcon& release) {
    TWPCustomRtfEdit& edit = host.CommandEdit();
    TWPRTFTextInput& t = *edit.RtfText();
    switch (group) {
        case wpgFile:
            if (num < 3 || num > 5) return;
            Typ = 0;
            release.Set();
            if (num == 3) host.ExecuteOpenDialog();
            else if (num == 4) host.ExecuteSaveAsDialog();
            else {
                host.SaveFile();
                // The text is cleared only after a save that reported no error, so a failed save
                // does not lose it.
                if (edit.GetIOResult() == 0) host.Clear();
            }
            return;
        case wpgView: {
            if (num < 1 || num > 8 || num == 3 || num == 4) return;
            Typ = 0;
            release.Set();
            const std::int32_t z = edit.Zooming();
            switch (num) {
                case 1: host.Print(); break;
                case 2: host.ExecutePrinterSetup(); break;
                case 5:
                    // Steps are a third of the current zoom in integer arithmetic: 100 goes to
                    // 133. Zooming out from there gives 133 - 44 = 89, so one step in and one out
                    // do not return to the start. The limit is tested on the old value, so 999
                    // still steps to 1332.
                    if (z < 1000) edit.SetZooming(z + z / 3);
                    break;
                case 6:
                    if (z > 10) edit.SetZooming(z - z / 3);
                    break;
                case 7: edit.GotoPage(edit.GetCurrentPage() + 1); break;
                case 8: edit.GotoPage(edit.GetCurrentPage() - 1); break;
            }
            return;
        }
        case wpgEdit:
            switch (num) {
                case 1:
                    Typ = 0;
                    release.Set();
                    edit.CopyToClipboard();
                    break;
                case 2:
                case 3:
                    Typ = 0;
                    release.Set();
                    // Each reports its own change.
                    if (edit.BeforeChange()) {
                        if (num == 2) edit.CutToClipboard();
                        else edit.PasteFromClipboard();
                    }
                    break;
                case 4:
                    Typ = 0;
                    // No release here: the icon stays down while the whole text is selected, and
                    // ToolbarEditState lets it up once that no longer holds.
                    edit.SelectAll();
                    break;
                case 5:
                    Typ = 0;
                    t.SetSelection(0, 0);
                    break;
                case 6:
                    release.Set();
                    host.ShowFindDialog();
                    break;
                case 7:
                    release.Set();
                    // Replace and spell check are skipped for read-only text while find stays
                    // available. The icon comes up in either case, since Set ran before the test.
                    if (!edit.GetReadOnly()) host.ShowReplaceDialog();
                    break;
                case 8:
                    release.Set();
                    if (!edit.GetReadOnly()) host.StartSpellCheck();
                    break;
                default:
                    break;
            }
            return;
        case wpgStyles: {
            const std::uint32_t style = StyleOfIcon(num);
            if (num != 1 && style == 0) return;
            Typ = 0;
            // Super and Sub exclude each other.
            if (TWPCustomToolCtrl* bar = host.CommandToolBar(); bar && (num == 7 || num == 8))
                bar->DeselectIcon(0, wpgStyles, num == 7 ? 8 : 7);
            if (!edit.BeforeChange()) return;
            if (num == 1) {
                t.SetSelectionStyle(0, true);
            } else if (num == 7 || num == 8) {
                // The opposite style is cleared before the new one is set, so the selection never
                // ends up with both bits.
                t.SetSelectionStyle(num == 7 ? afsSub : afsSuper, false);
                t.SetSelectionStyle(style, true);
            } else if (num == 9) {
                // The direction comes from the host's flag, not from the icon: with the flag false
                // a press sets the hidden style and turns the flag true, and the next press
                // removes the style. The flag flips after the style call, so an exception there
                // leaves it unchanged.
                bool& hidden = host.HiddenToggle();
                t.SetSelectionStyle(afsHidden, !hidden);
                hidden = !hidden;
            } else {
                t.SetSelectionStyle(style, true);
            }
            edit.Change();
            return;
        }
        case wpgAlign:
            if (!edit.BeforeChange()) return;
            switch (num) {
                case 1: t.SetAlignment(paralLeft); break;
                case 2: t.SetAlignment(paralRight); break;
                case 3: t.SetAlignment(paralBlock); break;
                case 4: t.SetAlignment(paralCenter); break;
                default: break;
            }
            edit.Change();
            return;
        case wpgTable:
            // The table icons are let up even when the text refuses the change.
            if (num == 1 || (num >= 7 && num <= 10) || num == 12) release.Set();
            Typ = 0;
            if (!edit.BeforeChange()) return;
            // False means that nothing is left to report, so Change is not called even though
            // BeforeChange was.
            if (!TableCommand(host, Sender, num, release)) return;
            // Typing after a row was inserted or deleted is not taken back with the row.
            t.NewUndoGroup();
            edit.Change();
            return;
        case wpgNumbering:
            if (num != 1 && num != 2) return;
            if (!edit.BeforeChange()) return;
            t.SetParNumberByte(num == 1 ? wp_bullet : wp_1, 1);
            t.ShowCursor();
            edit.Change();
            return;
        default:
            return;
    }
}

// Undoes what a toggle set when its icon comes up. Alignment has no branch, so releasing one of
// its icons leaves the paragraph as it is; in the numbering group every number takes the same path
// and resets the paragraph's numbering to 0.
void IconReleased(TWPToolCommandHost& host, TWpSelNr& Typ, int group, int num) {
    TWPCustomRtfEdit& edit = host.CommandEdit();
    TWPRTFTextInput& t = *edit.RtfText();
    if (group == wpgStyles) {
        const std::uint32_t style = StyleOfIcon(num);
        if (style == 0) return;
        Typ = 0;
        if (edit.BeforeChange()) {
            t.SetSelectionStyle(style, false);
            edit.Change();
        }
    } else if (group == wpgEdit && (num == 4 || num == 5)) {
        Typ = 0;
        t.SetSelection(0, 0);
    } else if (group == wpgNumbering) {
        if (edit.BeforeChange()) {
            t.SetParNumberByte(0, 0);
            t.UpdateInsertPointAttr();
            edit.Change();
        }
    }
}

// A formatting command from the toolbar is an undo step of its own: the typing before and
// after it is not taken back with it. An outer step that holds the group keeps it.
class TOwnUndoStep {
public:
    // Starting a group on entry and another on exit brackets the command, and the exit one also
    // runs when the command throws.
    explicit TOwnUndoStep(TWPRTFTextInput& t) : FText(t) { FText.NewUndoGroup(); }
    ~TOwnUndoStep() { FText.NewUndoGroup(); }
    TOwnUndoStep(const TOwnUndoStep&) = delete;
    TOwnUndoStep& operator=(const TOwnUndoStep&) = delete;

private:
    TWPRTFTextInput& FText;
};

}  // namespace

void ToolbarIconSelection(TWPToolCommandHost& Host, TObject* Sender, TWpSelNr& Typ, const std::string&, int group,
                          int num, int index) {
    if (Typ == 0) return;
    TReleaseIcon release(Host, index, group, num);
    // Declared outside the condition so that the step lasts until the command has finished. Table
    // commands are left out because they start their own undo groups at the points they need.
    std::optional<TOwnUndoStep> step;
    if (group == wpgStyles || group == wpgAlign || group == wpgNumbering) step.emplace(*Host.CommandEdit().RtfText());
    if (Typ == wpsIconDown) IconPressed(Host, Sender, Typ, group, num, release);
    else if (Typ == wpsIconUp) IconReleased(Host, Typ, group, num);
}

void ToolbarSelection(TWPToolCommandHost& Host, TObject*, TWpSelNr& Typ, const std::string& str, int num) {
    if (Typ == 0) return;
    TWPCustomRtfEdit& edit = Host.CommandEdit();
    TWPRTFTextInput& t = *edit.RtfText();
    // On refusal Typ keeps its value and only the I/O result tells that nothing was applied.
    if (edit.GetReadOnly() || !edit.BeforeChange()) {
        edit.SetIOResult(4);
        return;
    }
    const TOwnUndoStep step(t);
    TAttr attr{};
    edit.GetCurrentAttr(attr);
    // Marks which part of attr the choice changed. It stays 0 for an empty font name and for the
    // paragraph kinds, which go through their own setters.
    std::uint16_t mask = 0;
    switch (Typ) {
        case wpsFontName:
            if (!str.empty()) {
                attr.FontIndex = static_cast<std::uint8_t>(t.Header.AddFont(str));
                mask = wpaFont;
            }
            break;
        case wpsFontSize:
            // One byte of points: 0 and values past 255 would wrap to nonsense sizes.
            attr.Size = static_cast<std::uint8_t>(std::clamp(num, 1, 255));
            mask = wpaSize;
            break;
        case wpsTextColor:
            // One byte holds two colour indexes, text in the low four bits and background in the
            // high four. With Colors at 0x21, choosing text colour 5 gives 0x25, while choosing
            // background 5 gives 0x51. Masking with 15 keeps a larger index from spilling into the
            // other half: 16 becomes 0.
            attr.Colors = static_cast<std::uint8_t>((attr.Colors & 0xF0) | (num & 15));
            mask = wpaColor;
            break;
        case wpsBackColor:
            attr.Colors = static_cast<std::uint8_t>((attr.Colors & 0x0F) | ((num & 15) << 4));
            mask = wpaBKColor;
            break;
        case wpsParColor:
            // The colour index goes in the high four bits, so index 3 is passed as 48.
            t.SetParBorder(0, static_cast<std::uint8_t>((num & 15) * 16));
            break;
        case wpsAlignment:
            // The range test comes before the cast, so a number outside the alignments is ignored
            // instead of becoming an invalid enum value.
            if (num >= paralLeft && num <= paralBlock) t.SetAlignment(static_cast<TParAlign>(num));
            break;
        default:
            break;
    }
    if (mask != 0) {
        t.ApplyAttrToSelection(attr, mask);
    } else if ((Typ == wpsParColor || Typ == wpsAlignment) && t.OnParAttrChanged) {
        // The paragraph setters tell no one: the paragraph colour and alignment shown must
        // follow the cursor paragraph at once, not at the next cursor move.
        t.OnParAttrChanged(t.Owner);
    }
    Typ = 0;
    edit.Change();
}

// Finds the end by walking the paragraph list and then the last paragraph's lines, so the cost
// grows with the text. False when a selection end is unset or there is no text.
bool WholeTextSelected(const TWPRTFTextInput& t) {
    if (!t.SelStartPar || !t.SelEndPar || !t.SelStartLine || !t.SelEndLine || !t.FirstPar) return false;
    PTParagraph last = t.FirstPar;
    while (last->Next) last = last->Next;
    PTLine lastLine = last->FirstLine;
    while (lastLine && lastLine->Next) lastLine = lastLine->Next;
    auto atStart = [&](PTParagraph p, PTLine l, int pos) { return p == t.FirstPar && l == p->FirstLine && pos == 0; };
    // The position after the last character counts as the end: a last line of length 5 needs
    // position 5 or more. In a text of one empty line, position 0 is both start and end, so an
    // empty selection there counts as the whole text.
    auto atEnd = [&](PTParagraph p, PTLine l, int pos) { return p == last && l == lastLine && pos >= l->Length; };
    return (atStart(t.SelStartPar, t.SelStartLine, t.SelStartPos) && atEnd(t.SelEndPar, t.SelEndLine, t.SelEndPos)) ||
           (atStart(t.SelEndPar, t.SelEndLine, t.SelEndPos) && atEnd(t.SelStartPar, t.SelStartLine, t.SelStartPos));
}

// Does nothing without a toolbar. The walk through the text is made only when something is marked,
// which spares it on calls without a selection.
void ToolbarEditState(TWPToolCommandHost& Host, bool SelectionMarked, bool ClipboardNotEmpty) {
    TWPCustomToolCtrl* bar = Host.CommandToolBar();
    if (!bar) return;
    bar->EnableIcon(0, wpgEdit, 3, ClipboardNotEmpty);
    bar->EnableIcon(0, wpgEdit, 2, SelectionMarked);
    bar->EnableIcon(0, wpgEdit, 5, SelectionMarked);
    bar->EnableIcon(0, wpgEdit, 1, SelectionMarked);
    if (SelectionMarked && WholeTextSelected(*Host.CommandEdit().RtfText()))
        bar->SelectIcon(0, wpgEdit, 4);
    else
        bar->DeselectIcon(0, wpgEdit, 4);
}
