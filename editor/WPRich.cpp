// The rich-text component: creation and destruction, the tool links and their refresh, and
// the overrides that keep the tools in step with the text.
#include "editor/WPRich.h"

#include <QHideEvent>
#include <QMoveEvent>
#include <QShowEvent>
#include <algorithm>

#include "editor/WPPrTab1.h"
#include "editor/WPRuler.h"
#include "editor/WPScrollBar.h"
#include "editor/WPSharedDialogs.h"
#include "engine/WPFinder.h"
#include "platform/core/Guard.h"
#include "platform/core/SysUtils.h"
#include "platform/qt/QtServices.h"

// Asks every tool to tell it when the tool goes, and passes that on to the editor. Its
// links are its own: a tool that drops its link to the editor keeps this one.
class TWPCustomRichText::TToolWatch : public TComponent {
public:
    explicit TToolWatch(TComponent* AOwner, TWPCustomRichText* editor) : TComponent(AOwner), FEditor(editor) {}
    std::string ClassName() const override { return "TToolWatch"; }

protected:
    // Reached when a component registered through LinkTool goes. FEditor is a plain pointer, valid
    // because the editor's destructor deletes the watch.
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (Operation == opRemove && AComponent && FEditor) FEditor->ToolRemoved(AComponent);
    }

private:
    TWPCustomRichText* FEditor;
};

TWPCustomRichText::TWPCustomRichText(TComponent* AOwner, QWidget* parent) : TWPCustomRtfEdit(AOwner, parent) {}

// The base comes first, since the finder, the attribute state and the callbacks below take the
// engine and the header. Before this has run, LinkTool and UnlinkTool do nothing for lack of a
// watch.
void TWPCustomRichText::init() {
    TWPCustomRtfEdit::init();
    // Made without an owner, because FWatch deletes it; an owner would delete it a second time.
    FWatch.reset(TComponent::Create<TToolWatch>(nullptr, this));
    FRichFinder = std::make_unique<TWPDialogFinder>();
    FRichFinder->Document = RtfText();
    FRichFinder->Header = &Header();
    TWPRTFTextInput* t = RtfText();
    FAttrState.Engine = t;
    FAttrState.Component = this;
    // These handlers capture this, so the destructor has to clear them while the engine can still
    // be reached.
    t->OnParAttrChanged = [this](TObject* s) { FAttrState.UpdateParagraph(s); };
    t->OnCharAttrChanged = [this](TObject* s) { FAttrState.UpdateCharacter(s); };
    t->OnRulerOffset = [this](TObject* s, int offset) { FAttrState.UpdateRuler(s, offset); };
    FontIndex("Arial");
    SetInserting(true);
}

void TWPCustomRichText::shutdown() {
    // While the whole object is still there: the tools and dialogs let go of it first.
    DetachTools();
    TWPCustomRtfEdit::shutdown();
}

TWPCustomRichText::~TWPCustomRichText() {
    // Covers an object destroyed without shutdown; after a shutdown that left the links empty it
    // does nothing. It must come before FWatch is reset, because UnlinkTool needs the watch.
    DetachTools();
    FAttrState.Component = nullptr;
    FAttrState.Engine = nullptr;
    if (TWPRTFTextInput* t = RtfText()) {
        t->OnParAttrChanged = nullptr;
        t->OnCharAttrChanged = nullptr;
        t->OnRulerOffset = nullptr;
    }
    FWatch.reset();
    if (FRichFinder) {
        FRichFinder->Document = nullptr;
        FRichFinder->Header = nullptr;
    }
    FRichFinder.reset();
}

// ---------------------------------------------------------------- tool links

void TWPCustomRichText::LinkTool(TComponent* tool) {
    // Accepts null, and does nothing before init has made the watch.
    if (tool && FWatch) tool->FreeNotification(FWatch.get());
}

