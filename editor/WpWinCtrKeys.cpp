// Keyboard and text input of the edit control: Qt key and input-method events become the
// virtual keys of KeyDown and the code-page characters of KeyPress; the program's own
// strings go through InputText; CursorMoved chooses the writing attribute after a move.
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <algorithm>

#include "editor/WPCaret.h"
#include "editor/WpWinCtr.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Guard.h"
#include "platform/qt/QtCaret.h"
#include "platform/qt/QtServices.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtInputState.h"

namespace {

// Zero means the key has no virtual key here, as with punctuation; keyPressEvent then skips
// KeyDown, and with it the OnKeyDown handler, and only DeliverKey sees the key.
int virtualKey(int key) {
    switch (key) {
        case Qt::Key_Backspace: return VK_BACK;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return VK_TAB;
        case Qt::Key_Return:
        case Qt::Key_Enter: return VK_RETURN;
        case Qt::Key_Escape: return VK_ESCAPE;
        case Qt::Key_PageUp: return VK_PRIOR;
        case Qt::Key_PageDown: return VK_NEXT;
        case Qt::Key_End: return VK_END;
        case Qt::Key_Home: return VK_HOME;
        case Qt::Key_Left: return VK_LEFT;
        case Qt::Key_Up: return VK_UP;
        case Qt::Key_Right: return VK_RIGHT;
        case Qt::Key_Down: return VK_DOWN;
        case Qt::Key_Insert: return VK_INSERT;
        case Qt::Key_Delete: return VK_DELETE;
        case Qt::Key_Shift: return VK_SHIFT;
        case Qt::Key_Control: return VK_CONTROL;
        case Qt::Key_Alt: return VK_MENU;
        default: break;
    }
    // Letters and digits use their ASCII codes as virtual keys whatever Shift says: Key_C gives
    // 'A' + 2 = 67. The case of a typed letter comes later, from the event's text.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
    return 0;
}

}  // namespace

// ---------------------------------------------------------------- Qt events

void TWPCustomRtfEdit::keyPressEvent(QKeyEvent* e) {
    GuardedCall([&] {
        // Escape ends a running text drag first. When it did, the key is used up: neither KeyDown
        // nor KeyPress gets it, so the selection being dragged is not dropped as well.
        if (e->key() == Qt::Key_Escape && CancelTextDrag()) {
            e->accept();
            return;
        }
        const TShiftState shift = QtShiftState(e->modifiers());
        // KeyPress has no shift parameter, so the modifiers are kept in FEventShift while this key
        // is handled; Shift+Return depends on it.
        TRestore<TShiftState> state(FEventShift, shift);
        if (const int vk = virtualKey(e->key())) {
            // KeyDown takes the key by reference. A handler that sets it to 0 stops KeyDown's own
            // work, but DeliverKey below still sends the character; that has to be stopped in
            // OnKeyPress.
            int key = vk;
            KeyDown(key, shift);
        }
        DeliverKey(e);
        e->accept();
    });
}

// The characters the key gives, as the original platform would deliver them after the key.
void TWPCustomRtfEdit::DeliverKey(QKeyEvent* e) {
    const bool ctrl = (e->modifiers() & Qt::ControlModifier) != 0;
    const bool alt = (e->modifiers() & Qt::AltModifier) != 0;
    auto press = [this](unsigned char c) { KeyPress(c); };
    switch (e->key()) {
        case Qt::Key_Backspace:
            // Ctrl decides the code: 127 with it, 8 without, nothing for Alt alone. KeyDown has
            // already done the deletion; KeyPress shows the code to OnKeyPress and then drops it.
            if (!alt || ctrl) press(ctrl ? 127 : 8);
            return;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            if (!alt) press(9);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!alt || ctrl) press(ctrl ? 10 : 13);
            return;
        case Qt::Key_Escape:
            press(27);
            return;
        // These keys give no character. Leaving here also keeps Ctrl+Insert, Shift+Insert and
        // Shift+Delete away from the key sequence tests below, which could match them and repeat
        // the clipboard work KeyDown has done.
        case Qt::Key_Delete:
        case Qt::Key_Insert:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            return;
        default:
            break;
    }
    // Alt alone types nothing; Ctrl and Alt together go on and are treated as Ctrl.
    if (alt && !ctrl) return;
    if (ctrl) {
        if (e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z) {
            // Ctrl with a letter gives its control code: A is 1, C is 3, V is 21 + 1 = 22, X is
            // 24. KeyPress runs copy, paste and cut from 3, 22 and 24. The return keeps the
            // sequence tests below from sending the same code twice.
            press(static_cast<unsigned char>(e->key() - Qt::Key_A + 1));
            return;
        }
        // Other keys the platform binds to the clipboard (the Copy, Cut and Paste keys).
    }
    if (e->matches(QKeySequence::Copy)) press(3);
    else if (e->matches(QKeySequence::Paste)) press(22);
    else if (e->matches(QKeySequence::Cut)) press(24);
    else if (!ctrl) TypeUnicode(e->text());
}

