// The document model: TWPRTFText with its paragraph chains (body, header, footer), cursor,
// selection, current attribute, page header, side tables, undo stack and text objects.
// It is the first class of the engine's class line (TWPRTFTextIo, TWPRTFTextPaint,
// TWPRTFTextInput); its virtual operations that need layout or painting are empty here.
//
// Create texts with TWPRTFText::Create<T>(owner): the constructor builds plain state, and
// AfterConstruction then runs with the whole object built, so its virtual calls reach the
// overrides of the layers.
//
// Invariant: the active chain is never empty; every paragraph has at least one line; a
// line's Text is zero at Length and, in rich text, Attrs has Capacity entries.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/WPDefs.h"
#include "engine/WPRecLists.h"
#include "engine/WPRtfRecords.h"
#include "platform/core/Classes.h"
#include "platform/core/Types.h"

class TBitmap;
class TCanvas;
class TWPObject;

// Events of the text. Sender is the text's Owner unless said otherwise.
using TWPSetGaugeValueEvent = std::function<void(TObject* Sender, int Value)>;
using TWPSetStatusStringEvent = std::function<void(TObject* Sender, const std::string& Text)>;
using TWPNotifyUndoChange = std::function<void(TObject* Sender, int Kind)>;
// Sender is the text itself.
using TProtectedChangeEvent = std::function<void(TObject* Sender, const std::string& Text, int Tag)>;
using TMeasurePageEvent =
    std::function<void(TObject* Sender, int PageNr, int& PageH, int& MargT, int& MargB)>;
using TGetTextToInsertEvent = std::function<void(TObject* Sender, std::string& Text, TAttr& Attr)>;
using TWPGetFieldTextEvent =
    std::function<void(TObject* Sender, TWPObject* Field, std::string& Text, bool& Done)>;
using TWPGetFieldBoundsEvent =
    std::function<void(TObject* Sender, TWPObject* Field, int& Width, int& Height, int& Base)>;
// Sender is the object.
using TTextObjectCheckPropertiesEvent = std::function<void(TWPObject* Sender, bool& CallAgain)>;

// The bullet of numbered paragraphs: the character and the font that draws it.
extern unsigned char WPBulletChar;
extern std::string WPBulletFontName;

class TWPRTFText : public TPersistent {
public:
    explicit TWPRTFText(TObject* AOwner = nullptr);
    ~TWPRTFText() override;
    TWPRTFText(const TWPRTFText&) = delete;
    TWPRTFText& operator=(const TWPRTFText&) = delete;
    std::string ClassName() const override { return "TWPRTFText"; }

    // Constructs a text of class T and then runs its AfterConstruction.
    template <class T = TWPRTFText, class... Args>
    static std::unique_ptr<T> Create(Args&&... args) {
        auto t = std::make_unique<T>(std::forward<Args>(args)...);
        t->AfterConstruction();
        return t;
    }
    // Runs once after construction; layers override it and call the base first.
    virtual void AfterConstruction() {}

    // ---------------------------------------------------------------- virtual operations
    virtual bool CheckSwitch(const std::string& name);
    virtual void SetCharAttr(PTLine line, int index, const TAttr& attr, std::uint16_t mask);
    virtual void NotifyProtected(PTParagraph& par, PTLine& line, bool wholeParagraph, int& pos);
    virtual bool PaintBackground(TCanvas* Canvas, const TRect& Rect, int OffsetX, int OffsetY);
    virtual void ApplyAttrToSelection(const TAttr& attr, std::uint16_t mask);
    virtual void Reformat(int mode);
    virtual void Repaint();
    virtual void Clear();
    virtual bool DeleteSelection();
    virtual void UpdatePageMetrics();
    virtual void SetupMapMode();
    virtual void SetParagraphText(int index, const unsigned char* text, int length, const TAttr* attr);
    virtual int InsertText(PTParagraph par, PTLine line, int pos, int deleteCount, const std::string& s);
    virtual void PaintObjectControls(TWPObject* obj);
    virtual void SelectTextObject(PTTextObj rec);
    virtual void SelectObjectById(int number);
    virtual bool ObjectScreenRect(TWPObject* obj);
    virtual bool ObjectRect(TWPObject* obj);
    // The number texts of numbered paragraphs; the loading layer fills it in, Undo runs it.
    virtual void UpdateNumbering();

