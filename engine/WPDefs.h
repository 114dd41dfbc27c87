// Shared declarations of the engine: character attributes and style bits, paragraph and
// line flags, the page header (fonts, colours, tab stops) and the special-attribute display.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Classes.h"
#include "platform/core/Types.h"

class TWPRTFText;

// ---------------------------------------------------------------- character attribute

// TOneWrtStyle, as bits of TAttr::Style.
constexpr std::uint32_t afsBold = 0x1;
constexpr std::uint32_t afsItalic = 0x2;
constexpr std::uint32_t afsUnderline = 0x4;
constexpr std::uint32_t afsStrikeOut = 0x8;
constexpr std::uint32_t afsHyperLink = 0x10;
constexpr std::uint32_t afsSuper = 0x20;
constexpr std::uint32_t afsSub = 0x40;
constexpr std::uint32_t afsHidden = 0x80;
constexpr std::uint32_t afsProtected = 0x100;
constexpr std::uint32_t afsIsRTFCode = 0x200;      // the characters are verbatim RTF code
constexpr std::uint32_t afsIsFootnote = 0x400;
constexpr std::uint32_t afsIsInsertpoint = 0x800;
constexpr std::uint32_t afsAutomatic = 0x1000;
constexpr std::uint32_t afsIsObject = 0x2000;      // the character (code 1) stands for an object
constexpr std::uint32_t afsNumbers = 0x4000;
constexpr std::uint32_t afsHyphen = 0x8000;
constexpr std::uint32_t afsWasChecked = 0x10000;
constexpr std::uint32_t afsMisSpelled = 0x20000;
constexpr std::uint32_t afsBookmark = 0x40000;
constexpr std::uint32_t afsIsMarked = 0x80000;
constexpr std::uint32_t afsDelete = 0x100000;
constexpr std::uint32_t afsUserdefined = 0x200000;

// The character code that stands for an embedded object in the text.
constexpr unsigned char WPObjectChar = 1;

// One per character of a rich-text line (and one for the line end). Metrics are cached
// layout pixels; colours are 4-bit indexes into the header's table.
struct TAttr {
    std::uint16_t Width = 0;
    std::uint16_t Height = 0;     // font height plus external leading
    std::uint16_t Ascent = 0;
    std::uint8_t FontIndex = 0;
    std::uint8_t Colors = 0;      // text colour low nibble, background high nibble
    std::uint32_t Style = 0;      // afs... bits
    std::uint8_t Size = 0;        // points; 0 means 10
    std::uint16_t Tag = 0;        // object number, or tag of hyperlink/insert-point/protected runs
    friend bool operator==(const TAttr&, const TAttr&) = default;
};
using PTAttr = TAttr*;

// ---------------------------------------------------------------- enumerations and sets

enum TThreeState : std::uint8_t { tsIgnore, tsTRUE, tsFALSE };
enum TWPUnit : std::uint8_t { UnitCm, UnitIn, UnitPt, UnitPix };
enum TParAlign : std::uint8_t { paralLeft, paralCenter, paralRight, paralBlock };
enum TWPMemoryFormat : std::uint8_t { fmRichText, fmPlainText };
enum TWPScreenResMode : std::uint8_t { rmNormal, rm1440 };
enum TWPNumberStyle : std::uint8_t { wp_none, wp_bullet, wp_lg_a, wp_a, wp_lg_i, wp_i, wp_1 };

// Bit n stands for slot n of the header's tab-stop table.
using TTabSet = std::uint64_t;
constexpr TTabSet TabBit(int slot) { return TTabSet{1} << slot; }

// TStoreOptions
using TStoreOptions = std::uint8_t;
constexpr TStoreOptions soNoColorTableInRTF = 0x1;
constexpr TStoreOptions soNoPageFormatInRTF = 0x2;
constexpr TStoreOptions soHardLineBreaks = 0x4;
constexpr TStoreOptions soNoNULLChar = 0x8;

