// Layout layer of the text engine: resolution and zoom, font selection and character
// metrics, measuring and line breaking, page layout and hit testing. Painting joins this
// class in its own files. Everything is measured through the platform canvas only.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/WPRtfIO.h"

class TCanvas;

// Where the printer engine prints header and footer; page layout leaves room for them.
constexpr std::uint8_t wprNever = 0;
constexpr std::uint8_t wprOnAllPages = 1;
constexpr std::uint8_t wprNotOnFirstPage = 2;

// Option bits of OptionFlags that this layer reads (one table for every effect of a bit).
constexpr std::uint32_t wpoKeepClipOnPageMove = 0x01;   // page moves of the cursor keep the clip region
constexpr std::uint32_t wpoRenderingPage = 0x02;        // a page is rendered for print or preview;
                                                        // foreign canvas: no scroll codes, no caret
constexpr std::uint32_t wpoNoRewrapOnWidth = 0x04;      // keep the horizontal scroll on reformat
constexpr std::uint32_t wpoLayoutAtZoom100 = 0x08;      // rm1440: lay out at zoom 100
constexpr std::uint32_t wpoCursorBlocked = 0x10;        // the cursor does not move (clicks, keys)
constexpr std::uint32_t wpoNoScrollBarUpdate = 0x20;    // no scroll-bar updates after layout;
                                                        // the four scroll operations do nothing
constexpr std::uint32_t wpoHidePageBreaks = 0x80;       // initial value
constexpr std::uint32_t wpoHiddenTextCounts = 0x200;    // hidden text takes room
constexpr std::uint32_t wpoNoCanvas = 0x400;            // nothing is measured or painted
constexpr std::uint32_t wpoWhiteBackground = 0x8000;    // background index 0 paints white
constexpr std::uint32_t wpoTabAtX = 0x100000;           // a non-fitting right tab ends at x;
                                                        // one-line texts never count too high
constexpr std::uint32_t wpoLimitLineWidth = 0x200000;   // with 0x100000: a too wide line is too high

// ---- painting option bits (the painting effects of 0x02, 0x80, 0x400 and 0x8000 are listed
// with the painting members below)
constexpr std::uint32_t wpoTransparent = 0x40;          // no background is filled anywhere;
                                                        // scrolling repaints, never moves pixels
constexpr std::uint32_t wpoHideForcedBreaks = 0x100;    // forced page breaks are not marked
constexpr std::uint32_t wpoNoHorzScroll = 0x800;        // lines start without HorzScroll
constexpr std::uint32_t wpoHideSelection = 0x1000;      // the selection is not shown
constexpr std::uint32_t wpoPaintAllLines = 0x4000;      // lines outside the view are painted too
constexpr std::uint32_t wpoColoredBackgroundOnly = 0x10000;  // backgrounds only where a colour is set
constexpr std::uint32_t wpoOnePage = 0x40000;           // PaintRect paints one page
constexpr std::uint32_t wpoAllRunsTransparent = 0x80000;     // with 0x10000: no run is opaque
constexpr std::uint32_t wpoKeepClip = 0x400000;         // Repaint keeps the canvas's clip
constexpr std::uint32_t wpoNoMarginFill = 0x800000;     // no fill right of the text or in margins

// One painted object: the rectangle (layout units, scroll-invariant: X is the painted left
// - HorzScroll, Y the painted top + VertScroll) and its record.
struct TWPObjectArea {
    std::int32_t X = 0, Y = 0, W = 0, H = 0;
    PTTextObj TextObj = nullptr;
};
constexpr int WPObjectAreaMax = 30;

// Sender is the edit control (the text's Owner).
using TWPTextObjectSelectEvent = std::function<void(TObject* Sender, PTTextObj TextObj, bool Selected)>;

// Device technology values as the canvas reports them.
constexpr std::int32_t wpDtRasDisplay = 1;
constexpr std::int32_t wpDtRasPrinter = 2;
constexpr std::int32_t wpDtMetafile = 5;