// The caller must clear its own link first. Otherwise the tool would still count as linked and its
// watch would stay.
void TWPCustomRichText::UnlinkTool(TComponent* tool) {
    if (!tool || !FWatch) return;
    // One tool may fill two links (the same bar for both directions): the watch stays
    // while any link still holds it.
    const bool stillLinked = static_cast<TComponent*>(FRuler.data()) == tool ||
                             static_cast<TComponent*>(FVertRuler.data()) == tool ||
                             static_cast<TComponent*>(FVerBar.data()) == tool ||
                             static_cast<TComponent*>(FHorBar.data()) == tool || FToolBar == tool;
    if (!stillLinked) FWatch->RemoveFreeNotification(tool);
}

void TWPCustomRichText::ToolRemoved(TComponent* tool) {
    // The tool is still whole here; it only has to be forgotten, here and in the attribute
    // state, so that no later refresh reaches it.
    if (FToolBar == tool) FToolBar = nullptr;
    if (FAttrState.ToolBar && static_cast<TComponent*>(FAttrState.ToolBar) == tool) FAttrState.ToolBar = nullptr;
    if (FAttrState.Ruler && static_cast<TComponent*>(FAttrState.Ruler) == tool) FAttrState.Ruler = nullptr;
    // The links are tested one after the other without else, because the same tool may stand in
    // several of them.
    if (static_cast<TComponent*>(FRuler.data()) == tool) FRuler = nullptr;
    if (static_cast<TComponent*>(FVertRuler.data()) == tool) FVertRuler = nullptr;
    if (static_cast<TComponent*>(FVerBar.data()) == tool) FVerBar = nullptr;
    if (static_cast<TComponent*>(FHorBar.data()) == tool) FHorBar = nullptr;
}

// The links are cleared before the bar is called, so that code reached from those calls finds this
// editor without a bar, and so that UnlinkTool does not count the old link.
void TWPCustomRichText::DetachToolBar() {
    TWPCustomToolCtrl* t = FToolBar;
    FToolBar = nullptr;
    FAttrState.ToolBar = nullptr;
    if (!t) return;
    // A bar shared by several editors may have moved on to another one; its target and colour
    // table are then left as they are.
    if (t->UpdateObject() == this) {
        t->SetUpdateObject(nullptr);
        t->SetColorTable(nullptr);
    }
    UnlinkTool(t);
}

void TWPCustomRichText::SetWPToolBar(TWPCustomToolCtrl* t) {
    // Setting the same bar again does not take it back from another editor; UpdateEnvironment does
    // that.
    if (t == FToolBar) return;
    DetachToolBar();
    FToolBar = t;
    FAttrState.ToolBar = t;
    if (!t) return;
    LinkTool(t);
    t->SetUpdateObject(this);
    // The colours go with the editor: a table left from the editor shown before would be
    // offered for this text, and would dangle once that editor is gone.
    t->SetColorTable(&Header().Colors);
}

// link refers to the member itself, so the pointer is copied out before the member is cleared.
// Clearing it first also lets UnlinkTool see whether the other ruler link still holds the same
// ruler.
void TWPCustomRichText::DetachRuler(QPointer<TWPBasicRulerType>& link) {
    TWPBasicRulerType* r = link.data();
    link = nullptr;
    if (!r) return;
    if (FAttrState.Ruler == r) FAttrState.Ruler = nullptr;
    // The ruler is told to let go when it still shows this editor. A ruler that has been handed to
    // another editor keeps that one.
    if (auto* cr = dynamic_cast<TWPCustomRuler*>(r); cr && cr->Editor() == this) r->SetEditor(nullptr);
    UnlinkTool(r);
}

void TWPCustomRichText::DetachBar(QPointer<TWPScrollBar>& link) {
    TWPScrollBar* b = link.data();
    link = nullptr;
    if (!b) return;
    // ScrollTarget tells who bound the bar. The handler captures this editor, so it is cleared
    // together with the target, but not when another editor has since put its own there.
    if (b->ScrollTarget == this) {
        b->OnScroll = nullptr;
        b->ScrollTarget = nullptr;
    }
    UnlinkTool(b);
}

// Makes the link alone; scale and offsets follow with the next UpdateEnvironment.
void TWPCustomRichText::SetWPVertRuler(TWPBasicRulerType* r) {
    if (r == FVertRuler.data()) return;
    DetachRuler(FVertRuler);
    FVertRuler = r;
    if (!r) return;
    LinkTool(r);
    r->SetEditor(this);
}