    // ---------------------------------------------------------------- storage
    void SetTextPart(std::uint8_t part);
    void SetMemoryFormat(TWPMemoryFormat format);
    PTParagraph NewParagraphRec();
    // A paragraph after par (or, with par null, a paragraph of its own) with one line
    // made by NewLine(capacity); par becomes the new paragraph.
    void InsertParagraphAfter(PTParagraph& par, int capacity);
    // A line after `line` (or one of its own); room for count characters plus slack.
    // Raises "Len>10000" for a count above the line limit.
    void NewLine(PTLine& line, int count);
    // Makes the buffers `count` entries (rounded up to even, never below Length + 1).
    // False for a null line; "Len>10000" for a count above the limit, line unchanged.
    bool GrowLine(PTLine line, int count);
    // Room for `chars` characters (and the terminator) plus up to `slack` more where the
    // limit allows; "Len>10000" only when the characters themselves do not fit.
    bool GrowLineFor(PTLine line, int chars, int slack);
    void DeleteLine(PTParagraph par, PTLine line);
    void DeleteParagraph(PTParagraph& par);
    void FreeParagraph(PTParagraph& par);
    void FreeParObjects(PTParagraph& par);
    void FreeParagraphChain(PTParagraph first);
    TParObjectTable* GetParObjectTable(PTParagraph par);

    static PTAttr AttrAt(TAttr* attrs, int n) { return attrs ? attrs + n : nullptr; }
    static void MoveAttrs(TAttr* dest, int destIndex, const TAttr* source, int sourceIndex, int count);
    // Resizes an attribute buffer from oldCount to newCount entries, keeping the contents
    // that fit and zero-filling the rest.
    static void ReallocAttrs(TLineAttrs& attrs, int oldCount, int newCount);

    // Frees the tab stops no paragraph of any chain, no undo record and no style uses.
    void CompactTabs();

    // The display attribute that applies to a character with this style set, or null.
    TCharacterAttr* DisplayAttrOf(std::uint32_t style);

    // ---------------------------------------------------------------- side tables
    int AddListRecord(const std::string& Name, int Gap, int Left, int Right);
    void SetListRecord(int Id, const std::string& Name, int Gap, int Left, int Right);
    int AddParProps(const TParProps& Props, const std::string& Name);
    PTParPropsRec FindParProps(std::string& Name, int& Id);
    void FreeParProps();
    // Link records change only through these three: they keep the list's last record and
    // an index by id, so adding and finding cost the same however many records there are.
    // A new record gets the id after the greatest in use (the smallest free one once 65535
    // is taken; null when none is left) and goes at the end of the list.
    PTLinkRec AddLinkRecord(char Mark, int Number, const std::string& Text);
    PTLinkRec FindLinkRecord(std::uint16_t Id);
    void FreeLinkRecords();

    // ================================================================ editing (engine/WPRtfTxtEdit.cpp)
    // Characters, lines and paragraphs are changed only through these. They set the
    // paragraph's needs-reformat flag (or the line's changed flag) and never lay out; undo
    // is the caller's business except for the two table operations.