// TProtectProps: which attributes make characters protected.
using TProtectProps = std::uint16_t;
constexpr TProtectProps ppProtected = 0x1;
constexpr TProtectProps ppHidden = 0x2;
constexpr TProtectProps ppIsInsertpoint = 0x4;
constexpr TProtectProps ppAutomatic = 0x8;
constexpr TProtectProps ppIsInvisible = 0x10;
constexpr TProtectProps ppParProtected = 0x20;
constexpr TProtectProps ppProtectSelectedTextToo = 0x40;
constexpr TProtectProps ppDontCopyProtectedAttribute = 0x80;
constexpr TProtectProps ppDontUseAttrOfProtected = 0x100;

// TWPEditOptions (the layers that read further options add them here).
using TWPEditOptions = std::uint16_t;
constexpr TWPEditOptions wpActivateUndo = 0x1;
constexpr TWPEditOptions wpObjectDeletion = 0x2;
constexpr TWPEditOptions wpObjectResizingWidth = 0x4;
constexpr TWPEditOptions wpObjectResizingHeight = 0x8;
constexpr TWPEditOptions wpObjectResizingKeepRatio = 0x10;
constexpr TWPEditOptions wpActivateUndoHotkey = 0x20;       // Alt+Backspace undoes
constexpr TWPEditOptions wpObjectMoving = 0x40;
constexpr TWPEditOptions wpObjectSelecting = 0x80;
constexpr TWPEditOptions wpTableOneCellResizing = 0x100;
constexpr TWPEditOptions wpTableColumnResizing = 0x200;
constexpr TWPEditOptions wpNoEditOutsideTable = 0x400;       // typing only inside table cells
constexpr TWPEditOptions wpAlwaysInsert = 0x800;             // Insert never switches to overwrite
// Cursor movement: vertical moves go to the cell of the same column; page keys move the cursor.
constexpr TWPEditOptions wpSpreadsheetCursorMovement = 0x1000;
constexpr TWPEditOptions wpMoveCPOnPageUpDown = 0x2000;
constexpr TWPEditOptions wpTableResizing = 0x8000;

// TWPViewOptions
using TWPViewOptions = std::uint8_t;
constexpr TWPViewOptions wpGrayTables = 0x1;
constexpr TWPViewOptions wpShowGridlines = 0x2;
constexpr TWPViewOptions wpShowInvisibleText = 0x4;
constexpr TWPViewOptions wpShowCR = 0x8;
constexpr TWPViewOptions wpShowSPC = 0x10;
constexpr TWPViewOptions wpShowTAB = 0x20;
constexpr TWPViewOptions wpHideObjectFrame = 0x40;

// ---------------------------------------------------------------- paragraph and line flags

constexpr std::uint16_t parPageBreak = 0x0001;        // page break before the paragraph
constexpr std::uint16_t parCellHasPrev = 0x0002;      // a cell of the same row precedes
constexpr std::uint16_t parCellHasNext = 0x0004;      // a cell of the same row follows
constexpr std::uint16_t parTableCell = 0x0008;
constexpr std::uint16_t parProtected = 0x0010;
constexpr std::uint16_t parNoWordWrap = 0x0020;
constexpr std::uint16_t parLineSpacingMultiple = 0x0040;
constexpr std::uint16_t parJustifyLastLine = 0x0080;
constexpr std::uint16_t parMarkedCell = 0x0100;       // cell selection
constexpr std::uint16_t parKeepTogether = 0x0200;
constexpr std::uint16_t parOutline = 0x0800;          // Numbering holds an outline level
constexpr std::uint16_t parNeedsReformat = 0x1000;    // set by every change, cleared by wrapping
constexpr std::uint16_t parObjectsMeasured = 0x2000;

// TParagraph::BorderSides
constexpr std::uint8_t brdOn = 0x01;
constexpr std::uint8_t brdGroupEnd = 0x02;            // the border group ends with this paragraph
constexpr std::uint8_t brdTop = 0x04;
constexpr std::uint8_t brdBottom = 0x08;
constexpr std::uint8_t brdLeft = 0x10;
constexpr std::uint8_t brdRight = 0x20;
constexpr std::uint8_t brdBox = 0x40;
constexpr std::uint8_t brdDouble = 0x80;
// TParagraph::BorderStyle
constexpr std::uint8_t brsDotted = 0x01;
constexpr std::uint8_t brsHairline = 0x02;
constexpr std::uint8_t brsBar = 0x04;
constexpr std::uint8_t brsTableLine = 0x40;