void TWPCustomRichText::SetWPRuler(TWPBasicRulerType* r) {
    if (r == FRuler.data()) return;
    DetachRuler(FRuler);
    FRuler = r;
    FAttrState.Ruler = r;
    if (!r) return;
    LinkTool(r);
    r->SetEditor(this);
    r->UpdateScale();
    TWPRTFTextInput* t = RtfText();
    const PTParagraph p = t->CursorPar;
    // A cell's stops are the row's business: the ruler shows none for it.
    Header().RulerTabSet = p && !(p->Flags & parTableCell) ? p->TabSet : 0;
    // Must follow SetEditor: ShownOn skips a ruler that still names another editor, and the offset
    // would not be set.
    UpdateRulerOffset();
    if (p) {
        // A cell paragraph without a table object gives row id 0, the same as text outside a
        // table.
        const TParObjectTable* cell = (p->Flags & parTableCell) ? TWPRTFTextPaint::FindParObjectTable(p) : nullptr;
        r->SetIndents(p->IndentFirst, p->IndentLeft, p->IndentRight, cell ? cell->RowId : 0);
    }
}

// Moves the link to the new bar; null just removes the old one. The range of 0 to 1000 is a start
// value, which UpdateVertScrollBar replaces once the text is at least as high as the window.
void TWPCustomRichText::SetExternVerScrollBar(TWPScrollBar* b) {
    if (b == FVerBar.data()) return;
    DetachBar(FVerBar);
    FVerBar = b;
    if (!b) return;
    LinkTool(b);
    b->ScrollTarget = this;
    b->OnScroll = [this](TObject*, TScrollCode code, int& pos) { VerBarScroll(code, pos); };
    b->SetMin(0);
    b->SetMax(1000);
    b->SetPosition(0);
}

void TWPCustomRichText::SetExternHorScrollBar(TWPScrollBar* b) {
    if (b == FHorBar.data()) return;
    DetachBar(FHorBar);
    FHorBar = b;
    if (!b) return;
    LinkTool(b);
    b->ScrollTarget = this;
    // HorBarScroll takes the position by value, so the bar's own pos is not altered by the
    // handler.
    b->OnScroll = [this](TObject*, TScrollCode code, int& pos) { HorBarScroll(code, pos); };
    b->SetMin(0);
    b->SetMax(1000);
    b->SetPosition(0);
}

// A second path to ToolRemoved beside the watch. Being told twice does no harm, because
// ToolRemoved just compares pointers and clears those that match.
void TWPCustomRichText::Notification(TComponent* AComponent, TOperation Operation) {
    TWPCustomRtfEdit::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent) ToolRemoved(AComponent);
}

// Can be called repeatedly: an empty link makes its step return early, and the dialogs are
// released if they are still bound to this editor.
void TWPCustomRichText::DetachTools() {
    DetachRuler(FVertRuler);
    DetachRuler(FRuler);
    DetachToolBar();
    DetachBar(FVerBar);
    DetachBar(FHorBar);
    UnbindSharedDialogs();
}

// ---------------------------------------------------------------- shared dialogs

void TWPCustomRichText::BindSharedDialogs(bool find, bool replace) {
    // The editor that binds last gets the dialogs, since its handlers replace the former ones. The
    // BoundTo marks record that, so an editor that goes later does not cut off its successor.
    // Without created dialogs nothing happens.
    TWPSharedDialogs* d = WPSharedDialogs();
    if (!d) return;
    if (find && d->Find) {
        d->Find->OnFind = [this](TObject* s) { FindDialogFind(s); };
        d->Find->OnClose = [this](TObject* s) { PerformLButtonUp(s); };
        d->FindBoundTo = this;
    }
    if (replace && d->Replace) {
        d->Replace->OnFind = [this](TObject* s) { FindDialogFind(s); };
        d->Replace->OnReplace = [this](TObject* s) { ReplaceDialogReplace(s); };
        d->Replace->OnClose = [this](TObject* s) { PerformLButtonUp(s); };
        d->ReplaceBoundTo = this;
    }
}