    // Replaces deleteCount characters at pos by insertCount characters with *attr (or the
    // attribute found at pos). Answers the change of the line's length (a cut to the line
    // end answers 0). Raises "Len>10000" when the line would outgrow its limit.
    int ReplaceText(PTParagraph par, PTLine line, int pos, int deleteCount, const unsigned char* chars,
                    int insertCount, const TAttr* attr);
    // Types c at pos with CurrentAttr (overwriting when not Inserting). False for a protected
    // position and for a cell covered by a span (which beeps).
    bool InsertChar(PTParagraph par, PTLine line, int pos, unsigned char c);
    // A run of characters as lines of their own at the cursor (at most WPMaxLineLength a
    // line; line breaking joins them); the cursor ends after the run.
    void InsertTextAtCursor(std::string_view text, const TAttr& attr);
    // The same at a character position of any paragraph.
    void InsertTextInParagraph(PTParagraph par, int pos, std::string_view text, const TAttr& attr);
    // Deletes count characters from paragraph position pos, across line ends.
    void DeleteChars(PTParagraph par, int pos, int count);
    // The Delete key: one character, or the line end (joining the next line or paragraph).
    // Always True.
    bool DeleteCharAt(PTParagraph par, PTLine line, int pos);
    // Removes the number text (afsNumbers characters) at the start of a paragraph's line
    // whose text is joined behind another paragraph's: numbering rebuilds numbers only at
    // paragraph starts, so one left inside a text would stay there. A cursor in the line
    // keeps its character. Answers the characters removed.
    int RemoveJoinedNumberText(PTLine line);
    // The Enter key: the text after pos and the lines after `line` go to a new paragraph.
    bool SplitParagraph(PTParagraph par, PTLine line, int pos);
    // Splices the chain from `first` into the text at (par, line, pos) and takes ownership of
    // it: a refused chain is freed. On success par, line and pos name the end of the inserted
    // text.
    bool InsertParagraphsAtCursor(PTParagraph& par, PTLine& line, PTParagraph first, int& pos);

    bool IsProtected(PTParagraph par, PTLine line, int pos);

    // Queries on the active chain. Indexes are 0-based except ParagraphIndex's answer.
    int ParagraphIndex(PTParagraph par, PTParagraph first) const;
    static PTLine LastLine(PTParagraph par);
    int ParagraphCount() const;
    int PageCount() const;
    int ParagraphLength(int index) const;
    std::string GetParagraphText(int index) const;
    void InsertParagraphText(int index, const unsigned char* text, int length, const TAttr* attr);
    void DeleteParagraphAt(int index);

    bool MarkStyleParagraphs(std::uint32_t mask);

    // Paragraph `index` (0-based) of the active chain, null when there is none.
    PTParagraph ParagraphAt(int index) const;
    // Clears the Painted mark of the record of object `number` and hides its control: the
    // object's character left the text (it may come back by Undo).
    void HideTextObject(std::uint16_t number);
    // Moves cursor and selection off a paragraph about to be freed.
    void ForgetParagraph(PTParagraph gone, PTParagraph replacement);

    // Border bytes a table command wants the cells of a new grid to carry; they are put on
    // par after its undo record is taken, so that Undo gives the old ones back.
    struct TTableGridBorder {
        std::uint8_t Sides = 0;
        std::uint8_t Style = 0;
    };
    // One row of count cells after par (or its row); par ends at the last new cell.
    void InsertTable(PTParagraph& par, int count, const TParProps* cells);
    // par becomes the first cell of a rows x cols grid followed by one ordinary paragraph,
    // recorded as one undo step; par ends at that paragraph.
    void InsertTableGrid(PTParagraph& par, int cols, int rows, const int* widths,
                         const TTableGridBorder* border = nullptr);

    // ================================================================ undo (engine/WPUndo.cpp)
    // Records par before a change (op 1..10, see WPUndo.h) under an undo kind.
    void SaveUndo(PTParagraph par, std::uint8_t op, std::uint8_t kind);
    // The same for a caller that knows par's index in the active chain (find and replace
    // walks the chain anyway), so that recording many paragraphs does not walk it each time.
    void SaveUndo(PTParagraph par, std::uint8_t op, std::uint8_t kind, std::int32_t parIndex);
    // Takes back the newest group.
    void Undo();
    void NewUndoGroup();
    std::uint8_t LastUndoKind() const;
    void FreeUndo();
    // Whether a saved text holds the character of object `number`, so that the purge of
    // unused text objects keeps its record for a later Undo.
    bool UndoReferencesTextObj(std::uint16_t number) const;
    // ================================================================ end of editing and undo