constexpr std::uint8_t lnChanged = 0x01;              // to be repainted
constexpr std::uint8_t lnPageStart = 0x02;            // the line starts a page (layout)
constexpr std::uint8_t lnHasObject = 0x08;            // the line holds an object character

// ---------------------------------------------------------------- special-attribute display

// How characters that carry one special style bit are shown. Setters notify the installed
// handler with the style mask and whether characters must be measured again (1) or only
// repainted (0).
class TCharacterAttr : public TPersistent {
public:
    explicit TCharacterAttr(std::uint32_t styleMask = 0) : StyleMask(styleMask) {}
    std::string ClassName() const override { return "TCharacterAttr"; }

    TThreeState Bold() const { return FBold; }
    TThreeState Italic() const { return FItalic; }
    TThreeState Underline() const { return FUnderline; }
    TThreeState StrikeOut() const { return FStrikeOut; }
    TThreeState SuperScript() const { return FSuperScript; }
    TThreeState SubScript() const { return FSubScript; }
    bool Hidden() const { return FHidden; }
    TColor UnderlineColor() const { return FUnderlineColor; }
    TColor TextColor() const { return FTextColor; }
    TColor BackgroundColor() const { return FBackgroundColor; }
    bool UseUnderlineColor() const { return FUseUnderlineColor; }
    bool UseTextColor() const { return FUseTextColor; }
    bool UseBackgroundColor() const { return FUseBackgroundColor; }

    void SetBold(TThreeState v);
    void SetItalic(TThreeState v);
    void SetUnderline(TThreeState v);
    void SetStrikeOut(TThreeState v);
    void SetSuperScript(TThreeState v);
    void SetSubScript(TThreeState v);
    void SetHidden(bool v);
    void SetUnderlineColor(TColor v);
    void SetTextColor(TColor v);
    void SetBackgroundColor(TColor v);
    void SetUseUnderlineColor(bool v);
    void SetUseTextColor(bool v);
    void SetUseBackgroundColor(bool v);

    std::uint32_t StyleMask = 0;   // the afs... bit this attribute stands for
    std::function<void(std::uint32_t StyleMask, int Relayout)> OnChange;

private:
    void Notify(int relayout) {
        if (OnChange) OnChange(StyleMask, relayout);
    }
    template <typename T>
    bool Store(T& field, T v) {
        if (field == v) return false;
        field = v;
        return true;
    }

    TThreeState FBold = tsIgnore, FItalic = tsIgnore, FUnderline = tsIgnore, FStrikeOut = tsIgnore;
    TThreeState FSuperScript = tsIgnore, FSubScript = tsIgnore;
    bool FHidden = false;
    TColor FUnderlineColor = clBlack, FTextColor = clBlack, FBackgroundColor = clBlack;
    bool FUseUnderlineColor = false, FUseTextColor = false, FUseBackgroundColor = false;
};

// ---------------------------------------------------------------- page header

constexpr int WPFontCount = 100;          // index 99 is the spare entry AddFont answers when full
constexpr int WPColorCount = 16;
constexpr int WPTabCount = 64;
constexpr std::int32_t WPFreeTabSortPos = 0xFFFFFF;
// Page lengths (twips) that the page command and the RTF reader take: 200 inches. The
// layout's sums of page lengths stay far inside 32 bits.
constexpr std::int32_t WPMaxPageLength = 288000;

// Page settings, fonts, colours and the document-wide tab-stop table of one text.
class TTextHeader : public TPersistent {
public:
    explicit TTextHeader(TWPRTFText* owningText = nullptr);
    ~TTextHeader() override;
    std::string ClassName() const override { return "TTextHeader"; }

    void Assign(const TPersistent* Source) override;
    void Reset();
    void Changed();

