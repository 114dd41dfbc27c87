// The edit control's core: creation and destruction of the engine and its companions, the
// callbacks it installs, the change frame, the properties it forwards and the public
// operations on positions, selections and whole texts.
#include "editor/WpWinCtr.h"

#include <algorithm>

#include "editor/WPCaret.h"
#include "engine/WPFinder.h"
#include "engine/WPObjEnv.h"
#include "engine/WPPrint.h"
#include "engine/WPRtfStrings.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Guard.h"
#include "platform/core/Picture.h"
#include "platform/core/Streams.h"
#include "platform/qt/QtWindowSurface.h"

namespace {

// The default edit options; their OR is 0xB2FD.
constexpr TWPEditOptions kDefaultEditOptions =
    wpTableResizing | wpTableColumnResizing | wpObjectMoving | wpObjectResizingWidth | wpObjectResizingHeight |
    wpObjectResizingKeepRatio | wpObjectSelecting | wpSpreadsheetCursorMovement | wpActivateUndo |
    wpActivateUndoHotkey | wpMoveCPOnPageUpDown;
static_assert(kDefaultEditOptions == 0xB2FD);

}  // namespace

// ---------------------------------------------------------------- creation

TWPCustomRtfEdit::TWPCustomRtfEdit(TComponent* AOwner, QWidget* parent) : TWPCustomRtfEditClass(AOwner, parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled);
    setFocusPolicy(Qt::StrongFocus);
    // Moves without a button choose the mouse cursor.
    setMouseTracking(true);
    setAcceptDrops(true);
    WPRegisterEditForDrag(this, true);
    FSavedFont.SetName("");
    FSurface = std::make_unique<TQtWindowSurface>(100, 100, clWindow);
    FSurface->OnDirty = [this](const QRect& r) {
        if (OnRepainted) OnRepainted(r);
        if (FInPaint) return;
        const qreal ratio = DevicePixelRatio();
        update(QRectF(r.x() / ratio, r.y() / ratio, r.width() / ratio, r.height() / ratio).toAlignedRect());
    };
}

void TWPCustomRtfEdit::init() {
    FLimitTextHeight = false;
    FMargins = std::make_unique<TEditorMargins>(this);
    FBackgroundImage = std::make_unique<TPicture>();
    FRtfText = TWPRTFText::Create<TWPRTFTextInput>(this);
    TWPRTFTextInput* t = FRtfText.get();
    t->OnCursorMoved = [this](TObject*) { CursorMoved(); };
    t->OnClearMarkedPars = [this](TObject*) { ClearMarkedParagraphs(true); };
    t->OnPaintMargins = [this](TObject*) { PaintEditorMargins(); };
    FPrinter = std::make_unique<TWPPrinterEngine>();
    FPrinter->Text = t;
    FPrinter->Editor = this;
    FObjectEnv = std::make_unique<TWPObjectEnv>(t, this);
    FObjectEnv->BeforeChange = [this] { return BeforeChange(); };
    FObjectEnv->OnObjectMoved = [this](PTTextObj rec, int dx, int dy, int, int) { TextObjectMoved(rec, dx, dy); };
    t->OnTextObjectCheckProperties = [this](TWPObject* obj, bool& again) { InitializeTextObject(obj, again); };
    TextObjectCursor = crArrow;
    t->Owner = this;
    t->SetOptionFlags(wpoNoCanvas);
    SavedOptionWord = 0;
    t->SetCanvas(&FSurface->Canvas());
    t->ViewVisible = true;
    t->SetScreenResMode(rmNormal);
    if (!(ComponentState() & csDesigning)) InstallEngineCallbacks();
    FCaret = std::make_unique<TCaret>(this);
    FCaret->Engine = t;
    FCaret->SetWidth(1);
    FFinder = std::make_unique<TWPTextFinder>();
    FFinder->Document = t;
    FFinder->Header = &t->Header;
    FStrings = std::make_unique<TWPRtfStrings>(t);

    SetColor(clWindow);
    FCursor = crIBeam;
    HyperLinkCursor = crDefault;
    FBorderStyle = bsSingle;
    WantTabs = true;
    SetEditOptions(kDefaultEditOptions);
    resize(100, 100);
    TControl::SetBounds(0, 0, 100, 100);
    // Visible as a child is visible: the widget shows with its parent.
    FVisible = true;
    t->ViewVisible = true;
    TControl::SetVisible(true);
    t->TextLoadFormat = "AUTO";
    t->TextSaveFormat = "AUTO";
    FShowPageBreak = true;
    SetBackgroundScrolling(true);
    DragAndDropSupport = true;
    FFont.OnChange = [this](TFont&) { FontChanged(); };
    CreateScrollBars();
}

