// The mouse side of the edit control: selections by pressing and dragging, words by double
// clicks, hyperlinks, the right button's word event, embedded objects (selecting, editing,
// moving, resizing), table columns dragged by their border, drag and drop of text between
// edit controls, and the wiring of every embedded object to the control's object events.
//
// Client coordinates are the backing image's device pixels (the engine's screen pixels);
// in rm1440 they are turned into layout units with ScaleToLayout before they meet layout
// positions.
#include <QApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <set>
#include <utility>

#include "editor/WpWinCtr.h"
#include "engine/WPMessages.h"
#include "engine/WPObjEnv.h"
#include "engine/WPUndo.h"
#include "formats/WPWrtRTF.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Clock.h"
#include "platform/core/Files.h"
#include "platform/core/Guard.h"
#include "platform/core/StdCtrls.h"
#include "platform/core/Metafile.h"
#include "platform/core/Picture.h"
#include "platform/core/Screen.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Timer.h"
#include "platform/qt/QtServices.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtInputState.h"

namespace {

// Click() compares with "less than": a second click on an object after 499 ms counts as a double
// click, one after 500 ms starts again as a single click.
constexpr std::uint64_t DoubleClickMs = 500;
// The test is "greater than", so a movement of 3 + 3 is still a click and 4 + 3 starts the drag.
// In rm1440 both points have been converted first, so the distance is then in layout units.
constexpr int DragThreshold = 6;   // |dx| + |dy| above this begins a drag

// Whether p is still a paragraph of the chain from first. The border cell found while the
// pointer rested is kept for a later press; the keyboard may have deleted it meanwhile.
bool InChain(PTParagraph first, PTParagraph p) {
    // Only addresses are compared and p itself is not read, so the function can be asked about a
    // paragraph that has already been freed. A null p gives false. The walk is linear in the
    // number of paragraphs.
    for (PTParagraph q = first; q; q = q->Next)
        if (q == p) return true;
    return false;
}
// A twentieth of an inch, at 1440 twips to the inch. DragObjectStep uses it as the smallest width
// and height a resize can reach, and as the starting size when neither the record nor an object
// supplies one.
constexpr std::int32_t MinObjectTwips = 72;
// The timer period while a selection is dragged above or below the view: at most 20 steps a
// second, each moving the selection's end once.
constexpr std::uint32_t AutoScrollMs = 50;

// '.' and ',' are left out on purpose: SelectWordOrFollowLink decides about them by the digits
// around them.
bool plainWordBreak(unsigned char c) { return c == ' ' || c == '\t'; }
bool sentenceSign(unsigned char c) { return c == '"' || c == ';' || c == '!' || c == '?' || c == ':'; }
bool digit(unsigned char c) { return c >= '0' && c <= '9'; }
// Word characters of the right button: from 'A' upward (Thai bytes included) and the apostrophe.
bool rightWordChar(unsigned char c) { return c >= 'A' || c == '\''; }

// Positions in the text: characters plus one for each paragraph end but the last.
int textLength(const TWPRTFTextInput& t) {
    // Starting at -1 cancels the end counted for the last paragraph: paragraphs of 3 and 4
    // characters give -1 + 3 + 1 + 4 + 1 = 8. With no paragraph the -1 remains and is raised to 0
    // on return.
    std::int64_t n = -1;
    for (PTParagraph p = t.FirstPar; p; p = p->Next) {
        for (PTLine l = p->FirstLine; l; l = l->Next) n += l->Length;
        ++n;
    }
    return static_cast<int>(std::max<std::int64_t>(n, 0));
}

// Position of (line, pos) within its paragraph.
int parPosOf(PTParagraph par, PTLine line, int pos) {
    // With lines of 10 and 8 characters before it, position 3 of the third line gives 21. A line
    // that is not in the paragraph makes the loop run to the end, so the result is then the
    // paragraph's length plus pos.
    int n = 0;
    for (PTLine l = par->FirstLine; l && l != line; l = l->Next) n += l->Length;
    return n + pos;
}

// The in-process drag of text: the source control, the control the pointer was last over
// and whether it would take the drop.
struct TDragSession {
    // Non-null means that a text drag is running; MouseMove, MouseUp and CancelTextDrag compare it
    // with this to see whether the drag is theirs.
    TWPCustomRtfEdit* Source = nullptr;
    // Null while the pointer is over none of the registered editors.
    TWPCustomRtfEdit* Target = nullptr;
    // Answered anew on each move, so at the release it holds the answer for the last pointer
    // position.
    bool Accepted = false;
};
// One session serves the whole process because source and target can be different controls.
// Assigning {} ends the drag.
TDragSession dragSession;
std::set<TWPCustomRtfEdit*>& liveEditors() {
    // Built on first use, so a control can register itself however early it is created.
    static std::set<TWPCustomRtfEdit*> s;
    return s;
}

}  // namespace

// ---------------------------------------------------------------- registration of live controls

void WPRegisterEditForDrag(TWPCustomRtfEdit* e, bool live) {
    if (live) {
        liveEditors().insert(e);
        return;
    }
    liveEditors().erase(e);
    // A control that goes away during a drag ends it. Otherwise the session would keep a dangling
    // pointer, which the next move or the release would follow.
    if (dragSession.Source == e || dragSession.Target == e) dragSession = {};
}

// ---------------------------------------------------------------- helpers

PTTextObj TWPCustomRtfEdit::TextObjectAtXY(int X, int Y) {
    // Takes client pixels and undoes the path from document to window: there HorzScroll is added
    // and VertScroll subtracted, so here the signs are reversed. MouseDown and MouseMove read
    // FObjectEnv->HandleHit after this call, so keep the call ahead of those reads.
    TWPRTFTextInput* t = FRtfText.get();
    const int x = t->ScreenResMode == rm1440 ? t->ScaleToLayout(X) : X;
    const int y = t->ScreenResMode == rm1440 ? t->ScaleToLayout(Y) : Y;
    // Records keep Y without the top origin.
    PTTextObj rec = FObjectEnv->ObjectAtXY(x - t->HorzScroll, y + t->VertScroll - t->ScaleToLayout(t->OriginY));
    if (!rec) return nullptr;
    // An object that cannot be selected counts as no object, and the press goes to the text below
    // it. A record without an Obj is still returned, which is why callers test Obj separately.
    if (rec->Obj && !rec->Obj->Selectable) return nullptr;
    return rec;
}

// Drops whatever gesture is in progress without reporting a change. The drop handlers call it
// before they alter the text, since the record and paragraph pointers held here may not survive
// the edit. The text drag session is not touched; MouseUp has cleared it by then.
void TWPCustomRtfEdit::ResetMouseState() {
    StopAutoScroll();
    ObjectRecord = nullptr;
    ObjectParagraph = nullptr;
    ColumnCell = nullptr;
    ColumnDrag = false;
    Selecting = false;
    DragPending = false;
    FObjectEnv->EndResizeFrame();
}

void TWPCustomRtfEdit::FireObjectMouse(const TTextObjectMouseEvent& ev, TMouseButton Button, TShiftState Shift, int X,
                                       int Y) {
    if (!ev) return;
    PTTextObj rec = TextObjectAtXY(X, Y);
    if (!rec || !rec->Obj) return;
    TWPObject* obj = rec->Obj;
    obj->TextObj = rec;
    // This must come before the event, because the coordinates are made relative to ScreenRect:
    // with Left at 100, a pointer at 130 is reported as 30.
    FRtfText->ObjectScreenRect(obj);
    ev(this, rec, obj, Button, Shift, X - obj->ScreenRect.Left, Y - obj->ScreenRect.Top);
}

std::string TWPCustomRtfEdit::GetText() {
    // Lines of one paragraph are joined without a separator, since they are only the result of
    // wrapping. A paragraph end is two bytes here but one position in textLength and the selection
    // calls, so an index into this string is not a text position.
    std::string s;
    for (PTParagraph p = FRtfText->FirstPar; p; p = p->Next) {
        if (p != FRtfText->FirstPar) s += "\r\n";
        for (PTLine l = p->FirstLine; l; l = l->Next) s.append(l->Str());
    }
    return s;
}

// ---------------------------------------------------------------- press

void TWPCustomRtfEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // The order decides who gets the press: first an object, then buttons other than the left,
    // then the start of a text drag, then links and words, and last a plain selection. Each stage
    // that takes the press returns, so later stages can rely on the earlier ones having declined
    // it.
    TWPRTFTextInput* t = FRtfText.get();
    FObjectPress = false;
    // The check has to precede any use of ColumnCell, which MouseMove set while the pointer rested
    // on the border. The press then goes on as usual; MouseMove tests ColumnDrag before Selecting,
    // so the border drag wins.
    if (ColumnCell && !InChain(t->FirstPar, ColumnCell)) ColumnCell = nullptr;
    if (ColumnCell) ColumnDrag = true;
    // Still set here only if a press arrives before the release of an earlier gesture. That
    // gesture is given up, so its record cannot be mistaken for the one pressed now.
    if (ObjectRecord) {
        FCursor = NormalCursor;
        ObjectRecord = nullptr;
        ObjectParagraph = nullptr;
    }
    PTTextObj rec = TextObjectAtXY(X, Y);
    const bool fine = t->ScreenResMode == rm1440;
    const int x = fine ? t->ScaleToLayout(X) : X;
    const int y = fine ? t->ScaleToLayout(Y) : Y;
    PTParagraph par = nullptr;
    PTLine line = nullptr;
    // With an empty text par stays null, and the object branch below is skipped along with
    // everything that needs a paragraph.
    if (t->FirstPar) t->FindLineAtYNear(par, line, x - t->HorzScroll, y + t->VertScroll);

    if (rec && par) {
        // A press on an object ends the undo step before it, as a press in the text does:
        // deleting or resizing the object is a step of its own.
        t->NewUndoGroup();
        TWPObject* obj = rec->Obj;
        if (OnTextObjectMouseDown && obj) {
            // The object is told which record is meant before the handler runs, so a handler that
            // goes from the object to its record arrives at the one under the pointer.
            obj->TextObj = rec;
            t->ObjectScreenRect(obj);
            try {
                OnTextObjectMouseDown(this, rec, obj, Button, Shift, X - obj->ScreenRect.Left, Y - obj->ScreenRect.Top);
            } catch (...) {
                // Handlers of object events do not stop the mouse.
            }
        }
        const std::uint8_t hit = FObjectEnv->HandleHit;
        // A press on a handle, or one that moves an object, is no click on the object.
        FObjectPress = hit != 0;
        if (hit == 0) {
            // Moving a positioned object: the change frame decides, so a read-only text stays.
            if (obj && rec->Anchor != 0 && (FEditOptions & wpObjectMoving) && Button == mbLeft && BeforeChange()) {
                // Moving has a value of its own, 0x10, outside the bits 1 to 8 that resizing
                // combines. ObjectParagraph stays null for a move; MouseMove takes a paragraph
                // together with a resizing option as the sign of a resize.
                ObjectDragMode = 0x10;
                ObjectRecord = rec;
                ObjectParagraph = nullptr;
                ObjectMoved = false;
                LastObjectPoint = {X, Y};
                // The reverse of the conversion in TextObjectAtXY. OriginY is added after the
                // scaling because it is already in pixels.
                const TRect r{t->ScaleToScreen(rec->X + t->HorzScroll), t->ScaleToScreen(rec->Y - t->VertScroll) + t->OriginY,
                              t->ScaleToScreen(rec->X + t->HorzScroll + rec->WidthPx),
                              t->ScaleToScreen(rec->Y - t->VertScroll + rec->HeightPx) + t->OriginY};
                FObjectEnv->StartResizeFrame(r, rec);
            }
            // A press on an object ends here: OnMouseDown is not raised, the editor is not focused
            // and no text selection begins.
            return;
        }
        if (!ChangeAllowed) {
            // The first press on a handle only prepares the change.
            BeforeChange();
            return;
        }
        ObjectRecord = rec;
        ObjectParagraph = par;
        ObjectResized = false;
        if (obj) t->ObjectScreenRect(obj);
        LastObjectPoint = {X, Y};
        FCursor = FObjectEnv->HandleCursor;
        // The low two bits say what changes: 1 the width, 2 the height, 3 both. 4 is added for a
        // handle on the left and 8 for one on the top, where the direction of growth is reversed.
        // The right middle handle gives 1, the left middle 5, the top left corner 3 + 4 + 8 = 15.
        ObjectDragMode = (hit & wphVertMiddle) ? 1 : (hit & wphHorzMiddle) ? 2 : 3;
        if (hit & wphLeft) ObjectDragMode += 4;
        if (hit & wphTop) ObjectDragMode += 8;
        return;
    }

    if (Button != mbLeft) {
        if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
        // DoMouseDownRight calls OnMouseDownRight without testing it, so the test has to stay
        // here.
        if (OnMouseDownRight) DoMouseDownRight(Button, Shift, X, Y);
        return;
    }
    // Kept in the converted units, because MouseUp compares it for equality with its own converted
    // point to recognise a click without movement.
    PressPoint = {x, y};
    // Placing the cursor now would destroy the selection the user may want to drag. The decision
    // is put off: MouseMove starts the drag once the threshold is passed, and otherwise MouseUp
    // drops the selection as for any click.
    if (DragAndDropSupport && PointInSelection(x, y) && !GetReadOnly()) {
        DragPending = true;
        DragStartPoint = {x, y};
        if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
        return;
    }
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
    FocusEditor();
    if (!t->FirstPar) return;
    // True means that a link or an object has used up the press. False lets it go on: a double
    // click ends just below, while a single press made with OneClickHyperlink on ordinary text
    // starts a selection as usual.
    if (!Selecting && ((Shift & ssDouble) || OneClickHyperlink) && SelectWordOrFollowLink(x, y)) return;
    if (Shift & ssDouble) {
        // The word is selected; neither this press nor its release moves the cursor.
        FWordPress = true;
        return;
    }
    LastButton = Button;
    Selecting = true;
    // A press starts a new extension; with Shift it extends the selection there is, or one
    // from the cursor.
    if (Shift & ssShift) {
        // Shift with no selection yet: the mark is set at the old cursor before SetCursorToXY
        // moves it, otherwise the place to extend from would be lost.
        if (!t->SelStartPar && t->CursorPar) t->SetSelectionMark(t->CursorPar, t->CursorLine, 0, t->CursorPos);
        t->SelAnchorSet = true;
    } else {
        t->SelAnchorSet = false;
    }
    t->SetCursorToXY(x, y, true, true);
    t->UpdateCaret();
    // Typing after the press becomes an undo step separate from the typing before it.
    t->NewUndoGroup();
}

// ---------------------------------------------------------------- move

// The twips a mouse movement of d window pixels covers in the view: at a zoom other than
// 100 % an object then follows the pointer (its frame or handle) instead of running ahead
// of it or lagging behind.
int TWPCustomRtfEdit::ScreenPixelsToTwips(int d) const {
    // At 96 pixels per inch and 100 % zoom, 10 pixels are 10 * 144000 / 9600 = 150 twips; at 200 %
    // they are 75. The lower bounds of 1 keep the divisor from being zero, and the clamp keeps it
    // within an int.
    const std::int64_t ppi = Screen().PixelsPerInch;
    const std::int64_t zoom = std::max(FRtfText->Zooming, 1);
    return MulDiv(d, 1440 * 100, static_cast<int>(std::clamp<std::int64_t>(ppi * zoom, 1, INT32_MAX)));
}

// Works in increments: each call uses the distance since the previous one and then advances
// LastObjectPoint. A move shifts only the frame here, whereas a resize changes the record and the
// layout at once.
void TWPCustomRtfEdit::DragObjectStep(int X, int Y) {
    TWPRTFTextInput* t = FRtfText.get();
    const int dx = X - LastObjectPoint.X, dy = Y - LastObjectPoint.Y;
    LastObjectPoint = {X, Y};
    if (ObjectDragMode == 0x10) {
        // A press that moved the object is no click on it; one that did not selects it.
        if (dx || dy) ObjectMoved = FObjectPress = true;
        FObjectEnv->MoveResizeFrame(dx, dy, 0, 0);
        return;
    }
    int dW = 0, dH = 0;
    switch (ObjectDragMode & 3) {
        case 3: {
            // A corner handle takes the smaller of the two movements for both directions: dx 10
            // and dy 4 add the equivalent of 4 pixels to the width and to the height.
            const int d = std::abs(dx) < std::abs(dy) ? dx : dy;
            dW = dH = ScreenPixelsToTwips(d);
            break;
        }
        case 1: dW = ScreenPixelsToTwips(dx); break;
        case 2: dH = ScreenPixelsToTwips(dy); break;
        default: break;
    }
    // At a top or left handle, moving outwards is a negative distance but must enlarge the object:
    // at 96 pixels per inch and 100 %, 10 pixels upwards come in as -150 twips and become +150.
    if (ObjectDragMode & 8) dH = -dH;
    if (ObjectDragMode & 4) dW = -dW;
    if (dW == 0 && dH == 0) return;
    PTTextObj rec = ObjectRecord;
    // A record without a size of its own takes the object's, so the first step starts from the
    // size the object has and not from zero.
    const std::int32_t w0 = rec->WidthTW > 0 ? rec->WidthTW : (rec->Obj ? rec->Obj->WidthTW : MinObjectTwips);
    const std::int32_t h0 = rec->HeightTW > 0 ? rec->HeightTW : (rec->Obj ? rec->Obj->HeightTW : MinObjectTwips);
    rec->WidthTW = std::max(MinObjectTwips, w0 + dW);
    rec->HeightTW = std::max(MinObjectTwips, h0 + dH);
    if (rec->Obj) {
        // Record and object are kept at the same size, so code that reads either one gets the new
        // measure.
        rec->Obj->WidthTW = rec->WidthTW;
        rec->Obj->HeightTW = rec->HeightTW;
    }
    ObjectResized = true;
    // An object standing in the text affects the wrapping of its own paragraph, so only that one
    // is measured and wrapped again. A positioned object invalidates the whole layout.
    if (rec->Anchor == 0 && ObjectParagraph) {
        t->MeasureParagraph(ObjectParagraph);
        t->WrapParagraph(ObjectParagraph);
        t->CalcLayout(0);
    } else {
        t->InvalidateLayout();
        t->CalcLayout(0);
    }
    t->Repaint();
}

