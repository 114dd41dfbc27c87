// The editing engine on the recording device, as LayoutFixture sets it up (every printable
// byte 10 px, 16-px lines, 96 ppi, rmNormal), with a view of 400 x 300 and callbacks that
// count what they are told.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/WPRtfInp.h"
#include "platform/core/Canvas.h"
#include "platform/testing/RecordingDevice.h"

class ViewFixture : public ::testing::Test {
protected:
    TRecordingDevice Dev;
    std::unique_ptr<TCanvas> Cv;
    std::unique_ptr<TWPRTFTextInput> T;
    std::map<std::string, int> Calls;

    void SetUp() override {
        for (int c = 32; c < 256; ++c) Dev.SetCharWidth(static_cast<unsigned char>(c), 10);
        Cv = std::make_unique<TCanvas>(Dev);
        T = TWPRTFText::Create<TWPRTFTextInput>();
        T->SetCanvas(Cv.get());
        T->WordWrap = true;
        T->LayoutWidth = T->ScreenWidth = 400;
        T->LayoutHeight = T->ScreenHeight = 300;
        T->UpdatePageMetrics();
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

    // One paragraph per text, measured, wrapped and laid out; the cursor at the start.
    std::vector<PTParagraph> Build(const std::vector<std::string>& texts) {
        std::vector<PTParagraph> pars;
        PTParagraph p = T->FirstPar;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (i > 0) T->InsertParagraphAfter(p, 8);
            FillLine(*T, p->FirstLine, texts[i], Plain());
            p->Flags |= parNeedsReformat;
            pars.push_back(p);
        }
        T->CursorPar = T->FirstPar;
        T->CursorLine = T->FirstPar->FirstLine;
        T->CursorPos = 0;
        T->ReformatMarked(true);
        return pars;
    }

    // n one-line paragraphs "p0", "p1", ...
    std::vector<PTParagraph> BuildLines(int n) {
        std::vector<std::string> texts;
        for (int i = 0; i < n; ++i) texts.push_back("p" + std::to_string(i));
        return Build(texts);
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
};