void TWPCustomRichText::UnbindSharedDialogs() {
    TWPSharedDialogs* d = WPSharedDialogs();
    if (!d) return;
    // The mark is tested for find and replace separately, because they can be bound to different
    // editors.
    if (d->Find && d->FindBoundTo == this) {
        d->Find->OnFind = nullptr;
        d->Find->OnClose = nullptr;
        d->FindBoundTo = nullptr;
    }
    if (d->Replace && d->ReplaceBoundTo == this) {
        d->Replace->OnFind = nullptr;
        d->Replace->OnReplace = nullptr;
        d->Replace->OnClose = nullptr;
        d->ReplaceBoundTo = nullptr;
    }
}

// ---------------------------------------------------------------- refresh

void TWPCustomRichText::RefreshRuler() {
    // Brings the ruler up to date with the cursor paragraph: link, tab stops, cell, offset, scale,
    // indents and then the attribute state. Without a ruler or a cursor paragraph nothing is
    // touched.
    TWPBasicRulerType* r = FRuler.data();
    TWPRTFTextInput* t = RtfText();
    const PTParagraph p = t->CursorPar;
    if (!r || !p) return;
    LinkTool(r);
    // Repeated on each refresh, because hideEvent or another editor may have taken the ruler.
    // UpdateRulerOffset below depends on it.
    r->SetEditor(this);
    const bool inCell = (p->Flags & parTableCell) != 0;
    Header().RulerTabSet = inCell ? 0 : p->TabSet;
    bool cellChanged = false;
    if (auto* cr = dynamic_cast<TWPCustomRuler*>(r)) {
        // Outside tables the cell is the text column: its left is the paint origin.
        std::int32_t x = 0, w = 0;
        t->CellRect(nullptr, x, w);
        cr->TextAreaLeft = x;
        cr->TextAreaWidth = w;
        if (inCell) t->CellRect(p, x, w);
        // Compared with the cell of the previous refresh, so that moving the cursor within one
        // cell does not force a repaint.
        cellChanged = x != FCellX || w != FCellW;
        FCellX = x;
        FCellW = w;
        cr->CellAreaLeft = x;
        cr->CellAreaWidth = w;
    }
    UpdateRulerOffset();
    r->SetScale(t->ZoomedScreenPPI);
    const TParObjectTable* cell = inCell ? TWPRTFTextPaint::FindParObjectTable(p) : nullptr;
    r->SetIndents(p->IndentFirst, p->IndentLeft, p->IndentRight, cell ? cell->RowId : 0);
    FAttrState.Ruler = r;
    FAttrState.UpdateParagraph(this);
    // A requested repaint is queued with update and also covers a changed cell. A cell change
    // alone is painted at once with repaint, so the markers do not lag behind the cursor.
    if (FRulerRepaint) {
        r->update();
        FRulerRepaint = false;
    } else if (cellChanged) {
        r->repaint();
    }
}

void TWPCustomRichText::UpdateEnvironment() {
    // While loading, designing or being destroyed the editor leaves the tools alone.
    // LoadFromStream therefore makes its own call after its loading flag is down.
    if ((ComponentState() & (csLoading | csDesigning | csDestroying)) || FLoadingText) return;
    RefreshRuler();
    if (TWPBasicRulerType* v = FVertRuler.data()) {
        LinkTool(v);
        v->SetEditor(this);
        v->SetScale(RtfText()->ZoomedScreenPPI);
        if (auto* cr = dynamic_cast<TWPCustomRuler*>(v)) cr->YOffset = 0;
        v->SetXOffset(0);
    }
    if (TWPCustomToolCtrl* bar = FToolBar) {
        LinkTool(bar);
        FAttrState.ToolBar = bar;
        bar->SetUpdateObject(this);
        // The member is read again before each later step: if a call above it unlinks the bar, the
        // remaining steps are skipped.
        if (FToolBar) bar->SetColorTable(&Header().Colors);
        if (FToolBar) FAttrState.UpdateCharacter(this);
        if (FToolBar) FAttrState.UpdateParagraph(this);
    }
    // Find and replace now work on this editor, whichever one had them before.
    BindSharedDialogs(true, true);
    TWPRTFTextInput* t = RtfText();
    // Sent even if the kind has not changed, because the listener may still be showing the state
    // of another editor.
    if (t->OnUNDOKindChanged) t->OnUNDOKindChanged(this, t->LastUndoKind());
}