void TWPCustomRtfEdit::ColumnDragStep(int x, TShiftState Shift) {
    TWPRTFTextInput* t = FRtfText.get();
    // The rows may have gone under a held button (a key deleted them).
    if (!InChain(t->FirstPar, ColumnCell)) {
        ColumnCell = nullptr;
        ColumnDrag = false;
        return;
    }
    // Looked up on each step, because the previous ResizeColumn has changed the cell's edges. The
    // chain check above must come first, as this call reads the paragraph.
    const TParObjectTable* cell = TWPRTFTextPaint::FindParObjectTable(ColumnCell);
    if (!cell) return;
    // The present width plus what the pointer has moved since ColumnX: a cell from 100 to 300 with
    // ColumnX at 300 and the pointer at 310 asks for 210.
    const int width = cell->Right - cell->Left + x - ColumnX;
    if (width < 0) {
        ColumnX = x;
        return;
    }
    ColumnChanged = true;
    // Normally the whole column follows the border. Ctrl, or the option for single cells, limits
    // the change to this cell.
    const bool whole = !(Shift & ssCtrl) && !(FEditOptions & wpTableOneCellResizing);
    // ColumnX advances by the amount ResizeColumn returns and is not simply set to x. If 10 were
    // asked for and 6 returned, the remaining 4 count again on the next step, so border and
    // pointer do not drift apart.
    ColumnX += t->ResizeColumn(ColumnCell, width, whole);
}

void TWPCustomRtfEdit::MouseMove(TShiftState Shift, int X, int Y) {
    TWPRTFTextInput* t = FRtfText.get();
    // Stored unconverted in client pixels. Click, DblClick and the auto-scroll timer read it
    // later, when they have no mouse position of their own.
    LastMousePoint = {X, Y};
    LastShift = Shift;
    if (dragSession.Source == this) {
        // A text drag runs: the control under the pointer is asked whether it takes the drop.
        const QPoint global = mapToGlobal(QPoint(static_cast<int>(X / DevicePixelRatio()), static_cast<int>(Y / DevicePixelRatio())));
        TWPCustomRtfEdit* over = nullptr;
        for (TWPCustomRtfEdit* e : liveEditors())
            if (e->isVisible() && e->rect().contains(e->mapFromGlobal(global))) over = e;
        dragSession.Target = over;
        // Cleared before asking, since InternalDragOver sets the answer itself only with
        // DragAndDropSupport on. Otherwise the yes of a control passed earlier would remain.
        dragSession.Accepted = false;
        if (over) {
            const QPoint p = over->mapFromGlobal(global);
            // The point goes through Qt's logical coordinates and is scaled with the target's own
            // ratio, because two editors may be on screens with different scaling.
            const qreal r = over->DevicePixelRatio();
            // The target gets no mouse moves of its own while the source holds the button, yet its
            // InternalDragDrop reads its own LastShift to tell a copy from a move.
            over->LastShift = Shift;
            over->InternalDragOver(over, this, static_cast<int>(p.x() * r), static_cast<int>(p.y() * r), dsDragMove,
                                   dragSession.Accepted);
        }
        return;
    }
    if (OnTextObjectMouseMove) FireObjectMouse(OnTextObjectMouseMove, LastButton, Shift, X, Y);
    const bool fine = t->ScreenResMode == rm1440;
    const int x = fine ? t->ScaleToLayout(X) : X;
    const int y = fine ? t->ScaleToLayout(Y) : Y;

    // Comes before the object and selection branches, so a border drag is not also treated as a
    // text selection by the same move.
    if (ColumnCell && ColumnDrag) {
        ColumnDragStep(x, Shift);
        return;
    }
    // Any one of these three options is enough to let a handle drag through.
    constexpr TWPEditOptions resizing = wpObjectResizingWidth | wpObjectResizingHeight | wpObjectResizingKeepRatio;
    if (ObjectRecord && ObjectRecord->Selected &&
        ((ObjectDragMode == 0x10 && (FEditOptions & wpObjectMoving)) || (ObjectParagraph && (FEditOptions & resizing)))) {
        DragObjectStep(X, Y);
        return;
    }
    if (ObjectRecord && ObjectDragMode == 0x10 && (FEditOptions & wpObjectMoving)) {
        // A positioned object moves with the press whether or not it was selected first.
        DragObjectStep(X, Y);
        return;
    }

    PTParagraph par = nullptr;
    PTLine line = nullptr;
    // Stays -1 if no line is found; the lookup of link attributes further down relies on that.
    int pos = -1;
    if (t->FirstPar && t->FindLineAtYNear(par, line, x - t->HorzScroll, y - 1 + t->VertScroll) && line)
        pos = t->CharIndexAtXRounded(par, line, x - t->HorzScroll);
    if ((FEditOptions & (wpTableColumnResizing | wpTableOneCellResizing)) && par && (par->Flags & parTableCell) &&
        !Selecting) {
        const TParObjectTable* cell = TWPRTFTextPaint::FindParObjectTable(par);
        // Only a border between two cells of one row can be dragged. The last cell of a row may be
        // followed by the first of the next, but its column index is then lower, say 0 after 2,
        // and the border is not offered.
        const bool following = par->Next && (par->Next->Flags & parTableCell) &&
                               t->CellColumnIndex(par->Next) > t->CellColumnIndex(par);
        if (cell && following && std::abs(x - (cell->Right + t->HorzScroll)) <= t->ScaleToLayout(2)) {
            FCursor = crHSplit;
            // Resting on the border only remembers the cell; the next MouseDown turns it into a
            // drag. ColumnX is the position from which that drag measures.
            ColumnCell = par;
            ColumnX = x;
            return;
        }
        ColumnCell = nullptr;
    } else if (!ColumnDrag) {
        ColumnCell = nullptr;
    }
    bool overObject = false;
    if (PTTextObj rec = TextObjectAtXY(X, Y)) {
        overObject = true;
        if (rec->Selected && FObjectEnv->HandleHit != 0) {
            FCursor = FObjectEnv->HandleCursor;
        } else if (rec->Obj) {
            // An object without a cursor of its own is given the control's object cursor, which it
            // then keeps.
            if (rec->Obj->Cursor() == 0) rec->Obj->SetCursor(static_cast<std::uint16_t>(TextObjectCursor));
            FCursor = static_cast<TCursor>(rec->Obj->Cursor());
        }
    }
    if (DragAndDropSupport && DragPending &&
        std::abs(DragStartPoint.X - x) + std::abs(DragStartPoint.Y - y) > DragThreshold) {
        DragPending = false;
        // Cleared before Source is set, so no target or answer of an earlier drag is carried over.
        // With Source set, the repeated call below ends in the first branch of this method, so the
        // recursion is one level deep.
        dragSession = {};
        dragSession.Source = this;
        MouseMove(Shift, X, Y);   // the first answer of the control under the pointer
        return;
    }
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
    if (ScrollState) SetScrollState(false);
    if (!t->FirstPar) return;
    // The selection is extended before UpdateAutoScroll runs; from then on the timer repeats this
    // same step while the pointer stays outside the view.
    if (Selecting) t->SetCursorToXY(x, y, true, true);
    UpdateAutoScroll();
    if (overObject) return;
    const bool inSelection = DragAndDropSupport && PointInSelection(x, y);
    if (HyperLinkCursor != crDefault || inSelection) {
        if (inSelection) {
            FCursor = crArrow;
        } else if (line && line->Attrs && pos >= 0 && pos < line->Length) {
            const TAttr& a = line->Attrs[pos];
            if (a.Style & afsHyperLink) FCursor = HyperLinkCursor;
            else if (!(line->Text[pos] == 1 && (a.Style & afsIsObject))) FCursor = NormalCursor;
        }
    } else if (!ColumnCell) {
        FCursor = NormalCursor;
    }
    UpdateMouseCursor(x, par, line, pos);
}

