// The rich-text component: creation and destruction, the tool links and their refresh, and
// the overrides that keep the tools in step with the text.
#include "editor/WPRich.h"

#include <QMoveEvent>
#include <algorithm>

#include "editor/WPRuler.h"
#include "editor/WPScrollBar.h"
#include "editor/WPSharedDialogs.h"
#include "engine/WPFinder.h"
#include "platform/core/Guard.h"
#include "platform/core/SysUtils.h"
#include "platform/qt/QtServices.h"

TWPCustomRichText::TWPCustomRichText(TComponent* AOwner, QWidget* parent) : TWPCustomRtfEdit(AOwner, parent) {}

void TWPCustomRichText::init() {
    TWPCustomRtfEdit::init();
    FRichFinder = std::make_unique<TWPDialogFinder>();
    FRichFinder->Document = RtfText();
    FRichFinder->Header = &Header();
    FontIndex("Arial");
    SetInserting(true);
}

void TWPCustomRichText::shutdown() {
    // While the whole object is still there: the tools and dialogs let go of it first.
    DetachTools();
    TWPCustomRtfEdit::shutdown();
}

TWPCustomRichText::~TWPCustomRichText() {
    DetachTools();
    if (FRichFinder) {
        FRichFinder->Document = nullptr;
        FRichFinder->Header = nullptr;
    }
    FRichFinder.reset();
}

// ---------------------------------------------------------------- tool links

void TWPCustomRichText::LinkTool(TComponent* tool) {
    if (tool) tool->FreeNotification(this);
}

void TWPCustomRichText::UnlinkTool(TComponent* tool) {
    // The pair may be the tool's own link to this editor as well: only drop it when the
    // tool no longer points here.
    if (tool) RemoveFreeNotification(tool);
}

void TWPCustomRichText::DetachRuler(QPointer<TWPBasicRulerType>& link) {
    TWPBasicRulerType* r = link.data();
    link = nullptr;
    if (!r) return;
    if (auto* cr = dynamic_cast<TWPCustomRuler*>(r); cr && cr->Editor() == this) r->SetEditor(nullptr);
    UnlinkTool(r);
}

void TWPCustomRichText::DetachBar(QPointer<TWPScrollBar>& link) {
    TWPScrollBar* b = link.data();
    link = nullptr;
    if (!b) return;
    if (b->ScrollTarget == this) {
        b->OnScroll = nullptr;
        b->ScrollTarget = nullptr;
    }
    UnlinkTool(b);
}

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
    if (!r) return;
    LinkTool(r);
    r->SetEditor(this);
    r->UpdateScale();
    TWPRTFTextInput* t = RtfText();
    const PTParagraph p = t->CursorPar;
    // A cell's stops are the row's business: the ruler shows none for it.
    Header().RulerTabSet = p && !(p->Flags & parTableCell) ? p->TabSet : 0;
    UpdateRulerOffset();
    if (p) {
        const TParObjectTable* cell = (p->Flags & parTableCell) ? TWPRTFTextPaint::FindParObjectTable(p) : nullptr;
        r->SetIndents(p->IndentFirst, p->IndentLeft, p->IndentRight, cell ? cell->RowId : 0);
    }
}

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
    b->OnScroll = [this](TObject*, TScrollCode code, int& pos) { HorBarScroll(code, pos); };
    b->SetMin(0);
    b->SetMax(1000);
    b->SetPosition(0);
}

void TWPCustomRichText::Notification(TComponent* AComponent, TOperation Operation) {
    TWPCustomRtfEdit::Notification(AComponent, Operation);
    if (Operation != opRemove || !AComponent) return;
    // The tool is still whole here; it only has to be forgotten.
    if (FRuler && static_cast<TComponent*>(FRuler.data()) == AComponent) FRuler = nullptr;
    if (FVertRuler && static_cast<TComponent*>(FVertRuler.data()) == AComponent) FVertRuler = nullptr;
    if (FVerBar && static_cast<TComponent*>(FVerBar.data()) == AComponent) FVerBar = nullptr;
    if (FHorBar && static_cast<TComponent*>(FHorBar.data()) == AComponent) FHorBar = nullptr;
}

void TWPCustomRichText::DetachTools() {
    DetachRuler(FVertRuler);
    DetachRuler(FRuler);
    DetachBar(FVerBar);
    DetachBar(FHorBar);
    UnbindSharedDialogs();
}

// ---------------------------------------------------------------- shared dialogs

void TWPCustomRichText::BindSharedDialogs(bool find, bool replace) {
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
    TWPBasicRulerType* r = FRuler.data();
    TWPRTFTextInput* t = RtfText();
    const PTParagraph p = t->CursorPar;
    if (!r || !p) return;
    LinkTool(r);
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
    if (FRulerRepaint) {
        r->update();
        FRulerRepaint = false;
    } else if (cellChanged) {
        r->repaint();
    }
}

