// The editor's part that handles embedded objects: graphics handed in by the application
// or the clipboard become picture objects inserted at the cursor; the object under a point
// is found with the resize handle the point touches and the mouse cursor for it; the
// document's objects are enumerated; the rubber-band frame is drawn while a positioned
// object is moved. The edit control owns one and wires it to its text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/WPRtfInp.h"
#include "platform/core/Classes.h"
#include "platform/core/Types.h"

class TWPObject;

// Mouse cursors of the resize handles (the toolkit layer maps them to its shapes).
using TCursor = std::int16_t;
constexpr TCursor crSizeNESW = -6;   // "/" diagonal
constexpr TCursor crSizeNS = -7;     // vertical
constexpr TCursor crSizeNWSE = -8;   // "\" diagonal
constexpr TCursor crSizeWE = -9;     // horizontal

// Handle zones of a hit (distances within the handle tolerance).
constexpr std::uint8_t wphLeft = 0x01;
constexpr std::uint8_t wphRight = 0x02;
constexpr std::uint8_t wphTop = 0x04;
constexpr std::uint8_t wphBottom = 0x08;
constexpr std::uint8_t wphHorzMiddle = 0x20;   // the middle of the top or bottom edge
constexpr std::uint8_t wphVertMiddle = 0x40;   // the middle of the left or right edge

using TWPObjectMovedEvent = std::function<void(PTTextObj Rec, int DX, int DY, int DW, int DH)>;

class TWPObjectEnv : public TPersistent {
public:
    explicit TWPObjectEnv(TWPRTFTextInput* text = nullptr, TComponent* owner = nullptr) : Text(text), Owner(owner) {}
    std::string ClassName() const override { return "TWPObjectEnv"; }

    TWPRTFTextInput* Text;              // not owned
    TComponent* Owner;                  // owner of the objects made here (the edit control)
    std::function<bool()> BeforeChange; // the change frame; false refuses the insertion
    TWPObjectMovedEvent OnObjectMoved;

    // ---- insertion. A TImage, TPicture, TBitmap or TMetafile stays the caller's (the
    // object gets a copy); a TWPObject given belongs to the text from then on. No class
    // for ".BMP"/".WMF" raises message 56022, anything else message 56021; a picture
    // holding neither a bitmap nor a metafile inserts nothing.
    void InsertGraphic(TPersistent* Graphic) { InsertObject(Graphic, "", "", 0); }
    void InsertObject(TPersistent* Graphic, const std::string& Name, const std::string& StreamName, int Tag);

    // ---- hit test (layout units, scroll-invariant as the records' rectangles)
    PTTextObj ObjectAtXY(int X, int Y);
    std::uint8_t HandleHit = 0;
    TCursor HandleCursor = 0;

    // The Index-th distinct object of the text (from 0), or null.
    TWPObject* GetObjectByIndex(int Index);
    // Every distinct object of the text in the order of GetObjectByIndex, in one walk (a
    // loop over GetObjectByIndex walks the list once per object).
    std::vector<TWPObject*> Objects() const;

    // ---- resize frame (window pixels)
    void StartResizeFrame(const TRect& R, PTTextObj Rec);
    void MoveResizeFrame(int DX, int DY, int DW, int DH);
    void EndResizeFrame();
    void DrawResizeFrame();
    const TRect& Frame() const { return FFrame; }
    bool FrameActive() const { return FActive; }
    bool FrameDrawn() const { return FDrawn; }
    PTTextObj FrameRecord() const { return FRecord; }

    // A text field being inserted takes this size (twips).
    bool FieldSizing = false;
    std::int32_t FieldWidth = 0, FieldHeight = 0;

private:
    TRect FFrame{};
    std::int32_t FMoveX = 0, FMoveY = 0, FGrowW = 0, FGrowH = 0;
    bool FActive = false;
    bool FDrawn = false;
    PTTextObj FRecord = nullptr;
};