    // ================================================================ chain index (engine/WPRtfTxtIndex.cpp)
    // The 0-based index of par in the active chain (the chain length when par is not in
    // it). It is counted back from par to the nearest paragraph whose index is remembered,
    // so that repeated questions near one place cost a few steps; the remembered indexes
    // are forgotten whenever the chain's links change (ChainChanged).
    std::int32_t ChainIndexOf(PTParagraph par);
    // Statistics for tests: the paragraphs ChainIndexOf stepped to.
    std::uint64_t IndexStepCount = 0;
    // Every function that links or unlinks paragraphs of a chain calls this.
    void ChainChanged() {
        FIndexHintCount = 0;
        ++FChainVersion;
    }
    // Counts the changes of the links; a pointer remembered across a change may be stale.
    std::uint64_t ChainVersion() const { return FChainVersion; }
    // ---- reformat marks: MarkForReformat sets parNeedsReformat and keeps the paragraph in a
    // short list, so that the reformat driver visits only the marked paragraphs. The list
    // holds for one link version: once paragraphs were linked or freed, or more were marked
    // than it holds, ListedReformatMarks answers null and the driver walks the chain (and
    // then calls ReformatMarksCleared, every mark being gone).
    void MarkForReformat(PTParagraph p) {
        p->Flags |= parNeedsReformat;
        if (FReformatMarksVersion != FChainVersion) return;
        for (PTParagraph q : FReformatMarks)
            if (q == p) return;
        if (FReformatMarks.size() < kReformatMarksMax) FReformatMarks.push_back(p);
        else FReformatMarksVersion = ~std::uint64_t{0};
    }
    const std::vector<PTParagraph>* ListedReformatMarks() const {
        return FReformatMarksVersion == FChainVersion ? &FReformatMarks : nullptr;
    }
    // Marks set on the flags directly (a whole chain, a reader's paragraphs): the driver walks.
    void ReformatMarksUnlisted() { FReformatMarksVersion = ~std::uint64_t{0}; }
    void ReformatMarksCleared() {
        FReformatMarks.clear();
        FReformatMarksVersion = FChainVersion;
    }
    // Tells the index of a paragraph the caller knows, after a change of the links.
    void NoteChainIndex(PTParagraph par, std::int32_t index);
    // ================================================================ end of chain index

    // The last paragraph of the active chain, remembered until the links change: a walk
    // happens only after a change, and then from `from` (a paragraph of the active chain,
    // the start when null) or from the remembered one when that is still linked.
    PTParagraph LastParagraph(PTParagraph from = nullptr);

    // ---------------------------------------------------------------- text objects (WPRtfTxtObj.cpp)
    // A new record numbered one above the largest in use (the smallest free number once
    // 65535 is taken; null when none is left), appended to the list.
    PTTextObj AddTextObj(TWPObject* obj);
    PTTextObj FindTextObj(std::uint16_t number) const;   // null for 0 and unknown numbers
    // The first record whose object's ObjName equals name ignoring case; null for "".
    PTTextObj FindTextObjByName(const std::string& name) const;
    TWPObject* FindObjectByName(const std::string& name) const;
    bool DeleteTextObj(std::uint16_t number);
    // Frees obj unless another record still refers to it.
    void ReleaseObject(TWPObject* obj);
    void ClearInTextMarks();
    // Sets InText for every record whose character stands in any chain.
    void MarkTextObjsInChains();
    // Frees the in-line records (Anchor 0) whose characters are gone from every chain and
    // that no undo copy can bring back.
    void PurgeUnusedTextObjs();
    // Every record and every object once, positioned ones too.
    void FreeAllTextObjs();
    void CalcTextObjSize(PTTextObj rec);
    // A paragraph came (inserted) or went at paragraph number `number`: anchors from it on move.
    void ShiftTextObjAnchors(std::int32_t number, bool inserted);
    // Paragraphs first .. first + count - 1 went: their objects anchor to the paragraph
    // before (or 0), later anchors move back by count.
    void RemoveTextObjAnchors(std::int32_t first, std::int32_t count);
    // Offers every object not yet checked to OnTextObjectCheckProperties.
    void CheckObjectProperties();