// Each character of the code page becomes one KeyPress; one the code page lacks is refused.
void TWPCustomRtfEdit::TypeUnicode(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is converted as one piece, since neither half is a character alone. For
        // "a" followed by a pair, i = 0 takes one unit and i = 1 takes two; the step after the
        // conversion then moves past the second half. A high surrogate at the very end is taken
        // alone.
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const std::string bytes = qStringToCp(text.mid(i, n));
        i += n - 1;
        for (const char b : bytes) {
            // KeyPress may change its argument through the OnKeyPress handler, so it gets a copy
            // of the byte.
            unsigned char c = static_cast<unsigned char>(b);
            KeyPress(c);
        }
    }
}

void TWPCustomRtfEdit::inputMethodEvent(QInputMethodEvent* e) {
    GuardedCall([&] {
        // Committed text comes without modifiers. The cleared state keeps a Return in it a
        // paragraph end, where a Shift left from a key would make it a line break.
        TRestore<TShiftState> state(FEventShift, TShiftState{0});
        if (!e->commitString().isEmpty()) TypeUnicode(e->commitString());
        e->accept();
    });
}

QVariant TWPCustomRtfEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
        case Qt::ImEnabled: return true;
        case Qt::ImCursorRectangle: {
            // The caret is kept in device pixels and Qt wants logical ones: at a ratio of 2, X =
            // 200 becomes 100. The width counts as at least 1, so a caret of width 0 still gives a
            // rectangle that is not empty.
            const qreal r = DevicePixelRatio();
            return QRectF(FCaret->X / r, FCaret->Y / r, std::max(FCaret->Width, 1) / r, FCaret->Height / r);
        }
        default: return QWidget::inputMethodQuery(query);
    }
}

// ---------------------------------------------------------------- engine input

void TWPCustomRtfEdit::EngineInput(const std::string& s) { FRtfText->InputString(s); }

// ---------------------------------------------------------------- keys

