// A layout engine on the recording device: every printable byte 10 px wide (unless a test
// sets other widths), font height 16, ascent 13, no leading, 96 pixels per inch, rmNormal.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/WPRtfPA.h"
#include "platform/core/Canvas.h"
#include "platform/testing/RecordingDevice.h"

class LayoutFixture : public ::testing::Test {
protected:
    TRecordingDevice Dev;
    std::unique_ptr<TCanvas> Cv;
    std::unique_ptr<TWPRTFTextPaint> T;

    void SetUp() override {
        for (int c = 32; c < 256; ++c) Dev.SetCharWidth(static_cast<unsigned char>(c), 10);
        Cv = std::make_unique<TCanvas>(Dev);
        T = TWPRTFText::Create<TWPRTFTextPaint>();
        T->SetCanvas(Cv.get());
        SetWrapWidth(50);
    }

    // Lines wrap at the window: the wrap width is the layout width.
    void SetWrapWidth(std::int32_t w) {
        T->WordWrap = true;
        T->LayoutWidth = w;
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

    TAttr Plain() const {
        TAttr a{};
        a.Size = 10;
        return a;
    }

    // The first paragraph gets the first text, each further text a new paragraph after the
    // last; all are measured and wrapped.
    std::vector<PTParagraph> Build(const std::vector<std::string>& texts, bool reformat = true) {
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
        if (reformat) T->ReformatMarked(true);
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
};
