// The editing layer of the text engine, the last class of its line: cursor movement for the
// keyboard, the typing attribute taken from beside the cursor, and the setters through which
// the owner tells the engine the view's size, zoom, word wrap, resolution mode and options.
// Typing (InputString and what it needs) is in engine/WPRtfInpInput.cpp.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/WPRtfPA.h"

// ================================================================ paragraph, page and table commands: types
// A length of -1000 handed to an indent, spacing or page command keeps the field as it is;
// indents (and row indents and spacing) at or beyond 65000 either way are ignored the same way.
constexpr std::int32_t WPKeepValue = -1000;
constexpr std::int32_t WPIgnoredLength = 65000;

// Mask bits of ApplyParAttr: what is copied from the template paragraph.
constexpr std::uint32_t wpParIndentLeft = 0x0001;
constexpr std::uint32_t wpParIndentRight = 0x0002;
constexpr std::uint32_t wpParIndentFirst = 0x0004;
constexpr std::uint32_t wpParSpaceBefore = 0x0008;
constexpr std::uint32_t wpParSpacingMultiple = 0x0010;   // the flag parLineSpacingMultiple
constexpr std::uint32_t wpParLineSpacing = 0x0020;
constexpr std::uint32_t wpParSpaceAfter = 0x0040;
constexpr std::uint32_t wpParBorderColors = 0x0080;      // from the border description
constexpr std::uint32_t wpParBorderSwitches = 0x0100;    // from the border description
constexpr std::uint32_t wpParBorderWidth = 0x0200;
constexpr std::uint32_t wpParBorderSides = 0x0400;       // BorderSides and BorderStyle
constexpr std::uint32_t wpParAlign = 0x0800;
constexpr std::uint32_t wpParShadingColors = 0x1000;
constexpr std::uint32_t wpParNumberStyle = 0x4000;       // high nibble of Numbering
constexpr std::uint32_t wpParNumberLevel = 0x8000;       // low nibble of Numbering
constexpr std::uint32_t wpParOutline = 0x10000;          // the flag parOutline

// One side of a border description. Valid tells which of the two values is given.
struct TWPBorderSide {
    std::uint8_t Color = 0;            // colour index (low four bits used)
    std::uint8_t Unused[3] = {};
    bool On = false;
    std::uint8_t Valid = 0;            // wpbColorGiven | wpbSwitchGiven
};
constexpr std::uint8_t wpbColorGiven = 1;
constexpr std::uint8_t wpbSwitchGiven = 2;
// Sides in the order left, right, top, bottom.
struct TWPBorderDescription {
    TWPBorderSide Sides[4];
};
static_assert(sizeof(TWPBorderSide) == 6);

// A table's columns and rows as distinct types, so that a call cannot swap them.
struct TWPTableCols {
    explicit TWPTableCols(int n) : N(n) {}
    int N;
};
struct TWPTableRows {
    explicit TWPTableRows(int n) : N(n) {}
    int N;
};
// A new table holds at most this many cells (255 columns at most).
constexpr int WPMaxTableCells = 65535;
// ================================================================ end of command types

class TWPRTFTextInput : public TWPRTFTextPaint {
public:
    using TWPRTFTextPaint::TWPRTFTextPaint;
    std::string ClassName() const override { return "TWPRTFTextInput"; }

    // ================================================================ cursor movement (engine/WPRtfInpCursor.cpp)
    // Codes: 0 line start, 1 line end, 2 page up, 3 page down, 4 text start, 5 text end,
    // 6 left, 7 right, 8 up, 9 down, 10 word left, 11 word right; above 11 only the
    // selection is cleared (without extend).
    void MoveCursor(std::uint8_t code, bool extend);
    void MoveLeft(int n, bool extend, bool keepVisible);
    void MoveRight(int n, bool extend, bool keepVisible);
    void MoveUp(int n, bool extend, bool keepVisible, bool cellMode);
    void MoveDown(int n, bool extend, bool keepVisible, bool cellMode);
    void MoveWordLeft(int n, bool extend, bool keepVisible);
    void MoveWordRight(int n, bool extend, bool keepVisible);
    // CurrentAttr from the text beside the cursor.
    void UpdateInsertPointAttr();
    TNotifyEvent OnCursorMoved;
    void SetCursorToXY(int x, int y, bool extend, bool keepVisible) override;

