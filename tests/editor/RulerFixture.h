// Rulers on their own: a stand-in edit control that records what the ruler asks of it, over
// a real engine whose header and cursor paragraph the tests set directly, and helpers that
// paint a ruler onto the recording device.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "editor/WPRuler.h"
#include "engine/WPRtfInp.h"
#include "platform/core/Canvas.h"
#include "platform/core/SysUtils.h"
#include "platform/testing/RecordingDevice.h"

namespace rulertest {

// Drags a shown marker dx pixels sideways with the left button, as the mouse would.
inline void DragMarker(TIndentMarker& m, int dx) {
    const QPoint start = m.mapToGlobal(QPoint(4, 2));
    m.MouseDown(mbLeft, 0, 4, 2);
    const QPoint local = m.mapFromGlobal(QPoint(start.x() + dx, start.y()));
    m.MouseMove(ssLeft, local.x(), local.y());
    m.MouseUp(mbLeft, 0, local.x(), local.y());
}

class RulerEditorStub : public TComponent, public TWPRulerEditor {
public:
    RulerEditorStub() : Text(TWPRTFText::Create<TWPRTFTextInput>()) {
        Text->Header.XRes = 96;
        Text->Header.YRes = 96;
    }
    std::string ClassName() const override { return "RulerEditorStub"; }

    std::unique_ptr<TWPRTFTextInput> Text;
    // "BeforeChange", "Change", "SetIndents(f,first,left,right)", "Cells(f,left,right)",
    // "Tabs(remove,set)", "Repaint", in the order asked.
    std::vector<std::string> Log;
    bool ReadOnly = false;
    // ShowIndentLine as each commit saw it.
    std::vector<bool> GuideAtCommit;

    TWPRTFTextInput* RulerEngine() override { return Text.get(); }
    TTextHeader* RulerHeader() override { return &Text->Header; }
    bool BeforeChange() override {
        Log.push_back("BeforeChange");
        return !ReadOnly;
    }
    void Change() override { Log.push_back("Change"); }
    void SetTabsFromRuler(TWPBasicRulerType*, bool Remove, TTabSet Tabs) override {
        Log.push_back("Tabs(" + std::string(Remove ? "true" : "false") + "," + IntToHex(Tabs, 1) + ")");
    }
    void RulerSetIndents(bool OnlyVisible, std::int32_t First, std::int32_t Left, std::int32_t Right) override {
        GuideAtCommit.push_back(Text->ShowIndentLine);
        Log.push_back("SetIndents(" + std::string(OnlyVisible ? "T" : "F") + "," + IntToStr(First) + "," + IntToStr(Left) +
                      "," + IntToStr(Right) + ")");
    }
    void RulerApplyToTableCells(bool NoReformat, std::int32_t Left, std::int32_t Right) override {
        GuideAtCommit.push_back(Text->ShowIndentLine);
        Log.push_back("Cells(" + std::string(NoReformat ? "T" : "F") + "," + IntToStr(Left) + "," + IntToStr(Right) + ")");
    }
    void RulerRepaintText() override { ++Repaints; }
    int Repaints = 0;

    // Entries other than BeforeChange and Repaint.
    std::vector<std::string> Commands() const {
        std::vector<std::string> out;
        for (const std::string& s : Log)
            if (s != "BeforeChange") out.push_back(s);
        return out;
    }
};

// The line segments of a recording with their pen (the device gets both end points; the
// canvas's rule leaves the last one undrawn).
struct Segment {
    TPoint From, To;
    TColor Color;
    std::int32_t Width;
};

inline std::vector<Segment> Segments(const TRecordingDevice& dev) {
    std::vector<Segment> out;
    for (const TDrawCall& c : dev.CallsOf(TDrawKind::Polyline))
        for (std::size_t i = 1; i < c.Points.size(); ++i)
            out.push_back({c.Points[i - 1], c.Points[i], c.State.Pen.Color, c.State.Pen.Width});
    return out;
}

// Paints the ruler on a fresh recording device.
inline void PaintOn(TWPCustomRuler& ruler, TRecordingDevice& dev) {
    dev.Clear();
    TCanvas c(dev);
    ruler.Paint(c);
}

inline std::string ScreenshotPath(const std::string& name) { return std::string(WP_SCREENSHOT_DIR) + "/" + name; }

inline QRgb Rgb(TColor c) {
    const TColor v = ColorToRGB(c);
    return qRgb(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

}  // namespace rulertest
