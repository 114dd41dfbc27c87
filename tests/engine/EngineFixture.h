// What the engine fixtures share: an engine of type Engine (the layout engine or the editing
// engine) on the recording device, every printable byte 10 px wide (unless a test sets other
// widths), font height 16, ascent 13, no leading, 96 pixels per inch, rmNormal; and the
// helpers that fill paragraphs and walk the chain.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/WPRtfPA.h"
#include "platform/core/Canvas.h"
#include "platform/testing/RecordingDevice.h"

template <class Engine>
class EngineFixture : public ::testing::Test {
protected:
    TRecordingDevice Dev;
    std::unique_ptr<TCanvas> Cv;
    std::unique_ptr<Engine> T;

    // The device's widths, the canvas and the engine bound to it.
    void MakeEngine() {
        for (int c = 32; c < 256; ++c) Dev.SetCharWidth(static_cast<unsigned char>(c), 10);
        Cv = std::make_unique<TCanvas>(Dev);
        T = TWPRTFText::Create<Engine>();
        T->SetCanvas(Cv.get());
    }

    // Lines wrap at a view of w x h: the view is the layout area.
    void SetView(std::int32_t w, std::int32_t h) {
        T->WordWrap = true;
        T->LayoutWidth = T->ScreenWidth = w;
        T->LayoutHeight = T->ScreenHeight = h;
        T->UpdatePageMetrics();
    }

    static void FillLine(TWPRTFTextPaint& t, PTLine line, const std::string& s, const TAttr& attr) {
        t.GrowLine(line, std::min<int>(static_cast<int>(s.size()) + 2, WPMaxLineCapacity));
        for (std::size_t i = 0; i < s.size(); ++i) {
            line->Text[i] = static_cast<unsigned char>(s[i]);
            if (line->Attrs) line->Attrs[i] = attr;
        }
        line->Length = static_cast<std::uint16_t>(s.size());
        line->Text[s.size()] = 0;
        if (line->Attrs) line->Attrs[s.size()] = attr;
    }

    static TAttr Plain() {
        TAttr a{};
        a.Size = 10;
        return a;
    }

    // The first paragraph gets the first text, each further text a new paragraph after the
    // last, all marked for reformatting; the cursor at the start. prepare may change a
    // paragraph and its text before the text goes in.
    std::vector<PTParagraph> FillParagraphs(const std::vector<std::string>& texts,
                                            const std::function<void(PTParagraph, std::string&)>& prepare = {}) {
        std::vector<PTParagraph> pars;
        PTParagraph p = T->FirstPar;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (i > 0) T->InsertParagraphAfter(p, 8);
            std::string s = texts[i];
            if (prepare) prepare(p, s);
            FillLine(*T, p->FirstLine, s, Plain());
            T->MarkForReformat(p);
            pars.push_back(p);
        }
        T->CursorPar = T->FirstPar;
        T->CursorLine = T->FirstPar->FirstLine;
        T->CursorPos = 0;
        return pars;
    }

    static std::vector<std::string> Lines(PTParagraph p) {
        std::vector<std::string> out;
        for (PTLine l = p->FirstLine; l; l = l->Next) out.emplace_back(l->Str());
        return out;
    }

    static int LineCount(PTParagraph p) {
        int n = 0;
        for (PTLine l = p->FirstLine; l; l = l->Next) ++n;
        return n;
    }

    static PTLine LineAt(PTParagraph p, int k) {
        PTLine l = p->FirstLine;
        while (l && k-- > 0) l = l->Next;
        return l;
    }

    PTParagraph ParAt(int k) const {
        PTParagraph p = T->FirstPar;
        while (p && k-- > 0) p = p->Next;
        return p;
    }

    // The whole active text, paragraphs joined by "|".
    std::string Text() const {
        std::string s;
        for (PTParagraph p = T->FirstPar; p; p = p->Next) {
            if (p != T->FirstPar) s += '|';
            for (PTLine l = p->FirstLine; l; l = l->Next) s += l->Str();
        }
        return s;
    }
};
