// Painting on the recording device: the layout fixture with a view 200 x 100, callbacks
// that log themselves, and helpers to read the recorded text outputs and strokes.
#pragma once

#include <string>
#include <vector>

#include "LayoutFixture.h"

class PaintFixture : public LayoutFixture {
protected:
    std::vector<std::string> Log;

    void SetUp() override {
        LayoutFixture::SetUp();
        SetWrapWidth(200);
        T->LayoutHeight = 100;
        T->OnHideCaret = [this](TObject*) { Log.push_back("hide"); };
        T->OnShowCaret = [this](TObject*) { Log.push_back("show"); };
        T->OnPaintMargins = [this](TObject*) { Log.push_back("margins"); };
    }

    std::vector<TDrawCall> Texts() const { return Dev.CallsOf(TDrawKind::Text); }
    std::vector<std::string> TextStrings() const {
        std::vector<std::string> out;
        for (const TDrawCall& c : Texts()) out.push_back(c.Text);
        return out;
    }
    std::vector<TDrawCall> Strokes() const { return Dev.CallsOf(TDrawKind::Polyline); }
    std::vector<TDrawCall> Fills() const { return Dev.CallsOf(TDrawKind::FillRect); }

    // A paragraph of one line laid out from s with attribute a (every character).
    PTParagraph One(const std::string& s, const TAttr& a) {
        PTParagraph p = T->FirstPar;
        FillLine(*T, p->FirstLine, s, a);
        T->MarkForReformat(p);
        T->CursorPar = p;
        T->CursorLine = p->FirstLine;
        T->CursorPos = 0;
        T->ReformatMarked(true);
        return p;
    }

    void PaintOnly(PTParagraph p, PTLine l) {
        Dev.Clear();
        Log.clear();
        T->PaintLine(p, l);
    }
};