void TWPCustomRichText::UpdateRulerOffset() {
    TWPRTFTextInput* t = RtfText();
    if (TWPBasicRulerType* r = FRuler.data(); r && ShownOn(*r)) {
        const std::int64_t rulerLeft = r->mapToGlobal(QPoint(0, 0)).x();
        const std::int64_t editLeft = mapToGlobal(QPoint(0, 0)).x();
        // Global positions allow for a ruler that does not start at the editor's left edge.
        // Scrolled by -50 pixels, with the ruler at 110, the editor at 100 and XOffset 0, the
        // result is -50 - 10 = -60. The sum is made in 64 bits and clamped, so it cannot wrap.
        const std::int64_t v = static_cast<std::int64_t>(t->ScaleToScreen(t->HorzScroll)) - (rulerLeft - editLeft) + t->XOffset;
        r->SetXOffset(static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)));
    }
    if (TWPBasicRulerType* v = FVertRuler.data()) {
        if (auto* cr = dynamic_cast<TWPCustomRuler*>(v)) cr->YOffset = 0;
        v->SetXOffset(0);
    }
}

// ---------------------------------------------------------------- overrides

void TWPCustomRichText::SetWordWrap(bool value) {
    // Compared before the base call, after which the property may already hold the new value.
    // SetZooming and SetResizing do the same.
    const bool differs = value != WordWrap();
    TWPCustomRtfEdit::SetWordWrap(value);
    if (differs && FRuler) FRuler->update();
}

void TWPCustomRichText::SetZooming(std::int32_t value) {
    const bool differs = value != Zooming();
    TWPCustomRtfEdit::SetZooming(value);
    if (!differs) return;
    UpdateEnvironment();
    if (FRuler) FRuler->update();
    if (FVertRuler) FVertRuler->update();
}

void TWPCustomRichText::SetResizing(std::int32_t value) {
    const bool differs = value != Resizing();
    TWPCustomRtfEdit::SetResizing(value);
    if (differs) UpdateEnvironment();
}

void TWPCustomRichText::UpdateTextAreaSize() {
    TWPCustomRtfEdit::UpdateTextAreaSize();
    // Without the focus an editor must not take the tools: resizing a second editor would pull
    // them away from the one in use.
    if ((ComponentState() & csDesigning) || Focused()) {
        UpdateEnvironment();
        // Called separately because UpdateEnvironment returns at once in the designer and would
        // leave the offset unset.
        UpdateRulerOffset();
    }
}

void TWPCustomRichText::moveEvent(QMoveEvent* e) {
    TWPCustomRtfEdit::moveEvent(e);
    GuardedCall([&] {
        // The ruler offset depends on the distance between ruler and editor, so a move changes it
        // even though the text stays the same.
        if ((ComponentState() & csDesigning) || Focused()) {
            UpdateEnvironment();
            UpdateRulerOffset();
        }
    });
}

// A hidden editor lets go of the tools that show it: their commands would change a text no
// one sees. The focus, or being shown with it, brings it back to them. A window minimised
// (a spontaneous hide) keeps them.
void TWPCustomRichText::hideEvent(QHideEvent* e) {
    TWPCustomRtfEdit::hideEvent(e);
    if (e->spontaneous()) return;
    GuardedCall([&] {
        // Tools that already serve another editor are left alone. The editor's own links stay in
        // place, unlike in DetachTools, and through them UpdateEnvironment can take the tools
        // back.
        if (TWPCustomToolCtrl* t = FToolBar; t && t->UpdateObject() == this) {
            t->SetUpdateObject(nullptr);
            t->SetColorTable(nullptr);
        }
        // An empty link fails the dynamic_cast and drops out of the loop without a test of its
        // own.
        for (TWPBasicRulerType* r : {FRuler.data(), FVertRuler.data()})
            if (auto* cr = dynamic_cast<TWPCustomRuler*>(r); cr && cr->Editor() == this)
                r->SetEditor(static_cast<TComponent*>(nullptr));
    });
}

