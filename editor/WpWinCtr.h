// The windowed edit control: one Qt widget that owns a text engine and its companions,
// installs the engine's callbacks (caret, scroll bars, edit state, margins, cursor moves),
// forwards its properties to the engine and guards every change of the text with the
// BeforeChange / Change frame. The engine draws into the widget's backing image at any
// time; the paint event only copies the image out and draws the caret over it.
//
// Units: the engine's screen pixels are the backing image's device pixels (the widget's
// logical pixels times its device pixel ratio), so the text is sharp on high-DPI screens.
// Margins are given in logical pixels.
//
// Make controls with TComponent::Create<T>(owner, parentWidget); the owner calls Loaded()
// once its properties are set. Exceptions never leave a Qt event handler: every entry
// reports through ShowApplicationException and the program goes on.
#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/WPObj.h"
#include "engine/WPPrint.h"
#include "engine/WPRtfInp.h"
#include "platform/core/Controls.h"
#include "platform/core/Graphics.h"
#include "platform/qt/QtStdCtrls.h"

class QMimeData;
class QScrollBar;
class TCaret;
class TGraphic;
class TEditorMargins;
class TPicture;
class TQtWindowSurface;
class TStream;
class TWPCustomRtfEdit;
class TWPObjectEnv;
class TWPRtfStrings;
class TWPTextFinder;

// The kind of a toolbar event; a handler that sets it to 0 consumes the event.
using TWpSelNr = std::uint8_t;

enum TBorderStyle : std::uint8_t { bsNone, bsSingle };
enum TScrollStyle : std::uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };

// Cursor shapes as the platform numbers them.
using TCursor = std::int16_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crArrow = -2;
constexpr TCursor crIBeam = -4;
constexpr TCursor crHSplit = -14;

// The abstract edit control that tool controls (toolbar, rulers) know.
using TTextObjectMouseEvent = std::function<void(TObject* Sender, PTTextObj pobj, TWPObject* obj, TMouseButton Button,
                                                  TShiftState Shift, int X, int Y)>;
using TTextObjectClickEvent = std::function<void(TObject* Sender, PTTextObj pobj, TWPObject* obj, bool& ignore)>;
using TWPTextObjectEditEvent = std::function<void(TObject* Sender, PTTextObj pobj, bool Editing)>;
// Bitmap: a graphic the handler made (owned by the caller from then on), or null.
using THTMLBitmapRequestEvent = std::function<void(TObject* Sender, const std::string& SRC, TGraphic*& Bitmap)>;
using THyperLinkEvent =
    std::function<void(TObject* Sender, const std::string& text, const std::string& stamp, int LineNumber)>;
using TMouseDownRightEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                                int Y, int pos, int len, std::string& text, TAttr& atr)>;
enum TDragState : std::uint8_t { dsDragEnter, dsDragLeave, dsDragMove };
using TDragOverEvent =
    std::function<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y)>;
using TBeforeCopyEvent = std::function<void(TObject* Sender, bool& CopyAllowed)>;

class TWPCustomRtfEditClass : public QWidget, public TQtWindowControl {
public:
    TWPCustomRtfEditClass(TComponent* AOwner, QWidget* parent) : QWidget(parent), TQtWindowControl(this, AOwner) {}
    std::string ClassName() const override { return "TWPCustomRtfEditClass"; }
    virtual void DoToolbarIconSelection(TObject* Sender, TWpSelNr& Typ, const std::string& str, int group, int num,
                                        int index) = 0;
    virtual void DoToolbarSelection(TObject* Sender, TWpSelNr& Typ, const std::string& str, int num) = 0;
    virtual void SaveToStream(TStream& Stream) = 0;
};

// Blank bands in logical pixels between the client edges and the text area, optionally
// filled with the control's colour and framed with a pen.
class TEditorMargins : public TPersistent {
public:
    explicit TEditorMargins(TWPCustomRtfEdit* owner);
    std::string ClassName() const override { return "TEditorMargins"; }
    void Assign(const TPersistent* Source) override;