void TWPCustomRtfEdit::KeyDown(int& Key, TShiftState Shift) {
    // The handler comes before the focus test, so it also sees keys the editor then ignores.
    // Setting Key to 0 there ends the handling.
    if (OnKeyDown) OnKeyDown(this, Key, Shift);
    if (!Focused() || !FVisible || Key == 0) return;
    TWPRTFTextInput* t = FRtfText.get();
    const bool extend = (Shift & ssShift) != 0;
    const bool ctrl = (Shift & ssCtrl) != 0;
    const bool outsideTable = (FEditOptions & wpNoEditOutsideTable) && !InCell();
    switch (Key) {
        case VK_BACK:
            if (!BeforeChange()) return;
            if ((Shift & ssAlt) && (FEditOptions & wpActivateUndoHotkey)) {
                Undo();   // reports the change itself when a step was taken back
                return;
            }
            if (ctrl && !extend) {
                // The word before the cursor goes: the anchor at the cursor, extended a word left.
                // At the start of a cell that word lies in the cell before: the step would mark
                // both cells and the deletion empty them, so nothing goes, as with Backspace.
                const PTParagraph par = t->CursorPar;
                const bool cellStart = par && (par->Flags & parTableCell) && par->Prev &&
                                       (par->Prev->Flags & parTableCell) && t->CursorLine == par->FirstLine &&
                                       t->CursorPos == 0;
                if (!cellStart) {
                    t->SetSelectionMark(t->CursorPar, t->CursorLine, 0, t->CursorPos);
                    t->MoveWordLeft(1, true, true);
                    t->DeleteSelection();
                }
            } else {
                EngineInput("\x08");
            }
            Change();
            return;
        case VK_TAB:
            if (outsideTable) return;
            // Shift+Tab never types a tab, even with no handler set. Ctrl+Tab without a handler
            // falls through to the last test, which wants no modifiers, and does nothing.
            if (extend) {
                if (ShiftTabPressed) ShiftTabPressed(this);
            } else if (ctrl && CtrlTabPressed) {
                CtrlTabPressed(this);
            } else if (Shift == 0 && BeforeChange()) {
                EngineInput("\t");
                Change();
            }
            return;
        case VK_RETURN:
            // Plain Return is typed by KeyPress, which asks the change frame itself.
            if (outsideTable || !ctrl || !BeforeChange()) return;
            // The character 10 that DeliverKey sends next for Ctrl+Return is dropped by KeyPress,
            // so this form feed is the only thing inserted.
            EngineInput("\x0C");
            Key = 0;
            Change();
            return;
        case VK_DELETE:
            if (outsideTable || !BeforeChange()) return;
            ShrinkingChange = true;
            if (ctrl || extend) {
                // CutToClipboard does nothing without a complete selection, and otherwise reports
                // the change itself.
                CutToClipboard();
            } else if (BeforeChange()) {
                EngineInput("\x7F");
                Change();
            }
            // This leaves an anchor without an end at the cursor. PasteFromClipboard clears such
            // an anchor before it inserts.
            t->SetSelectionMark(t->CursorPar, t->CursorLine, 0, t->CursorPos);
            return;
        case VK_INSERT:
            if (ctrl) CopyToClipboard();
            else if (extend) PasteFromClipboard();
            else {
                // With wpAlwaysInsert set the key cannot switch to overwriting; it only puts
                // Inserting back to true.
                t->Inserting = (FEditOptions & wpAlwaysInsert) ? true : !t->Inserting;
                t->UpdateCaret();
            }
            return;
        case VK_PRIOR:
        case VK_NEXT:
            if (ctrl) {
                t->VScroll(Key == VK_PRIOR ? 2 : 3, 0);
                return;
            }
            // The MoveCursor codes used here are 0 and 1 for the line's start and end, 2 and 3 for
            // a page up and down, 4 and 5 for the start and end of the text.
            t->MoveCursor(Key == VK_PRIOR ? 2 : 3, extend);
            break;
        case VK_END:
            t->MoveCursor(ctrl ? 5 : 1, extend);
            break;
        case VK_HOME:
            t->MoveCursor(ctrl ? 4 : 0, extend);
            break;
        case VK_LEFT:
            if (!extend) HideSelection();
            if (ctrl) t->MoveWordLeft(1, extend, true);
            else t->MoveLeft(1, extend, true);
            break;
        case VK_RIGHT:
            if (!extend) HideSelection();
            if (ctrl) t->MoveWordRight(1, extend, true);
            else t->MoveRight(1, extend, true);
            break;
        case VK_UP:
            if (!extend) HideSelection();
            // On the first line there is no line above to extend to, so Shift+Up takes the
            // selection to the start of the text, as Ctrl+Shift+Home does. Shift+Down on the last
            // line mirrors this with code 5.
            if (extend && t->CursorPar == t->FirstPar && t->CursorLine && !t->CursorLine->Prev)
                t->MoveCursor(4, extend);
            else
                t->MoveUp(1, extend, true, true);
            break;
        case VK_DOWN:
            if (!extend) HideSelection();
            if (extend && t->CursorPar && !t->CursorPar->Next && t->CursorLine && !t->CursorLine->Next)
                t->MoveCursor(5, extend);
            else
                t->MoveDown(1, extend, true, true);
            break;
        default:
            // Letters and digits arrive here. They must not reach the new undo group below, or
            // each typed character would become an undo step of its own.
            return;
    }
    // A cursor move closes the undo group: what is typed afterwards is taken back separately from
    // what was typed before.
    t->NewUndoGroup();
}