// Hidden, the editor may have kept the focus (nothing else took it): shown again it gets no
// focus event, so it takes the tools back here.
void TWPCustomRichText::showEvent(QShowEvent* e) {
    TWPCustomRtfEdit::showEvent(e);
    if (e->spontaneous()) return;
    GuardedCall([&] {
        if (!(ComponentState() & (csLoading | csDesigning)) && Focused()) {
            UpdateEnvironment();
            // Must follow UpdateEnvironment: DoEditState passes the state on to the bar if the bar
            // shows this editor.
            UpdateEditState();
        }
    });
}

void TWPCustomRichText::focusInEvent(QFocusEvent* e) {
    TWPCustomRtfEdit::focusInEvent(e);
    GuardedCall([&] {
        // The focus is asked for again because the base handler has run in between.
        if (!(ComponentState() & (csLoading | csDesigning)) && Focused()) {
            UpdateEnvironment();
            // The edit icons were told before the bar came to this editor.
            UpdateEditState();
        }
    });
}

// The pixels by which the text is wider than the window, negative when it fits. A scaled width of
// 800 with an origin of 10 and a window of 600 gives 210.
std::int32_t TWPCustomRichText::HorzRange() const {
    const TWPRTFTextInput* t = RtfText();
    const std::int64_t r = static_cast<std::int64_t>(t->ScaleToScreen(t->WrapWidth)) + t->OriginX - t->ScreenWidth;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(r, INT32_MIN, INT32_MAX));
}

std::int32_t TWPCustomRichText::VertRange() const {
    const TWPRTFTextInput* t = RtfText();
    std::int64_t h = t->TextHeightScreen;
    if (t->Zooming != 100) h = mulDiv64(h, t->Zooming, 100);
    const std::int64_t r = static_cast<std::int64_t>(t->OriginY) + h - t->ScreenHeight;
    // Up to 10000 the range is in pixels, above that in hundreds of pixels. A height of 20000 at
    // zoom 150 is 30000; with origin 0 and a window of 600 that leaves 29400, so the range is 294.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(r < 10001 ? r : r / 100, INT32_MIN, INT32_MAX));
}

void TWPCustomRichText::UpdateHorzScrollBar() {
    // The base call needs a window handle; the external bar below is updated without one.
    if (HandleAllocated()) TWPCustomRtfEdit::UpdateHorzScrollBar();
    TWPScrollBar* b = FHorBar.data();
    if (!b) return;
    const std::int32_t range = HorzRange();
    // The text fits the window, so the bar keeps the values it had.
    if (range < 0) return;
    TWPRTFTextInput* t = RtfText();
    b->SetMax(range);
    b->SetSmallChange(16);
    b->SetLargeChange(std::clamp(t->ScreenWidth, 0, 0xFFFF));
    // HorzScroll is negative when the text is scrolled to the right, so the sign is turned for the
    // bar. The new maximum is set before the position, which is limited to it.
    b->SetPosition(std::min(range, t->ScaleToScreen(-t->HorzScroll)));
    b->update();
}

void TWPCustomRichText::UpdateVertScrollBar() {
    if (HandleAllocated()) TWPCustomRtfEdit::UpdateVertScrollBar();
    TWPScrollBar* b = FVerBar.data();
    if (!b) return;
    const std::int32_t range = VertRange();
    if (range < 0) return;
    TWPRTFTextInput* t = RtfText();
    const bool divided = static_cast<std::int64_t>(t->OriginY) + t->TextHeightScreen - t->ScreenHeight >= 10001;
    const std::int64_t pos = static_cast<std::int64_t>(t->ScaleToScreen(t->VertScroll)) + t->OriginY;
    b->SetMax(range);
    b->SetSmallChange(divided ? 1 : 16);
    // A window lower than 100 pixels would give a page step of 0 after the division, hence the
    // minimum of 1.
    b->SetLargeChange(std::max(1, divided ? t->ScreenHeight / 100 : t->ScreenHeight));
    b->SetPosition(static_cast<int>(std::min<std::int64_t>(divided ? pos / 100 : pos, range)));
    b->update();
}