// Spell-check handler: res bit 0 set on entry; clearing it accepts the answer, bit 1 marks
// the word misspelled, bit 2 makes hypen[0..7] (1-based positions) hyphenation points.
using TSpellCheckWordEvent =
    std::function<void(TObject* Sender, const std::string& Word, std::uint8_t& Res, std::uint8_t (&Hypen)[8])>;

class TWPRTFTextPaint : public TWPRTFTextIo {
public:
    explicit TWPRTFTextPaint(TObject* AOwner = nullptr);
    ~TWPRTFTextPaint() override;
    std::string ClassName() const override { return "TWPRTFTextPaint"; }
    void AfterConstruction() override;

    static TParObjectTable* FindParObjectTable(PTParagraph par);

    // ---- canvas and resolution
    TCanvas* Canvas = nullptr;
    std::int32_t DeviceTechnology = 0;
    std::int32_t Zooming = 100;
    std::int32_t Resizing = 100;
    std::int32_t ZoomedScreenPPI = 96;
    std::int32_t LayoutWidth = 0, LayoutHeight = 0, ScreenWidth = 0, ScreenHeight = 0;
    bool WordWrap = false;
    std::int32_t WrapWidth = 0, WrapWidthTw = 0, WrapWidthScreen = 0;
    std::int32_t TextHeight = 0, TextHeightScreen = 0;
    std::int32_t OriginX = 0, OriginY = 0;
    std::int32_t XOffset = 0;
    TColor Color = clWindow;
    bool ResizingTextArea = false;   // the edit control is resizing its text area
    bool PaintSuppressed = false;
    bool MapModeSuppressed = false;  // the paint handler keeps the mapping as it is
    std::int32_t FullReformatWidth = 0;   // WrapWidth at the last full reformat
    bool UseMapDevice = false;
    TCanvas* MapDevice = nullptr;

    TNotifyEvent OnCaretPosChanged, OnUpdateHorzScrollBar, OnUpdateVertScrollBar, OnCharAttrChanged,
        OnParAttrChanged;

    void SetCanvas(TCanvas* canvas);
    void InitCanvasMetrics();
    void UpdateResolution();
    void SetResolution(std::int32_t xppi, std::int32_t yppi);
    void PrepareDC(TCanvas* dc);
    void SetupMapMode(bool force);
    void SetupMapMode() override;
    void UpdatePageMetrics() override;
    void Reformat(int mode) override;
    void ReformatMarked(bool remeasure);
    void ReformatAll();
    void FormatChain(PTParagraph first);
    // Measures and wraps the body put aside while a header or footer is edited.
    void FormatPutAsideBody();
    int CalcLayout(int arg) override;
    void Clear() override;


    // ---- text-height limit: a change that makes the text higher than the view is taken
    // back from a copy that the change frame takes before it (TakeLimitBackup).
    bool LimitTextHeight = false;
    void SetLimitTextHeight(bool on);
    bool CheckTextHeightLimit();
    TWPRTFTextIo* LimitBackup() const { return FLimitBackup.get(); }
    void TakeLimitBackup();
    // Kept beside the backup: the cursor as absolute position, the current attribute, and
    // the mark that a change followed the backup.
    int LimitBackupCursor = 0;
    TAttr LimitBackupAttr{};
    bool LimitBackupPending = false;

    // ---- fonts and metrics
    bool UnderlineOn = false, SubscriptOn = false, SuperscriptOn = false, MisspelledOn = false;
    std::int32_t FontPixelSize = 0;
    std::int32_t FontHeight = 16, FontAscent = 13;
    TColor FontColor = clBlack, BrushColor = clWhite, PenColor = clBlack;
    void SelectAttrFont(const TAttr* attr);
    void UpdateCharMetrics(const TAttr* attr);