// The widget shows the control's cursor.
void TWPCustomRtfEdit::UpdateMouseCursor(int, PTParagraph, PTLine, int) {
    // Cursors without a case here, crDefault among them, go to the last branch, which gives the
    // widget back the cursor it inherits.
    switch (FCursor) {
        case crArrow: setCursor(Qt::ArrowCursor); break;
        case crIBeam: setCursor(Qt::IBeamCursor); break;
        case crSizeNESW: setCursor(Qt::SizeBDiagCursor); break;
        case crSizeNS: setCursor(Qt::SizeVerCursor); break;
        case crSizeNWSE: setCursor(Qt::SizeFDiagCursor); break;
        case crSizeWE: setCursor(Qt::SizeHorCursor); break;
        case crHSplit: setCursor(Qt::SplitHCursor); break;
        default: unsetCursor(); break;
    }
}

// ---------------------------------------------------------------- release

void TWPCustomRtfEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TWPRTFTextInput* t = FRtfText.get();
    if (dragSession.Source == this) {
        // The session is copied and cleared before the drop is carried out. Whatever the drop
        // triggers then finds no drag running, and an exception from it cannot leave one behind.
        TDragSession s = dragSession;
        dragSession = {};
        // A release over no editor, or over one that refused, changes no text.
        if (s.Target && s.Accepted) {
            const QPoint global = mapToGlobal(QPoint(static_cast<int>(X / DevicePixelRatio()), static_cast<int>(Y / DevicePixelRatio())));
            const QPoint p = s.Target->mapFromGlobal(global);
            const qreal r = s.Target->DevicePixelRatio();
            s.Target->InternalDragDrop(s.Target, this, static_cast<int>(p.x() * r), static_cast<int>(p.y() * r));
        }
        t->ShowCursor();
        Selecting = false;
        return;
    }
    if (ColumnCell) {
        ColumnDrag = false;
        ColumnCell = nullptr;
    }
    if (ObjectRecord) {
        // Read before the flags are cleared. Change() is called once, after the frame has ended,
        // so a whole drag counts as a single change however many steps it had.
        const bool changed = ObjectResized || ObjectMoved;
        FCursor = NormalCursor;
        ObjectRecord = nullptr;
        ObjectParagraph = nullptr;
        ObjectResized = ObjectMoved = false;
        FObjectEnv->EndResizeFrame();
        if (changed) Change();
    }
    if (OnTextObjectMouseUp) FireObjectMouse(OnTextObjectMouseUp, Button, Shift, X, Y);
    if (DragAndDropSupport && Button == mbLeft && DragPending) {
        DragPending = false;
        // The press that did not become a drag is reported now.
        if (OnMouseDown) OnMouseDown(this, Button, Shift, DragStartPoint.X, DragStartPoint.Y);
    }
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
    FocusEditor();
    const bool fine = t->ScreenResMode == rm1440;
    const int x = fine ? t->ScaleToLayout(X) : X;
    const int y = fine ? t->ScaleToLayout(Y) : Y;
    if (!t->FirstPar) return;
    Selecting = false;
    StopAutoScroll();
    // The release after a double click ends here, otherwise the cursor placement below would
    // disturb the word just selected.
    if (FWordPress) {
        FWordPress = false;
        return;
    }
    // A click without movement drops the selection, unless Shift made it.
    if (!(Shift & ssShift)) {
        // Needs exact equality. SelectWordOrFollowLink shifts PressPoint.X by 10 so that this test
        // fails after it has selected a word.
        if (x == PressPoint.X && y == PressPoint.Y) HideSelection();
        t->SetCursorToXY(x, y, false, true);
    }
    t->UpdateCaret();
}

void TWPCustomRtfEdit::UpdateAutoScroll() {
    TWPRTFTextInput* t = FRtfText.get();
    const int y = LastMousePoint.Y;
    // Compared in pixels, with the lower limit exclusive: for OriginY 20 and ScreenHeight 400, the
    // rows 20 to 419 are inside and 420 starts the scrolling.
    const bool outside = Selecting && (y < t->OriginY || y >= t->OriginY + t->ScreenHeight);
    if (!outside) {
        StopAutoScroll();
        return;
    }
    // One timer at a time; a handle other than zero means it is running. Further moves outside the
    // view only update LastMousePoint, which the callback reads.
    if (FAutoScrollTimer) return;
    // The callback holds a bare this, so the timer has to be stopped before the control is
    // destroyed.
    FAutoScrollTimer = TimerService().StartTimer(AutoScrollMs, [this] {
        GuardedCall([&] {
            TWPRTFTextInput* t = FRtfText.get();
            // The state is checked again on each tick, since the selection may have ended or the
            // text been cleared since the last mouse event.
            if (!Selecting || !t->FirstPar) {
                StopAutoScroll();
                return;
            }
            const bool fine = t->ScreenResMode == rm1440;
            const int x = fine ? t->ScaleToLayout(LastMousePoint.X) : LastMousePoint.X;
            const int y = fine ? t->ScaleToLayout(LastMousePoint.Y) : LastMousePoint.Y;
            t->SetCursorToXY(x, y, true, true);
        });
    });
}

void TWPCustomRtfEdit::StopAutoScroll() {
    // May be called at any time: without a running timer it does nothing, and the handle is zeroed
    // after stopping so the timer is not stopped twice.
    if (!FAutoScrollTimer) return;
    TimerService().StopTimer(FAutoScrollTimer);
    FAutoScrollTimer = 0;
}

bool TWPCustomRtfEdit::CancelTextDrag() {
    // Only the control that started the drag can cancel it; the result tells the caller whether
    // there was one. No text is altered before the drop, so clearing the session is enough.
    if (dragSession.Source != this) return false;
    dragSession = {};
    FRtfText->ShowCursor();
    return true;
}

// ---------------------------------------------------------------- clicks

void TWPCustomRtfEdit::Click() {
    // The release handler calls this before MouseUp. The flag was set by a press on a handle or by
    // a move of the object, and it is used up here so that the next real click counts again.
    if (FObjectPress) {
        FObjectPress = false;
        return;
    }
    PTTextObj rec = TextObjectAtXY(LastMousePoint.X, LastMousePoint.Y);
    if (!rec || !rec->Obj) {
        if (OnClick) OnClick(this);
        return;
    }
    TWPObject* obj = rec->Obj;
    // The object refers to the record under the pointer for the length of this call and gets its
    // former reference back on each way out, including the early return below.
    TRestore<PTTextObj> current(obj->TextObj, rec);
    if (OnTextObjectClick) {
        bool ignore = false;
        OnTextObjectClick(this, rec, obj, ignore);
        // Leaves before the time is noted, so a click the handler rejected cannot be the first
        // half of a double click.
        if (ignore) return;
    }
    // Elapsed time on the monotonic clock: no wrap, and a first click is always a first click.
    const std::uint64_t now = GetTickCount64();
    const bool second = HasLastClick && now - LastClickTick < DoubleClickMs;
    if (second) {
        obj->DblClick();
        if (OnTextObjectEdit) OnTextObjectEdit(this, rec, obj->Active);
    } else {
        obj->Click();
        if (OnTextObjectSelect) OnTextObjectSelect(this, rec, rec->Selected);
    }
    HasLastClick = true;
    LastClickTick = now;
}

// Comes from the double-click event, before the MouseDown with ssDouble. Unlike Click, it offers
// the handler no way to ignore the action.
void TWPCustomRtfEdit::DblClick() {
    PTTextObj rec = TextObjectAtXY(LastMousePoint.X, LastMousePoint.Y);
    if (!rec || !rec->Obj) {
        if (OnDblClick) OnDblClick(this);
        return;
    }
    TWPObject* obj = rec->Obj;
    TRestore<PTTextObj> current(obj->TextObj, rec);
    obj->DblClick();
    if (OnTextObjectEdit) OnTextObjectEdit(this, rec, obj->Active);
}

// ---------------------------------------------------------------- words and links