    std::int32_t Left() const { return FLeft; }
    std::int32_t Right() const { return FRight; }
    std::int32_t Top() const { return FTop; }
    std::int32_t Bottom() const { return FBottom; }
    void SetLeft(std::int32_t v);
    void SetRight(std::int32_t v);
    void SetTop(std::int32_t v);
    void SetBottom(std::int32_t v);
    TPen& Pen() { return FPen; }
    const TPen& Pen() const { return FPen; }
    void SetPen(const TPen& pen) { FPen.Assign(pen); }
    bool ClearMargins = false;

private:
    void Changed(std::int32_t& field, std::int32_t v);
    TWPCustomRtfEdit* FOwner;
    TPen FPen;
    std::int32_t FLeft = 0, FRight = 0, FTop = 0, FBottom = 0;
};

using TWPEditStateEvent = std::function<void(TObject* Sender, bool SelectionMarked, bool ClipboardNotEmpty)>;
using TKeyEvent = std::function<void(TObject* Sender, int& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, unsigned char& Key)>;

// Edit controls that take part in drags (made and destroyed with the control).
void WPRegisterEditForDrag(TWPCustomRtfEdit* e, bool live);

class TWPCustomRtfEdit : public TWPCustomRtfEditClass {
public:
    explicit TWPCustomRtfEdit(TComponent* AOwner = nullptr, QWidget* parent = nullptr);
    ~TWPCustomRtfEdit() override;
    std::string ClassName() const override { return "TWPCustomRtfEdit"; }

    // ================================================================ engine and companions
    TWPRTFTextInput* RtfText() const { return FRtfText.get(); }
    // BeforeChange is asked (its answer is not awaited), then the engine copies text.
    void SetRtfText(const TWPRTFTextIo* text);
    TTextHeader& Header() const { return FRtfText->Header; }
    void SetHeader(const TTextHeader& header);
    TEditorMargins& EditorMargins() const { return *FMargins; }
    void SetEditorMargins(const TEditorMargins& margins);
    TWPObjectEnv& ObjectEnv() const { return *FObjectEnv; }
    TWPPrinterEngine& PrintParameter() const { return *FPrinter; }
    void SetPrintParameter(const TWPPrinterEngine& printer);
    TCaret& Caret() const { return *FCaret; }
    TWPTextFinder& Finder() const { return *FFinder; }
    TWPRtfStrings& Strings() const { return *FStrings; }
    TPicture& BackgroundImage() const { return *FBackgroundImage; }
    // nullptr clears it; a metafile is refused (message 56032).
    void SetBackgroundImage(const TPicture* picture);
    void UpdateBackgroundBitmap();
    void ClearBackgroundImage();
    const TFont& SavedFont() const { return FSavedFont; }
    TQtWindowSurface& Surface() const { return *FSurface; }