    // ---- measuring and line breaking
    bool FreezeLines = false;
    bool FreezePageBreaks = false;
    TSpellCheckWordEvent OnSpellCheckWord;
    int MeasureParagraph(PTParagraph par);
    bool CalcLineHeight(PTParagraph par, PTLine line);
    void WrapParagraph(PTParagraph par, bool compare, std::uint8_t& result);
    std::uint8_t WrapParagraph(PTParagraph par, bool compare = false) {
        std::uint8_t r = 0;
        WrapParagraph(par, compare, r);
        return r;
    }
    void SpellCheckParagraph(PTParagraph par);
    bool NextCharInParagraph(TAttr*& attr, unsigned char*& text, std::int32_t& index, PTLine& line);
    std::int32_t LeftIndentPx(PTParagraph par, PTLine line);
    std::int32_t ParagraphLeftPx(PTParagraph par);
    std::int32_t RightIndentPx(PTParagraph par);
    std::int32_t ParLeftBound(PTParagraph par, bool outer);
    std::int32_t ParRightBound(PTParagraph par, bool outer);
    void LineTextWidth(PTLine line, std::int32_t& used, std::int32_t& trailing);
    std::int32_t NextTabStop(PTParagraph par, PTLine line, std::int32_t x, std::int32_t index);
    int InsertText(PTParagraph par, PTLine line, int pos, int deleteCount, const std::string& s) override;

    // ---- page layout queries
    // A forced break starts a page before p: its own, or at the start of a table row the
    // break of any of the row's cells, which then is the row's (a row is never split
    // between pages); a later cell's own break does not count again.
    static bool ForcedBreakBefore(PTParagraph p);
    std::int32_t FindPageStart(std::int32_t page, PTParagraph& par, PTLine& line);
    std::int32_t CursorPage();
    std::int32_t CursorLineInPage();
    // Lays out one chain; the body's paged layout is CalcLayout's. Unpaged chains keep no
    // page marks. Returns the bottom of the last line.
    std::int32_t LayoutChain(PTParagraph first, bool paged);
    // For changes that reach the layout without measuring or wrapping a paragraph.
    void InvalidateLayout() {
        FLayoutValid = false;
        FTail = nullptr;
        FPageCountValid = false;
    }
    // A paragraph of the laid-out chain is about to be freed while its neighbours stay laid
    // out: the layout forgets the pointer and stays incremental (the next layout starts
    // before the changed paragraph that the caller measures and wraps).
    void LayoutParagraphLeaving(PTParagraph par);
    // A change of height near the start of a long text lays out only a few pages past the
    // change: from the deferred part on, line Y, page marks, PageNumber, paragraph Number and
    // the positions layout gives objects and paragraph rectangles are those of an earlier
    // layout (TextHeight is always exact). Readers of those values beyond the view call one
    // of these first; the queries of this layer do so themselves.
    bool LayoutDeferred() const { return FTail != nullptr; }
    void EnsureLayout();                    // the whole chain
    void EnsureLayoutTo(PTParagraph par);   // the chain up to and including par
    // The page count of the complete layout; kept by the layout walks, so that it is only
    // counted again when the layout ends deferred (which this completes).
    int PageCount();
    // The same without completing a deferred layout: -1 while the end of the text is deferred
    // (a status bar shows its last count and asks PageCount when idle).
    int PageCountIfKnown();
    // A paragraph was linked in front of the laid-out chain (Enter at the start of the text):
    // the layout continues incrementally from the new first paragraph (engine/WPRtfInpInput.cpp).
    void ChainPrepended(PTParagraph oldFirst);
    // Whether CalcLayout has anything to do: a paragraph changed since the last layout, or
    // there is none to build on. (CalcLayout itself lays out the whole chain when not.)
    bool LayoutPending() const {
        return !FLayoutValid || FLayoutChain != FirstPar || !FDirty.empty() || FDirtyOverflow;
    }

