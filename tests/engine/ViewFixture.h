// The editing engine on the recording device, as LayoutFixture sets it up (every printable
// byte 10 px, 16-px lines, 96 ppi, rmNormal), with a view of 400 x 300 and callbacks that
// count what they are told.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/WPRtfInp.h"

class ViewFixture : public EngineFixture<TWPRTFTextInput> {
protected:
    std::map<std::string, int> Calls;

    void SetUp() override {
        MakeEngine();
        SetView(400, 300);
        auto count = [this](const char* name) { return [this, name](TObject*) { ++Calls[name]; }; };
        T->OnHideCaret = count("hide");
        T->OnShowCaret = count("show");
        T->OnUpdateVertScrollBar = count("vbar");
        T->OnUpdateHorzScrollBar = count("hbar");
        T->OnCaretPosChanged = count("caret");
        T->OnXPosChanged = count("xpos");
        T->OnYPosChanged = count("ypos");
        T->OnEditStateChanged = count("edit");
    }

    // One paragraph per text, measured, wrapped and laid out; the cursor at the start.
    std::vector<PTParagraph> Build(const std::vector<std::string>& texts) {
        std::vector<PTParagraph> pars = FillParagraphs(texts);
        T->ReformatMarked(true);
        return pars;
    }

    // n one-line paragraphs "p0", "p1", ...
    std::vector<PTParagraph> BuildLines(int n) {
        std::vector<std::string> texts;
        for (int i = 0; i < n; ++i) texts.push_back("p" + std::to_string(i));
        return Build(texts);
    }
};
