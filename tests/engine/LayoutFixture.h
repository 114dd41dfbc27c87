// A layout engine on the recording device: every printable byte 10 px wide (unless a test
// sets other widths), font height 16, ascent 13, no leading, 96 pixels per inch, rmNormal.
#pragma once

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/WPRtfPA.h"

class LayoutFixture : public EngineFixture<TWPRTFTextPaint> {
protected:
    void SetUp() override {
        MakeEngine();
        SetWrapWidth(50);
    }

    // Lines wrap at the window: the wrap width is the layout width.
    void SetWrapWidth(std::int32_t w) {
        T->WordWrap = true;
        T->LayoutWidth = w;
        T->UpdatePageMetrics();
    }

    // The first paragraph gets the first text, each further text a new paragraph after the
    // last; all are measured and wrapped.
    std::vector<PTParagraph> Build(const std::vector<std::string>& texts, bool reformat = true) {
        std::vector<PTParagraph> pars = FillParagraphs(texts);
        if (reformat) T->ReformatMarked(true);
        return pars;
    }
};