    // ---- hit testing and x positions
    std::int32_t CaretHeight = 16, CaretWidth = 1, CaretY = 0;
    bool FindLineAtY(PTParagraph& par, PTLine& line, std::int32_t x, std::int32_t y);
    void UpdateCaretMetrics();
    std::int32_t FreeSpaceInLine(PTParagraph par, PTLine line);
    std::int32_t CharX(PTParagraph par, PTLine line, std::int32_t index);
    std::int32_t CharXOnScreen(PTParagraph par, PTLine line, std::int32_t index);
    std::int32_t CharIndexAtX(PTParagraph par, PTLine line, std::int32_t x);
    std::int32_t CharIndexAtXRounded(PTParagraph par, PTLine line, std::int32_t x);

    // Layout statistics for tests and benchmarks: paragraphs visited by the last layout, and
    // by the last run of the reformat driver.
    std::int32_t LastLayoutVisited() const { return FLastLayoutVisited; }
    std::int32_t LastReformatVisited() const { return FLastReformatVisited; }

    // ---- painting (engine/WPRtfPAPaint.cpp, WPRtfPAPaintLine.cpp, WPRtfPAObjects.cpp)
    // Coordinates: every value is in layout units. Line Y and a record's Y exclude the top
    // paint origin, x values include the left one (as layout makes them). PaintRect's
    // rectangle is relative to the paint area (both origins excluded); PaintArea takes
    // window pixels (origins included) and ClipRect is the window's update rectangle in
    // layout units (origins included). Drawing adds ScaleToLayout(OriginY) once.
    // Painting raises nothing: an object whose painting fails becomes a placeholder.
    bool ViewVisible = true;
    bool ClipRectValid = false;
    TRect ClipRect;
    bool ShowIndentLine = false;
    std::int32_t IndentLineX = 0;          // screen coordinates
    bool HasBackgroundImage = false;       // BackgroundBitmap is tiled behind the text
    bool BackgroundScrolling = false;      // the picture moves with the text
    std::int32_t MinTextHeight = 0;        // lower characters are drawn as grey bars
    TNotifyEvent OnHideCaret, OnShowCaret, OnPaintMargins;   // Sender: the text
    // Screen to client coordinates of the edit control, for the indent line (none: equal).
    std::function<TPoint(TPoint)> OnScreenToClient;
    std::array<TWPObjectArea, WPObjectAreaMax> ObjectAreas{};
    std::int32_t ObjectAreaCount = 0;
    PTTextObj SelectedTextObj = nullptr;
    std::int32_t SelectedObjectNr = 0;
    TWPTextObjectSelectEvent OnTextObjectSelect;

    virtual void Paint();
    void Repaint() override;
    // The paragraph PaintRect starts at (engine/WPRtfPAPaint.cpp); the paragraphs the last
    // look-up visited, for tests and benchmarks.
    PTParagraph FirstParagraphReaching(std::int32_t y);
    std::int32_t LastPaintVisited() const { return FLastPaintVisited; }
    void PaintRect(std::int32_t X, std::int32_t Y, std::int32_t W, std::int32_t H);
    void PaintArea(std::int32_t X, std::int32_t Y, std::int32_t W, std::int32_t H);
    void AfterScrollHook() {}
    void PaintLine(PTParagraph par, PTLine line);
    bool PaintBackground(TCanvas* ACanvas, const TRect& R, int OffsetX, int OffsetY) override;
    void PaintFloatingObjects();
    void PaintObject(const TRect& R, std::int32_t W, std::int32_t H, PTTextObj TextObj);
    void PaintObjectControls(TWPObject* obj) override;
    void SelectTextObject(PTTextObj TextObj) override;
    bool ObjectScreenRect(TWPObject* obj) override;
    bool ObjectRect(TWPObject* obj) override;
    // The record of the painted object area that holds (x, y) (client coordinates in layout
    // units); null when none, or when the record left the text since it was painted.
    PTTextObj ObjectAreaAt(std::int32_t x, std::int32_t y) const;
    // A change that rewrites the paragraphs from `first` down to `below` (the first one it
    // leaves as it is; null: down to the text's end) and only moves what follows them by one
    // distance: taken before the change, RepaintShifted then moves the view's pixels below the
    // change and paints the changed paragraphs and what the move uncovered, which gives what
    // a repaint of the whole view gives. False (nothing painted) where it cannot: the caller
    // repaints the view.
    struct TViewShift {
        bool Valid = false;
        std::int32_t Top = 0;          // layout y of the first changed line
        PTParagraph Below = nullptr;
        std::int32_t BelowY = 0;       // layout y of Below's first line (the text's height)
        std::int32_t VertScroll = 0, HorzScroll = 0;
    };
    TViewShift CaptureViewShift(PTParagraph first, PTParagraph below);
    bool RepaintShifted(const TViewShift& shift);
    std::int32_t ShiftedRepaints = 0;   // statistics: repaints RepaintShifted did

