// The editing layer of the text engine, the last class of its line: cursor movement for the
// keyboard, the typing attribute taken from beside the cursor, and the setters through which
// the owner tells the engine the view's size, zoom, word wrap, resolution mode and options.
// Typing (InputString and what it needs) is in engine/WPRtfInpInput.cpp.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/WPRtfPA.h"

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
    bool IsCellPar(PTParagraph p) const { return p && (p->Flags & parTableCell) != 0; }
    std::uint64_t FLastUndoVersion = 0;
    void Relayout();
    // ================================================================ end of typing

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