bool TWPCustomRtfEdit::SelectWordOrFollowLink(int x, int y) {
    // Returns true if a link or an object took the press. It returns false after selecting a word
    // as well, and MouseDown then tells the cases apart by ssDouble.
    TWPRTFTextInput* t = FRtfText.get();
    PTParagraph par = nullptr;
    PTLine line = nullptr;
    if (!t->FindLineAtYNear(par, line, x - t->HorzScroll, y - 1 + t->VertScroll) || !par || !line) return false;
    // The character under the pointer is wanted here and not the nearest gap, so the position is
    // not rounded: the right half of a word's last letter still belongs to the word.
    const int pos = t->CharIndexAtX(par, line, x - t->HorzScroll);
    const bool inLine = pos >= 0 && pos < line->Length;
    const TAttr* attr = inLine && line->Attrs ? &line->Attrs[pos] : nullptr;
    const bool link = attr && (attr->Style & afsHyperLink);

    // Object areas are tried only when the character is no link and no selection anchor is set.
    // Their edges count as inside on all four sides.
    if (!t->SelAnchorSet && !link) {
        for (int i = 0; i < t->ObjectAreaCount && i < WPObjectAreaMax; ++i) {
            TWPObjectArea& a = t->ObjectAreas[static_cast<std::size_t>(i)];
            if (!a.TextObj) continue;
            const int px = x - t->HorzScroll, py = y + t->VertScroll - t->ScaleToLayout(t->OriginY);
            if (px < a.X || px > a.X + a.W || py < a.Y || py > a.Y + a.H) continue;
            if (TWPObject* obj = a.TextObj->Obj) {
                obj->ScreenRect = Rect(t->ScaleToScreen(a.X + t->HorzScroll), t->ScaleToScreen(a.Y - t->VertScroll) + t->OriginY,
                                       t->ScaleToScreen(a.X + t->HorzScroll + a.W),
                                       t->ScaleToScreen(a.Y - t->VertScroll + a.H) + t->OriginY);
                obj->TextObj = a.TextObj;
                obj->ActivateIfPlaced();
            } else {
                try {
                    // A record without an object is selected by its number. If that fails, the
                    // area forgets the record, so the next press passes over it.
                    t->SelectObjectById(a.TextObj->Number);
                } catch (...) {
                    a.TextObj = nullptr;
                }
                t->SelAnchorSet = false;
            }
            return true;
        }
    }
    if (!inLine) return false;

    if (link) {
        // Back to the first character of the link, into earlier lines of the paragraph.
        PTLine l = line;
        int i = pos;
        while (true) {
            if (i > 0 && l->Attrs && (l->Attrs[i - 1].Style & afsHyperLink)) {
                --i;
            } else if (i == 0 && l->Prev && l->Prev->Length > 0 && l->Prev->Attrs &&
                       (l->Prev->Attrs[l->Prev->Length - 1].Style & afsHyperLink)) {
                l = l->Prev;
                i = l->Length - 1;
            } else {
                break;
            }
        }
        std::string text, stamp;
        bool inStamp = false;
        // Reads on from the link's first character through later lines of the paragraph. Visible
        // link characters form the text; the first character of another kind ends it for good, and
        // hidden ones from there on form the stamp, up to 254. Visible "site" followed by hidden
        // "page1" and plain text gives "site" and "page1".
        for (; l; l = l->Next, i = 0) {
            bool ended = false;
            for (; i < l->Length; ++i) {
                const TAttr& a = l->Attrs[i];
                const unsigned char c = l->Text[i];
                if (!inStamp && (a.Style & afsHyperLink) && !(a.Style & afsHidden)) {
                    text += static_cast<char>(c);
                    continue;
                }
                inStamp = true;
                if ((a.Style & afsHidden) && stamp.size() < 254) {
                    stamp += static_cast<char>(c);
                    continue;
                }
                ended = true;
                break;
            }
            if (ended || !l->Attrs) break;
            if (l->Next && !l->Next->Attrs) break;
        }
        int absPos = 0, lineNo = 0, posInPar = 0, parNo = 0;
        t->GetPosition(absPos, lineNo, pos, line, par, posInPar, parNo);
        if (HyperLinkEvent) HyperLinkEvent(this, text, stamp, lineNo);
        // The press counts as used even without a handler, so pressing on a link does not begin a
        // selection.
        return true;
    }

    if (!FNoBlockMarking && !OneClickHyperlink) {
        // The release must not be taken for a click that drops the selection.
        PressPoint.X += 10;
        const std::string_view s = line->Str();
        auto uc = [&](int k) { return static_cast<unsigned char>(s[static_cast<std::size_t>(k)]); };
        int start = pos, end = pos;
        // Within protected text or an insert point, the run with that attribute is what gets
        // selected, up to a blank or tab, and sentence signs do not end it. If a character has
        // both attributes, the protected one decides.
        const std::uint32_t runBits = attr ? (attr->Style & (afsProtected | afsIsInsertpoint)) : 0;
        if (runBits) {
            const std::uint32_t bit = (runBits & afsProtected) ? afsProtected : afsIsInsertpoint;
            auto inRun = [&](int k) { return (line->Attrs[k].Style & bit) && !plainWordBreak(uc(k)); };
            while (start > 0 && inRun(start - 1)) --start;
            while (end < line->Length && inRun(end)) ++end;
        } else {
            // The word: back to a blank, tab or sentence sign; forward from the start, where '.'
            // and ',' end it too unless it holds a digit (a number keeps its point).
            while (start > 0 && !plainWordBreak(uc(start - 1)) && !sentenceSign(uc(start - 1))) --start;
            // In "3.14 kg" the point follows a digit and precedes one, so the word is "3.14". In
            // "12." no digit follows and the word is "12"; in "end." no digit came before and the
            // word is "end".
            bool sawDigit = false;
            end = start;
            while (end < line->Length) {
                const unsigned char c = uc(end);
                if (plainWordBreak(c) || sentenceSign(c)) break;
                if (digit(c)) sawDigit = true;
                if ((c == '.' || c == ',') && !sawDigit) break;
                if ((c == '.' || c == ',') && sawDigit && (end + 1 >= line->Length || !digit(uc(end + 1)))) break;
                ++end;
            }
        }
        t->SetSelectionMark(par, line, 0, start);
        t->SetSelectionMark(par, line, 1, end);
        // The word's start is the anchor that Shift and the keys extend from.
        t->SelAnchorSet = true;
        t->CursorPar = par;
        t->CursorLine = line;
        t->CursorPos = end;
        // The view stays where the press found the word; the cursor's new place is told.
        t->UpdateCaret();
        t->ReportCaretPosition();
        return false;
    }
    // Reached when words are not to be selected: block marking is off, or OneClickHyperlink sends
    // single presses here too. The cursor is placed and a selection begun instead.
    LastButton = mbLeft;
    t->SetCursorToXY(x, y, true, true);
    Selecting = true;
    return false;
}

// ---------------------------------------------------------------- the right button's word

void TWPCustomRtfEdit::ReplaceWord(PTParagraph par, PTLine line, int start, int len, const std::string& text,
                                   const TAttr& atr) {
    TWPRTFTextInput* t = FRtfText.get();
    // The place is turned into a position within the paragraph before the edit, because the line
    // structure may be different once characters are deleted.
    const int at = parPosOf(par, line, start);
    t->DeleteChars(par, at, len);
    // At most 255 bytes of the new text are inserted; the rest is cut off.
    t->InsertTextInParagraph(par, at, std::string_view(text).substr(0, 255), atr);
    t->CursorPar = par;
    // The cursor goes to the start of the paragraph, a place that exists whatever the length of
    // the new word. The caller has obtained BeforeChange and reports Change afterwards.
    t->CursorLine = par->FirstLine;
    t->CursorPos = 0;
    ReformatAll();
}