    // Statistics for tests and benchmarks: lines PaintLine drew, paragraphs measured.
    std::int32_t PaintedLineCount = 0;
    std::int32_t MeasuredParCount = 0;
    std::int32_t CharMetricsCount = 0;   // UpdateCharMetrics calls

    // ================================================================ scrolling, caret and selection
    // (engine/WPRtfPAScroll.cpp, engine/WPRtfPASelect.cpp, engine/WPRtfPACells.cpp)
    // Distances given to the scroll operations are screen pixels; positions are layout units.
    std::int32_t CaretX = 0;            // x of the cursor; the wanted column of vertical moves
    bool CaretFrozen = false;           // pixels are being moved: the caret stays off
    bool SelAnchorSet = false;          // the anchor of the current extension is set
    bool ReadOnly = false;
    bool ProgramInput = false;          // a string is fed: every cursor step counts
    bool InsertingObject = false;       // an object placeholder is being input
    PTParagraph LastUndoPar = nullptr;  // paragraph SaveForUNDO was last fired for
    std::int32_t LastReportedX = 0, LastReportedY = 0;   // screen pixels of the last position events
    // Published events of the rich-text component held here; Sender is the edit control (Owner).
    TNotifyEvent OnXPosChanged, OnYPosChanged;
    std::function<void(TObject* Sender, int Offset)> OnRulerOffset;
    // Callbacks of the edit control (Sender the text).
    TNotifyEvent OnEditStateChanged, OnClearMarkedPars;

    void ScrollDown(int n);
    void ScrollUp(int n);
    void ScrollRight(int n);
    void ScrollLeft(int n);
    // After the text became narrower (zoom, page width): a view scrolled past the text's right
    // edge scrolls back until that edge is at the view's right edge, or to the start.
    void ScrollBackToTheTextsEnd();
    // The vertical scroll position that puts the end of the text at the view's bottom (0 for
    // a text shorter than the view): the view never needs to stand further down.
    std::int32_t LastVertScroll() const { return std::max<std::int32_t>(TextHeight - LayoutHeight, 0); }
    void VScroll(std::uint8_t code, int pos);
    void HScroll(std::uint8_t code, int pos);
    void ShowCursor();
    void UpdateCaret();
    // Fires the position events when the caret's screen x or y differs from the last reported.
    void ReportCaretPosition();
    virtual void SetCursorToXY(int x, int y, bool extend, bool keepVisible);
    // FindLineAtY's answer, looked for from near the cursor (engine/WPRtfPAHit.cpp); the
    // paragraphs the last such look-up visited, for tests and benchmarks.
    bool FindLineAtYNear(PTParagraph& par, PTLine& line, std::int32_t x, std::int32_t y);
    std::int32_t LastHitVisited() const { return FLastHitVisited; }

