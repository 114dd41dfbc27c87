// Embedded objects: the base every object in the text derives from.
#pragma once

#include <cstdint>
#include <string>

#include "engine/WPRtfRecords.h"
#include "platform/core/Classes.h"
#include "platform/core/Types.h"

class TCanvas;
class TWPRTFText;

class TWPObjectBase : public TPersistent {
public:
    std::string ClassName() const override { return "TWPObjectBase"; }
    // Hides the object's window control (objects that have one).
    virtual void HideControl() {}

    TWPRTFText* Text = nullptr;        // the text the object lives in
    bool PropertiesChecked = false;    // offered to OnTextObjectCheckProperties
    PTTextObj TextObj = nullptr;       // record of the current paint, store or click
    TRect ScreenRect;                  // window pixels, in the editor window
    TRect CanvasRect;                  // layout pixels, on Canvas
    TCanvas* Canvas = nullptr;         // set by the painter
    bool Opaque = false;               // the last Paint covered all of CanvasRect
    std::string FileName;
    std::int32_t ObjTag = 0;
    std::string ObjName;
    bool DataWritten = false;          // the data went out in the current save of the document
    std::int32_t WidthTW = 1440;
    std::int32_t HeightTW = 720;
    bool NeverShared = false;          // never shared by name; its data is always stored
};

class TWPObject : public TWPObjectBase {
public:
    std::string ClassName() const override { return "TWPObject"; }
};
