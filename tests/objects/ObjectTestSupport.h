// Shared by the object tests: a text that places objects where the test says, a reader
// that answers attributes from a table, and a canvas over the recording device.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/WPObj.h"
#include "engine/WPRWBase.h"
#include "engine/WPRtfTxt.h"
#include "platform/core/Canvas.h"
#include "platform/core/Controls.h"
#include "platform/core/SysUtils.h"
#include "platform/testing/RecordingDevice.h"

namespace objtest {

// The editor window the text belongs to; counts its repaints.
class EditorWindow : public TControl {
public:
    void Invalidate() override { ++Repaints; }
    int Repaints = 0;
};

class PlacingText : public TWPRTFText {
public:
    explicit PlacingText(TObject* owner = nullptr) : TWPRTFText(owner) {}
    bool ObjectRect(TWPObject* obj) override {
        if (!Placed) return false;
        obj->CanvasRect = Place;
        return true;
    }
    bool ObjectScreenRect(TWPObject* obj) override {
        if (!Placed) return false;
        obj->SetScreenRect(Screen.Left, Screen.Top, Screen.Width(), Screen.Height());
        return true;
    }
    void PaintObjectControls(TWPObject* obj) override { Repaints.push_back(obj); }
    bool Placed = true;
    TRect Place = Rect(0, 0, 100, 50);
    TRect Screen = Rect(20, 30, 120, 55);
    std::vector<TWPObject*> Repaints;
};

// Answers the attributes of one tag, names compared without regard to case.
class AttributeReader : public TWPCustomTextReader {
public:
    void ParseEscapeChar(int) override {}
    bool ParseChar(int) override { return false; }
    void PrintChar(int) override {}
    void SetStream(TStream* s) override { Stream = s; }
    int ReadText(TStream*, PTParagraph&) override { return 0; }
    std::optional<std::string> GetAttribute(std::string_view name) override {
        for (const auto& [k, v] : Attributes) {
            if (SameText(k, name)) return v;
        }
        return std::nullopt;
    }
    std::map<std::string, std::string> Attributes;
};

// A canvas on the recording device with the object painting into it.
struct PaintBench {
    TRecordingDevice Device;
    TCanvas Canvas{Device};
    void Attach(TWPObject& obj, TRect r) {
        obj.Canvas = &Canvas;
        obj.CanvasRect = r;
    }
};

inline std::string written(TWPObject& obj) {
    TMemoryStream s;
    obj.WriteHTML(s, std::string());
    return s.AsString();
}

inline std::string data(TWPObject& obj) {
    TMemoryStream s;
    obj.WriteData(s);
    return s.AsString();
}

inline std::string saved(TWPObject& obj) {
    TMemoryStream s;
    obj.SaveToStream(s);
    return s.AsString();
}

// A copy through the object stream, freed with the pointer.
template <class T>
std::unique_ptr<T, void (*)(TWPObject*)> cloned(T& obj) {
    TWPObject* copy = obj.Clone();
    return {dynamic_cast<T*>(copy), FreeObject};
}

}  // namespace objtest