    // Mode 0 sets the anchor (or, with par null, empties the selection); mode 1 moves the end.
    void SetSelectionMark(PTParagraph par, PTLine line, std::uint8_t mode, int pos);
    // Copies at most max selected characters (a paragraph end as #13) and their attributes;
    // either buffer may be null; textBuf needs max + 1 bytes. Without both buffers the
    // answer is the length a buffer needs.
    int GetSelText(char* textBuf, TAttr* attrBuf, int max);
    int GetSelText(std::string& text, std::vector<TAttr>* attrs = nullptr);
    bool GetSelStartLength(int& start, int& length);
    void SetSelection(int start, int length);
    void SelectObjectById(int number) override;
    bool DeleteSelection() override;
    // A selected object whose character is no longer in the text is selected no more.
    void DropSelectionOfRemovedObject();
    void ApplyAttrToSelection(const TAttr& attr, std::uint16_t mask) override;
    void SetCharAttr(PTLine line, int pos, const TAttr& attr, std::uint16_t mask) override;
    // Applies mask to target as the attribute mask rules say (also the super/sub rule).
    static void ApplyAttrMask(TAttr& target, const TAttr& source, std::uint16_t mask);
    void SetSelectionStyle(std::uint32_t styles, bool on);
    void FireSelectionChanged();
    // While above 0 the selection changes are told once, by the one who holds them.
    int SelectionEventsHeld = 0;
    TColor ColorOfIndex(int index) const;
    // Lines a selection change handed to painting; for tests and benchmarks.
    std::int64_t SelectionLinesPainted = 0;

    // Table cells: navigation and the marking of a rectangle of cells.
    PTParagraph CellAbove(PTParagraph cell) const;
    PTParagraph CellBelow(PTParagraph cell) const;
    PTParagraph CellInRow(PTParagraph cell, int n) const;
    int CellColumnIndex(PTParagraph par) const;
    bool SelectCellRange(PTParagraph a, PTParagraph b);
    void UnmarkAllCells();
    // ================================================================ end of scrolling, caret and selection