void TWPCustomRichText::UpdateEnvironment() {
    if ((ComponentState() & (csLoading | csDesigning | csDestroying)) || FLoadingText) return;
    RefreshRuler();
    if (TWPBasicRulerType* v = FVertRuler.data()) {
        LinkTool(v);
        v->SetEditor(this);
        v->SetScale(RtfText()->ZoomedScreenPPI);
        if (auto* cr = dynamic_cast<TWPCustomRuler*>(v)) cr->YOffset = 0;
        v->SetXOffset(0);
    }
    BindSharedDialogs(true, true);
    TWPRTFTextInput* t = RtfText();
    if (t->OnUNDOKindChanged) t->OnUNDOKindChanged(this, t->LastUndoKind());
}

void TWPCustomRichText::UpdateRulerOffset() {
    TWPRTFTextInput* t = RtfText();
    if (TWPBasicRulerType* r = FRuler.data()) {
        const std::int64_t rulerLeft = r->mapToGlobal(QPoint(0, 0)).x();
        const std::int64_t editLeft = mapToGlobal(QPoint(0, 0)).x();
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
    if ((ComponentState() & csDesigning) || Focused()) {
        UpdateEnvironment();
        UpdateRulerOffset();
    }
}

void TWPCustomRichText::moveEvent(QMoveEvent* e) {
    TWPCustomRtfEdit::moveEvent(e);
    GuardedCall([&] {
        if ((ComponentState() & csDesigning) || Focused()) {
            UpdateEnvironment();
            UpdateRulerOffset();
        }
    });
}

void TWPCustomRichText::focusInEvent(QFocusEvent* e) {
    TWPCustomRtfEdit::focusInEvent(e);
    GuardedCall([&] {
        if (!(ComponentState() & (csLoading | csDesigning)) && Focused()) UpdateEnvironment();
    });
}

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
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(r < 10001 ? r : r / 100, INT32_MIN, INT32_MAX));
}

void TWPCustomRichText::UpdateHorzScrollBar() {
    if (HandleAllocated()) TWPCustomRtfEdit::UpdateHorzScrollBar();
    TWPScrollBar* b = FHorBar.data();
    if (!b) return;
    const std::int32_t range = HorzRange();
    if (range < 0) return;
    TWPRTFTextInput* t = RtfText();
    b->SetMax(range);
    b->SetSmallChange(16);
    b->SetLargeChange(std::clamp(t->ScreenWidth, 0, 0xFFFF));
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
    b->SetLargeChange(std::max(1, divided ? t->ScreenHeight / 100 : t->ScreenHeight));
    b->SetPosition(static_cast<int>(std::min<std::int64_t>(divided ? pos / 100 : pos, range)));
    b->update();
}

void TWPCustomRichText::VerBarScroll(TScrollCode code, int pos) {
    if (code > scEndScroll) return;
    TWPRTFTextInput* t = RtfText();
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
    const std::int64_t p = range < 1 ? 0 : mulDiv64(static_cast<std::int64_t>(t->WrapWidth) - t->LayoutWidth, pos, range);
    t->HScroll(code, static_cast<int>(std::clamp<std::int64_t>(p, INT32_MIN, INT32_MAX)));
}

void TWPCustomRichText::ToolActivate(TObject*, TWpSelNr& Typ) {
    if (!Focused() && Visible() && isEnabled()) setFocus(Qt::OtherFocusReason);
    if (Focused()) {
        Typ = 0;
        RtfText()->ShowCursor();
    }
}

void TWPCustomRichText::SetTabsFromRuler(TWPBasicRulerType*, bool Remove, TTabSet Tabs) {
    if (!Focused() && Visible() && isEnabled()) setFocus(Qt::OtherFocusReason);
    if (!Focused() || !BeforeChange()) return;
    RtfText()->ChangeParTabs(Tabs, Remove);
    ShowCursor();
    Change();
}

void TWPCustomRichText::RulerSetIndents(bool OnlyVisible, std::int32_t First, std::int32_t Left, std::int32_t Right) {
    RtfText()->SetIndents(OnlyVisible, First, Left, Right);
}

void TWPCustomRichText::RulerApplyToTableCells(bool NoReformat, std::int32_t Left, std::int32_t Right) {
    RtfText()->ApplyRulerToTableCells(NoReformat, Left, Right);
}

void TWPCustomRichText::RulerRepaintText() { RtfText()->Repaint(); }

void TWPCustomRichText::LoadFromStream(TStream& Stream, const std::string& format) {
    {
        TFlagGuard loading(FLoadingText);
        TWPCustomRtfEdit::LoadFromStream(Stream, format);
    }
    if (Focused()) UpdateEnvironment();
    Change();
}

void TWPCustomRichText::SetPageLayout(std::int32_t Left, std::int32_t Right, std::int32_t Top, std::int32_t Bottom,
                                      std::int32_t PageWidth, std::int32_t PageHeight) {
    TWPRTFTextInput* t = RtfText();
    {
        TFlagGuard lock(t->PaintSuppressed);
        TWPCustomRtfEdit::SetPageLayout(Left, Right, Top, Bottom, PageWidth, PageHeight);
        if (FRuler) FRuler->update();
        if (FVertRuler) FVertRuler->update();
    }
    t->CalcLayout(0);
    t->Repaint();
    Change();
}

bool TWPCustomRichText::BeforeChange() { return TWPCustomRtfEdit::BeforeChange(); }

void TWPCustomRichText::Change() {
    ++FChangeCount;
    TWPCustomRtfEdit::Change();
}