    // ---------------------------------------------------------------- number texts, progress, scaling
    // The visible text of number `value` in a numbering style: "c)", "xiv.", "7.", the
    // bullet character, or empty (wp_none, unknown styles, negative values).
    static std::string NumberText(TWPNumberStyle style, int value);
    // Nested progress: a level maps 0..max of the caller's unit onto its part of the
    // parent's percent range. Answers the step: callers report only every step units.
    int BeginProgress(int max);
    void Progress(int pos);
    // The share of this level's span (percent) that the next level begun gets.
    void SetProgressRange(int percent);
    void EndProgress();
    void ResetProgress();
    void FreeProgressLevels();
    // Screen pixels to layout units and back (unchanged unless LayoutInTwips).
    int ScaleToLayout(int v) const;
    int ScaleToScreen(int v) const;

    // ---------------------------------------------------------------- fields
    bool PlainMode = false;            // kept equal to !Header.RichText
    bool HeaderFooterEnabled = false;
    std::uint8_t TextPart = 0;         // 0 body, 1 header, 2 footer
    std::int32_t ScreenPPI = 96;
    bool Busy = false;
    std::int32_t VertScroll = 0;       // 0 or more
    std::int32_t HorzScroll = 0;       // 0 or less
    TObject* Owner = nullptr;          // the edit control; Sender of the text's events
    TWPEditOptions EditOptions = 0;
    std::uint32_t OptionFlags = 0;
    TWPViewOptions ViewOptions = 0;
    std::uint8_t HeaderFooterInLayout = 0;

    PTParagraph FirstPar = nullptr;    // the active chain
    PTParagraph BodyPar = nullptr;     // the body while a header or footer is active
    // The body's cursor while it is put aside: its paragraph and its offset there, since a
    // re-wrap of the body meanwhile frees and makes lines. The line it stood in is only
    // compared with the paragraph's lines on the way back, never read. A cursor paragraph
    // that is not in the body (only the storage primitives leave one) is put back as it was,
    // with BodyCursorPos then its place in BodyCursorLine.
    PTParagraph BodyCursorPar = nullptr;
    PTLine BodyCursorLine = nullptr;
    std::int32_t BodyCursorPos = 0;
    bool BodyCursorInPar = false;
    PTParagraph HeaderPar = nullptr;
    PTParagraph FooterPar = nullptr;

    TTextHeader Header;
    TWPRowList RowList{56};
    TWPNameList NameList{0};
    TWPStyleList StyleList{157};
    std::shared_ptr<TBitmap> BackgroundBitmap;   // made and drawn by the painting layer

    // Selection: SelStartPar null = none; SelEndPar null = only the anchor is set.
    PTParagraph SelStartPar = nullptr;
    PTLine SelStartLine = nullptr;
    std::int32_t SelStartPos = 0;
    PTParagraph SelEndPar = nullptr;
    PTLine SelEndLine = nullptr;
    std::int32_t SelEndPos = 0;
    bool SelReversed = false;
    // A selection was dropped with the text it lay in (undo, clear, a load) and nobody was told
    // yet: the edit control tells it when the command is over.
    bool SelectionGoneUntold = false;
    TWPObject* SelectedObject = nullptr;

    TTextObjectCheckPropertiesEvent OnTextObjectCheckProperties;
    TWPGetFieldTextEvent OnTextFieldGetText;
    TWPGetFieldBoundsEvent OnTextFieldGetBounds;
    // The page a page field shows, and the page count, set while pages are rendered.
    std::int32_t FieldPageNumber = 0;
    std::int32_t FieldPageCount = 0;

    std::int32_t MarkedCount = 0;      // paragraphs with parMarkedCell

    PTParagraph CursorPar = nullptr;
    PTLine CursorLine = nullptr;
    std::int32_t CursorPos = 0;

    TCharacterAttr InsertPointAttr{afsIsInsertpoint};
    TCharacterAttr AutomaticTextAttr{afsAutomatic};
    TCharacterAttr HyperlinkTextAttr{afsHyperLink};
    TCharacterAttr ProtectedTextAttr{afsProtected};
    TCharacterAttr BookmarkTextAttr{afsBookmark};