void TWPCustomRtfEdit::KeyPress(unsigned char& Key) {
    if (OnKeyPress) OnKeyPress(this, Key);
    if ((FEditOptions & wpNoEditOutsideTable) && !InCell()) return;
    if (!Focused() || !FVisible || Key == 0) return;
    TWPRTFTextInput* t = FRtfText.get();
    switch (Key) {
        case 3:
            BeforeChange();
            CopyToClipboard();
            return;
        // The paste and the cut each report their own change: once per key, and none for
        // a paste that a read-only text refused.
        case 22:
            BeforeChange();
            PasteFromClipboard();
            return;
        case 24:
            BeforeChange();
            CutToClipboard();
            t->Repaint();
            return;
        case 27:
            // Only a selection with both ends is dropped; a lone anchor stays.
            if (t->SelStartPar && t->SelEndPar) {
                t->SetSelectionMark(nullptr, nullptr, 0, 0);
                t->Repaint();
            }
            return;
        default:
            break;
    }
    // Backspace, Tab, Ctrl+Return and Ctrl+Backspace arrive as 8, 9, 10 and 127 after KeyDown has
    // handled them; letting them through would act twice. Return, 13, is the one control code
    // typed from here.
    if ((Key < 32 && Key != 13) || Key == 127) return;
    if (!BeforeChange()) return;
    unsigned char c = Key;
    if (c == 13 && (FEventShift & ssShift)) c = 10;   // a line break inside the paragraph
    // Each new paragraph starts an undo group. Shift+Return has become 10 by now and stays in the
    // current one.
    if (c == 13) t->NewUndoGroup();
    t->CurrentAttr.Style &= ~afsHidden;               // typed text is never hidden
    EngineInput(std::string(1, static_cast<char>(c)));
    Change();
}

void TWPCustomRtfEdit::InputText(std::string_view text) {
    // The text ends at its first NUL: "ab", NUL, "cd" inserts "ab".
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    FocusEditor();
    if (!BeforeChange()) return;
    TWPRTFTextInput* t = FRtfText.get();
    {
        // While InsertingObject is held, CursorMoved leaves the object, hidden, automatic and
        // similar styles and the tag in the writing attribute. Both flags are released before the
        // repaint.
        TFlagGuard program(t->ProgramInput), object(t->InsertingObject);
        EngineInput(std::string(text));
        Change();
    }
    // The engine repaints nothing itself for strings of two or more characters.
    t->Repaint();
    t->ShowCursor();
}

void TWPCustomRtfEdit::InputPastedText(std::string_view text) {
    // Pasted text is characters: Backspace and Delete codes in it (terminal output holds
    // them) must not take away pasted characters or the text's own.
    std::string chars;
    chars.reserve(text.size());
    for (const char c : text)
        if (c != TWPRTFTextInput::wpcBackspace && c != TWPRTFTextInput::wpcDelete) chars.push_back(c);
    // Held for the whole of InputText. InputCellText has already turned lone line feeds into CR,
    // so those left are second halves of CR LF: "a\nb\r\nc" arrives as "a\rb\r\nc" and gives two
    // line ends, not three.
    TFlagGuard lf(FRtfText->IgnoreLineFeed);
    InputText(chars);
}

// ---------------------------------------------------------------- writing attribute

