// The editing layer of the text engine, the last class of its line: cursor movement for the
// keyboard, the typing attribute taken from beside the cursor, and the setters through which
// the owner tells the engine the view's size, zoom, word wrap, resolution mode and options.
// Typing itself (InputString and what it needs) joins this class in its own files.
#pragma once

#include <cstdint>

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

private:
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