// Finds the word at the pointer, hands the handler a copy of its text and of its first character's
// attributes, and applies what came back changed. A new text takes precedence and is inserted with
// the returned attributes; otherwise only a change of attributes is applied to the existing
// letters.
void TWPCustomRtfEdit::DoMouseDownRight(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TWPRTFTextInput* t = FRtfText.get();
    const bool fine = t->ScreenResMode == rm1440;
    const int x = fine ? t->ScaleToLayout(X) : X;
    const int y = fine ? t->ScaleToLayout(Y) : Y;
    PTParagraph par = nullptr;
    PTLine line = nullptr;
    if (!t->FirstPar || !t->FindLineAtYNear(par, line, x - t->HorzScroll, y + t->VertScroll) || !par || !line) return;
    int p = t->CharIndexAtXRounded(par, line, x - t->HorzScroll);
    const std::string_view s = line->Str();
    auto uc = [&](int k) { return static_cast<unsigned char>(s[static_cast<std::size_t>(k)]); };
    // The rounded position may be just past the word's last letter.
    if ((p >= line->Length || !rightWordChar(uc(p)) || uc(p) == '\'') && p > 0 && p - 1 < line->Length &&
        uc(p - 1) >= 'A')
        --p;
    // Past the line's end, on a blank or on a control character there is no word, and no event is
    // raised.
    if (p < 0 || p >= line->Length || uc(p) <= 32) return;
    // In "don't", a press on the t goes back over the apostrophe to the d and gives five
    // characters. In "'tis" at the start of a line, the apostrophe has no letter before it and the
    // word starts at the t.
    int start = p;
    // Back over word characters, and over an apostrophe between word characters.
    while (start > 0 && (uc(start - 1) >= 'A' || (uc(start - 1) == '\'' && start > 1 && uc(start - 2) >= 'A')))
        --start;
    // Digits and the signs below 'A' are not word characters, so a press on a number ends here.
    if (!rightWordChar(uc(start))) return;
    int end = start;
    while (end < line->Length && rightWordChar(uc(end))) ++end;
    const int len = end - start;
    if (len <= 0) return;
    int absPos = 0, lineNo = 0, posInPar = 0, parNo = 0;
    t->GetPosition(absPos, lineNo, start, line, par, posInPar, parNo);
    const TAttr first = line->Attrs ? line->Attrs[start] : t->CurrentAttr;
    TAttr atr = first;
    // A copy, because s only looks into the line's own text. It is also what the returned text is
    // compared with.
    const std::string word(s.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(len)));
    std::string text = word;
    OnMouseDownRight(this, Button, Shift, X, Y, absPos, len, text, atr);
    if (text != word) {
        if (!BeforeChange()) return;
        ReplaceWord(par, line, start, len, text, atr);
        Change();
        return;
    }
    if (!line->Attrs) return;
    // These four fields decide whether anything changed. If one differs, the complete returned
    // attribute is written to each character of the word.
    const bool differs = atr.Style != first.Style || atr.Size != first.Size || atr.FontIndex != first.FontIndex ||
                         atr.Colors != first.Colors;
    if (!differs || !BeforeChange()) return;
    for (int k = start; k < end; ++k) line->Attrs[k] = atr;
    // Size and font may have changed the widths, so the paragraph has to be laid out again.
    t->MarkForReformat(par);
    ReformatAll();
    Change();
}

// ---------------------------------------------------------------- drag and drop

bool TWPCustomRtfEdit::PointInSelection(int x, int y) {
    if (!DragAndDropSupport) return false;
    TWPRTFTextInput* t = FRtfText.get();
    // The frame of a selected object can be grabbed like selected text, but not while a move or
    // resize of the object is running. The edges do not count as inside.
    if (FObjectEnv->FrameActive() && !ObjectRecord) {
        const TRect& f = FObjectEnv->Frame();
        const int sx = t->ScreenResMode == rm1440 ? t->ScaleToScreen(x) : x;
        const int sy = t->ScreenResMode == rm1440 ? t->ScaleToScreen(y) : y;
        if (sx > f.Left && sx < f.Right && sy > f.Top && sy < f.Bottom) return true;
    }
    if (!t->SelStartPar || !t->SelEndPar || !t->FirstPar) return false;
    PTParagraph par = nullptr;
    PTLine line = nullptr;
    if (!t->FindLineAtYNear(par, line, x - t->HorzScroll, y - 1 + t->VertScroll) || !par || !line) return false;
    // An unselected line is ruled out before the costlier position lookup, and a selection in a
    // table cell does not start a drag.
    if (line->SelState == 0 || (par->Flags & parTableCell)) return false;
    const int pos = t->CharIndexAtX(par, line, x - t->HorzScroll);
    int absPos = 0, lineNo = 0, posInPar = 0, parNo = 0;
    t->GetPosition(absPos, lineNo, pos, line, par, posInPar, parNo);
    int start = 0, length = 0;
    if (!t->GetSelStartLength(start, length) || length < 1) return false;
    // The end is exclusive: a selection from 5 with length 3 covers the positions 5, 6 and 7.
    return start <= absPos && absPos < start + length;
}

void TWPCustomRtfEdit::InternalDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State,
                                        bool& Accept) {
    TWPRTFTextInput* t = FRtfText.get();
    const bool fine = t->ScreenResMode == rm1440;
    const int x = fine ? t->ScaleToLayout(X) : X;
    const int y = fine ? t->ScaleToLayout(Y) : Y;
    if (DragAndDropSupport) {
        // The incoming value is replaced, so the control's own rule applies first; OnDragOver
        // comes afterwards and can overrule it in either direction.
        Accept = !GetReadOnly() && BeforeChange();
        // The cursor follows the pointer to show where the text would be inserted.
        if (Accept && t->FirstPar) t->SetCursorToXY(x, y, false, true);
    }
    // The handler receives the converted coordinates, as OnDragDrop does at the end of
    // InternalDragDrop.
    if (OnDragOver) OnDragOver(Sender, Source, x, y, State, Accept);
}

void TWPCustomRtfEdit::InternalDragDrop(TObject* Sender, TObject* Source, int X, int Y) {
    TWPRTFTextInput* t = FRtfText.get();
    const bool fine = t->ScreenResMode == rm1440;
    const int x = fine ? t->ScaleToLayout(X) : X;
    const int y = fine ? t->ScaleToLayout(Y) : Y;
    // The destructor brings the cursor back on each of the many returns below, and also if a
    // reader or an insertion throws.
    struct TShowAtEnd {
        TWPRTFTextInput* t;
        ~TShowAtEnd() { t->ShowCursor(); }
    } showAtEnd{t};
    // The insertions below all happen at the cursor, so it must be at the drop point before
    // anything else looks at the position or at InCell.
    if (t->FirstPar) t->SetCursorToXY(x, y, false, true);
    if (t->SaveForUNDO) t->SaveForUNDO(this);
    ResetMouseState();

    if (Source == this && DragAndDropSupport) {
        // The position and the selection are read before the deletion, which changes both.
        const int cp = GetCPAbsolute();
        const int start = GetSelStart();
        const int len = GetSelLength();
        if (len == 0) return;
        const bool cell = InCell();
        TMemoryStream stream;
        {
            // A cell gets plain text, elsewhere the selection travels as RTF to keep its
            // formatting. The save format is set back when the block ends.
            TRestore<std::string> format(t->TextSaveFormat, cell ? "ANSI" : "RTF");
            if (cell) t->SaveSelectionToStream(stream);
            else WPWriteRTFSelection(*t, stream, false);
        }
        static constexpr char zeros[4] = {0, 0, 0, 0};
        // The zeros guarantee that the buffer contains an end mark; the bytes are cut at the first
        // one before they are inserted.
        stream.WriteBuffer(zeros, 4);
        t->NewUndoGroup();
        TRestore<std::uint8_t> kind(t->InsertUndoKind, wpuDragDrop);
        // Ctrl copies: the selection is only hidden and its text stays. Without Ctrl the text is
        // deleted at the old place first.
        if (LastShift & ssCtrl) {
            HideSelection();
        } else {
            // Moving into the dragged text itself leaves the text where it was.
            if (cp >= start && cp <= start + len) {
                HideSelection();
                t->Repaint();
                return;
            }
            // A deletion that reaches into a table empties cells and keeps their ends, so
            // it can take fewer positions than the selection covers: a drop after it moves
            // back by what really went.
            const int lengthBefore = textLength(*t);
            t->DeleteSelection();
            // With a selection from 10 of length 5 and a drop at 20, a full deletion takes 5
            // positions and the drop goes to 15. If only 3 went, it goes to 17. A drop before the
            // selection keeps its position.
            if (cp > start + len) SetCPAbsolute(cp - (lengthBefore - textLength(*t)));
            else SetCPAbsolute(cp);
        }
        t->EnsureLayoutTo(t->CursorPar);
        std::string bytes(reinterpret_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size()));
        const std::size_t nul = bytes.find('\0');
        if (nul != std::string::npos) bytes.resize(nul);
        InsertDropped(bytes, cell);
        t->Repaint();
        Change();
        return;
    }
    if (auto* other = dynamic_cast<TWPCustomRtfEdit*>(Source); other && DragAndDropSupport && BeforeChange()) {
        // A cell takes the text alone, as for a drag inside this control.
        const bool cell = InCell();
        TMemoryStream stream;
        {
            TRestore<std::string> format(other->RtfText()->TextSaveFormat, cell ? "ANSI" : "RTF");
            if (cell) other->RtfText()->SaveSelectionToStream(stream);
            else WPWriteRTFSelection(*other->RtfText(), stream, false);
        }
        // Text dragged from another editor is copied: the source loses only its highlighting.
        other->HideSelection();
        std::string bytes(reinterpret_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size()));
        if (const std::size_t nul = bytes.find('\0'); nul != std::string::npos) bytes.resize(nul);
        if (bytes.empty()) return;
        // The drop goes where it was let go: a selection of this control stays as it is.
        HideSelection();
        TRestore<std::uint8_t> kind(t->InsertUndoKind, wpuDragDrop);
        t->EnsureLayoutTo(t->CursorPar);
        InsertDropped(bytes, cell);
        Invalidate();
        Change();
        return;
    }
    if (auto* control = dynamic_cast<TControl*>(Source); control && DragAndDropSupport && BeforeChange()) {
        const std::string text = control->GetText();
        if (text.empty()) return;
        TRestore<std::uint8_t> kind(t->InsertUndoKind, wpuDragDrop);
        t->EnsureLayoutTo(t->CursorPar);
        // The other control offers plain text only, so the text reader brings it in. A reader
        // class that is not available is reported as an exception.
        auto reader = CreateTextReader(WPFormatClasses.TextReader);
        if (!reader) throw EClassNotFound(WPLoadStr(56036) + WPFormatClasses.TextReader);
        TMemoryStream in(text);
        t->ReadFromStream(&in, reader.get());
        t->Repaint();
        Change();
        return;
    }
    // Reached for sources of other kinds, with DragAndDropSupport off, or when BeforeChange
    // refused the change.
    if (OnDragDrop) OnDragDrop(Sender, Source, x, y);
}