    // ================================================================ virtual operations
    void DoToolbarIconSelection(TObject*, TWpSelNr&, const std::string&, int, int, int) override {}
    void DoToolbarSelection(TObject*, TWpSelNr&, const std::string&, int) override {}
    void SaveToStream(TStream& Stream) override;
    virtual void SetReadOnly(bool value);
    virtual bool GetReadOnly() const;
    virtual void SetWordWrap(bool value);
    virtual void InitializeTextObject(TObject* Obj, bool& CallAgain);
    void SetVisible(bool value) override;
    virtual void SetZooming(std::int32_t value);
    virtual void SetResizing(std::int32_t value);
    virtual void UpdateTextAreaSize();
    virtual void DetachTools() {}
    virtual void UpdateEnvironment() {}
    virtual void DoEditState(TObject* Sender, bool selectionMarked, bool clipboardNotEmpty);
    virtual void UpdateHorzScrollBar();
    virtual void UpdateVertScrollBar();
    virtual bool BeforeChange();
    virtual void Change();
    virtual void ToolActivate() {}
    virtual void SetTabsFromRuler() {}
    virtual void PaintEditorMargins();
    virtual void ClearSelection();
    virtual void HideSelection();
    virtual void ClearMarkedParagraphs(bool Flag);
    // Paragraph and table commands inside the change frame.
    void InsertTable(int Rows, int Cols, const int* Widths, bool WithBorder);
    void SetParAlignment(TParAlign Align);
    void SetParIndents(std::int32_t First, std::int32_t Left, std::int32_t Right);
    void SetParBorderByte(std::uint8_t Shading, std::uint8_t ShadingColors);
    virtual void CopyToClipboard();
    virtual void CutToClipboard();
    virtual void PasteFromClipboard();
    virtual void ExecutePrintDialog() {}
    virtual void ExecutePrinterSetup() {}
    // Renders body lines into Canvas (see WpWinCtrClip.cpp); answers the next StartLine.
    virtual int PaintToCanvas(TCanvas* Canvas, int X, int Y, int Width, int Height, int StartLine, int Mode);
    virtual void LoadFromStream(TStream& Stream, const std::string& format = "");
    // Twips; -1000 keeps a value.
    virtual void SetPageLayout(std::int32_t Left, std::int32_t Right, std::int32_t Top, std::int32_t Bottom,
                               std::int32_t PageWidth, std::int32_t PageHeight);
    virtual void BackgroundChanged();
    // The object environment's moved event: pixels of the released frame's move.
    virtual void TextObjectMoved(PTTextObj rec, int dx, int dy);