    int AddFont(const std::string& name);
    bool ColorIndex(TColor color, int& index);
    std::int32_t RoundTabPos(std::int32_t pos) const;
    int FindTab(std::int32_t pos, int kind, TTabSet tabSet) const;
    int FindTabSlot(std::int32_t& pos, int kind) const;
    int AddTab(std::int32_t pos, int kind);
    void RecalcPixels();
    void SortTabs();
    void ClearTabs();

    // Current page size and margins (twips); each setter notifies.
    std::int32_t PageWidth() const { return FPageWidth; }
    std::int32_t PageHeight() const { return FPageHeight; }
    std::int32_t LeftMargin() const { return FLeftMargin; }
    std::int32_t RightMargin() const { return FRightMargin; }
    std::int32_t TopMargin() const { return FTopMargin; }
    std::int32_t BottomMargin() const { return FBottomMargin; }
    void SetPageWidth(std::int32_t v) { FPageWidth = v; Changed(); }
    void SetPageHeight(std::int32_t v) { FPageHeight = v; Changed(); }
    void SetLeftMargin(std::int32_t v) { FLeftMargin = v; Changed(); }
    void SetRightMargin(std::int32_t v) { FRightMargin = v; Changed(); }
    void SetTopMargin(std::int32_t v) { FTopMargin = v; Changed(); }
    void SetBottomMargin(std::int32_t v) { FBottomMargin = v; Changed(); }

    // The colour table entry `index` (0..15); other indexes are ignored, so a file's table
    // longer than 16 entries cannot write past it.
    void SetColor(int index, TColor color);

    // Internal fields.
    TWPRTFText* Text = nullptr;
    std::function<void()> OnChange;
    std::array<TColor, WPColorCount> Colors{};
    std::array<bool, WPColorCount> ColorUsed{};
    bool NoColorMatching = false;
    std::int32_t XRes = 0;
    std::int32_t YRes = 0;
    std::function<void()> OnTabTableFull;
    bool RichText = false;
    std::array<std::string, WPFontCount> FontNames;
    std::array<std::int32_t, WPFontCount> FontCharsets{};
    std::array<std::int32_t, WPTabCount> TabPos{};    // twips, 0 = free slot
    std::array<std::int32_t, WPTabCount> TabPx{};
    std::array<std::uint8_t, WPTabCount> TabKind{};   // 0 left, 1 right, 2 centre, 3 decimal
    std::array<std::int32_t, WPTabCount> TabOrder{};  // slots by ascending position, free last
    TTabSet LastTabSet = 0;
    TTabSet RulerTabSet = 0;

    // Published fields.
    TStoreOptions StoreOptions = 0;
    std::string Title, Subject, Comment;
    TWPUnit UsedUnit = UnitCm;
    bool RoundTabs = true;
    char DecimalTabChar = '.';
    std::int32_t MarginHeaderText = 0;
    std::int32_t MarginFooterText = 0;
    bool PrintHeaderFooterInPageMargins = true;
    std::int32_t DefaultPageWidth = 12240;
    std::int32_t DefaultPageHeight = 15840;
    std::int32_t DefaultTopMargin = 1440;
    std::int32_t DefaultBottomMargin = 1440;
    std::int32_t DefaultLeftMargin = 1880;
    std::int32_t DefaultRightMargin = 1880;

    bool FacingPages = false;
    bool Landscape = false;
    std::int32_t TextWidthPx = 0;
    std::int32_t TextHeightPx = 0;
    std::int32_t RulerStepPx = 0;
    std::string LastExtension;
    std::uint8_t DefaultTabKind = 0;

    // Process-wide default decimal tab character that Reset takes.
    static char DefaultDecimalTabChar;

private:
    int FreeTabSlot() const;

    std::int32_t FPageWidth = 0, FPageHeight = 0;
    std::int32_t FLeftMargin = 0, FRightMargin = 0, FTopMargin = 0, FBottomMargin = 0;
};

// The initial colour table (TColor values), in index order.
extern const std::array<TColor, WPColorCount> WPInitialColors;