// ---------------------------------------------------------------- objects

void TWPCustomRtfEdit::TextObjectMoved(PTTextObj rec, int dx, int dy) {
    if (!rec) return;
    TWPRTFTextInput* t = FRtfText.get();
    // The movement comes in window pixels, while the stored offsets are twips and must not depend
    // on the zoom.
    rec->RelX += ScreenPixelsToTwips(dx);
    rec->RelY += ScreenPixelsToTwips(dy);
    if (rec->Anchor == 1 && rec->RelY < 0) {
        // Up past its paragraph: the object anchors to an earlier one.
        PTParagraph p = t->FirstPar;
        // AnchorPar counts paragraphs from the start of the chain, beginning with 0.
        for (std::int32_t n = 0; p && n < rec->AnchorPar; ++n) p = p->Next;
        while (p && rec->RelY < 0 && p->Prev && p->FirstLine && p->Prev->FirstLine) {
            // The distance between the two paragraphs is added, so the object keeps its place
            // while its anchor changes: an offset of -200 with the earlier paragraph 600 twips
            // higher becomes 400. The loop stops at the first paragraph or at one without lines.
            std::int32_t d = p->FirstLine->Y - p->Prev->FirstLine->Y;
            // Outside rm1440 the layout positions are pixels, and the distance has to become twips
            // before it meets RelY: 40 pixels at 96 per inch are 600.
            if (t->ScreenResMode != rm1440) d = MulDiv(d, 1440, std::max(t->ZoomedScreenPPI, 1));
            rec->RelY += d;
            --rec->AnchorPar;
            p = p->Prev;
        }
        // Above the first paragraph there is nothing left to anchor to, so the object stops at the
        // top of its anchor.
        if (rec->RelY < 0) rec->RelY = 0;
    }
    t->InvalidateLayout();
    t->CalcLayout(0);
    t->Repaint();
}

void TWPCustomRtfEdit::InitializeTextObject(TObject* Obj, bool& CallAgain) {
    CallAgain = false;
    if (auto* obj = dynamic_cast<TWPObject*>(Obj)) {
        obj->OnLoadStream = OnTextObjectLoadStreamEvent;
        // The handlers set here hold a bare this, so they must not be called once this control is
        // gone.
        obj->OnClick = [this](TObject* s) { DoTextObjectClick(s); };
        obj->OnMouseMove = [this](TObject* s, TShiftState sh, std::int32_t x, std::int32_t y) {
            DoTextObjectMouseMove(s, sh, x, y);
        };
        obj->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, std::int32_t x, std::int32_t y) {
            DoTextObjectMouseUp(s, b, sh, x, y);
        };
        obj->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, std::int32_t x, std::int32_t y) {
            DoTextObjectMouseDown(s, b, sh, x, y);
        };
        // What the user types or clicks into the object's control changes the document.
        if (auto* control = dynamic_cast<TStdControl*>(obj->GetControl()))
            control->OnUserChange = [this](TObject*) { Change(); };
        // Data is fetched only for an object that has a name and is not loaded yet, so repeating
        // the initialisation does not fetch it again. An image asks OnHTMLBitmapRequest first if
        // that is set, then the stream handler; the disk is used only when neither applies.
        if (!obj->DataLoaded && !obj->StreamName.empty()) {
            auto* image = dynamic_cast<TWPOImageObject*>(obj);
            auto askHandler = [&] {
                if (!OnTextObjectLoadStreamEvent || obj->LoadGuard) return;
                // The handler may itself cause this object to be initialised again; the guard
                // makes the inner request return at once instead of recursing.
                TFlagGuard guard(obj->LoadGuard);
                OnTextObjectLoadStreamEvent(obj, obj->StreamName, wpoInit, obj->DataLoaded);
            };
            if (!OnHTMLBitmapRequest || !image) {
                if (!OnTextObjectLoadStreamEvent) {
                    // A relative name belongs to the document's directory before the working one.
                    const std::string& name = obj->StreamName;
                    const std::string base = FRtfText->HTMLFilePath;
                    std::string file;
                    if (!name.empty() && name[0] == '/') file = name;
                    else if (!base.empty() && FileExists(joinPath(base, name))) file = joinPath(base, name);
                    else file = name;
                    // Set before the file is looked for and also when it does not exist, so a
                    // missing file is not searched for on each initialisation.
                    obj->DataLoaded = true;
                    if (FileExists(file)) obj->LoadFromFile(file);
                } else {
                    askHandler();
                }
            } else {
                TGraphic* graphic = nullptr;
                OnHTMLBitmapRequest(this, obj->StreamName, graphic);
                // The handler gives the graphic away, and it is freed at the end of this block,
                // also when the exception below is thrown. SetPicture must therefore not depend on
                // it afterwards.
                std::unique_ptr<TGraphic> owned(graphic);
                if (owned) {
                    if (dynamic_cast<TBitmap*>(owned.get()) || dynamic_cast<TMetafile*>(owned.get())) {
                        image->SetPicture(owned.get());
                        image->TakeNaturalSizeIfUnsized();
                        obj->DataLoaded = true;
                    } else {
                        throw Exception(WPLoadStr(56032));
                    }
                }
                if (!obj->DataLoaded) askHandler();
            }
        }
    }
    if (OnTextObjectCheckProperties) {
        if (auto* obj = dynamic_cast<TWPObject*>(Obj)) OnTextObjectCheckProperties(obj, CallAgain);
    }
}

namespace {

// The record of the object that is sender or whose window control is sender.
PTTextObj recordOfSender(TWPRTFTextInput* t, TObject* sender) {
    // Events can come from the object or from the window control it owns, so both are compared.
    // The first match is taken; null tells the callers to drop the event.
    for (PTTextObj r = t->FirstTextObj; r; r = r->Next)
        if (r->Obj && (static_cast<TObject*>(r->Obj) == sender || static_cast<TObject*>(r->Obj->GetControl()) == sender))
            return r;
    return nullptr;
}

}  // namespace

void TWPCustomRtfEdit::DoTextObjectMouseMove(TObject* Sender, TShiftState Shift, int X, int Y) {
    if (!OnTextObjectMouseMove) return;
    PTTextObj rec = recordOfSender(FRtfText.get(), Sender);
    if (!rec) return;
    // The sender's coordinates are passed on unchanged, and an exception from the handler is kept
    // from the control that raised the event. The other mouse events below work the same way.
    try {
        OnTextObjectMouseMove(this, rec, rec->Obj, mbLeft, Shift, X, Y);
    } catch (...) {
    }
}

void TWPCustomRtfEdit::DoTextObjectMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (!OnTextObjectMouseDown) return;
    PTTextObj rec = recordOfSender(FRtfText.get(), Sender);
    if (!rec) return;
    try {
        OnTextObjectMouseDown(this, rec, rec->Obj, Button, Shift, X, Y);
    } catch (...) {
    }
}

void TWPCustomRtfEdit::DoTextObjectMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (!OnTextObjectMouseUp) return;
    PTTextObj rec = recordOfSender(FRtfText.get(), Sender);
    if (!rec) return;
    try {
        OnTextObjectMouseUp(this, rec, rec->Obj, Button, Shift, X, Y);
    } catch (...) {
    }
}

void TWPCustomRtfEdit::DoTextObjectClick(TObject* Sender) {
    if (!OnTextObjectClick) return;
    PTTextObj rec = recordOfSender(FRtfText.get(), Sender);
    if (!rec) return;
    try {
        bool ignore = true;
        OnTextObjectClick(this, rec, rec->Obj, ignore);
    } catch (...) {
    }
}

// ---------------------------------------------------------------- Qt events