    // ================================================================ properties
    bool LimitTextHeight() const { return FLimitTextHeight; }
    void SetLimitTextHeight(bool on);
    TWPMemoryFormat MemoryFormat() const;
    void SetMemoryFormat(TWPMemoryFormat f);
    TWPScreenResMode ScreenResMode() const { return FRtfText->ScreenResMode; }
    void SetScreenResMode(TWPScreenResMode m);
    bool CaretDisabled() const;
    void SetCaretDisabled(bool on);
    bool WordWrap() const { return FRtfText->WordWrap; }
    const std::string& TextSaveFormat() const { return FRtfText->TextSaveFormat; }
    void SetTextSaveFormat(const std::string& f) { FRtfText->TextSaveFormat = f; }
    const std::string& TextLoadFormat() const { return FRtfText->TextLoadFormat; }
    void SetTextLoadFormat(const std::string& f) { FRtfText->TextLoadFormat = f; }
    std::int32_t Zooming() const { return FRtfText->Zooming; }
    std::int32_t Resizing() const { return FRtfText->Resizing; }
    bool Inserting() const { return FRtfText->Inserting; }
    void SetInserting(bool on) { FRtfText->Inserting = on; }
    TWPViewOptions ViewOptions() const { return FViewOptions; }
    void SetViewOptions(TWPViewOptions v);
    TWPEditOptions EditOptions() const { return FEditOptions; }
    void SetEditOptions(TWPEditOptions v);
    bool BackgroundScrolling() const { return FBackgroundScrolling; }
    void SetBackgroundScrolling(bool on);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool on);
    std::int32_t XOffset() const { return FRtfText->XOffset; }
    void SetXOffset(std::int32_t v);
    bool ShowPageBreak() const { return FShowPageBreak; }
    void SetShowPageBreak(bool on);
    bool NoBlockMarking() const { return FNoBlockMarking; }
    void SetNoBlockMarking(bool on);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle s);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle s);
    TColor Color() const { return FColor; }
    void SetColor(TColor c);
    // The platform font, kept in step with the writing attribute.
    TFont& Font();
    void SetFont(const TFont& font);
    bool Visible() const { return FVisible; }
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor c) { FCursor = c; }

    bool WantTabs = true;
    bool DragAndDropSupport = true;
    bool OneClickHyperlink = false;
    TCursor HyperLinkCursor = crDefault;
    TCursor TextObjectCursor = crArrow;
    TCursor NormalCursor = crDefault;
    bool ChangeAllowed = false;
    bool ShrinkingChange = false;
    bool CopyAllowed = true;
    TWPMemoryFormat MemoryFormatStored = fmRichText;
    std::uint32_t SavedOptionWord = 0;   // engine OptionFlags once the window exists
    bool ScrollState = false;            // a scroll is in progress

    // ================================================================ events
    TNotifyEvent OnChange, OnWorkOnTextChanged, CtrlTabPressed, ShiftTabPressed;
    TWPEditStateEvent EditStateEvent;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;

    // ================================================================ public operations
    void GetCursorPosition(int& AbsPos, int& LineNr, int& PosInPar, int& ParNr);
    void SetCursorPosition(int AbsPos, int LineNr, int PosInPar, int ParNr);
    int GetCPAbsolute() const;
    void SetCPAbsolute(int value);
    int GetSelStart();
    int GetSelLength();
    void GetSelectedText(std::string& text);
    void SelectAll();
    void GetCurrentAttr(TAttr& attr) const { attr = FRtfText->CurrentAttr; }
    int GetCurrentPage();
    int GetCurrentLine();
    void GotoPage(int page);
    std::int32_t GetTextHeight();
    TColor ColorOfIndex(int index) const;
    int FontIndex(const std::string& name);
    void ShowCursor();
    void FocusEditor();
    void Undo();
    void SetWorkOnText(std::uint8_t part);
    void SetTextFromBuffer(std::string_view text);
    void SetText(std::string_view text) { SetTextFromBuffer(text); }
    void ResetText();
    void ReformatAll();
    std::uint8_t GetIOResult() const { return FRtfText->IOResult; }
    void SetIOResult(std::uint8_t v) { FRtfText->IOResult = v; }
    void SetScrollState(bool on);
    void UpdateEditState();
    void TextAttrChanged(std::uint32_t styles, int reformat);

    // ================================================================ keyboard (WpWinCtrKeys.cpp)
    virtual void KeyDown(int& Key, TShiftState Shift);
    virtual void KeyPress(unsigned char& Key);
    void InputText(std::string_view text);
    void InputString(const std::string& s) { InputText(s); }
    void InputPastedText(std::string_view text);
    void InsertDropped(const std::string& bytes, bool cell);
    // Pasted or dropped text typed into a table cell (WpWinCtrClip.cpp).
    void InputCellText(std::string bytes);
    // Chooses the writing attribute after a cursor move (the engine's OnCursorMoved).
    void CursorMoved();

    // ================================================================ mouse, objects, drag and drop (WpWinCtrMouse.cpp)
    // Client pixels (device pixels of the backing image, as the engine's screen pixels).
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void Click();
    virtual void DblClick();
    PTTextObj TextObjectAtXY(int X, int Y);
    // Layout point; true when the press was handled (a link followed, an object selected).
    bool SelectWordOrFollowLink(int x, int y);
    void DoMouseDownRight(TMouseButton Button, TShiftState Shift, int X, int Y);
    bool PointInSelection(int x, int y);
    void InternalDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept);
    void InternalDragDrop(TObject* Sender, TObject* Source, int X, int Y);
    // The object window controls' own mouse events (Sender: the control).
    void DoTextObjectMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void DoTextObjectMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void DoTextObjectMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void DoTextObjectClick(TObject* Sender);
    // Drops every pointer into the text the mouse state holds (the text changed under it).
    void ResetMouseState();
    // Text of the control as bytes, for drops onto other editors.
    std::string GetText() override;
    // Esc during a text drag: true when a drag was cancelled.
    bool CancelTextDrag();

    TTextObjectMouseEvent OnTextObjectMouseMove, OnTextObjectMouseDown, OnTextObjectMouseUp;
    TTextObjectClickEvent OnTextObjectClick;
    TWPTextObjectSelectEvent OnTextObjectSelect;
    TWPTextObjectEditEvent OnTextObjectEdit;
    TWPTextObjectLoadStreamEvent OnTextObjectLoadStreamEvent;
    TTextObjectCheckPropertiesEvent OnTextObjectCheckProperties;
    THTMLBitmapRequestEvent OnHTMLBitmapRequest;
    THyperLinkEvent HyperLinkEvent;
    TMouseDownRightEvent OnMouseDownRight;
    TMouseEvent OnMouseDown, OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnClick, OnDblClick;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;

    // Mouse state.
    TPoint LastMousePoint{};
    TShiftState LastShift = 0;
    TMouseButton LastButton = mbLeft;
    TPoint PressPoint{};
    bool Selecting = false;
    bool DragPending = false;
    TPoint DragStartPoint{};
    bool HasLastClick = false;   // a click on an object was seen; its tick is LastClickTick
    std::uint64_t LastClickTick = 0;
    PTTextObj ObjectRecord = nullptr;
    PTParagraph ObjectParagraph = nullptr;
    std::uint8_t ObjectDragMode = 0;
    TPoint LastObjectPoint{};
    bool ObjectResized = false;
    bool ObjectMoved = false;
    PTParagraph ColumnCell = nullptr;
    bool ColumnDrag = false;
    std::int32_t ColumnX = 0;
    bool ColumnChanged = false;

    // ================================================================ clipboard, printing, scroll bars (WpWinCtrClip.cpp, WpWinCtrScroll.cpp)
    void Print() { PrintPages(0, 0xFFFFFF); }
    void PrintPages(int FromPage, int ToPage);
    // One call of the scroll-info function: range 0..Max + Page, page Page + 1, position
    // Pos; Max and Page 0 hide the bar.
    void SetScrollBarInfo(bool Horizontal, int Max, int Page, int Pos);
    // WM_HSCROLL / WM_VSCROLL: scroll codes 0 to 8, the thumb position.
    void WMHScroll(int code, int thumb);
    void WMVScroll(int code, int thumb);
    QScrollBar* HorzScrollBar() const { return FHorzBar; }
    QScrollBar* VertScrollBar() const { return FVertBar; }
    TBeforeCopyEvent OnBeforeCopyEvent;
    TBeforePasteEvent OnBeforePasteEvent;
    TWPPrintEvent PrintHeader, PrintFooter;
    bool DeferredHorzHide = false;
    std::int32_t HorzRange = 0, HorzPos = 0, HorzLineStep = 1, HorzLineStep2 = 1;
    std::int32_t VertRange = 0, VertDivisor = 1, VertPos = 0, VertLineStep = 16, VertPage = 1;
    // The paint-to-canvas batch (mode 2 to mode 4).
    bool PaintBatch = false;

    // ================================================================ caret hooks
    void UpdateCaretPos();
    void HideCaretHook();
    void ShowCaretHook();

    // ================================================================ window (WpWinCtrWindow.cpp)
    void Loaded() override;
    void Invalidate() override;
    bool HandleAllocated() const { return FHandleAllocated; }
    void HandleNeeded();
    virtual void CreateWnd();
    virtual void DestroyWnd();
    void RecreateWnd();
    // The WM_GETDLGCODE answer: 133, or 135 with WantTabs.
    int dialogCode() const { return WantTabs ? 135 : 133; }
    // Whether the control has the keyboard focus (tests may force it).
    bool Focused() const;
    bool ForceFocus = false;
    // Device pixels per logical pixel of the backing image (tests may force one).
    qreal DevicePixelRatio() const;
    void SetDevicePixelRatioForTesting(qreal r);
    // Client size in device pixels.
    int ClientWidth() const;
    int ClientHeight() const;
    // The area the engine repainted in the backing image (device pixels), for tests.
    std::function<void(const QRect&)> OnRepainted;
    // Engine painting of the invalid area, as a paint request does it; the paint event
    // runs it before copying the image out.
    void PaintPending();
    void ApplyFont(const TFont& font);
    void SyncFontFromDefaultAttr();