void TWPCustomRtfEdit::InstallEngineCallbacks() {
    TWPRTFTextInput* t = FRtfText.get();
    FBackgroundImage->OnChange = [this](TObject*) { BackgroundChanged(); };
    t->OnHideCaret = [this](TObject*) { HideCaretHook(); };
    t->OnShowCaret = [this](TObject*) { ShowCaretHook(); };
    t->OnUpdateHorzScrollBar = [this](TObject*) { UpdateHorzScrollBar(); };
    t->OnUpdateVertScrollBar = [this](TObject*) { UpdateVertScrollBar(); };
    t->OnCaretPosChanged = [this](TObject*) { UpdateCaretPos(); };
    t->OnEditStateChanged = [this](TObject*) { UpdateEditState(); };
    // The ruler's guide line comes in screen coordinates; the text is painted in this
    // control's device pixels.
    t->OnScreenToClient = [this](TPoint p) {
        const QPoint c = mapFromGlobal(QPoint(p.X, p.Y));
        const qreal r = DevicePixelRatio();
        return TPoint{static_cast<std::int32_t>(c.x() * r), static_cast<std::int32_t>(c.y() * r)};
    };
    for (TCharacterAttr* a : {&t->InsertPointAttr, &t->AutomaticTextAttr, &t->HyperlinkTextAttr,
                              &t->ProtectedTextAttr, &t->BookmarkTextAttr})
        a->OnChange = [this](std::uint32_t styles, int reformat) { TextAttrChanged(styles, reformat); };
}

void TWPCustomRtfEdit::RemoveEngineCallbacks() {
    TWPRTFTextInput* t = FRtfText.get();
    t->OnHideCaret = nullptr;
    t->OnShowCaret = nullptr;
    t->OnUpdateHorzScrollBar = nullptr;
    t->OnUpdateVertScrollBar = nullptr;
    t->OnCaretPosChanged = nullptr;
    t->OnEditStateChanged = nullptr;
    t->OnScreenToClient = nullptr;
    t->OnCursorMoved = nullptr;
    t->OnPaintMargins = nullptr;
    t->OnClearMarkedPars = nullptr;
    t->OnTextObjectCheckProperties = nullptr;
    for (TCharacterAttr* a : {&t->InsertPointAttr, &t->AutomaticTextAttr, &t->HyperlinkTextAttr,
                              &t->ProtectedTextAttr, &t->BookmarkTextAttr})
        a->OnChange = nullptr;
}

// The engine goes here, not with the owned components: its records point at the embedded
// objects this control owns, and it frees each object with its last record.
TWPCustomRtfEdit::~TWPCustomRtfEdit() {
    WPRegisterEditForDrag(this, false);
    StopAutoScroll();
    FFont.OnChange = nullptr;
    FCaret.reset();
    FObjectEnv.reset();
    FMargins.reset();
    if (FRtfText) {
        FRtfText->SetCanvas(nullptr);
        RemoveEngineCallbacks();
        FRtfText->SetTextPart(0);
    }
    FStrings.reset();
    FFinder.reset();
    FPrinter.reset();
    FRtfText.reset();
    if (FBackgroundImage) FBackgroundImage->OnChange = nullptr;
    FBackgroundImage.reset();
}

// ---------------------------------------------------------------- change frame