    // ================================================================ view setters (engine/WPRtfInpView.cpp)
    void SetLayoutWidth(std::int32_t w);
    void SetLayoutHeight(std::int32_t h);
    void SetScreenWidth(std::int32_t w);
    void SetScreenHeight(std::int32_t h);
    void SetZooming(std::int32_t z);
    void SetResizing(std::int32_t r);
    void SetWordWrap(bool b);
    void SetScreenResMode(TWPScreenResMode m);
    void SetOptionFlags(std::uint32_t f);
    std::int32_t GetXPixelsPerInch() const { return Header.XRes; }
    std::int32_t GetYPixelsPerInch() const { return Header.YRes; }

    // ================================================================ typing (engine/WPRtfInpInput.cpp)
    // Control codes of InputString; every other byte is inserted as it stands.
    static constexpr char wpcObject = 1;       // placeholder of an embedded object
    static constexpr char wpcBackspace = 8;
    static constexpr char wpcLineBreak = 10;   // a line break inside the paragraph
    static constexpr char wpcPageBreak = 12;
    static constexpr char wpcEnter = 13;
    static constexpr char wpcDelete = 127;
    // Repaint classes ProcessInputChars answers.
    static constexpr std::uint8_t wprcNothing = 0;
    static constexpr std::uint8_t wprcChangedLines = 1;   // the changed lines of the cursor paragraph
    static constexpr std::uint8_t wprcParagraph = 2;      // every line of the cursor paragraph
    static constexpr std::uint8_t wprcView = 3;           // the whole view

    // Feeds the bytes up to the first zero at the cursor; one byte (or none) is repainted
    // and scrolled into view here, longer strings are left to the caller.
    virtual void InputString(std::string_view text);
    std::uint8_t ProcessInputChars(std::string_view text);
    // DeleteCharAt count times at the cursor; true when anything went.
    bool DeleteAtCursor(int count);
    // Links obj (a TWPObjectBase; anything else raises message 56021) into the text at the
    // cursor with its size in twips (0 takes the object's own); objNr gets its number.
    PTTextObj InsertObjectAtCursor(std::uint16_t& objNr, TPersistent* obj, int widthTw, int heightTw);
    void InputObjectChar(PTTextObj rec);
    void Clear() override;
    void ReadFromStream(TStream* stream, TWPCustomTextReader* reader) override;
    void SetCursorToPosition(int absPos, int lineNo, int posInPar, int parNo) override;