void TWPCustomRichText::VerBarScroll(TScrollCode code, int pos) {
    if (code > scEndScroll) return;
    TWPRTFTextInput* t = RtfText();
    // The bar's maximum comes from the same VertRange, so pos divided by range is a plain
    // fraction, whether in pixels or in hundreds. A text of 30000 units, a window of 6000, range
    // 240 and position 60 give 24000 * 60 / 240 = 6000.
    const std::int32_t range = VertRange();
    // A short text has no range: position 0, never a division by it; the product of a long
    // twips text does not fit 32 bits.
    const std::int64_t p = range < 1 ? 0 : mulDiv64(static_cast<std::int64_t>(t->TextHeight) - t->LayoutHeight, pos, range);
    t->VScroll(code, static_cast<int>(std::clamp<std::int64_t>(p, INT32_MIN, INT32_MAX)));
}

void TWPCustomRichText::HorBarScroll(TScrollCode code, int pos) {
    if (code > scEndScroll) return;
    TWPRTFTextInput* t = RtfText();
    const std::int32_t range = HorzRange();
    // The same proportion across: a wrap width of 12000, a window of 9000, range 200 and position
    // 50 give 3000 * 50 / 200 = 750.
    const std::int64_t p = range < 1 ? 0 : mulDiv64(static_cast<std::int64_t>(t->WrapWidth) - t->LayoutWidth, pos, range);
    t->HScroll(code, static_cast<int>(std::clamp<std::int64_t>(p, INT32_MIN, INT32_MAX)));
}

// Brings the focus here before a tool's command is carried out. setFocus may fail, for instance in
// an inactive window, so the focus is tested again; without it Typ keeps the caller's value.
void TWPCustomRichText::ToolActivate(TObject*, TWpSelNr& Typ) {
    if (!Focused() && Visible() && isEnabled()) setFocus(Qt::OtherFocusReason);
    if (Focused()) {
        Typ = 0;
        RtfText()->ShowCursor();
    }
}

void TWPCustomRichText::SetTabsFromRuler(TWPBasicRulerType*, bool Remove, TTabSet Tabs) {
    // Taking the focus also runs focusInEvent, which ties the tools to this editor. If the focus
    // does not come or BeforeChange refuses, the tab stops stay as they are.
    if (!Focused() && Visible() && isEnabled()) setFocus(Qt::OtherFocusReason);
    if (!Focused() || !BeforeChange()) return;
    RtfText()->ChangeParTabs(Tabs, Remove);
    ShowCursor();
    Change();
}

void TWPCustomRichText::RulerSetIndents(bool OnlyVisible, std::int32_t First, std::int32_t Left, std::int32_t Right) {
    // Runs without BeforeChange and Change, unlike SetTabsFromRuler, so this call by itself gives
    // no change notice.
    RtfText()->SetIndents(OnlyVisible, First, Left, Right);
}

void TWPCustomRichText::RulerApplyToTableCells(bool NoReformat, std::int32_t Left, std::int32_t Right) {
    RtfText()->ApplyRulerToTableCells(NoReformat, Left, Right);
    // The row moved under the cursor: the caret and the ruler's cell follow it.
    RtfText()->ShowCursor();
}

void TWPCustomRichText::RulerRepaintText() { RtfText()->Repaint(); }

void TWPCustomRichText::LoadFromStream(TStream& Stream, const std::string& format) {
    {
        // Keeps UpdateEnvironment quiet and SetModeLoading true during the load. The block ends
        // before the refresh below, which would otherwise return at once.
        TFlagGuard loading(FLoadingText);
        TWPCustomRtfEdit::LoadFromStream(Stream, format);
    }
    if (Focused()) UpdateEnvironment();
    Change();
}