bool TWPCustomRtfEdit::BeforeChange() {
    if (ScrollState) SetScrollState(false);
    if (GetReadOnly()) return false;
    TWPRTFTextInput* t = FRtfText.get();
    // A long operation (a replace-all) lets the event loop run; a change given meanwhile (a
    // paste, a table, a key) waits for it like typing does, or it would be written into the
    // middle of that operation and its undo step.
    if (t->Busy) return false;
    if (!ShrinkingChange && t->LimitBackup()) {
        // No change may be made while the text already overflows the view.
        if (GetTextHeight() > t->LayoutHeight) return false;
        t->TakeLimitBackup();
        ChangeAllowed = true;
        return true;
    }
    if (ShrinkingChange) {
        t->LimitBackupPending = false;
        ShrinkingChange = false;
    }
    ChangeAllowed = true;
    return true;
}

void TWPCustomRtfEdit::Change() {
    // The command may have dropped the selection with the text it lay in.
    if (FRtfText->SelectionGoneUntold) FRtfText->FireSelectionChanged();
    if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------- properties

void TWPCustomRtfEdit::SetRtfText(const TWPRTFTextIo* text) {
    BeforeChange();
    FRtfText->Assign(text);
}

void TWPCustomRtfEdit::SetHeader(const TTextHeader& header) { FRtfText->Header.Assign(&header); }

void TWPCustomRtfEdit::SetPrintParameter(const TWPPrinterEngine& printer) { FPrinter->Assign(&printer); }

void TWPCustomRtfEdit::SetEditorMargins(const TEditorMargins& margins) { FMargins->Assign(&margins); }

void TWPCustomRtfEdit::SetReadOnly(bool value) { FRtfText->ReadOnly = value; }
bool TWPCustomRtfEdit::GetReadOnly() const { return FRtfText->ReadOnly; }

void TWPCustomRtfEdit::SetWordWrap(bool value) {
    FRtfText->SetWordWrap(value);
    Invalidate();
}

void TWPCustomRtfEdit::SetVisible(bool value) {
    FRtfText->ViewVisible = value;
    FVisible = value;
    TControl::SetVisible(value);
    // A window of its own shows only when asked to; a child follows its parent.
    if (!value || parentWidget()) setVisible(value);
}


void TWPCustomRtfEdit::DoEditState(TObject* Sender, bool selectionMarked, bool clipboardNotEmpty) {
    if (EditStateEvent) EditStateEvent(Sender, selectionMarked, clipboardNotEmpty);
}

void TWPCustomRtfEdit::SetLimitTextHeight(bool on) {
    FLimitTextHeight = on;
    FRtfText->SetLimitTextHeight(on);
    if (!on) return;
    if (FScrollBars == ssVertical || FRtfText->WordWrap) SetScrollBars(ssNone);
    else if (FScrollBars == ssBoth) SetScrollBars(ssHorizontal);
}

TWPMemoryFormat TWPCustomRtfEdit::MemoryFormat() const {
    if (ComponentState() & csDesigning) return MemoryFormatStored;
    return FRtfText->Header.RichText ? fmRichText : fmPlainText;
}

void TWPCustomRtfEdit::SetMemoryFormat(TWPMemoryFormat f) {
    MemoryFormatStored = f;
    if (!(ComponentState() & csDesigning)) FRtfText->SetMemoryFormat(f);
}

void TWPCustomRtfEdit::SetScreenResMode(TWPScreenResMode m) {
    TWPRTFTextInput* t = FRtfText.get();
    if (m == t->ScreenResMode) return;
    {
        TFlagGuard lock(t->UpdateLock);
        t->SetScreenResMode(m);
        t->UpdateCaret();
        if (m == rmNormal && t->WordWrap) {
            t->ScreenWidth = 1;   // forces a new wrap width
            UpdateTextAreaSize();
        } else {
            t->UpdatePageMetrics();
        }
    }
    // The lock held the engine's re-wrap off: every line is still measured in the old units.
    t->ReformatAll();
    t->ShowCursor();
    Invalidate();
}

bool TWPCustomRtfEdit::CaretDisabled() const { return FCaret->Disabled(); }
void TWPCustomRtfEdit::SetCaretDisabled(bool on) { FCaret->SetDisabled(on); }

void TWPCustomRtfEdit::SetViewOptions(TWPViewOptions v) {
    const bool invisibleChanged = ((v ^ FViewOptions) & wpShowInvisibleText) != 0;
    FViewOptions = v;
    FRtfText->ViewOptions = v;
    if (invisibleChanged) FRtfText->ReformatAll();
    Invalidate();
}

void TWPCustomRtfEdit::SetEditOptions(TWPEditOptions v) {
    FEditOptions = v;
    FRtfText->EditOptions = v;
}

void TWPCustomRtfEdit::SetBackgroundScrolling(bool on) {
    FBackgroundScrolling = on;
    FRtfText->BackgroundScrolling = on;
}

void TWPCustomRtfEdit::SetXOffset(std::int32_t v) {
    if (v == FRtfText->XOffset) return;
    FRtfText->XOffset = v;
    FRtfText->Repaint();
}

void TWPCustomRtfEdit::SetShowPageBreak(bool on) {
    FShowPageBreak = on;
    const std::uint32_t f = FRtfText->OptionFlags;
    FRtfText->SetOptionFlags(on ? (f & ~wpoHidePageBreaks) : (f | wpoHidePageBreaks));
    BackgroundChanged();
}

void TWPCustomRtfEdit::SetNoBlockMarking(bool on) {
    if (FNoBlockMarking && !on) HideSelection();
    FNoBlockMarking = on;
}

void TWPCustomRtfEdit::SetScrollBars(TScrollStyle s) {
    if (s == FScrollBars) return;
    FScrollBars = s;
    RecreateWnd();
    UpdateVertScrollBar();
    UpdateHorzScrollBar();
}

// ---------------------------------------------------------------- positions and selections

void TWPCustomRtfEdit::GetCursorPosition(int& AbsPos, int& LineNr, int& PosInPar, int& ParNr) {
    FRtfText->GetCursorPosition(AbsPos, LineNr, PosInPar, ParNr);
}

void TWPCustomRtfEdit::SetCursorPosition(int AbsPos, int LineNr, int PosInPar, int ParNr) {
    FRtfText->SetCursorToPosition(AbsPos, LineNr, PosInPar, ParNr);
    FRtfText->ShowCursor();
}

int TWPCustomRtfEdit::GetCPAbsolute() const {
    const TWPRTFTextInput* t = FRtfText.get();
    std::int64_t n = 0;
    for (PTParagraph p = t->FirstPar; p && p != t->CursorPar; p = p->Next) {
        for (PTLine l = p->FirstLine; l; l = l->Next) n += l->Length;
        ++n;
    }
    if (t->CursorPar) {
        for (PTLine l = t->CursorPar->FirstLine; l && l != t->CursorLine; l = l->Next) n += l->Length;
        n += t->CursorPos;
    }
    return static_cast<int>(std::min<std::int64_t>(n, INT32_MAX));
}

void TWPCustomRtfEdit::SetCPAbsolute(int value) {
    FRtfText->SetCursorToPosition(std::max(value, 0), 0, 0, 0);
    FRtfText->ShowCursor();
}

int TWPCustomRtfEdit::GetSelStart() {
    int start = 0, length = 0;
    return FRtfText->GetSelStartLength(start, length) ? start : 0;
}

int TWPCustomRtfEdit::GetSelLength() {
    int start = 0, length = 0;
    return FRtfText->GetSelStartLength(start, length) ? length : 0;
}

void TWPCustomRtfEdit::GetSelectedText(std::string& text) {
    // The string form sizes its own result: no buffer of exactly the length is handed over.
    text.clear();
    if (FRtfText->GetSelText(text) < 1) text.clear();
}

void TWPCustomRtfEdit::SelectAll() {
    FRtfText->SetSelection(0, 0x0FFFFFFF);
    // What is then done to the selection is an undo step apart from the typing before it.
    FRtfText->NewUndoGroup();
}

int TWPCustomRtfEdit::GetCurrentPage() { return FRtfText->CursorPar ? FRtfText->CursorPage() : 0; }

int TWPCustomRtfEdit::GetCurrentLine() { return FRtfText->CursorPar ? FRtfText->CursorLineInPage() : -1; }

void TWPCustomRtfEdit::GotoPage(int page) {
    PTParagraph par = nullptr;
    PTLine line = nullptr;
    FRtfText->FindPageStart(page, par, line);
    if (!par || !line) return;
    FRtfText->CursorPar = par;
    FRtfText->CursorLine = line;
    FRtfText->CursorPos = 0;
    FRtfText->ShowCursor();
}

std::int32_t TWPCustomRtfEdit::GetTextHeight() {
    TWPRTFTextInput* t = FRtfText.get();
    if (!t->FirstPar) return 0;
    t->EnsureLayout();
    PTParagraph p = t->FirstPar;
    while (p->Next) p = p->Next;
    PTLine l = TWPRTFText::LastLine(p);
    return l ? l->Y + l->Height : 0;
}

TColor TWPCustomRtfEdit::ColorOfIndex(int index) const { return FRtfText->ColorOfIndex(index & 127); }

int TWPCustomRtfEdit::FontIndex(const std::string& name) { return FRtfText->Header.AddFont(name); }

void TWPCustomRtfEdit::ShowCursor() { FRtfText->ShowCursor(); }

void TWPCustomRtfEdit::FocusEditor() {
    if ((ComponentState() & (csLoading | csDestroying)) || !FVisible || !isEnabled()) return;
    setFocus(Qt::OtherFocusReason);
}

void TWPCustomRtfEdit::Undo() {
    // A long operation (a replace-all) that lets the event loop run still records its step:
    // taking back half of it would leave a text that undo cannot give back.
    if (FRtfText->Busy) return;
    // The mouse state points into the text that the undo may free.
    ResetMouseState();
    // A step taken back changes the text like any edit: the application's modified mark
    // must follow, or the text on screen and the saved file part without a question.
    const bool takesBack = FRtfText->TextPart == 0 && FRtfText->UndoStack;
    FRtfText->Undo();
    // A picture selected before the undo may have gone with the step taken back.
    FRtfText->DropSelectionOfRemovedObject();
    if (takesBack) {
        // Typing and the attribute displays go on with the restored text at the cursor, not
        // with the attribute of the change taken back.
        TWPRTFTextInput* t = FRtfText.get();
        t->UpdateInsertPointAttr();
        if (t->OnCharAttrChanged) t->OnCharAttrChanged(t->Owner);
        if (t->OnParAttrChanged) t->OnParAttrChanged(t->Owner);
    }
    FRtfText->ShowCursor();
    setFocus(Qt::OtherFocusReason);
    if (takesBack) Change();
}

void TWPCustomRtfEdit::SetWorkOnText(std::uint8_t part) {
    TWPRTFTextInput* t = FRtfText.get();
    if (part == t->TextPart) return;
    t->SetTextPart(part);
    if (part == 0) t->CalcLayout(0);
    // Typing goes on with the attribute of the text at this part's cursor, not with the one
    // left over from the part edited before; the attribute displays follow. An empty part
    // goes on with its paragraph's own attribute when it keeps one.
    t->UpdateInsertPointAttr();
    const PTParagraph only = t->FirstPar;
    const bool empty = only && !only->Next && only->FirstLine && !only->FirstLine->Next && only->FirstLine->Length == 0;
    if (empty && (only->ParAttr.Size > 0 || (only->FirstLine->Attrs && only->FirstLine->Attrs[0].Size > 0))) CursorMoved();
    if (t->OnCharAttrChanged) {
        t->OnCharAttrChanged(t->Owner);
        if (t->OnParAttrChanged) t->OnParAttrChanged(t->Owner);
    }
    t->Repaint();
    t->ShowCursor();
    // The selection stays with the part it was made in.
    if (t->SelectionGoneUntold) t->FireSelectionChanged();
    if (OnWorkOnTextChanged) OnWorkOnTextChanged(this);
}

void TWPCustomRtfEdit::ClearSelection() {
    TWPRTFTextInput* t = FRtfText.get();
    if ((FEditOptions & wpNoEditOutsideTable) && !InCell()) return;
    t->DeleteSelection();
    t->ShowCursor();
}

void TWPCustomRtfEdit::HideSelection() {
    TWPRTFTextInput* t = FRtfText.get();
    if (t->SelStartPar && t->SelEndPar) t->SetSelectionMark(nullptr, nullptr, 0, 0);
}

void TWPCustomRtfEdit::ClearMarkedParagraphs(bool Flag) {
    TWPRTFTextInput* t = FRtfText.get();
    if (Flag && t->MarkedCount > 0) t->ClearMarkedCells();
    t->UnmarkAllCells();
    t->SetSelectionMark(nullptr, nullptr, 0, 0);
    t->Repaint();
}

void TWPCustomRtfEdit::InsertTable(int Rows, int Cols, const int* Widths, bool WithBorder) {
    if (!BeforeChange()) return;
    TWPRTFTextInput* t = FRtfText.get();
    if (WithBorder) t->InsertTable(TWPTableCols(Cols), TWPTableRows(Rows), Widths);
    else t->InsertTableNoBorder(TWPTableCols(Cols), TWPTableRows(Rows), Widths);
    t->ReformatMarked(true);
    t->ShowCursor();
    t->Repaint();
    // Like every other command that changes the text, so the application's modified mark
    // follows (a table or an alignment is saved with the document).
    Change();
}

void TWPCustomRtfEdit::SetParAlignment(TParAlign Align) {
    if (!BeforeChange()) return;
    FRtfText->SetAlignment(Align);
    FRtfText->ShowCursor();
    Change();
}

void TWPCustomRtfEdit::SetParIndents(std::int32_t First, std::int32_t Left, std::int32_t Right) {
    if (!BeforeChange()) return;
    FRtfText->SetIndents(false, First, Left, Right);
    FRtfText->ShowCursor();
    Change();
}

void TWPCustomRtfEdit::SetParBorderByte(std::uint8_t Shading, std::uint8_t ShadingColors) {
    if (!BeforeChange()) return;
    FRtfText->SetParBorder(Shading, ShadingColors);
    Change();
}

bool TWPCustomRtfEdit::InCell() const {
    const PTParagraph p = FRtfText->CursorPar;
    return p && (p->Flags & parTableCell);
}

// ---------------------------------------------------------------- whole texts

void TWPCustomRtfEdit::SaveToStream(TStream& Stream) { FRtfText->SaveToStream(Stream); }

void TWPCustomRtfEdit::LoadFromStream(TStream& Stream, const std::string& format) {
    if (!format.empty()) {
        TRestore<std::string> keep(FRtfText->TextLoadFormat, format);
        FRtfText->LoadFromStream(Stream);
    } else {
        FRtfText->LoadFromStream(Stream);
    }
    FRtfText->UpdateInsertPointAttr();
}

void TWPCustomRtfEdit::SetPageLayout(std::int32_t Left, std::int32_t Right, std::int32_t Top, std::int32_t Bottom,
                                     std::int32_t PageWidth, std::int32_t PageHeight) {
    // The page belongs to the document (it is saved with it), so a change of it is a change.
    if (ApplyPageLayout(Left, Right, Top, Bottom, PageWidth, PageHeight)) Change();
}

bool TWPCustomRtfEdit::ApplyPageLayout(std::int32_t Left, std::int32_t Right, std::int32_t Top, std::int32_t Bottom,
                                       std::int32_t PageWidth, std::int32_t PageHeight) {
    if (!BeforeChange()) return false;
    TTextHeader& h = FRtfText->Header;
    constexpr std::int32_t keep = -1000;
    if (Left != keep) h.SetLeftMargin(Left);
    if (Right != keep) h.SetRightMargin(Right);
    if (Top != keep) h.SetTopMargin(Top);
    if (Bottom != keep) h.SetBottomMargin(Bottom);
    if (PageWidth != keep) h.SetPageWidth(PageWidth);
    if (PageHeight != keep) h.SetPageHeight(PageHeight);
    FRtfText->UpdatePageMetrics();
    if (!FRtfText->WordWrap) FRtfText->ReformatAll();
    FRtfText->ScrollBackToTheTextsEnd();
    FRtfText->ShowCursor();
    return true;
}

void TWPCustomRtfEdit::ResetText() {
    TWPRTFTextInput* t = FRtfText.get();
    // A press, a hovered column border or a held handle points into the text being dropped.
    ResetMouseState();
    const bool wasLocked = t->UpdateLock;
    {
        TFlagGuard lock(t->UpdateLock);
        t->Clear();
        // The engine's clear keeps positioned objects; they were placed on the page of the
        // text just dropped, and a new text (a load, say) must not inherit them.
        for (PTTextObj r = t->FirstTextObj; r;) {
            const PTTextObj next = r->Next;
            if (r->Anchor != 0) t->DeleteTextObj(r->Number);
            r = next;
        }
        BackgroundChanged();
        if (!FSavedFont.Name().empty()) {
            TTextHeader& h = t->Header;
            h.FontNames[0] = FSavedFont.Name();
            TAttr& a = t->CurrentAttr;
            a.Size = static_cast<std::uint8_t>(std::clamp(FSavedFont.Size(), 1, 255));
            a.FontIndex = 0;
            int back = 0;
            for (int i = 0; i <= 14; ++i)
                if (ColorToRGB(h.Colors[i]) == ColorToRGB(clBlack)) {
                    back = i;
                    break;
                }
            a.Colors = static_cast<std::uint8_t>((a.Colors & 0x0F) | (back << 4));
            const std::int32_t st = FSavedFont.Style();
            a.Style &= ~(afsBold | afsItalic | afsUnderline);
            if (st & fsBold) a.Style |= afsBold;
            if (st & fsItalic) a.Style |= afsItalic;
            if (st & fsUnderline) a.Style |= afsUnderline;
            for (int i = 0; i <= 14; ++i)
                if (ColorToRGB(h.Colors[i]) == ColorToRGB(FSavedFont.Color())) {
                    a.Colors = static_cast<std::uint8_t>((a.Colors & 0xF0) | i);
                    break;
                }
        }
        t->VertScroll = 0;
        t->HorzScroll = 0;
    }
    if (!wasLocked) t->Repaint();
}

void TWPCustomRtfEdit::SetTextFromBuffer(std::string_view text) {
    // While a long operation runs the text cannot be cleared: the new one would be read into
    // it at the cursor.
    if (FRtfText->Busy) return;
    // Bytes up to the first NUL, as a zero-terminated buffer would give them.
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    if (text.empty()) {
        ResetText();
        return;
    }
    {
        TRestore<std::string> format(FRtfText->TextLoadFormat, "AUTO");
        ResetText();
        TMemoryStream stream(text);
        FRtfText->LoadFromStream(stream);
    }
    Change();
    Invalidate();
}

void TWPCustomRtfEdit::ReformatAll() {
    if (!FHandleAllocated) HandleNeeded();
    TWPRTFTextInput* t = FRtfText.get();
    if (FTransparent) {
        {
            TFlagGuard lock(t->UpdateLock);
            t->ReformatMarked(true);
            t->ShowCursor();
            t->UpdateCaret();
        }
        Invalidate();
        return;
    }
    t->ReformatMarked(true);
    t->Repaint();
    t->ShowCursor();
    t->UpdateCaret();
}

void TWPCustomRtfEdit::TextAttrChanged(std::uint32_t styles, int reformat) {
    if (!FHandleAllocated) return;
    if (reformat) {
        FRtfText->MarkStyleParagraphs(styles);
        ReformatAll();
    } else {
        FRtfText->Repaint();
    }
}

// The clipboard answers from its cache: no system round trip per selection change.
void TWPCustomRtfEdit::UpdateEditState() {
    const TWPRTFTextInput* t = FRtfText.get();
    DoEditState(this, t->SelStartPar && t->SelEndPar, Clipboard().HasTextOrRtf());
}

// ---------------------------------------------------------------- caret hooks

void TWPCustomRtfEdit::UpdateCaretPos() {
    const TWPRTFTextInput* t = FRtfText.get();
    const std::int64_t x = static_cast<std::int64_t>(t->CaretX) + t->HorzScroll;
    const std::int64_t y = static_cast<std::int64_t>(t->CaretY) - t->VertScroll;
    if (0 < x && x < t->LayoutWidth && -static_cast<std::int64_t>(t->CaretHeight) < y && y < t->LayoutHeight)
        FCaret->SetBounds(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), t->CaretHeight, t->CaretWidth);
    else
        FCaret->Park(t->CaretHeight, t->CaretWidth);
}

void TWPCustomRtfEdit::HideCaretHook() {
    if (FHandleAllocated && Focused()) FCaret->SetVisible(false);
}

void TWPCustomRtfEdit::ShowCaretHook() {
    if (FHandleAllocated && !FRtfText->CaretFrozen && Focused()) FCaret->SetVisible(true);
}