void TWPCustomRtfEdit::mousePressEvent(QMouseEvent* e) {
    GuardedCall([&] {
        const qreal r = DevicePixelRatio();
        const int x = static_cast<int>(e->position().x() * r), y = static_cast<int>(e->position().y() * r);
        // Remembers that the press began in this control; without it the release is not taken for
        // a click.
        FPressInClient = true;
        LastMousePoint = {x, y};
        MouseDown(QtMouseButton(e->button()), QtShiftState(e->modifiers(), e->buttons()), x, y);
    });
    e->accept();
}

void TWPCustomRtfEdit::mouseDoubleClickEvent(QMouseEvent* e) {
    GuardedCall([&] {
        const qreal r = DevicePixelRatio();
        const int x = static_cast<int>(e->position().x() * r), y = static_cast<int>(e->position().y() * r);
        // Has to be set before DblClick, which looks for the object at this point.
        LastMousePoint = {x, y};
        FPressInClient = true;
        DblClick();
        // Qt sends the double click in place of a second press, so the press is carried out here
        // too, marked with ssDouble.
        MouseDown(QtMouseButton(e->button()), QtShiftState(e->modifiers(), e->buttons()) | ssDouble, x, y);
    });
    e->accept();
}

void TWPCustomRtfEdit::mouseMoveEvent(QMouseEvent* e) {
    GuardedCall([&] {
        const qreal r = DevicePixelRatio();
        MouseMove(QtShiftState(e->modifiers(), e->buttons()), static_cast<int>(e->position().x() * r),
                  static_cast<int>(e->position().y() * r));
    });
    e->accept();
}

void TWPCustomRtfEdit::mouseReleaseEvent(QMouseEvent* e) {
    GuardedCall([&] {
        const qreal r = DevicePixelRatio();
        const int x = static_cast<int>(e->position().x() * r), y = static_cast<int>(e->position().y() * r);
        const bool inside = rect().contains(e->position().toPoint());
        // A click needs both press and release inside the control, and the end of a text drag is
        // none. It runs before MouseUp, which clears the drag session this test depends on.
        if (FPressInClient && inside && dragSession.Source != this) Click();
        FPressInClient = false;
        MouseUp(QtMouseButton(e->button()), QtShiftState(e->modifiers(), e->buttons()), x, y);
    });
    e->accept();
}

// ---------------------------------------------------------------- drops from other programs

namespace {

// The order is the preference: dropEvent reads the first of these formats that the data offers.
const char* const ForeignRtf[] = {"text/rtf", "Rich Text Format", "application/rtf"};

// Local files whose extension names a picture class.
std::vector<std::string> pictureFiles(const QMimeData* m) {
    std::vector<std::string> files;
    if (!m->hasUrls()) return files;
    for (const QUrl& u : m->urls()) {
        if (!u.isLocalFile()) continue;
        const std::string path = u.toLocalFile().toStdString();
        if (FileExists(path) && CreateGraphicForExtension(pictureFileExtension(path))) files.push_back(path);
    }
    return files;
}

}  // namespace

// More than a question: it obtains BeforeChange and moves the cursor to the pointer. dropEvent
// relies on that cursor as the place of insertion.
bool TWPCustomRtfEdit::TakesForeignDrop(const QMimeData* m, const QPointF& at) {
    if (!m || !DragAndDropSupport || GetReadOnly()) return false;
    const bool text = m->hasText(), pictures = !pictureFiles(m).empty();
    bool rtf = false;
    for (const char* f : ForeignRtf) rtf = rtf || m->hasFormat(QString::fromLatin1(f));
    if (!(text || pictures || rtf) || !BeforeChange()) return false;
    TWPRTFTextInput* t = FRtfText.get();
    const qreal r = DevicePixelRatio();
    const int X = static_cast<int>(at.x() * r), Y = static_cast<int>(at.y() * r);
    const bool fine = t->ScreenResMode == rm1440;
    // The cursor has to be placed before InCell is asked, because the answer concerns the drop
    // point and not the cursor's old place.
    if (t->FirstPar) t->SetCursorToXY(fine ? t->ScaleToLayout(X) : X, fine ? t->ScaleToLayout(Y) : Y, false, true);
    // A cell takes text and pictures only, and an editor that edits only in cells takes
    // nothing outside them, as a paste does.
    if (!InCell()) return !(FEditOptions & wpNoEditOutsideTable);
    return text || pictures;
}

void TWPCustomRtfEdit::dragEnterEvent(QDragEnterEvent* e) {
    // Stays false if the guarded call does not run to its end, and the drag is then refused.
    bool take = false;
    GuardedCall([&] { take = TakesForeignDrop(e->mimeData(), e->position()); });
    if (take) e->acceptProposedAction();
    else e->ignore();
}

void TWPCustomRtfEdit::dragMoveEvent(QDragMoveEvent* e) {
    bool take = false;
    GuardedCall([&] { take = TakesForeignDrop(e->mimeData(), e->position()); });
    if (take) e->acceptProposedAction();
    else e->ignore();
}

void TWPCustomRtfEdit::dropEvent(QDropEvent* e) {
    GuardedCall([&] {
        const QMimeData* m = e->mimeData();
        // Asked again at the drop itself, since the pointer or the state of the document may have
        // changed after the last move event.
        if (!TakesForeignDrop(m, e->position())) {
            e->ignore();
            return;
        }
        e->acceptProposedAction();
        TWPRTFTextInput* t = FRtfText.get();
        ResetMouseState();
        // The drop goes where it was let go: a selection elsewhere stays as it is.
        HideSelection();
        if (t->SaveForUNDO) t->SaveForUNDO(this);
        t->NewUndoGroup();
        TRestore<std::uint8_t> kind(t->InsertUndoKind, wpuDragDrop);
        t->EnsureLayoutTo(t->CursorPar);
        struct TFinish {
            TWPCustomRtfEdit* e;
            // Runs on each way out, also after a failed read, because part of the data may already
            // be in the text. Exceptions are held back here: one that left a destructor would end
            // the program.
            ~TFinish() {
                try {
                    e->RtfText()->Repaint();
                    e->RtfText()->ShowCursor();
                    e->Change();
                } catch (...) {
                }
            }
        } finish{this};
        auto read = [&](const std::string& cls, const std::string& bytes) {
            auto reader = CreateTextReader(cls);
            if (!reader) throw EClassNotFound(WPLoadStr(56036) + cls);
            TMemoryStream in(bytes);
            t->ReadFromStream(&in, reader.get());
        };
        const bool inCell = InCell();
        for (const char* f : ForeignRtf) {
            const QString name = QString::fromLatin1(f);
            // RTF comes first because it carries the most formatting; in a cell it is passed over,
            // and the drop goes on with pictures or plain text.
            if (inCell || !m->hasFormat(name)) continue;
            const QByteArray data = m->data(name);
            read(WPFormatClasses.RTFReader, std::string(data.constData(), static_cast<std::size_t>(data.size())));
            return;
        }
        if (const std::vector<std::string> files = pictureFiles(m); !files.empty()) {
            // A file that cannot be read does not keep the others out; the first failure is
            // reported after them.
            std::exception_ptr failure;
            for (const std::string& f : files) {
                try {
                    // Pixel formats become bitmaps; metafiles stay what they are.
                    if (std::optional<TBitmap> b = decodePictureFile(f)) {
                        if (!b->Empty()) FObjectEnv->InsertGraphic(&*b);
                        continue;
                    }
                    TPicture p;
                    p.LoadFromFile(f);
                    // Only metafiles are inserted on this path; pixel pictures were handled above.
                    if (p.HoldsMetafile()) FObjectEnv->InsertGraphic(&p);
                } catch (...) {
                    if (!failure) failure = std::current_exception();
                }
            }
            if (failure) std::rethrow_exception(failure);
            return;
        }
        if (!m->hasText()) return;
        std::string text = qStringToCp(m->text());
        // Typed into a cell, as a paste there is; the text reader would build paragraphs
        // that a cell cannot hold.
        if (inCell) {
            // Cut at the first zero byte, as the texts dragged between editors are.
            if (const std::size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
            InputCellText(std::move(text));
        } else {
            read(WPFormatClasses.TextReader, text);
        }
    });
}

// Dropped bytes at the cursor: typed in as text in a table cell, read as RTF elsewhere.
void TWPCustomRtfEdit::InsertDropped(const std::string& bytes, bool cell) {
    // Callers have placed the cursor, laid out the text up to it and set the undo kind. A missing
    // RTF reader is thrown as an exception, by which time a move within one control has already
    // deleted the old text.
    if (cell) {
        InputPastedText(bytes);
        return;
    }
    auto reader = CreateTextReader(WPFormatClasses.RTFReader);
    if (!reader) throw EClassNotFound(WPLoadStr(56036) + WPFormatClasses.RTFReader);
    TMemoryStream in(bytes);
    FRtfText->ReadFromStream(&in, reader.get());
}