void TWPCustomRichText::SetPageLayout(std::int32_t Left, std::int32_t Right, std::int32_t Top, std::int32_t Bottom,
                                      std::int32_t PageWidth, std::int32_t PageHeight) {
    TWPRTFTextInput* t = RtfText();
    bool applied;
    {
        // Holds back painting while margins and page size are being applied. The ruler updates are
        // merely queued by Qt and are drawn later.
        TFlagGuard lock(t->PaintSuppressed);
        applied = ApplyPageLayout(Left, Right, Top, Bottom, PageWidth, PageHeight);
        if (FRuler) FRuler->update();
        if (FVertRuler) FVertRuler->update();
    }
    if (!applied) return;   // refused (read-only): nothing changed, no change notice
    // Done after the lock has gone, so that the repaint is not suppressed, and with the layout
    // first, so that it draws the new lines.
    t->CalcLayout(0);
    t->Repaint();
    Change();
}

bool TWPCustomRichText::BeforeChange() { return TWPCustomRtfEdit::BeforeChange(); }

void TWPCustomRichText::Change() {
    // Raised before the base call, so that a handler called from there already sees the new count.
    ++FChangeCount;
    TWPCustomRtfEdit::Change();
}

// ---------------------------------------------------------------- the toolbar protocol

void TWPCustomRichText::DoToolbarIconSelection(TObject* Sender, TWpSelNr& Typ, const std::string& str, int group,
                                               int num, int index) {
    ToolbarIconSelection(*this, Sender, Typ, str, group, num, index);
}

void TWPCustomRichText::DoToolbarSelection(TObject* Sender, TWpSelNr& Typ, const std::string& str, int num) {
    ToolbarSelection(*this, Sender, Typ, str, num);
}

void TWPCustomRichText::DoEditState(TObject* Sender, bool selectionMarked, bool clipboardNotEmpty) {
    TWPCustomRtfEdit::DoEditState(Sender, selectionMarked, clipboardNotEmpty);
    // A bar shared by several editors tells about the one it shows.
    if (FToolBar && FToolBar->UpdateObject() == this) ToolbarEditState(*this, selectionMarked, clipboardNotEmpty);
}

bool TWPCustomRichText::StartSpellCheck() {
    // The answer tells whether a handler is installed, not how the spell check went.
    if (!OnStartSpellCheck) return false;
    OnStartSpellCheck(this);
    return true;
}

void TWPCustomRichText::ExecuteTableSelect(TObject* Sender) {
    // The form drops below the control that asked (the toolbar), else below the editor.
    QWidget* anchor = this;
    // A null sender, or one without a widget, leaves the editor as the anchor. The call below
    // needs the leading :: because this method hides the free functions of the same name.
    if (auto* c = dynamic_cast<TQtWindowControl*>(Sender); c && c->Widget()) anchor = c->Widget();
    ::ExecuteTableSelect(this, anchor, static_cast<TWPCustomRtfEdit*>(this));
}

void TWPCustomRichText::RepaintRuler() {
    // Painted at once, not queued as with update.
    if (FRuler) FRuler->repaint();
}

bool TWPCustomRichText::ShownOn(const TWPCustomToolCtrl& bar) const { return bar.UpdateObject() == this; }

bool TWPCustomRichText::ShownOn(const TWPBasicRulerType& ruler) const {
    // A ruler of another kind has no editor to ask for and counts as shown here. The cast on the
    // other side picks the editor's ruler interface, the base that Editor() is compared with.
    const auto* r = dynamic_cast<const TWPCustomRuler*>(&ruler);
    return !r || r->Editor() == static_cast<const TWPRulerEditor*>(this);
}

bool TWPCustomRichText::SetModeLoading() const {
    // Covers both ways of loading: a stream read by LoadFromStream and the component's own loading
    // state.
    return FLoadingText || (ComponentState() & csLoading) != 0;
}

void TWPCustomRichText::ParagraphAttrChanged(TWPSetModeControl& a) {
    if (OnParagraphAttrChange) OnParagraphAttrChange(this, a);
}

void TWPCustomRichText::CharacterAttrChanged(TWPSetModeControl& a) {
    if (OnCharacterAttrChange) OnCharacterAttrChange(this, a);
}