    // ================================================================ table cells (engine/WPRtfPATable.cpp)
    // Marking whole columns and rows, emptying and deleting marked cells, a new row shaped like
    // a row, dragging a cell's right border and the cell's extent for the ruler. MarkedCount
    // is kept equal to the number of paragraphs carrying parMarkedCell by every operation here.
    // Paragraphs that are no cells give nil, False or 0 and change nothing.
    void SelectTableColumn(PTParagraph cell);
    void SelectTableRows(PTParagraph cell, int n);
    // Empties every marked cell as one undo step; the marks stay until UnmarkAllCells.
    void ClearMarkedCells();
    // Deletes the marked rows; False (nothing changes) unless the marks are whole rows, one
    // run of them.
    bool DeleteMarkedCells();
    bool DeleteTableColumn() { return false; }
    void InsertTableRow(PTParagraph cell);
    // newWidth in layout units, as the cell's rectangle; answers the change of the cell's
    // width in the same units (0: nothing changed).
    int ResizeColumn(PTParagraph cell, int newWidth, bool wholeColumn);
    // Left and width of the cell in screen pixels; the text column for null or no cell.
    void CellRect(PTParagraph par, int& x, int& w);
    // ================================================================ end of table cells

protected:
    bool CanMeasure() const { return Canvas != nullptr && (OptionFlags & wpoNoCanvas) == 0; }
    bool HiddenCounts() const;
    bool CharIsInvisible(const TAttr& a) const;
    std::int32_t LineX0(PTParagraph par, PTLine line, bool forCharX);
    std::int32_t Advance(PTParagraph par, PTLine line, std::int32_t i, std::int32_t pos,
                         std::int32_t& widened);
    std::int32_t TabAlign(PTParagraph par, PTLine line, std::int32_t x, std::int32_t index,
                          std::int32_t stop, std::uint8_t kind);
    std::int32_t BodyForPage(std::int32_t pageNo, std::int32_t& pageH, std::int32_t& margT,
                             std::int32_t& margB, bool paged);
    std::int32_t HeaderFooterReduction(std::int32_t margT, std::int32_t margB);
    void MarkLayoutDirty(PTParagraph par);
    std::int32_t PageLayout(bool paged);
    bool CellBounds(PTParagraph par, std::int32_t& left, std::int32_t& right);
    // The twips left of a row's first cell (its left indent and the view's pad) and the width
    // its 255ths share out.
    void RowExtentTw(const TParObjectTable* cell, std::int64_t pad, std::int64_t& offset, std::int64_t& width);
    bool MeasureObject(const TAttr& a, std::int32_t& w, std::int32_t& h, std::int32_t& asc);
    static bool ParHasTab(PTParagraph par, int slot) { return (par->TabSet & TabBit(slot)) != 0; }
    void FreeLineRec(PTLine line);
    void RunPendingReformatAll();
    // Scrolling and selection helpers (engine/WPRtfPAScroll.cpp, engine/WPRtfPASelect.cpp).
    void MoveView(bool vertical, int screenDist, int layoutDist, int sign);
    void RepaintSelLine(PTParagraph par, PTLine line);
    void ClearSelStates();   // every line between the two ends gets state 0
    void EmptySelection();   // both ends null
    bool CaretOutsideView();
    void ShowCaretOfTallLine();
    std::int32_t FLastHitVisited = 0;
    // FindLineAtYNear from a given paragraph of the active chain; the last answer and the
    // chain and link version it is valid for.
    bool LineAtYFrom(PTParagraph from, PTParagraph& par, PTLine& line, std::int32_t x, std::int32_t y);
    PTParagraph FHitHint = nullptr, FHitHintChain = nullptr;
    std::uint64_t FHitHintVersion = 0;
    // Table cells (engine/WPRtfPATable.cpp): one cell's right border to newWidth; with apply
    // false only whether it would move.
    bool ResizeCellWidth(PTParagraph cell, int newWidth, bool apply);
    void MarkCell(PTParagraph cell);

    // ---- painting
    void ClearPaintState();
    // Counts nested paints; the outermost one releases the objects whose painting failed.
    struct TPaintScope {
        TWPRTFTextPaint& T;
        explicit TPaintScope(TWPRTFTextPaint& t) : T(t) { ++T.FPaintDepth; }
        ~TPaintScope();
    };
    void FillLineBackground(PTParagraph par, PTLine line, std::int32_t startX, std::int32_t top,
                            std::int32_t bottom, bool whole, bool selAtStart, bool shading);
    void PaintBorders(PTParagraph par, PTLine line, std::int32_t top, std::int32_t bottom);
    void FillWithBackground(const TRect& r, TColor color);
    void SelectRunFont(const TAttr& a);
    void RedrawObject(PTTextObj rec);
    TColor ShadingColor(PTParagraph par) const;
    std::int32_t FPaintDepth = 0;
    // Where the last paint started, and the chain and link version that pointer is valid for.
    PTParagraph FPaintHint = nullptr, FPaintHintChain = nullptr;
    std::uint64_t FPaintHintVersion = 0;
    std::int32_t FLastPaintVisited = 0;
    static constexpr int kPaintTailWindow = 1024;
    std::vector<TWPObject*> FFailedObjects;   // released when the outermost paint returns

private:
    // While ApplyAttrToSelection runs, SetCharAttr remembers the attribute it measured last.
    bool FRunMetricsOn = false, FRunMetricsValid = false;
    TAttr FRunMetricsAttr{};
    // SetSelection's work, without telling anyone.
    void PlaceSelection(int start, int length);
    // The background picture as it is tiled: a picture only a few pixels wide or high is
    // repeated into a larger one first, which shows the same pixels at every place with
    // far fewer copies.
    const TBitmap* BackgroundTile();
    std::shared_ptr<TBitmap> FTileSource, FWideTile;
    std::unique_ptr<TWPRTFTextIo> FLimitBackup;
    bool FMeasuring = false, FMeasuringNext = false;
    bool FReformatRunning = false;
    bool FInLayout = false;
    bool FFormattingChain = false;
    bool FPendingReformatAll = false;
    // The font the canvas was last set to: set only when it differs.
    std::string FCurFontName;
    std::int32_t FCurFontHeight = 0;
    std::uint8_t FCurFontStyle = 0xFF;
    // Last successful text metrics (height, ascent, external leading).
    std::int32_t FTmHeight = 16, FTmAscent = 13, FTmExtLeading = 0;