protected:
    // SetPageLayout without the change notice; false when the change frame refused.
    bool ApplyPageLayout(std::int32_t Left, std::int32_t Right, std::int32_t Top, std::int32_t Bottom,
                         std::int32_t PageWidth, std::int32_t PageHeight);
    void init() override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    bool event(QEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    // Drops from other programs: RTF, plain text and picture files.
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void InstallEngineCallbacks();
    void RemoveEngineCallbacks();
    void ResizeSurface();
    void KeepViewOnText();
    void FontChanged();
    // Typed characters and control characters of one key event, in KeyPress form.
    void DeliverKey(QKeyEvent* e);
    void TypeUnicode(const QString& text);
    bool InCell() const;
    void EngineInput(const std::string& s);

    std::unique_ptr<TQtWindowSurface> FSurface;
    std::unique_ptr<TWPRTFTextInput> FRtfText;
    std::unique_ptr<TWPPrinterEngine> FPrinter;
    std::unique_ptr<TWPObjectEnv> FObjectEnv;
    std::unique_ptr<TCaret> FCaret;
    std::unique_ptr<TWPTextFinder> FFinder;
    std::unique_ptr<TWPRtfStrings> FStrings;
    std::unique_ptr<TEditorMargins> FMargins;
    std::unique_ptr<TPicture> FBackgroundImage;
    TFont FSavedFont;
    TFont FFont;
    bool FFontGuard = false;
    bool FLimitTextHeight = false;
    bool FTransparent = false;
    bool FBackgroundScrolling = true;
    bool FShowPageBreak = true;
    bool FNoBlockMarking = false;
    bool FVisible = true;
    bool FHandleAllocated = false;
    bool FInPaint = false;
    TBorderStyle FBorderStyle = bsSingle;
    TScrollStyle FScrollBars = ssNone;
    TColor FColor = clWindow;
    TCursor FCursor = crIBeam;
    TWPEditOptions FEditOptions = 0;
    TWPViewOptions FViewOptions = 0;
    qreal FForcedRatio = 0;
    TShiftState FEventShift = 0;   // modifiers of the key event being handled
    QRect FInvalid;   // device pixels still to be painted by the engine
    // ---- mouse, clipboard and scroll bars
    void DragObjectStep(int X, int Y);
    int ScreenPixelsToTwips(int d) const;
    void ColumnDragStep(int x, TShiftState Shift);
    void UpdateMouseCursor(int x, PTParagraph par, PTLine line, int pos);
    void FireObjectMouse(const TTextObjectMouseEvent& ev, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ReplaceWord(PTParagraph par, PTLine line, int start, int len, const std::string& text, const TAttr& atr);
    void CreateScrollBars();
    void PlaceScrollBars();
    void ScrollBarAction(bool horizontal, int action);
    // While a mouse selection rests outside the text area a timer goes on extending it.
    void UpdateAutoScroll();
    bool TakesForeignDrop(const QMimeData* m, const QPointF& at);
    void StopAutoScroll();
    int FAutoScrollTimer = 0;
    QScrollBar* FHorzBar = nullptr;
    QScrollBar* FVertBar = nullptr;
    bool FSettingBar = false;
    bool FThumbTracking[2] = {false, false};
    int FWheelRest = 0;   // wheel turn not yet scrolled, in eighths of a degree
    std::int64_t FLastTextHeight = 0;   // the text's screen height at the last scroll-bar update
    bool FPressInClient = false;
    bool FWordPress = false;
    bool FObjectPress = false;   // the press was on a handle or began an object move
    bool FSavedWordWrap = false;
    std::uint32_t FSavedOptionFlags = 0;
    std::int32_t FSavedHorzScroll = 0, FSavedVertScroll = 0;
};