void TWPCustomRtfEdit::CursorMoved() {
    TWPRTFTextInput* t = FRtfText.get();
    constexpr std::uint32_t kNeverKept = afsHyphen | afsWasChecked | afsMisSpelled;
    // A destructor does this so that every way out, the early returns included, clears these marks
    // from the writing attribute.
    struct Always {
        TWPRTFTextInput* t;
        ~Always() { t->CurrentAttr.Style &= ~kNeverKept; }
    } always{t};
    if (!t->Header.RichText) return;

    TAttr src = t->CurrentAttr;
    // Set where the attribute does not come from a neighbouring character; OnCharAttrChanged is
    // then called even if nothing differs.
    bool forced = false;
    const PTParagraph par = t->CursorPar;
    const PTLine line = t->CursorLine;
    if (!par || !line || !line->Attrs) {
        forced = true;
    } else if (t->CursorPos == 0 && par->ParAttr.Size > 0) {
        // At position 0 the paragraph's own attribute, if it has a size, goes before that of any
        // character.
        src = par->ParAttr;
        forced = true;
    } else {
        // Writing continues the character before the cursor: position 3 reads Attrs[2]. The clamp
        // keeps a position past the end inside the array, so 12 in a line of 10 reads Attrs[9].
        const int pos = std::clamp<int>(t->CursorPos, 0, line->Length);
        if (pos > 0) {
            src = line->Attrs[pos - 1];
        } else if (line->Prev) {
            // At the start of a later line the character before is the last one of the line above.
            const PTLine up = line->Prev;
            src = up->Length > 0 ? up->Attrs[up->Length - 1] : up->Attrs[0];
        } else {
            // At the start of the paragraph nothing precedes the cursor, so the first character of
            // its first line that is not empty is taken.
            PTLine k = par->FirstLine;
            while (k && k->Length == 0) k = k->Next;
            if (k && k->Attrs) {
                src = k->Attrs[0];
            } else {
                // The paragraph holds no character at all: the search goes back, line by line, to
                // the nearest earlier one. If there is none, the line's first attribute entry
                // serves.
                bool found = false;
                for (PTParagraph p = par->Prev; p && !found; p = p->Prev)
                    for (PTLine q = TWPRTFText::LastLine(p); q && !found; q = q->Prev)
                        if (q->Length > 0 && q->Attrs) {
                            src = q->Attrs[q->Length - 1];
                            found = true;
                        }
                if (!found) {
                    src = line->Attrs[0];
                    forced = true;
                }
            }
        }
    }
    const TProtectProps pp = t->ProtectedProp;
    if (pp & ppDontUseAttrOfProtected) {
        // Each kind of protection counts only if its own bit is set too. A match leaves the
        // writing attribute as it was, so text typed beside a protected character does not take
        // over its look.
        const bool keep = ((pp & ppProtected) && (src.Style & afsProtected)) ||
                          ((pp & ppIsInsertpoint) && (src.Style & afsIsInsertpoint)) ||
                          ((pp & ppAutomatic) && (src.Style & afsAutomatic)) ||
                          ((pp & ppHidden) && (src.Style & afsHidden)) || ((pp & ppIsInvisible) && src.Width == 0);
        if (keep) return;
    }
    t->SelectAttrFont(&src);
    const TAttr& cur = t->CurrentAttr;
    const bool differs = src.FontIndex != cur.FontIndex || src.Size != cur.Size || src.Colors != cur.Colors ||
                         src.Style != cur.Style;
    if (t->OnCharAttrChanged && (forced || differs)) {
        // Set before the call so that the handler reads the new attribute. It is set again
        // afterwards, so what the handler writes into CurrentAttr does not last.
        t->CurrentAttr = src;
        t->OnCharAttrChanged(this);
    }
    t->CurrentAttr = src;
    t->UpdateCharMetrics(&t->CurrentAttr);
    if (!t->InsertingObject) {
        // These styles belong to the one character that carries them. Typed text that took them
        // over would count as part of an object, footnote or insert point, so the tag that ties it
        // to one is cleared as well.
        std::uint32_t drop = afsAutomatic | afsIsInsertpoint | afsIsObject | afsIsFootnote | afsHidden | afsNumbers;
        if (pp & ppProtected) drop |= afsProtected;
        t->CurrentAttr.Style &= ~drop;
        if (src.Style & (afsIsObject | afsIsFootnote | afsIsInsertpoint)) t->CurrentAttr.Tag = 0;
        // At the end of a paragraph's last line, typing does not extend a bookmark that ends
        // there; inside the line it does.
        if (line && !line->Next && t->CursorPos >= line->Length) t->CurrentAttr.Style &= ~afsBookmark;
    }
}