    // Incremental page layout: the paragraphs measured or wrapped since the last paged
    // layout, and what that layout was computed with.
    std::vector<PTParagraph> FDirty;
    bool FDirtyOverflow = false;
    bool FLayoutValid = false;
    PTParagraph FLayoutChain = nullptr;
    std::int32_t FLayoutYRes = 0, FLayoutBody0 = 0, FLayoutBody1 = 0;
    std::int32_t FWalkBottom = 0;         // bottom of the last line of a walk to the end
    std::uint8_t FLayoutPrintHF = 0;
    std::int32_t FLayoutResult = 0;
    std::int32_t FLastLayoutVisited = 0;
    std::int32_t FLastReformatVisited = 0;
    // The page count of the last layout that reached the end (or converged with one that did).
    bool FPageCountValid = false;
    int FPageCount = 0;
    bool CachedPageCount(int& n);

    // The state of the walk before a paragraph.
    struct LayoutState {
        std::int32_t y = 0;
        std::int32_t pageStart = 0;
        std::int32_t pageNo = 0;
        std::int32_t body = 0;
        PTParagraph rowStart = nullptr;
        std::int32_t rowHeight = 0;
        // Numbering: page starts counted so far and the index of the next paragraph.
        std::int32_t counter = 0;
        std::uint32_t index = 0;
    };
    // The deferred part: it starts at FTail (an ordinary paragraph; the pointer is followed
    // only after the paragraph was reached through the chain), whose true state is
    // FTailState; FTailStoredY and FTailStoredBottom are the old Y of FTail and the old bottom
    // of the last line, both of the one earlier layout that the deferred part still holds.
    PTParagraph FTail = nullptr;
    LayoutState FTailState;
    std::int32_t FTailStoredY = 0, FTailStoredBottom = 0;

    enum class TWalkEnd { End, Converged, AtTail, Deferred };
    struct TWalkGoal {
        bool incremental = false;    // stop where the old layout takes over unchanged
        bool fromTail = false;       // the walk starts at FTail with FTailState
        bool mayDefer = false;       // stop a few pages past the changes (and the target)
        PTParagraph target = nullptr;
    };
    TWalkEnd RunLayout(PTParagraph start, LayoutState& st, bool paged, const TWalkGoal& goal, PTParagraph& stop);
    // A cell's row flags checked against its neighbours: those without the neighbour they
    // name go (a cell left alone is a paragraph again). True when any went.
    bool RepairRowFlags(PTParagraph p);
    void FinishWalk(TWalkEnd end, PTParagraph stop, const LayoutState& st);
    bool FindIncrementalStart(PTParagraph& p0, bool& fromTail);
    void InitStateBefore(PTParagraph p0, LayoutState& st);
    // +1: FTail is anchor or lies within a window before it; -1: within a window after it;
    // 0: not found near it.
    int LocateTail(PTParagraph anchor) const;
    // Lays out the deferred part (FTail reached through the chain) up to target, or to the
    // end for nullptr.
    void CatchUp(PTParagraph target);
    // A walk of the chain that reached the deferred part completes it first; true when it
    // did (the walk starts again).
    bool CompleteAtTail(PTParagraph reached);
    bool LayoutAllowed() const;
    void LayOutPending();
    void ObjectsToLine(PTParagraph par, PTLine line, bool first);
};