    bool NumberingPending = false;   // the next one-character input renumbers
    bool IgnoreLineFeed = false;     // #10 is dropped (pasted text)
    TNotifyEvent OnNewParCreatedEvent;   // Sender: the edit control
    // The class the last ProcessInputChars answered; for tests and benchmarks.
    std::uint8_t LastRepaintClass = 0;

private:
    // ---- typing helpers
    struct TInputRun;
    void FireSaveForUndo();
    void ApplySaveForUndoRule();
    void InputBackspace(TInputRun& run);
    void InputDelete(TInputRun& run, bool fromBackspace);
    bool InputDeleteObject(TInputRun& run);
    void InputEnter(TInputRun& run);
    void InputPageBreak(TInputRun& run);
    void InputChar(TInputRun& run, std::string_view text, std::size_t& i);
    void FinishRun(TInputRun& run, bool stepOver = false);
    bool AtTextStart() const;
    // DeleteSelection for the keys: numbers after a deleted selection are counted again at
    // the next renumbering.
    bool DeleteSelectionOfInput();
    bool IsCellPar(PTParagraph p) const { return p && (p->Flags & parTableCell) != 0; }
    std::uint64_t FLastUndoVersion = 0;
    void Relayout();
    // The change one key makes to the view, taken before it (engine/WPRtfInpInput.cpp).
    TViewShift ShiftOfKey(std::string_view text);
    // ================================================================ end of typing

public:
    // ================================================================ paragraph, page and table commands
    // (engine/WPRtfInpPar.cpp, engine/WPRtfInpTable.cpp)
    // A command acts on the affected paragraphs: the marked cells while MarkedCount > 0, else
    // the paragraphs of a selection with both ends, else the cursor paragraph. It records
    // undo once per paragraph that it really changes (none when nothing changes), and
    // re-wraps and repaints only when something changed. The first six refuse a ReadOnly text.
    void SetIndents(bool onlyVisible, std::int32_t first, std::int32_t left, std::int32_t right);
    // Left and right indent of the row records of the affected cells (no undo).
    void ApplyRulerToTableCells(bool noReformat, std::int32_t left, std::int32_t right);
    void SetAlignment(TParAlign align);
    void ChangeParTabs(TTabSet tabs, bool remove);
    // Whole table rows; relative adds to the fields (0 keeps one).
    void SetSpacing(bool relative, std::int32_t before, std::int32_t between, std::int32_t after, bool multiple);
    // False, nothing changed, for a page that cannot be: a negative or too large value other
    // than WPKeepValue, or margins that leave no text area. No undo.
    bool SetPageSizeAndMargins(std::int32_t left, std::int32_t right, std::int32_t top, std::int32_t bottom,
                               std::int32_t width, std::int32_t height);
    // Copies the masked properties of tmpl; False for a ReadOnly text. Lays out nothing.
    bool ApplyParAttr(const TParagraph& tmpl, const TWPBorderDescription& borders, std::uint32_t mask);
    // The attribute to the selection (a ReadOnly text: to the typing attribute only); True.
    bool ChangeSelectionAttr(const TAttr& attr, std::uint16_t mask);
    // Numbering (style, level) of the selected paragraphs or the cursor paragraph; (0, 0) off.
    void SetParNumberByte(int style, int level);
    void SetParBorder(std::uint8_t shading, std::uint8_t shadingColors);
    // A rows x cols grid from the cursor paragraph on, with a new row record, as one undo
    // step. widths: cols widths in 255ths (each 1 or more, 255 together at most) or null for
    // even ones. False, nothing changed, inside a table or for a grid that cannot be.
    bool InsertTable(TWPTableCols cols, TWPTableRows rows, const int* widths = nullptr);
    bool InsertTableNoBorder(TWPTableCols cols, TWPTableRows rows, const int* widths = nullptr);
    // ================================================================ end of paragraph, page and table commands

private:
    // ---- paragraph commands (engine/WPRtfInpPar.cpp)
    enum class TAffectedPath { Marked, Selection, Cursor };
    struct TAffectedPar {
        PTParagraph Par;
        std::int32_t Index;   // in the active chain, for the undo records
    };
    TAffectedPath AffectedParagraphs(std::vector<TAffectedPar>& pars, bool withMarked = true) const;
    bool InsertTableWith(TWPTableCols cols, TWPTableRows rows, const int* widths, std::uint8_t sides);

    bool Blocked() const { return (OptionFlags & wpoCursorBlocked) != 0; }
    void BeginExtend(bool extend);
    void EndExtend(bool extend);
    void FinishStep(bool keepVisible);
    // The column a run of vertical moves keeps: valid while the cursor stays where the last
    // vertical move put it (pointers are only compared, never followed).
    std::int32_t FWantedX = 0;
    PTParagraph FWantedPar = nullptr;
    PTLine FWantedLine = nullptr;
    std::int32_t FWantedPos = -1;
    std::int32_t WantedColumn();
    void KeepWantedColumn(std::int32_t x);
    void ForgetWantedColumn() { FWantedPos = -1; }
};