    std::vector<std::string> BookmarkNames;   // indexed by the Tag of afsBookmark characters
    PTTextObj FirstTextObj = nullptr;
    PTParPropsRec FirstParProps = nullptr;
    PTLinkRec FirstLinkRec = nullptr;
    TWPRTFText* AppendSource = nullptr;

    TAttr CurrentAttr{};
    TAttr DefaultAttr{};
    std::int32_t DefaultLineHeight = 16;
    std::array<std::int32_t, 257> CharWidths{};   // index by unsigned character code
    std::int32_t PlainLineHeight = 16;
    std::int32_t PlainBaseLine = 14;
    bool Inserting = true;

    TGetTextToInsertEvent GetTextToInsert;
    TMeasurePageEvent OnMeasurePage;
    TNotifyEvent SaveForUNDO;
    bool LayoutSuppressed = false;
    TProtectedChangeEvent OnProtectedChange;
    TProtectProps ProtectedProp = 0;
    bool ProtectionSuspended = false;
    bool ProtectionNotifyOff = false;

    bool LayoutInTwips = false;
    std::int32_t LayoutBaseRes = 1440;
    std::int32_t LayoutPPI = 1440;
    TWPScreenResMode ScreenResMode = rmNormal;
    std::vector<TParObject*> LayoutParObjects;   // collected by layout; the paragraphs own them

    PTUndoRec UndoStack = nullptr;
    TWPNotifyUndoChange OnUNDOKindChanged;
    std::uint8_t InsertUndoKind = 0;
    bool UndoNoCursor = false;
    std::int32_t UndoGroup = 0;
    bool UndoInsertedCells = false;
    // While set, NewUndoGroup opens no group: a keystroke's own selection deletion stays in
    // the step its caller opened.
    bool UndoGroupHeld = false;

    TProgressLevel* ProgressStack = nullptr;
    TWPSetGaugeValueEvent OnSetGaugeValue;
    TWPSetStatusStringEvent OnSetStatusString;
    bool ProgressOff = false;

private:
    // Chain index hints (engine/WPRtfTxtIndex.cpp): valid for the chain FIndexChain.
    struct TIndexHint {
        PTParagraph Par = nullptr;
        std::int32_t Index = 0;
        std::uint64_t Used = 0;   // FIndexHintClock when it last answered or was noted
    };
    std::array<TIndexHint, 8> FIndexHints{};
    int FIndexHintCount = 0;
    std::uint64_t FIndexHintClock = 0;
    PTParagraph FIndexChain = nullptr;
    std::uint64_t FChainVersion = 0;
    static constexpr std::size_t kReformatMarksMax = 64;
    std::vector<PTParagraph> FReformatMarks;
    std::uint64_t FReformatMarksVersion = ~std::uint64_t{0};   // none listed yet: walk
    // LastParagraph's answer and the chain and link version it is valid for.
    PTParagraph FLastPar = nullptr;
    PTParagraph FLastParChain = nullptr;
    std::uint64_t FLastParVersion = 0;

    // The link records' last node and index by id, valid while FirstLinkRec is FLinkHead.
    PTLinkRec FLinkHead = nullptr;
    PTLinkRec FLinkTail = nullptr;
    std::vector<PTLinkRec> FLinkById;   // entry Id; null where no record has that id
    std::uint16_t FLinkGreatest = 0;
    std::uint16_t FLinkFreeFrom = 1;    // no free id below this once 65535 is taken
    void IndexLinkRecords();

    // Undo (engine/WPUndo.cpp): records are taken back newest first, and the paragraph of each
    // is walked to from where the previous one was found, never counted from the start.
    TIndexHint FUndoWalk;
    PTParagraph UndoParAt(std::int32_t index);
    void TakeBackUndo(TUndoRec& rec);
    void FreeLine(PTLine line);
    void DropSelection();
    void ResetAfterClear();
    bool ConvertToRich();
};
